// Helper process for the core tests:
//   splash <version> <sentinel> <parentPid>  runs the splash child
//   glow                                     prints the brightest channel a glowRect adds
//   shots <dir>                              writes the splash cards and a styled sample window
//   language [code]                          a start: prints the language it starts in, then
//                                            switches to the code as the language menu does
//                                            and prints the language shown after the switch
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdio>

#include "ui/PhosphorEffect.h"
#include "ui/SplashCard.h"
#include "ui/SplashVideoWindow.h"
#include "core/Theme.h"
#include "ui/graph.h"
#include "core/style.h"
#include "core/GlobalStyleSheet.h"
#include "core/LiveSettings.h"
#include "core/Translation.h"

using namespace quorvane;

namespace {

// Draws one glow on black and scans all 1600 pixels for the strongest red value, which goes to
// stdout for the calling test to read. On black, whatever is found comes from the glow alone.
int glow() {
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill the peak could be leftover
    // noise.
    img.fill(Qt::black);
    QPainter p(&img);
    PhosphorEffect::glowRect(p, QRectF(10, 19, 20, 2), QColor(255, 107, 53), 1.0, 0);
    p.end();
    // Red alone is enough: in the colour drawn (255, 107, 53) it is the largest channel.
    int peak = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            peak = std::max(peak, qRed(img.pixel(x, y)));
    std::printf("%d\n", peak);
    return 0;
}

// Builds the sample from fixed values, so two runs differ only through theme or style. The window
// has no parent: the caller owns it, and deleting it frees the widgets its layouts took in.
QWidget* sampleWindow() {
    auto* w = new QWidget;
    w->resize(640, 420);
    auto* grid = new QGridLayout(w);
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* form = new QVBoxLayout(page);
    form->addWidget(style::makeSectionHeader(QStringLiteral("Connection")));
    // makeStatusRow hands the row's light and value label back through these two pointers, and
    // both are used right after the call.
    QFrame* led = nullptr;
    QLabel* value = nullptr;
    form->addWidget(style::makeStatusRow(QStringLiteral("Gateway"), &led, &value));
    style::setLedState(led, QStringLiteral("LIVE"));
    value->setText(QStringLiteral("127.0.0.1:5000"));
    auto* edit = new QLineEdit(QStringLiteral("ESZ6"));
    form->addWidget(style::makeFormRow(QStringLiteral("Symbol"), edit));
    auto* spin = new QSpinBox;
    spin->setValue(3);
    form->addWidget(style::makeFormRow(QStringLiteral("Quantity"), spin));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Limit"), QStringLiteral("Market")});
    form->addWidget(style::makeFormRow(QStringLiteral("Order type"), combo));
    auto* check = new QCheckBox(QStringLiteral("Reduce only"));
    check->setChecked(true);
    form->addWidget(check);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(style::makeBracketButton(QStringLiteral("Submit"), true));
    buttons->addWidget(style::makeBracketButton(QStringLiteral("Cancel"), false));
    buttons->addWidget(new QPushButton(QStringLiteral("Plain")));
    form->addLayout(buttons);
    form->addStretch();
    tabs->addTab(page, QStringLiteral("Order"));
    tabs->addTab(new QWidget, QStringLiteral("Positions"));
    grid->addWidget(tabs, 0, 0);
    auto* table = new QTableWidget(6, 3);
    table->setHorizontalHeaderLabels({QStringLiteral("Symbol"), QStringLiteral("Qty"), QStringLiteral("P&L")});
    table->setAlternatingRowColors(true);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            table->setItem(r, c, new QTableWidgetItem(QString::number(r * 10 + c)));
    table->selectRow(2);
    grid->addWidget(table, 0, 1);
    auto* chart = new QLabel;
    QPixmap pm(600, 140);
    // A new QPixmap has undefined content, so the background is laid before anything is drawn.
    pm.fill(kBgChart);
    {
        // The inner block ends the painter before the label takes the pixmap.
        QPainter p(&pm);
        // The value range leaves a tenth of headroom over the wave, which swings between -3 and 3.
        const graph::Plot plot = graph::layout(QRectF(0, 0, 600, 140), -3.3, 3.3, 6, 6);
        // The values the grid was drawn at are passed on to drawValueLabels, so labels and grid
        // lines agree.
        const QList<double> ticks = graph::drawGrid(p, plot, 0);
        graph::drawSpine(p, plot);
        graph::drawValueLabels(p, plot, ticks, 1);
        graph::drawZeroLine(p, plot);
        // Forty samples 0.3 radians apart reach 11.7, just short of two full waves, so the area is
        // seen on both sides of zero.
        QList<double> v;
        for (int i = 0; i < 40; ++i)
            v.append(3 * std::sin(i * 0.3));
        graph::drawSeries(p, plot, v, kLong, graph::Series::Area, 1.5);
        // The card's text is fixed but fits the curve: sample 20 is 3 * sin(6.0), about -0.84. A
        // change to the wave needs a new text here.
        graph::hoverCard(p, plot, QPointF(300, 60), QStringLiteral("Index 20"), QStringLiteral("-0.84"), kShort);
    }
    chart->setPixmap(pm);
    grid->addWidget(chart, 1, 0, 1, 2);
    return w;
}

int shots(const QString& dir) {
    QDir().mkpath(dir);
    // The position in this list is cast to SplashStyle, so the order must follow that enum: i = 2
    // draws style 2 and saves it as splash-banner.png.
    const char* names[] = {"refined", "tradingfloor", "banner", "minimal", "skyline"};
    for (int i = 0; i < 5; ++i)
        buildSplashPixmap(QStringLiteral("0.1.0"), static_cast<SplashStyle>(i),
                          QStringLiteral("Loading workspace\u2026"), 0.6)
            .save(dir + QStringLiteral("/splash-%1.png").arg(QLatin1String(names[i])));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    for (Theme t : {Theme::Dark, Theme::Light}) {
        // Theme, palette and application sheet are set before the window is built, so its widgets
        // are created under the theme they are pictured in.
        applyTheme(t);
        seedAppPalette(app);
        app->setStyleSheet(scaledGlobalStyleSheet());
        QWidget* w = sampleWindow();
        // What the main window's theme switch does to inline sheets of open widgets.
        for (QWidget* child : w->findChildren<QWidget*>())
            if (!child->styleSheet().isEmpty())
                child->setStyleSheet(themeStyleSheet(child->styleSheet()));
        // grab() renders the window without it ever being shown.
        w->grab().save(dir +
                       (t == Theme::Dark ? QStringLiteral("/sample-dark.png") : QStringLiteral("/sample-light.png")));
        delete w;
    }
    return 0;
}

} // namespace

// Picks the mode from the first argument. Exit code 2 means an unknown mode or too few arguments,
// 3 a language switch that could not be flushed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // value() gives an empty string when there is no argument, which matches no mode and ends at
    // the usage text.
    const QString mode = args.value(1);
    if (mode == QLatin1String("splash") && args.size() >= 5)
        return runSplashProcess(args.at(2), args.at(3), args.at(4).toLongLong());
    if (mode == QLatin1String("glow"))
        return glow();
    if (mode == QLatin1String("language")) {
        // The settings store the terminal itself keeps.
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
        // Both names must be set before the first currentLocale() call, since a default QSettings
        // finds its store by them.
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
        std::printf("start=%s\n", qPrintable(currentLocale()));
        if (args.size() >= 3) {
            setCurrentLocale(args.at(2));
            // The switched language is printed only once the flush has succeeded; the start line
            // is out by then either way.
            if (!livesettings::flushNow())
                return 3;
            std::printf("after=%s\n", qPrintable(currentLocale()));
        }
        return 0;
    }
    if (mode == QLatin1String("shots") && args.size() >= 3) {
        applyDarkTheme(&app);
        return shots(args.at(2));
    }
    std::fprintf(stderr, "usage: core_test_helper splash|glow|shots|language ...\n");
    return 2;
}
