// The picking symbol search; see SymbolSearchDialog.h. The ranking is the universe's own
// (exact, prefix, description, substring), so every search box of the terminal agrees.
#include "shell/windows/SymbolSearchDialog.h"
#include "shell/windows/ListArrowKeys.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "market/CryptoSymbols.h"
#include "market/SymbolUniverse.h"
#include "shell/SymbolBus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Lets the user find a symbol by typing, pin favourites and pick one. Each text change filters the
// local symbols at once and starts a delayed query to the symbol service; a reply or failure comes
// back later and runs the same refilter, which rebuilds the rows through setItems. A row carries
// its bare symbol in Qt::UserRole, and picking and pinning read it from there. The pins live in
// m_starred and the settings, while m_remoteFailure keeps the service's last failure until an
// answer clears it.
const QColor kSsStarColour(255, 180, 81);

} // namespace

// Meant for text that typedSymbol has already turned down: it looks only for the reason and does
// not check the length or word count itself. A character above 0x7E, such as "É" (0xC9), gives the
// first message; everything else gets the second.
QString typedSymbolRefusal(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7E)
            return tr_("Not taken as typed: a symbol has no accented or non-Latin letters");
    return tr_("Not taken as typed: a symbol has at most %1 characters in up to three words")
        .arg(kTypedSymbolMaxLength);
}

// The order matters: setItems needs the list that buildUi creates and the pins that loadStarred
// returns. The dialog opens on the whole universe, and the service is not asked until the text
// changes or a pin is toggled.
SymbolSearchDialog::SymbolSearchDialog(SymbolBus* bus, QWidget* parent) : QDialog(parent), m_bus(bus) {
    setWindowTitle(tr_("Symbol Search"));
    setModal(true);
    resize(360, 420);
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    m_starred = loadStarred();
    buildUi();
    setItems(symbolUniverse());
}

// Cleans what the settings hold and keeps the order of first appearance, which is also the order
// of the pins in the list: " es", "ES", "nq" becomes "ES", "NQ".
QStringList SymbolSearchDialog::loadStarred() {
    QStringList out;
    for (const QString& raw : QSettings().value(QLatin1String(kStarredKey)).toStringList()) {
        const QString s = raw.trimmed().toUpper();
        if (!s.isEmpty() && !out.contains(s))
            out.append(s);
    }
    return out;
}

void SymbolSearchDialog::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(tr_("Type a symbol (ES, AAPL, SPY...) — Enter to pick, ESC to close"));
    m_input->setClearButtonEnabled(true);
    m_input->setStyleSheet(QStringLiteral(
        "QLineEdit { font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; font-size: 12pt; padding: 6px; }"));
    root->addWidget(m_input);

    m_list = new QListWidget(this);
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget { font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif; font-size: 11pt; "
        "selection-background-color: #14141a; selection-color: #ff6b35; }"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A long name wraps under itself instead of running past the popup's edge, where only a
    // sideways scroll showed its end.
    m_list->setWordWrap(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(m_list, 1);

    m_status = new QLabel(trCountArg("%1 symbol  ·  ★ / right-click to pin favourites",
                                     "%1 symbols  ·  ★ / right-click to pin favourites", symbolUniverse().size()),
                          this);
    m_status->setStyleSheet(QStringLiteral("color: #888; font-size: 9pt;"));
    m_status->setWordWrap(true);
    root->addWidget(m_status);

    connect(m_input, &QLineEdit::textChanged, this, &SymbolSearchDialog::onFilterTextChanged);
    connect(m_input, &QLineEdit::returnPressed, this, &SymbolSearchDialog::onPickCurrent);
    connect(m_list, &QListWidget::itemActivated, this, &SymbolSearchDialog::onPickCurrent);
    connect(m_list, &QWidget::customContextMenuRequested, this, &SymbolSearchDialog::onContextMenu);
    bindListArrowKeys(this, m_list);
    // The list takes a typed character for its own type-ahead search and keeps the key; the pin
    // key has to be seen before it.
    m_list->installEventFilter(this);
    m_input->setFocus();
}

// Returning true swallows the key, so the list's own search never sees it. The text is compared as
// well as the key code, for a star that arrives under another code. The filter sits on the list
// alone; a star typed into the input stays text.
bool SymbolSearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Asterisk || key->text() == QLatin1String("*")) {
            toggleStarCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds all rows in the order typed symbol, pins, remaining items, with no symbol twice. With
// FESX pinned, "es" typed and the items ES, MES, FESX, the rows are ES, FESX, MES. A pin that is
// not among the items is left out, so a filter hides pins that do not match.
void SymbolSearchDialog::setItems(const QStringList& items) {
    m_list->clear();
    const QString typed = m_input ? typedSymbol(m_input->text()) : QString();
    QStringList ordered;
    // The symbol typed in full is the one Enter takes: a pinned FESX or MARA listed above it
    // would turn "es" or "ma" + Enter into another instrument.
    if (!typed.isEmpty() && items.contains(typed))
        ordered.append(typed);
    for (const QString& s : std::as_const(m_starred))
        if (items.contains(s) && !ordered.contains(s))
            ordered.append(s);
    for (const QString& s : items)
        if (!ordered.contains(s))
            ordered.append(s);
    for (const QString& symbol : std::as_const(ordered)) {
        const bool star = m_starred.contains(symbol);
        const QString prefix = star ? QStringLiteral("* ") : QStringLiteral("  ");
        const QString description = symbolDescription(symbol);
        // The symbol is padded to six characters, so "ES" gains four spaces before its
        // description; a longer one is not cut. All three parts go into one arg call, so a percent
        // sign in a description is not taken for a marker.
        const QString text = description.isEmpty()
                                 ? prefix + symbol
                                 : QStringLiteral("%1%2  %3").arg(prefix, symbol.leftJustified(6, QLatin1Char(' ')),
                                                                  description);
        auto* item = new QListWidgetItem(text, m_list);
        item->setData(Qt::UserRole, symbol);
        if (star)
            item->setForeground(kSsStarColour);
    }
    // A symbol nothing lists (a dated contract while the service is away) is taken as typed.
    if (!typed.isEmpty() && !ordered.contains(typed)) {
        // Added after the hits, so Enter takes it straight away only when nothing else matched.
        auto* item = new QListWidgetItem(tr_("→ %1 (as typed)").arg(typed), m_list);
        item->setData(Qt::UserRole, typed);
    }
    // Clearing the list dropped the current row; without a new one Enter would do nothing until
    // the user chose a row.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

// The remote half only arms a timer, so the local hits appear without waiting for the service.
// toggleStarCurrent also comes through here, which means that a pin change repeats the query for
// the unchanged text.
void SymbolSearchDialog::onFilterTextChanged(const QString& text) {
    queryRemote(text);
    refilter();
}

// The single place that brings list and status line up to date, whether the cause is typing, a
// reply or a failure. The count line is set first because it replaces the whole text; the refusal
// and the failure note are then appended to it.
void SymbolSearchDialog::refilter() {
    const QString text = m_input->text();
    const QStringList hits = searchSymbols(text);
    setItems(hits);
    if (remoteSymbolCount() == 0)
        m_status->setText(trCount("%1 of %2 match", "%1 of %2 match", hits.size())
                              .arg(hits.size())
                              .arg(symbolUniverse().size()));
    else
        m_status->setText(trCountArg("%1 match · futures, FX, crypto + listed companies",
                                     "%1 match · futures, FX, crypto + listed companies", hits.size()));
    // A paste that cannot be a symbol gets no as-typed row; without a word the trader would
    // wonder why Enter takes something else, or nothing.
    if (!text.trimmed().isEmpty() && typedSymbol(text).isEmpty())
        m_status->setText(m_status->text() + QLatin1Char('\n') + typedSymbolRefusal(text));
    // Without the note a listed company missing from the hits reads as no such symbol.
    if (!m_remoteFailure.isEmpty())
        m_status->setText(m_status->text() + QLatin1Char('\n') +
                          tr_("The symbol service is not answering (%1): only the built-in symbols are listed")
                              .arg(m_remoteFailure));
}

void SymbolSearchDialog::onRemoteFailed() {
    // Stored rather than written to the label, since refilter rewrites the status on every
    // keystroke and adds the note again from here. An empty word means "no failure", hence the
    // fallback below.
    m_remoteFailure = m_fetcher->lastFailureWord();
    if (m_remoteFailure.isEmpty())
        m_remoteFailure = tr_("no answer");
    refilter();
}

// The fetcher and timer are made on first use, so a dialog that is opened and closed untouched
// creates neither.
void SymbolSearchDialog::queryRemote(const QString& text) {
    if (!m_fetcher) {
        m_fetcher = new PanelDataFetcher(this);
        connect(m_fetcher, &PanelDataFetcher::fetched, this, &SymbolSearchDialog::onRemoteReply);
        connect(m_fetcher, &PanelDataFetcher::failed, this, &SymbolSearchDialog::onRemoteFailed);
        m_debounce = new QTimer(this);
        m_debounce->setSingleShot(true);
        m_debounce->setInterval(kDebounceMs);
        connect(m_debounce, &QTimer::timeout, this, &SymbolSearchDialog::sendRemoteQuery);
    }
    m_pendingQuery = text;
    // Starting a running timer begins its interval again, so a burst of typing sends only the last
    // text.
    m_debounce->start();
}

void SymbolSearchDialog::sendRemoteQuery() {
    // The timer may fire after the field was emptied; blank text is not sent.
    const QString q = m_pendingQuery.trimmed();
    if (q.isEmpty())
        return;
    // Encoding keeps the typed text inside its parameter: "S&P" is sent as "S%26P" instead of
    // ending q at the ampersand. Both values are filled in one pass, so the percent signs of the
    // encoding are not read as markers.
    m_fetcher->fetch(QStringLiteral("/api/panels/symbol-search?q=%1&limit=%2")
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(q)), QString::number(kRemoteLimit)),
                     8000);
}

// A reply is matched to the field by the query it echoes, ignoring case and outer spaces: with
// "app" in the field, a late answer for "ap" adds no symbols. A body that is not a JSON object
// changes nothing, and a failure note already shown stays.
void SymbolSearchDialog::onRemoteReply(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return;
    const QJsonObject root = doc.object();
    const QString replyQuery = root.value(QStringLiteral("query")).toString();
    // An answer to an earlier text arrives late; it must not replace the current one. It still
    // says the service answers again.
    if (replyQuery.trimmed().compare(m_input->text().trimmed(), Qt::CaseInsensitive) != 0) {
        if (!m_remoteFailure.isEmpty()) {
            m_remoteFailure.clear();
            refilter();
        }
        return;
    }
    QList<QPair<QString, QString>> pairs;
    QStringList tickers;
    for (const QJsonValue& v : root.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = v.toObject();
        const QString ticker = row.value(QStringLiteral("ticker")).toString();
        if (ticker.isEmpty())
            continue;
        pairs.append({ticker, row.value(QStringLiteral("name")).toString()});
        // The result set takes upper-case tickers, while the pairs keep the service's spelling.
        // Rows without a ticker go into neither.
        tickers.append(ticker.toUpper());
    }
    // Has to be cleared before refilter runs, or the note would be appended under the fresh hits.
    m_remoteFailure.clear();
    mergeRemoteSymbols(pairs);
    // Also with no rows: the current query's remote set is then empty, not the previous one.
    setRemoteResults(replyQuery, tickers);
    refilter();
}

// Empty when no row is current. The result can differ from what the row stores, because it goes
// through canonicalUserSymbol.
QString SymbolSearchDialog::currentSymbol() const {
    const QListWidgetItem* current = m_list->currentItem();
    if (!current)
        return {};
    const QVariant data = current->data(Qt::UserRole);
    // As the bus would take it, for a pick-only opener (a chart's own symbol) too.
    return canonicalUserSymbol(data.isValid() ? data.toString() : current->text());
}

// Reached from Enter in the field and from activating a row. With no usable symbol the dialog
// stays open. chosenSymbol is set before the bus and the signal, so whoever reacts to either can
// already read it; accept comes last and closes the dialog.
void SymbolSearchDialog::onPickCurrent() {
    if (!m_list->currentItem())
        return;
    const QString symbol = currentSymbol();
    if (symbol.isEmpty())
        return;
    chosenSymbol = symbol;
    if (!pickOnly && m_bus)
        m_bus->setSymbol(chosenSymbol);
    emit picked(chosenSymbol);
    accept();
}

void SymbolSearchDialog::onContextMenu(const QPoint& viewportPos) {
    QListWidgetItem* item = m_list->itemAt(viewportPos);
    if (!item)
        return;
    // The menu action toggles the current row, not the clicked one, so the clicked row has to
    // become current first.
    m_list->setCurrentItem(item);
    const QString symbol = item->data(Qt::UserRole).toString().toUpper();
    QMenu menu(this);
    const QString text = m_starred.contains(symbol) ? tr_("Unpin %1").arg(symbol) : tr_("* Pin %1 to top").arg(symbol);
    menu.addAction(text, this, &SymbolSearchDialog::toggleStarCurrent);
    menu.exec(m_list->viewport()->mapToGlobal(viewportPos));
}

// Flips the pin of the current row and saves the list at once. A new pin goes behind the existing
// ones.
void SymbolSearchDialog::toggleStarCurrent() {
    if (!m_list->currentItem())
        return;
    const QString symbol = currentSymbol();
    if (symbol.isEmpty())
        return;
    if (m_starred.contains(symbol))
        m_starred.removeAll(symbol);
    else
        m_starred.append(symbol);
    QSettings().setValue(QLatin1String(kStarredKey), m_starred);
    // The rebuild deletes all rows and selects the first. The loop below moves the selection back
    // to the same symbol, which may now stand elsewhere; if no row carries it, the first stays
    // selected.
    onFilterTextChanged(m_input->text());
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString() == symbol) {
            m_list->setCurrentRow(i);
            break;
        }
}

// Sees the keys that the focused child did not consume. This is how the arrows move the list while
// the cursor stays in the input.
void SymbolSearchDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Asterisk && !m_input->hasFocus()) {
        toggleStarCurrent();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        // The selection stops at both ends: with ten rows, Down on row 9 stays on 9, and Up on row
        // 0 stays on 0. With no current row (-1), Down gives row 0. An empty list is skipped
        // because clamp needs its upper bound not to be below the lower one.
        if (m_list->count() > 0)
            m_list->setCurrentRow(std::clamp(m_list->currentRow() + step, 0, m_list->count() - 1));
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quorvane
