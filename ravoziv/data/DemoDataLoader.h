// Preloads demo chart payloads: every JSON file of a folder becomes one stored chart in
// the snapshot store, where windows find it as they find service data.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class EngineHandle;

class DemoDataLoader : public QObject {
    Q_OBJECT
public:
    DemoDataLoader(EngineHandle* engine, QObject* parent = nullptr);

    // Loads every readable "*.json" file of the folder; returns how many were stored.
    int loadAll(const QString& directory);
    // 1 when the file's payload was stored (as the "tpo" chart of its base name), else 0.
    static int loadSymbolFile(const QString& path);

private:
    EngineHandle* m_engine = nullptr;
};

} // namespace quorvane
