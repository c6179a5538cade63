// The records of extra panels (extra charts, ladders, gamma profiles, films) and the one
// counter that numbers them all, so that "chartV3extra#3" and "domV2#3" never both exist and a
// restored name is never handed out again.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

struct ExtraPanel {
    ads::CDockWidget* dock = nullptr; // the record's identity
    QWidget* widget = nullptr;
    QString kind; // "chartV3", "domV2", "gexProfile" or "gameFilm"
    QString symbol;
    int seq = 0;
    QString depthTicker; // the counted depth subscription a ladder holds
    bool minimal = false;
};

class ExtraPanels {
public:
    // The next instance number: the first extra panel of a run is 1.
    int takeNumber() { return ++m_counter; }
    int counter() const { return m_counter; }
    // Raises the counter to at least the number after the last "#" of a restored object
    // name; a name without such a number changes nothing.
    void raiseForRestoredName(const QString& objectName);

    // Appends the record; it leaves the list when its dock is destroyed.
    void add(const ExtraPanel& record);
    // Removes the first record of that dock.
    void remove(const ads::CDockWidget* dock);
    ExtraPanel* find(const ads::CDockWidget* dock);
    const QList<ExtraPanel>& records() const { return m_records; }

private:
    // Context of the dock connections: they end with this list, whatever outlives whom.
    QObject m_guard;
    QList<ExtraPanel> m_records;
    int m_counter = 0;
};

// The number after the last "#" of an object name, or 0 when there is none.
int extraPanelNumber(const QString& objectName);

} // namespace quorvane
