// The 10-K comparison in the trader's language: the paragraph counts in their plural forms and
// the two fiscal years as the language writes a fiscal year, while the quoted risk-factor ledes
// stay as the filing words them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

#include "PaintedCaptionFit.h"
#include "ResearchTestKit.h"
#include "core/Translation.h"
#include "panels/research/FilingDiffWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::researchtest;
using namespace quorvane::paneltest;

namespace {

QJsonObject comparison(int added, int removed, int rewritten, int edited, int unchanged) {
    QJsonArray ledes;
    for (int i = 0; i < added; ++i)
        ledes.append(QJsonObject{{"lede", QStringLiteral("Supply chains could be disrupted (item %1).").arg(i)}});
    return QJsonObject{{"data_state", "live"},
                       {"periods", QJsonObject{{"prior", "2024"}, {"current", "2025"}}},
                       {"riskFactors", QJsonObject{{"available", true},
                                                   {"counts", QJsonObject{{"added", added},
                                                                          {"removed", removed},
                                                                          {"rewritten", rewritten},
                                                                          {"edited", edited},
                                                                          {"unchanged", unchanged}}},
                                                   {"added", ledes}}}};
}

TEST(FilingDiffLocale, CountsAndYearsReadInTheTradersLanguage) {
    fixedNowMsRef() = kNowMs;
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            fixedNowMsRef() = 0;
        }
    } restore;
    const struct {
        const char* code;
        int added, removed, reworded, unchanged;
        // What the count line and the years line must say; in right-to-left text the figures are
        // runs of their own, so there the nouns' forms tell (two, three to ten, eleven and up, one).
        std::initializer_list<const char*> says;
    } cases[] = {
        {"ja", 9, 5, 24, 64, {"新規 9", "削除 5", "改訂 24", "変更なし 64", "2024年度  →  2025年度"}},
        {"de", 9, 5, 24, 64, {"9 neu", "5 entfallen", "24 umformuliert", "64 unverändert", "GJ 2024  →  GJ 2025"}},
        {"fr", 1, 5, 24, 64, {"1 nouveau", "5 supprimés", "24 reformulés", "64 inchangés"}},
        {"ar",
         2,
         5,
         24,
         1,
         {"فقرتان جديدتان", "فقرات محذوفة", "فقرة معاد صياغتها", "فقرة دون تغيير", "السنة المالية", "  ←  "}},
        {"en", 9, 5, 24, 64, {"9 new", "5 dropped", "24 reworded", "64 unchanged", "FY 2024  →  FY 2025"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        FilingDiffWindow panel(nullptr);
        panel.resize(900, 400);
        panel.setSymbol(QStringLiteral("AAPL"));
        panel.onFetched(bytes(comparison(c.added, c.removed, c.reworded - 4, 4, c.unchanged)));
        ASSERT_TRUE(panel.hasData());
        const auto texts = recordedTexts(&panel);
        const std::string all = texts.all().join('|').toStdString();
        for (const char* shown : c.says)
            EXPECT_TRUE(texts.says(QString::fromUtf8(shown))) << shown << ": " << all;
        if (QLatin1String(c.code) != QLatin1String("en"))
            for (const char* english : {" new", " dropped", " reworded", " unchanged", "FY 2024"})
                EXPECT_FALSE(texts.says(QString::fromUtf8(english))) << english << ": " << all;
        EXPECT_TRUE(texts.says(QStringLiteral("Supply chains could be disrupted (item 0).")))
            << "a quoted lede stays as filed";
    }
}

} // namespace

// On an Arabic desk the comparison reads from the right: the new paragraphs' count before the
// dropped ones', and each paragraph's mark at the right edge before its lede.
TEST(FilingDiffLocale, AnArabicDeskReadsTheComparisonFromTheRight) {
    fixedNowMsRef() = kNowMs;
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            fixedNowMsRef() = 0;
        }
    } restore;
    setCurrentLocale(QStringLiteral("ar"));
    FilingDiffWindow panel(nullptr);
    panel.resize(900, 400);
    panel.setSymbol(QStringLiteral("AAPL"));
    panel.onFetched(bytes(comparison(2, 5, 20, 4, 64)));
    ASSERT_TRUE(panel.hasData());
    const auto texts = recordedTexts(&panel);
    const std::string all = texts.all().join('|').toStdString();
    const auto* added = texts.find(QStringLiteral("فقرتان جديدتان"));
    const auto* lede = texts.find(QStringLiteral("Supply chains could be disrupted (item 0)."));
    const auto* mark = texts.find(QStringLiteral("+"));
    ASSERT_TRUE(added && lede && mark) << all;
    const auto dropped = std::find_if(texts.texts().cbegin(), texts.texts().cend(),
                                      [](const auto& t) { return t.text.contains(QStringLiteral("محذوفة")); });
    ASSERT_NE(dropped, texts.texts().cend()) << all;
    EXPECT_GT(added->pos.x(), panel.width() / 2.0) << "the counts start at the right";
    EXPECT_LT(dropped->pos.x(), added->pos.x()) << "the dropped count after the new one, to its left";
    EXPECT_GT(mark->pos.x(), lede->pos.x() + lede->width) << "the mark at the right edge, before its lede";
}

// A comparison with no paragraph added or dropped says so in a note that wraps inside the panel
// on either desk, on an Arabic desk from the right. Above it the line of counts is wider than a
// narrow panel: its last count is set smaller or elided, where it was cut at the panel's edge.
TEST(FilingDiffLocale, TheNoParagraphsNoteWrapsInsideThePanelOnEitherDesk) {
    fixedNowMsRef() = kNowMs;
    struct Restore {
        ~Restore() {
            setCurrentLocale(QStringLiteral("en"));
            fixedNowMsRef() = 0;
        }
    } restore;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        FilingDiffWindow panel(nullptr);
        panel.resize(400, 300);
        panel.setSymbol(QStringLiteral("AAPL"));
        panel.onFetched(bytes(comparison(0, 0, 3, 1, 40)));
        ASSERT_TRUE(panel.hasData());
        const QString note = tr_("No paragraphs added or dropped \u2014 the wording moved, the disclosures did not.");
        const testkit::PaintedPage page = testkit::paintedPage(&panel);
        EXPECT_TRUE(testkit::misfitRuns(page).isEmpty()) << testkit::misfitRuns(page).join('\n').toStdString();
        QList<QRectF> lines;
        for (const testkit::PaintedRun& r : page.runs)
            if (!r.text.trimmed().isEmpty() && note.contains(r.text.trimmed()) && r.text.trimmed().size() > 3)
                lines << r.box;
        ASSERT_GE(lines.size(), 2) << "the note in two lines or more";
        for (const QRectF& line : lines) {
            EXPECT_GE(line.left(), 11);
            EXPECT_LE(line.right(), panel.width() - 12);
        }
        // The first line starts at the edge the desk reads from.
        const QRectF& first = *std::min_element(lines.cbegin(), lines.cend(),
                                                [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
        if (arabic)
            EXPECT_GT(first.right(), panel.width() - 20) << "at " << first.right();
        else
            EXPECT_LT(first.left(), 20) << "at " << first.left();
    }
}
