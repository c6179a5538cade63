// The process-wide list of study types: built-ins first in their fixed order, then the
// plug-in types in the order they were registered.
#pragma once

#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

namespace quorvane::studies {

class Study;

struct StudyMeta {
    std::string typeId;
    std::string displayName;
    std::string category;
    std::function<std::unique_ptr<Study>()> factory; // may return null
    bool replaceable = false;
};

class StudyRegistry {
public:
    static StudyRegistry& instance();

    // Adds a type, or replaces a replaceable one in place when `replace` is set and the
    // new entry is replaceable too; true when the list changed.
    bool registerStudy(StudyMeta meta, bool replace);
    std::vector<StudyMeta> catalog() const;
    // A fresh study with its defaults filled in; null for an unknown id or a factory
    // that made nothing. The factory runs outside the lock.
    std::unique_ptr<Study> create(const std::string& typeId) const;

    StudyRegistry(const StudyRegistry&) = delete;
    StudyRegistry& operator=(const StudyRegistry&) = delete;

private:
    StudyRegistry();

    mutable std::shared_mutex m_lock;
    std::vector<StudyMeta> m_entries;
};

std::unique_ptr<Study> createStudy(const std::string& typeId);

// The built-in rows in registration order; used by the registry's constructor.
std::vector<StudyMeta> builtinStudyCatalog();

} // namespace quorvane::studies
