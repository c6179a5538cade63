// Reading a chart menu by its texts, for the menu tests.
#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

namespace quorvane::charttest {

// The entries of a menu in order, a separator as "-".
inline QStringList menuEntries(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// An entry by its path of texts ("Timeframe/5m"); a text may hold "/" itself ("Magnet to
// O/H/L/C"), so the longest text that matches at each level wins. Null when absent.
inline QAction* menuEntry(const QMenu& menu, const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    const QMenu* at = &menu;
    int i = 0;
    while (at && i < parts.size()) {
        QAction* found = nullptr;
        int next = i;
        for (int j = int(parts.size()); j > i && !found; --j) {
            const QString text = parts.mid(i, j - i).join(QLatin1Char('/'));
            for (QAction* a : at->actions())
                if (!a->isSeparator() && a->text() == text)
                    found = a;
            next = j;
        }
        if (!found)
            return nullptr;
        if (next == parts.size())
            return found;
        at = found->menu();
        i = next;
    }
    return nullptr;
}

} // namespace quorvane::charttest
