/*
 * Presents a log of spoken calls as a four-column table with the newest call on top, reading
 * entries backwards on demand instead of copying them. The window and its model each hold a
 * pointer to the same log, and showLog moves both together with the connection that listens for
 * new entries. Each append resets the whole model, then rewrites the count and the empty-state
 * label. A click repeats the model's row reversal to find the entry and emits its symbol and time.
 * Texts are looked up in the current language when they are read, so a language switch needs no
 * new data.
 */
#include "voicedesk/CalloutLogWindow.h"

#include <QDateTime>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

#include "core/InlineStyleSheets.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"
#include "voice/CalloutLog.h"
#include "voice/SquawkEngine.h"

namespace quorvane {

namespace {

// The New York wall clock of an instant, by the exchange-time rule every panel shares.
QString newYorkClock(qint64 ms) { return newYorkDateTime(ms).toString(QStringLiteral("HH:mm:ss")); }

} // namespace

CalloutLogModel::CalloutLogModel(CalloutLog* l, QObject* parent) : QAbstractTableModel(parent), log(l) {}

int CalloutLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : log->count(); }

int CalloutLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

// Cells are computed on each request. The row is checked against the log's count of this moment,
// because the log and not the model owns the entries.
QVariant CalloutLogModel::data(const QModelIndex& index, int role) const {
    const int n = log->count();
    if (!index.isValid() || index.row() < 0 || index.row() >= n)
        return QVariant();
    // The log runs oldest first and the table newest first: with 5 entries, row 0 reads entry 4
    // and row 4 reads entry 0. The click handler in the window must use the same formula.
    const CalloutEntry& e = log->at(n - 1 - index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return newYorkClock(e.timeMs);
        case 1:
            return e.symbol;
        case 2:
            // Written as a negation so that NaN is caught too, along with zero and negative
            // prices; those calls get a blank cell.
            if (!(e.price > 0))
                return QString();
            // Prices below 10 get four decimals, so a quote of 1.0845 keeps its small steps; 10
            // and above get two.
            return numtext::number(e.price, 'f', e.price < 10 ? 4 : 2);
        case 3:
            return shownLine(e.line);
        default:
            return QVariant();
        }
    case Qt::ToolTipRole:
        // The line column does not wrap and can be cut off by a narrow window, so hovering gives
        // the whole line.
        return column == 3 ? QVariant(shownLine(e.line)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment((column == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        if (column < 3)
            return kTextDimmed;
        return e.kind == QLatin1String("session") ? kTextMuted : kTextPrimary;
    default:
        return QVariant();
    }
}

QString CalloutLogModel::shownLine(const QString& line) const {
    // The log keeps each call as the desk composed it, in English; the window reads it in the
    // desk's language of the moment, as the voice said it. A table repaints its rows often, and
    // the reading of a line is kept until the language changes.
    const QString code = currentLocale();
    if (code == QLatin1String("en"))
        return line;
    // The test comes before the insert, so the cache can reach 4097 lines and the next call then
    // empties it whole. English returns earlier and leaves the cache alone, which stays valid for
    // the language named in shownLocale.
    if (code != shownLocale || shownLines.size() > 4096) {
        shownLines.clear();
        shownLocale = code;
    }
    auto it = shownLines.constFind(line);
    // Keyed by the English line, so calls with identical wording are translated once.
    if (it == shownLines.constEnd())
        it = shownLines.insert(line, SquawkEngine::translateLineForDesk(line));
    return *it;
}

QVariant CalloutLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr_("Time ET");
    case 1:
        return tr_("Sym");
    case 2:
        return tr_("Price");
    case 3:
        return trSense(QStringLiteral("Call"), QStringLiteral("CALL-OUT LINE"));
    default:
        return QVariant();
    }
}

// The rows live in the log, so nothing is replaced between the two calls; they only make the view
// read everything again. One new entry at the top moves every older row down by one, so a full
// reset fits. The view loses its selection with it.
void CalloutLogModel::reset() {
    beginResetModel();
    endResetModel();
}

// The pointer changes inside the reset, so a view never mixes rows of two logs. The cached
// translations stay, since they depend on the text and the language and not on the log.
void CalloutLogModel::setLog(CalloutLog* shown) {
    beginResetModel();
    log = shown;
    endResetModel();
}

// The model, table and both labels have to exist before showLog runs at the end, because it writes
// to them. Until then shownLog is null.
CalloutLogWindow::CalloutLogWindow(QWidget* parent, CalloutLog* shown) : QWidget(parent) {
    setObjectName(QStringLiteral("calloutLogWindow"));
    CalloutLog* log = shown ? shown : CalloutLog::instance();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(tr_("Veylor Call-outs"), this);
    setAuthoredStyleSheet(
        title, QStringLiteral("QLabel { color: %1; font-weight: 600; font-size: 11px; }").arg(kTextSecondary.name()));
    countLabel = new QLabel(this);
    setAuthoredStyleSheet(countLabel, QStringLiteral("QLabel { color: %1; font-size: 10px; }").arg(kTextDimmed.name()));
    header->addWidget(title);
    header->addStretch();
    header->addWidget(countLabel);
    layout->addLayout(header);

    auto* body = new QWidget(this);
    auto* stack = new QStackedLayout(body);
    stack->setStackingMode(QStackedLayout::StackAll);
    model = new CalloutLogModel(log, this);
    table = new QTableView(body);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(18);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column widths are measured on about 20 rows instead of the whole log, so the refit after
    // each append does not grow with the session.
    table->horizontalHeader()->setResizeContentsPrecision(20);
    table->horizontalHeader()->setStretchLastSection(true);
    QFont font = table->font();
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    font.setPointSize(9);
    table->setFont(font);
    table->setToolTip(tr_("Click a call to point the charts at that moment."));
    emptyLabel = new QLabel(tr_("NOTHING CALLED YET THIS SESSION"), body);
    emptyLabel->setAlignment(Qt::AlignCenter);
    setAuthoredStyleSheet(emptyLabel, QStringLiteral("QLabel { color: %1; font-size: 11px; letter-spacing: 1px; "
                                                     "background: rgba(10, 10, 14, 200); }")
                                          .arg(kTextDimmed.name()));
    // The label covers the table while it shows; this lets the mouse through to the table beneath.
    emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(table);
    stack->addWidget(emptyLabel);
    // Every page shows; the empty-state label lies over the table.
    emptyLabel->raise();
    layout->addWidget(body, 1);

    // Reads shownLog at the time of the click and not the constructor's log, so the handler stays
    // right after showLog has switched logs. The bounds check covers a row that the log no longer
    // has.
    connect(table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const int n = shownLog->count();
        const int row = index.row();
        if (row < 0 || row >= n)
            return;
        const CalloutEntry& e = shownLog->at(n - 1 - row);
        emit jumpRequested(e.symbol, e.timeMs);
    });
    showLog(log);
}

// On the first call the connection is empty and disconnecting it does nothing. On later calls it
// stops the previous log from resetting a table that no longer shows it. The model gets the log
// before refreshChrome, which counts through the model.
void CalloutLogWindow::showLog(CalloutLog* log) {
    disconnect(appendedConnection);
    shownLog = log;
    model->setLog(log);
    appendedConnection = connect(log, &CalloutLog::appended, this, [this] {
        model->reset();
        refreshChrome();
    });
    refreshChrome();
}

// Malformed JSON or a missing array leaves an empty list, so the window then shows an empty log
// and its empty-state label. The new log is a child of the window and is freed with it.
void CalloutLogWindow::onFetched(const QByteArray& json) {
    const QJsonArray callouts = QJsonDocument::fromJson(json).object().value(QStringLiteral("callouts")).toArray();
    auto* own = new CalloutLog(this);
    qint64 at = 0;
    // record takes no time argument, so each entry's time goes in through the log's clock: the
    // loop sets the variable first and then records.
    own->setClockForTest([&at] { return at; });
    for (const QJsonValue& value : callouts) {
        const QJsonObject o = value.toObject();
        // A time past what a 64-bit count of milliseconds holds is no time at all.
        const double t = o.value(QStringLiteral("time_ms")).toDouble();
        // Converting NaN or a value out of range to an integer is undefined in C++, hence the test
        // first. The bound sits just under 2^53, up to which a double holds every whole
        // millisecond. A missing time reads as 0.
        at = std::isfinite(t) && std::abs(t) < 9.0e15 ? qint64(t) : 0;
        own->record(o.value(QStringLiteral("kind")).toString(), o.value(QStringLiteral("symbol")).toString(),
                    o.value(QStringLiteral("price")).toDouble(), o.value(QStringLiteral("line")).toString());
    }
    // The clock refers to a local variable, so it has to be taken out before this function
    // returns.
    own->setClockForTest(nullptr);
    // Shown only once it is filled, so the table resets once and not for each recorded entry.
    showLog(own);
}

// Notes the language it writes in; paintEvent compares against it, and without this line every
// repaint would refresh the labels again.
void CalloutLogWindow::refreshChrome() {
    countLocale = currentLocale();
    const int n = model->rowCount();
    countLabel->setText(n == 1 ? tr_("1 call") : trCountArg("1 call", "%1 calls", n));
    emptyLabel->setVisible(n == 0);
}

// Checking at paint time catches a language switch without a signal for it. The cells need no
// notice of their own, as the repaint reads them again through the model.
void CalloutLogWindow::paintEvent(QPaintEvent* event) {
    if (countLocale != currentLocale()) {
        refreshChrome();
        // The heads read in the new language: the columns are fitted to them again.
        emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
    }
    QWidget::paintEvent(event);
}

int CalloutLogWindow::rowCountForTest() const { return model->rowCount(); }

// Goes through the model, so row 0 is the newest call and the text is the translated one a user
// would see.
QString CalloutLogWindow::lineAtForTest(int row) const {
    if (row < 0 || row >= model->rowCount())
        return QString();
    return model->data(model->index(row, 3), Qt::DisplayRole).toString();
}

QString CalloutLogWindow::countTextForTest() const { return countLabel->text(); }

// Asks whether the label itself was hidden, not whether it is visible on screen, so the answer
// also holds while the window has not been shown.
bool CalloutLogWindow::emptyStateShownForTest() const { return !emptyLabel->isHidden(); }

} // namespace quorvane
