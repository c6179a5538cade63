// Registration takes the lock exclusively, listing and lookup share it, and factories run
// after it is released so that a factory may itself use the registry.
#include "studies/StudyRegistry.h"

#include "studies/Study.h"

#include <mutex>

namespace quorvane::studies {

// Keeps study descriptions in one vector, seeded by builtinStudyCatalog() on the first instance()
// call, and turns a type id into a ready study. Registration and creation both scan that vector by
// typeId. createStudy() is the shortcut through the shared instance.
StudyRegistry& StudyRegistry::instance() {
    static StudyRegistry registry;
    return registry;
}

StudyRegistry::StudyRegistry() : m_entries(builtinStudyCatalog()) {}

bool StudyRegistry::registerStudy(StudyMeta meta, bool replace) {
    if (meta.typeId.empty() || !meta.factory)
        return false;
    std::unique_lock lock(m_lock);
    for (StudyMeta& entry : m_entries) {
        if (entry.typeId != meta.typeId)
            continue;
        // Both the stored and the new entry must be replaceable, so a replacement can't turn an
        // entry into a fixed one. Any other duplicate id is refused.
        if (replace && entry.replaceable && meta.replaceable) {
            entry = std::move(meta);
            return true;
        }
        return false;
    }
    m_entries.push_back(std::move(meta));
    return true;
}

std::vector<StudyMeta> StudyRegistry::catalog() const {
    std::shared_lock lock(m_lock);
    return m_entries;
}

std::unique_ptr<Study> StudyRegistry::create(const std::string& typeId) const {
    // A copy of the factory outlives the lock, so a concurrent replacement of the entry can't
    // destroy it mid-call.
    std::function<std::unique_ptr<Study>()> factory;
    {
        std::shared_lock lock(m_lock);
        for (const StudyMeta& entry : m_entries) {
            if (entry.typeId == typeId) {
                factory = entry.factory;
                break;
            }
        }
    }
    if (!factory)
        return nullptr;
    std::unique_ptr<Study> study = factory();
    if (study)
        study->initDefaults();
    return study;
}

std::unique_ptr<Study> createStudy(const std::string& typeId) { return StudyRegistry::instance().create(typeId); }

} // namespace quorvane::studies
