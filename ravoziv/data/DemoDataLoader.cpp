// Demo data loader; see DemoDataLoader.h.
#include "data/DemoDataLoader.h"

#include "data/SnapshotStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvane {

DemoDataLoader::DemoDataLoader(EngineHandle* engine, QObject* parent) : QObject(parent), m_engine(engine) {}

int DemoDataLoader::loadAll(const QString& directory) {
    const QDir dir(directory);
    if (!dir.exists())
        return 0;
    int count = 0;
    // Only the folder itself is listed, not its subfolders, and the order of the files is
    // unspecified.
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QFileInfo& entry : entries)
        count += loadSymbolFile(entry.absoluteFilePath());
    return count;
}

int DemoDataLoader::loadSymbolFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    file.close();
    // readAll also returns an empty array when the read fails, so that case ends here too.
    if (bytes.isEmpty())
        return 0;
    // baseName stops at the first dot: "es.json" and "es.demo.json" both give "ES", and loadAll
    // counts each one that is stored.
    const QString symbol = QFileInfo(path).baseName().toUpper();
    return SnapshotStore::instance().ingestChartJson(symbol, QStringLiteral("tpo"), bytes) ? 1 : 0;
}

} // namespace quorvane
