// The indicator-rule form; see ConditionalAlertDialog.h.
#include "levels/alerts/ConditionalAlertDialog.h"

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "levels/alerts/AddAlertDialog.h"
#include "levels/alerts/AlertConditions.h"
#include "core/LocaleText.h"
#include "core/ShownWords.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace quorvane {

// Builds the rule form, optionally fills it from an existing alert, and turns the widgets back
// into an AlertEntry on OK. Each condition is one row of widgets made by buildRow() and kept in
// m_rows, whose order is the order of the conditions. The constructor, addRow(), removeLastRow()
// and edits to the symbol, the timeframe or a row's field lead to refreshTimeframeAvailability(),
// which decides whether a timeframe applies and which ones can be picked. accept() reads the
// widgets into m_built, and resultEntry() returns that copy, so it holds the rule only after the
// dialog was accepted.
ConditionalAlertDialog::ConditionalAlertDialog(QWidget* parent, const AlertEntry* editing) : QDialog(parent) {
    setWindowTitle(editing ? tr_("Edit Conditional Alert") : tr_("New Conditional Alert"));
    setMinimumWidth(560);
    setStyleSheet(
        QStringLiteral("QDialog { background:#0E1014; color:#D8DCE2; }QLabel { color:#D8DCE2; }QLineEdit, "
                       "QComboBox, QDoubleSpinBox, QSpinBox {   background:#1A1E25; border:1px solid #2A2F36;   "
                       "padding:3px 6px; color:#D8DCE2; }QPushButton { background:#1e1e25; border:none;   "
                       "padding:5px 12px; color:#E8ECF2; }QPushButton:hover { background:#2a2a33; "
                       "}QPushButton#danger { background:#4A2A2A; }QPushButton#danger:hover { "
                       "background:#a83232; }QFrame#sep { background:#26262e; max-height:1px; }QLabel#hint { "
                       "color:%1; font-size:9.5pt; }QLabel#sectionhead { color:%1; font-size:9.5pt; "
                       "font-weight:700; }")
            .arg(kTextMuted.name()));
    // Filled before the first buildRow() call, because each row's field list is made from it.
    m_outputs = enumerateAlertableStudyOutputs();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(14, 12, 14, 12);
    auto* intro = new QLabel(QStringLiteral("Compose a multi-condition alert. The rule fires when all evaluated "
                                            "conditions reach the goal state."),
                             this);
    intro->setObjectName(QStringLiteral("hint"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* sep = new QFrame(this);
    sep->setObjectName(QStringLiteral("sep"));
    sep->setFrameShape(QFrame::HLine);
    layout->addWidget(sep);
    auto* form = new QFormLayout;
    m_symbol = new QLineEdit(QStringLiteral("ES"), this);
    // No length cap: a rule's symbol comes back from its own JSON, whatever its length.
    form->addRow(tr_("Symbol"), m_symbol);
    m_timeframe = new QComboBox(this);
    m_timeframe->addItems(AlertEntry::supportedTimeframes());
    m_timeframe->setCurrentText(QStringLiteral("1D"));
    m_timeframe->setToolTip(tr_("Which bar series the indicator conditions are computed over. An alert is never "
                                "evaluated against a different timeframe's bars than the one named here."));
    form->addRow(tr_("Timeframe"), m_timeframe);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setWordWrap(true);
    form->addRow(m_hint);
    m_note = new QLineEdit(this);
    m_note->setPlaceholderText(tr_("Optional: free-text note (e.g. 'VAH break short')"));
    form->addRow(tr_("Note"), m_note);
    m_rearm = alertdialogs::makeRearmSpin(
        this, tr_("0 = one-shot: stays FIRED until you reset it.\nN = re-arm automatically N seconds after firing."));
    form->addRow(tr_("Re-arm after"), m_rearm);
    layout->addLayout(form);
    auto* head = new QLabel(QStringLiteral("CONDITIONS"), this);
    head->setObjectName(QStringLiteral("sectionhead"));
    layout->addWidget(head);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(6);
    layout->addLayout(m_rowsLayout);
    // The form starts with one row, built only now because buildRow() reads m_outputs and the text
    // of m_symbol.
    m_rows.push_back(buildRow(0));
    m_rowsLayout->addWidget(m_rows.back().row);
    auto* rowButtons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("+ Add condition"), this);
    auto* remove = new QPushButton(QStringLiteral("\u2212 Remove last"), this);
    remove->setObjectName(QStringLiteral("danger"));
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ConditionalAlertDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(add, &QPushButton::clicked, this, &ConditionalAlertDialog::addRow);
    connect(remove, &QPushButton::clicked, this, &ConditionalAlertDialog::removeLastRow);
    connect(m_symbol, &QLineEdit::textChanged, this, &ConditionalAlertDialog::refreshTimeframeAvailability);
    // A price condition's figure is written in the symbol's digits: at a fixed four a SHIB price
    // of 0.00001234 was saved as 0, and an edited one came back as 0.
    connect(m_symbol, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Refits the rows that exist when the symbol changes; a row added later is fitted in
        // buildRow(). The row's own bounds are handed back in, so the range chosen there stays the
        // one in use.
        for (RowWidgets& r : m_rows)
            alertdialogs::fitFigureToSymbol(r.value, text, r.value->minimum(), r.value->maximum());
    });
    connect(m_timeframe, &QComboBox::currentIndexChanged, this, &ConditionalAlertDialog::refreshTimeframeAvailability);
    if (editing) {
        // The form has no control for these five values. They are held in members so that accept()
        // can write them into the rebuilt rule; without them an edited rule would come back with a
        // new id and a new rule's armed and fired state.
        m_id = editing->id;
        m_armed = editing->armed;
        m_fired = editing->fired;
        m_created = editing->created;
        m_nextEligibleMs = editing->nextEligibleMs;
        m_symbol->setText(editing->symbol);
        m_note->setText(editing->note);
        m_rearm->setValue(editing->cooldownSecs);
        showLocaleText(buttons->button(QDialogButtonBox::Ok), LocaleText::fromEnglish("Save"));
        // The form already has row 0, so rows are added only from the second condition on. A rule
        // with three conditions calls addRow() twice.
        for (int i = 0; i < editing->conditions.size(); ++i) {
            if (i >= int(m_rows.size()))
                addRow();
            // addRow() adds nothing once kMaxRows rows exist, so the count is checked again before
            // m_rows is indexed.
            if (i >= int(m_rows.size()))
                break;
            const AlertEntry::Condition& c = editing->conditions[i];
            // Taken after addRow(), whose push_back may move the vector's elements and would leave
            // an earlier reference dangling.
            RowWidgets& r = m_rows[size_t(i)];
            r.connector->setCurrentIndex(c.comb == AlertEntry::Or ? 1 : 0);
            int item = 0;
            // Starts at 1 because item 0 is Price, which carries no data. If no later item
            // matches, the row stays on item 0.
            for (int k = 1; k < r.field->count(); ++k) {
                const QVariantList data = r.field->itemData(k).toList();
                if (data.size() < 2)
                    continue;
                const QString typeId = data[0].toString();
                // A study condition names its line; a built-in field stands for its study's output.
                const char* fieldStudy = alertconditions::fieldKind(c.field).studyTypeId;
                // A Study condition must match both type and output number. A built-in field
                // compares the type alone, so it takes the first listed output of that study; a
                // kind with an empty studyTypeId matches nothing.
                const bool match = c.field == AlertEntry::Study
                                       ? typeId == c.studyTypeId && data[1].toInt() == c.studyOutput
                                       : *fieldStudy && typeId == QLatin1String(fieldStudy);
                if (match) {
                    item = k;
                    break;
                }
            }
            r.field->setCurrentIndex(item);
            r.op->setCurrentIndex(
                r.op->findData(int(c.op == AlertEntry::Below ? AlertEntry::Below : AlertEntry::Above)));
            // Decimals are widened before the value is set, so a figure such as 0.00001234 is not
            // rounded to the four places buildRow() starts with. The fit afterwards brings the
            // display to the symbol's digits.
            r.value->setDecimals(12);
            r.value->setValue(c.value);
            alertdialogs::fitFigureToSymbol(r.value, m_symbol->text(), r.value->minimum(), r.value->maximum());
        }
        // A stored timeframe that is not in the supported list falls back to 1D. If this changes
        // the selection, the connected slot runs and moves it to 1D again where the symbol has no
        // intraday series.
        m_timeframe->setCurrentText(
            AlertEntry::supportedTimeframes().contains(editing->timeframe) ? editing->timeframe : QStringLiteral("1D"));
    }
    // Needed for a new rule, where no signal has fired yet: its single Price row must disable the
    // timeframe and fill the hint.
    refreshTimeframeAvailability();
}

// Makes the widgets of one condition but neither stores them nor puts them in the layout; the
// caller does both. RowWidgets holds plain pointers, and the widgets belong to r.row, which
// belongs to the dialog.
ConditionalAlertDialog::RowWidgets ConditionalAlertDialog::buildRow(int index) {
    RowWidgets r;
    r.row = new QWidget(this);
    auto* h = new QHBoxLayout(r.row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    r.connector = new QComboBox(r.row);
    // Shown in the trader's language; read back by position (0 AND, 1 OR), never by the word.
    addWordChoice(r.connector, "AND");
    addWordChoice(r.connector, "OR");
    r.connector->setFixedWidth(72);
    // The first condition has nothing before it to join, so its connector is hidden. It still
    // exists, so accept() can read every row alike, and its untouched index 0 gives And.
    if (index == 0) {
        r.connector->setEnabled(false);
        r.connector->hide();
    }
    r.field = new QComboBox(r.row);
    // Price is added without item data, and that absence is what marks it: the refresh and
    // accept() both take a row with valid data for a study output.
    addWordChoice(r.field, AlertEntry::fieldLabel(AlertEntry::Price));
    for (const AlertableStudyOutput& o : m_outputs)
        r.field->addItem(o.label, QVariantList{o.studyTypeId, o.outputIndex});
    r.field->setMaxVisibleItems(24);
    r.field->setToolTip(
        tr_("Field to test: Price, or any indicator study's output \u2014 read live from the same study "
            "the chart computes."));
    // Connected once the list is filled, so that adding the items does not run the slot for a
    // half-built row.
    connect(r.field, &QComboBox::currentIndexChanged, this, &ConditionalAlertDialog::refreshTimeframeAvailability);
    r.op = new QComboBox(r.row);
    // The operator's number travels as item data, and accept() casts it back, so the shown label
    // can change with the language.
    for (AlertEntry::Op op : {AlertEntry::Above, AlertEntry::Below})
        addWordChoice(r.op, LocaleText([op] { return AlertEntry::opLabel(op); }), int(op));
    r.value = new FigureSpinBox(r.row);
    r.value->setRange(-1000000000, 1000000000);
    r.value->setDecimals(4);
    r.value->setValue(0);
    // A new row takes the digits of the symbol already typed, since the textChanged handler
    // reaches only rows that exist at the time.
    if (m_symbol)
        alertdialogs::fitFigureToSymbol(r.value, m_symbol->text(), r.value->minimum(), r.value->maximum());
    h->addWidget(r.connector);
    h->addWidget(r.field, 1);
    h->addWidget(r.op);
    h->addWidget(r.value);
    return r;
}

void ConditionalAlertDialog::addRow() {
    if (int(m_rows.size()) >= kMaxRows)
        return;
    // The current size is the new row's index, so only a row built into an empty list would hide
    // its connector.
    m_rows.push_back(buildRow(int(m_rows.size())));
    m_rowsLayout->addWidget(m_rows.back().row);
    refreshTimeframeAvailability();
}

void ConditionalAlertDialog::removeLastRow() {
    // At least one row remains, so the buttons cannot produce a rule without conditions.
    if (m_rows.size() < 2)
        return;
    // The widget is deleted later by the event loop, while pop_back() drops its pointers at once,
    // so the refresh below no longer reads them. That refresh matters when the removed row was the
    // only one testing a study.
    m_rows.back().row->deleteLater();
    m_rows.pop_back();
    refreshTimeframeAvailability();
}

void ConditionalAlertDialog::refreshTimeframeAvailability() {
    if (!m_timeframe || !m_hint)
        return;
    // One row with a study output is enough to make the timeframe count; a rule of Price rows
    // alone has no use for bars.
    bool priceOnly = true;
    for (const RowWidgets& r : m_rows)
        if (r.field->currentData().isValid())
            priceOnly = false;
    const QString symbol = m_symbol->text().trimmed().toUpper();
    // An empty symbol counts as having intraday bars, so clearing the field to type another one
    // does not throw away the chosen timeframe.
    const bool intraday = symbol.isEmpty() || alertIntradaySeriesAvailable(symbol);
    if (priceOnly) {
        // The selection is left as it was, only disabled. With 5m chosen and the last study row
        // switched to Price, the box still shows 5m, accept() stores 1D, and switching back to a
        // study makes 5m count again.
        m_timeframe->setEnabled(false);
        m_hint->setText(tr_("Price-only rule: compared against the last trade price on every print. No bar timeframe "
                            "applies."));
        return;
    }
    m_timeframe->setEnabled(true);
    // Disabling an item stops the user from picking it but does not change a selection already
    // made, which is why the branch below moves the box to 1D itself.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_timeframe->model()))
        for (int i = 0; i < model->rowCount(); ++i)
            if (QStandardItem* item = model->item(i))
                item->setEnabled(item->text() == QLatin1String("1D") || intraday);
    if (intraday) {
        showLocaleText(m_hint, LocaleText([a0 = m_timeframe->currentText()] {
                           return tr_("Indicator conditions are computed on %1 bars. The alert does not evaluate at "
                                      "all until that "
                                      "series has loaded.")
                               .arg(a0);
                       }));
    } else {
        if (m_timeframe->currentText() != QLatin1String("1D")) {
            // The blocker keeps this change from emitting currentIndexChanged, which would call
            // this same function again from within itself.
            const QSignalBlocker block(m_timeframe);
            m_timeframe->setCurrentText(QStringLiteral("1D"));
        }
        showLocaleText(m_hint, LocaleText([a0 = symbol, a1 = QStringLiteral("1D")] {
                           return tr_("%1 has no per-symbol intraday series \u2014 its bare ticker resolves to a "
                                      "different instrument "
                                      "on the chart route, so only %2 can be evaluated honestly.")
                               .arg(a0, a1);
                       }));
    }
}

void ConditionalAlertDialog::accept() {
    if (m_rows.empty()) {
        reject();
        return;
    }
    // Starts from a default entry, so nothing from an earlier accept() remains, and the conditions
    // are appended to an empty list.
    m_built = AlertEntry{};
    m_built.id = m_id.isEmpty() ? alertdialogs::newRuleId() : m_id;
    m_built.symbol = m_symbol->text().trimmed().toUpper();
    m_built.armed = m_armed;
    m_built.fired = m_fired;
    // A new rule has no stored creation time and gets the present one in UTC; an edited rule keeps
    // its own.
    m_built.created = m_created.isValid() ? m_created : QDateTime::currentDateTimeUtc();
    m_built.note = m_note->text().trimmed();
    m_built.cooldownSecs = m_rearm->value();
    m_built.nextEligibleMs = m_nextEligibleMs;
    const QString tf = m_timeframe->currentText();
    // A disabled box means a price-only rule, stored as 1D whatever the box shows.
    m_built.timeframe =
        m_timeframe->isEnabled() && AlertEntry::supportedTimeframes().contains(tf) ? tf : QStringLiteral("1D");
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const RowWidgets& r = m_rows[i];
        AlertEntry::Condition c;
        const QVariantList data = r.field->currentData().toList();
        // Rows with data are stored as Study, also where the edited rule held a built-in field
        // that was matched to a study's output. A Price row skips this and keeps the condition's
        // default field.
        if (r.field->currentData().isValid() && !data.isEmpty()) {
            c.field = AlertEntry::Study;
            c.studyTypeId = data[0].toString();
            c.studyOutput = data.size() > 1 ? data[1].toInt() : 0;
            c.studyLabel = r.field->currentText();
        }
        c.op = static_cast<AlertEntry::Op>(r.op->currentData().toInt());
        c.value = r.value->value();
        c.comb = r.connector->currentIndex() == 1 ? AlertEntry::Or : AlertEntry::And;
        // The first condition also fills the rule's own operator and threshold. A first row of a
        // study above 70 gives the rule Above and 70, whichever conditions follow.
        if (i == 0) {
            m_built.op = c.op;
            m_built.threshold = c.value;
        }
        m_built.conditions.append(c);
    }
    // Called last, because it closes the dialog with the accepted result and m_built must be
    // complete by then.
    QDialog::accept();
}

} // namespace quorvane
