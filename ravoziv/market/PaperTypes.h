// The working orders and the position of one symbol as the paper book keeps them and as the
// order router reports them to the views that draw them (the depth ladder). Plain values.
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
    QString symbol;             // the book key it rests under
    double tick = 0.0;          // tick it was placed with; snaps modified prices
    double volumeAtPrice = 0.0; // printed at its limit since placed or moved (queue-aware fills only)
    bool sawPrint = false;      // a print has been weighed against it since it was placed
    int64_t placedMs = 0;       // when the book took it, ms since the epoch; 0 when not known
    bool closing = false;       // a flatten's market order: the intent to be flat outlives a restart
};

struct PaperPosition {
    int quantity = 0; // signed: long above 0
    double averagePrice = 0.0;
    double markPrice = 0.0; // last print applied to the position; 0 until one arrives
    int64_t lastMs = 0;     // when the mark was last confirmed by a print or set by a fill
    double realized = 0.0;  // closed result in price points times quantity

    // A crude contract marks below zero (CL printed -37.63), so "has a mark" is "not 0": only
    // markets that trade below zero ever get a negative one.
    bool hasMark() const { return markPrice != 0; }
};

} // namespace quorvane
