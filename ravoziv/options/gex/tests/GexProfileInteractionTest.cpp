// The gamma panel under mouse and keys: every drawn button hits, one not drawn cannot, the
// wheel zoom stays within 0.1-20 and keeps the price under the cursor, scrub and pan drags,
// the keys A, L and V, the glossary tips, and a hover readout drawn over the cached picture
// without painting the content again; in another language the tags and their tips are
// translated while each tip still answers to its level.
#include "LocaleScope.h"
#include "options/gex/GexProfileWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "orderflow/PanelHeader.h"

#include "PaintedCaptionFit.h"
#include "Sandbox.h"
#include "KeptPictures.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

const QSize kSize(900, 500);

GexStrike interactionStrike(double strike, double net, double zeroDte = 0) {
    GexStrike s;
    s.strike = strike;
    s.callGex = net > 0 ? net : 0;
    s.putGex = net < 0 ? net : 0;
    s.netGex = net;
    s.zeroDteGex = zeroDte;
    return s;
}

void wheel(QWidget& w, const QPoint& at, int delta) {
    QWheelEvent e(QPointF(at), QPointF(w.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

class GexProfileInteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        hdr::applyHeaderPalette(false);
        sandbox.setEnv("QUORVANE_GEXPROFILESHOT", "1");
        panel = std::make_unique<GexProfileWindow>(nullptr, nullptr);
        QList<GexStrike> strikes;
        for (int k = 4950; k <= 5050; k += 5)
            strikes.append(interactionStrike(k, (k - 5000) * 100.0 + 50, k == 5000 ? 40 : 0));
        panel->setProfile(strikes, {{5020, "CALL WALL", 0}, {4980, "PUT WALL", 1}}, "");
        GexSummary summary;
        summary.spot = 5000;
        panel->setSummary(summary);
        panel->resize(kSize);
        lay();
    }
    void lay() { panel->renderContent(kSize); }
    void click(const QRect& r) {
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(panel.get(), Qt::LeftButton, {}, r.center());
        lay();
    }
    testkit::Sandbox sandbox;
    std::unique_ptr<GexProfileWindow> panel;
};

// A caption longer in the trader's language ("ALARME AKTIVIEREN") fits its button whole, in every
// language: the button's clip would cut it at both edges, so its outermost columns must stay
// clear of ink, and a view button's word is not elided.
TEST_F(GexProfileInteractionTest, TranslatedButtonCaptionsFitTheirButtons) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const auto check = [&](const char* code) {
        setCurrentLocale(QString::fromLatin1(code));
        const QImage shown = panel->renderContent(kSize).convertToFormat(QImage::Format_RGB32);
        if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
            shown.save(dir + QStringLiteral("/gamma-stream-%1.png").arg(QLatin1String(code)));
        const QRect button = panel->alertsButtonRect();
        ASSERT_TRUE(button.isValid()) << code;
        const QRgb fill = shown.pixel(button.left(), button.top());
        int inside = 0;
        int atEdges = 0;
        for (int y = button.top(); y <= button.bottom(); ++y) {
            for (int x = button.left(); x <= button.right(); ++x) {
                const bool ink = shown.pixel(x, y) != fill;
                inside += ink;
                atEdges += ink && (x <= button.left() + 1 || x >= button.right() - 1);
            }
        }
        EXPECT_GT(inside, 20) << code << ": the caption is drawn";
        EXPECT_EQ(atEdges, 0) << code << ": the caption is cut at the button's edges";
        // Nor is any other caption the panel paints cut short or run into its neighbour.
        const testkit::PaintedPage page = testkit::paintedPage(panel.get());
        const QStringList misfits = testkit::misfitRuns(page);
        EXPECT_TRUE(misfits.isEmpty()) << code << ":\n" << misfits.join(QLatin1Char('\n')).toStdString();
        // The view buttons read their whole word, set smaller where it is longer, never elided
        // ("المستوي…" for the levels).
        for (int view = 0; view <= 5; ++view) {
            const QRect viewButton = panel->viewButtonRect(view);
            if (!viewButton.isValid())
                continue;
            for (const testkit::PaintedRun& run : page.runs)
                if (viewButton.contains(run.box.center().toPoint()))
                    EXPECT_FALSE(run.text.contains(QChar(0x2026))) << code << ": \"" << run.text.toStdString() << "\"";
        }
    };
    check("en");
    for (const char* code : {"de", "fr", "es", "it", "pt", "ja", "ko", "zh", "ar"}) {
        ASSERT_NO_FATAL_FAILURE(check(code));
        EXPECT_NE(tr_("ARM ALERTS"), QStringLiteral("ARM ALERTS")) << code;
    }
}

// The header's legend names the price line in the trader's words; the gamma chips are symbols
// and stay as they are.
TEST_F(GexProfileInteractionTest, ThePriceLegendChipReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* chip;
    } cases[] = {{"ja", "\u4fa1\u683c"}, {"de", "Kurs"}, {"ar", "\u0627\u0644\u0633\u0639\u0631"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        lay();
        QStringList runs;
        for (const testkit::PaintedRun& run : testkit::paintedPage(panel.get()).runs) {
            // The header's canvas lays Arabic down shaped, in visual order: read it back as typed.
            const bool shaped = std::any_of(run.text.begin(), run.text.end(),
                                            [](QChar ch) { return ch.unicode() >= 0xFE70 && ch.unicode() <= 0xFEFF; });
            QString text = shaped ? run.text.normalized(QString::NormalizationForm_KC) : run.text;
            if (shaped)
                std::reverse(text.begin(), text.end());
            runs << text;
        }
        const std::string seen = runs.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(runs.contains(QString::fromUtf8(c.chip))) << seen;
        EXPECT_FALSE(runs.contains(QStringLiteral("px"))) << seen;
        EXPECT_TRUE(runs.contains(QString::fromUtf8("+\u03b3"))) << seen;
    }
}

} // namespace

// The strike views with every level the feed names, at the narrow width that shows the levels as
// labelled lines and the spot as a tag over the plot's right edge, and at the usual width with the
// captions over and under the plot and the tags in the margin: in every language the labels, the
// vanna and charm captions and the spot's figures stay whole within their boxes and the panel.
TEST_F(GexProfileInteractionTest, StrikeViewCaptionsFitInEveryLanguageAndWidth) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    QList<GexStrike> strikes;
    for (int k = 7400; k <= 7700; k += 5) {
        GexStrike s = interactionStrike(k, (k - 7535) * 1000.0 + 50);
        s.vanna = -420000 * std::tanh((k - 7535) / 55.0);
        s.charm = 1900000 * std::tanh((7535 - k) / 48.0);
        strikes.append(s);
    }
    panel->setProfile(strikes,
                      {{7589, "Call Wall", 0},
                       {7528, "Put Wall", 1},
                       {7541, "Gamma Flip", 2},
                       {7550, "Max Pain", 3},
                       {7565, "Vol Trigger", 4},
                       {7573, "EM+", 5},
                       {7497, "EM-", 6},
                       {7561, "Vanna", 7},
                       {7517, "Charm", 8}},
                      "");
    GexSummary summary;
    summary.spot = 7535;
    summary.updatedAt = QStringLiteral("2026-03-10T14:30:00Z"); // the footer names the cycle's time
    panel->setSummary(summary);
    struct Case {
        int view; // 0 spot, 7 vanna, 8 charm
        const char* locale;
        int width;
    };
    const Case cases[] = {
        {0, "en", 360}, {7, "en", 360}, {8, "de", 360}, {7, "ja", 360}, {8, "ar", 360}, {0, "fr", 360},
        {7, "en", 700}, {7, "de", 700}, {8, "fr", 700}, {7, "ja", 700}, {8, "ar", 700}, {8, "de", 1000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << k.view << ", " << k.locale << " at " << k.width << " px");
        setCurrentLocale(QString::fromLatin1(k.locale));
        const QSize size(k.width, 700);
        panel->resize(size);
        panel->setView(k.view);
        const QImage shown = panel->renderContent(size);
        if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
            shown.save(dir +
                       QStringLiteral("/gamma-view%1-%2-%3.png").arg(k.view).arg(QLatin1String(k.locale)).arg(k.width));
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(panel.get()));
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}

// Levels close in price in the narrow view, where each is a line with its label over it: the
// labels stack instead of drawing over each other, top to bottom in the order of their lines, each
// within a few labels' height of its own line and inside the plot, also where a stack meets the
// plot's floor; in the languages with the longest tags, their own script or right to left.
TEST_F(GexProfileInteractionTest, CloseLevelsStackTheirLabelsInTheNarrowView) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    QList<GexStrike> strikes;
    for (int k = 7400; k <= 7700; k += 5)
        strikes.append(interactionStrike(k, (k - 7535) * 1000.0 + 50));
    GexSummary summary;
    summary.spot = 7535;
    panel->setSummary(summary);
    const QList<RavozivGexLevel> walls{{7589, "Call Wall", 0}, {7481, "Put Wall", 1}};
    const QSize probe(360, 700);
    panel->resize(probe);
    panel->setView(0);
    panel->setProfile(strikes, walls, "");
    panel->renderContent(probe);
    const double floorPrice = panel->priceLo();
    ASSERT_GT(floorPrice, 7400);

    // The tag of each kind, as the trader reads it before the level.
    const auto tagOf = [](int kind) {
        switch (kind) {
        case 0:
            return tr_("CALL %1");
        case 1:
            return tr_("PUT %1");
        case 2:
            return QStringLiteral("0\u0393 %1");
        case 3:
            return tr_("MP %1");
        case 4:
            return tr_("VT %1");
        case 5:
            return tr_("EM+ %1");
        case 6:
            return tr_("EM\u2212 %1");
        case 7:
            return tr_("VAN %1");
        default:
            return tr_("CHM %1");
        }
    };
    // Each kind's line colour in the narrow view, and how far apart two colours are.
    const auto lineColour = [](int kind) {
        static const QColor colours[] = {QColor(0x8f, 0xb4, 0xf6), QColor(0xf0, 0x8a, 0x8a), QColor(0xe8, 0xb9, 0x23),
                                         QColor(0xa0, 0xa5, 0xaa), QColor(0xc8, 0xb0, 0x50), QColor(0x6f, 0xbf, 0xb8),
                                         QColor(0x6f, 0xbf, 0xb8), QColor(0xb0, 0x8a, 0xe0), QColor(0xd9, 0xb3, 0x6b)};
        return colours[kind];
    };
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    struct Level {
        int kind;     // a wall's kind moves that wall
        double price; // over the plot's floor price where the case says so
    };
    struct Case {
        const char* locale;
        int width;
        bool overFloor;
        QList<Level> levels;
    };
    const Case cases[] = {
        {"en", 360, false, {{4, 7565}, {7, 7563}}},
        {"de", 360, false, {{4, 7565}, {5, 7567}, {7, 7563}}},
        {"ja", 360, false, {{2, 7531}, {8, 7529}, {3, 7533}}},
        {"ar", 360, false, {{3, 7550}, {6, 7551}}},
        {"de", 560, false, {{5, 7570}, {4, 7568}, {3, 7572}, {7, 7566}}},
        {"ar", 560, false, {{8, 7517}, {6, 7519}, {2, 7515}}},
        {"ja", 360, false, {{0, 7566}, {4, 7564}, {7, 7568}}}, // the call wall's tag in Japanese
        {"ar", 560, false, {{1, 7490}, {6, 7492}}},            // the put wall's tag in Arabic
        {"en", 560, true, {{3, 1.5}, {4, 3.0}}},
        {"ja", 360, true, {{7, 1.0}, {8, 2.5}, {6, 4.0}}},
    };
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << k.locale << " at " << k.width << " px" << (k.overFloor ? " over the floor" : ""));
        setCurrentLocale(QString::fromLatin1(k.locale));
        QList<RavozivGexLevel> levels = walls;
        struct Wanted {
            double price;
            QString label;
            int kind;
        };
        QList<Wanted> wanted;
        for (const Level& l : k.levels) {
            const double price = k.overFloor ? floorPrice + l.price : l.price;
            levels.append({price, "", l.kind});
            wanted.append({price, tagOf(l.kind).arg(us.toString(price, 'f', 2)), l.kind});
        }
        const QSize size(k.width, 700);
        panel->resize(size);
        panel->setProfile(strikes, levels, "");
        const QImage shown = panel->renderContent(size);
        if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
            shown.save(dir + QStringLiteral("/gamma-close-levels-%1-%2-%3.png")
                                 .arg(QLatin1String(k.locale))
                                 .arg(k.width)
                                 .arg(k.overFloor ? 1 : 0));
        const testkit::PaintedPage page = testkit::paintedPage(panel.get());
        const QStringList misfits = testkit::misfitRuns(page);
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();

        const QRect plot = panel->plotRect();
        const double lo = panel->priceLo(), hi = panel->priceHi();
        const auto lineOf = [&](double price) { return plot.top() + (hi - price) / (hi - lo) * plot.height(); };
        // The label runs in the plot (a right-to-left tag may come as its word and its figure),
        // and for each level the run with its figure.
        QList<QRectF> labelRuns;
        QList<int> labelKinds;
        QList<std::pair<double, QRectF>> figures; // line y, the figure's run
        for (const testkit::PaintedRun& r : page.runs) {
            const QString text = r.text.trimmed();
            if (text.isEmpty() || !plot.contains(r.box.center().toPoint()))
                continue;
            for (const Wanted& w : wanted)
                if (w.label.contains(text)) {
                    labelRuns << r.box;
                    labelKinds << w.kind;
                    if (text.contains(us.toString(w.price, 'f', 2)))
                        figures.append({lineOf(w.price), r.box});
                    break;
                }
        }
        ASSERT_EQ(figures.size(), wanted.size()) << "every level's label is drawn";
        for (qsizetype i = 0; i < labelRuns.size(); ++i)
            for (qsizetype j = i + 1; j < labelRuns.size(); ++j) {
                const QRectF& a = labelRuns[i];
                const QRectF& b = labelRuns[j];
                if (std::abs(a.top() - b.top()) < 0.5)
                    continue; // two parts of one label, on one line
                const double down = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                const double across = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
                EXPECT_FALSE(down > 0.5 && across > 1.5)
                    << "labels at y " << a.top() << " and " << b.top() << " share " << down << " px";
            }
        // A level's line that a stacked label of another colour stands on breaks under its text:
        // the line's colour does not run through the label's rows.
        for (const Wanted& line : wanted) {
            const double y = lineOf(line.price);
            for (qsizetype i = 0; i < labelRuns.size(); ++i) {
                const QRectF& box = labelRuns[i];
                if (y < box.top() || y > box.bottom() ||
                    distance(lineColour(line.kind), lineColour(labelKinds[i])) < 120)
                    continue;
                int struck = 0;
                for (int row = int(y) - 1; row <= int(y) + 1; ++row)
                    for (int x = int(box.left()) + 1; x < int(box.right()); ++x)
                        struck += distance(shown.pixelColor(x, row), lineColour(line.kind)) < 60;
                EXPECT_LE(struck, 2) << "the line at " << line.price << " runs through a label at y " << box.top();
            }
        }
        std::sort(figures.begin(), figures.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype i = 0; i < figures.size(); ++i) {
            const auto& [lineY, box] = figures[i];
            EXPECT_LE(std::abs(box.center().y() - lineY), 3.0 * box.height())
                << "a label " << box.center().y() - lineY << " px from its line";
            EXPECT_GE(box.top(), plot.top() - box.height());
            EXPECT_LE(box.bottom(), plot.bottom() + 1.0) << "a label under the plot's floor";
            if (i > 0)
                EXPECT_GT(box.top(), figures[i - 1].second.top()) << "labels in the order of their lines";
        }
    }
}

TEST_F(GexProfileInteractionTest, EveryDrawnButtonHitsAndNoOtherDoes) {
    panel->setView(0);
    lay();
    // View buttons: each selects its view; the current one selects nothing.
    const struct {
        int button, from, expected;
    } views[] = {{1, 0, 1}, {4, 1, 4}, {2, 4, 2}, {3, 2, 3}, {0, 3, 0}, {0, 0, 0}};
    for (const auto& v : views) {
        panel->setView(v.from);
        lay();
        click(panel->viewButtonRect(v.button));
        EXPECT_EQ(panel->view(), v.expected) << "button " << v.button << " from " << v.from;
    }
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, panel->viewButtonRect(0).center());
    // No projection: no PROJ button; the row ends at the same right edge without it.
    EXPECT_FALSE(panel->viewButtonRect(5).isValid());
    const int R = panel->plotRect().right() + 1, T = panel->plotRect().top();
    EXPECT_EQ(panel->viewButtonRect(3).right(), R - 9);
    // A button not drawn cannot be hit: where "AUTO" stands once zoomed, nothing resets now.
    const QPoint autoSpot(R - 34, panel->zoomOutRect().top() + 41);
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, autoSpot);
    EXPECT_FALSE(panel->zoomed());
    EXPECT_EQ(panel->view(), 0);

    // Lens toggles exist in Spot and Full when some strike carries 0DTE gamma.
    ASSERT_TRUE(panel->lensZeroDteRect().isValid());
    click(panel->lensZeroDteRect());
    EXPECT_TRUE(panel->zeroDteLens());
    click(panel->lensAllRect());
    EXPECT_FALSE(panel->zeroDteLens());
    panel->setView(4);
    lay();
    EXPECT_FALSE(panel->lensZeroDteRect().isValid()) << "no lens in Delta";
    EXPECT_EQ(panel->zoomOutRect().top(), T + 44) << "the zoom row moves up";

    // Zoom buttons, bounded; the reset exists only once zoomed.
    EXPECT_FALSE(panel->zoomResetRect().isValid());
    click(panel->zoomInRect());
    EXPECT_NEAR(panel->zoom(), 1 / 1.3, 1e-12);
    EXPECT_TRUE(panel->zoomed());
    for (int i = 0; i < 30; ++i)
        click(panel->zoomOutRect());
    EXPECT_EQ(panel->zoom(), 20);
    ASSERT_TRUE(panel->zoomResetRect().isValid());
    click(panel->zoomResetRect());
    EXPECT_EQ(panel->zoom(), 1);
    EXPECT_FALSE(panel->zoomed());

    // Alerts say they are not available; quick symbols pin and signal.
    click(panel->alertsButtonRect());
    EXPECT_FALSE(panel->alertsArmed());
    EXPECT_EQ(panel->lastNotice(), "Alerts are not available yet");
    QSignalSpy pinned(panel.get(), &GexProfileWindow::pinnedSymbolChanged);
    click(panel->quickSymbolRect(0)); // already ES
    EXPECT_EQ(pinned.size(), 0);
    click(panel->quickSymbolRect(1));
    ASSERT_EQ(pinned.size(), 1);
    EXPECT_EQ(panel->symbol(), "NQ");
}

TEST_F(GexProfileInteractionTest, WheelZoomAndDrags) {
    const QRect plot = panel->plotRect();
    const double lo = panel->priceLo(), hi = panel->priceHi();
    wheel(*panel, plot.center(), 120);
    EXPECT_NEAR(panel->zoom(), 1 / 1.18, 1e-12);
    const double centreY = plot.top() + plot.height() / 2.0;
    const double cursorPrice = hi - (plot.center().y() - plot.top()) / double(plot.height()) * (hi - lo);
    EXPECT_NEAR(panel->pan(), (cursorPrice - (hi + lo) / 2) * (1 - 1 / 1.18), 1e-9)
        << "at the centre row the pan barely moves (" << centreY << ")";
    // At the top edge the top price stays under the cursor.
    lay();
    const double topBefore = panel->priceHi();
    wheel(*panel, QPoint(plot.center().x(), plot.top()), 120);
    lay();
    EXPECT_NEAR(panel->priceHi(), topBefore, 1e-9);
    for (int i = 0; i < 40; ++i)
        wheel(*panel, plot.center(), -120);
    EXPECT_EQ(panel->zoom(), 20);
    for (int i = 0; i < 60; ++i)
        wheel(*panel, plot.center(), 120);
    EXPECT_EQ(panel->zoom(), 0.1);
    QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, plot.center());
    EXPECT_EQ(panel->zoom(), 1);
    EXPECT_EQ(panel->pan(), 0);
    lay();

    // A pan drag of 60 pixels down moves the window up by 60 pixels' worth of price.
    const double span = panel->priceHi() - panel->priceLo();
    const QPoint from(plot.left() + 60, plot.center().y());
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, 60)),
                     panel->mapToGlobal(QPointF(from + QPoint(0, 60))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel.get(), &move);
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, from + QPoint(0, 60));
    EXPECT_NEAR(panel->pan(), 60 * span / plot.height(), 1e-9);
    EXPECT_TRUE(panel->zoomed());

    // A scrub drag released at the right end goes back to live.
    lay();
    const QRect track = panel->scrubTrackRect();
    ASSERT_TRUE(track.isValid());
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(track.left() + track.width() / 2, track.center().y()));
    EXPECT_NEAR(panel->scrubFrac(), 0.5, 0.01);
    EXPECT_TRUE(panel->historyMode());
    QMouseEvent drag(QEvent::MouseMove, QPointF(track.right() + 30, track.center().y()),
                     panel->mapToGlobal(QPointF(track.right() + 30, track.center().y())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(panel.get(), &drag);
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(track.right() + 30, track.center().y()));
    EXPECT_FALSE(panel->historyMode());
    EXPECT_EQ(panel->scrubFrac(), 1.0);
}

TEST_F(GexProfileInteractionTest, KeysTipsAndTheHoverOverTheCachedPicture) {
    const int view = panel->view();
    QTest::keyClick(panel.get(), Qt::Key_V);
    EXPECT_EQ(panel->view(), gexprofile::nextView(view));
    QTest::keyClick(panel.get(), Qt::Key_L);
    EXPECT_TRUE(panel->zeroDteLens());
    QTest::keyClick(panel.get(), Qt::Key_A);
    EXPECT_EQ(panel->lastNotice(), "Alerts are not available yet");

    EXPECT_FALSE(jargonTip(QString::fromUtf8("EM\u2212")).isEmpty());
    EXPECT_TRUE(jargonTip("EM-").isEmpty()) << "the key uses the minus sign";
    EXPECT_TRUE(jargonTip(QString::fromUtf8("0\u0393")).startsWith("Gamma flip"));

    panel->setView(0);
    // The one-second tick repaints a visible panel; stop it so that only the hover can.
    for (QTimer* timer : panel->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        timer->stop();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    const QImage before = panel->grab().toImage();
    const int paints = panel->contentPaints();
    ASSERT_FALSE(panel->hoverRows().isEmpty());
    const QPointF at = panel->hoverRows().at(panel->hoverRows().size() / 2).band.center() + QPointF(-200, 0);
    QTest::mouseMove(panel.get(), at.toPoint());
    EXPECT_TRUE(panel->hoverActive());
    EXPECT_EQ(panel->hoverStrike(), panel->hoverRows().at(panel->hoverRows().size() / 2).strike);
    const QImage after = panel->grab().toImage();
    EXPECT_EQ(panel->contentPaints(), paints) << "the hover readout does not repaint the content";
    int changed = 0;
    for (int x = int(at.x()) + 16; x < int(at.x()) + 100; ++x)
        if (before.pixel(x, int(at.y())) != after.pixel(x, int(at.y())))
            ++changed;
    EXPECT_GT(changed, 20) << "the readout box is drawn beside the cursor";
    testkit::keepPicture(after, QStringLiteral("gex_hover.png"));
    // Two pixels within the same row ask for no redraw; three do.
    EXPECT_FALSE(panel->updateHover(at + QPointF(2, 0)));
    EXPECT_TRUE(panel->updateHover(at + QPointF(5, 0)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel.get(), &leave);
    EXPECT_FALSE(panel->hoverActive());
}

TEST_F(GexProfileInteractionTest, ContextMenuEntries) {
    panel->setView(0);
    QStringList seen;
    bool resetEnabled = true;
    QStringList viewTexts;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            seen.append(a->isSeparator() ? QStringLiteral("|") : a->text());
            if (a->text() == "Reset view")
                resetEnabled = a->isEnabled();
            if (a->text() == "View")
                for (QAction* v : a->menu()->actions())
                    viewTexts.append(v->text() + (v->isChecked() ? "*" : ""));
        }
        for (QAction* a : menu->actions())
            if (a->text() == "0DTE lens")
                a->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100), panel->mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(panel.get(), &event);
    EXPECT_EQ(seen, QStringList({"View", "0DTE lens", "Arm gamma alerts", "Reset view", "|", "Symbol"}));
    EXPECT_FALSE(resetEnabled) << "nothing to reset before a zoom";
    EXPECT_EQ(viewTexts,
              QStringList({"Spot*", "Full", "Delta", "Open Interest (EOD)", "Vanna (vol-shift hedge)",
                           "Charm (time-decay hedge)", "Levels", "Positioning (Delayed est.)", "Projection (model)"}));
    EXPECT_TRUE(panel->zeroDteLens()) << "the lens entry toggled the lens";
}

TEST_F(GexProfileInteractionTest, TranslatedLevelTagsKeepTheirGlossaryTips) {
    const QString callTip = jargonTip(QStringLiteral("CALL"));
    ASSERT_FALSE(callTip.isEmpty());
    sandbox.setEnv("QUORVANE_LOCALE", {});
    i18n_testing::overrideTables({{QStringLiteral("es"),
                                   {{QStringLiteral("CALL %1"), QStringLiteral("COMPRA %1")},
                                    {QStringLiteral("PUT %1"), QStringLiteral("VENTA %1")},
                                    {callTip, QStringLiteral("Muro de compras")}}}});
    setCurrentLocale(QStringLiteral("es"));
    panel->setView(0);
    lay();
    QStringList keys;
    for (const auto& zone : panel->jargonZones())
        keys.append(zone.second);
    EXPECT_TRUE(keys.contains(QStringLiteral("CALL"))) << keys.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("PUT"))) << keys.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(keys.contains(QStringLiteral("COMPRA"))) << "a tip is found by its level, not by the shown word";
    EXPECT_EQ(jargonTip(QStringLiteral("CALL")), QStringLiteral("Muro de compras"));
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
    EXPECT_EQ(jargonTip(QStringLiteral("CALL")), callTip);
}
