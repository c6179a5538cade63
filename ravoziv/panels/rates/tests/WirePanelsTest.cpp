// The bank failures, CDS and financial stress panels at their edges: the $100M cost line and
// the unknown cost, the $25M notional line and the capped mark, the prefix colours of actions,
// the footer's date, the rows that fit a 100-pixel panel (one less pixel per CDS row), the
// regime words and colours at their boundaries, the chart's threshold and its zero line, and
// the sub-index bars' scale.
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <algorithm>
#include <cmath>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "RatesTestKit.h"
#include "core/Translation.h"
#include "panels/rates/BankStressWindow.h"
#include "panels/rates/CdsWindow.h"
#include "panels/rates/FinancialStressWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "render/dense.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using quorvane::testing_support::RecordedText;

namespace {

QJsonObject bank(const QString& name, const QJsonValue& cost, const QString& location = "Town, ST",
                 double assets = 5e8) {
    QJsonObject o{{"name", name}, {"location", location}, {"date", "06/27/25"}, {"assets", assets}};
    if (!cost.isUndefined())
        o.insert("cost", cost);
    return o;
}

QByteArray banks(const QList<QJsonObject>& rows) {
    QJsonArray a;
    for (const QJsonObject& r : rows)
        a.append(r);
    return doc(QJsonObject{{"rows", a}});
}

QJsonObject trade(const QString& reference, double notional, bool capped, const QString& action) {
    return QJsonObject{
        {"time", "11:58"}, {"reference", reference}, {"notional", notional}, {"capped", capped}, {"action", action}};
}

QByteArray trades(const QList<QJsonObject>& rows, const QJsonValue& date = "2026_08_12") {
    QJsonArray a;
    for (const QJsonObject& r : rows)
        a.append(r);
    QJsonObject o{{"trades", a}};
    if (!date.isUndefined())
        o.insert("date", date);
    return doc(o);
}

QJsonObject entry(double composite, const QString& date = "2026-08-12", QList<double> subs = {0, 0, 0, 0, 0}) {
    return QJsonObject{{"composite", composite},         {"date", date},          {"credit", subs.at(0)},
                       {"equity_valuation", subs.at(1)}, {"funding", subs.at(2)}, {"safe_assets", subs.at(3)},
                       {"volatility", subs.at(4)}};
}

QByteArray stress(const QList<QJsonObject>& entries) {
    QJsonArray a;
    for (const QJsonObject& e : entries)
        a.append(e);
    return doc(QJsonObject{{"entries", a}});
}

} // namespace

class WirePanels : public RatesPanel {};

TEST_F(WirePanels, BankCostsByTheHundredMillionLine) {
    BankStressWindow panel(nullptr);
    panel.resize(600, 400);
    panel.onFetched(banks({bank("At line", 1e8), bank("Below", 1e8 - 1), bank("Zero", 0), bank("Null", QJsonValue()),
                           bank("Missing", QJsonValue(QJsonValue::Undefined)), bank("Text", "5000000"), bank("", 1e9),
                           bank("Nowhere", 2e6, "", 0)}));
    ASSERT_EQ(panel.rows().size(), 7) << "a bank without a name is dropped";
    struct Case {
        int row;
        QColor colour;
        bool known;
    };
    for (const Case c : {Case{0, kShort, true}, Case{1, kAccent, true}, Case{2, kAccent, true},
                         Case{3, kTextMuted, false}, Case{4, kTextMuted, false}, Case{5, kTextMuted, false}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(panel.rows().at(c.row).costKnown, c.known);
        EXPECT_TRUE(sameColour(BankStressWindow::costColour(panel.rows().at(c.row)), c.colour));
    }
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    const RecordedText* zero = texts.find(dense::fmtCompactDollars(0));
    ASSERT_NE(zero, nullptr) << "a known cost of 0 shows its dollars";
    EXPECT_TRUE(sameColour(zero->colour, kAccent));
    EXPECT_TRUE(texts.contains("Nowhere")) << "no location, no separator";
    EXPECT_TRUE(texts.contains("At line \u00b7 Town, ST"));
    EXPECT_TRUE(texts.says("Resolution cost to the Deposit Insurance Fund"));

    // 100 pixels: only the first row (top 48; the next, 67, is past H - 35).
    panel.setMinimumSize(0, 0);
    panel.resize(600, 100);
    const testing_support::RecordedTexts shortTexts = recordedTexts(&panel);
    EXPECT_TRUE(shortTexts.says("At line"));
    EXPECT_FALSE(shortTexts.says("Below"));

    panel.onFetched(banks({}));
    EXPECT_EQ(panel.statusText(), "NO DATA");
    EXPECT_TRUE(paints(&panel, QStringLiteral("Awaiting data\u2026")));
    EXPECT_FALSE(paints(&panel, "Resolution cost")) << "no footer without rows";
}

TEST_F(WirePanels, CdsNotionalsActionsAndTheFooterDate) {
    EXPECT_EQ(CdsWindow::notionalText({"", "X", "", 3e7, true}), dense::fmtCompactDollars(3e7) + "+");
    EXPECT_EQ(CdsWindow::notionalText({"", "X", "", 0, true}), QStringLiteral("\u2014"));
    EXPECT_EQ(CdsWindow::notionalText({"", "X", "", -5, false}), QStringLiteral("\u2014"));
    struct Action {
        const char* text;
        QColor colour;
    };
    for (const Action a :
         {Action{"NEW", kLong}, Action{"NEWTRADE", kLong}, Action{"TERM", kShort}, Action{"TERMINATION", kShort},
          Action{"new", kTextMuted}, Action{"term", kTextMuted}, Action{"MODIFY", kTextMuted}})
        EXPECT_TRUE(sameColour(CdsWindow::actionColour(QString::fromLatin1(a.text)), a.colour)) << a.text;

    CdsWindow panel(nullptr);
    panel.resize(600, 400);
    QJsonObject noReference = trade("", 1e6, false, "NEW");
    noReference.remove("reference");
    panel.onFetched(trades({trade("At line", 2.5e7, false, "NEW"), trade("Below", 2.5e7 - 1, false, "TERM"),
                            noReference, trade("Capped", 1.1e8, true, "NEW")}));
    ASSERT_EQ(panel.rows().size(), 3);
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    // Both print as $25M: the first row's is at the line, the second's a dollar below it.
    QList<QColor> twentyFive;
    for (const RecordedText& t : texts.texts())
        if (t.text == dense::fmtCompactDollars(2.5e7))
            twentyFive << t.colour;
    ASSERT_EQ(twentyFive.size(), 2);
    EXPECT_TRUE(sameColour(twentyFive.at(0), kAccent));
    EXPECT_TRUE(sameColour(twentyFive.at(1), kTextPrimary));
    EXPECT_TRUE(texts.contains(dense::fmtCompactDollars(1.1e8) + "+"));
    EXPECT_TRUE(texts.says(QStringLiteral("DTCC credit SDR \u00b7 2026-08-12 \u00b7 notionals reporting-capped (+)")));

    panel.onFetched(trades({trade("A", 1e6, false, "NEW")}, QJsonValue(QJsonValue::Undefined)));
    EXPECT_TRUE(paints(&panel, QStringLiteral("DTCC credit SDR \u00b7 \u2014 \u00b7")));

    // 100 pixels: rows with tops 48 and 66 (18 apart); the next, 84, is past H - 34.
    panel.setMinimumSize(0, 0);
    panel.resize(600, 100);
    panel.onFetched(
        trades({trade("R0", 1e6, false, "NEW"), trade("R1", 1e6, false, "NEW"), trade("R2", 1e6, false, "NEW")}));
    const testing_support::RecordedTexts shortTexts = recordedTexts(&panel);
    EXPECT_TRUE(shortTexts.contains("R0"));
    EXPECT_TRUE(shortTexts.contains("R1"));
    EXPECT_FALSE(shortTexts.contains("R2"));
    const RecordedText* second = shortTexts.find("R1");
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->pos.y(), 66);
    EXPECT_LT(second->pos.y(), 66 + 18);
}

// The report's action is a code of the repository's short list: it reads as the trader's word
// and keeps the colour its code gives; a code outside the list is shown as sent.
TEST_F(WirePanels, CdsActionsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* action;
        const char* shown;
        QColor colour;
    } cases[] = {
        {"ja", "NEW", "新規", kLong},     {"ja", "TERM", "終了", kShort},   {"ja", "MODIFY", "変更", kTextMuted},
        {"ja", "CORRECT", "訂正", kTextMuted}, {"de", "NEW", "NEU", kLong},   {"ar", "TERM", "إنهاء", kShort},
        {"ja", "EROR", "EROR", kTextMuted},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        CdsWindow panel(nullptr);
        panel.resize(600, 400);
        panel.onFetched(trades({trade("Oracle Corp", 8e6, false, QString::fromLatin1(c.action))}));
        const testing_support::RecordedTexts texts = recordedTexts(&panel);
        const RecordedText* shown = texts.find(QString::fromUtf8(c.shown));
        ASSERT_NE(shown, nullptr) << c.locale << " " << c.action << ": " << texts.all().join('|').toStdString();
        EXPECT_TRUE(sameColour(shown->colour, c.colour)) << c.locale << " " << c.action;
        if (qstrcmp(c.action, c.shown) != 0)
            EXPECT_FALSE(texts.contains(QString::fromLatin1(c.action))) << c.locale << " painted " << c.action;
    }
}

// Every action word reads whole in its column at the size the panel opens at, and each row's
// notional stands apart from its action, on either desk and where words are longer: "CORRECT"
// showed as "CORRE…" in its 48 px, and a notional 4 px from its action read as one text.
TEST_F(WirePanels, CdsActionsShowWholeApartFromTheirNotionals) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const char* actions[] = {"NEW", "TERM", "MODIFY", "CORRECT"};
    for (const char* locale : {"en", "ar", "de", "fr", "it", "pt", "es"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        CdsWindow panel(nullptr);
        panel.resize(900, 520);
        QList<QJsonObject> rows;
        for (const char* action : actions)
            rows << trade("Republic of Italy", 1.1e8, true, QString::fromLatin1(action));
        panel.onFetched(trades(rows));
        const testkit::PaintedPage page = testkit::paintedPage(&panel);
        EXPECT_TRUE(testkit::misfitRuns(page).isEmpty()) << testkit::misfitRuns(page).join('\n').toStdString();
        const QString notional = CdsWindow::notionalText(panel.rows().first());
        for (const char* action : actions) {
            // The action as the panel's list words it: its code read in the sense of a swap report.
            const QString shown = trSense(QString::fromLatin1(action),
                                          QString::fromLatin1(action) + QStringLiteral(" (swap report action)"));
            const auto word = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                           [&](const testkit::PaintedRun& r) { return r.text.trimmed() == shown; });
            ASSERT_NE(word, page.runs.cend()) << action << " shown whole as " << shown.toStdString();
            const auto figure = std::find_if(page.runs.cbegin(), page.runs.cend(), [&](const testkit::PaintedRun& r) {
                return r.text.trimmed() == notional && std::abs(r.box.center().y() - word->box.center().y()) < 3;
            });
            ASSERT_NE(figure, page.runs.cend()) << action;
            const double gap = std::max(word->box.left() - figure->box.right(), figure->box.left() - word->box.right());
            EXPECT_GE(gap, 8) << action << ": the notional " << gap << " px from its action";
        }
    }
}

TEST_F(WirePanels, StressRegimesAtTheirBoundaries) {
    struct Case {
        double value;
        const char* word;
        QColor colour;
    };
    for (const Case c :
         {Case{0.5, "NORMAL", kTextPrimary}, Case{0.51, "ELEVATED", kShort}, Case{1.0, "ELEVATED", kShort},
          Case{1.01, "HIGH STRESS", kShort}, Case{-0.5, "NORMAL", kTextPrimary}, Case{-0.51, "CALM", kLong}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FinancialStressWindow::regimeWord(c.value), c.word);
        EXPECT_TRUE(sameColour(FinancialStressWindow::valueColour(c.value), c.colour));
        FinancialStressWindow panel(nullptr);
        panel.resize(400, 300);
        panel.onFetched(stress({entry(c.value)}));
        const RecordedText* word = recordedTexts(&panel).find(QString::fromLatin1(c.word));
        ASSERT_NE(word, nullptr);
        EXPECT_TRUE(sameColour(word->colour, c.colour));
    }
}

// A day without a composite, or a latest entry without one or without a sub-index, is a gap: the
// history line breaks there instead of dropping to the zero line, and the figure reads a dash, not
// "+0.00 NORMAL" on a stressed market.
TEST_F(WirePanels, AStressDayWithoutAReadingIsAGapNotACalmZero) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    const QString path = QString::fromLatin1(FinancialStressWindow::kPath);
    QList<QJsonObject> days;
    for (int i = 0; i < 10; ++i)
        days.append(entry(1.5 - 0.03 * i, QDate(2026, 8, 12).addDays(-i).toString(Qt::ISODate), {1.2, 0.4, 1.1, 0.3, 0.9}));
    days[4].insert("composite", QJsonValue::Null);
    backend.service.setReply(path, testkit::HttpReply::json(stress(days)));
    FinancialStressWindow panel(nullptr);
    panel.resize(400, 300);
    ASSERT_TRUE(answered(&panel));
    ASSERT_EQ(panel.statusText(), "LIVE");
    ASSERT_EQ(panel.history().size(), 10);
    EXPECT_TRUE(std::isnan(panel.history()[5]));
    // Range: lo0 0, hi0 1.5, pad 0.15, span 1.8; zero at 88 + 44 - 0.15 / 1.8 * 44 = 128.3. The
    // stressed line (in the short colour) stays well above it.
    const QImage image = picture(&panel);
    int nearZero = 0;
    for (int y = 124; y <= 132; ++y)
        for (int x = 12; x < 388; ++x)
            nearZero += nearColour(image.pixel(x, y), kShort, 40);
    EXPECT_EQ(nearZero, 0) << "the line dropped to the zero line at the missing day";

    days[0].insert("composite", QJsonValue::Null);
    days[0].insert("funding", QStringLiteral("n/a"));
    backend.service.setReply(path, testkit::HttpReply::json(stress(days)));
    ASSERT_TRUE(answerAfter(&panel, [&] { panel.refresh(); }));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    EXPECT_FALSE(texts.contains("+0.00")) << texts.all().join('|').toStdString();
    for (const char* word : {"NORMAL", "CALM", "ELEVATED", "HIGH STRESS"})
        EXPECT_FALSE(texts.contains(word)) << word;
    EXPECT_EQ(texts.all().count(QStringLiteral("\u2014")), 2) << "the composite and the funding row";
    EXPECT_TRUE(texts.contains("+1.20"));
}

// The largest sub-index's bar is as long as the row allows and drawn in the figure's colour: it
// stops short of its figure instead of running under it, where the figure could not be read.
TEST_F(WirePanels, TheLargestSubIndexReadsBesideItsBar) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    backend.service.setReply(QString::fromLatin1(FinancialStressWindow::kPath),
                             testkit::HttpReply::json(stress({entry(1.4, "2026-08-12", {1.2, 0.4, -1.1, 0.3, 0.9}),
                                                              entry(1.3, "2026-08-11")})));
    FinancialStressWindow panel(nullptr);
    panel.resize(400, 300);
    ASSERT_TRUE(answered(&panel));
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    const QImage shown = picture(&panel);
    for (const char* figure : {"+1.20", "-1.10"}) {
        SCOPED_TRACE(figure);
        const RecordedText* t = texts.find(QString::fromLatin1(figure));
        ASSERT_NE(t, nullptr);
        const int beforeFigure = int(t->pos.x()) - 3;
        const int barY = int(t->pos.y()) - 4;
        EXPECT_FALSE(nearColour(shown.pixel(beforeFigure, barY), t->colour, 40)) << "the bar runs under its figure";
    }
    const RecordedText* credit = texts.find("+1.20");
    EXPECT_TRUE(nearColour(shown.pixel(int(credit->pos.x()) - 20, int(credit->pos.y()) - 4), kShort, 40))
        << "the bar reaches up to its figure";
}

TEST_F(WirePanels, StressHistoryChartAndSubIndexBars) {
    FinancialStressWindow panel(nullptr);
    panel.setMinimumSize(0, 0);
    panel.resize(400, 300);
    // Latest first; an entirely positive history still holds the zero line.
    panel.onFetched(stress(
        {entry(1.0, "2026-08-12", {0.5, -1.0, 0, 0.25, 1.0}), entry(0.6, "2026-08-11"), entry(0.2, "2026-08-10")}));
    EXPECT_EQ(panel.history(), QList<double>({0.2, 0.6, 1.0}));
    EXPECT_EQ(panel.asOf(), "2026-08-12");
    EXPECT_TRUE(paints(&panel, "30-day history"));
    QImage image = picture(&panel);
    // Range: lo0 0, hi0 1, pad 0.1, span 1.2; zero sits at 88 + 44 - 0.1 / 1.2 * 44 = 128.3.
    int dashes = 0;
    for (int x = 14; x < 386; ++x)
        dashes += nearColour(image.pixel(x, 128), QColor(0x55, 0x5B, 0x62), 40);
    EXPECT_GT(dashes, 60) << "the dashed zero line one twelfth of the height above the bottom";
    // Bars: scale 1, half = (400 - 120) / 2 = 140, cx = 248; 0.5 -> 68 px, -1 -> 136 px left.
    const int a = 140;
    const auto barRun = [&](int row, int direction) {
        const int y = a + 16 + 16 * row + 7;
        int n = 0;
        for (int x = 248 + (direction > 0 ? 1 : -1); x > 100 && x < 396 && image.pixel(x, y) != image.pixel(5, y);
             x += direction)
            ++n;
        return n;
    };
    EXPECT_NEAR(barRun(0, +1), 68 - 1, 1);
    EXPECT_NEAR(barRun(1, -1), 136, 1);

    // Below 229 pixels: no chart, the sub-indices start at 88.
    panel.resize(400, 228);
    EXPECT_FALSE(paints(&panel, "30-day history"));
    const RecordedText* heading = recordedTexts(&panel).find("Sub-indices");
    ASSERT_NE(heading, nullptr);
    EXPECT_LT(heading->pos.y(), 88 + 13);

    // An empty list is a failure that keeps the figures.
    panel.onFetched(stress({}));
    EXPECT_EQ(panel.statusText(), QStringLiteral("STALE \u2014 no entries"));
    EXPECT_TRUE(paints(&panel, "+1.00"));
    FinancialStressWindow fresh(nullptr);
    fresh.resize(400, 300);
    fresh.onFetched(stress({}));
    EXPECT_TRUE(paints(&fresh, QStringLiteral("OFFLINE \u2014 no entries")));
    fresh.onFetched(stress({entry(0.2)}));
    EXPECT_FALSE(paints(&fresh, "30-day history")) << "one entry, no chart";
    EXPECT_TRUE(paints(&fresh, "Volatility"));
}
