// Translation of user-visible texts: every text is written in English and passed through
// tr_ when shown; the tables are compiled in and looked up by the English text itself.
#pragma once

#include <QString>
#include <QtCore/qcontainerfwd.h> // QHash, QSet: declared only; this header is everywhere

#include <cstdint>

class QDate;
class QDateTime;

namespace quorvane {

struct LocaleInfo {
    const char* code;  // two lower-case letters
    const char* label; // UTF-8, as language pickers show it
};

// The ten supported locales, in picker and language-cycle order; "en" first.
inline constexpr int kLocaleCount = 10;
extern const LocaleInfo kLocales[kLocaleCount];

QString currentLocale();
// Moves each time the current language may have changed: a reader that keeps what it built for
// one language (figure texts, widths) reads the language again only when this moved, not on
// every use (a lock and a copy of the code).
uint64_t localeGeneration();
void setCurrentLocale(const QString& code);
QString seedLocaleOnFirstRun();
QString localeCodeForUiLanguage(const QString& uiLanguage);
bool localeNeedsShaping(const QString& code);
// The current language applied to what Qt itself does: reading direction, shaping, and Qt's own
// words (followLocaleInQtTexts).
void applyLocaleShaping();

// While one lives on a thread, the lookups there read a text's spoken row before its interface
// row: the voice says its own line ("Der Kassahandel läuft.") where a widget shows the same
// English as a label of its own ("Die Kassasitzung ist eröffnet."). Elsewhere the interface
// row wins.
class SpokenLookup {
public:
    SpokenLookup();
    ~SpokenLookup();
    SpokenLookup(const SpokenLookup&) = delete;
    SpokenLookup& operator=(const SpokenLookup&) = delete;
};

QString tr_(const QString& english);
QString tr_(const char* english);
QString trProbe(const QString& english);
// The text's row, else the row of its pattern with its first number as %1 ("opens in 12
// minutes."), in the form of that count where the number is whole and the pattern has forms.
QString trNumbered(const QString& english);
QString trStatus(const QString& english);
// The text as the current locale shows it: its row, else its numbered pattern, else its
// "HEAD · tail" rows; the text as given when none applies. Records no miss, so it serves texts
// that may be data or already translated.
QString trShown(const QString& text);
// A sentence the service sends whole, in parts joined by " · " ("13E-3 = going-private
// transaction statement · 10 sponsors tracked"), as the current locale reads it: its own row
// wins; else each part is read on its own: its row; else its count (the first number that
// stands as a word, never one inside a token such as "13E-3", "$100M" or "10b5-1") in its
// pattern's plural form ("%1 sponsors tracked|plural:few"); else, a part with more counts, its
// pattern with each count as its placeholder in order in the form of the last count, the one its
// noun follows ("%1 of %2 filers by revenue|plural:many"); else its numbered pattern; else its
// pattern with the first token that holds a figure as the placeholder ("scanned %1 UTC"); else
// as sent (data such as a company or a deal stays the service's). Records no miss.
QString trServiceSentence(const QString& text);
QString trSense(const QString& word, const QString& senseKey);
// A country or region as the service or a shipped map names it ("Japan", "Euro area", "United
// States of America"), as the current locale writes it. Its row is a sense row, keyed by
// countrySenseKey, so the country never takes the row of the same word in another use ("China"
// the board, "Turkey", "Chad"). A code ("JPN", "US") or a name without a row is shown as given,
// and no miss is recorded: the name is data. What is stored or sent stays the English name.
QString trCountry(const QString& name);
// The key of a country's sense row: "Japan (country or region)".
QString countrySenseKey(const QString& name);
QString englishFor(const QString& translated);
// Whether a language other than English was the current one at some moment of this process
// (or test tables are set): until then every text the window built is English.
bool translationShownInProcess();
// Whether the current locale has a row for the text as the lookup resolves it: the text itself,
// a row kept in English on purpose, the numbered pattern, the status head and tail, the inner
// text of a bracketed caption. A text without letters needs none.
bool hasTranslationRow(const QString& english);
// A UI or menu row of the current locale whose translation equals its English.
bool isKeptEnglish(const QString& english);
const QSet<QString>& translatedValues(const QHash<QString, QString>& table);
void registerHeadingTitle(const QString& heading, const QString& title);

QString uiDate(const QDate& date, const QString& format);
QString uiDateTime(const QDateTime& dateTime, const QString& format);
QString uiDayName(int weekday);
// A fiscal quarter and a fiscal year as the trader's language writes them ("Q3 2025" reads
// "T3 2025" in French and "2025年第3四半期" in Japanese; "FY2025" reads "GJ 2025" in German).
// The figures stay ASCII digits. A quarter outside 1-4 is written as English gives it.
QString uiQuarter(int year, int quarter);
QString uiFiscalYear(int year);
// A quarter label a service sent ("Q3 2025" or "2025-Q3") through the quarter form. English
// reads the label as the service wrote it; any other label ("Q3 25", "TTM") is data and stays
// as sent.
QString uiQuarterShown(const QString& label);
bool splitBracketed(const QString& text, QString* inner = nullptr);
void startStartupSampler();

namespace i18n_testing {
// Replaces every locale table by the given ones (code to table) until cleared with an
// empty map, and forgets the reverse map and value sets built from the previous tables.
void overrideTables(const QHash<QString, QHash<QString, QString>>& tables);
// Forgets the environment override, the loaded stored locale, the miss set and the miss
// switch, so a test can start from a fresh process state.
void resetProcessState();
} // namespace i18n_testing

} // namespace quorvane
