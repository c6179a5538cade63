// The painted-text report: what a panel paints is found through widgets and the canvas alike,
// and a text the locale could have shown translated is told apart from data and translations.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include "Sandbox.h"
#include "app/switches/PaintedTextReport.h"
#include "core/Translation.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkTextBlob.h"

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

} // namespace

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
