// "Sim Gym — Trade a Past Session": the trader picks a symbol and a window by hand, from the
// saved drills or from the suggested sessions, optionally blind, and starts a drill. Every row
// of the library says how much of its recorded data can still be there.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorvane {

struct DrillScenario;

class SimGymDialog : public QDialog {
    Q_OBJECT
public:
    // The roles of a library row's first column (group rows carry none).
    enum Role { IdRole = Qt::UserRole, SymbolRole, FromRole, ToRole, NameRole };

    explicit SimGymDialog(QWidget* parent = nullptr);

    // The choice, read once the dialog is accepted.
    QString symbol() const;
    int64_t fromMs() const;
    int64_t toMs() const;
    QString contextLine() const;
    bool blind() const { return m_blind; }

    void reloadLibrary();
    void selectRowById(const QString& id);
    void loadScenarioIntoForm(const DrillScenario& scenario);

    QTreeWidget* libraryTree() const { return m_libraryTree; }
    QLabel* honestyLabel() const { return m_honestyLabel; }
    QDateEdit* dateEdit() const { return m_dateEdit; }
    QCheckBox* blindCheck() const { return m_blindCheck; }
    QPushButton* exportButton() const { return m_exportButton; }
    // Start Drill, as the OK button does.
    void startDrill();

private:
    int64_t formStartMs() const;
    void onTreeSelection();
    void onRowActivated(QTreeWidgetItem* item);
    void onFormChanged();
    void updateHonestyLabel(int64_t startMs);
    void onSaveCurrent();
    void onImport();
    void onExport();
    void onRename();
    void onDelete();
    QTreeWidgetItem* currentSavedRow() const;

    QLineEdit* m_symbolEdit = nullptr;
    QDateEdit* m_dateEdit = nullptr;
    QTimeEdit* m_timeEdit = nullptr;
    QSpinBox* m_durationSpin = nullptr;
    QCheckBox* m_blindCheck = nullptr;
    QTreeWidget* m_libraryTree = nullptr;
    QLabel* m_honestyLabel = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_renameButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QString m_chosenName;
    QString m_adjustNote;
    bool m_loadingForm = false;
    bool m_blind = false;
    int64_t m_hiddenFromMs = 0;
    int64_t m_hiddenToMs = 0;
};

} // namespace quorvane
