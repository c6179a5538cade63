// Shared set-up for translation tests: a sandboxed settings store, a fresh locale state and
// optional fixture tables that stand in for the compiled ones.
#pragma once

#include "core/Translation.h"
#include "Sandbox.h"

#include <QHash>
#include <QString>

namespace quorvane::testsupport {

class TranslationScope {
public:
    explicit TranslationScope(const QHash<QString, QHash<QString, QString>>& tables = {}) {
        m_sandbox.setEnv("QUORVANE_LOCALE", {});
        m_sandbox.setEnv("QUORVANE_I18N_MISSES", {});
        i18n_testing::resetProcessState();
        if (!tables.isEmpty())
            i18n_testing::overrideTables(tables);
    }
    ~TranslationScope() {
        i18n_testing::overrideTables({});
        i18n_testing::resetProcessState();
    }
    testkit::Sandbox& sandbox() { return m_sandbox; }

private:
    testkit::Sandbox m_sandbox;
};

} // namespace quorvane::testsupport
