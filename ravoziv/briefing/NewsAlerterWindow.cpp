// The news keyword alerter; see NewsAlerterWindow.h.
#include "briefing/NewsAlerterWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QDateTime>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include "briefing/BriefingKit.h"
#include "core/DisplayClock.h"
#include "panels/kit/FeedStatus.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "selftest/FixedClock.h"
#include "shell/ToastManager.h"
#include "core/ShownWords.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace news_alerter {

// The starting keywords, used when the settings hold no list.
const char* const kSeeds[] = {"FOMC", "rate cut", "NVDA", "earnings"};

// The text is translated first and escaped after, so a translation containing "&" or "<" cannot
// break the label's markup.
QLabel* sectionLabel(const char* english) {
    return new QLabel(
        QStringLiteral("<b style='color:#FF6B35;font-size:11pt'>%1</b>").arg(tr_(english).toHtmlEscaped()));
}

QString counterText(int matches, int total) { return tr_("Matches: %1 / %2").arg(matches).arg(total); }

} // namespace news_alerter
using namespace news_alerter;

// The widgets must exist before the keywords and the placeholder row are put into them, so buildUi
// comes first. No request goes out here: showEvent starts the timer and makes the first fetch, and
// each answer comes back through fetched into onNewsFetched.
NewsAlerterWindow::NewsAlerterWindow(QWidget* parent)
    : QWidget(parent), m_fetcher(new PanelDataFetcher(this)), m_pollTimer(new QTimer(this)) {
    setMinimumSize(640, 420);
    buildUi();
    seedKeywords();
    showEmptyState();
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &NewsAlerterWindow::onNewsFetched);
    m_pollTimer->setInterval(kPollMs);
    connect(m_pollTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
}

void NewsAlerterWindow::buildUi() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);

    auto* left = new QVBoxLayout;
    left->addWidget(sectionLabel("Keywords"));
    m_keywords = new QListWidget(this);
    left->addWidget(m_keywords, 1);
    auto* editRow = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(tr_("e.g. FOMC, rate cut, NVDA"));
    editRow->addWidget(m_edit, 1);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setStyleSheet(QStringLiteral(
        "QPushButton { background:#1e1e25; color:#ff6b35; padding:4px 8px; border:1px solid #2a2a33; }"));
    // Inside a dialog, Enter presses an auto-default button; this one reacts only when it is
    // itself used.
    m_add->setAutoDefault(false);
    m_add->setDefault(false);
    connect(m_add, &QPushButton::clicked, this, &NewsAlerterWindow::onAddKeyword);
    editRow->addWidget(m_add);
    m_del = new QPushButton(QStringLiteral("Del"), this);
    m_del->setStyleSheet(QStringLiteral("QPushButton { color:#EF4444; padding:4px 8px; }"));
    m_del->setAutoDefault(false);
    connect(m_del, &QPushButton::clicked, this, &NewsAlerterWindow::onRemoveKeyword);
    editRow->addWidget(m_del);
    left->addLayout(editRow);
    row->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    head->addWidget(sectionLabel("Live Feed"));
    head->addStretch(1);
    m_counter = new QLabel(counterText(0, 0), this);
    m_counter->setStyleSheet(QStringLiteral("color:#C8CCD2; font-weight:bold;"));
    head->addWidget(m_counter);
    right->addLayout(head);
    m_table = new QTableWidget(0, 2, this);
    setWordHeaders(m_table, {"Time", "Headline"});
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    right->addWidget(m_table, 1);
    row->addLayout(right, 2);
}

QStringList NewsAlerterWindow::loadKeywords() const {
    return QSettings().value(QLatin1String(kKeywordsKey)).toStringList();
}

void NewsAlerterWindow::seedKeywords() {
    QStringList words = loadKeywords();
    // The seeds go into the list but not into the settings. The first add or delete saves the
    // whole list, seeds included.
    if (words.isEmpty())
        for (const char* seed : kSeeds)
            words.append(QString::fromLatin1(seed));
    for (const QString& w : words)
        m_keywords->addItem(w);
}

void NewsAlerterWindow::persistKeywords() { QSettings().setValue(QLatin1String(kKeywordsKey), keywords()); }

// The list widget is the only copy of the keywords in memory. Saving and matching both read it, so
// a change takes effect with the next headline.
QStringList NewsAlerterWindow::keywords() const {
    QStringList out;
    for (int i = 0; i < m_keywords->count(); ++i)
        out.append(m_keywords->item(i)->text());
    return out;
}

void NewsAlerterWindow::onAddKeyword() {
    const QString k = m_edit->text().trimmed();
    if (k.isEmpty())
        return;
    // Duplicates are found without regard to case, as matching is: with "FOMC" in the list, "fomc"
    // is dropped and the field cleared.
    for (int i = 0; i < m_keywords->count(); ++i)
        if (m_keywords->item(i)->text().compare(k, Qt::CaseInsensitive) == 0) {
            m_edit->clear();
            return;
        }
    m_keywords->addItem(k);
    m_edit->clear();
    persistKeywords();
}

void NewsAlerterWindow::onRemoveKeyword() {
    const int row = m_keywords->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_keywords->takeItem(row);
    persistKeywords();
}

// A keyword matches anywhere in the headline, even inside a longer word: "rate cut" is found in
// "Rate cuts expected". Empty keywords are skipped because contains("") is true for every text.
bool NewsAlerterWindow::matches(const QString& headline) const {
    for (int i = 0; i < m_keywords->count(); ++i) {
        const QString k = m_keywords->item(i)->text();
        if (!k.isEmpty() && headline.contains(k, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The set answers whether an id is known and the queue keeps the order of arrival. Both must
// change together: past kMaxSeenIds the oldest id leaves both, and a headline with that id would
// count as new again.
void NewsAlerterWindow::remember(const QString& id) {
    if (m_seen.contains(id))
        return;
    m_seen.insert(id);
    m_seenOrder.push_back(id);
    while (int(m_seenOrder.size()) > kMaxSeenIds) {
        m_seen.remove(m_seenOrder.front());
        m_seenOrder.pop_front();
    }
}

// Entries not seen before are collected first and then pushed from last to first. Each push
// inserts at the top, so a payload of A, B, C ends with A above B above C. A payload that is not a
// JSON object changes nothing.
void NewsAlerterWindow::onNewsFetched(const QByteArray& payload) {
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject())
        return;
    struct Entry {
        QString id;
        QString title;
    };
    QList<Entry> fresh;
    for (const QJsonValue& v : doc.object().value(QLatin1String("headlines")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QLatin1String("id")).toString();
        if (id.isEmpty() || m_seen.contains(id))
            continue;
        fresh.append({id, o.value(QLatin1String("title")).toString()});
    }
    for (auto it = fresh.crbegin(); it != fresh.crend(); ++it) {
        // Remembered even when the title is empty, so that id is not considered again on the next
        // poll.
        remember(it->id);
        if (!it->title.isEmpty())
            pushHeadlineInternal(it->title, m_primed);
    }
    // Set after the first valid payload, even one without headlines. That first batch fills the
    // table quietly; matches in later ones raise a toast.
    m_primed = true;
}

// live decides only about the toast. The row, its colour and the counter are handled alike for the
// first batch and for later ones.
void NewsAlerterWindow::pushHeadlineInternal(const QString& headline, bool live) {
    // A headline is one line of the table, whatever line breaks or tabs the wire put in it.
    const QString t = feed::oneLineTexts(QJsonValue(headline)).toString().trimmed();
    if (t.isEmpty())
        return;
    // The placeholder spans both columns. Its span has to go before real rows arrive, or the first
    // row's time cell would cover the headline.
    if (m_emptyShown) {
        m_table->clearSpans();
        m_table->setRowCount(0);
        m_emptyShown = false;
    }
    const bool m = matches(t);
    // Both counts cover everything pushed since the window was made and do not fall when old rows
    // are removed, so the total can exceed the rows in the table.
    ++m_total;
    if (m)
        ++m_matches;
    m_table->insertRow(0);
    // The time on the desk's clock, as the news feed and every other time the terminal shows: the
    // machine's own zone would set a Tokyo machine's 22:15 beside the feed's 08:15 New York.
    auto* time = new QTableWidgetItem(
        displayDateTime(QDateTime::fromMSecsSinceEpoch(fixedOrWallNowMs(), QTimeZone::utc()))
            .toString(QStringLiteral("HH:mm:ss")));
    auto* text = new QTableWidgetItem(t);
    if (m) {
        time->setForeground(QColor(0xff, 0x6b, 0x35));
        text->setForeground(QColor(0xff, 0x6b, 0x35));
        QFont f = text->font();
        f.setWeight(QFont::Bold);
        text->setFont(f);
    } else {
        time->setForeground(QColor(0x70, 0x74, 0x7a));
        text->setForeground(QColor(0xa0, 0xa4, 0xaa));
    }
    m_table->setItem(0, 0, time);
    m_table->setItem(0, 1, text);
    // New rows enter at the top, so removing from the bottom drops the oldest.
    while (m_table->rowCount() > kMaxRows)
        m_table->removeRow(m_table->rowCount() - 1);
    m_counter->setText(counterText(m_matches, m_total));
    if (live && m)
        ToastManager::instance().push(ToastManager::Warn, tr_("News"), t);
}

void NewsAlerterWindow::showEmptyState() {
    m_table->clearContents();
    m_table->setRowCount(1);
    m_table->setSpan(0, 0, 1, 2);
    auto* item = new QTableWidgetItem(tr_("Awaiting newswire\u2026"));
    item->setForeground(QColor(0x70, 0x74, 0x7a));
    item->setTextAlignment(Qt::AlignCenter);
    m_table->setItem(0, 0, item);
    m_emptyShown = true;
}

void NewsAlerterWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), briefing::kServiceTimeoutMs); }

void NewsAlerterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Starting a running timer would begin its interval anew, hence the test. The refresh that
    // follows brings news at once instead of after a full interval.
    if (!m_pollTimer->isActive())
        m_pollTimer->start();
    refresh();
}

void NewsAlerterWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No polling while hidden. The seen ids and the rows stay, so the next show adds only what is
    // new.
    m_pollTimer->stop();
}

} // namespace quorvane
