// Study lists in JSON: values are written by the kind of the input's declared default, so a
// file edited by hand cannot change what kind an input holds; whatever cannot be read falls back
// to that kind's zero value.
#include "chart/StudyListFormat.h"

#include "core/Translation.h"
#include "studies/Study.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Integral JSON numbers within the 64-bit range; anything else reads as 0.
int64_t slfIntegral(const QJsonValue& v) {
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // NaN, infinities and fractions such as 2.5 read as 0. The bound of 9.2e18 lies just inside
    // the int64_t range, so the cast below never sees a value it cannot represent.
    if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18)
        return 0;
    return int64_t(d);
}

// The kind comes from the input's declaration, not from v.kind, so each case reads the one field
// that kind uses. slfRead is the inverse and must keep the same mapping.
QJsonValue slfWrite(const studies::InputValue& v, studies::InputKind kind) {
    using K = studies::InputKind;
    switch (kind) {
    case K::Int:
    case K::Choice:
        return QJsonValue(qint64(v.intValue));
    case K::Real:
        return QJsonValue(v.realValue);
    case K::Bool:
        return QJsonValue(v.boolValue);
    case K::Color:
        // Unsigned: an opaque colour must not come out negative.
        return QJsonValue(qint64(v.colorValue));
    case K::Source:
        return QJsonValue(qint64(v.sourceValue));
    }
    return QJsonValue();
}

// A value of the wrong JSON type gives that kind's zero, never an error: a string for an Int reads
// 0, and the number 1 for a Bool reads false.
studies::InputValue slfRead(const QJsonValue& j, studies::InputKind kind) {
    using K = studies::InputKind;
    studies::InputValue v;
    switch (kind) {
    case K::Int:
        v.intValue = slfIntegral(j);
        return v;
    case K::Choice:
        return studies::InputValue::ofChoice(slfIntegral(j));
    case K::Real:
        return studies::InputValue::ofReal(j.isDouble() ? j.toDouble() : 0.0);
    case K::Bool:
        return studies::InputValue::ofBool(j.isBool() && j.toBool());
    case K::Color:
        v.kind = K::Color;
        // Keeps the low 32 bits, so a colour saved as -1 reads as 0xFFFFFFFF, the same as
        // 4294967295.
        v.colorValue = uint32_t(uint64_t(slfIntegral(j)) & 0xFFFFFFFFu);
        return v;
    case K::Source:
        return studies::InputValue::ofSource(uint8_t(uint64_t(slfIntegral(j)) & 0xFFu));
    }
    return v; // an unknown kind is set as an integer 0
}

// Relies on Source being the last enumerator; a kind added after it counts as unknown here, is
// left out on writing and is read as integer 0.
bool slfKnownKind(studies::InputKind k) { return uint8_t(k) <= uint8_t(studies::InputKind::Source); }

} // namespace

QByteArray serializeStudyList(const studies::StudyManager& manager, const QJsonArray& held,
                              const std::vector<HeldStudyLink>& links) {
    QJsonArray list;
    // Counted before anything is written, because a picker in the first study may need the place
    // of a held entry, and those places start after the last written study.
    qsizetype written = 0;
    for (const studies::StudyInstance& inst : manager.instances)
        written += inst.study ? 1 : 0;
    for (const studies::StudyInstance& inst : manager.instances) {
        if (!inst.study)
            continue;
        QJsonObject o;
        o.insert(QStringLiteral("type"), QString::fromUtf8(inst.study->typeId()));
        o.insert(QStringLiteral("pane"), int(inst.pane));
        o.insert(QStringLiteral("vis"), inst.visible);
        // The weight is left out at its default of 1.0, which is also what restoreStudyList
        // assumes when "pw" is missing.
        if (inst.paneWeight != 1.0)
            o.insert(QStringLiteral("pw"), inst.paneWeight);
        QJsonObject inputs;
        for (const studies::InputSpec& spec : inst.study->inputs()) {
            if (!slfKnownKind(spec.defaultValue.kind))
                continue;
            QJsonValue value = slfWrite(inst.study->input(spec.key), spec.defaultValue.kind);
            // Only a picker still at none takes its held link back; one the user has since pointed
            // at another study keeps that choice. Places are 1-based: with 3 studies written, held
            // entry 0 is written as 4.
            if (spec.studyPicker && inst.study->input(spec.key).intValue == 0) {
                for (const HeldStudyLink& link : links)
                    if (link.reader == inst.id && link.key == spec.key && link.held >= 0 && link.held < held.size())
                        value = QJsonValue(qint64(written + link.held + 1));
            }
            inputs.insert(QString::fromStdString(spec.key), value);
        }
        o.insert(QStringLiteral("inputs"), inputs);
        list.append(o);
    }
    // The held entries must follow all written studies in unchanged order, since the link places
    // above were computed from that layout.
    for (const QJsonValue& entry : held)
        list.append(entry);
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

bool readStudyTemplate(const QByteArray& bytes, QJsonArray& list, QString& error) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error = tr_("That file isn't a study template (%1).").arg(parse.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String("quorvane.studies")) {
        error = tr_("That JSON file isn't a Quorvane study template.");
        return false;
    }
    // A missing or non-numeric version reads as 0 and is refused along with every value other than
    // 1.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version != 1) {
        error = tr_("This template was written by a newer build (format v%1; this build reads v%2). Update and try "
                    "again.")
                    .arg(version)
                    .arg(1);
        return false;
    }
    const QJsonArray studiesArray = root.value(QStringLiteral("studies")).toArray();
    if (studiesArray.isEmpty()) {
        error = tr_("That template has no studies in it.");
        return false;
    }
    // Assigned only after every check has passed, so a refused document leaves the caller's list
    // as it was.
    list = studiesArray;
    return true;
}

// Names are appended to `unusable` without clearing it or merging repeats, so a type that fails
// twice is listed twice.
int usableStudyTypes(const QJsonArray& list, QStringList& unusable) {
    int usable = 0;
    for (const QJsonValue& element : list) {
        const QString type = element.toObject().value(QStringLiteral("type")).toString();
        if (!type.isEmpty() && studies::StudyRegistry::instance().create(type.toStdString()))
            ++usable;
        else
            unusable.append(type);
    }
    return usable;
}

// Works in two passes. The first adds the studies and notes where each list entry ended up; the
// second translates the pickers, which is possible only then because a picker may name an entry
// further down the list.
std::vector<uint64_t> restoreStudyList(studies::StudyManager& manager, const QByteArray& bytes, QJsonArray* held,
                                       std::vector<HeldStudyLink>* links, std::vector<int64_t>* placed) {
    std::vector<uint64_t> ids;
    if (bytes.isEmpty())
        return ids;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isArray())
        return ids;
    const QJsonArray list = doc.array();
    const int64_t n = list.size();
    // Both tables are indexed by place in the saved list: `positions` holds the 1-based place on
    // the chart or 0, `heldAt` the index in `held` or -1.
    std::vector<int64_t> positions(size_t(n), 0);
    std::vector<qsizetype> heldAt(size_t(n), -1);
    for (int64_t i = 0; i < n; ++i) {
        const QJsonObject o = list.at(i).toObject();
        const QString type = o.value(QStringLiteral("type")).toString();
        if (type.isEmpty())
            continue;
        const uint64_t id = manager.add(type.toStdString());
        if (id == 0) {
            if (held) {
                // The index is taken before the append and counts entries already in `held`, so
                // several lists can be restored into one array.
                heldAt[size_t(i)] = held->size();
                held->append(o);
            }
            continue;
        }
        // The new study's position is the instance count right after the add, so studies already
        // on the chart shift it: with two there, the first restored study gets 3.
        positions[size_t(i)] = int64_t(manager.instances.size());
        ids.push_back(id);
        const QJsonObject inputs = o.value(QStringLiteral("inputs")).toObject();
        // Walks the study's own inputs rather than the saved keys, so unknown keys in the file are
        // ignored and inputs missing from it keep their current values.
        for (const studies::InputRow& row : manager.inputRows(id)) {
            const QString name = QString::fromStdString(row.spec.key);
            if (!inputs.contains(name))
                continue;
            const studies::InputKind kind = row.spec.defaultValue.kind;
            manager.setInput(id, row.spec.key,
                             slfKnownKind(kind) ? slfRead(inputs.value(name), kind) : studies::InputValue::ofInt(0));
        }
        studies::StudyInstance* inst = manager.find(id);
        if (!inst)
            continue;
        const QJsonValue pane = o.value(QStringLiteral("pane"));
        if (pane.isDouble())
            inst->pane = int32_t(std::clamp<int64_t>(slfIntegral(pane), INT32_MIN, INT32_MAX));
        const QJsonValue vis = o.value(QStringLiteral("vis"));
        inst->visible = vis.isBool() ? vis.toBool() : true;
        const QJsonValue pw = o.value(QStringLiteral("pw"));
        const double weight = pw.isDouble() ? pw.toDouble() : 1.0;
        // A hand-edited weight is forced into 0.35 to 5: 0 becomes 0.35 and 100 becomes 5, while a
        // non-number counts as 1.
        inst->paneWeight = std::clamp(std::isfinite(weight) ? weight : 1.0, kPaneWeightMin, kPaneWeightMax);
    }
    // References were written as positions in the saved array; they now point at the
    // position their target got on this chart, or at none when it was skipped.
    for (const uint64_t id : ids) {
        for (const studies::InputRow& row : manager.inputRows(id)) {
            if (!row.spec.studyPicker)
                continue;
            const int64_t v = row.value.intValue;
            // If the saved list's third entry landed at position 4, a picker holding 3 is set to
            // 4. Values outside 1 to n, and places whose entry was skipped or held, become 0,
            // which is none.
            const int64_t target = (v >= 1 && v <= n) ? positions[size_t(v - 1)] : 0;
            if (links && v >= 1 && v <= n && heldAt[size_t(v - 1)] >= 0)
                links->push_back({id, row.spec.key, heldAt[size_t(v - 1)]});
            if (target != v)
                manager.setInput(id, row.spec.key, studies::InputValue::ofChoice(target));
        }
    }
    if (placed) {
        // Held entries are encoded below zero, index 0 as -1 and index 2 as -3, so they cannot be
        // confused with 0 for an entry that got neither.
        for (int64_t i = 0; i < n; ++i)
            if (heldAt[size_t(i)] >= 0)
                positions[size_t(i)] = -int64_t(heldAt[size_t(i)]) - 1;
        *placed = std::move(positions);
    }
    return ids;
}

} // namespace quorvane
