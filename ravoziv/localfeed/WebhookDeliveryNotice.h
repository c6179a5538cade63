// Tells the trader when fired alerts stop reaching the webhook's receiver: one card that stays
// until read when a run of failed or dropped posts begins, and one short notice with the count
// that did not arrive when a post gets through again. The alerts themselves fire as ever.
#pragma once

#include <QObject>

#include <cstdint>

namespace quorvane {

class AlertWebhook;

class WebhookDeliveryNotice : public QObject {
public:
    explicit WebhookDeliveryNotice(AlertWebhook& hook, QObject* parent = nullptr);

    // A run of posts that did not arrive is going on and the trader has been told.
    bool failing() const { return m_failing; }

private:
    void onStatus();

    AlertWebhook& m_hook;
    uint64_t m_seenFailed = 0;
    uint64_t m_seenDropped = 0;
    uint64_t m_seenSent = 0;
    uint64_t m_lostBeforeRun = 0;
    bool m_failing = false;
};

} // namespace quorvane
