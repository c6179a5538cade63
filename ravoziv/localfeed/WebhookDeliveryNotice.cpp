// The webhook's delivery notices; see WebhookDeliveryNotice.h.
#include "localfeed/WebhookDeliveryNotice.h"

#include "core/Translation.h"
#include "localfeed/AlertWebhook.h"
#include "shell/ToastManager.h"

namespace quorvane {

WebhookDeliveryNotice::WebhookDeliveryNotice(AlertWebhook& hook, QObject* parent)
    : QObject(parent), m_hook(hook), m_seenFailed(hook.failedCount()), m_seenDropped(hook.droppedCount()),
      m_seenSent(hook.sentCount()) {
    connect(&hook, &AlertWebhook::statusChanged, this, &WebhookDeliveryNotice::onStatus);
}

void WebhookDeliveryNotice::onStatus() {
    const uint64_t failed = m_hook.failedCount();
    const uint64_t dropped = m_hook.droppedCount();
    const uint64_t sent = m_hook.sentCount();
    const uint64_t lostBefore = m_seenFailed + m_seenDropped;
    const bool lostNow = failed > m_seenFailed || dropped > m_seenDropped;
    const bool droppedNow = dropped > m_seenDropped;
    const bool sentNow = sent > m_seenSent;
    m_seenFailed = failed;
    m_seenDropped = dropped;
    m_seenSent = sent;
    if (!AlertWebhook::prefEnabled()) {
        // Switched off: nothing is owed to a receiver any more.
        m_failing = false;
        return;
    }
    if (lostNow && !m_failing) {
        // Once per run, however many alerts fire into it: the trader away from the desk finds the
        // card when back, not a stack of forty.
        m_failing = true;
        m_lostBeforeRun = lostBefore;
        const QString why = droppedNow ? tr_("more alerts fired at once than the %1 posts the webhook holds, and the "
                                             "oldest were not sent.")
                                             .arg(AlertWebhook::kQueueBound)
                                       : m_hook.lastErrorShown();
        ToastManager::instance().pushUntilRead(
            ToastManager::Warn, tr_("Alert webhook"),
            tr_("Fired alerts are not reaching your receiver: %1 They still fire here as usual.").arg(why));
        return;
    }
    if (sentNow && m_failing) {
        m_failing = false;
        const qint64 lost = qint64(failed + dropped - m_lostBeforeRun);
        ToastManager::instance().push(
            ToastManager::Info, tr_("Alert webhook"),
            tr_("Fired alerts reach your receiver again. Not delivered in the meantime: %1.").arg(lost));
    }
}

} // namespace quorvane
