// The one door to the desktop shell (task-bar identity, progress, badge, notifications,
// presence). This platform offers none of them, so every call has a fixed answer that
// callers rely on.
#pragma once

#include <cstdint>

class QString;

namespace quorvane {

class WinShellIntegration {
public:
    // 0 broker fill, 1 alert or scanner hit, 2 idle market-data feed.
    enum class Urgency : int32_t { Fill = 0, Alert = 1, FeedIdle = 2 };

    static WinShellIntegration& instance();

    void installAppId();
    void init(void* nativeWindow);
    bool awayFromTerminal() const;
    bool notify(const QString& title, const QString& body, Urgency urgency);
    void setProgress(double fraction);
    void setBadge(int count);

    void* nativeWindow() const { return m_window; }

private:
    WinShellIntegration() = default;
    void* m_window = nullptr;
    void* m_taskbar = nullptr;
    void* m_notifier = nullptr;
};

} // namespace quorvane
