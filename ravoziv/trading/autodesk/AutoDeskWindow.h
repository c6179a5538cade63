// The docked view over the automated desk: status, arming, the record reset, today's figures,
// the whole record in one line, the open trade, today's level states and the desk's log.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace quorvane {

class AutoDesk;
struct DeskTrade;

class AutoDeskWindow : public QWidget {
    Q_OBJECT
public:
    explicit AutoDeskWindow(AutoDesk* desk, QWidget* parent = nullptr);

    void refresh();
    void appendLog(const QString& text);
    static QString tradeLine(const DeskTrade& trade);

    // The reset question; tests answer it without a dialog.
    std::function<bool()> confirmReset;

private:
    void onReset();

    QPointer<AutoDesk> m_desk;
    QLabel* m_status = nullptr;
    QPushButton* m_arm = nullptr;
    QPushButton* m_reset = nullptr;
    QLabel* m_todayPts = nullptr;
    QLabel* m_todayWl = nullptr;
    QLabel* m_todayUsd = nullptr;
    QLabel* m_record = nullptr;
    QLabel* m_open = nullptr;
    QLabel* m_levels = nullptr;
    QTextBrowser* m_log = nullptr;
};

} // namespace quorvane
