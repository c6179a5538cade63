// The ladder's order routing seam on the main window's side. Until a broker session or the
// paper engine routes orders, every request a ladder emits is answered honestly: one warning
// that nothing was sent, and the arm chip flashes. Routing later replaces only the answer.
#pragma once

#include <QString>

namespace quorvane {

class DomV2Window;
class MainShellWindow;

// The text every unrouted order request answers with.
QString domNoRouteMessage();

// Connects every order, arm, quantity, alert and session signal of the ladder and
// sets its trade-mode label ("NO BROKER" while nothing routes), lockout and hedging state.
void wireDomTrading(MainShellWindow& window, DomV2Window* dom);

} // namespace quorvane
