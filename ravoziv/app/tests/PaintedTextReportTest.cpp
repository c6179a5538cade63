// The painted-text report: what a panel paints is found through widgets and the canvas alike,
// and a text the locale could have shown translated is told apart from data and translations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMultiHash>
#include <QSignalSpy>
#include <QTest>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include "Sandbox.h"
#include "app/switches/PaintedTextReport.h"
#include "core/Translation.h"
#include "render/PerfPanel.h"
#include "render/TextPlace.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkTextBlob.h"
#include "render/dense.h"
#include "panels/rates/InflationMonitorWindow.h"
#include "quant/MonteCarloWindow.h"
#include "selftest/FixedClock.h"
#include "Deadlines.h"
#include "HttpService.h"

using namespace quorvane;
using namespace quorvane::switches;

namespace {

class GermanRows : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("QUORVANE_LOCALE", "de");
        i18n_testing::resetProcessState();
        i18n_testing::overrideTables({{QStringLiteral("de"),
                                       {{QStringLiteral("Open Orders"), QStringLiteral("Offene Orders")},
                                        {QStringLiteral("Bid %1"), QStringLiteral("Geld %1")},
                                        {QStringLiteral("VWAP"), QStringLiteral("VWAP")}}}});
        setCurrentLocale(QStringLiteral("de"));
    }
    void TearDown() override {
        i18n_testing::overrideTables({});
        qunsetenv("QUORVANE_LOCALE");
        // Choosing a language stores it: never in the settings other tests read.
        QSettings().remove(QStringLiteral("prefs/language"));
        i18n_testing::resetProcessState();
    }
    testkit::Sandbox m_sandbox;
};

// Paints one text straight with QPainter, the way many panels draw their heads.
class PaintsAHead : public QWidget {
public:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawText(4, 14, QStringLiteral("Open Orders"));
        p.drawRect(1, 1, 20, 20);
        p.drawEllipse(3, 3, 8, 8);
    }
};

// A caption over an economy chart: a series, a compare line and its dates, the way the macro
// panels hand them to the shared chart. A panel of the terminal's own, as the report reads only those.
class PaintsAChart : public PerfPanel {
protected:
    void paintContent(QPainter& p, const QRect&) override {
        p.drawText(4, 14, QStringLiteral("Loan charge-offs"));
        dense::ProChartOpts o;
        o.name = QStringLiteral("Headline");
        QList<double> values, other;
        for (int i = 0; i < 24; ++i) {
            values << 5 + (i % 5) * 0.3;
            other << 4 + (i % 3) * 0.2;
            o.labels << (i == 0    ? QStringLiteral("Jan 2022")
                         : i == 23 ? QStringLiteral("Dec 2023")
                                   : QStringLiteral("m%1").arg(i));
        }
        o.series.append({other, Qt::red, QStringLiteral("Compare 1")});
        plot = dense::proChart(p, QRectF(10, 24, width() - 20, height() - 30), values, o);
        placeAfter = currentTextPlace().kind;
    }

public:
    QRectF plot;
    TextPlaceKind placeAfter = TextPlaceKind::Axis;
};

// The place column of each run of a places file, by its text (a text painted twice has both).
QMultiHash<QString, QString> placesByText(const QString& path) {
    QMultiHash<QString, QString> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('\t');
        if (parts.size() == 7)
            out.insert(parts[6], parts[5]);
    }
    return out;
}

} // namespace

TEST(PaintedPlaces, AChartsAxisRunsAndItsKeyAreMarkedWithWhatTheyAreLaidAgainst) {
    testkit::Sandbox sandbox;
    QWidget panel;
    panel.resize(640, 360);
    auto* chart = new PaintsAChart;
    chart->setParent(&panel);
    chart->setGeometry(7, 5, 620, 350);
    panel.show();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.places"));
    ASSERT_TRUE(writePaintedPlaces(&panel, path));
    ASSERT_FALSE(chart->plot.isEmpty());
    EXPECT_EQ(chart->placeAfter, TextPlaceKind::Panel) << "a chart's places end with it";
    // The plot in the panel's pixels: the chart widget stands 7 px in and 5 down.
    const QRect plot = chart->plot.translated(chart->mapTo(&panel, QPoint())).toRect();
    const QString onPlot =
        QStringLiteral("plot %1 %2 %3 %4").arg(plot.left()).arg(plot.top()).arg(plot.width()).arg(plot.height());
    const QMultiHash<QString, QString> places = placesByText(path);
    const struct {
        const char* text;
        QString place;
    } cases[] = {
        {"Loan charge-offs", QStringLiteral("panel")}, // the panel's own caption
        {"Jan 2022", QStringLiteral("axis")},          // time runs left to right on every desk
        {"m12", QStringLiteral("axis")},
        {"Dec 2023", QStringLiteral("axis")},
        {"Headline", onPlot}, // the key stands at its plot's edge
        {"Compare 1", onPlot},
    };
    for (const auto& c : cases)
        EXPECT_EQ(places.value(QString::fromUtf8(c.text)).toStdString(), c.place.toStdString()) << c.text;
    // Every figure the chart writes stands on its value scale, at its point or in an end pill:
    // where the axis puts it on every desk.
    int figures = 0;
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        if (std::any_of(it.key().cbegin(), it.key().cend(), [](QChar ch) { return ch.isLetter(); }))
            continue;
        ++figures;
        EXPECT_EQ(it.value().toStdString(), "axis") << it.key().toStdString();
    }
    EXPECT_GT(figures, 0) << "the chart wrote its scale";
}

// Charts of their own: what they place by their axes (a level's tag where the months or days begin,
// the days under the fan, the value scale, a measure's chip by its newest print) is marked as
// such, and their own caption as laid against the panel.
TEST(PaintedPlaces, TagsDaysAndChipsPlacedByAChartsAxesAreMarkedSo) {
    testkit::Sandbox sandbox;
    // A shown panel asks its feed again: the backend is a loopback service with nothing to say.
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    fixedNowMsRef() = 1786492800000;
    const struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
        std::vector<std::pair<const char*, const char*>> places; // a text, and the place it is read from
    } cases[] = {
        {"monteCarlo",
         [] {
             auto panel = std::make_unique<MonteCarloWindow>(nullptr);
             panel->reseedForTest(1);
             // RE-SIM simulates on the build pool: the fan from this seed is the one painted.
             QSignalSpy shown(panel.get(), &MonteCarloWindow::simulated);
             panel->onResimulate();
             EXPECT_TRUE(shown.wait(30000));
             panel->resize(900, 520);
             panel->show();
             return std::unique_ptr<QWidget>(std::move(panel));
         },
         {{"barrier 110.00", "axis"},
          {"day 0", "axis"},
          {"day 30", "axis"},
          {"MONTE-CARLO · 200 paths · 30d", "panel"}}},
        {"inflationMonitor",
         [] {
             auto panel = std::make_unique<InflationMonitorWindow>(nullptr);
             // Shown first: showing it plays its reveal again.
             panel->resize(900, 520);
             panel->show();
             QJsonArray series;
             for (const char* id : {"CORE_PCE", "CPI", "PPI"}) {
                 QJsonArray points;
                 for (int i = 0; i < 36; ++i)
                     points.append(QJsonObject{{"yoy_pct", 6.0 - i * 0.1}});
                 series.append(QJsonObject{{"id", id}, {"points", points}});
             }
             panel->onFetched(QJsonDocument(QJsonObject{{"target_yoy", 2.0}, {"series", series}}).toJson());
             // The reveal run to its end, as a trader sees the panel once it has drawn itself.
             const InflationMonitorWindow* p = panel.get();
             fixedNowMsRef() += int64_t(p->traceRun().durationMs()) + 1;
             EXPECT_TRUE(QTest::qWaitFor([p] { return p->traceRun().progress() >= 1.0; }, testkit::kMustHappenMs));
             return std::unique_ptr<QWidget>(std::move(panel));
         },
         {{"2% TARGET", "axis"}, {"4.0", "axis"}, {"INFLATION MONITOR", "panel"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> panel = c.open();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("panel.places"));
        ASSERT_TRUE(writePaintedPlaces(panel.get(), path));
        const QMultiHash<QString, QString> places = placesByText(path);
        QStringList texts = places.keys();
        texts.removeDuplicates();
        for (const auto& [text, place] : c.places)
            EXPECT_EQ(places.values(QString::fromUtf8(text)), QStringList{QString::fromLatin1(place)})
                << text << " among " << texts.join('|').toStdString();
    }
    fixedNowMsRef() = 0;
}

TEST_F(GermanRows, TextsAreSortedIntoTranslatedEnglishNoRowAndNoLetters) {
    const struct {
        const char* text;
        PaintedTextClass want;
    } cases[] = {
        {"5,203.25", PaintedTextClass::NoLetters},
        {"+1.5% · 12", PaintedTextClass::NoLetters},
        {"Offene Orders", PaintedTextClass::Translated},
        {"Geld 4", PaintedTextClass::NoRow}, // a composed translation has no row of its own
        {"VWAP", PaintedTextClass::Translated},
        {"Open Orders", PaintedTextClass::English},
        {"Bid 4", PaintedTextClass::English}, // the numbered row covers it
        {"AAPL", PaintedTextClass::NoRow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyPaintedText(QString::fromUtf8(c.text)), c.want) << c.text;
}

TEST_F(GermanRows, ClassifyingAPaintedNumberRecordsNoMissOfItsOwn) {
    const QString misses = m_sandbox.path(QStringLiteral("misses.txt"));
    m_sandbox.setEnv("QUORVANE_I18N_MISSES", misses.toUtf8());
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("de"));
    // "Geld 4" is what the panel painted; the probe looks at the English "Bid 4" the way it
    // looks at any painted text, and must not leave it in the misses the run reports.
    EXPECT_EQ(classifyPaintedText(QStringLiteral("Bid 4")), PaintedTextClass::English);
    EXPECT_FALSE(QFile::exists(misses)) << testkit::Sandbox::readFile(misses).constData();
}

TEST_F(GermanRows, WidgetAndCanvasTextsReachTheReportAndOnlyTheMissesAreListed) {
    startPaintedTextCapture();
    SkFont font(nullptr, 12);
    ASSERT_TRUE(SkTextBlob::MakeFromString("AWAITING TAPE DATA", font));
    ASSERT_TRUE(SkTextBlob::MakeFromString("Bid 7", font));

    QWidget panel;
    panel.resize(300, 120);
    auto* layout = new QVBoxLayout(&panel);
    layout->addWidget(new QLabel(QStringLiteral("Offene Orders")));
    auto* wrapped = new QLabel(QStringLiteral("A long note that wraps over two lines"));
    wrapped->setWordWrap(true);
    wrapped->setFixedWidth(140);
    layout->addWidget(wrapped);
    auto* head = new PaintsAHead;
    head->setMinimumHeight(24);
    layout->addWidget(head);
    panel.show();

    const QStringList texts = paintedTexts(&panel);
    for (const char* want : {"Offene Orders", "Open Orders", "AWAITING TAPE DATA", "Bid 7"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(want))) << want << " in " << texts.join('|').toStdString();
    EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), [](const QString& t) { return t.startsWith("A long"); }))
        << "a wrapped label reaches the report line by line";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.txt"));
    ASSERT_TRUE(writePaintedTextReport(texts, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("english\tOpen Orders")));
    EXPECT_TRUE(lines.contains(QStringLiteral("english\tBid 7")));
    EXPECT_TRUE(lines.contains(QStringLiteral("norow\tAWAITING TAPE DATA")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Offene Orders")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("# translated ")));
    SkSetTextSink(nullptr);

    EXPECT_FALSE(writePaintedTextReport(texts, dir.filePath(QStringLiteral("no/such/dir/t.txt"))));
}
