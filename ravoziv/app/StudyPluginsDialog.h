// The dialog in which the user trusts and loads, file by file, the study plug-ins the start-up
// scan held back. A file becomes trusted only once it loaded: a failed load leaves the trust
// list as it was.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;

namespace quorvane {

class StudyPluginsDialog : public QDialog {
    Q_OBJECT
public:
    explicit StudyPluginsDialog(const QStringList& quarantined, QWidget* parent = nullptr);

    void trustAndLoad(const QString& path, QPushButton* button, QLabel* status);

    // Test seams for the two modal prompts (null restores them).
    static void setConfirmForTest(std::function<bool(const QString& title, const QString& text)> confirm);
    static void setAlertForTest(std::function<void(const QString& title, const QString& text)> alert);

signals:
    void pluginsChanged();
};

} // namespace quorvane
