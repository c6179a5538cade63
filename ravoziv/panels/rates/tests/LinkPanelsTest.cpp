// The speech stream and the regulatory wire: a click on a row hands its link to the system's
// URL handler only when it is a web address (a test handler stands in for the browser; file:,
// javascript:, smb: and an application scheme never reach theirs), rows tile without gaps so a
// click on a row's last pixel line opens that row, the footer's counts, the kind colours and the
// rows that fit a short panel.
#include <QDesktopServices>
#include <QJsonArray>
#include <QMouseEvent>

#include "RatesTestKit.h"
#include "panels/kit/WebLinks.h"
#include "panels/rates/CentralBankWindow.h"
#include "panels/rates/RegulatoryWindow.h"
#include "panels/tests/DataPanelTestKit.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using quorvane::testing_support::RecordedText;

namespace {

// Stands in for the browser and every other handler: records what reached it.
class UrlSink : public QObject {
    Q_OBJECT
public:
    // Kept in arrival order and not cleared by the sink, so a test that clicks several times reads
    // its results by index.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by the name "open" given at registration, so it has to stay a
    // slot of that name taking one QUrl; a rename would still compile.
    void open(const QUrl& url) { opened.append(url); }
};

// The refused schemes are listed beside http and https so that a link wrongly let through lands in
// the sink and fails the count, instead of starting a real application. A new scheme among the
// test links belongs here too.
const char* const kSchemes[] = {"http", "https", "file", "smb", "javascript", "quorvane", "mailto"};

// URL handlers are registered for the whole process, so they are tied to this object's scope. The
// sink is a member: it exists before the constructor body registers it and outlives the destructor
// body that unregisters it, which leaves no handler pointing at a dead object.
struct HandlersOnSink {
    UrlSink sink;
    HandlersOnSink() {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &sink, "open");
    }
    ~HandlersOnSink() {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
};

// Global because a Qt message handler is a plain function and can carry no state. Whoever installs
// the collector clears this first.
QStringList g_warnings;
// While installed it takes the place of the previous handler: warnings are kept and messages of
// other levels are dropped.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        g_warnings << text;
}

// Sends a left press alone, with no release, at a point in the panel's own coordinates. sendEvent
// delivers before it returns, so the sink can be checked on the next line.
void click(QWidget* panel, const QPoint& at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), panel->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &press);
}

// An empty topic or link goes into the reply as an empty string, not as an absent key.
QByteArray speeches(const QList<QPair<QString, QString>>& topicsAndLinks) {
    QJsonArray array;
    for (const auto& [topic, link] : topicsAndLinks)
        array.append(QJsonObject{{"speaker", "Governor Waller"}, {"topic", topic}, {"date", "08-11"}, {"link", link}});
    return doc(QJsonObject{{"speeches", array}});
}

// The objects go in unchanged, so a test leaves a field out simply by not naming it.
QByteArray documents(const QList<QJsonObject>& items) {
    QJsonArray array;
    for (const QJsonObject& o : items)
        array.append(o);
    return doc(QJsonObject{{"items", array}});
}

} // namespace

class LinkPanels : public RatesPanel {};

TEST_F(LinkPanels, OnlyWebAddressesReachTheUrlHandler) {
    struct Case {
        const char* link;
        bool opens;
    };
    const Case cases[] = {
        {"https://www.federalreserve.gov/newsevents/speech/x.htm", true},
        {"http://www.sec.gov/rules/final/1", true},
        {"  https://www.fdic.gov/news  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://fileserver/share/doc", false},
        {"quorvane://order?symbol=ES&qty=100", false},
        {"mailto:desk@example.com", false},
        {"https://", false},
        {"/relative/path", false},
        {"not a link", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The shared filter is checked by itself first, which tells a wrong verdict there from a
        // panel that doesn't apply it.
        EXPECT_EQ(!feed::webLinkUrl(QString::fromLatin1(c.link)).isEmpty(), c.opens);
        for (const bool regulatory : {false, true}) {
            // A new sink for each panel, so the expected count is exactly 0 or 1.
            HandlersOnSink handlers;
            g_warnings.clear();
            // No ASSERT may come between here and the restore below: it would return early and
            // leave the collector installed for later tests.
            const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
            std::unique_ptr<PerfPanel> panel;
            if (regulatory) {
                auto* w = new RegulatoryWindow(nullptr);
                w->onFetched(documents({QJsonObject{{"title", "Rule"}, {"agency", "SEC"}, {"link", c.link}}}));
                panel.reset(w);
            } else {
                auto* w = new CentralBankWindow(nullptr);
                w->onFetched(speeches({{"Outlook", QString::fromLatin1(c.link)}}));
                panel.reset(w);
            }
            panel->resize(600, 300);
            picture(panel.get());
            // Both points fall inside the first row: the wire's runs from 48 to 66, the speeches'
            // from 60 to 78.
            click(panel.get(), QPoint(200, regulatory ? 56 : 70));
            qInstallMessageHandler(previous);
            EXPECT_EQ(handlers.sink.opened.size(), c.opens ? 1 : 0) << (regulatory ? "regulatory" : "speeches");
            // value(0) gives an empty QUrl when nothing was opened, so a failed count above
            // doesn't turn into an out-of-range access.
            if (c.opens)
                EXPECT_EQ(handlers.sink.opened.value(0).host(), QUrl(QString::fromLatin1(c.link).trimmed()).host());
            else
                EXPECT_TRUE(g_warnings.join('\n').contains("panel link refused")) << "the refusal is logged";
            // The word comes from the file: case, whose path holds it.
            EXPECT_FALSE(g_warnings.join('\n').contains("passwd")) << "the link itself is not logged";
        }
    }
}

TEST_F(LinkPanels, ARowsLastPixelLineOpensThatRow) {
    HandlersOnSink handlers;
    CentralBankWindow speechPanel(nullptr);
    speechPanel.resize(600, 400);
    speechPanel.onFetched(
        speeches({{"First", "https://a.example/1"}, {"No link", ""}, {"Third", "https://a.example/3"}}));
    picture(&speechPanel);
    const auto& hits = speechPanel.linkHits().hits;
    ASSERT_EQ(hits.size(), 2) << "a row without a link has no hit";
    const QRect first = hits.at(0).first;
    // QRect::bottom() is top + height - 1. With a top of 60 and a height of 19 the clicks below
    // land on 78, 79 and 98: the last line of row one, the first of row two and the first of row
    // three.
    EXPECT_EQ(first.height(), 19);
    click(&speechPanel, QPoint(300, first.bottom()));
    click(&speechPanel, QPoint(300, first.bottom() + 1));  // the row without a link
    click(&speechPanel, QPoint(300, first.bottom() + 20)); // the third row's top line
    // Three clicks, two links: the one on the middle row adds nothing.
    ASSERT_EQ(handlers.sink.opened.size(), 2);
    EXPECT_EQ(handlers.sink.opened.at(0).path(), "/1");
    EXPECT_EQ(handlers.sink.opened.at(1).path(), "/3");

    RegulatoryWindow wire(nullptr);
    wire.resize(600, 400);
    wire.onFetched(documents({QJsonObject{{"title", "A"}, {"link", "https://b.example/a"}},
                              QJsonObject{{"title", "B"}, {"link", "https://b.example/b"}}}));
    picture(&wire);
    // The wire's rows start at 48, so 66 is the last line of the first and 67 the first line of
    // the second. The sink is still the one used above, hence four links in all and indices 2 and
    // 3.
    click(&wire, QPoint(300, 48 + 18));
    click(&wire, QPoint(300, 48 + 19));
    ASSERT_EQ(handlers.sink.opened.size(), 4);
    EXPECT_EQ(handlers.sink.opened.at(2).path(), "/a");
    EXPECT_EQ(handlers.sink.opened.at(3).path(), "/b");
}

TEST_F(LinkPanels, TheSpeechFooterCountsWhatIsShown) {
    QList<QPair<QString, QString>> many;
    for (int i = 0; i < 25; ++i)
        many.append({QStringLiteral("Speech %1").arg(i), QStringLiteral("https://a.example/%1").arg(i)});
    CentralBankWindow panel(nullptr);
    // A widget's minimum size would otherwise clamp the short heights used below.
    panel.setMinimumSize(0, 0);
    // Rows fit while y1 + 19 + 19 i + 19 <= H - 17, with y1 = 22 + 4 + 15 = 41: twelve rows at 307.
    panel.resize(600, 307);
    panel.onFetched(speeches(many));
    EXPECT_TRUE(paints(&panel, QStringLiteral("25 speeches \u00b7 12 shown \u00b7 click a row to open")));
    // The 25th row ends at 60 + 24 * 19 + 19 = 535, well within 983, and the footer leaves out the
    // shown count when every row fits.
    panel.resize(600, 1000);
    EXPECT_TRUE(paints(&panel, QStringLiteral("25 speeches \u00b7 click a row to open")));
    // The first row would end at 79, past the limit of 43, so none is drawn.
    panel.resize(600, 60);
    EXPECT_TRUE(paints(&panel, QStringLiteral("25 speeches \u00b7 0 shown \u00b7 click a row to open")));
    // The hits of the taller drawing must be gone too, or a click could open a row that is no
    // longer visible.
    EXPECT_TRUE(panel.linkHits().hits.isEmpty());

    CentralBankWindow empty(nullptr);
    empty.resize(600, 300);
    empty.onFetched(speeches({{"", "https://a.example"}}));
    EXPECT_TRUE(empty.rows().isEmpty()) << "a speech without a topic is dropped";
    EXPECT_TRUE(paints(&empty, QStringLiteral("Awaiting central-bank feed\u2026")));
    empty.onFetchFailed("HTTP 500");
    EXPECT_TRUE(paints(&empty, QStringLiteral("OFFLINE \u2014 HTTP 500")));
}

TEST_F(LinkPanels, TheWireColoursAgenciesByKindAndFitsItsRows) {
    RegulatoryWindow panel(nullptr);
    panel.setMinimumSize(0, 0);
    panel.resize(500, 300);
    QList<QJsonObject> items;
    // Kinds match by exact case: "SEC" gets the muted colour of an unknown kind, not that of
    // "sec".
    const QList<std::pair<QString, QColor>> kinds = {{"sec", kLong},
                                                     {"proposed", QColor(0xC9, 0x90, 0x33)},
                                                     {"rule", kAccent},
                                                     {"SEC", kTextMuted},
                                                     {"notice", kTextMuted}};
    for (int i = 0; i < kinds.size(); ++i)
        items.append(QJsonObject{{"title", QStringLiteral("Doc %1").arg(i)},
                                 {"agency", QStringLiteral("AG%1").arg(i)},
                                 {"kind", kinds.at(i).first}});
    // Carries a known kind, so only the absent title can be the reason it is dropped.
    items.append(QJsonObject{{"agency", "DROP"}, {"kind", "sec"}});
    panel.onFetched(documents(items));
    EXPECT_EQ(panel.rows().size(), 5) << "a document without a title is dropped";
    const testing_support::RecordedTexts texts = recordedTexts(&panel);
    for (int i = 0; i < kinds.size(); ++i) {
        // Each agency label is unique, which ties the colour found to one row and its kind.
        const RecordedText* agency = texts.find(QStringLiteral("AG%1").arg(i));
        ASSERT_NE(agency, nullptr) << i;
        EXPECT_TRUE(sameColour(agency->colour, kinds.at(i).second)) << kinds.at(i).first.toStdString();
    }
    const RecordedText* status = texts.find("LIVE");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(sameColour(status->colour, kLedLive));

    // 100 pixels: rows with tops 48 and 67 only.
    panel.resize(500, 100);
    // The second row ends at 86; a third would end at 105, below the panel's edge.
    const testing_support::RecordedTexts shortTexts = recordedTexts(&panel);
    EXPECT_TRUE(shortTexts.contains("Doc 0"));
    EXPECT_TRUE(shortTexts.contains("Doc 1"));
    EXPECT_FALSE(shortTexts.contains("Doc 2"));

    // An empty list is a valid reply and not a failure: it replaces the five rows held and the
    // status turns to a muted NO DATA.
    panel.onFetched(documents({}));
    EXPECT_TRUE(paints(&panel, QStringLiteral("Awaiting regulatory feed\u2026")));
    const RecordedText* noData = recordedTexts(&panel).find("NO DATA");
    ASSERT_NE(noData, nullptr);
    EXPECT_TRUE(sameColour(noData->colour, kTextMuted));
}

#include "LinkPanelsTest.moc"
