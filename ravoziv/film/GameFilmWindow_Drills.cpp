// SAVE DRILL: the film window's symbol and loaded window into the sim gym's scenario library,
// named and annotated through the shared name-and-note dialog.
#include "film/GameFilmWindow.h"

#include <QDateTime>

#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "film/DrillMetaDialog.h"
#include "shell/commands/DrillScenarioStore.h"

namespace quorvane {

QString GameFilmWindow::saveDrillScenario(const QString& name, const QString& note, QString* error) {
    DrillScenario s;
    s.name = name;
    s.symbol = m_symbol;
    // The window as it was loaded: one the service clamped is saved as it replays.
    const bool loaded = m_feed->toMs() > m_feed->fromMs();
    s.fromMs = loaded ? m_feed->fromMs() : m_fromMs;
    s.toMs = loaded ? m_feed->toMs() : m_toMs;
    s.note = note;
    QString why;
    if (!DrillScenarioStore::save(&s, &why)) {
        if (error)
            *error = why;
        return QString();
    }
    return s.id;
}

QString GameFilmWindow::saveDrillDefaultName() const {
    // A blind drill's name must not tell the day it hides.
    if (m_blind)
        return QStringLiteral("%1 blind drill").arg(m_symbol);
    // On the desk's clock, as the window's own label and the sim gym's library show the start.
    return QStringLiteral("%1 %2").arg(
        m_symbol, displayDateTime(QDateTime::fromMSecsSinceEpoch(m_fromMs)).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

void GameFilmWindow::onSaveDrillClicked() {
    if (m_mode != Mode::Drill || m_symbol.isEmpty() || m_fromMs < 1)
        return;
    QString name = saveDrillDefaultName();
    QString note;
    if (!promptDrillMeta(this, tr_("Save Drill — Sim Gym Library"), &name, &note))
        return;
    QString error;
    if (!saveDrillScenario(name, note, &error).isEmpty())
        prompt::alert(this, tr_("Save Drill"),
                      tr_("Saved to the Sim Gym library as \"%1\".\nPick it from Journal ▸ Sim Gym — or "
                          "export it there as a file to share.")
                          .arg(name));
    else
        prompt::alert(this, tr_("Save Drill"), error);
}

} // namespace quorvane
