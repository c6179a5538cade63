// Tape and depth bodies for the replay tests, in the service's form.
#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace replaytest {

// An aggregate, so a test can give just the time, in microseconds, and take the defaults. A null
// `side` leaves the key out of the JSON.
struct Print {
    int64_t tUs;
    double p = 100.0;
    double s = 1.0;
    const char* side = "b";
};

// Prints are written in the order given, unsorted. Prices and sizes keep six significant digits,
// the default of QByteArray::number, so 12345.67 would come out as 12345.7.
inline QByteArray tapeJson(int64_t fromMs, int64_t toMs, const QList<Print>& prints, bool truncated = false) {
    QByteArray ticks;
    for (const Print& t : prints) {
        // The comma goes before each entry but the first, as JSON allows none at the end; an empty
        // list gives a valid empty array.
        if (!ticks.isEmpty())
            ticks += ',';
        ticks += "{\"t\":" + QByteArray::number(t.tUs) + ",\"p\":" + QByteArray::number(t.p) +
                 ",\"s\":" + QByteArray::number(t.s);
        if (t.side)
            ticks += ",\"side\":\"" + QByteArray(t.side) + "\"";
        ticks += '}';
    }
    return "{\"from\":" + QByteArray::number(fromMs) + ",\"to\":" + QByteArray::number(toMs) +
           ",\"truncated\":" + (truncated ? "true" : "false") + ",\"clamped\":false,\"ticks\":[" + ticks + "]}";
}

// One book per time (ms), each with one bid level.
inline QByteArray depthJson(const QList<int64_t>& timesMs) {
    QByteArray snaps;
    for (int64_t t : timesMs) {
        if (!snaps.isEmpty())
            snaps += ',';
        snaps += "{\"t\":" + QByteArray::number(t) + ",\"bids\":[[100,5]],\"asks\":[]}";
    }
    return "{\"snapshots\":[" + snaps + "],\"truncated\":false}";
}

} // namespace replaytest
