// Display lookup for texts the shell shows for others; see ShownText.h.
#include "shell/ShownText.h"

#include "core/Translation.h"

namespace quorvane {

QString shellShownText(const QString& text) {
    // English is shown as given: a text that happens to equal another language's translation
    // ("Alert") is still the English it was written as.
    if (text.trimmed().isEmpty() || currentLocale() == QLatin1String("en"))
        return text;
    const QString shown = trShown(text);
    if (shown != text)
        return shown;
    // A text built in the language shown before a switch comes back through its English.
    const QString english = englishFor(text);
    const QString again = english.isEmpty() ? QString() : trProbe(english);
    return again.isEmpty() ? text : again;
}

} // namespace quorvane
