// The desk window: its texts recomputed from the desk, the log shown literally, and the
// picture itself (rendered headless and looked at).
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include "AutoDeskTestKit.h"
#include "core/Translation.h"
#include "trading/autodesk/AutoDeskWindow.h"

using namespace quorvane;
using namespace quorvane::autodesktest;

namespace {

// Checks the desk window against the desk it shows: each test gets a desk from the fixture, opens
// a window on it, changes the desk and reads the labels, buttons or log back as text. Arming
// reaches the window by itself, while trades put straight into core show up once refresh() runs.
// The window is given a pointer to the desk, so it is built after makeDesk() and goes out of scope
// before that desk is replaced. One test also renders the window and counts colours in the
// picture.
DeskTrade closedAt(double pts, const char* date = "2026-09-08") {
    DeskTrade t;
    t.date = QString::fromLatin1(date);
    t.entryPx = 6501;
    t.exitPx = 6501 + pts;
    t.entryAt = nyMs(2026, 9, 8, 9, 45);
    t.exitAt = nyMs(2026, 9, 8, 9, 55);
    t.pts = pts;
    t.usd = pts * 50;
    t.result = pts >= 0 ? "target" : "stop";
    t.label = "the put wall";
    return t;
}

class DeskWindowTest : public DeskFixture {
protected:
    // A missing label gives a marker text instead of an empty one, because an empty levels label
    // is itself a result the first test expects.
    QString text(const AutoDeskWindow& w, const char* name) {
        auto* l = w.findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Picks the large figures by font, more than 6 points above the window's own, not by name. The
    // order is that of findChildren, read by the tests as points, wins and losses, then dollars.
    QStringList figures(const AutoDeskWindow& w) {
        QStringList out;
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->font().pointSizeF() > w.font().pointSizeF() + 6)
                out << l->text();
        return out;
    }
    QString record(const AutoDeskWindow& w) {
        // Both openings are needed: the sentence shown before any closed trade starts with "The
        // record", the summary with "Record".
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->text().startsWith("Record") || l->text().startsWith("The record"))
                return l->text();
        return {};
    }
};

} // namespace

TEST_F(DeskWindowTest, TextsFollowTheDesk) {
    AutoDesk& d = makeDesk();
    AutoDeskWindow w(&d);
    EXPECT_EQ(figures(w), (QStringList{"—", "—", "—"}));
    EXPECT_EQ(text(w, "auto-desk-levels"), "");
    EXPECT_EQ(w.findChild<QPushButton*>("auto-desk-arm")->text(), "ARM THE DESK");
    EXPECT_EQ(record(w), "The record starts with the first closed trade.");
    // No refresh() follows: arming alone has to change the levels text, empty until now, and the
    // button.
    d.setArmed(true);
    EXPECT_EQ(text(w, "auto-desk-levels"), "No levels yet today.");
    EXPECT_EQ(w.findChild<QPushButton*>("auto-desk-arm")->text(), "DISARM");

    DaySnapshot day;
    day.date = "2026-09-08";
    day.levels << level("put_wall", "the put wall", 6500, true);
    // Index 2 is the cash session, the word the levels line starts with further down.
    d.core.beginSession(2, day);
    d.core.trades = {closedAt(3), closedAt(-5), closedAt(1), closedAt(0)};
    w.refresh();
    // The points sum to 3 - 5 + 1 + 0 = -1, at 50 dollars a point -$50. The flat trade is neither
    // a win nor a loss, hence 2 · 1.
    EXPECT_EQ(figures(w), (QStringList{"-1.00", "2 · 1", "-$50"}));
    // The flat trade does count in the win rate, 2 of 4. The running total goes 3, -2, -1, -1, so
    // the deepest fall is from 3 to -2, and a day that ends at -1 is not green.
    EXPECT_EQ(record(w), "Record: 1 day, 0 green · 50% wins · -1.00 pts (-$50) · max drawdown -5.00");
    d.core.trades = {closedAt(-2), closedAt(-1)};
    w.refresh();
    // The drawdown is measured from a starting total of zero: 0, -2, -3 gives -3, though no trade
    // ever made a profit.
    EXPECT_TRUE(record(w).endsWith("max drawdown -3.00"));
    d.core.trades = {closedAt(2), closedAt(3), closedAt(-1)};
    w.refresh();
    EXPECT_TRUE(record(w).contains("· 67% wins ·"));
    EXPECT_EQ(text(w, "auto-desk-levels"), "cash · the put wall 6500.00 · 0/2 · ");
    d.core.states[2].closed = true;
    w.refresh();
    EXPECT_TRUE(text(w, "auto-desk-levels").endsWith("session closed"));

    DeskTrade open = closedAt(0);
    // A zero exit time is what marks the trade open. With a zero entry time as well, the line
    // starts with its two spaces and no clock time.
    open.exitAt = 0;
    open.entryAt = 0;
    EXPECT_EQ(AutoDeskWindow::tradeLine(open), "  long 1 @ 6501.00 · the put wall · open");
    DeskTrade tiny = closedAt(-0.008);
    // Forty cents round to 0 dollars, but the minus sign stays.
    tiny.usd = -0.4;
    EXPECT_TRUE(AutoDeskWindow::tradeLine(tiny).endsWith("pts (-$0)"));
    d.core.trades = {open};
    d.setArmed(false);
    EXPECT_TRUE(text(w, "auto-desk-foot").contains("no commissions"));
}

TEST_F(DeskWindowTest, LogShowsTextLiterallyAndThePicture) {
    setNow(nyMs(2026, 9, 8, 10, 5, 7));
    AutoDesk& d = makeDesk();
    d.attach(&makeBook());
    AutoDeskWindow w(&d);
    auto* log = w.findChild<QTextBrowser*>("auto-desk-log");
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->toPlainText().startsWith("10:05:07  The Asia session from 18:00 ET"));
    const int blocks = log->document()->blockCount();
    w.appendLog(QString());
    EXPECT_EQ(log->document()->blockCount(), blocks);
    // Read as HTML, the tags would vanish from toPlainText(), so finding them there proves the
    // line went in as plain text.
    w.appendLog("<b>not bold</b> & more");
    EXPECT_TRUE(log->toPlainText().endsWith("10:05:07  <b>not bold</b> & more"));

    // A trading morning to look at.
    d.snapshotProvider = [](const QString&) {
        DaySnapshot s;
        s.regime = "positive";
        s.levels << level("put_wall", "the put wall", 6500, true) << level("call_wall", "the call wall", 6540, false);
        return s;
    };
    d.setArmed(true);
    setNow(nyMs(2026, 9, 8, 10, 5, 8));
    d.tick();
    // The price starts well above the put wall, falls to 6501 and two minutes later prints 6507:
    // the difference is the +6.00 checked at the end. The last print, 6520, neither adds to it nor
    // leaves a second trade.
    print(6520);
    print(6501);
    setNow(now + 120000);
    print(6507);
    print(6520);
    w.resize(720, 560);
    w.show();
    QApplication::processEvents();
    QImage shot(w.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, which could pass for drawn text in the colour count
    // below.
    shot.fill(Qt::black);
    w.render(&shot);
    const QString png = sandbox.path("autodesk-window.png");
    ASSERT_TRUE(shot.save(png));
    if (qEnvironmentVariableIsSet("QUORVANE_AUTODESK_SHOT"))
        shot.save(qEnvironmentVariable("QUORVANE_AUTODESK_SHOT"));
    // Text was drawn: the picture is not one flat colour, in the figures row and in the log.
    const auto varied = [&](int y0, int y1) {
        QSet<QRgb> colours;
        for (int y = y0; y < y1; y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(shot.pixel(x, y));
        return colours.size();
    };
    EXPECT_GT(varied(0, 120), 3);
    EXPECT_GT(varied(shot.height() / 2, shot.height() - 40), 3);
    EXPECT_EQ(d.core.trades.size(), 1);
    EXPECT_EQ(figures(w).value(0), "+6.00");
}

// The trader reads the desk's log in the desk's language, its counts in their plural forms,
// while the line the desk logs (to the log file and its readers) keeps its English.
TEST_F(DeskWindowTest, TheLogReadsInTheTradersLanguageAndTheLoggedLineStaysEnglish) {
    // The destructor puts English back even when an ASSERT leaves the test early, so no later test
    // runs in another language.
    struct Locale {
        Locale(const char* code) { setCurrentLocale(QString::fromLatin1(code)); }
        ~Locale() { setCurrentLocale(QStringLiteral("en")); }
    };
    struct Case {
        const char* code;
        int trades;
        const char* armed;
        const char* reset;
    };
    // The counts pick different plural forms: French 1 is singular, Arabic 2 has a dual that shows
    // no digit, and Arabic 11 shows its number.
    const Case cases[] = {
        {"de", 2, "Desk scharf — Paper, 1 Kontrakt: ", "Stand zurückgesetzt: 2 Trades gelöscht; ab hier wird neu gezählt."},
        {"fr", 1, "Desk armé — papier, 1 contrat : ", "Historique remis à zéro : 1 trade effacé ; le compte repart d'ici."},
        {"ar", 2, "فُعّل المكتب — ورقي، 1 عقد: ", "أُعيد ضبط السجل: مُسحت صفقتان؛ يبدأ العدّ من جديد من هنا."},
        {"ar", 11, "فُعّل المكتب — ورقي، 1 عقد: ", "أُعيد ضبط السجل: مُسحت 11 صفقةً؛ يبدأ العدّ من جديد من هنا."},
        {"ja", 3, "デスク稼働 — ペーパー、1 枚: ", "記録をリセット: 3 件のトレードを消去しました。ここから数え直します。"},
    };
    for (const Case& c : cases) {
        // The fixture's log outlives each desk, so an English line from the previous language
        // would otherwise satisfy the checks below.
        log.clear();
        const Locale locale(c.code);
        AutoDesk& d = makeDesk();
        // makeDesk() has already destroyed the previous desk, so makeBook() can drop the previous
        // book with no desk still attached to it.
        d.attach(&makeBook());
        AutoDeskWindow w(&d);
        auto* shown = w.findChild<QTextBrowser*>("auto-desk-log");
        ASSERT_TRUE(shown);
        d.setArmed(true);
        d.setArmed(false);
        d.core.trades.clear();
        for (int i = 0; i < c.trades; ++i)
            d.core.trades << closedAt(1);
        ASSERT_TRUE(d.resetRecord());
        const QString text = shown->toPlainText();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.armed))) << c.code << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reset))) << c.code << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains("Desk armed")) << c.code;
        // What the desk logs reads as it always did.
        EXPECT_TRUE(logged("Desk armed — paper, 1 contract: ")) << c.code;
        EXPECT_TRUE(logged(QStringLiteral("Record reset: %1 trade(s) cleared; the count starts again from here.")
                               .arg(c.trades)))
            << c.code;
    }
}
