// The headline list: the first 200 titled headlines in reply order, each on one line, the time
// fallback, read marks that outlive replies, the workspace filter and its accent (a symbol as a
// word of its own, by the names the wire uses for crypto, futures and currency symbols), the
// status line's failures kept as plain text, and the light theme by its pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "LocaleScope.h"
#include "PostedAfter.h"
#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "panels/tests/DataPanelTestKit.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

struct Headline {
    QString id, title;
    QJsonValue time = QJsonValue(QStringLiteral("2026-08-11T14:30:05Z"));
};

QByteArray newsDocument(const QList<Headline>& headlines) {
    QJsonArray array;
    for (const Headline& h : headlines) {
        QJsonObject o{{"id", h.id}};
        if (!h.title.isNull())
            o.insert("title", h.title);
        if (!h.time.isUndefined())
            o.insert("time", h.time);
        array.append(o);
    }
    return QJsonDocument(QJsonObject{{"headlines", array}}).toJson(QJsonDocument::Compact);
}

QStringList column(const NewsFeedWindow& w, int c) {
    QStringList out;
    for (int r = 0; r < w.table()->rowCount(); ++r)
        out << w.table()->item(r, c)->text();
    return out;
}

class NewsFeed : public ::testing::Test {
protected:
    void SetUp() override { applyTheme(Theme::Dark); }
    // Panels that are shown ask the service: a loopback one, never an outside host.
    BackendOnLoopback backend;
};

TEST_F(NewsFeed, TheFirstTwoHundredTitledHeadlinesInReplyOrder) {
    NewsFeedWindow news(nullptr);
    EXPECT_EQ(news.countLabel()->text(), QStringLiteral("Connecting\u2026 \u00b7 0 entries \u00b7 0 unread"));
    QList<Headline> list;
    for (int i = 0; i < 250; ++i) {
        list.append({QStringLiteral("id%1").arg(i), QStringLiteral("Headline %1").arg(i)});
        if (i % 10 == 0)
            list.append({QStringLiteral("blank%1").arg(i), QString()}); // untitled: skipped, not counted
        if (i % 25 == 0)
            list.append({QStringLiteral("empty%1").arg(i), QStringLiteral("")});
    }
    news.onFetched(newsDocument(list));
    ASSERT_EQ(news.entries().size(), 200u);
    EXPECT_EQ(news.entries().front().title, QStringLiteral("Headline 0"));
    EXPECT_EQ(news.entries().back().title, QStringLiteral("Headline 199"));
    EXPECT_EQ(news.table()->rowCount(), 200);
    EXPECT_EQ(column(news, 1).count(QStringLiteral("Newswire")), 200);
    EXPECT_EQ(news.countLabel()->text(), QStringLiteral("LIVE \u00b7 200 entries \u00b7 200 unread"));
}

// The count line says its entries and unread headlines in the trader's language, each count in
// the form that language gives it.
TEST_F(NewsFeed, TheCountLineCountsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        int headlines;
        QString counts;
    };
    const auto n = [](const char* text, int count) { return QString::fromUtf8(text).arg(count); };
    std::vector<Said> cases;
    for (const int c : {1, 2, 5, 11}) {
        cases.push_back({"de", c, (c == 1 ? n(" · %1 Eintrag", c) : n(" · %1 Einträge", c)) + n(" · %1 ungelesen", c)});
        cases.push_back({"ja", c, n(" · %1 件", c) + n(" · 未読 %1 件", c)});
    }
    cases.push_back({"ar", 1, QStringLiteral(" · مدخل واحد · واحد غير مقروء")});
    cases.push_back({"ar", 2, QStringLiteral(" · مدخلان · اثنان غير مقروءين")});
    cases.push_back({"ar", 5, QStringLiteral(" · 5 مدخلات · 5 غير مقروءة")});
    cases.push_back({"ar", 11, QStringLiteral(" · 11 مدخلًا · 11 غير مقروء")});
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.headlines));
        setCurrentLocale(QString::fromLatin1(c.locale));
        NewsFeedWindow news(nullptr);
        QList<Headline> list;
        for (int i = 0; i < c.headlines; ++i)
            list.append({QStringLiteral("id%1").arg(i), QStringLiteral("Headline %1").arg(i)});
        news.onFetched(newsDocument(list));
        EXPECT_TRUE(news.countLabel()->text().endsWith(c.counts)) << news.countLabel()->text().toStdString();
        setCurrentLocale(QStringLiteral("en"));
    }
}

// A headline reads on its one line as the wire meant it: line breaks and runs of blanks become
// one space, a title of blanks alone is no headline (and does not count toward the 200), markup
// stays the text it is, and a story body sent as the title is cut to a headline's length.
TEST_F(NewsFeed, HeadlinesReadOnOneLine) {
    const QString longBody = QStringLiteral("Earnings call transcript word ").repeated(400);
    const QString wideAtCut = QString(kMaxHeadlineChars - 2, QLatin1Char('x')) + QStringLiteral("\U0001F4C8 tail");
    struct Case {
        const char* what;
        QString title;
        QString shown; // null: not kept
    };
    const Case cases[] = {
        {"a line break", QStringLiteral("Fed holds rates\nPowell speaks at 14:30"),
         QStringLiteral("Fed holds rates Powell speaks at 14:30")},
        {"carriage returns, tabs and blanks at the ends", QStringLiteral(" \t ES futures\r\n\tslip  \r\n"),
         QStringLiteral("ES futures slip")},
        {"blanks alone", QStringLiteral(" \n\t \u3000"), QString()},
        {"markup", QStringLiteral("<b>NVDA</b> <script>alert(1)</script> &amp; more"),
         QStringLiteral("<b>NVDA</b> <script>alert(1)</script> &amp; more")},
    };
    QList<Headline> list;
    for (int i = 0; i < int(std::size(cases)); ++i)
        list.append({QStringLiteral("c%1").arg(i), cases[i].title});
    list.append({QStringLiteral("long"), longBody});
    list.append({QStringLiteral("wide"), wideAtCut});
    NewsFeedWindow news(nullptr);
    news.onFetched(newsDocument(list));
    // On screen the line-broken headline reads to its end: the cell was cut at the break, all
    // after it gone behind an ellipsis while the column had room for it.
    news.resize(760, 520);
    news.show();
    ASSERT_TRUE(testkit::ranPostedAfter()) << "the posted layout and style work has run";
    const QImage img = news.grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.save(shotPath(QStringLiteral("news_feed_one_line.png")));
    const QTableWidgetItem* first = news.table()->item(0, 2);
    const QRect cell =
        news.table()->visualItemRect(first).translated(news.table()->viewport()->mapTo(&news, QPoint(0, 0)));
    int inkRight = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.right(); ++x)
            if (qGray(img.pixel(x, y)) > 140)
                inkRight = std::max(inkRight, x);
    const int fullWidth =
        QFontMetrics(first->font()).horizontalAdvance(QStringLiteral("Fed holds rates Powell speaks at 14:30"));
    ASSERT_LT(fullWidth, cell.width() - 20) << "the column has room for the whole headline";
    EXPECT_GT(inkRight - cell.left(), fullWidth * 9 / 10) << "ink to the headline's end";

    const QStringList shown = column(news, 2);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shown.isNull()) {
            EXPECT_FALSE(shown.contains(c.title.simplified()));
            continue;
        }
        ASSERT_LT(row, shown.size());
        EXPECT_EQ(shown.at(row++).toStdString(), c.shown.toStdString());
    }
    ASSERT_EQ(shown.size(), row + 2) << shown.join('|').toStdString();
    const QString cutBody = shown.at(row);
    EXPECT_LE(cutBody.size(), kMaxHeadlineChars);
    EXPECT_TRUE(cutBody.startsWith(QStringLiteral("Earnings call transcript word Earnings")));
    EXPECT_TRUE(cutBody.endsWith(QChar(0x2026)));
    const QString cutWide = shown.at(row + 1);
    EXPECT_LE(cutWide.size(), kMaxHeadlineChars);
    EXPECT_FALSE(cutWide.at(cutWide.size() - 2).isHighSurrogate()) << "a character is never cut in half";
    EXPECT_EQ(news.countLabel()->text(), QStringLiteral("LIVE \u00b7 5 entries \u00b7 5 unread"));
}

TEST_F(NewsFeed, TimesOnTheDisplayClockOrDashes) {
    NewsFeedWindow news(nullptr);
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-08-11T14:30:05Z"), Qt::ISODate);
    news.onFetched(newsDocument({{"a", "good time"},
                                 {"b", "no time", QJsonValue(QJsonValue::Undefined)},
                                 {"c", "empty time", QJsonValue(QString())},
                                 {"d", "bad time", QJsonValue(QStringLiteral("yesterday at noon"))},
                                 {"e", "number time", QJsonValue(1786492800)}}));
    EXPECT_EQ(column(news, 0), QStringList({displayDateTime(at).toString(QStringLiteral("HH:mm:ss")), "--:--:--",
                                            "--:--:--", "--:--:--", "--:--:--"}));
}

TEST_F(NewsFeed, ReadMarksOutliveReplies) {
    NewsFeedWindow news(nullptr);
    news.onFetched(newsDocument({{"1", "first"}, {"2", "second"}}));
    news.onMarkRead();
    EXPECT_EQ(news.countLabel()->text(), QStringLiteral("LIVE \u00b7 2 entries \u00b7 0 unread"));
    news.onFetched(newsDocument({{"3", "third"}, {"2", "second again"}, {"2", "second twice"}}));
    ASSERT_EQ(news.table()->rowCount(), 3) << "no merging, no de-duplication";
    const QTableWidgetItem* fresh = news.table()->item(0, 2);
    const QTableWidgetItem* seen = news.table()->item(1, 2);
    EXPECT_TRUE(fresh->font().bold());
    EXPECT_EQ(fresh->foreground().color(), kTextPrimary);
    EXPECT_FALSE(seen->font().bold());
    EXPECT_EQ(seen->foreground().color(), kTextMuted);
    EXPECT_EQ(news.countLabel()->text(), QStringLiteral("LIVE \u00b7 3 entries \u00b7 1 unread"));
}

// A headline's read mark is its own: one sent with a numeric id or with none is marked read
// alone, and a later headline, fresh, with another number or no id of its own comes back unread.
TEST_F(NewsFeed, AReadMarkWithoutATextIdMarksOnlyItsHeadline) {
    NewsFeedWindow news(nullptr);
    QJsonArray first{QJsonObject{{"id", 101}, {"title", "numbered"}, {"time", "2026-08-11T14:30:05Z"}},
                     QJsonObject{{"title", "no id"}, {"time", "2026-08-11T14:30:06Z"}}};
    news.onFetched(QJsonDocument(QJsonObject{{"headlines", first}}).toJson(QJsonDocument::Compact));
    news.onMarkRead();
    QJsonArray later{QJsonObject{{"id", 102}, {"title", "next number"}, {"time", "2026-08-11T14:31:00Z"}},
                     QJsonObject{{"title", "another without id"}, {"time", "2026-08-11T14:31:01Z"}},
                     QJsonObject{{"id", 101}, {"title", "numbered"}, {"time", "2026-08-11T14:30:05Z"}},
                     QJsonObject{{"title", "no id"}, {"time", "2026-08-11T14:30:06Z"}}};
    news.onFetched(QJsonDocument(QJsonObject{{"headlines", later}}).toJson(QJsonDocument::Compact));
    ASSERT_EQ(news.table()->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(news.table()->item(r, 2)->font().bold(), r < 2) << news.table()->item(r, 2)->text().toStdString();
    EXPECT_EQ(news.countLabel()->text(), QStringLiteral("LIVE \u00b7 4 entries \u00b7 2 unread"));
}

TEST_F(NewsFeed, TheWorkspaceSymbolFiltersAndHighlights) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("NVDA"));
    NewsFeedWindow news(&bus);
    EXPECT_EQ(news.workspaceSymbol(), QStringLiteral("NVDA")) << "read from the bus at construction";
    news.onFetched(newsDocument({{"1", "nvda beats on data-centre sales"},
                                 {"2", "Apple shares fall"},
                                 {"3", "NVDAX is not NVDA's ticker"},
                                 {"4", "ES futures slip"}}));
    news.onMarkRead();
    news.onFetched(newsDocument({{"1", "nvda beats on data-centre sales"},
                                 {"2", "Apple shares fall"},
                                 {"3", "NVDAX is not NVDA's ticker"},
                                 {"4", "ES futures slip"},
                                 {"5", "NVDA options swell"}}));
    // Accent whether read or not; bold only while unread.
    EXPECT_EQ(news.table()->item(0, 2)->foreground().color(), kAccent);
    EXPECT_FALSE(news.table()->item(0, 2)->font().bold());
    EXPECT_EQ(news.table()->item(4, 2)->foreground().color(), kAccent);
    EXPECT_TRUE(news.table()->item(4, 2)->font().bold());
    EXPECT_EQ(news.table()->item(1, 2)->foreground().color(), kTextMuted);

    news.filterBox()->setCurrentIndex(1);
    EXPECT_EQ(column(news, 2),
              QStringList({"nvda beats on data-centre sales", "NVDAX is not NVDA's ticker", "NVDA options swell"}));
    EXPECT_EQ(news.countLabel()->text(), QStringLiteral("LIVE \u00b7 3 entries \u00b7 1 unread"))
        << "the unread count is of the rows shown";

    // A word of its own: ES names the futures, never the inside of "shares".
    bus.setSymbol(QStringLiteral("ES"));
    EXPECT_EQ(column(news, 2), QStringList({"ES futures slip"}));
    EXPECT_TRUE(headlineMentions(QStringLiteral("Outlook: es-mini slips"), QStringLiteral("ES")));
    EXPECT_FALSE(headlineMentions(QStringLiteral("Apple shares fall"), QStringLiteral("ES")));
    EXPECT_FALSE(headlineMentions(QStringLiteral("anything"), QString()));

    // An empty symbol keeps the one before; the filter off shows everything again.
    news.onSymbolChanged(QString());
    EXPECT_EQ(news.workspaceSymbol(), QStringLiteral("ES"));
    news.filterBox()->setCurrentIndex(0);
    EXPECT_EQ(news.table()->rowCount(), 5);

    // Without a bus the filter has no symbol and hides nothing.
    NewsFeedWindow alone(nullptr);
    alone.onFetched(newsDocument({{"1", "a"}, {"2", "b"}}));
    alone.filterBox()->setCurrentIndex(1);
    EXPECT_EQ(alone.table()->rowCount(), 2);
}

// The filter finds the workspace instrument by the names the wire uses for it: a coin typed on
// the desk becomes BTC-PERP on the bus, a future trades as its dated contract and a currency pair
// carries its feed suffix, and none of those forms is in a headline. With the filter on, a
// crypto, futures or currency desk saw an empty list.
TEST_F(NewsFeed, TheFilterKnowsTheNamesTheWireUses) {
    const QList<Headline> wire = {{"1", "BTC jumps past 100k as ETF flows swell"},
                                  {"2", "ETH staking yields slip"},
                                  {"3", "ES futures slip before the open"},
                                  {"4", "MNQ volume sets a record"},
                                  {"5", "EUR/USD breaks 1.10 on ECB remarks"},
                                  {"6", "EURUSD options skew to calls"},
                                  {"7", "Apple shares fall"},
                                  {"8", "New ESG rules for BTCS holders"}};
    struct Case {
        const char* typed; // as the trader types it into the desk
        QStringList shown;
    };
    const Case cases[] = {
        {"btc", {"BTC jumps past 100k as ETF flows swell"}},
        {"ETH-PERP", {"ETH staking yields slip"}},
        {"ESH6", {"ES futures slip before the open"}},
        {"MNQH26", {"MNQ volume sets a record"}},
        {"EURUSD=X", {"EUR/USD breaks 1.10 on ECB remarks", "EURUSD options skew to calls"}},
        {"AAPL", {}},
        {"ES", {"ES futures slip before the open"}},
    };
    SymbolBus bus;
    NewsFeedWindow news(&bus);
    news.onFetched(newsDocument(wire));
    news.filterBox()->setCurrentIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        bus.setSymbol(QString::fromLatin1(c.typed));
        EXPECT_EQ(column(news, 2).join(QLatin1Char('|')).toStdString(), c.shown.join(QLatin1Char('|')).toStdString())
            << "on the bus: " << bus.symbol().toStdString();
        for (int row = 0; row < news.table()->rowCount(); ++row)
            EXPECT_EQ(news.table()->item(row, 2)->foreground().color(), kAccent);
    }
    EXPECT_EQ(headlineNames(QStringLiteral("BTC-PERP")), QStringList({"BTC-PERP", "BTC"}));
    EXPECT_EQ(headlineNames(QStringLiteral("HOOD")), QStringList({"HOOD"})) << "a stock is its own name";
}

TEST_F(NewsFeed, FailuresAreKeptAsPlainTextAndTheRowsStay) {
    NewsFeedWindow news(nullptr);
    news.onFetchFailed(QStringLiteral("<b>refused</b> %2"));
    EXPECT_EQ(news.statusText(), QStringLiteral("OFFLINE \u2014 <b>refused</b> %2"));
    EXPECT_EQ(news.countLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(news.countLabel()->text(),
              QStringLiteral("OFFLINE \u2014 <b>refused</b> %2 \u00b7 0 entries \u00b7 0 unread"))
        << "the service's text shown as it came";
    news.onFetched(newsDocument({{"1", "one"}}));
    news.onFetchFailed(QStringLiteral("timeout"));
    EXPECT_EQ(news.countLabel()->text(), QStringLiteral("STALE \u2014 timeout \u00b7 1 entry \u00b7 1 unread"));
    EXPECT_EQ(news.table()->rowCount(), 1);
    news.onFetched("[1,2]");
    EXPECT_EQ(news.statusText(), QStringLiteral("STALE \u2014 bad json"));
    news.onFetched(R"({"headlines":"none"})");
    EXPECT_EQ(news.statusText(), QStringLiteral("NO DATA")) << "an object without headlines is an empty reply";
    EXPECT_EQ(news.table()->rowCount(), 0);
}

// The sheet comes from the palette: after a switch to the light theme the table is light and
// its text dark, never the dark card with the light theme's text on it.
TEST_F(NewsFeed, TheLightThemeIsLightByItsPixels) {
    NewsFeedWindow news(nullptr);
    news.resize(760, 520);
    news.onFetched(newsDocument({{"1", "A headline long enough to carry ink across the headline column"}}));
    news.show();
    ASSERT_TRUE(testkit::ranPostedAfter()) << "the posted layout and style work has run";
    const auto near = [](QRgb px, const QColor& c) {
        return std::abs(qRed(px) - c.red()) + std::abs(qGreen(px) - c.green()) + std::abs(qBlue(px) - c.blue()) < 24;
    };
    const auto tableBackground = [&](const QImage& img) {
        // Below the one row, inside the table's frame.
        const QRect table = news.table()->geometry();
        return img.pixel(table.center().x(), table.bottom() - 20);
    };
    const QImage dark = news.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(near(tableBackground(dark), QColor(0x0a, 0x0a, 0x0c)));

    applyTheme(Theme::Light);
    seedAppPalette(qApp);
    ASSERT_TRUE(testkit::ranPostedAfter()) << "the posted layout and style work has run";
    const QImage light = news.grab().toImage().convertToFormat(QImage::Format_RGB32);
    light.save(shotPath(QStringLiteral("news_feed_light.png")));
    EXPECT_TRUE(near(tableBackground(light), kBgCard))
        << "light card: " << QColor(tableBackground(light)).name().toStdString();
    EXPECT_EQ(news.table()->item(0, 2)->foreground().color(), kTextPrimary);
    // The headline's ink is dark on the light card.
    const QRect cell = news.table()
                           ->visualItemRect(news.table()->item(0, 2))
                           .translated(news.table()->viewport()->mapTo(&news, QPoint(0, 0)));
    int darkInk = 0;
    for (int x = cell.left(); x < cell.left() + 200; ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            darkInk += qGray(light.pixel(x, y)) < 90 ? 1 : 0;
    EXPECT_GT(darkInk, 20);

    applyTheme(Theme::Dark);
    seedAppPalette(qApp);
    ASSERT_TRUE(testkit::ranPostedAfter()) << "the posted layout and style work has run";
    const QImage back = news.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(near(tableBackground(back), QColor(0x0a, 0x0a, 0x0c))) << "and back again";
}

} // namespace
