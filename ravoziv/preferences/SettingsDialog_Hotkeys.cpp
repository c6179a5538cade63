// The Hotkeys tab: one row per registered command, its shortcut edited in place. A typed
// shortcut is read in any letter case and shown in the portable form; text that is no shortcut
// goes back to the last accepted one. OK writes only the rows the trader changed, so a default
// left alone stays a default; a cleared row is stored empty and stays unbound.
#include "preferences/SettingsDialog.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/KeyboardBindings.h"
#include "shell/commands/SystemKeys.h"
#include "core/ShownWords.h"

namespace quorvane {
namespace {

constexpr int kHotkeyShortcutColumn = 2;
constexpr int kHotkeyDefaultRole = Qt::UserRole + 1;
constexpr int kHotkeyStoredRole = Qt::UserRole + 2;
// A key bound twice is named, with the commands on it, for this many keys; the cells say the rest.
constexpr int kHotkeyClashLines = 3;

QString hotkeyKey(const QString& commandId) { return QStringLiteral("hotkeys/%1").arg(commandId); }

} // namespace

QWidget* SettingsDialog::buildHotkeysTab() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 8, 0, 0);
    auto* note = new QLabel(tr_("<small style='color:%1'>Double-click a Shortcut cell to edit. Format: "
                                "<code>Ctrl+Shift+X</code>, <code>Alt+F5</code>, <code>F12</code>. Clear a cell to "
                                "unbind. Changes apply immediately on OK.</small>")
                                .arg(kTextMuted.name()),
                            page);
    note->setWordWrap(true);
    col->addWidget(note);

    m_hotkeys = new QTableWidget(0, 3, page);
    m_hotkeys->setObjectName(QStringLiteral("hotkeysTable"));
    setWordHeaders(m_hotkeys, {"Command", "Category", "Shortcut"});
    m_hotkeys->verticalHeader()->hide();
    m_hotkeys->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_hotkeys->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_hotkeys->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_hotkeys->horizontalHeader()->setStretchLastSection(false);
    m_hotkeys->setColumnWidth(1, 120);
    m_hotkeys->setColumnWidth(2, 140);

    QSettings store;
    for (const Command& command : CommandRegistry::instance().all()) {
        const int row = m_hotkeys->rowCount();
        m_hotkeys->insertRow(row);
        auto* title = new QTableWidgetItem(CommandPalette::displayTitle(command.title));
        title->setData(kEnglishTextRole, command.title);
        title->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        title->setData(Qt::UserRole, command.id);
        auto* category = new QTableWidgetItem(tr_(command.category));
        category->setData(kEnglishTextRole, command.category);
        category->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        const QString key = hotkeyKey(command.id);
        // Read the stored key the way the bindings do: text that names no key leaves the default
        // running, so the row shows and clash-checks the default.
        const std::optional<QString> stored =
            store.contains(key) ? CommandRegistry::readableOverride(store.value(key)) : std::nullopt;
        const QString shown = stored ? *stored : command.shortcut;
        auto* shortcut = new QTableWidgetItem(shown);
        shortcut->setData(Qt::UserRole, shown);
        shortcut->setData(kHotkeyDefaultRole, command.shortcut.trimmed());
        shortcut->setData(kHotkeyStoredRole, stored.has_value());
        m_hotkeys->setItem(row, 0, title);
        m_hotkeys->setItem(row, 1, category);
        m_hotkeys->setItem(row, kHotkeyShortcutColumn, shortcut);
        m_hotkeysShown << shown.trimmed();
    }
    connect(m_hotkeys, &QTableWidget::itemChanged, this, &SettingsDialog::onHotkeyCellChanged);
    col->addWidget(m_hotkeys, 1);
    m_hotkeyClashes = new QLabel(page);
    m_hotkeyClashes->setObjectName(QStringLiteral("hotkeyClashes"));
    m_hotkeyClashes->setWordWrap(true);
    m_hotkeyClashes->setStyleSheet(QStringLiteral("color:%1").arg(kWarning.name()));
    col->addWidget(m_hotkeyClashes);
    refreshHotkeyClashes();
    return page;
}

void SettingsDialog::refreshHotkeyClashes() {
    const QSignalBlocker quiet(m_hotkeys);
    QList<HotkeyBinding> bindings;
    for (int row = 0; row < m_hotkeys->rowCount(); ++row) {
        QTableWidgetItem* cell = m_hotkeys->item(row, kHotkeyShortcutColumn);
        cell->setData(Qt::ForegroundRole, QVariant());
        cell->setToolTip(QString());
        const QString text = cell->text().trimmed();
        const QString id = m_hotkeys->item(row, 0)->data(Qt::UserRole).toString();
        // The trader's own key: typed here, or an override stored earlier.
        const bool chosen =
            text != cell->data(kHotkeyDefaultRole).toString() || cell->data(kHotkeyStoredRole).toBool();
        bindings.append(
            {id, QKeySequence::fromString(text, QKeySequence::NativeText).toString(QKeySequence::PortableText), chosen});
    }
    const auto quoted = [this](int row) { return QStringLiteral("\u201c%1\u201d").arg(m_hotkeys->item(row, 0)->text()); };
    QStringList lines;
    // Each row's cell says the line it is named in; the note under the table names the first few.
    const auto say = [this, &lines](const QList<int>& rows, const QString& line) {
        for (const int row : rows) {
            QTableWidgetItem* cell = m_hotkeys->item(row, kHotkeyShortcutColumn);
            cell->setForeground(kWarning);
            cell->setToolTip(line);
        }
        if (lines.size() < kHotkeyClashLines)
            lines << line;
        else if (lines.size() == kHotkeyClashLines)
            lines << QStringLiteral("\u2026");
    };
    for (const HotkeyClash& clash : hotkeyClashes(bindings)) {
        QStringList titles;
        for (const int row : clash.rows)
            titles << quoted(row);
        say(clash.rows, tr_("%1 is bound to more than one command: %2. Only %3 runs on it.")
                            .arg(clash.keys, titles.join(QStringLiteral(", ")), quoted(clash.rows.first())));
    }
    // A key the desktop (or the focus moving through the fields) takes never reaches a command.
    // Said for the keys the trader chose, as the clashes are: a shipped default that a desktop
    // may take (a Linux desktop's Ctrl+Alt+T) is not one the trader can be told to change.
    for (int row = 0; row < bindings.size(); ++row)
        if (bindings[row].chosen && !bindings[row].keys.isEmpty() && systemTakesKey(bindings[row].keys))
            say({row}, tr_("%1 is taken by the system before the terminal sees it: %2 never runs on it. Choose "
                           "another key.")
                           .arg(bindings[row].keys, quoted(row)));
    m_hotkeyClashes->setText(lines.join(QLatin1Char('\n')));
    m_hotkeyClashes->setVisible(!lines.isEmpty());
}

void SettingsDialog::onHotkeyCellChanged(QTableWidgetItem* item) {
    if (!item || item->column() != kHotkeyShortcutColumn)
        return;
    const QSignalBlocker quiet(m_hotkeys);
    const QString typed = item->text().trimmed();
    if (typed.isEmpty()) {
        item->setText(QString());
        item->setData(Qt::UserRole, QString());
        refreshHotkeyClashes();
        return;
    }
    // Text that forms no shortcut (or has an unknown key in any chord) leaves the last accepted
    // one: the bindings would ignore it and keep the default.
    const std::optional<QString> portable = CommandRegistry::readableOverride(typed);
    if (!portable || portable->isEmpty()) {
        item->setText(item->data(Qt::UserRole).toString());
        return;
    }
    item->setText(*portable);
    item->setData(Qt::UserRole, *portable);
    refreshHotkeyClashes();
}

void SettingsDialog::writeHotkeysTab() {
    QSettings store;
    for (int row = 0; row < m_hotkeys->rowCount(); ++row) {
        const QTableWidgetItem* title = m_hotkeys->item(row, 0);
        const QTableWidgetItem* shortcut = m_hotkeys->item(row, kHotkeyShortcutColumn);
        if (!title || !shortcut)
            continue;
        const QString text = shortcut->text().trimmed();
        if (text == m_hotkeysShown.value(row))
            continue;
        // An empty value is an unbound command; an absent key would bring the default back.
        store.setValue(hotkeyKey(title->data(Qt::UserRole).toString()), text);
    }
}

} // namespace quorvane
