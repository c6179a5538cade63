// Yesterday's call card against a real loopback service: the receipt in the desk language, the
// addresses it will and will not follow, the cache file a date may name, the chart, the one-time
// autoplay, the download behind the chip, and the card drawn in both themes (pictures kept).
#include "voicedesk/VeylorYesterdayCard.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QDir>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "HttpService.h"
#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"

using namespace quorvane;
using namespace quorvane::testkit;

namespace {

// Puts a VeylorYesterdayCard in front of a local HTTP service that serves a receipt, an audio file
// and a chart, and checks what it parses, requests, stores and paints. CardService starts that
// service and writes its address to the environment, so it has to exist before the card does. The
// card works asynchronously: vyWait runs the event loop until one of the card's test probes
// reports the step done, and only then are request counts, files or pixels examined. The autoplay
// flag in QSettings is shared with the card, so the tests that only paint set it beforehand.
template <typename F>
bool vyWait(F done, int boundMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met during the very last pass still counts as
    // success.
    return done();
}

// The service wraps the fields in a "receipt" object; an empty argument therefore gives a valid
// reply with nothing in it.
QByteArray receiptJson(const QJsonObject& receipt) {
    return QJsonDocument(QJsonObject{{QStringLiteral("receipt"), receipt}}).toJson();
}

// The complete case; tests copy it and change one or two fields. Its addresses are paths without a
// host, which the card has to complete from the service's base address.
QJsonObject fullReceipt() {
    return QJsonObject{{"date", "2026-12-17"},
                       {"symbol", "ES"},
                       {"wall", "put"},
                       {"price", 6500.0},
                       {"time_et", "10:42"},
                       {"held", false},
                       {"lines", QJsonObject{{"en", "The put wall broke on the second test."}, {"de", "Gebrochen."}}},
                       {"line", "Broke."},
                       {"audio", "/live/veylor/audio/2026-12-17.mp3"},
                       {"chart", "/live/veylor/chart/2026-12-17.png"}};
}

// One flat colour in a lossless format, so a pixel inside the scaled thumbnail can be compared
// exactly.
QByteArray chartPng() {
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The sandbox is the first member, so it is set up before the service and taken down after it.
struct CardService {
    Sandbox sandbox;
    HttpService http;
    int audioRequests = 0;
    CardService(const QByteArray& reply = receiptJson(fullReceipt())) {
        http.setReply(QStringLiteral("/live/veylor/today"), HttpReply::json(reply));
        // The handler holds this in order to count requests, so the object must stay where it was
        // built.
        http.setHandler(QStringLiteral("/live/veylor/audio/2026-12-17.mp3"), [this](const HttpRequestRecord&) {
            ++audioRequests;
            HttpReply r = HttpReply::json(QByteArray("ID3 not really an mp3"));
            // Keeps the download running long enough for a second press to land while it is under
            // way.
            r.delayMs = 200;
            return r;
        });
        http.setReply(QStringLiteral("/live/veylor/chart/2026-12-17.png"), HttpReply::json(chartPng()));
        // EXPECT, because an ASSERT returns from its function and cannot be used in a constructor.
        EXPECT_TRUE(http.start());
        // Only after start(), when the service's address is known.
        sandbox.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
    }
};

} // namespace

TEST(VeylorYesterdayCardTest, ReceiptLanguageAddressesAndCacheNames) {
    const QString base = QStringLiteral("http://127.0.0.1:9");
    // An empty audio means that the receipt must offer no address at all.
    struct Case {
        const char* name;
        QByteArray body;
        const char* language;
        const char* line;
        const char* audio;
    };
    // Neither "en" nor any other language the test asks for is in "lines", so the plain "line" has
    // to serve.
    QJsonObject noLang = fullReceipt();
    noLang.insert("lines", QJsonObject{{"fr", "Cassé."}});
    QJsonObject neither = fullReceipt();
    neither.remove("lines");
    neither.remove("line");
    QJsonObject foreign = fullReceipt();
    foreign.insert("audio", "http://elsewhere.example/x.mp3");
    // It begins with a slash like a path, yet resolving it against the base would lead to another
    // host, so a check for a leading slash alone would let it through.
    QJsonObject hostless = fullReceipt();
    hostless.insert("audio", "//elsewhere.example/x.mp3");
    // Strings where a number and a boolean belong: they are not converted, and leave price at 0
    // and held at false.
    QJsonObject wrongTypes = fullReceipt();
    wrongTypes.insert("price", "6500");
    wrongTypes.insert("held", "yes");
    const Case cases[] = {
        {"empty receipt", receiptJson({}), "en", "", ""},
        {"not json", "not json at all", "en", "", ""},
        {"desk language", receiptJson(fullReceipt()), "de", "Gebrochen.", "/live/veylor/audio/2026-12-17.mp3"},
        {"falls back to line", receiptJson(noLang), "en", "Broke.", "/live/veylor/audio/2026-12-17.mp3"},
        {"no line at all", receiptJson(neither), "en", "", "/live/veylor/audio/2026-12-17.mp3"},
        {"another host refused", receiptJson(foreign), "en", "The put wall broke on the second test.", ""},
        {"scheme-relative refused", receiptJson(hostless), "en", "The put wall broke on the second test.", ""},
    };
    for (const Case& c : cases) {
        const VeylorYesterdayCard::Receipt r = VeylorYesterdayCard::parseReceipt(c.body, QLatin1String(c.language), base);
        EXPECT_EQ(r.line, QString::fromUtf8(c.line)) << c.name;
        // The first character tells whether an address is expected: a path is joined to the base,
        // an empty string demands an empty result.
        EXPECT_EQ(r.audioUrl, *c.audio ? base + QLatin1String(c.audio) : QString()) << c.name;
    }
    const VeylorYesterdayCard::Receipt typed = VeylorYesterdayCard::parseReceipt(receiptJson(wrongTypes), "en", base);
    EXPECT_EQ(typed.price, 0.0);
    EXPECT_FALSE(typed.held);

    Sandbox sandbox;
    EXPECT_TRUE(VeylorYesterdayCard::cachePathFor("2026-12-17").endsWith("/veylor-yesterday/2026-12-17.mp3"));
    // The date becomes a file name, so the whole text must be a real day in the form yyyy-MM-dd. A
    // valid date followed by a path, a month 13, single digits and a leading space each give no
    // path.
    for (const char* bad : {"../../etc/passwd", "2026-13-40", "2026-12-17/../../x", "", "2026-1-7", " 2026-12-17"})
        EXPECT_TRUE(VeylorYesterdayCard::cachePathFor(QLatin1String(bad)).isEmpty()) << bad;
}

TEST(VeylorYesterdayCardTest, FetchesOnceAutoplaysOnceAndDownloadsBehindTheChip) {
    CardService service;
    // Leaves the autoplay still due, so the check below can see the receipt's arrival use it up.
    QSettings().setValue(QStringLiteral("veylor/yesterday_autoplayed"), false);
    VeylorYesterdayCard card;
    card.resize(600, 210);
    card.show();
    ASSERT_TRUE(vyWait([&] { return card.completeForTest(); }));
    EXPECT_EQ(card.receiptForTest().line, "The put wall broke on the second test.");
    EXPECT_TRUE(QSettings().value(QStringLiteral("veylor/yesterday_autoplayed")).toBool())
        << "stored the moment the receipt arrived";
    // The chart is waited for separately, as a complete receipt does not mean its picture has
    // loaded.
    ASSERT_TRUE(vyWait([&] { return card.chartLoadedForTest(); }));
    EXPECT_EQ(int(service.http.requestsFor(QStringLiteral("/live/veylor/today")).size()), 1);

    // The chip: one download however often it is pressed while it runs.
    const QPoint chip = card.playChipRect().center();
    QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, chip);
    // True straight after the click, before the event loop runs again: the download begins inside
    // the press.
    EXPECT_TRUE(card.downloadingForTest());
    QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, chip);
    ASSERT_TRUE(vyWait([&] { return !card.downloadingForTest(); }));
    // The count covers the whole test, so the autoplay and both presses together made one request.
    EXPECT_EQ(service.audioRequests, 1);
    ASSERT_FALSE(card.cachedAudioForTest().isEmpty());
    QFile cached(card.cachedAudioForTest());
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), QByteArray("ID3 not really an mp3"));
    EXPECT_FALSE(card.playingForTest()) << "a headless run plays nothing";

    // A receipt without a valid date names no cache file: the chip downloads nothing.
    QJsonObject badDate = fullReceipt();
    badDate.insert("date", "../../../escape");
    // Building this points the environment at the second service, so it must come before the
    // second card.
    CardService other(receiptJson(badDate));
    VeylorYesterdayCard second;
    ASSERT_TRUE(vyWait([&] { return second.completeForTest(); }));
    second.play();
    // A download would already show here, since it starts within the call.
    EXPECT_FALSE(second.downloadingForTest());
    EXPECT_EQ(other.audioRequests, 0);
}

TEST(VeylorYesterdayCardTest, DrawnInBothThemes) {
    CardService service;
    // Marks the autoplay as done, so the receipt's arrival does not set it off.
    QSettings().setValue(QStringLiteral("veylor/yesterday_autoplayed"), true);
    VeylorYesterdayCard card;
    card.resize(600, 210);
    // Both are needed: a grab taken before the chart arrives would lack the thumbnail.
    ASSERT_TRUE(vyWait([&] { return card.completeForTest() && card.chartLoadedForTest(); }));
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        const QImage image = card.grab().toImage();
        // A person looks at the card when QUORVANE_TEST_PNG_DIR names a folder for it.
        if (const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty())
            image.save(QDir(dir).filePath(
                QStringLiteral("veylor-yesterday-%1.png").arg(theme == Theme::Light ? "light" : "dark")));
        EXPECT_EQ(image.pixelColor(3, 3), kBgCard) << "the card's ground";
        // The thumbnail sits at the right: 200 wide at 600, its middle the chart's green.
        EXPECT_EQ(image.pixelColor(600 - 14 - 100, 40), QColor(0, 200, 0));
        // The chip is filled with the spark colour.
        const QRect chip = card.playChipRect();
        EXPECT_EQ(image.pixelColor(chip.right() - 3, chip.top() + 3), kSpark);
        // Counts pixels that differ from the ground in a strip left of the thumbnail, which begins
        // at 600 - 14 - 200 = 386. This shows that text is there without depending on its glyphs.
        int lineInk = 0;
        for (int x = 14; x < 300; ++x)
            for (int y = 40; y < 90; ++y)
                lineInk += image.pixelColor(x, y) != kBgCard ? 1 : 0;
        EXPECT_GT(lineInk, 200) << "her line is written";
    }
    // The theme applies to the whole process, so it is put back to dark for whatever runs next.
    applyTheme(Theme::Dark);
    card.resize(520, 210);
    const QImage narrow = card.grab().toImage();
    // x = 426 would lie inside a 200 wide thumbnail at the right edge, which would span 306 to
    // 506; bare ground there shows that it was left out.
    EXPECT_EQ(narrow.pixelColor(520 - 14 - 80, 40), kBgCard) << "no thumbnail at 520";
}

// The receipt's date reads in the desk's language with ASCII digits, as every number on screen:
// the locale's long format writes Arabic-Indic digits ("١٧ ديسمبر ٢٠٢٦") on an Arabic desk.
TEST(VeylorYesterdayCardTest, AnArabicDeskWritesTheReceiptsDateInAsciiDigits) {
    // Declared first, so the language goes back to English only after the card is gone.
    const quorvane::i18n_testing::EnglishAfterScope backToEnglish;
    CardService service;
    QSettings().setValue(QStringLiteral("veylor/yesterday_autoplayed"), true);
    setCurrentLocale(QStringLiteral("ar"));
    VeylorYesterdayCard card;
    card.resize(600, 210);
    ASSERT_TRUE(vyWait([&] { return card.completeForTest(); }));
    QStringList painted;
    for (const PaintedRun& r : paintedPage(&card).runs)
        painted << r.text;
    const QString all = painted.join(QLatin1Char('|'));
    // Proves that the date was painted at all; without it the loop below would pass on a page with
    // no digits.
    EXPECT_TRUE(all.contains(QStringLiteral("17")) && all.contains(QStringLiteral("2026"))) << all.toStdString();
    // Digits are caught by value, not by script: U+0661 has the value 1 and fails, while an Arabic
    // letter has no digit value and passes.
    for (const QChar c : all)
        EXPECT_FALSE(c.unicode() > 0x7f && c.digitValue() >= 0) << "a digit of another script in " << all.toStdString();
}

// An Arabic desk reads the card from the right: the header ends at the right edge where an English
// one starts at the left, the chart stands at the left, and the chip (and the click that plays her
// line) at the right.
TEST(VeylorYesterdayCardTest, AnArabicDeskReadsTheCardFromTheRight) {
    const quorvane::i18n_testing::EnglishAfterScope backToEnglish;
    CardService service;
    QSettings().setValue(QStringLiteral("veylor/yesterday_autoplayed"), true);
    // English runs through the same checks, so the mirrored positions are held against the plain
    // ones.
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        // Set before the card is built, so the card is made and painted in that language.
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        VeylorYesterdayCard card;
        card.resize(600, 210);
        ASSERT_TRUE(vyWait([&] { return card.completeForTest() && card.chartLoadedForTest(); }));
        // The header's runs on its line: from 14 px off the edge it is read from.
        double left = 600, right = 0;
        for (const PaintedRun& r : paintedPage(&card).runs)
            if (r.box.center().y() < 30 && !r.text.trimmed().isEmpty()) {
                left = std::min(left, r.box.left());
                right = std::max(right, r.box.right());
            }
        ASSERT_LT(left, right);
        EXPECT_NEAR(arabic ? 600 - right : left, 14, 2) << "header over " << left << " to " << right;
        const QImage image = card.grab().toImage();
        // The middle of a 200 wide thumbnail set 14 from its edge: x = 114 in Arabic, 486 in
        // English.
        const int chartMiddle = arabic ? 14 + 100 : 600 - 14 - 100;
        EXPECT_EQ(image.pixelColor(chartMiddle, 40), QColor(0, 200, 0)) << "the chart at the far side";
        const QRect chip = card.playChipRect();
        // QRect::right() is the last column inside the rectangle, hence the extra 1: a chip ending
        // at column 585 leaves 14 free columns out of 600.
        EXPECT_EQ(arabic ? 600 - 1 - chip.right() : chip.left(), 14);
        EXPECT_EQ(image.pixelColor(chip.right() - 3, chip.top() + 3), kSpark);
    }
}
