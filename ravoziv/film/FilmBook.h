// The replay ladder's book in the film room: recorded snapshots as they play and their
// measured cadence, an empty price grid while no recorded book applies, the strip that says
// which of the two the trader watches (and when the recorded book has gone quiet while prints
// go on), and the chart's depth heat seeded from the window's resting liquidity.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

class QJsonObject;
class QLabel;
class QNetworkAccessManager;

namespace quorvane {

class ChartParts;
class LadderWidget;
class ReplayFeed;

class FilmBook : public QObject {
    Q_OBJECT
public:
    // The views the book feeds and where it asks for the heat's episodes.
    struct Parts {
        ReplayFeed* feed = nullptr;
        LadderWidget* ladder = nullptr;
        ChartParts* chart = nullptr;
        QLabel* strip = nullptr;
        QNetworkAccessManager* net = nullptr;
    };
    FilmBook(const Parts& parts, QObject* parent);

    // A new session: the heat is seeded again and a fixture's book is forgotten.
    void newSession();
    // The recorded book a fixture session replays, its episodes seeding the heat.
    void setFixture(const QByteArray& depthJson) { m_fixture = depthJson; }
    // The session (re)starts: no book applies yet and no cadence is measured.
    void resetBook();
    // The ladder starts over: the next grid is laid afresh.
    void forgetGrid() { m_gridCentre = 0; }
    // A seek: the next snapshot's distance from the last is no step of the book.
    void skipNextStep() { m_skipNextStep = true; }

    // An empty grid of levels round `price` for `symbol` while no recorded book applies (or
    // `force`), laid again when the price leaves the grid's middle; `tick` is the one the grid
    // was laid in and is set to the symbol's when a grid is laid.
    void ensureGrid(double price, bool force, const QString& symbol, double& tick);
    void takeSnapshot(const QString& symbol, const QJsonObject& payload, qint64 tMs);
    // A print at `tMs`: a recorded book that has not stepped for a while is said to be stale.
    void takePrint(qint64 tMs);
    void takeLoaded(int snapCount, const QString& symbol);

    bool loaded() const { return m_loaded; }
    int snapshotsApplied() const { return m_snapshotsApplied; }
    int64_t lastSnapshotMs() const { return m_lastSnapshotMs; }
    int heatEpisodesSeeded() const { return m_heatEpisodesSeeded; }
    double gridCentre() const { return m_gridCentre; }
    int64_t measuredStepMs() const { return cadenceOf(m_stepSamples); }

    // The cadence of the recorded book in ms (0 when irregular or unknown) from its intervals.
    static int64_t cadenceOf(QList<int64_t> samples);
    // The resting levels of a recorded book's snapshots as episodes of the heat; levels below
    // zero count only where the market trades there (`belowZero`).
    static QJsonArray episodesOf(const QByteArray& body, bool belowZero = false);

private:
    void showStrip();
    void seedHeat(const QString& symbol);

    Parts m_parts;
    // The price the grid is laid around, 0 while none is: a grid follows only a market price, never
    // 0 (crude's may be below zero).
    double m_gridCentre = 0;
    bool m_loaded = false;
    int m_snapshotsApplied = 0;
    int64_t m_lastSnapshotMs = 0;
    QList<int64_t> m_stepSamples;
    bool m_skipNextStep = true;
    int64_t m_stepMs = 0;
    bool m_stale = false;
    QString m_heatKey;
    int64_t m_heatGen = 0;
    int m_heatEpisodesSeeded = 0;
    QByteArray m_fixture;
};

} // namespace quorvane
