// Fuzzes the study template reader and the saved study list (template files are user-chosen
// files; the list comes back from workspaces and presets): whatever is accepted must restore
// into a study manager whose own written form reads back to the same list.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "chart/StudyListFormat.h"
#include "studies/StudyManager.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QJsonArray list;
    QString error;
    const bool accepted = readStudyTemplate(bytes, list, error);
    if (!accepted && error.isEmpty()) {
        std::fprintf(stderr, "study_template: a refused template without a message\n");
        std::abort();
    }
    // Both the template's array and the raw bytes as a saved list go through the restore.
    for (const QByteArray& saved :
         {accepted ? QJsonDocument(list).toJson(QJsonDocument::Compact) : QByteArray(), bytes}) {
        studies::StudyManager manager;
        restoreStudyList(manager, saved);
        const QByteArray once = serializeStudyList(manager);
        studies::StudyManager again;
        restoreStudyList(again, once);
        if (serializeStudyList(again) != once) {
            std::fprintf(stderr, "study_template: the written list does not read back the same\n");
            std::abort();
        }
        for (const studies::StudyInstance& inst : manager.instances)
            if (!(inst.paneWeight >= 0.35 && inst.paneWeight <= 5.0)) {
                std::fprintf(stderr, "study_template: a pane weight out of range\n");
                std::abort();
            }
    }
    return 0;
}
