// The trader's process metrics over a list of round trips, never profit and loss: time on the
// tape, holding time, playbook links, planned stops, write-ups and tag scores with their
// streaks. Days are New York dates.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace quorvane {

struct RoundTripTrade;

struct CommanderMetrics {
    int roundTrips = 0;
    int daysOnTape = 0;
    double hoursOnTape = 0;
    QDate firstDay;
    QDate lastDay;
    int playbookTagged = 0;
    int playbookStreak = 0;
    QString topSetup;
    int topSetupCount = 0;
    int riskPlanned = 0;
    int riskStreak = 0;
    int journaled = 0;
    int disciplineScore = 0;
    int patientMarks = 0;
    int mistakeMarks = 0;
    double avgHoldMs = 0;
};

// Pure; works on a copy. `tagScores`: tag id to score; ids missing from it count for nothing.
CommanderMetrics computeCommanderMetrics(const QList<RoundTripTrade>& trades, const QHash<int, int>& tagScores);

} // namespace quorvane
