// The ladder's order ticket: whether it is armed or held by the daily-loss lockout, whether its
// trading controls show at all, the quantity and the bracket (take profit, stop loss, mode and
// the template they came from), hedging, and the trade mode its header names.
#pragma once

#include <QString>

#include <utility>

namespace quorvane {

class LadderOrderTicket {
public:
    static constexpr int kTemplateCount = 10;
    // The quantity of preset slot 1..5.
    static int presetQty(int slot);
    // The bracket template's menu text, untranslated.
    static const char* templateName(int index);

    bool armed() const { return m_armed; }
    bool lockedOut() const { return m_lockedOut; }
    bool uiEnabled() const { return m_uiEnabled; }
    int qty() const { return m_qty; }
    int tpTicks() const { return m_tpTicks; }
    int slTicks() const { return m_slTicks; }
    int bracketMode() const { return m_bracketMode; }
    int templateIndex() const { return m_templateIndex; } // -1 once a tick count was set by hand
    bool hedgingAllowed() const { return m_hedgingAllowed; }
    const QString& modeLabel() const { return m_modeLabel; }

    // The new arm state.
    bool toggleArmed() { return m_armed = !m_armed; }
    // Whether it was armed.
    bool disarm() { return std::exchange(m_armed, false); }
    // Each false when nothing changed.
    bool setLockedOut(bool on);
    bool setUiEnabled(bool on);
    bool setQty(int qty);
    bool setModeLabel(const QString& mode); // an empty label changes nothing
    void setHedgingAllowed(bool on) { m_hedgingAllowed = on; }
    // A shown ladder's quantity is at least 1 and within the cap.
    void clampQty(int cap);
    // The next quantity of the preset ladder under the cap after the current one.
    int nextPresetQty(int cap) const;

    // Takes template `index` (0..9) and returns the quantity it asks for (0: keep the current).
    int applyTemplate(int index);
    void cycleTemplate();
    // A click on the take-profit (tp) or stop-loss chip: the next preset tick count, 0 after 40.
    void stepBracket(bool tp);
    // A wheel turn on the chip: one tick up or down, within 0..80.
    void nudgeBracket(bool tp, int dy);

private:
    bool m_armed = false;
    bool m_lockedOut = false;
    bool m_uiEnabled = true;
    int m_qty = 1;
    int m_tpTicks = 0;
    int m_slTicks = 0;
    int m_bracketMode = 0;
    int m_templateIndex = 0;
    bool m_hedgingAllowed = false;
    QString m_modeLabel = QStringLiteral("PAPER");
};

} // namespace quorvane
