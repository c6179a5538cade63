// The headline list; see NewsFeedWindow.h. Its sheet is authored in the dark palette and
// recoloured for the theme in force, so the light theme never shows dark text on the dark card.
#include "panels/xasset/NewsFeedWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/DisplayClock.h"
#include "core/InlineStyleSheets.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "market/CryptoSymbols.h"
#include "market/FuturesMonthCodes.h"
#include "market/FuturesSymbols.h"
#include "market/NormalizedSymbol.h"
#include "panels/kit/FeedStatus.h"
#include "shell/SymbolBus.h"

namespace quorvane {

namespace {

// Shows the service's headlines in a table with read marks and an optional filter on the workspace
// symbol. refresh() requests the list when the widget is shown and every 30 seconds while it is
// visible; onFetched() replaces m_entries, while onFetchFailed() changes only the status. Changes
// of data, filter, symbol, read state or theme all end in refreshTable(), which fills the table
// anew from m_entries. Read marks are also kept in m_readIds, because m_entries does not outlive
// the next good reply.
const char* const kNewsSheet = "QWidget { background: #0a0a0c; color: #f0f0f0; }"
                               "QLabel#title { color: #ff6b35; font-size: 12pt; font-weight: 700; }"
                               "QComboBox { background: #14141a; border: 1px solid #1a1a1e; padding: 3px 6px; "
                               "color: #f0f0f0; }"
                               "QPushButton { background: #14141a; border: none; padding: 4px 12px; color: #f0f0f0; }"
                               "QPushButton:hover { background: #1a1a1e; }"
                               "QTableWidget { background: #0a0a0c; border: 1px solid #1a1a1e; "
                               "gridline-color: #14141a; color: #f0f0f0; }"
                               "QTableWidget::item:hover { background: #14141a; }"
                               "QHeaderView::section { background: #14141a; color: #a0a5aa; border: none; "
                               "padding: 5px 8px; font-weight: 600; }";

// Shared by the filter label and the count. Its colours are from the dark palette too, so it must
// be set through setAuthoredStyleSheet().
const char* const kSmallLabelSheet = "color:#a0a5aa; font-size:9.5pt;";

} // namespace

// Lists the spellings under which a headline may name the symbol, the full symbol first. A blank
// symbol gives an empty list, which matches no headline.
QStringList headlineNames(const QString& symbol) {
    const QString upper = symbol.trimmed().toUpper();
    if (upper.isEmpty())
        return {};
    QStringList names{upper};
    const QString base = cryptoBaseAsset(upper);
    // The base is added only when it is a known asset, so other symbols do not gain a stray short
    // name.
    if (base != upper && isKnownCryptoBase(base))
        names << base;
    // A contract's tail comes off only where a tabled root stays: that is what the wire names.
    if (isFuturesContractSymbol(upper))
        if (const QString root = withoutContractTail(upper); root != upper)
            names << root;
    // A pair code EURUSD adds EURUSD and EUR/USD, since headlines may use either form.
    if (const QString pair = currencyPairCode(upper); !pair.isEmpty())
        names << pair << pair.left(3) + QLatin1Char('/') + pair.right(3);
    // The pair code can equal the symbol already in the list; the first copy stays.
    names.removeDuplicates();
    return names;
}

// Finds a name only as a whole word, ignoring case: ETH matches in "ETH-USD falls" but not in
// "Method". An empty list gives false.
bool headlineMentions(const QString& title, const QStringList& names) {
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber(); };
    for (const QString& name : names) {
        // An empty name would be found at every position and match at the first gap between words.
        if (name.isEmpty())
            continue;
        // The search goes on after a rejected hit: in "METHANE, ETH up" the hit at 1 fails on the
        // M before it, and the one at 9 counts.
        for (qsizetype at = title.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
             at = title.indexOf(name, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + name.size();
            if ((at == 0 || !wordChar(title.at(at - 1))) && (end >= title.size() || !wordChar(title.at(end))))
                return true;
        }
    }
    return false;
}

bool headlineMentions(const QString& title, const QString& symbol) {
    return headlineMentions(title, headlineNames(symbol));
}

QString shownHeadline(const QString& title) {
    // Line breaks and runs of spaces become single spaces before the length is measured, so they
    // do not use up the limit.
    QString shown = title.simplified();
    if (shown.size() <= kMaxHeadlineChars)
        return shown;
    // One place is kept for the ellipsis: with a limit of 10, a title of 12 characters would keep
    // 9 and the mark.
    qsizetype cut = kMaxHeadlineChars - 1;
    // Never between the two halves of a character outside the basic plane.
    if (shown.at(cut - 1).isHighSurrogate())
        --cut;
    return shown.left(cut).trimmed() + QChar(0x2026);
}

NewsFeedWindow::NewsFeedWindow(SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_bus(bus), m_status(feed::connectingText()) {
    // Must come first, as refreshTable() uses the filter, table and count made there.
    buildUi();
    // Without a bus the workspace symbol stays empty, and the filter then lets all headlines
    // through.
    if (m_bus) {
        m_workspaceSymbol = m_bus->symbol();
        connect(m_bus, &SymbolBus::symbolChanged, this, &NewsFeedWindow::onSymbolChanged);
    }
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &NewsFeedWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &NewsFeedWindow::onFetchFailed);
    // Puts the connecting text into the count label before any reply arrives.
    refreshTable();
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &NewsFeedWindow::refresh);
    m_refreshTimer->start(30000);
    refresh();
}

void NewsFeedWindow::buildUi() {
    setAuthoredStyleSheet(this, QString::fromLatin1(kNewsSheet));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("NEWS FEED"), this);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title);
    header->addSpacing(20);
    auto* filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    setAuthoredStyleSheet(filterLabel, QString::fromLatin1(kSmallLabelSheet));
    header->addWidget(filterLabel);
    m_filter = new QComboBox(this);
    addWordChoice(m_filter, "All headlines");
    // Must stay the second choice: refreshTable() recognises the filter by index 1.
    addWordChoice(m_filter, "Mentions workspace symbol");
    // Connected after the choices are added, because the first one changes the current index and
    // would call refreshTable() before m_table exists.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { refreshTable(); });
    header->addWidget(m_filter);
    header->addStretch(1);
    m_count = new QLabel(QStringLiteral("0 entries"), this);
    // It carries the service's failure text: never read as markup.
    m_count->setTextFormat(Qt::PlainText);
    // A long failure text is cut rather than widening the dock.
    m_count->setMinimumWidth(60);
    setAuthoredStyleSheet(m_count, QString::fromLatin1(kSmallLabelSheet));
    header->addWidget(m_count);
    m_markRead = new QPushButton(QStringLiteral("Mark all read"), this);
    connect(m_markRead, &QPushButton::clicked, this, &NewsFeedWindow::onMarkRead);
    header->addWidget(m_markRead);
    layout->addLayout(header);

    m_table = new QTableWidget(0, 3, this);
    setWordHeaders(m_table, {"Time", "Source", "Headline"});
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 92);
    m_table->setColumnWidth(1, 110);
    QFont font = m_table->font();
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(9);
    m_table->setFont(font);
    layout->addWidget(m_table, 1);
}

void NewsFeedWindow::refresh() {
    // A hidden panel sends no requests, though its timer keeps running.
    if (isVisible())
        m_fetcher->fetch(QString::fromLatin1(kPath), 9000);
}

void NewsFeedWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Fetches at once, so a panel that was hidden need not wait up to 30 seconds for the timer.
    refresh();
}

void NewsFeedWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    // Setting a style sheet raises a StyleChange itself, so without m_retinting the retint below
    // would call itself again. The m_table test covers events that arrive while buildUi() is still
    // running.
    if (m_retinting || !m_table ||
        (type != QEvent::ApplicationPaletteChange && type != QEvent::PaletteChange && type != QEvent::StyleChange))
        return;
    m_retinting = true;
    retintInlineStyleSheets(this);
    // Item colours are set on each item, outside the style sheets, so they need a refill to follow
    // the theme.
    refreshTable();
    m_retinting = false;
}

namespace {

// What a read mark is kept under: the headline's id, written as text or as a number. One the
// wire sent without an id is known by its time and title, so marking it read never marks every
// later headline that also lacks one (nor does a numeric id read as no id at all).
QString headlineReadKey(const QJsonObject& o) {
    const QJsonValue id = o.value(QLatin1String("id"));
    if (id.isString() && !id.toString().isEmpty())
        return id.toString();
    // A whole number is written as an integer, 12 as "12", and 12.5 takes the other form, where 17
    // digits keep different doubles apart. The text "12" and the number 12 share one key.
    if (id.isDouble() && std::isfinite(id.toDouble()))
        return id.toDouble() == double(id.toInteger()) ? QString::number(id.toInteger())
                                                       : QString::number(id.toDouble(), 'g', 17);
    // The control characters separate time from title and keep the key apart from ordinary ids.
    // Both values go in through one arg() call, so a "%2" inside the time text is not replaced.
    return QStringLiteral("\u0001%1\u0001%2")
        .arg(o.value(QLatin1String("time")).toString(), o.value(QLatin1String("title")).toString());
}

} // namespace

void NewsFeedWindow::onFetched(const QByteArray& bytes) {
    // A reply that cannot be read takes the failure path, which leaves the present headlines in
    // place.
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    std::deque<NewsEntry> entries;
    for (const QJsonValue& value : root->value(QLatin1String("headlines")).toArray()) {
        const QJsonObject o = value.toObject();
        NewsEntry entry;
        entry.title = shownHeadline(o.value(QLatin1String("title")).toString());
        // An element that is no object reads as an empty one, so it is dropped here along with
        // untitled headlines.
        if (entry.title.isEmpty())
            continue;
        // Built from the raw reply, so shortening the title does not change the key.
        entry.id = headlineReadKey(o);
        const QDateTime at = QDateTime::fromString(o.value(QLatin1String("time")).toString(), Qt::ISODate);
        entry.time =
            at.isValid() ? displayDateTime(at).toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("--:--:--");
        // Carries a read mark over to the same headline in a new reply.
        entry.unread = !m_readIds.contains(entry.id);
        entries.push_back(entry);
        // Counts accepted headlines only, so skipped ones take no place; the first ones in the
        // reply are kept.
        if (int(entries.size()) >= kMaxEntries)
            break;
    }
    m_entries = std::move(entries);
    m_status = feed::replyStatus(!m_entries.empty());
    refreshTable();
}

void NewsFeedWindow::onFetchFailed(const QString& error) {
    // Whether older headlines are still held goes into the choice of status text.
    m_status = feed::failureStatus(!m_entries.empty(), error);
    refreshTable();
}

void NewsFeedWindow::onSymbolChanged(const QString& symbol) {
    // An empty symbol is ignored, so the last one keeps its filter and highlight.
    if (symbol.isEmpty())
        return;
    m_workspaceSymbol = symbol;
    refreshTable();
}

void NewsFeedWindow::onFilterChanged() { refreshTable(); }

void NewsFeedWindow::onMarkRead() {
    // Goes over all entries, including those the filter hides. The flag changes the present rows,
    // the id in m_readIds covers later replies.
    for (NewsEntry& entry : m_entries) {
        entry.unread = false;
        m_readIds.insert(entry.id);
    }
    refreshTable();
}

void NewsFeedWindow::refreshTable() {
    const bool filtered = m_filter->currentIndex() == 1;
    // Worked out once per refill rather than for each headline.
    const QStringList names = headlineNames(m_workspaceSymbol);
    const auto mentions = [&names](const NewsEntry& e) { return headlineMentions(e.title, names); };
    // The pointers lead into m_entries, which must not change until the rows are filled.
    QList<const NewsEntry*> shown;
    for (const NewsEntry& e : m_entries)
        if (!filtered || m_workspaceSymbol.isEmpty() || mentions(e))
            shown.append(&e);
    m_table->setRowCount(int(shown.size()));
    int unread = 0;
    for (int row = 0; row < shown.size(); ++row) {
        const NewsEntry& e = *shown.at(row);
        auto* time = new QTableWidgetItem(e.time);
        time->setForeground(kTextMuted);
        // The table owns its items; setting a new one deletes the one before it in that cell.
        m_table->setItem(row, 0, time);
        auto* source = new QTableWidgetItem(tr_("Newswire"));
        source->setForeground(kTextDimmed);
        m_table->setItem(row, 1, source);
        auto* headline = new QTableWidgetItem(e.title);
        // A mention takes the accent colour even when read, so only the bold type below shows that
        // it is unread.
        headline->setForeground(mentions(e) ? kAccent : e.unread ? kTextPrimary : kTextMuted);
        if (e.unread) {
            QFont bold = headline->font();
            bold.setWeight(QFont::Bold);
            headline->setFont(bold);
            // Only rows on show are counted, so with the filter on the unread figure leaves out
            // hidden headlines.
            ++unread;
        }
        m_table->setItem(row, 2, headline);
    }
    // Each count in its own plural form; the status is joined as it stands, so a failure text
    // holding "%2" stays as the service wrote it.
    m_count->setText(QStringList{trStatus(m_status), trCountArg("%1 entry", "%1 entries", shown.size()),
                                 trCountArg("%1 unread", "%1 unread", unread)}
                         .join(QStringLiteral(" \u00b7 ")));
}

} // namespace quorvane
