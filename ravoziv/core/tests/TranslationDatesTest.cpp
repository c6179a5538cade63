// Dates in each interface language: every date format the terminal shows has its locale's
// form (reordered, with the locale's month and day names and ASCII digits), so French reads
// "28 déc." and Japanese "12月28日" where English reads "Dec 28".
#include "TranslationTestSupport.h"

#include "core/Translation.h"

#include <QDate>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The formats handed to the date helpers in the sources (tests and self-test fixtures aside).
QSet<QString> formatsInUse() {
    // Built once and reused for each file. The lazy [^;]*? lets the first argument hold commas,
    // brackets or line breaks but stops the match from crossing into the next statement. Capture 1
    // is the literal's content: uiDate(day, QStringLiteral("MMM d")) yields MMM d. A format counts
    // here when it is written as a QStringLiteral in the call itself.
    static const QRegularExpression call(QStringLiteral(
        "\\b(?:uiDate|uiDateTime|whenText|vintageText|vintageDate)\\((?:[^;]*?),\\s*QStringLiteral\\(\"([^\"]+)\"\\)"));
    QSet<QString> formats;
    QDirIterator it(QStringLiteral(QUORVANE_CORE_SOURCE_DIR "/ravoziv"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/app/switches/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString code = QString::fromUtf8(file.readAll());
        // One source can hold many calls, so the iterator walks all matches; the set folds a
        // format used in several places into one entry.
        for (auto m = call.globalMatch(code); m.hasNext();)
            formats.insert(m.next().captured(1));
    }
    return formats;
}

TEST(TranslationDates, EveryFormatShownHasItsFormInEveryLocale) {
    testsupport::TranslationScope scope;
    // The sources are read at run time from the directory compiled in. If that directory were
    // absent the set would be empty and the row loop below would pass without checking a thing,
    // which is why a few known formats are asserted first.
    const QSet<QString> formats = formatsInUse();
    // The scan must see the formats it is meant to see.
    for (const char* known : {"MMM d", "ddd dd MMM yyyy", "MMMM yyyy", "ddd dd MMM HH:mm", "MMM yy"})
        ASSERT_TRUE(formats.contains(QString::fromLatin1(known))) << known;
    // Starts at 1, so entry 0 of kLocales is not asked for rows.
    for (int i = 1; i < kLocaleCount; ++i) {
        setCurrentLocale(QString::fromLatin1(kLocales[i].code));
        for (const QString& format : formats)
            EXPECT_TRUE(hasTranslationRow(format))
                << kLocales[i].code << " has no form of the date format \"" << format.toStdString() << "\"";
    }
}

TEST(TranslationDates, FormatsReadAsEachLocaleWritesThem) {
    testsupport::TranslationScope scope;
    // The values are picked to tell the fields apart: 28 cannot be a month, and 9:05 shows whether
    // hours and minutes are padded ("09:05").
    const QDateTime when(QDate(2026, 12, 28), QTime(9, 5, 7)); // a Monday
    struct Case {
        const char* format;
        const char* code;
        const char* shown;
    };
    const Case cases[] = {
        {"MMM d", "en", "Dec 28"},
        {"MMM d", "fr", "28 déc."},
        {"MMM d", "ja", "12月28日"},
        {"MMM d", "de", "28. Dez."},
        {"MMM d", "ko", "12월 28일"},
        {"MMM d", "zh", "12月28日"},
        {"MMM d", "es", "28 dic"},
        {"MMMM yyyy", "es", "diciembre de 2026"},
        {"MMMM yyyy", "ja", "2026年12月"},
        {"MMMM yyyy", "fr", "décembre 2026"},
        {"MMM d, yyyy", "de", "28. Dez. 2026"},
        {"MMM d, yyyy", "ja", "2026年12月28日"},
        {"MMM d, yyyy", "pt", "28 de dez. de 2026"},
        {"d MMM", "ja", "12月28日"},
        {"ddd MMM d", "fr", "lun. 28 déc."},
        {"ddd MMM d", "ja", "12月28日 (月)"},
        {"ddd MMM d, yyyy", "de", "Mo., 28. Dez. 2026"},
        {"ddd dd MMM HH:mm", "ja", "12月28日 (月) 09:05"},
        {"ddd dd MMM HH:mm", "it", "lun 28 dic 09:05"},
        {"MMM d HH:mm", "fr", "28 déc. 09:05"},
        {"MMM d HH:mm", "ko", "12월 28일 09:05"},
        {"dd MMM HH:mm", "zh", "12月28日 09:05"},
        {"MMM yy", "ja", "26年12月"},
        {"d MMM yyyy", "ko", "2026년 12월 28일"},
        {"ddd MMM dd yyyy", "zh", "2026年12月28日 周一"},
        {"MMM d", "ar", "28 ديسمبر"},
    };
    for (const Case& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        // Formats are plain ASCII and go through fromLatin1; the expected texts hold accents,
        // kanji and Arabic, so they must be read as UTF-8 or the comparison would fail on garbled
        // characters.
        EXPECT_EQ(uiDateTime(when, QString::fromLatin1(c.format)), QString::fromUtf8(c.shown))
            << c.format << " in " << c.code;
    }
}

} // namespace
