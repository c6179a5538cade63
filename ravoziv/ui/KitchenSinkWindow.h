// The engine diagnostics panel: one button per engine setter, getter, flag and action, a
// call log of every result or failure, and live counters of the engine's events.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace quorvane {

class EngineHandle;
class EventDispatcher;

class KitchenSinkWindow : public QWidget {
    Q_OBJECT
public:
    // Neither the engine handle nor the dispatcher is owned; both outlive the window.
    KitchenSinkWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent = nullptr);
    ~KitchenSinkWindow() override;

    void appendLog(const QString& category, const QString& text);

    // Each runs one entry and logs its result, or the EngineError it threw.
    void logSetterCall(const QString& name, const std::function<void()>& call);
    void logGetterCall(const QString& name, const std::function<QString()>& call);
    // Flag getters never fail, so nothing is caught.
    void logBoolCall(const QString& name, const std::function<bool()>& call);
    void logActionCall(const QString& name, const std::function<void()>& call);

private:
    void buildUi();
    void wireSignals();
    void startTimers();

    EngineHandle* m_engine;
    EventDispatcher* m_dispatcher;
    QLabel* m_heartbeatLabel = nullptr;
    QLabel* m_dataRefreshedLabel = nullptr;
    QPlainTextEdit* m_callLog = nullptr;
    int m_heartbeatCount = 0;
    int m_dataRefreshedCount = 0;
};

} // namespace quorvane
