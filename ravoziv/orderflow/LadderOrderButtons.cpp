// The order strip along a ladder's bottom edge: eight child buttons, their looks and tips, and
// their places in the ladder's width.
#include "orderflow/LadderOrderButtons.h"

#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

#include "core/Translation.h"

namespace quorvane {

namespace {

// Builds eight buttons in a fixed order and places them from left to right along the bottom edge.
// A button's position in that order is its identity: the definitions, the click wiring, the width
// and gap tables and the lookup by index share it, so a reordering has to touch them all. Building
// comes first, since the other calls do nothing, or give null, while the slots are empty. Layout
// then decides which of the buttons after the first two fit, while switching the hedge label
// changes only text and moves nothing.
constexpr const char* kDomNeutralSheet =
    "QPushButton { background:transparent; color:#8a8a92; border:1px solid #26262e; padding:1px 8px; "
    "border-radius:0; font-size:9px; } QPushButton:hover { background:#1a1a22; }";

} // namespace

void LadderOrderButtons::build(QWidget* parent, Actions actions) {
    // One tip serves both Mkt and Lmt, so it is translated once here.
    const QString mktTip = tr_("Ladder clicks place LIMIT orders at the clicked price; BUY/SELL send market. TP/SL "
                               "header chips attach a bracket to every entry.");
    struct Def {
        const char* text;
        const char* sheet;
        const char* sense = nullptr; // the word's meaning here, where it has more than one
    };
    // QT_TR_NOOP only marks a text for the translation tools; the lookup happens in the loop
    // below. Rows without a sense leave it null and take the plain lookup.
    const Def defs[8] = {
        {QT_TR_NOOP("BUY"),
         "QPushButton { background:#0c1320; color:#9ec1ff; border:1px solid #2a5cb0; padding:1px 8px; "
         "border-radius:0; font-size:9px; } QPushButton:hover { background:#13203a; }"},
        {QT_TR_NOOP("SELL"),
         "QPushButton { background:#200c0c; color:#ff9e9e; border:1px solid #a83232; padding:1px 8px; "
         "border-radius:0; font-size:9px; } QPushButton:hover { background:#341414; }"},
        {QT_TR_NOOP("Mkt"), kDomNeutralSheet},
        {QT_TR_NOOP("Lmt"), kDomNeutralSheet},
        {QT_TR_NOOP("Cancel"), kDomNeutralSheet, QT_TR_NOOP("Cancel an order")}, // the working orders
        {QT_TR_NOOP("Flatten"), kDomNeutralSheet},
        {QT_TR_NOOP("Reverse"), kDomNeutralSheet},
        {QT_TR_NOOP("Hedge: Off"), kDomNeutralSheet},
    };
    for (size_t i = 0; i < 8; ++i) {
        const QString text = defs[i].sense
                                 ? trSense(QString::fromLatin1(defs[i].text), QString::fromLatin1(defs[i].sense))
                                 : tr_(defs[i].text);
        // The parent widget owns the button and deletes it; m_buttons keeps plain pointers that
        // must not be deleted here. A second build would add another eight buttons beside the
        // first.
        auto* b = new QPushButton(text, parent);
        b->setStyleSheet(QString::fromLatin1(defs[i].sheet));
        b->setCursor(Qt::PointingHandCursor);
        // Without this a click would take the keyboard focus away from the widget that has it.
        b->setFocusPolicy(Qt::NoFocus);
        m_buttons[i] = b;
    }
    m_buttons[2]->setToolTip(mktTip);
    m_buttons[3]->setToolTip(mktTip);
    m_buttons[4]->setToolTip(tr_("Cancel every working order on this symbol. Click an order chip on the ladder to "
                                 "cancel just that one."));
    m_buttons[7]->setToolTip(
        tr_("Hedging OFF (default): fills NET like a real futures account — a closing fill arms no new bracket, and "
            "the position's TP/SL shrink and cancel as it closes. Prop-firm evals expect this.\nHedging ON: every "
            "click is its own bracketed entry, so opposing working orders can re-fill you both ways around a flat "
            "position.\nAccount-wide switch — it applies to every ladder and ticket."));
    // Each connection holds its own copy of the callback, so it outlives the `actions` argument.
    // Callbacks are invoked with no check for an empty one, so the caller must set all five. With
    // `parent` as context, the connections end when it is destroyed.
    QObject::connect(m_buttons[0], &QPushButton::clicked, parent, [buySell = actions.buySell] { buySell(true); });
    QObject::connect(m_buttons[1], &QPushButton::clicked, parent, [buySell = actions.buySell] { buySell(false); });
    QObject::connect(m_buttons[4], &QPushButton::clicked, parent, actions.cancel);
    QObject::connect(m_buttons[5], &QPushButton::clicked, parent, actions.flatten);
    QObject::connect(m_buttons[6], &QPushButton::clicked, parent, actions.reverse);
    QObject::connect(m_buttons[7], &QPushButton::clicked, parent, actions.hedge);
}

void LadderOrderButtons::layout(int W, int H, bool tradingUi) {
    // build fills all the slots in one run, so the first one stands for the rest.
    if (!m_buttons[0])
        return;
    QFont font = m_buttons[0]->font();
    // Matches the 9px in the style sheets, so the text is measured at the size it is drawn.
    font.setPixelSize(9);
    const QFontMetrics fm(font);
    // Smallest widths in pixels. The 18 added to a measured text is the sheet's padding and border
    // on both sides: 2 × (8 + 1). Hedge is measured with both of its labels, so toggling it needs
    // no new layout.
    static constexpr int kFixed[8] = {56, 56, 40, 40, 52, 52, 60, 64};
    static constexpr int kGap[8] = {0, 4, 10, 4, 10, 4, 4, 4};
    int x = 6;
    // Once one button fails to fit, this stays false and hides all later ones, even a narrower
    // one. With every text inside its fixed width and W = 200, Mkt ends at 172 and fits, Lmt would
    // need 176 + 40 + 6 = 222 and is hidden with the rest.
    bool room = true;
    for (size_t i = 0; i < 8; ++i) {
        x += kGap[i];
        // The fixed widths suit English in a proportional face; the terminal's monospaced face
        // is wider, so every language grows a button to its text rather than clipping it.
        int w = i == 7 ? std::max({kFixed[7], fm.horizontalAdvance(tr_("Hedge: ON")) + 18,
                                   fm.horizontalAdvance(tr_("Hedge: Off")) + 18})
                       : std::max(kFixed[i], fm.horizontalAdvance(m_buttons[i]->text()) + 18);
        // BUY and SELL always stand, sharing a narrow ladder's width; the buttons after them
        // stand while they fit whole and step aside from the right, never cut at the edge.
        if (i < 2)
            w = std::min(w, std::max((W - 6 - kGap[1] - 6) / 2, 24));
        else if (i == 6)
            w = std::min(w, std::max(W - x, 46) - 6);
        // BUY and SELL skip this test, so their visibility is left to setShown. At W = 100 they
        // get (100 - 16) / 2 = 42 pixels each.
        if (i >= 2) {
            room = room && x + w + 6 <= W;
            m_buttons[i]->setVisible(room && tradingUi);
            if (!room)
                continue;
        }
        m_buttons[i]->setGeometry(x, H - 21, w, 18);
        x += w;
    }
}

// Applies no fit test: turning the strip on also shows buttons that layout had hidden for lack of
// room, until layout runs again.
void LadderOrderButtons::setShown(bool on) {
    for (QPushButton* b : m_buttons)
        if (b)
            b->setVisible(on);
}

void LadderOrderButtons::setHedging(bool on) {
    if (m_buttons[7])
        m_buttons[7]->setText(on ? tr_("Hedge: ON") : tr_("Hedge: Off"));
}

QPushButton* LadderOrderButtons::at(int index) const {
    return (index >= 0 && index < kCount) ? m_buttons[static_cast<size_t>(index)] : nullptr;
}

} // namespace quorvane
