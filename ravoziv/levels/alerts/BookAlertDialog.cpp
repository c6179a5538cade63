// The dealer-book rule form; see BookAlertDialog.h.
#include "levels/alerts/BookAlertDialog.h"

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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quorvane {

// Builds the form for one book rule and turns it back into an AlertEntry. The constructor fills
// the fields from the edited rule, or with defaults for a new one, connects the inputs afterwards
// and ends with one syncForm() call. From then on a change of metric, direction, threshold or
// symbol runs syncForm(), which shows the fields the metric uses, rewrites the description and
// decides whether OK can be pressed. result() reads the widgets again and adds the id, armed state
// and creation time, which have no field and travel in members.
BookAlertDialog::BookAlertDialog(QWidget* parent, const AlertEntry* editing, const QString& symbol) : QDialog(parent) {
    setWindowTitle(editing ? tr_("Edit Book Alert") : tr_("New Book Alert"));
    setMinimumWidth(420);
    auto* form = new QFormLayout;
    m_symbol = new QLineEdit(this);
    m_symbol->setMaxLength(16);
    m_symbol->setPlaceholderText(tr_("ES, NQ, SPX, ..."));
    m_symbol->setText(editing ? editing->symbol : symbol);
    form->addRow(tr_("Symbol:"), m_symbol);
    m_metric = new QComboBox(this);
    for (const alertconditions::BookKind& k : alertconditions::bookKinds())
        addWordChoice(m_metric, k.label, int(k.metric));
    if (editing) {
        // findData() gives -1 for a metric the list does not hold, and setting index -1 would
        // leave the combo box with no selection.
        const int at = m_metric->findData(int(editing->bookMetric));
        if (at >= 0)
            m_metric->setCurrentIndex(at);
    }
    form->addRow(tr_("Watch:"), m_metric);
    m_direction = new QComboBox(this);
    addWordChoice(m_direction, "crosses up through", int(AlertEntry::Above));
    addWordChoice(m_direction, "crosses down through", int(AlertEntry::Below));
    // Index 1 is the Below entry because of the order in which the two directions were added
    // above; a new rule stays on Above.
    if (editing && editing->op == AlertEntry::Below)
        m_direction->setCurrentIndex(1);
    m_directionLabel = new QLabel(QStringLiteral("Direction:"), this);
    form->addRow(m_directionLabel, m_direction);
    m_threshold = new FigureSpinBox(this);
    // Range and decimals come before the value because a spin box clamps and rounds what it is
    // given: under Qt's default maximum of 99.99, a stored 6350 would be cut down.
    m_threshold->setRange(0, 1000000);
    m_threshold->setDecimals(2);
    m_threshold->setValue(editing ? editing->threshold : 0);
    m_thresholdLabel = new QLabel(QStringLiteral("Threshold:"), this);
    form->addRow(m_thresholdLabel, m_threshold);
    m_rearm = alertdialogs::makeRearmSpin(
        this, tr_("0 = one-shot: stays FIRED until you reset it.\nN = re-arm automatically N seconds after "
                  "firing.\nThe book keeps moving all session, so a re-arm of a few minutes is usually what you want "
                  "here."));
    // Qt shows this text instead of the number while the box stands at its minimum.
    m_rearm->setSpecialValueText(tr_("off \u2014 fire once"));
    m_rearm->setValue(editing ? editing->cooldownSecs : 0);
    form->addRow(tr_("Re-arm after:"), m_rearm);
    m_note = new QLineEdit(this);
    m_note->setMaxLength(120);
    m_note->setPlaceholderText(tr_("Optional \u2014 context for your future self"));
    m_note->setText(editing ? editing->note : QString());
    form->addRow(tr_("Note:"), m_note);
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    QFont small = m_description->font();
    small.setPointSizeF(9);
    m_description->setFont(small);
    QPalette pal = m_description->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, kTextMuted);
    m_description->setPalette(pal);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    showLocaleText(m_buttons->button(QDialogButtonBox::Ok),
                   editing ? LocaleText::fromEnglish("Save") : LocaleText::fromEnglish("Create"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_description);
    layout->addWidget(m_buttons);
    // For a new rule these members keep their defaults: an empty id, armed, and an invalid time.
    // result() replaces the first and last with a fresh id and the current time.
    if (editing) {
        m_id = editing->id;
        m_armed = editing->armed;
        m_created = editing->created;
    }
    // syncForm() dereferences the description label and the buttons, so no signal may reach it
    // before both exist.
    connect(m_metric, &QComboBox::currentIndexChanged, this, [this] { syncForm(); });
    connect(m_direction, &QComboBox::currentIndexChanged, this, [this] { syncForm(); });
    connect(m_threshold, &QDoubleSpinBox::valueChanged, this, [this] { syncForm(); });
    connect(m_symbol, &QLineEdit::textChanged, this, [this] { syncForm(); });
    syncForm();
}

void BookAlertDialog::syncForm() {
    const int m = m_metric->currentData().toInt();
    const alertconditions::BookKind* kind = alertconditions::findBookKind(m);
    // A metric without a table entry is handled like one that takes no threshold, so kind may be
    // null from here on.
    const bool regime = !kind || !kind->takesThreshold;
    const bool direction = kind && kind->takesDirection;
    // Hiding a box keeps its number, so a typed 10 is back when the trader returns to a wall
    // metric. That is why the threshold is forced to 0 below instead of being read from the hidden
    // box.
    m_threshold->setVisible(!regime);
    m_thresholdLabel->setVisible(!regime);
    m_direction->setVisible(direction);
    m_directionLabel->setVisible(direction);
    // Set only when the metric changes them: the form follows every value the trader types, and a
    // suffix or step set again rewrites the field mid-figure, so "42.5" typed key by key read 425.
    const QString suffix = kind && kind->change == alertconditions::BookChange::Crosses
                               ? QStringLiteral(" %")
                               : QStringLiteral(" ") + tr_("pts");
    if (m_threshold->suffix() != suffix)
        m_threshold->setSuffix(suffix);
    if (m_threshold->singleStep() != 1)
        m_threshold->setSingleStep(1);
    AlertEntry provisional;
    provisional.symbol = m_symbol->text().trimmed().toUpper();
    provisional.bookMetric = static_cast<AlertEntry::BookMetric>(m);
    provisional.op = static_cast<AlertEntry::Op>(m_direction->currentData().toInt());
    provisional.threshold = regime ? 0 : m_threshold->value();
    m_description->setText(AlertEntry::bookRuleDescription(provisional));
    // A threshold of 0 blocks OK where the metric needs one, and a symbol made of spaces counts as
    // empty.
    m_buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!m_symbol->text().trimmed().isEmpty() && (regime || m_threshold->value() > 0));
}

AlertEntry BookAlertDialog::result() const {
    AlertEntry e;
    const int m = m_metric->currentData().toInt();
    // An edit keeps its id, which is also the key under which BookAlertTracker stores a rule's
    // baseline.
    e.id = m_id.isEmpty() ? alertdialogs::newRuleId() : m_id;
    e.symbol = m_symbol->text().trimmed().toUpper();
    e.bookMetric = static_cast<AlertEntry::BookMetric>(m);
    e.op = static_cast<AlertEntry::Op>(m_direction->currentData().toInt());
    const alertconditions::BookKind* kind = alertconditions::findBookKind(m);
    e.threshold = kind && kind->takesThreshold ? m_threshold->value() : 0;
    e.armed = m_armed;
    // A saved edit starts as not fired, whatever state the rule was in, while its armed state is
    // carried over unchanged.
    e.fired = false;
    e.created = m_created.isValid() ? m_created : QDateTime::currentDateTimeUtc();
    e.note = m_note->text().trimmed();
    e.cooldownSecs = m_rearm->value();
    return e;
}

} // namespace quorvane
