// Panels shot in Japanese against the stand-in, with their painted-text report: a text the
// locale has a row for must never be painted in English, and every text a panel passed through
// the lookup must find its row. What a source scan misses (a constant painted straight, a
// status compared and shown as English, a text composed before its lookup) fails here. Each key
// is shot by a terminal of its own: a text that misses its row is noted once per process, so two
// panels sharing a terminal could not each say which texts were theirs. The names the stand-in's
// services send (releases, categories, sheet rows) and the sheets' sources are checked against
// the rows of every language without a shot: the lookups that show them record no miss.
#include <gtest/gtest.h>

#include "SanitizerSkips.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include "PanelShotRun.h"
#include "Sandbox.h"
#include "StandinDocuments.h"
#include "StandinPanelShots.h"
#include "StandinWires.h"
#include "core/Translation.h"
#include "panels/CatalogEntries.h"

using namespace quorvane::standin;

namespace {

QStringList paintedLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The stand-in's tickers that are also words the terminal has rows for (Coin, Run, Save, Link): the
// report cannot tell a symbol from a word, so whether they count depends on which rows the day's
// figures sort into view. A symbol is data and stays as the market writes it.
const QStringList kTickersThatAreWords{QStringLiteral("COIN"), QStringLiteral("RUN"), QStringLiteral("SAVE"),
                                       QStringLiteral("LINK"), QStringLiteral("DD")};

// The texts the report found painted in English although the language has their row.
// A panel's own figures can spell a row too (a capacity of 3 million written "3M" is also the
// three-month tenor's row): `figures` matches the texts of a panel that are its data.
QStringList paintedInEnglish(const QStringList& lines, const QRegularExpression& figures = {}) {
    QStringList english;
    for (const QString& line : lines) {
        if (!line.startsWith(QStringLiteral("english\t")))
            continue;
        const QString text = line.mid(8);
        if (kTickersThatAreWords.contains(text) || (!figures.pattern().isEmpty() && figures.match(text).hasMatch()))
            continue;
        english << text;
    }
    return english;
}

// Panels from each corner of the terminal: the ladder, the world map, the journal's trade
// gallery, the sizing calculator, the risk desk, a research panel, an options view, a macro
// sheet. (The journal board itself paints the trader's stored tags, which stay as stored.)
const char* const kPaintedKeys[] = {"domV2",         "worldMap", "tradeGallery", "positionCalc",
                                    "riskDashboard", "darkPool", "optionsChain", "netLiquidity"};

} // namespace

class StandinPaintedTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(StandinPaintedTexts, NothingIsPaintedInEnglishAndEveryLookupFindsItsRow) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS(); // the terminal runs as a child
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("texts.txt"));
    const QString misses = dir.filePath(QStringLiteral("misses.txt"));

    StandinShots shots;
    shots.executable = QStringLiteral(QUORVANE_EXE_PATH);
    // The report is of what the panel paints once its data is in; a panel that never scores as a
    // working panel (the ladder's thin figures on its dark rungs) is read as it stands after this.
    shots.fetchWaitMs = QStringLiteral("8000");
    shots.extra = {{QStringLiteral("QUORVANE_LOCALE"), QStringLiteral("ja")},
                   {QStringLiteral("QUORVANE_I18N_MISSES"), misses}};
    const auto outcome =
        shootPanel(QString::fromLatin1(GetParam()), {{QStringLiteral("QUORVANE_PANELSHOT_TEXTS"), report}}, shots);
    ASSERT_GE(outcome.exitCode, 0) << outcome.standardError.toStdString();

    const QStringList lines = paintedLines(report);
    ASSERT_FALSE(lines.isEmpty()) << "no painted-text report: " << outcome.standardError.toStdString();
    ASSERT_TRUE(lines.last().startsWith(QStringLiteral("# translated ")));
    EXPECT_GT(lines.last().mid(13).toInt(), 0) << "nothing translated was painted";
    const QStringList english = paintedInEnglish(lines);
    EXPECT_TRUE(english.isEmpty()) << "painted in English although the locale has a row:\n"
                                   << english.join(QLatin1Char('\n')).toStdString();
    const QStringList missed = paintedLines(misses);
    EXPECT_TRUE(missed.isEmpty()) << "passed through the lookup without a row:\n"
                                  << missed.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(InJapanese, StandinPaintedTexts, ::testing::ValuesIn(kPaintedKeys));

namespace {

// A count written compact ("3M", "1.2K"): a figure, whatever row it spells.
constexpr const char* kCompactCounts = R"(^\d+(\.\d+)?[KMB]$)";
// The breadth board's sector codes, which read alike on every desk as tickers do ("TECH" also
// spells the row of a word).
constexpr const char* kSectorCodes = R"(^(COMM|DISC|ENER|FIN|HLTH|INDU|MATL|RE|STPL|TECH|UTIL)$)";

struct LocaleShot {
    const char* key;
    const char* locale;
    const char* figures = nullptr; // the panel's data that can spell a row, as a pattern
};

// Panels whose legends, states, feed words, notes and column heads were once painted in English
// although the language has their rows, each shot in a language where that showed: the put/call
// legend, the currency matrix's note, the coupling state and the feed's groups, the auction
// count, the company panels' symbol note, the open-interest captions, the day-range column, the
// scanner's sectors (ja); the briefing's tags, impacts, estimates and freshness, the gauge's
// state, the stat-arb captions (ar); the idea table's heads and kinds, the service's loan types (fr);
// the chokepoints' week column and the gas storage title, which kept "7d" and "vs" (ko; the
// chokepoints' capacities, written "3M", are data); the watchlist filter's subtitle, which kept
// its "AND" (zh); the funding header's average rate, the
// open-interest heads and the money supply's annualised tile, which kept "APR", "OI" and "3M"
// beside their own words (ko, zh); the surprise board's release names, the briefing's events
// and the housing dashboard's readings (ar), the Deribit gamma lines' counts of expiries and legs
// and the money-fund readings (de); the world map's strip of figures (zh), the buybacks' security
// type and the debt's monthly change (ko), the market board's own list (it), the inflation
// monitor's core measures (es) and the breadth board's footer, which named its distance column by
// the English head (ar). The panels that write their volumes and sizes compact ("3M" put volume,
// "1.2K" contracts) have those figures read as data: the day's market decides whether one spells
// a row.
const LocaleShot kLocaleShots[] = {
    {"putCallRatio", "ja", kCompactCounts},     {"fxMatrix", "ja"},
    {"corrNet", "ja"},          {"treasuryAuctions", "ja"},
    {"analystRatings", "ja"},   {"cryptoOi", "ja", kCompactCounts},
    {"macroDashboard", "ja"},   {"scanner", "ja", kCompactCounts},
    {"dailyBriefing", "ar"},    {"orderflowGauge", "ar"},
    {"statArb", "ar"},          {"tradeIdea", "fr"},
    {"loanDelinquency", "fr"},  {"chokepoints", "ko", kCompactCounts},
    {"gasStorageTable", "ko"},  {"watchlistFilter", "zh"},
    {"cryptoFunding", "ko"},    {"cryptoOi", "zh", kCompactCounts},
    {"moneySupply", "zh"},      {"hedgeTape", "zh"},
    {"econSurprise", "ar"},     {"deribitOptions", "de", kCompactCounts},
    {"housing", "ar"},          {"mmfMonitor", "de"},
    {"worldMap", "zh", kCompactCounts},         {"treasuryBuybacks", "ko"},
    {"marketBoardDesk", "it"},  {"debtComposition", "ko"},
    {"inflationMonitor", "es"}, {"breadth", "ar", kSectorCodes},
};

} // namespace

class StandinPaintedTextsInLocale : public ::testing::TestWithParam<LocaleShot> {};

TEST_P(StandinPaintedTextsInLocale, NothingWithARowIsPaintedInEnglish) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS(); // the terminal runs as a child
    const LocaleShot shot = GetParam();
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("texts.txt"));

    StandinShots shots;
    shots.executable = QStringLiteral(QUORVANE_EXE_PATH);
    shots.fetchWaitMs = QStringLiteral("8000");
    shots.extra = {{QStringLiteral("QUORVANE_LOCALE"), QString::fromLatin1(shot.locale)}};
    const auto outcome =
        shootPanel(QString::fromLatin1(shot.key), {{QStringLiteral("QUORVANE_PANELSHOT_TEXTS"), report}}, shots);
    ASSERT_GE(outcome.exitCode, 0) << outcome.standardError.toStdString();

    const QStringList lines = paintedLines(report);
    ASSERT_FALSE(lines.isEmpty()) << "no painted-text report: " << outcome.standardError.toStdString();
    ASSERT_TRUE(lines.last().startsWith(QStringLiteral("# translated ")));
    EXPECT_GT(lines.last().mid(13).toInt(), 0) << "nothing translated was painted";
    const QStringList english =
        paintedInEnglish(lines, QRegularExpression(QString::fromLatin1(shot.figures ? shot.figures : "")));
    EXPECT_TRUE(english.isEmpty()) << shot.key << " in " << shot.locale
                                   << " painted in English although the language has a row:\n"
                                   << english.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(MendedPanels, StandinPaintedTextsInLocale, ::testing::ValuesIn(kLocaleShots),
                         [](const ::testing::TestParamInfo<LocaleShot>& info) {
                             std::string name = info.param.key;
                             name += '_';
                             name += info.param.locale;
                             return name;
                         });

namespace {

// Panels that once looked up a text with no row or a translation a second time (a title with its
// window filled in, a footer composed from its pattern, a note already translated, the macro
// tables' section heads sent by the service, the screener's and the surfaces' footers, the filing
// and award tapes' footers, hero labels and sub lines sent whole by the service), each shot in a
// language where the scan showed it (the Brazil survey's footer with its count and the OBV
// legend in pt; the ladder's commission line in ja): every lookup must find its row.
const LocaleShot kLookupShots[] = {
    {"currencyStrength", "de"},  {"sectorHeatmap", "de"},
    {"orderflowGauge", "de"},    {"volSurface", "de"},
    {"creditSpreads", "de"},     {"tradeGallery", "de"},
    {"sectorRotation", "ja"},    {"laborTable", "ja"},
    {"fundLeverageTable", "ja"}, {"liquidityTable", "ja"},
    {"stockScreener", "ja"},     {"volSurface3D", "ja"},
    {"brazilFocus", "pt"},       {"obv", "pt"},
    {"goingPrivate", "ar"},      {"buybackFilings", "ja"},
    {"federalContracts", "de"},  {"marketMonitor", "ja"},
    {"tradeIdea", "fr"},         {"pnlStrip", "ja"},
};

} // namespace

class StandinLookupsInLocale : public ::testing::TestWithParam<LocaleShot> {};

TEST_P(StandinLookupsInLocale, EveryTextLookedUpFindsItsRow) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS(); // the terminal runs as a child
    const LocaleShot shot = GetParam();
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("texts.txt"));
    const QString misses = dir.filePath(QStringLiteral("misses.txt"));

    StandinShots shots;
    shots.executable = QStringLiteral(QUORVANE_EXE_PATH);
    shots.fetchWaitMs = QStringLiteral("8000");
    shots.extra = {{QStringLiteral("QUORVANE_LOCALE"), QString::fromLatin1(shot.locale)},
                   {QStringLiteral("QUORVANE_I18N_MISSES"), misses}};
    const auto outcome =
        shootPanel(QString::fromLatin1(shot.key), {{QStringLiteral("QUORVANE_PANELSHOT_TEXTS"), report}}, shots);
    ASSERT_GE(outcome.exitCode, 0) << outcome.standardError.toStdString();

    const QStringList lines = paintedLines(report);
    ASSERT_FALSE(lines.isEmpty()) << "no painted-text report: " << outcome.standardError.toStdString();
    ASSERT_TRUE(lines.last().startsWith(QStringLiteral("# translated ")));
    EXPECT_GT(lines.last().mid(13).toInt(), 0) << "nothing translated was painted";
    const QStringList missed = paintedLines(misses);
    EXPECT_TRUE(missed.isEmpty()) << shot.key << " in " << shot.locale << " passed through the lookup without a row:\n"
                                  << missed.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(MendedPanels, StandinLookupsInLocale, ::testing::ValuesIn(kLookupShots),
                         [](const ::testing::TestParamInfo<LocaleShot>& info) {
                             std::string name = info.param.key;
                             name += '_';
                             name += info.param.locale;
                             return name;
                         });

namespace {

// The names the services send that the panels show through their rows: the calendar's releases
// (the calendar, the morning packet, the briefing, the chart's release flags), the surprise
// board's releases, the loan board's categories, the correlation network's groups and the macro
// lists' and the housing dashboard's readings. The
// calendar keeps the acronyms it writes (CPI, PPI) as every desk reads them.
const QStringList kNamesAsSent{QStringLiteral("CPI"), QStringLiteral("PPI")};

QStringList sentNames(const QByteArray& json, const char* array, const char* field) {
    QStringList names;
    for (const QJsonValue& v : QJsonDocument::fromJson(json).object().value(QLatin1String(array)).toArray())
        names << v.toObject().value(QLatin1String(field)).toString();
    return names;
}

} // namespace

TEST(StandinSentNames, EveryReleaseAndCategoryTheServicesSendReadsInEveryLanguage) {
    quorvane::testkit::Sandbox sandbox;
    const DocumentClock clock{7, QDateTime(QDate(2026, 12, 16), QTime(15, 0), QTimeZone::utc()).toMSecsSinceEpoch()};
    const struct {
        const char* document;
        QStringList names;
    } sent[] = {
        {"econ calendar", sentNames(econCalendarJson(clock.nowMs), "events", "name")},
        {"today's calendar", sentNames(todaysCalendarJson(clock.nowMs), "events", "event")},
        {"economic surprise", sentNames(economicSurpriseJson(clock), "rows", "label")},
        {"loan delinquency", sentNames(loanDelinquencyJson(clock), "rows", "label")},
        {"correlation matrix", sentNames(correlationMatrixJson(clock), "symbols", "group")},
        {"energy", sentNames(energyMetricsJson(clock), "metrics", "label")},
        {"recession", sentNames(recessionMetricsJson(clock), "metrics", "label")},
        {"money market funds", sentNames(mmfMonitorJson(clock), "metrics", "label")},
        {"federal debt cost", sentNames(federalDebtCostJson(clock), "metrics", "label")},
        {"housing", sentNames(housingJson(clock), "metrics", "label")},
    };
    QStringList untranslated;
    for (const char* code : {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"}) {
        quorvane::setCurrentLocale(QString::fromLatin1(code));
        for (const auto& doc : sent) {
            ASSERT_FALSE(doc.names.isEmpty()) << doc.document << " sent no names";
            for (const QString& name : doc.names)
                if (!kNamesAsSent.contains(name) && !quorvane::hasTranslationRow(name))
                    untranslated
                        << QStringLiteral("%1: %2 (%3)").arg(QLatin1String(code), name, QLatin1String(doc.document));
        }
    }
    quorvane::setCurrentLocale(QStringLiteral("en"));
    EXPECT_TRUE(untranslated.isEmpty()) << "sent without a row:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

// The sheets' footers name their source through its row: a publisher's name or report title
// reads in the trader's language; a label made only of agency acronyms and registered names
// stays as the agencies write it.
TEST(StandinSentNames, EverySheetsSourceReadsInEveryLanguage) {
    quorvane::testkit::Sandbox sandbox;
    const QStringList namesAsPublished{QStringLiteral("Census \u00b7 BEA \u00b7 Fed \u00b7 UMich"),
                                       QStringLiteral("USDA FAS \u00b7 NASS"),
                                       QStringLiteral("IMF WEO"),
                                       QStringLiteral("Eurostat"),
                                       QStringLiteral("EIA \u00b7 FRED"),
                                       QStringLiteral("EIA"),
                                       QStringLiteral("NY Fed \u00b7 OFR"),
                                       QStringLiteral("OFR \u00b7 Form PF"),
                                       QStringLiteral("BTS \u00b7 BLS \u00b7 FRED"),
                                       QStringLiteral("GIE AGSI+")};
    QStringList sources;
    for (const quorvane::CatalogEntryTexts& e : quorvane::catalogEntries()) {
        for (const QString& label :
             {quorvane::bulkSheetFor(e.key).sourceLabel, quorvane::seriesSheetFor(e.bespoke).sourceLabel})
            if (!label.isEmpty() && !sources.contains(label))
                sources << label;
    }
    ASSERT_GT(sources.size(), namesAsPublished.size());
    QStringList untranslated;
    for (const char* code : {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"}) {
        quorvane::setCurrentLocale(QString::fromLatin1(code));
        for (const QString& source : sources)
            if (!namesAsPublished.contains(source) && !quorvane::hasTranslationRow(source))
                untranslated << QStringLiteral("%1: %2").arg(QLatin1String(code), source);
    }
    quorvane::setCurrentLocale(QStringLiteral("en"));
    EXPECT_TRUE(untranslated.isEmpty()) << "a sheet's source without a row:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

// Every row a bulk sheet's service sends is named in the trader's language: by its row on a
// sheet ("Stocks" are inventories there), its own row, or a country's. Rates, spreads and
// contracts that the market names by their codes stay as sent.
TEST(StandinSentNames, EverySheetRowTheServicesSendReadsInEveryLanguage) {
    quorvane::testkit::Sandbox sandbox;
    const QStringList codesAsSent{
        QStringLiteral("IORB"),      QStringLiteral("2Y"),         QStringLiteral("5Y"),
        QStringLiteral("10Y"),       QStringLiteral("30Y"),        QStringLiteral("2s10s"),
        QStringLiteral("3M10Y"),     QStringLiteral("SOFR"),       QStringLiteral("IG OAS"),
        QStringLiteral("HY OAS"),    QStringLiteral("BBB OAS"),    QStringLiteral("CRE"),
        QStringLiteral("ON RRP"),    QStringLiteral("EURSTR"),     QStringLiteral("TGA"),
        QStringLiteral("VIX"),       QStringLiteral("E-mini S&P"), QStringLiteral("E-mini Nasdaq"),
        QStringLiteral("Henry Hub"), QStringLiteral("EUR/USD")};
    const DocumentClock clock{7, QDateTime(QDate(2026, 12, 16), QTime(15, 0), QTimeZone::utc()).toMSecsSinceEpoch()};
    QStringList labels;
    int sheets = 0;
    for (const QString& path : macroBulkTablePaths()) {
        const std::optional<QByteArray> doc = macroDocumentFor(path, clock);
        if (!doc)
            continue;
        ++sheets;
        for (const QString& label : sentNames(*doc, "rows", "label"))
            if (!labels.contains(label) && !codesAsSent.contains(label))
                labels << label;
    }
    ASSERT_GT(sheets, 20);
    QStringList untranslated;
    for (const char* code : {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"}) {
        quorvane::setCurrentLocale(QString::fromLatin1(code));
        for (const QString& label : labels)
            if (!quorvane::hasTranslationRow(label + QStringLiteral(" (a macro sheet's row)")) &&
                !quorvane::hasTranslationRow(label) && !quorvane::hasTranslationRow(quorvane::countrySenseKey(label)))
                untranslated << QStringLiteral("%1: %2").arg(QLatin1String(code), label);
    }
    quorvane::setCurrentLocale(QStringLiteral("en"));
    EXPECT_TRUE(untranslated.isEmpty()) << "a sheet's row sent without its row:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}
