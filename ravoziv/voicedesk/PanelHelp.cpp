// The panel help; see PanelHelp.h.
#include "voicedesk/PanelHelp.h"

#include "core/ShownRect.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/docks/TitleBarActions.h"
#include "voice/KnowledgeDatabank.h"
#include "voice/SquawkEngine.h"

#include <DockWidget.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr char kHelpInstalled[] = "quorvane_help_btn_installed";

// Built on first use and empty until setPanelSpotlight fills it, so users have to test it before
// calling.
PanelSpotlight& panelSpotlightSlot() {
    static PanelSpotlight spotlight;
    return spotlight;
}

// Exact dock names whose key is not simply the name without its suffix: "time-and-sales-panel"
// would otherwise come out as "time-and-sales" instead of "tape".
const QHash<QString, QString>& helpKeyTable() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("dom-v2-panel"), QStringLiteral("dom-v2")},
        {QStringLiteral("footprint-v2-panel"), QStringLiteral("footprint")},
        {QStringLiteral("options-chain-panel"), QStringLiteral("optionsChain")},
        {QStringLiteral("time-and-sales-panel"), QStringLiteral("tape")},
        {QStringLiteral("vol-term-panel"), QStringLiteral("volTerm")},
        {QStringLiteral("yield-curve-panel"), QStringLiteral("yieldCurve")},
        {QStringLiteral("market-internals-panel"), QStringLiteral("internals")},
        {QStringLiteral("breadth-scanner-panel"), QStringLiteral("breadth")},
        {QStringLiteral("deribit-options-panel"), QStringLiteral("deribitOptions")},
        {QStringLiteral("crypto-oi-panel"), QStringLiteral("cryptoOi")},
        {QStringLiteral("macro-dashboard-panel"), QStringLiteral("macro")},
        {QStringLiteral("net-liquidity-panel"), QStringLiteral("netLiquidity")},
        {QStringLiteral("engine-ffi-diagnostics"), QStringLiteral("engine-diagnostics")},
        {QStringLiteral("chartGrid"), QStringLiteral("chart-grid")},
    };
    return table;
}

// Numbered instances, tried in this order.
constexpr struct {
    const char* prefix;
    const char* key;
} kPrefixToPanelKey[] = {
    {"domV2#", "dom-v2"},
    {"chartV3extra#", "chart"},
    {"gameFilm#", "replay"},
    {"scanner-", "movers-scanner"},
};

QIcon helpQuestionIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(kTextMuted);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("?"));
    // Painting has to end before the icon takes its copy of the pixmap.
    p.end();
    return QIcon(pixmap);
}

// Plain pointers into one popover; the frame belongs to the window and the labels to the frame, so
// nothing here is freed by the holder.
struct HelpPopover {
    QFrame* frame;
    QLabel* title;
    QLabel* body;
    QLabel* trap;
};

// Each window has one popover, built at the first request and found again by its object name
// afterwards. Its labels therefore still carry the previous panel's text, and the caller has to
// set every one of them, the trap's visibility included.
HelpPopover helpPopoverOf(ShellHost& window) {
    auto* frame = window.findChild<QFrame*>(QStringLiteral("panelHelpPopover"), Qt::FindDirectChildrenOnly);
    if (!frame) {
        frame = new QFrame(&window, Qt::Popup | Qt::FramelessWindowHint);
        frame->setObjectName(QStringLiteral("panelHelpPopover"));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(7);
        // These names are used three times: to create the labels, to find them again and as
        // selectors in the style sheet. A rename has to reach all three, or the lookup gives null.
        for (const char* name : {"panelHelpPopoverTitle", "panelHelpPopoverBody", "panelHelpPopoverTrap"}) {
            auto* label = new QLabel(frame);
            label->setObjectName(QString::fromLatin1(name));
            layout->addWidget(label);
        }
        frame->findChild<QLabel*>(QStringLiteral("panelHelpPopoverBody"))->setWordWrap(true);
        QLabel* trap = frame->findChild<QLabel*>(QStringLiteral("panelHelpPopoverTrap"));
        trap->setWordWrap(true);
        trap->hide();
        frame->setStyleSheet(
            QStringLiteral("#panelHelpPopover{background:#0a0a0c;border:1px solid #2a2a32;border-radius:0;}"
                           "#panelHelpPopoverTitle{color:#ff6b35;font-weight:700;font-size:12px;letter-spacing:0.5px;}"
                           "#panelHelpPopoverBody{color:#d0d0d0;font-size:12px;}"
                           "#panelHelpPopoverTrap{color:#ffb020;font-size:12px;font-weight:600;}"));
        // With word wrap on, the width limit makes long explanations grow downwards instead of
        // sideways.
        frame->setMaximumWidth(380);
    }
    return {frame, frame->findChild<QLabel*>(QStringLiteral("panelHelpPopoverTitle")),
            frame->findChild<QLabel*>(QStringLiteral("panelHelpPopoverBody")),
            frame->findChild<QLabel*>(QStringLiteral("panelHelpPopoverTrap"))};
}

} // namespace

void setPanelSpotlight(PanelSpotlight spotlight) { panelSpotlightSlot() = std::move(spotlight); }

// The exact table goes first, then the "-panel" suffix, then the numbered prefixes. So
// "dom-v2-panel" gives "dom-v2" from the table, "journal-board-panel" gives "journal-board" by
// dropping six characters, and "domV2#3" gives "dom-v2" by its prefix. A name that fits none of
// them gives an empty string.
QString helpPanelKeyForObjectName(const QString& objectName) {
    const auto it = helpKeyTable().constFind(objectName);
    if (it != helpKeyTable().constEnd())
        return *it;
    if (objectName.endsWith(QLatin1String("-panel")))
        return objectName.chopped(6);
    for (const auto& row : kPrefixToPanelKey)
        if (objectName.startsWith(QLatin1String(row.prefix)))
            return QString::fromLatin1(row.key);
    return {};
}

// Tries the most exact source first: the key from the dock's name, then the catalog key, and only
// then the title. Null means that no fact fits, which the caller must handle.
const DatabankFact* helpFactForDock(const ads::CDockWidget* dock, const QString& catalogKey) {
    if (!dock)
        return nullptr;
    KnowledgeDatabank& bank = KnowledgeDatabank::instance();
    const QString key = helpPanelKeyForObjectName(dock->objectName());
    if (!key.isEmpty())
        if (const DatabankFact* fact = bank.factForPanelKey(key))
            return fact;
    // The databank files a panel's fact under the panel's catalog key ("timeSales", "journal"),
    // which the help key of the dock's name ("tape", "journal-board") need not be.
    if (!catalogKey.isEmpty())
        if (const DatabankFact* fact = bank.factForPanelKey(catalogKey))
            return fact;
    const QString title = dock->windowTitle();
    if (title.isEmpty())
        return nullptr;
    // A question is answered by every word it shares with a fact; a dock's title is not a
    // question. "Chart" shares its word with the TPO fact's "tpo chart" and "Heatmap" is an alias
    // of the order book's heat map: the title takes a fact only where it is that fact's name,
    // and never one that explains another panel.
    const DatabankFact* fact = bank.lookup(title);
    if (!fact)
        return nullptr;
    // Both sides are normalised before they are compared, and the title has to equal the fact's
    // title or one of its aliases in full; a shared word is not enough.
    const QString wanted = KnowledgeDatabank::normalizeKey(title);
    bool named = KnowledgeDatabank::normalizeKey(fact->title) == wanted;
    for (const QString& alias : fact->aliases)
        named = named || KnowledgeDatabank::normalizeKey(alias) == wanted;
    // A fact without a panel key belongs to no particular panel and may be used by name. One with
    // a key must match this dock by its help key or its catalog key, so an alias that happens to
    // equal the title cannot bring in another panel's text.
    const QString explains = KnowledgeDatabank::normalizeKey(fact->panelKey);
    const bool ownPanel = explains.isEmpty() || explains == KnowledgeDatabank::normalizeKey(key) ||
                          explains == KnowledgeDatabank::normalizeKey(catalogKey);
    return named && ownPanel ? fact : nullptr;
}

// May be called repeatedly for the same dock: the property on the dock records that the button is
// there, and later calls return at once.
void installPanelHelpButton(ShellHost& window, ads::CDockWidget* dock) {
    if (!dock || dock->property(kHelpInstalled).toBool())
        return;
    dock->setProperty(kHelpInstalled, true);
    auto* action = new QAction(dock);
    action->setObjectName(QStringLiteral("panel-help-action"));
    action->setIcon(helpQuestionIcon());
    action->setToolTip(tr_("Explain this panel — the ship tells you what it is and how to read it"));
    // The window is the connection's context, so the handler goes when the window does and the
    // captured reference stays valid. The dock can go sooner, hence the guarded pointer.
    QPointer<ads::CDockWidget> guard(dock);
    QObject::connect(action, &QAction::triggered, &window, [&window, guard] {
        if (guard)
            explainPanelFromButton(window, guard);
    });
    appendTitleBarAction(dock, action);
}

void explainPanelFromButton(ShellHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return;
    // Lit before the fact is looked up, so a panel without an explanation is still pointed out.
    spotlightDock(window, dock);
    // Without a core or a catalog row the catalog key stays empty, and the lookup relies on the
    // dock's name and title.
    const PanelRow* row = window.core() ? window.core()->panels().findByObjectName(dock->objectName()) : nullptr;
    const DatabankFact* fact = helpFactForDock(dock, row ? row->key : QString());
    if (!fact) {
        const QString title = dock->windowTitle();
        showPanelHelpPopover(window, title.isEmpty() ? tr_("Panel help") : title,
                             tr_("A guided explanation for this panel is coming soon."), false, QString());
        return;
    }
    // A voice that cannot be heard here is said so in the popover, never pretended.
    SquawkEngine* squawk = SquawkEngine::instance();
    // An empty reason means the voice can speak. With no engine the reason is a text of its own,
    // which also keeps the call below from running on a null pointer.
    const QString silent = squawk ? squawk->speechUnavailableReason() : tr_("no voice");
    // The spoken wording is preferred and the written fact stands in where there is none; the
    // popover shows the written one either way.
    if (silent.isEmpty())
        squawk->announceShipSpeak(fact->spoken.isEmpty() ? fact->fact : fact->spoken);
    showPanelHelpPopover(window, fact->title.isEmpty() ? dock->windowTitle() : fact->title, fact->fact,
                         silent.isEmpty(), fact->commonTrap, silent);
}

// The work waits for the next turn of the event loop, so the dock is measured after the current
// event is finished. By then the dock may be gone or hidden, or no spotlight set, and each of
// these ends it quietly. The spotlight in force when the timer fires is the one used.
void spotlightDock(ShellHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return;
    QPointer<ads::CDockWidget> guard(dock);
    QPointer<ShellHost> host(&window);
    QTimer::singleShot(0, &window, [guard, host] {
        const PanelSpotlight& spotlight = panelSpotlightSlot();
        if (!guard || !host || !guard->isVisible() || !spotlight)
            return;
        // The panel inside the dock is lit where there is one, else the dock itself.
        QWidget* target = guard->widget() ? guard->widget() : guard.data();
        // What the dock shows of its panel: one taller than its dock sits in a scroller there.
        // Nothing when the dock floats in a window of its own.
        const QRect rect = shownRectIn(target, host.data());
        if (rect.isValid())
            spotlight(*host, rect, kPanelSpotlightMs);
    });
}

// At most one voice line is added: speaking wins over a reason for silence, and with neither, as
// for a panel without a fact, the body stands alone.
void showPanelHelpPopover(ShellHost& window, const QString& title, const QString& body, bool speaking,
                          const QString& trap, const QString& silentReason) {
    const HelpPopover pop = helpPopoverOf(window);
    pop.title->setText(title.toUpper());
    QString text = body;
    if (speaking)
        text += QStringLiteral("\n\n▸ ") + tr_("The ship is reading this aloud.");
    else if (!silentReason.isEmpty())
        text += QStringLiteral("\n\n▸ ") + tr_("The ship's voice is off here (%1), so this is not read aloud.")
                                               .arg(SquawkEngine::shownReason(silentReason));
    pop.body->setText(text);
    if (!trap.isEmpty()) {
        pop.trap->setText(tr_("⚠ The trap:") + QLatin1Char(' ') + trap);
        pop.trap->show();
    } else {
        // The label is reused between panels, so a trap left from the last one has to be hidden.
        pop.trap->hide();
    }
    // The new texts change the size, and the placement below reads both width and height, so the
    // resize comes first.
    pop.frame->adjustSize();
    const QPoint cursor = QCursor::pos();
    // Hangs below the cursor and mostly to its left: with the cursor at x 1000 and a width of 380
    // it starts at 640 and ends about 20 pixels past the cursor.
    QPoint at(cursor.x() - pop.frame->width() + 20, cursor.y() + 20);
    if (const QScreen* screen = QGuiApplication::screenAt(cursor)) {
        const QRect area = screen->availableGeometry();
        // The right and bottom limits are applied before the left and top ones, so a popover
        // larger than the screen keeps its upper left corner in view. With the cursor at x 100 on
        // a screen starting at 0, a width of 380 gives -260, which is lifted to 4. If no screen is
        // found under the cursor, the position stays as computed.
        at.setX(std::min(at.x(), area.right() - pop.frame->width() - 4));
        at.setY(std::min(at.y(), area.bottom() - pop.frame->height() - 4));
        at.setX(std::max(at.x(), area.left() + 4));
        at.setY(std::max(at.y(), area.top() + 4));
    }
    pop.frame->move(at);
    pop.frame->show();
    pop.frame->raise();
}

} // namespace quorvane
