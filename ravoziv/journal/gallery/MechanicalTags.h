// The behaviour a closed round trip proves from its numbers alone ("Gave it back", "At my
// level", "Into the wall", "Chased"), and the store-side half of tagging a trade with it.
#pragma once

#include <QList>
#include <QStringList>
#include <QtGlobal>

namespace quorvane {

struct RoundTripTrade;
class TradeStore;

// Names that apply, in that order, each at most once. `walls`: gamma level prices of the
// symbol; `levels`: the trader's own level prices; `tick`: the symbol's tick size. Pure.
QStringList computeMechanicalTags(const RoundTripTrade& trade, const QList<double>& walls, const QList<double>& levels,
                                  double tick);

// Tags a stored closed trade of a real account (not "SIM", nothing of a replay) with what
// computeMechanicalTags proves, making each context tag on first use; never removes a tag.
// Returns the names added to the trade.
QStringList applyMechanicalTags(TradeStore& store, qint64 tradeId, const QList<double>& walls,
                                const QList<double>& levels, double tick);

} // namespace quorvane
