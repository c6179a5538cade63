// One round trip of the automated desk: where it came from, how it went and its journal note.
#pragma once

#include <QString>

#include <cstdint>

class QJsonObject;

namespace quorvane {

struct DeskTrade {
    int64_t seq = 0;
    QString date;
    QString session;
    QString leg;
    QString levelKey;
    QString label;
    double levelPx = 0.0;
    bool isLong = true;
    int qty = 1;
    double entryPx = 0.0;
    int64_t entryAt = 0;
    double exitPx = 0.0;
    int64_t exitAt = 0; // 0 while the trade is open
    double pts = 0.0;
    double usd = 0.0;
    double stopPx = 0.0;
    double targetPx = 0.0; // the bracket armed at entry; 0 in records written before it was kept
    double slipPts = 0.0;
    QString result;
    QString note;

    bool open() const { return exitAt == 0; }
    QJsonObject toJson() const;
    static DeskTrade fromJson(const QJsonObject& object);
};

} // namespace quorvane
