// Form pieces, the modal prompts (driven by timers as a user would) and the wrapping row layout.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWidgetItem>
#include <gtest/gtest.h>

#include <functional>

#include "core/Theme.h"
#include "core/WrapRowLayout.h"
#include "core/prompt.h"
#include "core/style.h"

using namespace quorvane;

namespace {

// Waits for the next modal dialog and hands it to the action, as a user at the screen would.
void whenDialogOpens(std::function<void(QDialog*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dlg);
    });
    timer->start();
}

void pressOk(QDialog* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }
void pressCancel(QDialog* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); }

} // namespace

TEST(StyleKit, LedStatesAreExactAndCaseSensitive) {
    QWidget host;
    QFrame* led = style::makeLed(&host);
    EXPECT_EQ(led->parentWidget(), &host);
    EXPECT_EQ(led->size(), QSize(8, 8));
    const std::pair<const char*, const char*> cases[] = {
        {"LIVE", "#22c55e"},         {"Connected", "#22c55e"},    {"OFFLINE", "#ef4444"}, {"Disconnected", "#ef4444"},
        {"Reconnecting", "#f59e0b"}, {"RECONNECTING", "#f59e0b"}, {"live", "#a0a5aa"},    {"", "#a0a5aa"},
    };
    for (const auto& [state, colour] : cases) {
        style::setLedState(led, QLatin1String(state));
        EXPECT_EQ(led->styleSheet(), QStringLiteral("background:%1;border:none;").arg(QLatin1String(colour))) << state;
    }
    style::setLedState(nullptr, QStringLiteral("LIVE"));
}

TEST(StyleKit, PiecesCarryTheirTextsAndSizes) {
    QFrame* led = nullptr;
    QLabel* value = nullptr;
    std::unique_ptr<QWidget> row(style::makeStatusRow(QStringLiteral("Gateway"), &led, &value));
    ASSERT_NE(led, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("\u2014"));
    const QList<QLabel*> labels = row->findChildren<QLabel*>();
    EXPECT_TRUE(
        std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QLatin1String("GATEWAY"); }));

    std::unique_ptr<QPushButton> primary(style::makeBracketButton(QStringLiteral("submit"), true));
    EXPECT_EQ(primary->text(), QStringLiteral("[ SUBMIT ]"));
    EXPECT_TRUE(primary->styleSheet().contains(QLatin1String("color:#ff6b35")));
    std::unique_ptr<QPushButton> plain(style::makeBracketButton(QStringLiteral("x"), false));
    EXPECT_TRUE(plain->styleSheet().contains(QLatin1String("color:#a0a5aa")));

    auto* editor = new QLineEdit;
    std::unique_ptr<QWidget> form(style::makeFormRow(QStringLiteral("Symbol"), editor));
    EXPECT_EQ(editor->minimumHeight(), 22);
    EXPECT_EQ(editor->maximumHeight(), 24);

    // A colour name with "%" in it can never be substituted twice; the disabled colours follow the theme.
    const QString qss = style::segmentButtonQss(QColor(0x20, 0x40, 0x60), QColor(Qt::white));
    EXPECT_TRUE(qss.contains(QLatin1String("background:#204060;")));
    EXPECT_TRUE(qss.contains(QStringLiteral("background:%1;").arg(QColor(0x20, 0x40, 0x60).lighter(135).name())));
    EXPECT_TRUE(qss.contains(QStringLiteral("color:%1;").arg(kTextDimmed.name())));
    EXPECT_FALSE(style::dialogStyle().contains(QLatin1Char('%')));
}

TEST(Prompt, ReturnsValuesAsTheUserLeavesThem) {
    bool ok = false;
    whenDialogOpens([](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>();
        EXPECT_EQ(edit->selectedText(), QStringLiteral("old"));
        edit->setText(QStringLiteral("new name"));
        pressOk(d);
    });
    EXPECT_EQ(prompt::getText(nullptr, QStringLiteral("T"), QStringLiteral("Name"), QLineEdit::Normal,
                              QStringLiteral("old"), &ok),
              QStringLiteral("new name"));
    EXPECT_TRUE(ok);

    whenDialogOpens(pressCancel);
    EXPECT_EQ(prompt::getText(nullptr, QStringLiteral("T"), QStringLiteral("Name"), QLineEdit::Normal,
                              QStringLiteral("old"), &ok),
              QString());
    EXPECT_FALSE(ok);

    whenDialogOpens([](QDialog* d) {
        d->findChild<QDoubleSpinBox*>()->setValue(2.25);
        pressOk(d);
    });
    EXPECT_DOUBLE_EQ(prompt::getDouble(nullptr, QStringLiteral("T"), QStringLiteral("Price"), 1.5, 0, 10, 2, &ok),
                     2.25);
    EXPECT_TRUE(ok);

    whenDialogOpens(pressCancel);
    EXPECT_DOUBLE_EQ(prompt::getDouble(nullptr, QStringLiteral("T"), QStringLiteral("Price"), 1.5, 0, 10, 2, &ok), 1.5);
    EXPECT_FALSE(ok);

    whenDialogOpens([](QDialog* d) {
        d->findChild<QSpinBox*>()->setValue(99); // beyond the range: clamped to 20
        pressOk(d);
    });
    EXPECT_EQ(prompt::getInt(nullptr, QStringLiteral("T"), QStringLiteral("Qty"), 3, 1, 20, 1, &ok), 20);
}

TEST(Prompt, GetItemCurrentAndRejection) {
    const QStringList items = {QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("CL")};
    struct Case {
        int current;
        bool accept;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {-1, false, nullptr, ""}, {2, false, nullptr, "CL"}, {7, false, nullptr, ""},
        {0, true, nullptr, "ES"}, {1, true, "RTY", "RTY"},
    };
    for (const Case& c : cases) {
        whenDialogOpens([c](QDialog* d) {
            auto* combo = d->findChild<QComboBox*>();
            if (c.current < 0 || c.current >= 3) {
                EXPECT_EQ(combo->currentIndex(), -1);
            }
            if (c.typed)
                combo->setEditText(QLatin1String(c.typed));
            c.accept ? pressOk(d) : pressCancel(d);
        });
        bool ok = !c.accept;
        EXPECT_EQ(prompt::getItem(nullptr, QStringLiteral("T"), QStringLiteral("Symbol"), items, c.current, true, &ok),
                  QLatin1String(c.expected))
            << "current " << c.current;
        EXPECT_EQ(ok, c.accept);
    }
}

TEST(Prompt, ConfirmDefaultsToCancelAndAlertCloses) {
    whenDialogOpens([](QDialog* d) {
        auto* box = d->findChild<QDialogButtonBox*>();
        EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Flatten"));
        EXPECT_TRUE(box->button(QDialogButtonBox::Cancel)->isDefault());
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_FALSE(
        prompt::confirm(nullptr, QStringLiteral("T"), QStringLiteral("Flatten all?"), QStringLiteral("Flatten")));

    whenDialogOpens(pressOk);
    EXPECT_TRUE(prompt::confirm(nullptr, QStringLiteral("T"), QStringLiteral("Sure?")));

    bool closed = false;
    whenDialogOpens([&closed](QDialog* d) {
        auto* label = d->findChild<QLabel*>();
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_EQ(d->findChild<QDialogButtonBox*>()->buttons().size(), 1);
        closed = true;
        pressOk(d);
    });
    prompt::alert(nullptr, QStringLiteral("T"), QStringLiteral("Order rejected"));
    EXPECT_TRUE(closed);
}

namespace {

QWidget* fixedWidget(QWidget* parent, int w, int h) {
    auto* widget = new QWidget(parent);
    widget->setFixedSize(w, h);
    widget->show(); // not hidden, though its parent is never shown
    return widget;
}

} // namespace

TEST(WrapRowLayout, WrapsPinsAndKeepsItemsOnBadTake) {
    struct Case {
        int width;
        bool pin;
        QList<QPoint> expected;
        int height;
    };
    const Case cases[] = {
        {250, false, {{0, 0}, {114, 0}, {0, 23}}, 43},
        {250, true, {{0, 0}, {114, 0}, {150, 23}}, 43},
        {328, true, {{0, 0}, {114, 0}, {228, 0}}, 20}, // no room to pin: it stays where it fell
        {400, true, {{0, 0}, {114, 0}, {300, 0}}, 20},
        {80, false, {{0, 0}, {0, 23}, {0, 46}}, 66}, // wider than the row: one per row
    };
    for (const Case& c : cases) {
        QWidget host;
        auto* layout = new WrapRowLayout(14, 3);
        layout->setContentsMargins(0, 0, 0, 0);
        QList<QWidget*> widgets;
        for (int i = 0; i < 3; ++i) {
            widgets.append(fixedWidget(&host, 100, 20));
            layout->addWidget(widgets.last());
        }
        layout->pinLastRight = c.pin;
        host.setLayout(layout);
        layout->setGeometry(QRect(0, 0, c.width, 200));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(widgets[i]->geometry().topLeft(), c.expected[i]) << "width " << c.width << " item " << i;
        EXPECT_EQ(layout->heightForWidth(c.width), c.height) << c.width;
    }

    QWidget host;
    auto* layout = new WrapRowLayout(14, 3);
    layout->setContentsMargins(5, 4, 5, 4);
    for (int i = 0; i < 3; ++i)
        layout->addWidget(fixedWidget(&host, 100, 10 + i * 5));
    host.setLayout(layout);
    EXPECT_EQ(layout->takeAt(5), nullptr);
    EXPECT_EQ(layout->count(), 3);
    EXPECT_EQ(layout->sizeHint(), QSize(3 * 100 + 2 * 14 + 10, 20 + 8));
    EXPECT_EQ(layout->minimumSize(), QSize(100 + 10, 20 + 8));
    EXPECT_EQ(layout->itemAt(-1), nullptr);
}

// On a right-to-left desk the rows run from the right edge, as a box layout's do, and the
// pinned item sits at the left: the Arabic Time & Sales drew its title at the left and its filter
// pinned to the right.
TEST(WrapRowLayout, ARightToLeftDeskMirrorsTheRows) {
    const struct {
        int width;
        QList<QPoint> expected; // top-left corners, in the host's own coordinates
    } cases[] = {
        {250, {{150, 0}, {36, 0}, {0, 23}}},
        {400, {{300, 0}, {186, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new WrapRowLayout(14, 3);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->pinLastRight = true;
        QList<QWidget*> widgets;
        for (int i = 0; i < 3; ++i) {
            widgets.append(fixedWidget(&host, 100, 20));
            layout->addWidget(widgets.last());
        }
        host.setLayout(layout);
        layout->setGeometry(QRect(0, 0, c.width, 200));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(widgets[i]->geometry().topLeft(), c.expected[i]) << "width " << c.width << " item " << i;
    }
}

// A caption and its figure in a small widget of their own, the caption retranslated into a longer
// word: the row is laid at once with the longer width, not with the one the item read before.
TEST(WrapRowLayout, ACellWhoseCaptionGrewIsPlacedAtItsNewWidth) {
    QWidget host;
    auto* layout = new WrapRowLayout(14, 3);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* cell = new QWidget(&host);
    auto* pair = new QHBoxLayout(cell);
    pair->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Spot"), cell);
    pair->addWidget(caption);
    pair->addWidget(new QLabel(QStringLiteral("--"), cell));
    cell->show();
    layout->addWidget(cell);
    host.setLayout(layout);
    layout->setGeometry(QRect(0, 0, 600, 40));
    caption->setText(QStringLiteral("Spot price of the underlying"));
    layout->setGeometry(QRect(0, 0, 600, 40));
    EXPECT_GE(cell->width(), cell->sizeHint().width());
}

namespace {

// A field that asks for a width and takes more when a row has room, as a filter box does.
class ExpandingField : public QWidget {
public:
    explicit ExpandingField(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMaximumWidth(200);
        show();
    }
    QSize sizeHint() const override { return {137, 20}; }
};

} // namespace

// Where the row fits in one line, a wrapping row whose expanding field stands before the pinned
// item lays its widgets exactly where a box layout with a stretch after the field lays them, so
// a toolbar that learns to wrap draws as it did wherever it had room.
TEST(WrapRowLayout, AFieldBeforeThePinnedItemGrowsAsABoxLayoutsStretchLetsIt) {
    for (int width = 400; width <= 900; ++width) {
        SCOPED_TRACE(width);
        QWidget boxHost;
        auto* box = new QHBoxLayout(&boxHost);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(6);
        QWidget* boxLead = fixedWidget(&boxHost, 100, 20);
        auto* boxField = new ExpandingField(&boxHost);
        QWidget* boxPinned = fixedWidget(&boxHost, 150, 20);
        box->addWidget(boxLead);
        box->addWidget(boxField);
        box->addStretch();
        box->addWidget(boxPinned);
        box->setGeometry(QRect(0, 0, width, 20));
        if (boxField->width() < boxField->sizeHint().width())
            continue; // the box squeezes the field: the row wraps instead

        QWidget wrapHost;
        auto* wrap = new WrapRowLayout(6, 6);
        wrap->setContentsMargins(0, 0, 0, 0);
        wrap->pinLastRight = true;
        wrap->growBeforePinned = true;
        QWidget* lead = fixedWidget(&wrapHost, 100, 20);
        auto* field = new ExpandingField(&wrapHost);
        QWidget* pinned = fixedWidget(&wrapHost, 150, 20);
        for (QWidget* w : {lead, static_cast<QWidget*>(field), pinned})
            wrap->addWidget(w);
        wrapHost.setLayout(wrap);
        wrap->setGeometry(QRect(0, 0, width, 200));
        EXPECT_EQ(lead->geometry(), boxLead->geometry());
        EXPECT_EQ(field->geometry(), boxField->geometry());
        EXPECT_EQ(pinned->geometry(), boxPinned->geometry());
        EXPECT_EQ(wrap->heightForWidth(width), 20);
    }
}

// A broker's list of rejections in one alert grew the dialog to over 5000 px on a 1080 px screen:
// the end of the message and the OK button lay past the screen's bottom edge. A long message
// scrolls inside a dialog that stays on the screen, whole and selectable, and the keys still
// answer it: Return takes OK on an alert, Escape leaves a confirm unconfirmed.
TEST(Prompt, AMessageLongerThanTheScreenScrollsInsideADialogOnTheScreen) {
    const QString rejections =
        QStringList(400, QStringLiteral("Order 1234 rejected by the broker: not enough margin")).join(QLatin1Char('\n'));
    const QString address = QStringLiteral("https://h.example/") + QString(3000, QLatin1Char('x'));
    for (const QString& text : {rejections, address}) {
        bool seen = false;
        whenDialogOpens([&](QDialog* d) {
            seen = true;
            const QRect screen = d->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(d->frameGeometry())) << d->width() << "x" << d->height();
            auto* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
            auto* label = d->findChild<QLabel*>();
            EXPECT_EQ(label->text(), text) << "the whole message, not a cut one";
            EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
            QTest::keyClick(d, Qt::Key_Return);
        });
        prompt::alert(nullptr, QStringLiteral("Rejected"), text);
        EXPECT_TRUE(seen);
        whenDialogOpens([](QDialog* d) {
            EXPECT_TRUE(d->screen()->availableGeometry().contains(d->frameGeometry()));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_FALSE(prompt::confirm(nullptr, QStringLiteral("Flatten"), text, QStringLiteral("Flatten")));
    }
    // A short message is laid out as before: no scrolling frame around one line.
    whenDialogOpens([](QDialog* d) {
        EXPECT_EQ(d->findChild<QScrollArea*>(), nullptr);
        pressOk(d);
    });
    prompt::alert(nullptr, QStringLiteral("T"), QStringLiteral("Order rejected"));
}
