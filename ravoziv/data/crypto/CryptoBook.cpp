// Book state of the depth session; see CryptoBook.h.
#include "data/crypto/CryptoBook.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace quorvane {
namespace {

void cbApplySide(QMap<double, double>& side, const cryptodepth::Levels& levels) {
    for (const cryptodepth::Level& l : levels) {
        // A price that could not be read comes out as 0 (or is no number at all): stored, it
        // would sit at the top of the asks as a best offer of 0. No book a venue sends rests at
        // or below 0, so such a level is not the venue's and is left out.
        if (!std::isfinite(l.first) || !(l.first > 0.0))
            continue;
        if (l.second > 0.0 && std::isfinite(l.second))
            side.insert(l.first, l.second);
        else
            side.remove(l.first);
    }
}

QJsonObject cbLevel(double price, double size) { return QJsonObject{{"price", price}, {"size", size}}; }

} // namespace

void CryptoBook::apply(const cryptodepth::Levels& bidLevels, const cryptodepth::Levels& askLevels, bool snapshot,
                       int depth) {
    if (snapshot) {
        bids.clear();
        asks.clear();
    }
    cbApplySide(bids, bidLevels);
    cbApplySide(asks, askLevels);
    const qsizetype keep = qBound(1, depth, kMaxLevels);
    while (bids.size() > keep)
        bids.erase(bids.begin()); // lowest bid is the worst
    while (asks.size() > keep)
        asks.erase(std::prev(asks.end())); // highest ask is the worst
}

QJsonObject CryptoBook::toJson() const {
    QJsonArray b, a;
    int n = 0;
    for (auto it = bids.cend(); it != bids.cbegin() && n < kEmitLevels; ++n) {
        --it;
        b.append(cbLevel(it.key(), it.value()));
    }
    n = 0;
    for (auto it = asks.cbegin(); it != asks.cend() && n < kEmitLevels; ++it, ++n)
        a.append(cbLevel(it.key(), it.value()));
    return QJsonObject{{"bids", b}, {"asks", a}};
}

} // namespace quorvane
