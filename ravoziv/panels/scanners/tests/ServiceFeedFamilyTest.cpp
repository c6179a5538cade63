// The whole family of service-fed panels through one table of panels and one table of replies:
// what the status says and in which colour, what the empty body says, whether the rows stay,
// and what the picture shows, judged by pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>
#include <memory>

#include "ScannerTestKit.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "render/tests/TextRecorder.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::scannertest;

namespace {

constexpr int64_t kPinnedNowMs = 1'797'000'000'000;

struct PanelCase {
    const char* key;
    std::function<QWidget*()> make;
    int statusTop; // the band the status is drawn in
    int statusBottom;
    int bodyTop; // below every header line
    const char* waiting;
    const char* offline; // null: the status itself
};

const PanelCase kPanels[] = {
    {"halts", [] { return new HaltsWindow(nullptr); }, 0, 25, 26, "No active halts", nullptr},
    {"catalysts", [] { return new CatalystFeedWindow(nullptr); }, 0, 25, 26, "Awaiting filings\u2026",
     "The filings wire is unreachable \u2014 it retries on its own; the rest of your desk keeps working."},
    {"corpActions", [] { return new CorpActionsFeedWindow(nullptr); }, 0, 25, 26, "No corporate actions today",
     nullptr},
    {"ipoPipeline", [] { return new IpoPipelineWindow(nullptr); }, 0, 25, 26, "No filings in window", nullptr},
    {"fdaCatalysts", [] { return new FdaCatalystWindow(nullptr); }, 0, 31, 32, "Awaiting FDA action data\u2026",
     nullptr},
    {"trialSetbacks", [] { return new TrialSetbacksWindow(nullptr); }, 0, 21, 22, "Awaiting trial-status data\u2026",
     "Couldn't reach the clinical-trials feed"},
    {"intelScreen", [] { return new IntelScreenWindow(nullptr); }, 0, 25, 26,
     "The screen builds after the close (17:25) \u2014 tonight's read lands here.",
     "The screen feed is unreachable \u2014 it retries on its own; the rest of your desk keeps working."},
    {"pennyScanner", [] { return new PennyScannerWindow(nullptr); }, 0, 29, 30, "Awaiting scanner data\u2026", nullptr},
    {"scannerPreset", [] { return new ScannerPanelWindow(nullptr, "gainers", "Top Gainers"); }, 0, 23, 24,
     "Awaiting\u2026", nullptr},
    {"preMarketScanner", [] { return new PreMarketScannerWindow(nullptr); }, 28, 49, 65, "Awaiting market movers...",
     nullptr},
    {"earningsCalendar", [] { return new EarningsCalendarWindow(nullptr); }, 28, 49, 65, "Awaiting earnings data\u2026",
     "Couldn't reach the earnings feed"},
    {"predictionMarkets", [] { return new PredictionMarketsWindow(nullptr); }, 0, 21, 22,
     "Awaiting live prediction-market feed", "Awaiting live prediction-market feed"},
    {"opex", [] { return new OpexWindow(nullptr); }, 0, 21, 22, "Awaiting calendar\u2026", nullptr},
};

// What happens to a fresh panel: a good reply first (rows held) or not, then the event.
enum class Reply {
    Good,
    EmptyArray,
    NotAnObject,
    MissingKey,
    WrongType,
    ListOfNumbers,
    Failure,
    FailureWithRows,
    NotAnObjectWithRows,
    WrongTypeWithRows,
    ListOfNumbersWithRows
};

struct ReplyCase {
    const char* name;
    Reply reply;
};

const ReplyCase kReplies[] = {
    {"good", Reply::Good},
    {"empty array", Reply::EmptyArray},
    {"not an object", Reply::NotAnObject},
    {"missing key", Reply::MissingKey},
    {"failure", Reply::Failure},
    {"failure with rows", Reply::FailureWithRows},
    {"not an object with rows", Reply::NotAnObjectWithRows},
    {"a list of the wrong type", Reply::WrongType},
    {"a list of the wrong type with rows", Reply::WrongTypeWithRows},
    {"a list of numbers", Reply::ListOfNumbers},
    {"a list of numbers with rows", Reply::ListOfNumbersWithRows},
};

constexpr int kGoodRows = 5;
const QString kRefused = QStringLiteral("Connection refused");

// The failure's status, as the panel's wording words it.
QString failureStatus(const FeedSpec& spec, const QString& error, bool rowsHeld) {
    switch (spec.wording) {
    case FeedWording::A:
        return (rowsHeld ? QStringLiteral("STALE \u2014 ") : QStringLiteral("OFFLINE \u2014 ")) + error;
    case FeedWording::B:
        return rowsHeld ? QStringLiteral("STALE \u2014 RETRYING") : QStringLiteral("OFFLINE \u2014 RETRYING");
    case FeedWording::C:
        return rowsHeld ? QStringLiteral("STALE") : QStringLiteral("OFFLINE");
    }
    return {};
}

QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        g_warnings.append(text);
}

int ledLivePixels(const QImage& picture, const PanelCase& panel) {
    const QRect band(picture.width() / 2, panel.statusTop, picture.width() / 2,
                     panel.statusBottom - panel.statusTop + 1);
    return pixelsOf(picture, band, kLedLive, 60);
}

// Pixels of the body that stand out from its most common colour.
int bodyInk(const QImage& picture, const PanelCase& panel) {
    const QRect body(0, panel.bodyTop, picture.width(), picture.height() - panel.bodyTop);
    QHash<QRgb, int> counts;
    for (int y = body.top(); y <= body.bottom(); ++y)
        for (int x = body.left(); x <= body.right(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    int ink = 0;
    for (int y = body.top(); y <= body.bottom(); ++y)
        for (int x = body.left(); x <= body.right(); ++x)
            ink += colourDistance(picture.pixel(x, y), QColor(ground)) > 90 ? 1 : 0;
    return ink;
}

// Every text the panel paints at its present size, in painting order.
QStringList paintedTexts(const Face& face) {
    testing_support::TextRecorder recorder(face.widget()->width(), face.widget()->height());
    {
        QPainter p(&recorder);
        if (FeedPanel* cached = face.feedPanel())
            cached->paintContentOnto(p);
        else
            face.widget()->render(&p);
    }
    return recorder.snapshot().all();
}

QImage bodyOf(const QImage& picture, const PanelCase& panel) {
    return picture.copy(0, panel.bodyTop, picture.width(), picture.height() - panel.bodyTop);
}

class ServiceFeedFamilyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The panels that ask at construction ask nobody.
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
        fixedNowMsRef() = kPinnedNowMs;
        g_warnings.clear();
        m_previous = qInstallMessageHandler(collectWarnings);
    }
    void TearDown() override {
        qInstallMessageHandler(m_previous);
        fixedNowMsRef() = 0;
    }

    testkit::Sandbox sandbox;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST_F(ServiceFeedFamilyTest, EveryPanelOfTheTableHasItsRowInTheFeedTable) {
    QStringList keys;
    for (const FeedSpec& spec : feedSpecs())
        keys.append(QString::fromLatin1(spec.key));
    QStringList cased;
    for (const PanelCase& panel : kPanels)
        cased.append(QString::fromLatin1(panel.key));
    EXPECT_EQ(cased, keys) << "every feed row is exercised below, in the table's order";
}

TEST_F(ServiceFeedFamilyTest, EveryPanelAnswersEveryReplyAsItsRowSays) {
    for (const PanelCase& panel : kPanels) {
        const FeedSpec& spec = *feedSpec(panel.key);
        const QSize size(spec.minWidth, spec.minHeight);
        for (const ReplyCase& reply : kReplies) {
            SCOPED_TRACE(std::string(panel.key) + " / " + reply.name);
            g_warnings.clear();
            Face face(panel.make());
            EXPECT_EQ(face.status(), QString::fromUtf8(spec.initialStatus));
            const bool withRows = reply.reply == Reply::FailureWithRows || reply.reply == Reply::NotAnObjectWithRows ||
                                  reply.reply == Reply::WrongTypeWithRows ||
                                  reply.reply == Reply::ListOfNumbersWithRows;
            QImage before;
            if (withRows) {
                face.fetched(goodReply(spec, kGoodRows));
                ASSERT_EQ(face.status(), kFeedLive);
                before = face.picture(size);
            }
            QString expectedStatus;
            int expectedRows = 0;
            QString error;
            switch (reply.reply) {
            case Reply::Good:
                face.fetched(goodReply(spec, kGoodRows));
                expectedStatus = kFeedLive;
                expectedRows = kGoodRows;
                break;
            case Reply::EmptyArray:
                face.fetched(emptyReply(spec));
                expectedStatus = QString::fromUtf8(spec.emptyWord);
                break;
            case Reply::MissingKey:
                face.fetched(missingKeyReply());
                expectedStatus = QString::fromUtf8(spec.emptyWord);
                break;
            case Reply::NotAnObject:
            case Reply::NotAnObjectWithRows:
                face.fetched("[1,2,3]");
                error = QStringLiteral("bad json");
                break;
            case Reply::WrongType:
            case Reply::WrongTypeWithRows:
                // A broken reply is a failure of its own, never the all-clear of an empty list.
                face.fetched(wrongTypeReply(spec));
                error = kFeedBadReply;
                break;
            case Reply::ListOfNumbers:
            case Reply::ListOfNumbersWithRows:
                // Elements that are no rows: the reply is broken, not a list of nothing.
                face.fetched(numbersReply(spec));
                error = kFeedBadReply;
                break;
            case Reply::Failure:
            case Reply::FailureWithRows:
                face.failed(kRefused);
                error = kRefused;
                break;
            }
            if (!error.isEmpty()) {
                expectedRows = withRows ? kGoodRows : 0;
                expectedStatus = failureStatus(spec, error, withRows);
            }
            EXPECT_EQ(face.status(), expectedStatus);
            // The penny board holds the rows of all six lists.
            EXPECT_EQ(face.rows(), expectedRows * (face.penny() ? PennyScannerWindow::kListCount : 1))
                << "a failure never clears the rows";
            if (expectedRows > 0)
                EXPECT_TRUE(face.emptyText().isEmpty());
            else if (expectedStatus.startsWith(QLatin1String("OFFLINE")))
                EXPECT_EQ(face.emptyText(), panel.offline ? QString::fromUtf8(panel.offline) : expectedStatus);
            else
                EXPECT_EQ(face.emptyText(), QString::fromUtf8(panel.waiting));
            if (spec.wording == FeedWording::B && !error.isEmpty()) {
                const QString warning = QString::fromUtf8(spec.logFormat).replace(QLatin1String("%s"), error);
                EXPECT_TRUE(g_warnings.contains(warning)) << g_warnings.join(QLatin1Char('|')).toStdString();
                EXPECT_FALSE(face.status().contains(error)) << "wording B never shows the error";
            }

            const QImage picture = face.picture(size);
            const int live = ledLivePixels(picture, panel);
            if (face.status() == kFeedLive)
                EXPECT_GT(live, 2) << "the live colour for exactly LIVE";
            else
                EXPECT_EQ(live, 0) << "every other status is drawn in another colour";
            EXPECT_GT(bodyInk(picture, panel), 20) << "rows or the empty-state text";
            if (withRows)
                EXPECT_EQ(bodyOf(picture, panel), bodyOf(before, panel)) << "the held rows stay painted";
        }
    }
}

// The initial status is drawn muted too, and a good reply after a failure makes the status
// live again.
TEST_F(ServiceFeedFamilyTest, AGoodReplyAfterAFailureIsLiveAgain) {
    for (const PanelCase& panel : kPanels) {
        SCOPED_TRACE(panel.key);
        const FeedSpec& spec = *feedSpec(panel.key);
        const QSize size(spec.minWidth, spec.minHeight);
        Face face(panel.make());
        EXPECT_EQ(ledLivePixels(face.picture(size), panel), 0) << "\"" << spec.initialStatus << "\" is muted";
        face.failed(kRefused);
        face.fetched(goodReply(spec, 3));
        EXPECT_EQ(face.status(), kFeedLive);
        EXPECT_EQ(face.rows(), 3 * (face.penny() ? PennyScannerWindow::kListCount : 1));
        EXPECT_GT(ledLivePixels(face.picture(size), panel), 2);
    }
}

// A wire's texts come from outside: a headline, a company or a reason may carry a line break, a
// tab, a carriage return or a line separator, or a control that turns the direction of its
// letters. Each row is one line of its table: such a text is painted on that line, its words
// apart and in their order, never as two half-lines clipped into the row's band nor turned round.
TEST_F(ServiceFeedFamilyTest, TextsWithLineBreaksAndControlCharactersStayOnTheirLine) {
    // Each text as sent, and the words it reads as on its row. An override sent in a headline
    // turned its letters round ("Halt lifted" read "detfil tlaH"); an isolate or embedding left
    // open carried its direction on.
    const struct {
        QString sent;
        QString reads;
    } texts[] = {
        {QStringLiteral("Line one\nline two\r\n\tthree\u2028four\u0007end"), QStringLiteral("Line one line two")},
        // The controls of the upper range (a next-line, a control sequence opener) sent raw.
        {QStringLiteral("Halt\u0085lifted\u009Bnow"), QStringLiteral("Halt lifted now")},
        {QStringLiteral("\u202EHalt\u202C \u2067lifted\u2069 \u202Bn\u202Aow\u202D\u2066\u2068"),
         QStringLiteral("Halt lifted now")},
        // Right-to-left words and the marks that lean a neutral character are read as sent.
        {QStringLiteral("\u0623\u0631\u0628\u0627\u062D\u200F \u0627\u0644\u0631\u0628\u0639 "),
         QStringLiteral("\u0623\u0631\u0628\u0627\u062D\u200F \u0627\u0644\u0631\u0628\u0639")},
    };
    const char* const freeText[] = {"company", "action", "sponsor", "title", "detail",
                                    "label",   "reason", "why",     "venue", "category"};
    const auto controlled = [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            const char16_t u = c.unicode();
            return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                   (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        });
    };
    for (const auto& sent : texts)
        for (const PanelCase& panel : kPanels) {
            SCOPED_TRACE(panel.key);
            SCOPED_TRACE(sent.reads.toStdString());
            const FeedSpec& spec = *feedSpec(panel.key);
            Face face(panel.make());
            QJsonObject root = QJsonDocument::fromJson(goodReply(spec, kGoodRows)).object();
            for (auto list = root.begin(); list != root.end(); ++list) {
                QJsonArray rows = list.value().toArray();
                for (int i = 0; i < rows.size(); ++i) {
                    QJsonObject o = rows[i].toObject();
                    for (const char* key : freeText)
                        o.insert(QLatin1String(key), sent.sent + QString::number(i));
                    rows[i] = o;
                }
                list.value() = rows;
            }
            face.fetched(json(root));
            EXPECT_EQ(face.status(), kFeedLive);
            EXPECT_EQ(face.rows(), kGoodRows * (face.penny() ? PennyScannerWindow::kListCount : 1));
            face.widget()->resize(spec.minWidth * 2, spec.minHeight * 2);
            const QStringList painted = paintedTexts(face);
            bool sawWords = false;
            for (const QString& text : painted) {
                EXPECT_FALSE(controlled(text)) << text.toStdString();
                sawWords = sawWords || text.contains(sent.reads);
            }
            // The scanners' rows show symbols and figures only.
            const bool showsText =
                !QStringList{"pennyScanner", "scannerPreset", "preMarketScanner", "earningsCalendar"}.contains(
                    QLatin1String(panel.key));
            EXPECT_EQ(sawWords, showsText) << "the sent text is painted, its words in their order: "
                                           << painted.join(QLatin1Char('|')).toStdString();
        }
}

// A figure a list's row lacks (left out, null, a text) reads as the dash on every panel of the
// table, never as a measured-looking zero: a last of 0.00, a flat +0% day, a 0% chance, $0 of
// volume or a confluence score of 0. The zeros the good reply itself paints (a gap of 0.05% read
// "+0%") are counted first; the reply with the gaps may paint no more of them.
TEST_F(ServiceFeedFamilyTest, AFigureARowLacksReadsAsADashNotZero) {
    const char* const figures[] = {"price",  "chg_pct",        "close",         "confluence", "yes_mid",
                                   "volume_24h_usd", "liquidity_usd", "last_price", "change_pct"};
    const QStringList zeros{"0", "0.00", "+0%", "0%", "$0", "+0.00%", "0.00%"};
    const auto zerosPainted = [&zeros](const Face& face, const FeedSpec& spec, const QJsonObject& root) {
        face.fetched(json(root));
        face.widget()->resize(spec.minWidth, spec.minHeight);
        const QStringList painted = paintedTexts(face);
        int n = 0;
        for (const QString& text : painted)
            n += zeros.contains(text) ? 1 : 0;
        return std::make_pair(n, painted.join(QLatin1Char('|')));
    };
    const QJsonValue gaps[] = {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null),
                               QJsonValue(QStringLiteral("n/a"))};
    for (const QJsonValue& gap : gaps)
        for (const PanelCase& panel : kPanels) {
            SCOPED_TRACE(panel.key);
            SCOPED_TRACE(QJsonDocument(QJsonArray{gap}).toJson(QJsonDocument::Compact).toStdString());
            const FeedSpec& spec = *feedSpec(panel.key);
            const QJsonObject good = QJsonDocument::fromJson(goodReply(spec, kGoodRows)).object();
            const int measured = zerosPainted(Face(panel.make()), spec, good).first;
            QJsonObject root = good;
            for (auto list = root.begin(); list != root.end(); ++list) {
                QJsonArray rows = list.value().toArray();
                for (int i = 0; i < rows.size(); ++i) {
                    QJsonObject o = rows[i].toObject();
                    for (const char* key : figures)
                        if (gap.isUndefined())
                            o.remove(QLatin1String(key));
                        else
                            o.insert(QLatin1String(key), gap);
                    rows[i] = o;
                }
                list.value() = rows;
            }
            const auto [lacking, painted] = zerosPainted(Face(panel.make()), spec, root);
            EXPECT_LE(lacking, measured) << painted.toStdString();
        }
}
