// The options chain panel's fetch, expiry choice, off-thread build and presentation; see
// OptionsChainWindow.h.
#include "options/windows/OptionsChainWindow.h"

#include "core/WrapRowLayout.h"

#include "core/Logging.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineError.h"
#include "market/OptionsExpirations.h"
#include "options/windows/OptionsChainModel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {
namespace {

// Fetches one symbol's option chain on a timer, has its rows built off the interface thread and
// shows them in a table, or an overlay saying why there are none. A payload for an expiry the
// trader chose stays in this window; other payloads go to the shared SnapshotStore, whose signal
// starts the rebuild. The finished build reaches the model through applyChainBuild. m_latestId,
// m_switching and the noted request decide whether a late result still counts, and refreshHeader
// derives labels and overlay from the state, so it runs after the state changes.
struct ChainExpiries {
    QStringList expiries;
    QString selected;
};

// Entries that are not text or are empty are left out. A missing selected_expiry counts as 0, the
// first expiry; an index outside the list leaves selected empty, which applyChainPayload takes as
// no statement about the expiry.
ChainExpiries readExpiries(const QJsonObject& chain) {
    ChainExpiries out;
    for (const QJsonValue& v : chain.value(QLatin1String("expiries")).toArray())
        if (const QString s = v.toString(); !s.isEmpty())
            out.expiries.append(s);
    const int selected = chain.value(QLatin1String("selected_expiry")).toInt(0);
    if (selected >= 0 && selected < out.expiries.size())
        out.selected = out.expiries.at(selected);
    return out;
}

// Midnight UTC of the date, so "1970-01-02" gives 86400. Text that is no date gives 0, which
// formatExpiry shows as "--".
int64_t isoToUnixS(const QString& iso) {
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    if (!d.isValid())
        return 0;
    return QDateTime(d, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

QString formatExpiry(int64_t seconds, int64_t nowMs) {
    if (seconds < 1)
        return QStringLiteral("--");
    // Read back in UTC because isoToUnixS wrote it in UTC; in a zone west of Greenwich local time
    // would show the day before.
    const QString date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date().toString(Qt::ISODate);
    // From its close the series trades no more, though the service may quote it on into the
    // evening or list it over the weekend: 0 days, or a count below zero, read as still open.
    if (optionDaysToExpiry(seconds, nowMs) < 0)
        return tr_("%1 (expired)").arg(date);
    // Counted on New York's calendar: from midnight UTC (19:00 there in winter, 20:00 in summer)
    // today's UTC date is already tomorrow's, and Friday's expiry read 0 days out all Thursday
    // evening.
    return QStringLiteral("%1 (%2d)").arg(date).arg(newYorkDaysUntil(seconds, nowMs));
}

// Symbol and expiry come from outside (link groups, the backend's list): encoded, so that "&"
// or "#" in one cannot add parameters or cut the request short.
QString chainQueryValue(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }

// The application's style sheet gives table items a rule of their own, under which the view
// no longer paints the model's row background; the at-the-money band is painted here first.
class ChainRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QVariant bg = index.data(Qt::BackgroundRole);
        // Off the at-the-money row the model returns an empty variant, which does not convert, so
        // nothing is filled. The base class paints afterwards, or the fill would cover the text.
        if (bg.canConvert<QBrush>())
            painter->fillRect(option.rect, bg.value<QBrush>());
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

OptionsChainWindow::OptionsChainWindow(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    // The interface comes first: the handlers wired below and the calls at the end all write to
    // its labels and model.
    buildUi();
    m_compute.wire(this, [this](const std::shared_ptr<ChainBuild>& build) {
        // A symbol change or an expiry switch drops whatever was still being computed.
        if (m_latestId == 0)
            return;
        // 0 means that no build is awaited; rebuildWorkspace sets the id again with its next
        // submission.
        m_latestId = 0;
        applyChainBuild(*build);
    });
    // The store is shared, so this signal also arrives for symbols other than this window's;
    // onChainIngested sorts them out.
    connect(&SnapshotStore::instance(), &SnapshotStore::optionsChainIngested, this,
            &OptionsChainWindow::onChainIngested);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &OptionsChainWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &OptionsChainWindow::onFetchFailed);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("chainTimer"));
    connect(m_timer, &QTimer::timeout, this, &OptionsChainWindow::fetchChain);
    m_timer->start(kRefreshMs);
    // A widget is not yet visible in its constructor, so this only marks the rebuild as pending
    // and refreshes the header, and fetchChain sends nothing. showEvent does the real first load.
    rebuildWorkspace();
    fetchChain();
}

OptionsChainWindow::~OptionsChainWindow() = default;

void OptionsChainWindow::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Options Chain"), this);
    title->setStyleSheet(
        QStringLiteral("QLabel { color:%1; font-weight:600; font-size:11px; }").arg(kTextSecondary.name()));
    root->addWidget(title);

    // The figures wrap onto a second line in a side column rather than squeeze their captions
    // ("IV عند السعر" had 47 of its 72 px); each caption stays with its figure.
    auto* header = new WrapRowLayout(14, 2);
    // Hands back only the figure's label, which refreshHeader rewrites later; the caption is not
    // touched again.
    auto pair = [this, header](const char* caption, const QColor& colour) {
        auto* cell = new QWidget(this);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* c = new QLabel(QString::fromUtf8(caption), cell);
        c->setStyleSheet(QStringLiteral("color:%1; font-size:10px;").arg(kTextMuted.name()));
        auto* v = new QLabel(QStringLiteral("--"), cell);
        v->setStyleSheet(QStringLiteral("color:%1; font-size:10px; font-weight:600;").arg(colour.name()));
        row->addWidget(c);
        row->addWidget(v);
        header->addWidget(cell);
        return v;
    };
    m_spotValue = pair("Spot", kTextPrimary);
    m_atmIvValue = pair("ATM IV", kTextPrimary);
    m_expiryValue = pair("Expiry", kAccent);
    m_expiryValue->setCursor(Qt::PointingHandCursor);
    m_expiryValue->setToolTip(tr_("Click to change expiration"));
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into the expiry
    // menu.
    m_expiryValue->installEventFilter(this);
    root->addLayout(header);
    m_errorNotice = new QLabel(tr_("The latest chain could not be read \u2014 showing the previous one."), this);
    m_errorNotice->setObjectName(QStringLiteral("chainErrorNotice"));
    m_errorNotice->setStyleSheet(QStringLiteral("color:%1; font-size:10px; font-weight:600;").arg(kShort.name()));
    m_errorNotice->hide();
    root->addWidget(m_errorNotice);

    auto* area = new QWidget(this);
    auto* stack = new QStackedLayout(area);
    // StackAll keeps the table visible beneath the slightly transparent overlay, so the overlay
    // can be shown and hidden alone, without switching pages.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_model = new OptionsChainModel(this);
    m_table = new QTableView(area);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new ChainRowDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(18);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column widths are measured from a sample of about 20 rows instead of Qt's much larger
    // default, which keeps a reset quick but can miss wider text further down.
    m_table->horizontalHeader()->setResizeContentsPrecision(20);
    m_table->horizontalHeader()->setMinimumSectionSize(34);
    QFont font;
    font.setStyleHint(QFont::Monospace);
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI"),
                      QStringLiteral("Arial")});
    font.setPointSize(9);
    m_table->setFont(font);

    m_overlay = new QWidget(area);
    m_overlay->setObjectName(QStringLiteral("chainOverlay"));
    m_overlay->setAttribute(Qt::WA_StyledBackground, true);
    m_overlay->setStyleSheet(QStringLiteral("background: rgba(10,10,14,235);"));
    auto* ov = new QVBoxLayout(m_overlay);
    ov->setSpacing(9);
    ov->addStretch();
    m_overlayTitle = new QLabel(m_overlay);
    m_overlayTitle->setAlignment(Qt::AlignCenter);
    m_overlayTitle->setStyleSheet(
        QStringLiteral("background:transparent; color:%1; font-size:14px; font-weight:600;").arg(kTextSecondary.name()));
    m_overlayBody = new QLabel(m_overlay);
    m_overlayBody->setWordWrap(true);
    m_overlayBody->setAlignment(Qt::AlignCenter);
    m_overlayBody->setMaximumWidth(360);
    m_overlayBody->setStyleSheet(
        QStringLiteral("background:transparent; color:%1; font-size:11px;").arg(kTextMuted.name()));
    m_overlayButton = new QPushButton(QStringLiteral("Open Broker Connections"), m_overlay);
    m_overlayButton->setCursor(Qt::PointingHandCursor);
    m_overlayButton->setMinimumHeight(32);
    m_overlayButton->setStyleSheet(
        QStringLiteral("QPushButton{background:#3b82f6; color:#ffffff; border:none;border-radius:0; font-size:12px; "
                       "font-weight:600; padding:0 18px;}QPushButton:hover{background:#5a96ff;}"));
    connect(m_overlayButton, &QPushButton::clicked, this, &OptionsChainWindow::openBrokerConnectionsRequested);
    ov->addWidget(m_overlayTitle, 0, Qt::AlignHCenter);
    ov->addWidget(m_overlayBody, 0, Qt::AlignHCenter);
    ov->addSpacing(4);
    ov->addWidget(m_overlayButton, 0, Qt::AlignHCenter);
    ov->addStretch();
    m_overlay->hide();
    stack->addWidget(m_table);
    stack->addWidget(m_overlay);
    root->addWidget(area, 1);
}

// An empty symbol or the current one changes nothing. Otherwise the old symbol's state is cleared
// before anything is redrawn, so that its expiries, notice or reason for absence cannot appear
// under the new name.
void OptionsChainWindow::setSymbol(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    // Drops a build still running for the old symbol.
    m_latestId = 0;
    m_expiries.clear();
    m_selectedExpiry.clear();
    m_localPayload.clear();
    m_localSymbol.clear();
    clearErrorNotice();
    m_noChainReason = ChainAbsence::Unknown;
    m_noChainDetail.clear();
    // Hidden, no new request replaces the old symbol's: its refusal would end this symbol's
    // switch to the trader's expiry and say no feed while that expiry is still to be asked.
    m_fetcher->abandon();
    // Choices are kept per upper-case symbol while the window lives. Coming back to a symbol with
    // a choice starts as a switch, because the chain in the store may be for another expiry.
    const QString choice = m_choices.value(symbol.toUpper());
    if (!choice.isEmpty())
        beginSwitch(choice);
    else
        rebuildWorkspace();
    // Comes last because it reads the new symbol and its choice.
    fetchChain();
}

// The timer, showEvent, the context menu and both kinds of switch come through here. A hidden
// window asks for nothing; showEvent catches up.
void OptionsChainWindow::fetchChain() {
    if (!m_fetcher || m_symbol.isEmpty() || !isVisible())
        return;
    // Noted for the answer, which arrives later, when m_symbol may already be another one;
    // onFetchFailed compares the two.
    m_requestSymbol = m_symbol.toUpper();
    m_requestExpiry = m_choices.value(m_requestSymbol);
    QString path = QStringLiteral("/api/panels/options-chain?symbol=%1").arg(chainQueryValue(m_requestSymbol));
    // Without a choice the parameter is left out, and the server's own selection is taken.
    if (!m_requestExpiry.isEmpty())
        path += QStringLiteral("&expiry=%1").arg(chainQueryValue(m_requestExpiry));
    m_fetcher->fetch(path, 9000);
}

// The payload's own underlying names the chain; the requested symbol, and after it the current
// one, stand in when it is absent. The chain is then shown from this window's copy or passed to
// the store.
void OptionsChainWindow::onFetched(const QByteArray& payload) {
    QString chainSymbol = m_requestSymbol;
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (doc.isObject()) {
        const QString underlying = doc.object().value(QLatin1String("underlying")).toString();
        if (!underlying.isEmpty())
            chainSymbol = underlying.toUpper();
    }
    if (chainSymbol.isEmpty())
        chainSymbol = m_symbol;
    // Has to run before the ingest below: onChainIngested reads the local payload and m_switching,
    // which are settled here.
    const bool displayable = applyChainPayload(chainSymbol, payload);
    // With a chosen expiry the payload is kept out of the store, so other users of the store do
    // not receive this window's choice. An answer that is not displayable is dropped, and the
    // local chain on screen stays.
    if (!m_localPayload.isEmpty() && chainSymbol == m_symbol.toUpper()) {
        if (displayable)
            rebuildWorkspace();
        return;
    }
    // When the store takes the chain, the rebuild follows from its signal. When it refuses, the
    // reason is set first and the rebuild started here, because the overlay reads the reason as
    // soon as the header is refreshed.
    if (!SnapshotStore::instance().ingestOptionsChainJson(chainSymbol, payload)) {
        if (chainSymbol == m_symbol.toUpper()) {
            m_noChainReason = ChainAbsence::NoneListed;
            m_noChainDetail.clear();
        }
        logFormatted(LogLevel::Info,
                     "OptionsChainWindow: chain for {} has no entries (symbol not covered by the options vendor, or "
                     "warming up)",
                     chainSymbol.toStdString());
        if (displayable)
            rebuildWorkspace();
    }
}

void OptionsChainWindow::onFetchFailed(const QString& error) {
    logFormatted(LogLevel::Warn, "OptionsChainWindow: chain fetch failed for {}: {}", m_symbol.toStdString(),
                 error.toStdString());
    // A failure of a request for another symbol must not explain this one's empty table.
    if (m_requestSymbol == m_symbol.toUpper()) {
        m_noChainReason = ChainAbsence::Unreachable;
        m_noChainDetail = m_fetcher && !m_fetcher->lastFailureWord().isEmpty() ? m_fetcher->lastFailureWord() : error;
    }
    // Ends the loading overlay. A switch has emptied the model, so the reason appears; after a
    // failed periodic refresh the model still has its rows, and they stay. The choice is kept, so
    // the next timer tick asks for the same expiry again.
    m_switching = false;
    refreshHeader();
}

// Decides whether a payload may be shown and where it is kept; false leaves all state as it was.
// Say the choice is 2031-06-20 and the answer selects 2031-06-27: if 06-20 is still listed the
// answer is refused, otherwise the choice is forgotten and 06-27 accepted.
bool OptionsChainWindow::applyChainPayload(const QString& symbol, const QByteArray& payload) {
    const QString upper = m_symbol.toUpper();
    if (symbol != upper)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    const ChainExpiries ex = readExpiries(doc.isObject() ? doc.object() : QJsonObject());
    QString choice = m_choices.value(upper);
    if (!choice.isEmpty() && !ex.selected.isEmpty() && choice != ex.selected) {
        // Returning before m_switching is cleared keeps the loading overlay up until the chosen
        // expiry arrives.
        if (ex.expiries.contains(choice))
            return false;
        m_choices.remove(upper);
        logFormatted(LogLevel::Info,
                     "OptionsChainWindow: expiry {} no longer offered for {} \u2014 falling back to the server's "
                     "selected expiry {}",
                     choice.toStdString(), upper.toStdString(), ex.selected.toStdString());
        choice.clear();
    }
    // A surviving choice makes this window's copy the source for currentChainJson; without one the
    // copy is cleared, so that the store's chain is used again.
    if (!choice.isEmpty()) {
        m_localPayload = payload;
        m_localSymbol = upper;
    } else {
        m_localPayload.clear();
        m_localSymbol.clear();
    }
    m_switching = false;
    return true;
}

void OptionsChainWindow::onChainIngested(const QString& symbol) {
    const QString upper = m_symbol.toUpper();
    if (symbol.toUpper() != upper)
        return;
    // The local copy holds the trader's expiry, and the store's chain may be for another.
    if (!m_localPayload.isEmpty() && m_localSymbol == upper)
        return;
    // During a switch the store's chain is not the one awaited; showing it would put the wrong
    // expiry on screen.
    if (m_switching)
        return;
    rebuildWorkspace();
}

// The symbol is compared as well, so a local copy is used only for the symbol it was fetched for.
QByteArray OptionsChainWindow::currentChainJson() const {
    if (!m_localPayload.isEmpty() && m_localSymbol == m_symbol.toUpper())
        return m_localPayload;
    return SnapshotStore::instance().rawOptionsChainJson(m_symbol);
}

// Hidden, it only notes the work for showEvent. Visible, it empties the table when there is no
// chain, or submits a build whose result comes back through applyChainBuild.
void OptionsChainWindow::rebuildWorkspace() {
    if (!isVisible()) {
        m_rebuildPending = true;
        // m_headerSymbol is the symbol last shown, so a difference means the rows belong to
        // another one. The test must precede refreshHeader, which overwrites it.
        if (m_headerSymbol != m_symbol)
            m_model->setWorkspace(nullptr);
        refreshHeader();
        return;
    }
    const QByteArray chain = currentChainJson();
    if (chain.isEmpty()) {
        // Without this a build still running would fill the table again after it was emptied.
        m_latestId = 0;
        m_model->setWorkspace(nullptr);
        refreshHeader();
        logFormatted(LogLevel::Info, "OptionsChainWindow::rebuildWorkspace \u2014 no cached chain for {}",
                     m_symbol.toStdString());
        return;
    }
    const QString symbol = m_symbol;
    // The job works on its own copies of symbol and chain and touches no member, since the window
    // may change meanwhile; all it finds travels back in ChainBuild.
    m_latestId = m_compute.submit([symbol, chain]() {
        ChainBuild build;
        const QJsonDocument doc = QJsonDocument::fromJson(chain);
        const ChainExpiries ex = readExpiries(doc.isObject() ? doc.object() : QJsonObject());
        build.expiries = ex.expiries;
        build.selectedExpiry = ex.selected;
        build.symbol = symbol;
        // An engine refusal becomes text in the result, and applyChainBuild decides whether it
        // shows as a notice or in the overlay.
        try {
            build.workspace =
                std::make_unique<OptionsChainV2Workspace>(OptionsChainV2Workspace::computeFromJson(symbol, chain));
        } catch (const EngineError& e) {
            build.workspace.reset();
            build.error = e.toString();
        }
        return build;
    });
}

void OptionsChainWindow::applyChainBuild(ChainBuild& build) {
    if (build.symbol.toUpper() != m_symbol.toUpper())
        return;
    // Taken over even when the build failed, so that the trader can still pick another expiry.
    m_expiries = build.expiries;
    m_selectedExpiry = build.selectedExpiry;
    // A workspace without rows is handled like a failed build.
    if (build.workspace && !build.workspace->isEmpty()) {
        // Read before the move, which leaves build.workspace null.
        const size_t rows = build.workspace->get()->row_count;
        m_model->setWorkspace(std::move(build.workspace));
        logFormatted(LogLevel::Info, "OptionsChainWindow::rebuildWorkspace \u2014 sym={} rows={}",
                     build.symbol.toStdString(), rows);
        m_lastError.clear();
        // Cleared so that a later empty table does not repeat an old reason.
        m_noChainReason = ChainAbsence::Unknown;
        m_noChainDetail.clear();
    } else {
        logFormatted(LogLevel::Info, "OptionsChainWindow::rebuildWorkspace \u2014 compute failed for {}: {}",
                     build.symbol.toStdString(), build.error.toStdString());
        // One unreadable chain does not take the last good rows of this symbol off the screen;
        // the notice says they are the previous chain.
        if (m_model->hasWorkspace() && m_model->workspace()->get() &&
            QString::fromUtf8(m_model->workspace()->get()->symbol).toUpper() == m_symbol.toUpper())
            m_lastError = build.error;
        else {
            m_model->setWorkspace(nullptr);
            m_noChainReason = ChainAbsence::Unreadable;
            m_noChainDetail = build.error;
        }
    }
    m_errorNotice->setVisible(!m_lastError.isEmpty());
    m_errorNotice->setToolTip(m_lastError);
    refreshHeader();
}

// Clears the screen for a new expiry and shows the loading overlay. The caller records the choice
// beforehand and calls fetchChain afterwards.
void OptionsChainWindow::beginSwitch(const QString& expiry) {
    m_latestId = 0;
    m_switching = true;
    // Set here although fetchChain sets it too: refreshHeader below already shows it, and a hidden
    // window's fetchChain returns before reaching it.
    m_requestExpiry = expiry;
    m_localPayload.clear();
    m_localSymbol.clear();
    // Rows of the old expiry must not stand under the new date.
    m_model->setWorkspace(nullptr);
    clearErrorNotice();
    refreshHeader();
}

void OptionsChainWindow::clearErrorNotice() {
    m_lastError.clear();
    m_errorNotice->hide();
}

void OptionsChainWindow::chooseExpiry(const QString& expiry) {
    // During a switch m_selectedExpiry is still the earlier expiry. With 2031-06-20 loaded and
    // 06-27 on its way, picking 06-20 must go through, since it takes the trader back.
    if (expiry.isEmpty() || (expiry == m_selectedExpiry && !m_switching))
        return;
    // Stored first, because fetchChain takes the expiry from m_choices.
    m_choices.insert(m_symbol.toUpper(), expiry);
    beginSwitch(expiry);
    fetchChain();
}

// Prefers the expiry passed in, then the one in the loaded workspace, then "--". The arrow appears
// only when there is more than one expiry to choose from.
QString OptionsChainWindow::expiryPickerText(const QString& expiry) const {
    QString text;
    if (!expiry.isEmpty())
        text = formatExpiry(isoToUnixS(expiry), m_nowMs());
    else if (m_model->hasWorkspace())
        text = formatExpiry(m_model->workspace()->get()->expiry, m_nowMs());
    else
        text = QStringLiteral("--");
    if (m_expiries.size() > 1)
        text += QStringLiteral("  \u25be");
    return text;
}

// A switch outranks rows, and rows outrank a reason for absence; so a failure noted while rows are
// on screen stays out of the overlay until the table is empty.
void OptionsChainWindow::refreshHeader() {
    setWindowTitle(tr_("Options Chain - %1").arg(m_symbol));
    m_headerSymbol = m_symbol;
    if (m_switching) {
        m_spotValue->setText(QStringLiteral("--"));
        m_atmIvValue->setText(QStringLiteral("--"));
        m_expiryValue->setText(expiryPickerText(m_requestExpiry));
        showOverlay(OverlayLoading);
    } else if (m_model->hasWorkspace()) {
        const auto* w = m_model->workspace()->get();
        showOverlay(OverlayNone);
        m_spotValue->setText(numtext::number(w->underlying_price, 'f', 2));
        // A volatility of zero or less counts as not given, as in the table's cells.
        m_atmIvValue->setText(w->atm_iv > 0 ? numtext::number(w->atm_iv, 'f', 1) + QLatin1Char('%')
                                            : QStringLiteral("--"));
        m_expiryValue->setText(expiryPickerText(m_selectedExpiry));
    } else {
        m_spotValue->setText(QStringLiteral("--"));
        m_atmIvValue->setText(QStringLiteral("--"));
        m_expiryValue->setText(expiryPickerText(m_selectedExpiry));
        showOverlay(OverlayNoFeed);
    }
}

void OptionsChainWindow::showOverlay(int kind) {
    m_overlayKind = kind;
    if (kind == OverlayNone) {
        m_overlay->hide();
        return;
    }
    if (kind == OverlayLoading) {
        m_overlayTitle->setText(tr_("Loading chain..."));
        // During a switch m_selectedExpiry may still be the old expiry, so the requested one is
        // named first.
        const QString expiry = !m_requestExpiry.isEmpty() ? m_requestExpiry : m_selectedExpiry;
        m_overlayBody->setText(expiry.isEmpty() ? tr_("Fetching the chain for %1.").arg(m_symbol)
                                                : tr_("Fetching %1 for the %2 expiration.").arg(m_symbol, expiry));
    } else if (const ChainAbsenceText why = chainAbsenceText(m_noChainReason, m_symbol, m_noChainDetail);
               !why.title.isEmpty()) {
        m_overlayTitle->setText(why.title);
        m_overlayBody->setText(why.body);
    } else {
        m_overlayTitle->setText(tr_("No live options feed"));
        m_overlayBody->setText(tr_("Connect an options broker \u2014 IBKR or Tastytrade \u2014 to stream live options "
                                   "chains, greeks and IV."));
    }
    // A wrapped label in a centred column is only as tall as the layout guesses; give it the
    // height its text needs at the width it may take.
    const int bodyWidth = std::max(120, std::min(360, m_overlay->width() - 24));
    m_overlayBody->setMinimumSize(bodyWidth, m_overlayBody->heightForWidth(bodyWidth));
    m_overlayButton->setVisible(kind != OverlayLoading);
    m_overlay->show();
    // The stacked table overlaps the overlay, so the overlay has to be lifted above it.
    m_overlay->raise();
}

QString OptionsChainWindow::overlayTitle() const { return m_overlayTitle->text(); }
QString OptionsChainWindow::overlayBody() const { return m_overlayBody->text(); }
QString OptionsChainWindow::spotText() const { return m_spotValue->text(); }
QString OptionsChainWindow::atmIvText() const { return m_atmIvValue->text(); }
QString OptionsChainWindow::expiryLabelText() const { return m_expiryValue->text(); }

void OptionsChainWindow::showExpiryMenu() {
    if (m_expiries.isEmpty())
        return;
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& expiry : m_expiries) {
        QAction* a = menu->addAction(formatExpiry(isoToUnixS(expiry), m_nowMs()));
        a->setCheckable(true);
        // Marks the expiry last loaded, not one still being fetched.
        a->setChecked(expiry == m_selectedExpiry);
        // The expiry is captured by value because the action fires after this loop has ended.
        connect(a, &QAction::triggered, this, [this, expiry] { chooseExpiry(expiry); });
    }
    menu->popup(m_expiryValue->mapToGlobal(m_expiryValue->rect().bottomLeft()));
}

bool OptionsChainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_expiryValue && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        showExpiryMenu();
        // The release counts as handled and does not reach the label.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OptionsChainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_rebuildPending) {
        m_rebuildPending = false;
        // In the middle of a switch the awaited answer brings its own rebuild; one now could show
        // the store's other expiry.
        if (!m_switching)
            rebuildWorkspace();
    }
    // Timer ticks sent nothing while the window was hidden, so the chain is asked for now instead
    // of at the next tick.
    fetchChain();
}

void OptionsChainWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    connect(menu.addAction(tr_("Refresh chain")), &QAction::triggered, this, &OptionsChainWindow::fetchChain);
    connect(menu.addAction(tr_("Connect options broker")), &QAction::triggered, this,
            &OptionsChainWindow::openBrokerConnectionsRequested);
    // exec() blocks until the menu closes, so this one can live on the stack.
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace quorvane
