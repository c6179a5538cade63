// What the backtest window's tests share: a pinned clock (2026-04-01 12:00 UTC, so the date
// editors open on 2026-01-01 to 2026-04-01), a sandbox pointing the window at a loopback
// service, replies built from a request's terms, and the window's controls by name.
#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <functional>

#include "HttpService.h"
#include "Sandbox.h"
#include "panels/backtest/BacktestResultBus.h"
#include "panels/backtest/BacktestWindow.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"

namespace quorvane::backtest_test {

inline constexpr int64_t kPinnedNow = 1775044800000; // 2026-04-01 12:00 UTC

inline void resetResultBus() {
    BacktestResultBus& bus = BacktestResultBus::instance();
    bus.last = BacktestRunSnapshot{};
    bus.hasResult = false;
    bus.running = false;
    bus.runningSymbol.clear();
    bus.lastError.clear();
}

// The world of one window test: sandbox, pinned clock, no sign-in, an empty bus.
struct WindowWorld {
    testkit::Sandbox sandbox;
    explicit WindowWorld(const QString& backend) {
        fixedNowMsRef() = kPinnedNow;
        sandbox.setEnv("QUORVANE_BACKEND_URL", backend.toUtf8());
        setCurrentAuthToken({});
        resetResultBus();
    }
    ~WindowWorld() {
        fixedNowMsRef() = 0;
        setCurrentAuthToken({});
        resetResultBus();
    }
};

// A scripted service: every "/api/backtest/run" request is kept and answered by `answer`.
struct ScriptedService {
    testkit::HttpService http;
    std::function<testkit::HttpReply(const QJsonObject& request)> answer;
    ScriptedService() {
        http.start();
        http.setHandler(QStringLiteral("/api/backtest/run"), [this](const testkit::HttpRequestRecord& r) {
            return answer(QJsonDocument::fromJson(r.body).object());
        });
    }
    QList<QJsonObject> bodies() const {
        QList<QJsonObject> out;
        for (const testkit::HttpRequestRecord& r : http.requestsFor(QStringLiteral("/api/backtest/run")))
            out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
};

// A 200 reply with a summary and a curve that ends at `returnPct`.
inline testkit::HttpReply resultReply(double returnPct, int trades = 4, double initial = 100000) {
    const double final_ = initial * (1 + returnPct / 100.0);
    QJsonArray values;
    for (int i = 0; i <= 10; ++i)
        values.append(initial + (final_ - initial) * i / 10.0 + (i % 2 ? 50 : 0));
    const QJsonObject body{
        {"errors", QJsonArray{}},
        {"summary", QJsonObject{{"initial_equity", initial},
                                {"final_equity", final_},
                                {"total_return_pct", returnPct},
                                {"n_trades", trades},
                                {"win_rate", 0.5},
                                {"max_drawdown_pct", -2.5},
                                {"sharpe", 1.25},
                                {"sortino", 1.5},
                                {"profit_factor", 1.8},
                                {"expectancy", (final_ - initial) / std::max(1, trades)}}},
        {"equity_curve", QJsonObject{{"values", values}}},
        {"trades",
         QJsonArray{QJsonObject{{"pnl", 120.0}, {"bars_held", 3}}, QJsonObject{{"pnl", -20.0}, {"bars_held", 5}}}},
    };
    return testkit::HttpReply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

template <typename T>
T* child(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline bool waitIdle(const BacktestWindow& window, int timeoutMs = 30000) {
    return QTest::qWaitFor([&] { return !window.busy(); }, timeoutMs);
}

inline QString cell(QWidget& window, int row, int column) {
    const QTableWidgetItem* item = child<QTableWidget>(window, "statsTable")->item(row, column);
    return item ? item->text() : QString();
}

// Pixels of the canvas within `tolerance` (sum of channel differences) of a colour.
inline int canvasPixelsNear(QWidget& window, const QColor& colour, int tolerance = 60) {
    const QImage image = child<QLabel>(window, "equityLabel")->pixmap().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                    std::abs(p.blue() - colour.blue()) <=
                tolerance)
                ++n;
        }
    return n;
}

inline const QColor kCurveBlue{0x3b, 0x82, 0xf6};
inline const QColor kCurveRed{0xef, 0x44, 0x44};

} // namespace quorvane::backtest_test
