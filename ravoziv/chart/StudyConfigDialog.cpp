// The study configuration dialog; see StudyConfigDialog.h.
#include "chart/StudyConfigDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "chart/StudyLabelText.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "studies/StudyManager.h"
#include "core/ShownWords.h"

namespace quorvane {

namespace {

// The codes' names as the studies store them; shown through the lookup.
constexpr const char* kSourceNames[] = {QT_TR_NOOP("Close"),   QT_TR_NOOP("Open"),   QT_TR_NOOP("High"),
                                        QT_TR_NOOP("Low"),     QT_TR_NOOP("HL2"),    QT_TR_NOOP("HLC3"),
                                        QT_TR_NOOP("OHLC4"),   QT_TR_NOOP("Volume"), QT_TR_NOOP("BuyVol"),
                                        QT_TR_NOOP("SellVol"), QT_TR_NOOP("Delta")};

// A NaN (a plug-in's bound its author left undefined) reads as `otherwise` rather than converting
// undefined: no bound for a range's end, 0 for anything else.
int clampToInt(double v, int otherwise = 0) {
    // Infinities land on the int limits and fractions drop toward zero, so 2.9 becomes 2. Clamping
    // happens while the value is still a double, because converting one outside int's range is
    // undefined.
    return std::isnan(v) ? otherwise : int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

} // namespace

// Counts how many multiplications by ten bring the step to 1 or more: 0.005 goes 0.05, 0.5, 5 and
// gives 3. A NaN step fails every comparison and falls through to 8.
int studyInputDecimals(double step) {
    if (step <= 0)
        return 2;
    if (step >= 1)
        return 0;
    double v = step;
    for (int d = 1; d <= 7; ++d) {
        v *= 10;
        if (v >= 1)
            return d;
    }
    return 8;
}

// The colour is written as #aarrggbb, so a half-transparent red 0x80ff0000 becomes "#80ff0000".
// QColor::fromRgba keeps the alpha, which the QColor constructor taking a QRgb would drop.
QString StudyConfigDialog::swatchStyle(std::uint32_t argb) {
    return QStringLiteral("QPushButton{background:%1;border:1px solid #2a2a32;border-radius:0;min-width:56px;"
                          "min-height:20px;}")
        .arg(QColor::fromRgba(argb).name(QColor::HexArgb).toLower());
}

StudyConfigDialog::StudyConfigDialog(ChartParts* canvas, std::uint64_t studyId, QWidget* parent)
    : QDialog(parent), m_canvas(canvas), m_studyId(studyId) {
    // The inputs are read once, here, and the editors are not refilled from the study later. A
    // null canvas gives an empty list and so the "no inputs" text below.
    const std::vector<studies::InputRow> rows =
        canvas ? canvas->studies().studyInputs(studyId) : std::vector<studies::InputRow>{};
    setWindowTitle(tr_("Configure Study"));
    setMinimumWidth(360);
    auto* form = new QFormLayout;
    for (const studies::InputRow& input : rows) {
        const auto kind = std::uint8_t(input.value.kind);
        const QString name = QString::fromStdString(input.spec.key);
        const QString label = shownStudyInputText(input.spec.label) + QLatin1Char(':');
        const studies::InputSpec& spec = input.spec;
        // The row carries the untranslated key, which applyRow writes back by; the translated
        // label is for display.
        Row row{kind, nullptr, name};
        switch (input.value.kind) {
        case studies::InputKind::Int: {
            auto* spin = new QSpinBox(this);
            // The bounds are advice: a value stored outside them (a template from elsewhere, a
            // plug-in's own default) is what the study computes with, so the editor shows it
            // rather than the bound it would be clamped to.
            const int value = clampToInt(double(input.value.intValue));
            spin->setRange(std::min(clampToInt(spec.min, INT_MIN), value),
                           std::max(clampToInt(spec.max, INT_MAX), value));
            // A step of 0, 0.5 or NaN comes out of the conversion as 0 and is raised to 1, since a
            // zero step would leave the arrows dead.
            spin->setSingleStep(std::max(1, clampToInt(spec.step)));
            // Set after the range, because a spin box clamps to the range it has at that moment,
            // and before the connect, so that filling the dialog writes nothing to the study.
            spin->setValue(value);
            row.editor = spin;
            form->addRow(label, spin);
            // The handler copies `row`, which is a local of this loop pass, so row.editor has to
            // be filled in before the connect.
            connect(spin, &QSpinBox::valueChanged, this, [this, row] { applyRow(row); });
            break;
        }
        case studies::InputKind::Real: {
            auto* spin = new QDoubleSpinBox(this);
            // Decimals come first: the spin box rounds its bounds and its value to the decimals in
            // force, and it starts with two.
            spin->setDecimals(studyInputDecimals(spec.step));
            const double value = input.value.realValue;
            const double lo = std::isnan(spec.min) ? std::numeric_limits<double>::lowest() : spec.min;
            const double hi = std::isnan(spec.max) ? std::numeric_limits<double>::max() : spec.max;
            // As for integers, a stored value outside the bounds widens them: 2.5 with bounds 0 to
            // 1 gives 0 to 2.5. A NaN or infinite value is kept out of the range.
            spin->setRange(std::isfinite(value) ? std::min(lo, value) : lo,
                           std::isfinite(value) ? std::max(hi, value) : hi);
            spin->setSingleStep(std::isnan(spec.step) ? 1.0 : spec.step);
            spin->setValue(value);
            row.editor = spin;
            form->addRow(label, spin);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this, row] { applyRow(row); });
            break;
        }
        case studies::InputKind::Bool: {
            auto* box = new QCheckBox(shownStudyInputText(spec.label), this);
            box->setChecked(input.value.boolValue);
            row.editor = box;
            // The check box carries its own text, so the form's label column stays empty.
            form->addRow(QString(), box);
            connect(box, &QCheckBox::toggled, this, [this, row] { applyRow(row); });
            break;
        }
        case studies::InputKind::Choice: {
            auto* combo = new QComboBox(this);
            // Entries keep the order of spec.choices because the stored value is the position in
            // that list. The text function holds its own copy of the choice, since `rows` ends
            // with the constructor.
            for (const std::string& choice : spec.choices)
                addWordChoice(combo, LocaleText([choice, picker = spec.studyPicker] {
                                  return picker ? shownStudyPickerEntry(choice) : shownStudyInputText(choice);
                              }));
            combo->setCurrentIndex(int(input.value.intValue));
            row.editor = combo;
            form->addRow(label, combo);
            connect(combo, &QComboBox::currentIndexChanged, this, [this, row] { applyRow(row); });
            break;
        }
        case studies::InputKind::Color: {
            auto* swatch = new QPushButton(this);
            // A button has no colour value to read back, so the current one is kept in m_colours
            // under the input's key.
            m_colours.insert(name, input.value.colorValue);
            swatch->setStyleSheet(swatchStyle(input.value.colorValue));
            row.editor = swatch;
            form->addRow(label, swatch);
            connect(swatch, &QPushButton::clicked, this, [this, row] {
                // Looked up at click time, so reopening the picker starts from the last colour
                // chosen rather than the one the dialog opened with.
                const QColor initial = QColor::fromRgba(m_colours.value(row.name, 0));
                pickColour(row, QColorDialog::getColor(initial, this, tr_("Select color"),
                                                       QColorDialog::ShowAlphaChannel));
            });
            break;
        }
        case studies::InputKind::Source: {
            auto* combo = new QComboBox(this);
            // The item data is the source code, not the position: a study offering High and Volume
            // gets rows 0 and 1 with codes 2 and 7. A choice that matches no stored name is left
            // out.
            for (const std::string& option : spec.choices)
                for (int code = 0; code < 11; ++code)
                    if (option == kSourceNames[code])
                        addWordChoice(combo, kSourceNames[code], code);
            // With no choices given, or none recognised, the full list of sources is offered.
            if (combo->count() == 0)
                for (int code = 0; code < 11; ++code)
                    addWordChoice(combo, kSourceNames[code], code);
            // Found by code, as the row number differs from it whenever the study offers a subset;
            // a code that is not listed selects the first row.
            const int at = combo->findData(int(input.value.sourceValue));
            combo->setCurrentIndex(at >= 0 ? at : 0);
            row.editor = combo;
            form->addRow(label, combo);
            connect(combo, &QComboBox::currentIndexChanged, this, [this, row] { applyRow(row); });
            break;
        }
        }
    }
    if (rows.empty())
        form->addRow(new QLabel(tr_("This study has no inputs."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in Qt, so this is the signal it sends; edits are already in the
    // study by then and rejecting discards none.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void StudyConfigDialog::pickColour(const Row& row, const QColor& chosen) {
    if (!chosen.isValid())
        return;
    // Stored before applyRow runs, because applyRow takes a colour from m_colours and not from the
    // button.
    m_colours.insert(row.name, chosen.rgba());
    if (auto* swatch = qobject_cast<QPushButton*>(row.editor))
        swatch->setStyleSheet(swatchStyle(chosen.rgba()));
    applyRow(row);
}

// Reads the editor back into an InputValue and sends it to the study. The static casts rely on
// row.kind naming the editor type the constructor built for that kind.
void StudyConfigDialog::applyRow(const Row& row) {
    if (!m_canvas || !row.editor)
        return;
    studies::InputValue value;
    value.kind = studies::InputKind(row.kind);
    switch (value.kind) {
    case studies::InputKind::Int:
        value.intValue = static_cast<QSpinBox*>(row.editor)->value();
        break;
    case studies::InputKind::Real:
        value.realValue = static_cast<QDoubleSpinBox*>(row.editor)->value();
        break;
    case studies::InputKind::Bool:
        value.boolValue = static_cast<QCheckBox*>(row.editor)->isChecked();
        break;
    case studies::InputKind::Choice:
        value.intValue = static_cast<QComboBox*>(row.editor)->currentIndex();
        break;
    case studies::InputKind::Color:
        value.colorValue = m_colours.value(row.name, 0);
        break;
    case studies::InputKind::Source:
        // Takes the item's data, the source code, where a Choice takes the row index.
        value.sourceValue = std::uint8_t(static_cast<QComboBox*>(row.editor)->currentData().toInt());
        break;
    }
    m_canvas->studies().setStudyInput(m_studyId, row.name.toStdString(), value);
}

std::uint64_t configureStudyFromMenu(ChartParts* chart, QWidget* parent) {
    if (!chart || chart->studies().studyCount() == 0) {
        prompt::alert(parent, tr_("Custom Studies"),
                      tr_("No active studies. Add one from Custom Studies \u203a Add Study."));
        return 0;
    }
    // `names` is filled one for one from this list, so a position in one is valid in the other
    // even though the shown text is translated.
    const QList<QPair<QString, quint64>> studies = chart->studies().activeStudies();
    // The list shows the labels translated; the choice is found by its place in it.
    QStringList names;
    for (const auto& [name, id] : studies)
        names.append(shownStudyLabel(name));
    bool ok = false;
    const QString chosen =
        prompt::getItem(parent, tr_("Configure Study"), tr_("Study to configure:"), names, 0, false, &ok);
    // Cancelling the prompt leaves `ok` false, and no dialog opens.
    if (!ok || chosen.isEmpty())
        return 0;
    const qsizetype at = names.indexOf(chosen);
    if (at < 0)
        return 0;
    const quint64 id = studies[at].second;
    StudyConfigDialog dialog(chart, id, parent);
    // Blocks until the dialog closes, so the id is returned after the edits are made, and also
    // when nothing was changed.
    dialog.exec();
    return id;
}

} // namespace quorvane
