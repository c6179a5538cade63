// Named bracket templates (quantity, entry offset off the mid, take-profit and stop in R,
// notes), kept in the settings group "brackets". Applying one only reports it: nothing is sent.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QLayout;

namespace quorvane {

class BracketTemplateWindow : public QWidget {
    Q_OBJECT
public:
    // The questions the window asks; tests answer them themselves.
    struct Prompts {
        std::function<QString(QWidget*, bool* ok)> newName;
        std::function<void(QWidget*, const QString& title, const QString& text)> alert;
        std::function<bool(QWidget*, const QString& name)> confirmDelete;
    };

    explicit BracketTemplateWindow(QWidget* parent = nullptr);
    void setPrompts(Prompts prompts) { m_prompts = std::move(prompts); }

    // Why a name cannot be a template's (empty, or a settings group separator in it); empty
    // when it can.
    static QString nameProblem(const QString& name);

    QStringList allTemplateNames() const;
    QListWidget* list() const { return m_list; }
    QLineEdit* nameEdit() const { return m_name; }
    QSpinBox* quantityBox() const { return m_qty; }
    QDoubleSpinBox* offsetBox() const { return m_offset; }
    QDoubleSpinBox* targetBox() const { return m_target; }
    QDoubleSpinBox* stopBox() const { return m_stop; }
    QPlainTextEdit* notesEdit() const { return m_notes; }

signals:
    void templateApplied(const QString& name, int qty, double entryOffPct, double tpR, double slR);

public slots:
    void onSelected(int row);
    void onSave();
    void onDelete();
    void onApply();
    void onNew();

private:
    void buildUi();
    void refreshList();
    void selectName(const QString& name);
    void showName(const QString& name);
    void loadFromSettings(const QString& name);
    void saveToSettings(const QString& name);

    Prompts m_prompts;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QSpinBox* m_qty = nullptr;
    QDoubleSpinBox* m_offset = nullptr;
    QDoubleSpinBox* m_target = nullptr;
    QDoubleSpinBox* m_stop = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};

} // namespace quorvane
