// Readers of the shared UI preferences and the quantity and money text helpers.
#include "core/UiPreferences.h"

#include "core/LiveSettings.h"
#include "core/PreferenceReaders.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <cmath>

namespace quorvane {

const QString kMaskedMoneyGlyph = QStringLiteral("\u2013\u2013");

// Asked on every squawk line and many paints: through the long-lived reader.
bool minimalMode() { return livesettings::flag(QStringLiteral("ui/minimal_mode"), false); }

QStringList marqueeSymbolsPref() { return prefs::marqueeSymbols(); }

bool& captureLabelActiveRef() {
    static bool active = false;
    return active;
}

bool streamLiveLabelPref() { return QSettings().value(QStringLiteral("ui/stream_live_label"), false).toBool(); }

bool hideTradeModeLabels() { return livesettings::flag(QStringLiteral("ui/hide_trade_mode_labels"), false); }

void setHideTradeModeLabels(bool hide) { QSettings().setValue(QStringLiteral("ui/hide_trade_mode_labels"), hide); }

QString maskedMoney(const QString& text) { return hideTradeModeLabels() ? kMaskedMoneyGlyph : text; }

QString sizeStr(double q) {
    if (!std::isfinite(q))
        return {};
    const double rounded = std::round(q);
    // Whole numbers are written from the double itself: no integer conversion, so values
    // beyond 64 bits stay exact in text.
    if (std::fabs(q - rounded) < 1e-9)
        return rounded == 0.0 ? QStringLiteral("0") : QString::number(rounded, 'f', 0);
    QString text = QString::number(q, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative quantity rounds to "-0" at six decimals; it is shown as zero.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString appResourceDir() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
}

} // namespace quorvane
