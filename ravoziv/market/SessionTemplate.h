// The built-in trading-session templates (exchange zone, regular hours, study day start) and
// the rule that picks one for a symbol. Static data; holders keep a pointer and never own it.
#pragma once

#include <QString>

#include <cstdint>

namespace quorvane {

enum class SessionZone : int32_t { NewYork = 0, CentralEurope = 1, Utc = 2 };

struct SessionTemplate {
    SessionZone zone;
    int32_t openMinute;       // after local midnight
    int32_t closeMinute;      // exclusive
    int32_t sessionResetHour; // UTC hour at which a trading day begins for session studies
    bool allDay;
};

inline constexpr SessionTemplate kUsEquity{SessionZone::NewYork, 570, 960, 0, false};
inline constexpr SessionTemplate kUsFutures{SessionZone::NewYork, 570, 960, 22, false};
inline constexpr SessionTemplate kEurex{SessionZone::CentralEurope, 540, 1050, 23, false};
inline constexpr SessionTemplate kCrypto{SessionZone::Utc, 0, 1440, 0, true};

// Never null: crypto, then Eurex, then futures contracts, else US equities.
const SessionTemplate* sessionTemplateForSymbol(const QString& symbol);

} // namespace quorvane
