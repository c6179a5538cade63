// What the rates panels' tests share: a pinned clock, the dark theme, no request ever leaving
// the panel (each asks at construction), and documents built from JSON objects.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

#include "Sandbox.h"
#include "core/Theme.h"
#include "selftest/FixedClock.h"

namespace quorvane::ratestest {

constexpr int64_t kNowMs = 1786536000000; // 2026-08-12 12:00:00 UTC, a Wednesday

class RatesPanel : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
        applyTheme(Theme::Dark);
        fixedNowMsRef() = kNowMs;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    testkit::Sandbox sandbox;
};

inline QByteArray doc(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

inline bool sameColour(const QColor& a, const QColor& b) { return a.rgb() == b.rgb(); }

inline bool nearColour(QRgb px, const QColor& c, int tol = 24) {
    return std::abs(qRed(px) - c.red()) + std::abs(qGreen(px) - c.green()) + std::abs(qBlue(px) - c.blue()) <= tol;
}

} // namespace quorvane::ratestest
