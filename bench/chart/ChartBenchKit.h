// What the chart benchmarks share: a headless application made once, and a minute-bar reply
// of a gently waving market ending at one fixed bar.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane::chartbench {

inline constexpr int64_t kLastStartSec = 1749650400;

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "bench_chart";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        return QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    }();
    (void)app;
}

// The charts the cases make once and share are widgets: they must go while the application
// still exists. Kept in function statics they were destroyed after main returned, after Qt's
// own globals, and crashed the exit; the kit keeps them instead and main releases them, newest
// first, before its application goes.
inline std::vector<std::shared_ptr<void>>& kept() {
    static std::vector<std::shared_ptr<void>> objects;
    return objects;
}

template <class T, class... Args>
T& keep(Args&&... args) {
    auto made = std::make_shared<T>(std::forward<Args>(args)...);
    T& object = *made;
    kept().push_back(std::move(made));
    return object;
}

inline void releaseKept() {
    std::vector<std::shared_ptr<void>>& objects = kept();
    while (!objects.empty())
        objects.pop_back();
}

inline QByteArray minuteBarsPayload(int n) {
    QJsonArray bars;
    double price = 5000;
    for (int i = 0; i < n; ++i) {
        const double open = price;
        price += std::round((std::sin(i * 0.37) * 3 + std::cos(i * 0.11)) * 4) / 4;
        bars.append(QJsonObject{{"time", qint64(kLastStartSec - int64_t(n - 1 - i) * 60)},
                                {"open", open},
                                {"high", std::max(open, price) + 1.5},
                                {"low", std::min(open, price) - 1.5},
                                {"close", price},
                                {"volume", 100.0},
                                {"buy_volume", 55.0},
                                {"sell_volume", 45.0}});
    }
    return QJsonDocument(QJsonObject{{"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

// 2,048 prices between lo and hi, each with three closed depth episodes and an open run ending
// just before nowMs: a dense heat history for the chart's depth overlay.
inline QJsonArray heatSeeds(double lo, double hi, int64_t nowMs) {
    QJsonArray seeds;
    for (int i = 0; i < 2048; ++i) {
        const double p = lo + (hi - lo) * (double(i) + 0.5) / 2048.0;
        for (int e = 0; e < 4; ++e) {
            const int64_t t0 = nowMs - int64_t(4 - e) * 1200000 - (i % 7) * 60000;
            const int64_t t1 = e == 3 ? nowMs - 2000 : t0 + 600000;
            seeds.append(
                QJsonObject{{"p", p}, {"s", 10.0 + (i * 37 + e * 11) % 400}, {"t0", double(t0)}, {"t1", double(t1)}});
        }
    }
    return seeds;
}

} // namespace quorvane::chartbench
