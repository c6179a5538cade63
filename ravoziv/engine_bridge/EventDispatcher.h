// The one receiver of the engine's event callback: copies each event on the raising
// thread and re-emits it as a signal from the GUI thread's event loop.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorvane {

class EventDispatcher : public QObject {
    Q_OBJECT
public:
    // Registers itself as the engine's callback; the newest dispatcher wins.
    explicit EventDispatcher(QObject* parent = nullptr);
    // Unregisters when still the registered one, then waits for deliveries already under way.
    ~EventDispatcher() override;

    // The engine callback; runs on whatever thread raised the event.
    static void onEvent(const char* topic, const std::uint8_t* payload, std::size_t length, void* user);
    // Decodes one event and posts its signal to this object's thread.
    void dispatch(const char* topic, const QByteArray& bytes);

signals:
    void heartbeatReceived(QDateTime time);
    void dataRefreshed(QString dataSet);
    void symbolTickReceived(QString symbol, double price);
    void unknownEvent(QString topic, QByteArray payload);

private:
    struct Pending;
    // Runs on this object's thread: emits every queued event in arrival order.
    Q_INVOKABLE void deliverPending();
    void enqueue(int kind, QString text, QByteArray bytes, double value);

    std::unique_ptr<Pending> pending_;
};

} // namespace quorvane
