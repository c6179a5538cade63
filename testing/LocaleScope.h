// A test's language set back to English when its scope ends, however the test ends, so the next
// test starts on the desk a new trader has.
#pragma once

#include <QString>

#include "core/Translation.h"

namespace quorvane::i18n_testing {

struct EnglishAfterScope {
    EnglishAfterScope() = default;
    EnglishAfterScope(const EnglishAfterScope&) = delete;
    EnglishAfterScope& operator=(const EnglishAfterScope&) = delete;
    ~EnglishAfterScope() { setCurrentLocale(QStringLiteral("en")); }
};

} // namespace quorvane::i18n_testing
