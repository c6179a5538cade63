// The voice assistant's fixed tool vocabulary (the grammar that forces one JSON tool call, the
// prompt block) and the composers that turn the trader's own data into one spoken answer: the
// economic calendar, the dealer-gamma fact block, the paper book and one position. Pure.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "market/GexLevel.h"
#include "market/MoneyByCurrency.h"

namespace quorvane {

struct VoiceCalEvent {
    QString title;
    qint64 timeMs = 0;
};

struct VoiceGammaSnapshot {
    QList<RavozivGexLevel> levels;
    QString regime;
    double zeroDtePct = -1;
    double spot = 0;
    bool marketClosed = false;
    double dataAgeMinutes = -1;
};

struct VoiceBookLeg {
    QString symbol;
    int qty = 0;
    double avgPrice = 0;
    double openPnl = 0;
};

// A result kept by currency (a euro contract's P&L stays euros; no rate is guessed for the spoken
// book).
using VoiceMoney = MoneyByCurrency;

namespace voicetools {

QStringList toolIds();
QStringList metricIds();
QString metricCsv();
bool isKnownTool(const QString& id);
QString buildGrammar();
QString actToolPromptBlock();
QString composeCalendarLine(QList<VoiceCalEvent> events, qint64 nowMs);
QString composeGammaReadContext(const QString& symbol, const VoiceGammaSnapshot& snapshot);
QString composeMyBookLine(const QList<VoiceBookLeg>& legs, double openPnl, double realizedToday, int tradesToday,
                          bool liveBrokerPositionOpen);
QString composeMyBookLine(const QList<VoiceBookLeg>& legs, const VoiceMoney& openPnl, const VoiceMoney& realizedToday,
                          int tradesToday, bool liveBrokerPositionOpen);
QString composeMyPositionLine(const QString& symbol, const QList<VoiceBookLeg>& legs, double openPnl);
QString composeMyPositionLine(const QString& symbol, const QList<VoiceBookLeg>& legs, const VoiceMoney& openPnl);
QString spokenDollars(double amount);
// The dollars, then each other currency in its own words ("down 40 dollars, up 190 euros"); the
// dollars are left out when only another currency holds an amount.
QString spokenMoney(const VoiceMoney& money);
// A price as the fact blocks write it: two decimals, then trailing zeros and point dropped
// (5300.00 -> "5300", 5300.50 -> "5300.5").
QString priceStr(double value);
QString spokenMinutes(qint64 minutes);
QString spokenLeg(const VoiceBookLeg& leg);

} // namespace voicetools

} // namespace quorvane
