// Fuzzes the replies the rule-based scanner, the breadth panel and the replay board read, each
// handed the same body as its fetcher would: the scanner's movers and batch-quote replies (one
// scanner per universe), breadth's screener and headline-index replies, and the replay board's
// prints windows (a board with a session of three names loaded). The board's print reader never
// lets a row index outside its names through, its names stay three and its fetched-to mark stays
// inside the session. Whatever the bytes, the scanner's status is
// one of its words and its filter hides no row; breadth's bands count its lists, its distances
// stay in the list window and in order, its eleven sector cells stay eleven, and its index strip
// holds the five headline names at most once each, in order. Both paint without a crash, and no
// figure they paint reads "nan" or "inf".
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "panels/scanners/BreadthScannerWindow.h"
#include "panels/scanners/MarketMonitorWindow.h"
#include "panels/scanners/ScannerModel.h"
#include "panels/scanners/ScannerWindow.h"
#include "../painted_figures.h"

using namespace quorvane;

namespace {

void scannerCheck(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "scanner_replies: %s\n", what);
        std::abort();
    }
}

struct ScannerReplyWorld {
    int argc = 1;
    char name[16] = "scanner_replies";
    char* argv[2] = {name, nullptr};
    QTemporaryDir home;
    QApplication* app = nullptr;
    ScannerWindow* movers = nullptr;
    ScannerWindow* watchlist = nullptr;
    BreadthScannerWindow* breadth = nullptr;
    MarketMonitorWindow* monitor = nullptr;

    ScannerReplyWorld() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Only the bytes given are read; the scanners' settings stay in a throw-away place, of
        // this run alone: the test-mode folder lies under the home folder, which every run of
        // this target on the machine shares.
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        scannerCheck(home.isValid() && qputenv("HOME", QFile::encodeName(home.path())), "no scratch home folder");
        QStandardPaths::setTestModeEnabled(true);
        app = new QApplication(argc, argv);
        movers = new ScannerWindow(nullptr);
        watchlist = new ScannerWindow(nullptr);
        const int index = watchlist->universeBox()->findData(1);
        scannerCheck(index >= 0, "no watchlist universe");
        watchlist->universeBox()->setCurrentIndex(index);
        breadth = new BreadthScannerWindow(nullptr);
        monitor = new MarketMonitorWindow(nullptr);
        monitor->onFetched(R"({"sessions":["20260305"]})");
        monitor->onFetched(R"({"sessionStartNs":"1772721000000000000","durationMs":1000000,)"
                           R"("symbols":[{"s":"AAA","open":10},{"s":"BBB"},{"s":"CCC","open":5}]})");
        scannerCheck(monitor->loaded(), "the replay board did not load its session");
        monitor->replayTimer()->stop();
        for (QWidget* w :
             {static_cast<QWidget*>(movers), static_cast<QWidget*>(watchlist), static_cast<QWidget*>(breadth)})
            w->resize(720, 420);
    }
};

ScannerReplyWorld& world() {
    static ScannerReplyWorld w;
    return w;
}

void checkScanner(ScannerWindow& scanner) {
    const QString status = scanner.statusLabel()->text();
    scannerCheck(status.isEmpty() || status.startsWith(QStringLiteral("STALE \u2014 ")) ||
                     status == QLatin1String("no movers in this reply") ||
                     status == QLatin1String("no quotes for these symbols") ||
                     status == QStringLiteral("watchlist is empty \u2014 add symbols in Watchlist"),
                 "scanner status");
    ScannerModel* model = scanner.model();
    scannerCheck(scanner.proxy()->rowCount() == model->rowCount(), "the conditions hid a row");
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            for (const int role : {int(Qt::DisplayRole), int(Qt::ForegroundRole), 256})
                model->data(model->index(row, column), role);
    scanner.grab();
    paintsOnlyNumbers(&scanner, "scanner_replies");
}

void checkMonitor(MarketMonitorWindow& m, const QByteArray& body) {
    scannerCheck(m.rows().size() == 3, "the session's names changed");
    scannerCheck(m.fetchedTo() >= 0 && m.fetchedTo() <= m.durationMs(), "a fetched-to mark outside the session");
    const QJsonArray prints = QJsonDocument::fromJson(body).object().value(QLatin1String("prints")).toArray();
    for (const QJsonValue& entry : prints)
        if (const auto print = MarketMonitorWindow::readPrint(entry, 3))
            scannerCheck(print->row >= 0 && print->row < 3 && print->price > 0 && std::isfinite(print->price) &&
                             print->size >= 0,
                         "a print let through out of range");
    m.grab();
    paintsOnlyNumbers(&m, "scanner_replies");
}

void checkBreadth(BreadthScannerWindow& b) {
    const auto counted = [](const std::array<int, 4>& bands) { return bands[0] + bands[1] + bands[2] + bands[3]; };
    scannerCheck(counted(b.highBands()) == int(b.nearHighs().size()), "high bands do not count the list");
    scannerCheck(counted(b.lowBands()) == int(b.nearLows().size()), "low bands do not count the list");
    for (const auto* list : {&b.nearHighs(), &b.nearLows()}) {
        double last = 0;
        for (const BreadthScannerWindow::Stock& s : *list) {
            scannerCheck(std::isfinite(s.distance) && s.distance >= 0 && s.distance <= 0.1 + 1e-12,
                         "a distance outside the list window");
            scannerCheck(s.distance >= last, "a list out of order");
            scannerCheck(!s.symbol.isEmpty(), "a stock without a symbol");
            last = s.distance;
        }
    }
    scannerCheck(b.sectors().empty() || b.sectors().size() == 11, "the eleven sectors");
    int highs = 0, lows = 0;
    for (const BreadthScannerWindow::SectorBreadth& s : b.sectors()) {
        highs += s.highs;
        lows += s.lows;
    }
    scannerCheck(highs <= int(b.nearHighs().size()) && lows <= int(b.nearLows().size()), "sector nets over count");
    static const char* const kStrip[] = {"SPX", "NDX", "RUT", "VIX", "DXY"};
    int next = 0;
    for (const BreadthScannerWindow::Idx& idx : b.indices()) {
        while (next < 5 && idx.symbol != QLatin1String(kStrip[next]))
            ++next;
        scannerCheck(next < 5, "an index strip out of order, repeated or unknown");
        ++next;
    }
    scannerCheck(!b.status().isEmpty(), "breadth without a status");
    b.grab();
    paintsOnlyNumbers(&b, "scanner_replies");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    ScannerReplyWorld& w = world();
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    QMetaObject::invokeMethod(w.movers, "onMoversFetched", Qt::DirectConnection, Q_ARG(QByteArray, body));
    QMetaObject::invokeMethod(w.watchlist, "onQuotesFetched", Qt::DirectConnection, Q_ARG(QByteArray, body));
    QMetaObject::invokeMethod(w.breadth, "onScreenerFetched", Qt::DirectConnection, Q_ARG(QByteArray, body));
    QMetaObject::invokeMethod(w.breadth, "onIndicesFetched", Qt::DirectConnection, Q_ARG(QByteArray, body));
    w.monitor->onFetched(body);
    checkScanner(*w.movers);
    checkScanner(*w.watchlist);
    checkBreadth(*w.breadth);
    checkMonitor(*w.monitor, body);
    return 0;
}
