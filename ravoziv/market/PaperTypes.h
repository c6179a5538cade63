// The working orders and the position of one symbol as the order router reports them to
// the views that draw them (the depth ladder). Plain values.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace quorvane {

struct PaperOrder {
    uint64_t id = 0;
    bool buy = true;
    int quantity = 0;
    double price = 0.0;
    QString kind; // "MKT", "LMT" or "STP"
    uint64_t bracketGroupId = 0;
    bool bracketChild = false;
};

struct PaperPosition {
    int quantity = 0; // signed: long above 0
    double averagePrice = 0.0;
    double markPrice = 0.0; // last print applied to the position; 0 until one arrives
};

} // namespace quorvane
