// The readouts the chart's menus open on a bar and on a price, and the fingerprint that names a
// bar in them.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartSeries.h"
#include "chart/readouts/CandleAutopsy.h"
#include "chart/readouts/ChartReadoutDialog.h"
#include "chart/readouts/PriceDossier.h"
#include "engine_bridge/ChartV2Workspace.h"

#include <memory>

namespace quorvane {

// Builds the readout for a bar or a price and runs it modally, showing nothing when the builder
// returns null, and hashes a bar's identity with the caller's parts.
void ChartCanvasV3::showCandleAutopsy(unsigned long index) {
    std::unique_ptr<ChartReadoutDialog> dialog = CandleAutopsy::build(*this, index);
    if (dialog)
        ChartReadoutDialog::runModal(*dialog);
}

void ChartCanvasV3::showPriceDossier(double price) {
    std::unique_ptr<ChartReadoutDialog> dialog = PriceDossier::build(*this, price);
    if (dialog)
        ChartReadoutDialog::runModal(*dialog);
}

quint64 ChartCanvasV3::barFingerprint(unsigned long index, const QList<QString>& parts) const {
    const QuorvaneChartV2HaBar* bars = m_series->rows();
    // 0 stands for no such bar.
    if (!bars || index >= m_series->rowCount())
        return 0;
    // The separators keep parts "AB", "C" distinct from "A", "BC"; the order of the parts counts
    // as well.
    QString text = m_symbol.toUpper() + QLatin1Char('|') + m_timeframe.toUpper() + QLatin1Char('|') +
                   QString::number(qint64(bars[index].time));
    for (const QString& part : parts)
        text += QLatin1Char('|') + part;
    uint64_t hash = 1469598103934665603ULL;
    for (const char byte : text.toUtf8()) {
        // Going through uint8_t stops a non-ASCII byte from being sign-extended into the upper
        // bits. The multiplication wraps at 64 bits.
        hash ^= uint64_t(uint8_t(byte));
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace quorvane
