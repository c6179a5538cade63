// UI preferences kept in the default settings store, and small text helpers for quantities
// and money that every display formats the same way.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

// Replaces a hidden amount: two en dashes.
extern const QString kMaskedMoneyGlyph;

bool minimalMode();
bool streamLiveLabelPref();
bool hideTradeModeLabels();
// Whether paper results are captioned as live for a stream capture: set by the window from the
// signed-in admin's "ui/stream_live_label" preference, false for everyone else.
bool& captureLabelActiveRef();
void setHideTradeModeLabels(bool hide);
QString maskedMoney(const QString& text);
QString sizeStr(double q);
// The index marquee's symbols, "prefs/marquee_symbols" (comma-separated, default
// "ES,NQ,RTY,YM,BTC,VIX"), trimmed and upper-cased, blanks dropped, in their stored order.
QStringList marqueeSymbolsPref();
QString appResourceDir();

} // namespace quorvane
