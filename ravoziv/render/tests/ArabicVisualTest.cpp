// Shaping and visual order at the edges labels reach, as code points; and the codes of the
// Arabic rows where Qt lays a text out.
#include <QFont>
#include <QGlyphRun>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <gtest/gtest.h>

#include <string>

#include "Sandbox.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/canvas/arabic_visual.h"
#include "render/canvas/skia_text.h"

using namespace quorvane;

namespace {
std::string utf8(std::u32string_view s) { return QString::fromUcs4(s.data(), qsizetype(s.size())).toStdString(); }
std::u32string cps(const std::string& s) { return QString::fromStdString(s).toStdU32String(); }
} // namespace

TEST(ArabicVisual, CodePointTable) {
    struct Case {
        const char* label;
        std::u32string_view in;
        std::u32string_view out;
    } cases[] = {
        {"lam-alef alone", U"\u0644\u0627", U"\uFEFB"},
        {"lam-alef after a dual-joining letter", U"\u0628\u0644\u0627", U"\uFEFC\uFE91"},
        {"medial between two dual-joining letters", U"\u0628\u0628\u0628", U"\uFE90\uFE92\uFE91"},
        {"alef final, the next letter does not join to it", U"\u0628\u0627\u0628", U"\uFE8F\uFE8E\uFE91"},
        {"fatha and shadda dropped without breaking joins", U"\u0628\u064E\u0651\u0628", U"\uFE90\uFE91"},
        {"digits after a word stay left to right, on its left", U"\u0628\u0628 123", U"123 \uFE90\uFE91"},
        {"Arabic-Indic number with its separator", U"\u0628 \u0661\u066B\u0662", U"\u0661\u066B\u0662 \uFE8F"},
        {"brackets round Latin after Latin keep their face", U"\u0628 ab (cd)", U"ab (cd) \uFE8F"},
        {"brackets round Latin at the line start are mirrored", U"(ab) \u0628", U"\uFE8F (ab)"},
        {"brackets round Arabic are mirrored", U"x (\u0628)", U"(\uFE8F) x"},
        {"Latin words inside Arabic keep their blank", U"\u0628 ab cd \u0628", U"\uFE8F ab cd \uFE8F"},
        {"two lines reordered each on its own", U"\u0628 1\n\u0628 2", U"1 \uFE8F\n2 \uFE8F"},
        {"an empty line stays empty", U"\u0628\n\n\u0628", U"\uFE8F\n\n\uFE8F"},
        {"hamza has no joining forms", U"\u0621\u0628", U"\uFE8F\uFE80"},
        {"tatweel joins", U"\u0628\u0640", U"\u0640\uFE91"},
    };
    for (const Case& c : cases) {
        const std::string in = utf8(c.in);
        std::string out = "untouched";
        ASSERT_TRUE(arabicVisual(in.data(), in.size(), out)) << c.label;
        EXPECT_EQ(cps(out), std::u32string(c.out)) << c.label << ": got " << out;
    }
}

// A filing code or a signed figure inside Arabic reads in its own order: the digits after an
// Arabic word count as Arabic numbers, which laid "10-K" out as "K-10" and "+19.50" as
// "19.50+". A range of figures keeps the Arabic reading ("1-4" drawn "4-1"), a percent its place
// on the figure's left as after a plain figure.
TEST(ArabicVisual, CodesAndSignedFiguresKeepTheirOrder) {
    struct Case {
        const char* label;
        std::u32string_view in;
        std::u32string_view out;
    } cases[] = {
        {"an annual report's form", U"\u0628\u0628 10-K \u0628", U"\uFE8F 10-K \uFE90\uFE91"},
        {"two forms with a slash", U"\u0628 8-K/10-K \u0628", U"\uFE8F 8-K/10-K \uFE8F"},
        {"a form led by its letter", U"\u0628 S-1 \u0628", U"\uFE8F S-1 \uFE8F"},
        {"a holdings report's form", U"\u0628 13F-HR \u0628", U"\uFE8F 13F-HR \uFE8F"},
        {"a plural of a form", U"\u0628 10-Ks \u0628", U"\uFE8F 10-Ks \uFE8F"},
        {"a form at the line start", U"10-K \u0628", U"\uFE8F 10-K"},
        {"a form before a ticker", U"\u0628 10-K \u00B7 AAPL", U"10-K \u00B7 AAPL \uFE8F"},
        {"a form named in words", U"\u0628 Form 4 \u0628", U"\uFE8F Form 4 \uFE8F"},
        {"a quarter", U"\u0628 Q3 2025 \u0628", U"\uFE8F Q3 2025 \uFE8F"},
        {"a signed figure", U"\u0628 +19.50 \u0628", U"\uFE8F +19.50 \uFE8F"},
        {"a signed figure in brackets", U"\u0628 (-1.25) \u0628", U"\uFE8F (-1.25) \uFE8F"},
        {"a signed percent", U"\u0628 -3.2% \u0628", U"\uFE8F %-3.2 \uFE8F"},
        {"a figure wrapped left to right", U"\u0628 \u2066+19.50\u2069 \u0628", U"\uFE8F +19.50 \uFE8F"},
        {"a range of figures", U"\u0628 1-4 \u0628", U"\uFE8F 4-1 \uFE8F"},
    };
    for (const Case& c : cases) {
        const std::string in = utf8(c.in);
        std::string out;
        ASSERT_TRUE(arabicVisual(in.data(), in.size(), out)) << c.label;
        EXPECT_EQ(cps(out), std::u32string(c.out)) << c.label << ": got " << out;
    }
}

// The rows the interface shows in Arabic are laid out by Qt's own bidirectional rules wherever a
// window, a title bar or a panel's painter draws them: a code in a row still reads in its own
// order there, its first character left of its last, and a figure the panel wraps keeps its sign
// in front.
TEST(ArabicVisual, QtLaysTheCodesOfArabicRowsOutInTheirOrder) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_LOCALE", {});
    setCurrentLocale(QStringLiteral("ar"));
    struct Case {
        const char* english;
        QString argument;
        const char* code;
    } cases[] = {
        {"10-K DIFF \u00b7 %1", QStringLiteral("AAPL"), "10-K"},
        {"ONLY ONE 10-K FILED", {}, "10-K"},
        {"%1 is a futures contract \u2014 10-Ks are filed by companies", QStringLiteral("ES"), "10-K"},
        {"EX-21, latest 10-K", {}, "10-K"},
        {"no bars - trail: %1", numtext::leftToRight(QStringLiteral("+19.50")), "+19.50"},
    };
    for (const Case& c : cases) {
        QString text = tr_(c.english);
        ASSERT_NE(text, QString::fromUtf8(c.english)) << c.english << ": the fixture needs its Arabic row";
        if (!c.argument.isEmpty())
            text = text.arg(c.argument);
        const QString code = QString::fromUtf8(c.code);
        const qsizetype at = text.indexOf(code);
        ASSERT_GE(at, 0) << c.english;
        QTextLayout layout(text, QFont());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(4000);
        layout.endLayout();
        // Where the glyph of one character of the text lands.
        const auto xOf = [&layout](qsizetype index) {
            const QList<QGlyphRun> runs = layout.glyphRuns(int(index), 1);
            return runs.isEmpty() || runs.first().positions().isEmpty() ? -1.0 : runs.first().positions().first().x();
        };
        const qreal first = xOf(at);
        const qreal last = xOf(at + code.size() - 1);
        ASSERT_GE(first, 0) << c.english;
        EXPECT_LT(first, last) << c.english << ": " << text.toStdString();
    }
    QSettings().remove(QStringLiteral("prefs/language"));
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

// A signed or priced figure inside an Arabic sentence (a chart's key, a panel's subtitle, a
// banner's summary) keeps its sign or its currency in front of what follows it once it passes
// through the painters' rule: the band's "±k·σ", "±1σ", a slope of "-1.3" and "-$3.1B", laid out
// right to left as the painters lay an Arabic line; an English line is handed back as it is.
TEST(ArabicVisual, ASignedFigureInAnArabicSentenceKeepsItsSignInFront) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_LOCALE", {});
    setCurrentLocale(QStringLiteral("ar"));
    struct Case {
        const char* english;
        QStringList arguments;
        const char* term; // the signed term, its sign first
    };
    // Filled as the panels fill them: the scorecard's year and the channel's direction in Arabic.
    const QStringList summary{uiFiscalYear(2025), QStringLiteral("$134.9B"), QStringLiteral("-$3.1B")};
    const QStringList slope{QStringLiteral("AAPL"), tr_("DOWN"),
                            QStringLiteral("-1.3"), QStringLiteral("0.236"),
                            QStringLiteral("1.03"), QStringLiteral("100")};
    const Case cases[] = {
        {"close white · OLS line · ±k·σ channel", {}, "±k"},
        {"±σ forecast", {}, "±σ"},
        {"residual · mean magenta · ±1σ band", {}, "±1"},
        {"%1: %2 revenue · %3 free cash flow", summary, "-$"},
        {"%1: %2 revenue · %3 free cash flow", summary, "$1"},
        {"%1 · %2 · %3 bps/bar · R² %4 · %5σ · %6 bars", slope, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        QString text = tr_(c.english);
        ASSERT_NE(text, QString::fromUtf8(c.english)) << "the fixture needs its Arabic row";
        for (const QString& a : c.arguments)
            text = text.arg(a);
        const QString shown = numtext::figuresLeftToRight(text);
        const QString term = QString::fromUtf8(c.term);
        const qsizetype at = shown.indexOf(term);
        ASSERT_GE(at, 0) << shown.toStdString();
        QTextLayout layout(shown, QFont());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(4000);
        layout.endLayout();
        const auto xOf = [&layout](qsizetype index) {
            const QList<QGlyphRun> runs = layout.glyphRuns(int(index), 1);
            return runs.isEmpty() || runs.first().positions().isEmpty() ? -1.0 : runs.first().positions().first().x();
        };
        const qreal sign = xOf(at);
        const qreal next = xOf(at + 1);
        ASSERT_GE(sign, 0);
        EXPECT_LT(sign, next) << "the sign stands behind what it belongs to in " << shown.toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
    for (const Case& c : cases)
        EXPECT_EQ(numtext::figuresLeftToRight(QString::fromUtf8(c.english)), QString::fromUtf8(c.english));
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::resetProcessState();
}

// A band's sign and an ISO date inside an Arabic sentence read as an English desk writes them
// once they pass through the painters' rule: the Deribit note's "±30%" with its sign in front,
// a filing's "2026-02-21" year first and its time "14:30" hour first.
TEST(ArabicVisual, ABandsSignAndADateReadInTheirOrderInArabic) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_LOCALE", {});
    setCurrentLocale(QStringLiteral("ar"));
    const QString deribit = tr_("No %1 strike within \u00b130% of the front forward carries open interest\n(nothing to "
                                "hedge, so nothing to draw)");
    ASSERT_NE(deribit.left(3), QStringLiteral("No ")) << "the fixture needs its Arabic row";
    struct Case {
        QString text;
        const char* first; // drawn left of `then`
        const char* then;
    };
    const Case cases[] = {
        {deribit.arg(QStringLiteral("BTC")).section(QLatin1Char('\n'), 0, 0), "\u00b1", "30"},
        {QString::fromUtf8("أودع في 2026-02-21 14:30"), "2026", "-02"},
        {QString::fromUtf8("أودع في 2026-02-21 14:30"), "-02", "-21"},
        {QString::fromUtf8("أودع في 2026-02-21 14:30"), "14", "30"},
    };
    for (const Case& c : cases) {
        const QString shown = numtext::figuresLeftToRight(c.text);
        SCOPED_TRACE(shown.toStdString());
        const qsizetype a = shown.indexOf(QString::fromUtf8(c.first));
        const qsizetype b = shown.indexOf(QString::fromUtf8(c.then), a + 1);
        ASSERT_GE(a, 0);
        ASSERT_GT(b, a);
        QTextLayout layout(shown, QFont());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(4000);
        layout.endLayout();
        const auto xOf = [&layout](qsizetype index) {
            const QList<QGlyphRun> runs = layout.glyphRuns(int(index), 1);
            return runs.isEmpty() || runs.first().positions().isEmpty() ? -1.0 : runs.first().positions().first().x();
        };
        ASSERT_GE(xOf(a), 0);
        EXPECT_LT(xOf(a), xOf(b)) << c.first << " stands after " << c.then;
    }
    QSettings().remove(QStringLiteral("prefs/language"));
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

TEST(ArabicVisual, TextWithoutArabicIsLeftAlone) {
    for (const char* text :
         {"ES  SESSION", "4511.75", "\xE5\x90\x88\xE7\xBA\xA6\xE6\x95\xB0", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", ""}) {
        std::string out = "kept";
        EXPECT_FALSE(arabicVisual(text, std::strlen(text), out)) << text;
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(quorvane::skiaVisual(text), text);
    }
    std::string out = "kept";
    EXPECT_FALSE(arabicVisual(nullptr, 4, out));
    EXPECT_EQ(quorvane::skiaVisual(nullptr), "");
}

TEST(ArabicVisual, MalformedBytesBecomeReplacementCharacters) {
    const std::string in = std::string("\xD8\xA8") + "\xC3(" + "\xD8";
    std::string out;
    ASSERT_TRUE(arabicVisual(in.data(), in.size(), out));
    const std::u32string got = cps(out);
    EXPECT_NE(got.find(U'\uFFFD'), std::u32string::npos);
    EXPECT_NE(got.find(U'\uFE8F'), std::u32string::npos);
}

TEST(ArabicVisual, MemoServesRepeatsAndEmptiesAtFiveHundredThirteen) {
    std::string out;
    const std::string word = utf8(U"\u0628\u0628");
    ASSERT_TRUE(arabicVisual(word.data(), word.size(), out));
    const size_t before = quorvane::arabicMemoSize();
    ASSERT_TRUE(arabicVisual(word.data(), word.size(), out));
    EXPECT_EQ(quorvane::arabicMemoSize(), before);
    // Fill to exactly 512 distinct texts on this thread, then one more.
    for (int i = 0; quorvane::arabicMemoSize() < 512; ++i) {
        const std::string t = word + " " + std::to_string(i);
        arabicVisual(t.data(), t.size(), out);
    }
    EXPECT_EQ(quorvane::arabicMemoSize(), 512u);
    const std::string extra = word + " extra";
    arabicVisual(extra.data(), extra.size(), out);
    EXPECT_EQ(quorvane::arabicMemoSize(), 1u);
}
