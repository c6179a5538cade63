// A journal note by voice or typed in the chat: the line that asks for one, the review that shows
// exactly what was heard with the trade it will go to, and the save onto that trade (or today's
// day note when there is none, or when the trade is gone by then); see CopilotDesk.h.
#include "copilot/CopilotDesk.h"

#include <QDateTime>

#include <utility>

#include "core/DeskDay.h"
#include "core/DisplayClock.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "journal/TradeStore.h"
#include "journal/gallery/JournalDictationDialog.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "trading/risk/RiskLockout.h"
#include "voicedesk/JournalDictation.h"

namespace quorvane {

namespace {
// A bare journal command arms the next line as the note for this long.
constexpr qint64 kArmedWindowMs = 59999;
} // namespace

bool CopilotDesk::tryJournalDictation(const QString& text, bool byVoice) {
    const qint64 now = nowMs();
    if (m_dictationArmedMs > 0) {
        const qint64 armedAt = std::exchange(m_dictationArmedMs, 0);
        const QString note = text.simplified();
        if (now - armedAt <= kArmedWindowMs && !note.isEmpty()) {
            openJournalDictation(note, byVoice);
            return true;
        }
    }
    QString note;
    const bool ok = journal_dictation::parse(text, &note);
    if (ok && !note.isEmpty()) {
        openJournalDictation(note, byVoice);
    } else if (ok) {
        m_dictationArmedMs = now;
        ToastManager::instance().push(ToastManager::Info, tr_("JOURNAL"),
                                      byVoice ? tr_("Go ahead: hold push-to-talk and say the note.")
                                              : tr_("Type the note on the next line."));
    }
    return ok;
}

void CopilotDesk::openJournalDictation(const QString& note, bool byVoice) {
    TradeFilter filter;
    filter.excludeDrills = true;
    const QList<RoundTripTrade> trades = TradeStore::instance().trades(filter);
    const int index = journal_dictation::pickTarget(trades, RiskLockout::riskTradeDayStartMs(nowMs()));
    QString context;
    if (index < 0) {
        m_dictationTarget = 0;
        context = tr_("On today's day note (no trade today)");
    } else {
        const RoundTripTrade& t = trades.at(index);
        m_dictationTarget = t.id;
        const QString side = t.direction < 0 ? tr_("short") : tr_("long");
        const bool open = t.closeMs < 1;
        const QString at = displayDateTime(QDateTime::fromMSecsSinceEpoch(open ? t.openMs : t.closeMs))
                               .toString(QStringLiteral("HH:mm:ss"));
        context = (open ? tr_("On the open trade: %1 %2 %3, opened %4") : tr_("On today's last trade: %1 %2 %3, closed %4"))
                      .arg(t.symbol, side, sizeStr(t.qtyMax), at);
    }
    if (m_dictationDialog)
        m_dictationDialog->close();
    auto* dialog = new JournalDictationDialog(note, context, &m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &JournalDictationDialog::saveRequested, this, &CopilotDesk::saveJournalDictation);
    connect(dialog, &JournalDictationDialog::rerecordRequested, this, [this, byVoice] { rearmDictation(byVoice); });
    m_dictationDialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    logFormatted(LogLevel::Info, "Journal dictation: {} chars for {}", note.size(),
                 m_dictationTarget != 0 ? "a trade" : "the day note");
}

void CopilotDesk::rearmDictation(bool byVoice) {
    m_dictationArmedMs = nowMs();
    ToastManager::instance().push(ToastManager::Info, tr_("JOURNAL"),
                                  byVoice ? tr_("Say it again: hold push-to-talk.") : tr_("Type the note on the next line."));
}

void CopilotDesk::saveJournalDictation(const QString& note) {
    TradeStore& store = TradeStore::instance();
    RoundTripTrade trade;
    if (m_dictationTarget != 0 && store.trade(m_dictationTarget, &trade)) {
        store.setNote(trade.id, journal_dictation::appendNote(trade.note, note));
        ToastManager::instance().push(ToastManager::Fill, tr_("JOURNAL"), tr_("Saved on the %1 trade.").arg(trade.symbol));
        logFormatted(LogLevel::Info, "Journal dictation saved on trade {}", trade.id);
        return;
    }
    // The trade is gone (or there never was one): the note is kept on today's day note, the desk's
    // day the journal shows, not the machine's date (a Tokyo evening is already tomorrow there).
    const QDate today = deskDateOf(nowMs());
    store.setDayNote(today, journal_dictation::appendNote(store.day(today).note, note));
    ToastManager::instance().push(ToastManager::Fill, tr_("JOURNAL"), tr_("Saved on today's day note."));
    logFormatted(LogLevel::Info, "Journal dictation saved on the day note {}",
                 today.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
}

} // namespace quorvane
