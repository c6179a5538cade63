// The modal editor of one study instance's inputs on a chart: one editor per input row, every
// change written to the chart at once so the study recomputes while the dialog is open. There
// is no OK or Cancel, only Close; nothing is undone.
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>

namespace quorvane {

class ChartParts;

// The decimals a real input's editor shows for its step (0.5 → 1, 0.05 → 2, 1e-9 → 8).
int studyInputDecimals(double step);

// The menu's way in: the trader picks one of the chart's studies by name (the first of equal
// names) and edits it in the dialog; with no chart or no studies an alert says how to add one.
// The chosen study's id, 0 when nothing was configured.
std::uint64_t configureStudyFromMenu(ChartParts* chart, QWidget* parent);

class StudyConfigDialog : public QDialog {
    Q_OBJECT
public:
    struct Row {
        std::uint8_t kind = 0;
        QWidget* editor = nullptr;
        QString name;
    };

    StudyConfigDialog(ChartParts* canvas, std::uint64_t studyId, QWidget* parent = nullptr);

    void applyRow(const Row& row);
    // The colour picker's answer for a swatch (an invalid colour is a cancel); the picker itself
    // is QColorDialog, which tests cannot drive, so the swatch's handler goes through here.
    void pickColour(const Row& row, const QColor& chosen);
    static QString swatchStyle(std::uint32_t argb);

private:
    ChartParts* m_canvas = nullptr;
    std::uint64_t m_studyId = 0;
    QHash<QString, std::uint32_t> m_colours;
};

} // namespace quorvane
