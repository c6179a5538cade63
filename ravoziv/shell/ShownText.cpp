// Display lookup for texts the shell shows for others; see ShownText.h.
#include "shell/ShownText.h"

#include "core/Translation.h"
#include "core/WidgetRetranslation.h"

namespace quorvane {

QString shellShownText(const QString& text) {
    if (text.trimmed().isEmpty())
        return text;
    // A text already shown in one locale comes back through its English.
    const QString whole = relocalisedText(text);
    if (!whole.isEmpty())
        return whole;
    const QString numbered = trNumbered(text);
    if (numbered != text)
        return numbered;
    return trStatus(text);
}

} // namespace quorvane
