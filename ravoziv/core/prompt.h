// Modal questions and inputs in the application's look, in place of the platform's input
// and message boxes. Each blocks in the dialog's own event loop until it is closed.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>

class QWidget;

namespace quorvane::prompt {

QString getText(QWidget* parent, const QString& title, const QString& label,
                QLineEdit::EchoMode mode = QLineEdit::Normal, const QString& text = QString(), bool* ok = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags());
double getDouble(QWidget* parent, const QString& title, const QString& label, double value = 0,
                 double min = -2147483647, double max = 2147483647, int decimals = 1, bool* ok = nullptr,
                 Qt::WindowFlags flags = Qt::WindowFlags(), double step = 1);
int getInt(QWidget* parent, const QString& title, const QString& label, int value = 0, int min = -2147483647,
           int max = 2147483647, int step = 1, bool* ok = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
QString getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int current = 0,
                bool editable = true, bool* ok = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& okText = QString(),
             const QString& cancelText = QString(), Qt::WindowFlags flags = Qt::WindowFlags());
void alert(QWidget* parent, const QString& title, const QString& text, Qt::WindowFlags flags = Qt::WindowFlags());

} // namespace quorvane::prompt
