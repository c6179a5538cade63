// MANAGE TAGS…: lists every journal tag with its kind and discipline score in its colour,
// creates a tag and deletes the selected one; changes go straight to the store.
#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QLineEdit;
class QSpinBox;

namespace quorvane {

class TradeStore;

class TagEditorDialog : public QDialog {
    Q_OBJECT
public:
    // A null store is the process store.
    explicit TagEditorDialog(QWidget* parent = nullptr, TradeStore* store = nullptr);

    void reloadList();
    void addTag();
    void deleteSelected();

    QListWidget* list() const { return list_; }
    QLineEdit* nameField() const { return name_; }
    QComboBox* kindCombo() const { return kind_; }
    QComboBox* colourCombo() const { return colour_; }
    QSpinBox* scoreSpin() const { return score_; }

private:
    TradeStore& store_;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* kind_ = nullptr;
    QComboBox* colour_ = nullptr;
    QSpinBox* score_ = nullptr;
};

} // namespace quorvane
