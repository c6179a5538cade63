// Texts composed again in the language they are read in.
#include "core/LocaleText.h"

#include "core/Translation.h"

#include <utility>

namespace quorvane {

LocaleText::LocaleText(std::function<QString()> compose) : m_compose(std::move(compose)) {}

LocaleText LocaleText::asGiven(const QString& text) {
    LocaleText shown;
    shown.m_text = text;
    return shown;
}

LocaleText LocaleText::fromEnglish(const char* text) { return fromEnglish(QString::fromUtf8(text)); }

LocaleText LocaleText::fromEnglish(const QString& text) {
    // The closure owns a copy of the text, so the caller's string may go before the first read.
    return LocaleText([text] { return tr_(text); });
}

const QString& LocaleText::text() const {
    if (!m_compose)
        return m_text;
    const QString locale = currentLocale();
    // A null locale marks a text not composed yet; later reads in the same locale return the kept
    // text without calling the composer.
    if (m_locale.isNull() || locale != m_locale) {
        m_text = m_compose();
        m_locale = locale;
    }
    return m_text;
}

} // namespace quorvane
