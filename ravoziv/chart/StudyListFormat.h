// The two saved forms of a chart's study list: the compact array the workspace and presets keep,
// and the study template file around it. Pure functions over a study manager, so the reader can
// be exercised without a chart (the fuzz target does).
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace quorvane {
namespace studies {
class StudyManager;
}

// The compact array: one object per instance that has a study, in list order, then the `held`
// entries as they were read.
QByteArray serializeStudyList(const studies::StudyManager& manager, const QJsonArray& held = {});

// Checks a template document in the order its messages are given; on success `list` holds its
// "studies" array. On failure `error` holds the message and nothing else is touched.
bool readStudyTemplate(const QByteArray& bytes, QJsonArray& list, QString& error);

// The type names of a saved list that this build cannot create ("" for an element with no
// type), and how many elements it can.
int usableStudyTypes(const QJsonArray& list, QStringList& unusable);

// Appends the listed studies to the manager, rewriting study references to the positions their
// targets got; returns the new ids in list order. Bad documents add nothing. An entry whose type
// this run cannot create (a plug-in that did not load this time) is appended to `held` as it was
// read, when given, so that writing the list again keeps it for the run where its type is back.
std::vector<uint64_t> restoreStudyList(studies::StudyManager& manager, const QByteArray& bytes,
                                       QJsonArray* held = nullptr);

inline constexpr double kPaneWeightMin = 0.35;
inline constexpr double kPaneWeightMax = 5.0;

} // namespace quorvane
