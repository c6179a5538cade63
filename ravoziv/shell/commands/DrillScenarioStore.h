// Drill scenarios for the sim gym: a named window of one instrument's recorded data, kept as
// one JSON file each in the "scenarios" folder, with a rating of how much recorded data the
// window can still have and a few suggested windows that are offered without being saved.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorvane {

struct DrillScenario {
    QString id; // file name without ".json"; empty until saved
    QString name;
    QString symbol;
    int64_t fromMs = 0;
    int64_t toMs = 0;
    QString note;
    int64_t createdMs = 0;
    QStringList tags;

    bool isValid() const { return !symbol.trimmed().isEmpty() && fromMs > 0 && fromMs < toMs; }
};

class DrillScenarioStore {
public:
    enum Availability { TapeAndDepth = 0, DepthGone = 1, TapeGone = 2 };

    static QString dirPath();
    static QList<DrillScenario> list();
    static bool fromJson(const QByteArray& bytes, DrillScenario* out, QString* error);
    static QByteArray toJson(const DrillScenario& scenario);
    static bool save(DrillScenario* scenario, QString* error);
    static bool load(const QString& id, DrillScenario* out, QString* error);
    static bool rename(const QString& id, const QString& newName, QString* error);
    static bool remove(const QString& id, QString* error);
    static bool importFile(const QString& path, DrillScenario* out, QString* error);
    static bool exportFile(const QString& id, const QString& destination, QString* error);
    static Availability classify(int64_t fromMs, int64_t nowMs);
    static QString availabilityLabel(Availability availability);
    static QString availabilityTip(Availability availability);
    static QList<DrillScenario> suggestions(int64_t nowMs);

    static constexpr qint64 kMaxImportBytes = 1048576;
};

} // namespace quorvane
