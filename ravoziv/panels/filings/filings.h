// Small helpers the company filings panels share: inclusive rectangles as the painters give
// them, the missing number, the ease-out of their animations and the screenshot-run switch.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "render/RectSpan.h"

class QByteArray;
class QObject;
class QString;
class QTimer;

namespace quorvane::filings {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The rectangle from (x1, y1) to (x2, y2), both corners inside.
using paint::span;

// A JSON number, else NaN.
inline double numberOr(const QJsonValue& v) { return v.isDouble() ? v.toDouble() : kNaN; }

// The ease-out cubic 1 - (1 - x)^3 of x clamped to [0, 1].
inline double easeOut(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return 1.0 - std::pow(1.0 - x, 3.0);
}

// The reply as a JSON object; otherwise nothing, and the error becomes "bad json" (the data
// on hand stays).
std::optional<QJsonObject> replyOrBadJson(const QByteArray& bytes, QString& error);

// Screenshot runs pin the animations.
bool shotRun();

// An entry animation's progress from 0 to 1, read from the (pinnable) clock on a 16 ms timer
// that stops at the end; screenshot runs pin it instead. `changed` runs on every start, pin and
// tick, `finished` once the progress reaches 1.
class Transition {
public:
    Transition(QObject* owner, int durationMs, std::function<void()> changed, std::function<void()> finished = {});

    void start();
    void pin(double progress);
    double progress() const { return m_progress; }
    bool running() const;

private:
    void tick();

    QTimer* m_timer;
    int m_durationMs;
    int64_t m_startMs = 0;
    double m_progress = 1.0;
    std::function<void()> m_changed;
    std::function<void()> m_finished;
};

} // namespace quorvane::filings
