// A text a panel composes in the desk's language from what a reply said and paints later: it is
// kept with the way it was made, so that after a language switch it is made again in the new
// language from the same data instead of showing the words of the desk it arrived on.
#pragma once

#include <QString>

#include <functional>

namespace quorvane {

class LocaleText {
public:
    LocaleText() = default;
    // Made by `compose` (which holds its data by value) in whichever language is current when read.
    explicit LocaleText(std::function<QString()> compose);
    // A text that is not the terminal's to translate (a service's words, a symbol): shown as given.
    static LocaleText asGiven(const QString& text);
    // One English text, shown through the lookup of the desk it is read on.
    static LocaleText fromEnglish(const char* text);
    static LocaleText fromEnglish(const QString& text);

    // The text in the current language, composed again when the language changed since last read.
    const QString& text() const;
    operator const QString&() const { return text(); }
    bool isEmpty() const { return text().isEmpty(); }
    void clear() { *this = LocaleText(); }
    friend bool operator==(const LocaleText& shown, const QString& text) { return shown.text() == text; }

private:
    std::function<QString()> m_compose;
    mutable QString m_text;
    mutable QString m_locale; // the language m_text was composed in
};

} // namespace quorvane
