// The small report window of the chart's readouts: sections, notes, key and value rows and data
// rows under a bold title, a footer, and a "Copy" button that puts the whole readout on the
// clipboard as tab-separated text. It presents rows; it computes nothing.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QTableWidget;

namespace quorvane {

class ChartReadoutDialog : public QDialog {
    Q_OBJECT
public:
    enum Tone : int { Primary = 0, Muted = 1, Dimmed = 2, Accent = 3, Long = 4, Short = 5 };

    ChartReadoutDialog(const QString& title, const QList<QString>& headers, QWidget* parent = nullptr);

    void addSection(const QString& text);
    void addNote(const QString& text);
    void addKv(const QString& key, const QString& value, Tone tone);
    void addRow(const QList<QString>& cells, Tone tone);
    void setFooter(const QString& text);
    void copyToClipboard();

    // The readout as "Copy" writes it (headers, rows, footer; tab-separated lines).
    QString tsvText() const;
    QTableWidget* table() const { return m_table; }
    QLabel* footer() const { return m_footer; }
    int columnCount() const { return m_columns; }

    // Runs the readout modally unless a test stands in (the hook sees the filled dialog).
    static void runModal(ChartReadoutDialog& dialog);
    static void setRunHookForTest(std::function<void(ChartReadoutDialog&)> hook);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int appendRow();
    // The last column takes the table's width the others leave, and every row its text's height.
    void fitToWidth();

    QTableWidget* m_table = nullptr;
    QLabel* m_footer = nullptr;
    int m_columns = 1;
    bool m_sized = false;
    bool m_fitting = false;  // the rows are being fitted to the table's width
    bool m_fitAgain = false; // the width changed while they were
};

} // namespace quorvane
