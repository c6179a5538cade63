// The lock-out card: its money and New York time texts as tables, the actions behind its
// buttons, the tenth colour of its sheet, a widget that is not a card, and its picture.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "WindowPictures.h"
#include "core/Theme.h"
#include "shell/windows/RiskLockoutCard.h"

using namespace quorvane;

namespace {

// Returns a marker text for a label that is not there, so a renamed or dropped label fails the
// comparison with a readable message instead of a null dereference.
QString textOf(QWidget* card, const char* name) {
    QLabel* l = card->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

} // namespace

TEST(RiskLockoutCard, MoneyAndEasternTimeTexts) {
    QWidget host;
    QWidget* card = buildRiskLockoutCard(&host, {}, {}, {});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->objectName(), QStringLiteral("risk-lockout-card"));
    EXPECT_EQ(card->parentWidget(), &host);
    EXPECT_EQ(card->maximumWidth(), 560);

    // One row of input and expected texts. The limit goes in as a positive amount and is shown as
    // a loss, so 500.0 becomes "-$500.00" and even 0.0 becomes "-$0.00". The breach time is in
    // milliseconds since 1970 in UTC, and zero or less means there is none.
    struct Case {
        double pnl;
        double limit;
        int64_t breachedAtMs;
        const char* pnlText;
        const char* limitText;
        const char* whenText;
    };
    // The second row is 02:27 UTC, shown as 22:27 of the evening before; the third is 18:45 UTC,
    // shown as 13:45. One millisecond is the smallest value that counts as a time and falls at
    // 19:00 on the last day of 1969 in New York. The amount -1234.567 is rounded to cents and gets
    // no thousands separator.
    const Case cases[] = {
        {0.0, 500.0, 0, "+$0.00", "-$500.00", "--"},                                // zero P&L, no breach time
        {-500.0, 500.0, 1785378420000LL, "-$500.00", "-$500.00", "22:27 ET"},       // summer: UTC-4
        {-1234.567, 1000.0, 1768502700000LL, "-$1234.57", "-$1000.00", "13:45 ET"}, // winter: UTC-5
        {250.5, 0.0, -5, "+$250.50", "-$0.00", "--"},                               // profit, negative time
        {-0.0, 75.25, 1, "+$0.00", "-$75.25", "19:00 ET"},                          // minus zero is zero
    };
    for (const Case& c : cases) {
        // The same card is filled again for each row, so an update must overwrite the old texts:
        // the fourth row has to turn the "13:45 ET" of the third back into "--".
        updateRiskLockoutCard(card, c.pnl, c.limit, c.breachedAtMs);
        EXPECT_EQ(textOf(card, "risk-lock-pnl"), QString::fromUtf8(c.pnlText)) << c.pnl;
        EXPECT_EQ(textOf(card, "risk-lock-limit"), QString::fromUtf8(c.limitText)) << c.limit;
        EXPECT_EQ(textOf(card, "risk-lock-when"), QString::fromUtf8(c.whenText)) << c.breachedAtMs;
        // The end of the lock-out is the same text for each row, whatever the breach time.
        EXPECT_EQ(textOf(card, "risk-lock-until"), QStringLiteral("18:00 ET · new session"));
    }
}

TEST(RiskLockoutCard, ButtonsRunTheirActionsAndEmptyActionsAreHarmless) {
    QWidget host;
    QStringList calls;
    // The middle action is left empty on purpose; the other two note their names in the order they
    // run.
    QWidget* card = buildRiskLockoutCard(
        &host, [&] { calls << "flatten"; }, {}, [&] { calls << "adjust"; });
    const struct {
        const char* name;
        const char* text;
    } buttons[] = {
        {"rl-flatten", "FLATTEN EVERYTHING"}, {"rl-view", "CONTINUE VIEW-ONLY"}, {"rl-adjust", "ADJUST LIMIT"}};
    for (const auto& b : buttons) {
        QPushButton* button = card->findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromLatin1(b.text));
        // A disabled button would ignore the click below, and the list of calls would then fail
        // without showing why.
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Three clicks leave two entries: the one on rl-view adds nothing and does not keep the later
    // button from working.
    EXPECT_EQ(calls, (QStringList{"flatten", "adjust"}));
}

TEST(RiskLockoutCard, TheTenthColourIsTheAccentAndOtherWidgetsAreLeftAlone) {
    QWidget host;
    QWidget* card = buildRiskLockoutCard(&host, {}, {}, {});
    const QString sheet = card->styleSheet();
    EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton#rl-adjust { color:%1; }").arg(kAccent.name())))
        << sheet.toStdString();
    // If the marker "%10" were read as "%1" followed by a 0, a colour name with a stray 0 behind
    // it would end up in the sheet.
    EXPECT_FALSE(sheet.contains(kBgCard.name() + "0"));
    // A percent sign left in the sheet would be a marker that got no colour.
    EXPECT_FALSE(sheet.contains(QLatin1Char('%')));
    // The text spans the end of one rule and the start of the next with nothing between them, so
    // adding a space or line break there in the sheet breaks this check even if the colours stay
    // the same.
    EXPECT_TRUE(sheet.contains(QStringLiteral("background:%1; }#risk-lockout-card QPushButton#rl-view:hover")
                                   .arg(kShortEdge.lighter(130).name())));

    // Not a card: nothing to fill and nothing breaks; a null card is ignored.
    QWidget plain;
    auto* label = new QLabel(QStringLiteral("unchanged"), &plain);
    label->setObjectName(QStringLiteral("other"));
    updateRiskLockoutCard(&plain, -10, 10, 1);
    EXPECT_EQ(label->text(), QStringLiteral("unchanged"));
    updateRiskLockoutCard(nullptr, -10, 10, 1);
}

TEST(RiskLockoutCard, PictureShowsTheCardOnItsHost) {
    QWidget host;
    host.setObjectName(QStringLiteral("risklock-host"));
    // The selector names the host by its id, so this background does not spread to the card inside
    // it.
    host.setStyleSheet(QStringLiteral("#risklock-host { background:#0a0a0c; }"));
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(24, 24, 24, 24);
    QWidget* card = buildRiskLockoutCard(&host, {}, {}, {});
    layout->addWidget(card);
    updateRiskLockoutCard(card, -500.0, 500.0, 1785378420000LL);
    // Less the two margins of 24, a width of 620 leaves 572, enough for the card's maximum of 560.
    host.resize(620, 300);
    const QImage image = windowtest::grab(host, "risk_lockout_card");
    // The host's near-black outside the card, the card colour inside it, the short-side red of
    // the loss figure and the flatten button, and the accent of the adjust button's text.
    EXPECT_EQ(image.pixelColor(3, 3), QColor(0x0a, 0x0a, 0x0c));
    // The picture is of the whole host, so positions inside the card are mapped to host
    // coordinates before pixels are counted.
    const QRect cardRect(card->mapTo(&host, QPoint(0, 0)), card->size());
    ASSERT_GT(cardRect.width(), 300);
    // A third of the area is enough, since texts and buttons cover part of the card's background.
    EXPECT_GT(windowtest::countNear(image, cardRect, kBgCard, 2), cardRect.width() * cardRect.height() / 3);
    QLabel* pnl = card->findChild<QLabel*>("risk-lock-pnl");
    // Smoothed letters hold few pixels of the exact text colour, hence the wide tolerance of 40
    // and the low count of 5. The filled areas are checked with a tolerance of 2 and a share of
    // their size.
    EXPECT_GT(windowtest::countNear(image, QRect(pnl->mapTo(&host, QPoint(0, 0)), pnl->size()), kShort, 40), 5);
    QPushButton* flatten = card->findChild<QPushButton*>("rl-flatten");
    const QRect flattenRect(flatten->mapTo(&host, QPoint(0, 0)), flatten->size());
    // The label is painted over the fill, so just over half of the button has to show the fill
    // colour.
    EXPECT_GT(windowtest::countNear(image, flattenRect, kShortEdge, 2), flattenRect.width() * flattenRect.height() / 2);
    QPushButton* adjust = card->findChild<QPushButton*>("rl-adjust");
    EXPECT_GT(windowtest::countNear(image, QRect(adjust->mapTo(&host, QPoint(0, 0)), adjust->size()), kAccent, 40), 5);
}
