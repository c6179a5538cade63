// Shared set-up of the desk's driver tests: a sandbox, a pinned New York clock that the desk,
// its paper book and the window all read, and the desk's own real paper book.
#pragma once

#include <QSignalSpy>
#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "market/SessionClock.h"
#include "selftest/FixedClock.h"
#include "trading/autodesk/AutoDesk.h"
#include "trading/paper/PaperTradingEngine.h"

namespace quorvane::autodesktest {

// Milliseconds since the epoch of a New York wall-clock time.
inline int64_t nyMs(int y, int mo, int d, int h, int mi, int s = 0) {
    using namespace std::chrono;
    const int64_t local =
        sys_days(year_month_day(year(y), month(unsigned(mo)), day(unsigned(d)))).time_since_epoch().count() * 86400LL +
        h * 3600 + mi * 60 + s;
    const int64_t utc = local - easternOffsetSec(local + 5 * 3600);
    return utc * 1000;
}

inline DeskLevel level(const char* key, const char* label, double price, bool buy) {
    return DeskLevel{QString::fromLatin1(key), QString::fromLatin1(label), price, buy};
}

class DeskFixture : public ::testing::Test {
protected:
    void SetUp() override { setNow(nyMs(2026, 9, 8, 9, 31)); }
    void TearDown() override {
        desk.reset();
        book.reset();
        fixedNowMsRef() = 0;
    }

    void setNow(int64_t ms) {
        now = ms;
        fixedNowMsRef() = ms;
    }
    QString statePath() const { return sandbox.path(QStringLiteral("autodesk.json")); }
    QString bookPath() const { return sandbox.path(QStringLiteral("paper_state/autodesk.json")); }

    // A desk over the sandbox's state file on the pinned clock, its log recorded.
    AutoDesk& makeDesk() {
        desk.reset();
        AutoDeskHooks hooks;
        hooks.clock = [this] { return now; };
        hooks.stateFile = statePath();
        desk = std::make_unique<AutoDesk>(nullptr, hooks);
        desk->timer.stop();
        QObject::connect(desk.get(), &AutoDesk::logLine, desk.get(), [this](const QString& l) { log << l; });
        QObject::connect(desk.get(), &AutoDesk::speak, desk.get(), [this](const QString& l) { spoken << l; });
        return *desk;
    }
    PaperTradingEngine& makeBook() {
        book.reset();
        book = std::make_unique<PaperTradingEngine>();
        book->enablePersistenceAt(bookPath());
        return *book;
    }
    // Feeds one print to the book first (its fills), then to the desk, as the wiring does.
    void print(double price, const QString& symbol = QStringLiteral("ES")) {
        if (book)
            book->onLiveTrade(symbol, price);
        desk->onPrint(symbol, price);
    }
    bool logged(const QString& part) const {
        for (const QString& l : log)
            if (l.contains(part))
                return true;
        return false;
    }

    testkit::Sandbox sandbox;
    int64_t now = 0;
    std::unique_ptr<PaperTradingEngine> book;
    std::unique_ptr<AutoDesk> desk;
    QStringList log;
    QStringList spoken;
};

} // namespace quorvane::autodesktest
