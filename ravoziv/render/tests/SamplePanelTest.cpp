// A typical data panel built from the kit (header with facts, chips, a sorted table with
// heat, bars and flashing rows, an indicator chart and a legend), rendered through the panel
// base. Set RENDER_SAMPLE_OUT to a file path to keep the picture for a look.
#include "render/PerfPanel.h"
#include "render/dense.h"

#include "core/Theme.h"
#include "core/MonoFont.h"

#include <QDate>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;

namespace {

// Paints a whole data panel by threading one running y through the drawing helpers, where each
// returns the y for the next piece. The rows below are placed by hand and the chart takes what
// height is left above the legend. Painting starts from 0 and uses rect.width(), so the content
// rectangle must begin at the origin.
class SamplePanel : public PerfPanel {
public:
    using PerfPanel::PerfPanel;

protected:
    void paintContent(QPainter& p, const QRect& rect) override {
        p.fillRect(rect, kBgCard);
        p.setFont(monoFont(8.5, false));
        int y = dense::securityHeader(p, rect.width(), "Sector Flows", "SPY",
                                      {{"LAST", "512.34", QColor()},
                                       {"CHG", QStringLiteral("\u22121.25%"), kShort},
                                       {"VOL", dense::fmtCompactCount(48'200'000), QColor()},
                                       {"BETA", "", QColor()}},
                                      "LIVE \u00b7 3s", kLedLive, "view.panel.scanner");
        y = dense::viewChips(p, 8, y + 4, rect.width() - 16, {"Day", "Week", "Month"}, 1) + 4;
        y = dense::sectionBanner(p, 0, y, rect.width(), "SECTORS");
        // The hand-placed cells in the loop repeat these widths: the columns start at 0, 90, 170,
        // 250 and 360. Change a width and the cells must move too. The last 0 is for the heat
        // column, whose cells run to 8 px from the right edge.
        const QList<int> widths = {90, 80, 80, 110, 0};
        // The wash is 124 px high, 16 plus six rows of 18, and goes down first so that headers and
        // cell text land on top of it.
        dense::sortedColumnWash(p, 0, y, rect.width(), widths, 2, 16 + 6 * 18);
        y = dense::columnHeaders(p, 0, y, rect.width(), {"Sector", "Flow", "Chg", "Range", "Heat"}, widths, 2, true,
                                 {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft}, 8, 8);
        const struct {
            const char* name;
            double flow, chg, low, high, last, heat;
        } rows[] = {{"Tech", 2.4e9, 1.82, 80, 120, 112, 0.9}, {"Energy", -1.1e9, -2.35, 40, 60, 42, 0.1},
                    {"Health", 3.2e8, 0.41, 30, 35, 33, 0.6}, {"Finance", -5.5e7, -0.12, 90, 99, 91, 0.45},
                    {"Utilities", 0, 0.0, 60, 61, 60.5, 0.5}, {"Materials", 7.7e8, 0.95, 10, 20, 18, 0.75}};
        // Measured once for all rows. One digit is enough for the integer part because the largest
        // change here is 2.35, and ".00" matches the two decimals formatted below.
        const QFontMetrics fm(p.font());
        const int intW = fm.horizontalAdvance("0");
        const int fracW = fm.horizontalAdvance(".00");
        for (int i = 0; i < 6; ++i) {
            const auto& r = rows[i];
            const QRect row(0, y, rect.width(), 18);
            if (i == 1)
                dense::flashRow(p, row, i, 1120, -1, 1030);
            else
                dense::zebraRow(p, row, i);
            p.setPen(kTextPrimary);
            p.drawText(QRect(8, y, 82, 18), Qt::AlignLeft | Qt::AlignVCenter, r.name);
            // Zero counts as a gain, so Utilities gets the long colour.
            p.setPen(r.flow >= 0 ? kLong : kShort);
            p.drawText(QRect(90, y, 72, 18), Qt::AlignRight | Qt::AlignVCenter, dense::fmtCompactDollars(r.flow));
            p.save();
            // The sign is added by hand and the number formatted from its absolute value, so a
            // loss shows U+2212 and no second hyphen: -2.35 becomes "−2.35" and 0 becomes "+0.00".
            const QString chg = (r.chg < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                                QString::number(std::fabs(r.chg), 'f', 2);
            dense::drawDecimalAligned(p, QRect(170, y, 72, 18), chg, intW, fracW, r.chg >= 0 ? kLong : kShort);
            p.restore();
            dense::rangeBar(p, QRect(258, y + 2, 96, 14), r.low, r.high, r.last, (r.low + r.high) / 2, kAccent);
            dense::heatCell(p, QRect(360, y + 1, rect.width() - 368, 16), r.heat);
            y += 18;
        }
        y += 6;
        QList<double> values;
        QStringList labels;
        QList<QDate> dates;
        for (int i = 0; i < 60; ++i) {
            values << 100 + 8 * std::sin(i / 7.0) + i * 0.35;
            // Sixty monthly points run from January 2018 to December 2022. The test's recession
            // check needs 2020 among them. Starting on the 1st means addMonths has no short month
            // to clamp to.
            dates << QDate(2018, 1, 1).addMonths(i);
            labels << dates.last().toString("MMM yy");
        }
        dense::ProChartOpts o;
        o.color = kChart1;
        o.name = "Flow index";
        o.labels = labels;
        o.dates = dates;
        o.benchmark = 105;
        o.hoverIndex = 40;
        // bottom() is the last row inside the rectangle, so a height of 560 gives 545 here. The
        // chart ends 4 px above that.
        const int footer = rect.bottom() - 14;
        dense::proChart(p, QRectF(4, y, rect.width() - 8, footer - y - 4), values, o);
        dense::legendFooter(p, rect, "Flows in USD; shading marks US recessions",
                            {{"inflow", kLong}, {"outflow", kShort}});
    }
};

} // namespace

TEST(SamplePanel, RendersThroughTheCacheWithTheKit) {
    applyTheme(Theme::Dark);
    SamplePanel panel;
    panel.resize(520, 560);
    QImage img(panel.size(), QImage::Format_ARGB32_Premultiplied);
    // Magenta marks unpainted pixels for the grid check below.
    img.fill(Qt::magenta);
    panel.render(&img);
    EXPECT_EQ(panel.regenCount(), 1);
    // The flag is a global left by the last chart drawn, so read it before anything else draws
    // one.
    EXPECT_TRUE(dense::g_lastProChartDrewRecession); // 2020 lies inside 2018 … 2022
    EXPECT_EQ(img.pixelColor(2, 2), kBgCard);        // header band
    EXPECT_EQ(img.pixelColor(2, 21), kBorder);       // header rule
    EXPECT_EQ(img.pixelColor(2, 30), kBgInput);      // fact strip
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            ASSERT_NE(img.pixelColor(x, y), QColor(Qt::magenta)) << x << "," << y;

    const QByteArray out = qgetenv("RENDER_SAMPLE_OUT");
    // The directory is removed with this object, so without the variable the picture lasts only
    // for the test.
    QTemporaryDir dir;
    const QString path = out.isEmpty() ? dir.filePath("sample.png") : QString::fromLocal8Bit(out);
    EXPECT_TRUE(img.save(path));

    // The light theme shows at the next regeneration.
    applyTheme(Theme::Light);
    // Without this the second render could reuse the cached dark content, and the count would stay
    // at 1.
    panel.markContentDirty();
    QImage light(panel.size(), QImage::Format_ARGB32_Premultiplied);
    panel.render(&light);
    // Dark goes back on before the checks, which is why the light colours below are literals and
    // not theme names.
    applyTheme(Theme::Dark);
    EXPECT_EQ(panel.regenCount(), 2);
    EXPECT_EQ(light.pixelColor(2, 2), QColor(0xff, 0xff, 0xff));  // light card
    EXPECT_EQ(light.pixelColor(2, 30), QColor(0xf3, 0xef, 0xea)); // light input strip
    // For example "out.png" gives "out-light.png", which leaves the dark picture in place.
    if (!out.isEmpty())
        light.save(QString::fromLocal8Bit(out).replace(QLatin1String(".png"), QLatin1String("-light.png")));
}
