// The command palette; see CommandPalette.h.
#include "shell/commands/CommandPalette.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "core/Translation.h"
#include "ui/PlatformCompositing.h"
#include "shell/SymbolBus.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/PaletteItemDelegate.h"
#include "shell/commands/WindowCommands.h"
#include "market/SymbolUniverse.h"
#include "voice/KnowledgeDatabank.h"

namespace quorvane {

namespace {

constexpr int kWidth = 620;
constexpr int kMaxHeight = 440;

const char* const kStyle =
    "QDialog { background-color: #0a0a0c; border: 1px solid #1a1a1e; }"
    "QLineEdit { background-color: #14141a; color: #f0f0f0; border: 1px solid #1a1a1e; border-radius: 0;"
    " padding: 8px 12px; font-size: 12pt; }"
    "QLineEdit:focus { border-color: #ff6b35; }"
    "QListWidget { background-color: #0a0a0c; color: #d0d0d0; border: 1px solid #1a1a1e; border-radius: 0;"
    " font-size: 10pt; outline: 0; }"
    "QListWidget::item { padding: 5px 10px; }"
    "QListWidget::item:selected { background-color: #14141a; color: #ff6b35; border-left: 2px solid #ff6b35; }";

} // namespace

// Builds the widgets once and leaves the list empty. showAndFocus() fills it and resets the query,
// so the same palette can be shown again and again.
CommandPalette::CommandPalette(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Command Palette"));
    // A popup closes on a click outside it, so no close button is needed.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setModal(true);
    setFixedWidth(kWidth);
    setMaximumHeight(kMaxHeight);
    setStyleSheet(QString::fromLatin1(kStyle));
    // The background it fills where no compositor shows what lies behind: the sheet's colour.
    QPalette own = palette();
    own.setColor(QPalette::Window, QColor(0x0a, 0x0a, 0x0c));
    setPalette(own);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(tr_("Search commands  —  > commands  # panels  @ symbols  —  Enter / Esc"));
    m_edit->setClearButtonEnabled(true);
    m_list = new QListWidget(this);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate, so the list is also made its parent.
    m_list->setItemDelegate(new PaletteItemDelegate(m_list));
    layout->addWidget(m_edit, 0);
    layout->addWidget(m_list, 1);

    // textChanged also fires when code changes the text, which is why showAndFocus() blocks it
    // while clearing the field.
    connect(m_edit, &QLineEdit::textChanged, this, &CommandPalette::onQueryChanged);
    connect(m_list, &QListWidget::itemActivated, this, &CommandPalette::onItemActivated);
}

void CommandPalette::onQueryChanged(const QString& text) { refreshList(text); }

void CommandPalette::onItemActivated() { executeSelected(); }

// Prepares everything before show(): shortcuts, an empty query, the rows, then the position.
void CommandPalette::showAndFocus() {
    // Read once per opening rather than on every keystroke; a shortcut changed while the palette
    // is up appears the next time it is shown.
    m_overrides = CommandRegistry::shortcutOverrides();
    {
        // Clearing emits textChanged only if there was text. With the signal blocked, the explicit
        // refresh below runs exactly once in both cases.
        const QSignalBlocker block(m_edit);
        m_edit->clear();
    }
    refreshList(QString());

    // The screen under the cursor wins, then the parent's screen. With neither, the parent's own
    // rectangle is used, and without a parent the position is left alone.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Centred across the usable area and 80 pixels below its top: on an area 1920 wide
        // starting at 0, the left edge lands at (1920 - 620) / 2 = 650.
        move(area.left() + (area.width() - width()) / 2, area.top() + 80);
    } else if (parentWidget()) {
        const QRect area = parentWidget()->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + 80);
    }
    // Without a compositor a translucent top-level shows black wherever it leaves a pixel
    // unpainted: the palette then paints its own opaque background first.
    m_drawnOpaque = makeOpaqueUnlessComposited(this);
    show();
    m_edit->setFocus();
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

// Rebuilds all rows from the first character of the text: '@' lists symbols, '#' limits commands
// to panels, and '>' searches the same full scope as plain text. The prefix is cut off and the
// remainder trimmed, so "# dom" searches panels for "dom", while '#' or '>' alone leaves an empty
// query and shows the browsing list.
void CommandPalette::refreshList(const QString& text) {
    m_list->clear();
    if (text.startsWith(u'@')) {
        const QString query = text.mid(1).trimmed();
        addHeader(m_list, tr_("Symbols"));
        const QStringList hits = searchSymbols(query);
        for (qsizetype i = 0; i < hits.size() && i < kSymbolLimit; ++i) {
            auto* item = new QListWidgetItem(hits[i]);
            // The row kind tells executeSelected() which role to read: 1 for a symbol, 0 for a
            // command id.
            item->setData(RowKindRole, 1);
            item->setData(SymbolRole, hits[i]);
            m_list->addItem(item);
        }
    } else {
        SearchScope scope = SearchScope::All;
        QString query = text;
        if (text.startsWith(u'#')) {
            query = text.mid(1).trimmed();
            scope = SearchScope::Panels;
        } else if (text.startsWith(u'>')) {
            query = text.mid(1).trimmed();
        }
        const CommandRegistry& registry = CommandRegistry::instance();
        if (!query.isEmpty()) {
            // Hits keep the order of the ranked search and get no category headers, which would
            // break up the ranking.
            for (const RankedCommand& hit : registry.rankedSearch(query, scope))
                addCommandRow(m_list, hit.command, hit.spans, m_overrides);
        } else {
            // Recent commands are not removed from the category listing below, so one command can
            // have two rows.
            const QList<Command> recent = registry.recentCommands(kRecentLimit, scope);
            if (!recent.isEmpty()) {
                addHeader(m_list, tr_("Recent"));
                for (const Command& c : recent)
                    addCommandRow(m_list, c, {}, m_overrides);
            }
            // Categories are kept English in the registry (they group and sort); an Add Panel
            // path is shown in the words of the desk's own menus, as the cheat sheet shows it.
            QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
            const QHash<QString, QString> menuTitles =
                shownPanelMenuTitles(top ? top->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr);
            // A header is added whenever the category differs from the row before, so this relies
            // on the registry returning commands grouped: an order of A, B, A would give three
            // headers. Commands with an empty category at the very start get none.
            QString category;
            for (const Command& c : registry.allInScope(scope)) {
                if (c.category != category) {
                    addHeader(m_list, shownCommandCategory(c.category, menuTitles));
                    category = c.category;
                }
                addCommandRow(m_list, c, {}, m_overrides);
            }
        }
    }
    // Headers carry no flags, so this passes over them to the first row that can be run. If there
    // is none, as when a search finds nothing, no row is chosen here.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->flags() & Qt::ItemIsSelectable) {
            m_list->setCurrentRow(row);
            break;
        }
    }
}

void CommandPalette::addHeader(QListWidget* list, const QString& text) {
    auto* item = new QListWidgetItem(text.toUpper());
    QFont font = item->font();
    // The item is not in the list yet and knows only a default font, so the list's font is the
    // base for the bold, half a point smaller header.
    if (list)
        font = list->font();
    font.setWeight(QFont::Bold);
    font.setPointSizeF(font.pointSizeF() - 0.5);
    item->setFont(font);
    item->setForeground(QColor(0x6a, 0x6a, 0x6a));
    // Without flags the row is neither selectable nor enabled; moveSelection() and
    // executeSelected() both recognise a header by this.
    item->setFlags(Qt::NoItemFlags);
    list->addItem(item);
}

// Tries the whole title first, then translates it in pieces. "View: Toggle Grid (Main)" splits
// into the prefix "View", the name "Grid" and the suffix " (Main)"; the pieces are translated
// apart from the suffix, which is put back as it stands.
QString CommandPalette::displayTitle(const QString& title) {
    const QString whole = trProbe(title);
    if (!whole.isEmpty())
        return whole;
    const qsizetype colon = title.indexOf(QLatin1String(": "));
    if (colon <= 0)
        return title;
    const QString prefix = title.left(colon);
    QString rest = title.mid(colon + 2);
    // A command harvested from the Add Panel menu says its entry whole, as the desk's menu does.
    if (rest.startsWith(QLatin1String("Open "))) {
        // An empty entry means the words after "Open " are not a harvested menu entry, and the
        // title goes on through the general path below.
        if (const QString entry = shownHarvestedEntry(rest.mid(5)); !entry.isEmpty())
            return tr_(prefix) + QStringLiteral(": ") + tr_(QStringLiteral("Open %1")).arg(entry);
    }
    QString suffix;
    if (rest.endsWith(u')')) {
        const qsizetype paren = rest.lastIndexOf(QLatin1String(" ("));
        // Only the last parenthesised group is split off, together with its leading space, so that
        // the words before it can match a translation by themselves.
        if (paren > 0) {
            suffix = rest.mid(paren);
            rest.truncate(paren);
        }
    }
    QString translatedRest;
    if (rest.startsWith(QLatin1String("Toggle "))) {
        const QString name = rest.mid(7);
        const QString translatedName = tr_(name);
        const QString pattern = tr_(QStringLiteral("Toggle %1"));
        // With neither the name nor the pattern translated, the title comes back whole, before its
        // prefix is looked up.
        if (translatedName == name && pattern == QLatin1String("Toggle %1"))
            return title;
        // The name goes in through the pattern's %1, so a language may put its verb after the
        // name.
        translatedRest = pattern.arg(translatedName);
    } else {
        translatedRest = tr_(rest);
    }
    const QString translatedPrefix = tr_(prefix);
    // An untranslated title must come back unchanged, because addCommandRow() compares it with the
    // original. When there is a suffix, the join below restores the same text anyway.
    if (translatedPrefix == prefix && translatedRest == rest && suffix.isEmpty())
        return title;
    return translatedPrefix + QStringLiteral(": ") + translatedRest + suffix;
}

void CommandPalette::addCommandRow(QListWidget* list, const Command& command, const QList<int>& spans,
                                   const QHash<QString, QString>& overrides) {
    const QString shown = displayTitle(command.title);
    QString text = shown;
    // The override table is passed in so that the row shows the key in force, not just the
    // command's default.
    const QString shortcut = CommandRegistry::effectiveShortcut(command, overrides);
    if (!shortcut.isEmpty())
        text += QStringLiteral("   (%1)").arg(shortcut);
    auto* item = new QListWidgetItem(text);
    item->setData(CommandIdRole, command.id);
    item->setData(RowKindRole, 0);
    // The text after the prefix is the panel's key: "view.panel.dom" looks up "dom". A panel
    // without a fact gets no tooltip.
    if (command.id.startsWith(kPanelCommandPrefix)) {
        if (const DatabankFact* fact =
                KnowledgeDatabank::instance().factForPanelKey(command.id.mid(kPanelCommandPrefix.size()))) {
            QString tip = fact->fact;
            if (!fact->commonTrap.isEmpty())
                tip += QStringLiteral("\n\n") + fact->commonTrap;
            item->setToolTip(tip);
        }
    }
    // The spans index the original title, so on a translated one they would mark the wrong letters
    // and are dropped. The shortcut is appended after the title and shifts nothing.
    if (!spans.isEmpty() && shown == command.title) {
        QVariantList positions;
        positions.reserve(spans.size());
        for (int p : spans)
            positions << p;
        item->setData(SpansRole, positions);
    }
    list->addItem(item);
}

// Walks from the current row in the direction of step until it meets a selectable row, jumping
// over headers. There is no wrap-around: at either end the selection stays put. Step must not be
// 0, or the loop could stand on a header forever.
void CommandPalette::moveSelection(int step) {
    for (int row = m_list->currentRow() + step; row >= 0 && row < m_list->count(); row += step) {
        if (m_list->item(row)->flags() & Qt::ItemIsSelectable) {
            m_list->setCurrentRow(row);
            return;
        }
    }
}

// The focus stays in the search field, which passes on the keys it does not use itself; handling
// them here lets the arrows move through the list while the trader keeps typing.
void CommandPalette::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        executeSelected();
        return;
    case Qt::Key_Up:
        moveSelection(-1);
        event->accept();
        return;
    case Qt::Key_Down:
        moveSelection(+1);
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CommandPalette::executeSelected() {
    QListWidgetItem* item = m_list->currentItem();
    // An empty list has no current item, and a header can be current without being runnable; the
    // palette then stays open.
    if (!item || item->flags() == Qt::NoItemFlags)
        return;
    if (item->data(RowKindRole).toInt() == 1) {
        const QString symbol = item->data(SymbolRole).toString();
        if (symbol.isEmpty())
            return;
        hide();
        // Without a symbol bus the palette still closes, and no symbol is changed.
        if (m_symbolBus)
            m_symbolBus->setSymbol(symbol);
        accept();
        return;
    }
    const QString id = item->data(CommandIdRole).toString();
    if (id.isEmpty())
        return;
    // Hidden before the command runs, since some commands find their target through the focus
    // widget and an open popup would be in the way. The id is a local copy, so it does not depend
    // on the row still existing.
    hide();
    CommandRegistry::instance().exec(id);
    accept();
}

} // namespace quorvane
