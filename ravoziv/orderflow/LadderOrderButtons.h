// The order strip along a ladder's bottom edge: BUY, SELL, Mkt, Lmt, Cancel, Flatten, Reverse and
// the hedging switch, each a child button that calls back into the ladder's order entry. It
// lays itself out in the ladder's width, grows each button to its text in every language and
// lets the buttons after BUY and SELL step aside from the right rather than be cut.
#pragma once

#include <array>
#include <functional>

class QPushButton;
class QWidget;

namespace quorvane {

class LadderOrderButtons {
public:
    // What a click asks of the ladder.
    struct Actions {
        std::function<void(bool buy)> buySell;
        std::function<void()> cancel;
        std::function<void()> flatten;
        std::function<void()> reverse;
        std::function<void()> hedge;
    };
    static constexpr int kCount = 8;

    void build(QWidget* parent, Actions actions);
    // Places the buttons along the bottom of a `width` × `height` ladder; the buttons after BUY
    // and SELL show only while they fit and the trading controls are on.
    void layout(int width, int height, bool tradingUi);
    void setShown(bool on);
    void setHedging(bool on);
    // BUY, SELL, Mkt, Lmt, Cancel, Flatten, Reverse, Hedge; null out of range or before build.
    QPushButton* at(int index) const;

private:
    std::array<QPushButton*, kCount> m_buttons{};
};

} // namespace quorvane
