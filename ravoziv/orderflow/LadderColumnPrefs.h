// The trader's column preferences of the ladder: which columns show, in which order, kept in
// the settings under "dom/columns" in their text form (missing ids added). Entries this build
// does not know, written by a newer one, are carried through every save where they stood.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

class LadderColumnPrefs {
public:
    using Pref = DomLadderTypes::DomColumnPref;

    void load();
    void save() const;
    // Takes `columns` as the text form would bring them back.
    void set(const QList<Pref>& columns);
    bool visible(const QString& id) const;
    void toggle(const QString& id);
    const QList<Pref>& list() const { return m_prefs; }

private:
    QList<Pref> m_prefs;
    // The stored entries of columns this build does not have, each with the number of known
    // entries stored before it.
    QList<QPair<qsizetype, QString>> m_foreign;
};

} // namespace quorvane
