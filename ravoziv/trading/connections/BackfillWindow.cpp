/*
 * Lets the trader ask the broker session for historical bars and follow the answer in a modal
 * dialog. onRequestBars turns the form into a JSON request and sets the counter back to zero; the
 * session's signals then raise the counter and report bars, completion or an error. The status
 * label holds the latest state, while the stream box keeps a running log. The content of the bars
 * is not used here, only their number.
 */
#include "trading/connections/BackfillWindow.h"

#include "core/FigureSpinBox.h"
#include "core/Logging.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The compact form has no line breaks, so each event takes one line of the stream box and counts
// once against its line limit.
QString bfCompact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

} // namespace

// The layout is built before the signals are connected, because the handlers write to status_ and
// stream_. Passing this as the context object ends the connections when the window is destroyed,
// so no handler runs on deleted widgets.
BackfillWindow::BackfillWindow(RithmicHistorySource* session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(tr_("HISTORICAL BAR BACKFILL"));
    setObjectName(QStringLiteral("backfillWindow"));
    setMinimumSize(480, 420);
    setModal(true);
    setStyleSheet(style::dialogStyle());
    buildLayout();
    // Without a session the form still opens, but there is nothing to connect to; onRequestBars
    // then says so in the status label.
    if (!session_)
        return;
    connect(session_, &RithmicHistorySource::historyBarReceived, this, [this](const QJsonObject&) {
        ++received_;
        // Logs the first five bars and after that every fiftieth, which keeps a request of up to
        // 50000 bars readable: 120 bars give lines for 1 to 5, 50 and 100. The label below is
        // updated for each bar.
        if (received_ <= 5 || received_ % 50 == 0)
            append(tr_("bar #%1").arg(received_));
        status_->setText(trCountArg("Receiving — %1 bar", "Receiving — %1 bars", received_));
    });
    connect(session_, &RithmicHistorySource::historyCompleteReceived, this, [this](const QJsonObject& done) {
        // One pass over both: the broker's message may itself hold a "%2".
        append(trCount("COMPLETE — %1 (%2 bar total)", "COMPLETE — %1 (%2 bars total)", received_)
                   .arg(bfCompact(done), QString::number(received_)));
        status_->setText(trCountArg("Complete — %1 bar", "Complete — %1 bars", received_));
    });
    connect(session_, &RithmicHistorySource::historyErrorReceived, this, [this](const QJsonObject& error) {
        append(tr_("ERROR — %1").arg(bfCompact(error)));
        status_->setText(tr_("Request error"));
    });
}

// The layout belongs to the dialog, so the widgets added to it become the dialog's children and
// are deleted with it.
void BackfillWindow::buildLayout() {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(6);
    l->addWidget(style::makeSectionHeader(tr_("Request Historical Bars")));
    symbol_ = new QLineEdit;
    symbol_->setObjectName(QStringLiteral("backfillSymbol"));
    symbol_->setPlaceholderText(tr_("e.g. ESM6"));
    l->addWidget(style::makeFormRow(tr_("Symbol"), symbol_));
    exchange_ = new QLineEdit(QStringLiteral("CME"));
    exchange_->setObjectName(QStringLiteral("backfillExchange"));
    l->addWidget(style::makeFormRow(tr_("Exchange"), exchange_));
    barType_ = new QComboBox;
    barType_->setObjectName(QStringLiteral("backfillBarType"));
    // The request names the bar type in English; the box shows it in the trader's language.
    for (const char* type : {QT_TR_NOOP("minute"), QT_TR_NOOP("second"), QT_TR_NOOP("daily"), QT_TR_NOOP("weekly")})
        addWordChoice(barType_, type, QString::fromLatin1(type));
    // The choice is read back through currentData, not the visible text, so the request does not
    // depend on the language shown.
    l->addWidget(style::makeFormRow(tr_("Bar Type"), barType_));
    period_ = new CountSpinBox;
    period_->setObjectName(QStringLiteral("backfillPeriod"));
    period_->setRange(1, 1440);
    period_->setValue(1);
    l->addWidget(style::makeFormRow(tr_("Period"), period_));
    count_ = new CountSpinBox;
    count_->setObjectName(QStringLiteral("backfillCount"));
    count_->setRange(1, 50000);
    count_->setValue(500);
    count_->setSingleStep(100);
    l->addWidget(style::makeFormRow(tr_("Bar Count"), count_));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* request = style::makeBracketButton("Request Bars", true);
    request->setObjectName(QStringLiteral("backfillRequest"));
    connect(request, &QPushButton::clicked, this, &BackfillWindow::onRequestBars);
    auto* close = style::makeBracketButton("Close", false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(request);
    buttons->addWidget(close);
    l->addLayout(buttons);
    status_ = new QLabel(QStringLiteral("—"));
    status_->setObjectName(QStringLiteral("backfillStatus"));
    status_->setStyleSheet(QStringLiteral("color:#a0a5aa;font-size:10px;letter-spacing:0.1em;"));
    l->addWidget(status_);
    l->addWidget(style::makeSectionHeader(tr_("Stream")));
    stream_ = new QPlainTextEdit;
    stream_->setObjectName(QStringLiteral("backfillStream"));
    stream_->setReadOnly(true);
    // Once the limit is reached, the box drops its oldest lines as new ones arrive.
    stream_->setMaximumBlockCount(kStreamLines);
    stream_->setPlaceholderText(tr_("History bar / complete / error events stream here after Request Bars."));
    // The stretch factor gives the stream box the spare height when the window grows.
    l->addWidget(stream_, 1);
}

void BackfillWindow::append(const QString& line) { stream_->appendPlainText(line); }

// The checks for a session and a symbol come before anything is changed, so a refused click leaves
// the counter and the log as they were.
void BackfillWindow::onRequestBars() {
    if (!session_) {
        status_->setText(tr_("No broker session configured"));
        return;
    }
    // The symbol may be typed loosely: " esm6 " is sent as "ESM6", and an entry of spaces alone
    // counts as empty.
    const QString symbol = symbol_->text().trimmed().toUpper();
    if (symbol.isEmpty()) {
        status_->setText(tr_("Symbol is required"));
        return;
    }
    // Clearing the exchange field does not block the request; an empty entry is sent as CME.
    const QString exchange = exchange_->text().trimmed().toUpper();
    const QJsonObject request{{QStringLiteral("symbol"), symbol},
                              {QStringLiteral("exchange"), exchange.isEmpty() ? QStringLiteral("CME") : exchange},
                              {QStringLiteral("bar_type"), barType_->currentData().toString()},
                              {QStringLiteral("bar_type_period"), period_->value()},
                              {QStringLiteral("count"), count_->value()}};
    // The reset comes before the request goes out, so bars reported while the call is still
    // running are not wiped from the count. It also makes the first five bars of each new request
    // show in the log again.
    received_ = 0;
    if (session_->historyRequestBars(request)) {
        append(tr_("REQUEST — %1").arg(bfCompact(request)));
        status_->setText(tr_("Requested — awaiting bars"));
        return;
    }
    // The error text is copied once, so the stream, the label and the log line all show the same
    // reason. The label's lambda holds its own copy and does not reach back to the session.
    const QString why = session_->lastError;
    append(tr_("REQUEST FAILED — %1").arg(why));
    showLocaleText(status_, LocaleText([a0 = why] { return tr_("Request failed: %1").arg(a0); }));
    // The log line stays in English, unlike the two messages above, which go through translation.
    logFormatted(LogLevel::Warn, "BackfillWindow historyRequestBars failed -- {}", why.toStdString());
}

} // namespace quorvane
