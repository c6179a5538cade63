// A trade made elsewhere, entered by hand: an entry fill and, unless the trade is still open,
// an exit fill, booked into the journal under the trader's account label ("MANUAL" by default;
// "IMPORT" belongs to the CSV importer). The preview follows every keystroke: the contract's
// point value, the net, the risk and R, and a warning when the fills would merge into an open
// trip. The fills are booked together or not at all.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quorvane {

class FigureSpinBox;
class TradeStore;

class AddTradeDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddTradeDialog(QWidget* parent = nullptr);
    // Over a store of the caller's (tests); the journal window uses the process one.
    AddTradeDialog(TradeStore& store, QWidget* parent);

    // A price box's step: the contract table's tick of the symbol, 0.01 for anything else.
    static double tickStepFor(const QString& symbol);
    // Decimals a price box needs for that step: 2 to 7.
    static int decimalsForStep(double step);

    QString previewHtml() const;
    QString errorText() const;
    bool errorShown() const;

public slots:
    void onSubmit();
    void onSymbolChanged();
    void onStillOpenToggled(bool checked);
    void updatePreview();

private:
    void build();
    void showError(const QString& text);
    QString account() const;

    TradeStore& store_;
    QLineEdit* symbol_ = nullptr;
    QComboBox* direction_ = nullptr;
    QSpinBox* qty_ = nullptr;
    FigureSpinBox* entryPx_ = nullptr;
    QDateTimeEdit* entryTime_ = nullptr;
    QCheckBox* stillOpen_ = nullptr;
    FigureSpinBox* exitPx_ = nullptr;
    QDateTimeEdit* exitTime_ = nullptr;
    QDoubleSpinBox* fees_ = nullptr;
    FigureSpinBox* stop_ = nullptr;
    FigureSpinBox* target_ = nullptr;
    QLineEdit* account_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace quorvane
