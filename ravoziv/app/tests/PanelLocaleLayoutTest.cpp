// Every panel of the catalog in the languages whose texts run longest (German, French), take a
// script of their own (Japanese) or run right to left (Arabic): no label, button or tab shows less of
// its caption than it holds without eliding it, no caption a panel paints itself is cut by its
// box or runs into its neighbour, and opening the panels never widens the window the trader
// sized. The catalog is shared out by its menu groups, so each case stays short.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include "Deadlines.h"
#include "PaintedCaptionFit.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderLook.h"
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "orderflow/LadderWidget.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"

namespace quorvane {
namespace {

const char* const kLongestLocales[] = {"de", "ja", "ar", "fr"};

// The widest line of a caption as its widget draws it: mnemonics and rich text are not
// measured (a rich label lays itself out), tabs and line breaks split it.
int captionWidth(const QFontMetrics& metrics, QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

bool drawnWhole(const QWidget* w) { return w->isVisible() && w->width() > 0 && w->height() > 0; }

// The label, button and tab captions under `root` that are cut: the caption is wider than the
// room its control gives it and the control does not elide it (an elided caption ends in "…").
QStringList cutCaptions(QWidget* root) {
    QStringList cut;
    const auto note = [&cut](const QWidget* w, const QString& text, int room, int needs) {
        cut << QStringLiteral("%1 \"%2\" (%3 of %4 px)")
                   .arg(QLatin1String(w->metaObject()->className()), text.left(60))
                   .arg(room)
                   .arg(needs);
    };
    for (QLabel* label : root->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (!drawnWhole(label) || text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text) ||
            label->textFormat() == Qt::RichText || text.contains(QChar(0x2026)))
            continue;
        const int room = label->contentsRect().width() - 2 * std::max(label->margin(), 0) -
                         (label->indent() > 0 ? label->indent() : 0);
        const int needs = captionWidth(label->fontMetrics(), text);
        if (needs > room + 1)
            note(label, text, room, needs);
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        const QString text = button->text();
        if (!drawnWhole(button) || text.isEmpty() || text.contains(QChar(0x2026)))
            continue;
        // A check box or radio button draws its indicator before the caption; a push or tool
        // button draws the caption inside its frame.
        const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        const int needs = indicator ? button->sizeHint().width() : captionWidth(button->fontMetrics(), text);
        const int room = indicator ? button->width() : button->contentsRect().width();
        if (needs > room + 1)
            note(button, text, room, needs);
    }
    for (QTabBar* tabs : root->findChildren<QTabBar*>()) {
        if (!drawnWhole(tabs) || tabs->elideMode() != Qt::ElideNone)
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            const QString text = tabs->tabText(i);
            const int needs = captionWidth(tabs->fontMetrics(), text);
            const int room = tabs->tabRect(i).width();
            if (!text.isEmpty() && tabs->isTabVisible(i) && needs > room)
                note(tabs, text, room, needs);
        }
    }
    return cut;
}

class PanelLocaleLayoutTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        testkit::TerminalFixture::TearDown();
    }

    // Opens the catalog's panels that `share` picks in each language, one after another, as a
    // trader who picked the language and restarted opens them from the menu.
    void checkPanels(const std::function<bool(const PanelRow&)>& share) {
        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        QStringList keys;
        for (const PanelRow& row : core.panels().rows())
            if (!row.developerOnly && row.hasDock() && share(row))
                keys << row.key;
        ASSERT_FALSE(keys.isEmpty());
        for (const char* code : kLongestLocales) {
            setCurrentLocale(QString::fromLatin1(code));
            // The faces and style the terminal starts with in that language.
            const testkit::TraderLook look;
            const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
            ShellHost& window = *windowOwner;
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const QSize sized = window.size();
            QStringList cut;
            QStringList misfits;
            for (const QString& key : std::as_const(keys)) {
                ads::CDockWidget* dock = window.openPanel(key);
                if (!dock)
                    continue;
                dock->toggleView(true);
                dock->raise();
                QWidget* const before = dock->widget();
                if (core.panels().find(key)->lazy)
                    QTest::qWaitFor([&] { return dock->widget() != before; }, testkit::kMustHappenMs);
                QApplication::processEvents();
                // A ladder sizes its canvas a moment after its last resize and paints nothing
                // before: its captions are checked once it has its size.
                const bool settled = QTest::qWaitFor(
                    [&] {
                        const QList<LadderWidget*> ladders = dock->findChildren<LadderWidget*>();
                        return std::all_of(ladders.cbegin(), ladders.cend(),
                                           [](const LadderWidget* l) { return !l->isVisible() || l->resizeSettled(); });
                    },
                    testkit::kMustHappenMs);
                EXPECT_TRUE(settled) << code << ": " << key.toStdString() << "'s ladder never took its size";
                for (const QString& c : cutCaptions(dock))
                    cut << QStringLiteral("%1: %2").arg(key, c);
                for (const QString& m : testkit::misfitCaptions(dock))
                    misfits << QStringLiteral("%1: %2").arg(key, m);
                // A person looks at the panels the way the check saw them.
                if (const QString dir = qEnvironmentVariable("QUORVANE_I18N_SHOT_DIR"); !dir.isEmpty())
                    dock->grab().save(dir + QStringLiteral("/panel-%1-%2.png").arg(QLatin1String(code), key));
                // One panel at a time: the next one lays out without this one beside it.
                dock->toggleView(false);
                QApplication::processEvents();
            }
            EXPECT_EQ(window.size(), sized) << code << " widened the window";
            EXPECT_TRUE(cut.isEmpty()) << code << ": " << cut.size() << " cut captions:\n"
                                       << cut.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(misfits.isEmpty()) << code << ": " << misfits.size() << " painted captions that do not fit:\n"
                                           << misfits.join(QLatin1Char('\n')).toStdString();
        }
    }
};

} // namespace

TEST(PanelCaptions, ACaptionCutShortIsNamedAndAnElidedOrWrappedOneIsNot) {
    // The check itself: a panel that cut its German caption must be named, whatever control
    // shows it; one that elides or wraps the caption is fine.
    const QString german = QStringLiteral("ALARME AKTIVIEREN");
    const struct {
        const char* what;
        std::function<QWidget*(QWidget*)> make;
        bool cut;
    } cases[] = {
        {"label", [&](QWidget* p) { return new QLabel(german, p); }, true},
        {"elided label", [&](QWidget* p) { return new QLabel(german.left(4) + QChar(0x2026), p); }, false},
        {"wrapped label",
         [&](QWidget* p) {
             auto* l = new QLabel(german, p);
             l->setWordWrap(true);
             return l;
         },
         false},
        {"push button", [&](QWidget* p) { return new QPushButton(german, p); }, true},
        {"check box", [&](QWidget* p) { return new QCheckBox(german, p); }, true},
        {"roomy label", [&](QWidget* p) { return new QLabel(QStringLiteral("OK"), p); }, false},
    };
    for (const auto& c : cases) {
        QWidget panel;
        QWidget* control = c.make(&panel);
        control->setGeometry(0, 0, 40, 24);
        panel.resize(200, 40);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        EXPECT_EQ(!cutCaptions(&panel).isEmpty(), c.cut) << c.what;
    }
}

// A panel that paints its own caption the ways painters do: into a box (cut by the box when
// wider), at a point (running into what follows), elided, or set smaller to fit; through
// QPainter or through the canvas layer, on the panel's painter or into an image the panel then
// lays down.
class PaintedCaptionProbe : public QWidget {
public:
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint(p);
    }
};

// Draws on a canvas over an image of the probe's size, then lays the image down at `at`.
void onCanvasImage(QPainter& p, QPointF at, const std::function<void(SkCanvas&)>& draw) {
    const sk_sp<SkSurface> surface = SkSurfaces::Raster(SkImageInfo::MakeN32Premul(200, 60));
    draw(*surface->getCanvas());
    p.drawImage(at, surface->makeImageSnapshot()->qimage());
}

void canvasText(SkCanvas& c, const char* text, float x, float y) {
    const SkFont font(defaultTypeface(), 11);
    SkPaint ink;
    ink.setColor(SK_ColorWHITE);
    c.drawString(text, x, y, font, ink);
}

float canvasAdvance(const char* text) {
    const SkFont font(defaultTypeface(), 11);
    return font.measureText(text, std::strlen(text), SkTextEncoding::kUTF8);
}

TEST(PanelCaptions, APaintedCaptionCutOrRunningIntoItsNeighbourIsNamedAndOneThatFitsIsNot) {
    const QString german = QStringLiteral("ALARME AKTIVIEREN");
    const QRect box(10, 10, 40, 14);
    const SkRect skBox = SkRect::MakeXYWH(10, 10, 40, 14);
    const struct {
        const char* what;
        std::function<void(QPainter&)> paint;
        const char* named; // a piece of the line the check must print, or null when it fits
    } cases[] = {
        {"boxed", [&](QPainter& p) { p.drawText(box, Qt::AlignCenter, german); }, "cut \"ALARME AKTIVIEREN\""},
        {"boxed right-aligned",
         [&](QPainter& p) { p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, german); }, "cut"},
        {"elided",
         [&](QPainter& p) {
             p.drawText(box, Qt::AlignCenter, p.fontMetrics().elidedText(german, Qt::ElideRight, box.width()));
         },
         nullptr},
        {"set smaller to fit",
         [&](QPainter& p) {
             QFont f = p.font();
             f.setPixelSize(4);
             p.setFont(f);
             p.drawText(box, Qt::AlignCenter, german);
         },
         nullptr},
        {"wrapped in a tall box",
         [&](QPainter& p) { p.drawText(QRect(10, 10, 90, 60), Qt::AlignCenter | Qt::TextWordWrap, german); }, nullptr},
        {"at a point, into its neighbour",
         [&](QPainter& p) {
             p.drawText(QPointF(10, 30), german);
             p.drawText(QPointF(40, 30), QStringLiteral("\u0394 VORWERT"));
         },
         "\"ALARME AKTIVIEREN\" runs"},
        {"at a point, clear of its neighbour",
         [&](QPainter& p) {
             p.drawText(QPointF(10, 30), QStringLiteral("FQ"));
             p.drawText(QPointF(10 + p.fontMetrics().horizontalAdvance(QStringLiteral("FQ")) + 6, 30),
                        QStringLiteral("\u0394 VORWERT"));
         },
         nullptr},
        {"past the panel's edge", [&](QPainter& p) { p.drawText(QPointF(150, 30), german); }, "cut"},
        {"under a price pill laid over it",
         [&](QPainter& p) {
             p.drawText(QPointF(10, 30), QStringLiteral("100"));
             p.fillRect(QRect(5, 15, 80, 20), Qt::black);
             p.drawText(QPointF(12, 30), QStringLiteral("$100.22"));
         },
         nullptr},
        {"under a see-through wash",
         [&](QPainter& p) {
             p.drawText(QPointF(10, 30), QStringLiteral("100"));
             p.fillRect(QRect(5, 15, 80, 20), QColor(0, 0, 0, 40));
             p.drawText(QPointF(12, 30), QStringLiteral("$100.22"));
         },
         "\"100\" runs"},
        {"canvas, in its own image, cut by its clip",
         [&](QPainter& p) {
             onCanvasImage(p, QPointF(0, 0), [&](SkCanvas& c) {
                 c.clipRect(skBox);
                 canvasText(c, "ALARME AKTIVIEREN", 10, 22);
             });
         },
         "cut \"ALARME AKTIVIEREN\""},
        {"canvas, in its own image, inside its clip",
         [&](QPainter& p) {
             onCanvasImage(p, QPointF(0, 0), [&](SkCanvas& c) {
                 c.clipRect(SkRect::MakeXYWH(10, 10, 180, 14));
                 canvasText(c, "ALARME AKTIVIEREN", 10, 22);
             });
         },
         nullptr},
        {"canvas, its image laid down so the caption runs past the panel's edge",
         [&](QPainter& p) {
             onCanvasImage(p, QPointF(120, 0), [&](SkCanvas& c) { canvasText(c, "ALARME AKTIVIEREN", 10, 30); });
         },
         "cut \"ALARME AKTIVIEREN\""},
        {"canvas on the panel's painter, into its neighbour",
         [&](QPainter& p) {
             SkCanvas c(&p);
             canvasText(c, "ALARME AKTIVIEREN", 10, 30);
             canvasText(c, "\u0394 VORWERT", 40, 30);
         },
         "\"ALARME AKTIVIEREN\" runs"},
        {"canvas, in its own image, a caption laid over a letter on its own opaque backing",
         [&](QPainter& p) {
             onCanvasImage(p, QPointF(0, 0), [&](SkCanvas& c) {
                 canvasText(c, "H", 12, 30);
                 c.drawRect(SkRect::MakeXYWH(5, 15, 150, 20), SkPaint(0xCC14141A));
                 canvasText(c, "COMPOSITE 3d", 10, 30);
             });
         },
         nullptr},
        {"canvas, in its own image, a caption laid over a letter on a see-through wash",
         [&](QPainter& p) {
             onCanvasImage(p, QPointF(0, 0), [&](SkCanvas& c) {
                 canvasText(c, "H", 12, 30);
                 c.drawRect(SkRect::MakeXYWH(5, 15, 150, 20), SkPaint(0x4014141A));
                 canvasText(c, "COMPOSITE 3d", 10, 30);
             });
         },
         "\"H\" runs"},
        {"canvas, a caption in a script its face cannot draw",
         [&](QPainter& p) {
             SkCanvas c(&p);
             c.drawString("\u8cb7\u6c17\u914d 582", 10, 30, SkFont(monoTypeface(), 9), SkPaint(SK_ColorWHITE));
         },
         "empty boxes"},
        {"canvas, the same caption through the label path, which picks a face that draws it",
         [&](QPainter& p) {
             SkCanvas c(&p);
             drawCachedText(&c, "\u8cb7\u6c17\u914d 582", 10, 30, SkFont(monoTypeface(), 9), SkPaint(SK_ColorWHITE));
         },
         nullptr},
        {"canvas on the panel's painter, clear of its neighbour",
         [&](QPainter& p) {
             SkCanvas c(&p);
             canvasText(c, "FQ", 10, 30);
             canvasText(c, "\u0394 VORWERT", 10 + canvasAdvance("FQ") + 6, 30);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        QWidget panel;
        auto* probe = new PaintedCaptionProbe;
        probe->setParent(&panel);
        probe->paint = c.paint;
        probe->setGeometry(0, 0, 200, 60);
        panel.resize(200, 60);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        const QString found = testkit::misfitRuns(testkit::paintedPage(probe)).join(QLatin1Char('\n'));
        if (c.named)
            EXPECT_TRUE(found.contains(QString::fromUtf8(c.named))) << c.what << ": " << found.toStdString();
        else
            EXPECT_TRUE(found.isEmpty()) << c.what << ": " << found.toStdString();
    }
}

// CTest runs each suite in a process of its own, so the catalog is shared out over suites.
// The window's own panels (the View and Add Panel slots) belong to no menu group and are the
// heaviest to build: three shares, every third of them in the order they were registered.
bool windowPanelShare(const PanelRow& row, int share) {
    static std::map<QString, int> order;
    if (!row.opener)
        return false;
    const auto it = order.try_emplace(row.key, int(order.size())).first;
    return it->second % 3 == share;
}

class PanelLayoutWindowPanelsA : public PanelLocaleLayoutTest {};
class PanelLayoutWindowPanelsB : public PanelLocaleLayoutTest {};
class PanelLayoutWindowPanelsC : public PanelLocaleLayoutTest {};
class PanelLayoutGlobalGroup : public PanelLocaleLayoutTest {};
class PanelLayoutOtherGroups : public PanelLocaleLayoutTest {};

TEST_F(PanelLayoutWindowPanelsA, EveryCaptionFitsInGermanJapaneseArabicAndFrench) {
    checkPanels([](const PanelRow& row) { return windowPanelShare(row, 0); });
}

TEST_F(PanelLayoutWindowPanelsB, EveryCaptionFitsInGermanJapaneseArabicAndFrench) {
    checkPanels([](const PanelRow& row) { return windowPanelShare(row, 1); });
}

TEST_F(PanelLayoutWindowPanelsC, EveryCaptionFitsInGermanJapaneseArabicAndFrench) {
    checkPanels([](const PanelRow& row) { return windowPanelShare(row, 2); });
}

TEST_F(PanelLayoutGlobalGroup, EveryCaptionFitsInGermanJapaneseArabicAndFrench) {
    checkPanels([](const PanelRow& row) { return !row.opener && row.category == QLatin1String("Global"); });
}

// Growth, rates, credit, fiscal, liquidity, catalysts, the smaller groups, and the catalog
// panels opened only by key, command or voice.
TEST_F(PanelLayoutOtherGroups, EveryCaptionFitsInGermanJapaneseArabicAndFrench) {
    checkPanels([](const PanelRow& row) { return !row.opener && row.category != QLatin1String("Global"); });
}

} // namespace quorvane
