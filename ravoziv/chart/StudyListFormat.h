// The two saved forms of a chart's study list: the compact array the workspace and presets keep,
// and the study template file around it. Pure functions over a study manager, so the reader can
// be exercised without a chart (the fuzz target does).
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {
namespace studies {
class StudyManager;
}

// A study picker of a study on the chart that names a saved entry this run holds back (its
// plug-in did not load): the picker reads none meanwhile, and the link is written back so the
// reader finds its source again once the type is there.
struct HeldStudyLink {
    uint64_t reader = 0;
    std::string key;
    qsizetype held = 0; // index into the held entries
};

// The compact array: one object per instance that has a study, in list order, then the `held`
// entries as they were read. A `links` picker still at none is written as its held entry's place.
QByteArray serializeStudyList(const studies::StudyManager& manager, const QJsonArray& held = {},
                              const std::vector<HeldStudyLink>& links = {});

// Checks a template document in the order its messages are given; on success `list` holds its
// "studies" array. On failure `error` holds the message and nothing else is touched.
bool readStudyTemplate(const QByteArray& bytes, QJsonArray& list, QString& error);

// The type names of a saved list that this build cannot create ("" for an element with no
// type), and how many elements it can.
int usableStudyTypes(const QJsonArray& list, QStringList& unusable);

// Appends the listed studies to the manager, rewriting study references to the positions their
// targets got; returns the new ids in list order. Bad documents add nothing. An entry whose type
// this run cannot create (a plug-in that did not load this time) is appended to `held` as it was
// read, when given, so that writing the list again keeps it for the run where its type is back;
// the pickers that named it are added to `links`. `placed`, when given, gets for each entry of
// the list the 1-based position its study got, minus one less its index in `held` when it was
// held, and 0 when it got neither.
std::vector<uint64_t> restoreStudyList(studies::StudyManager& manager, const QByteArray& bytes,
                                       QJsonArray* held = nullptr, std::vector<HeldStudyLink>* links = nullptr,
                                       std::vector<int64_t>* placed = nullptr);

inline constexpr double kPaneWeightMin = 0.35;
inline constexpr double kPaneWeightMax = 5.0;

} // namespace quorvane
