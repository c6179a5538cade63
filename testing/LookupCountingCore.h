// An application core that counts its properties looked up by name: a property read or write
// asks the object for its meta-object first, as a cast does. Receivers of the feed that keep
// what the core holds take it without asking, so a run of prints leaves the count at zero.
#pragma once

#include <QMetaObject>

#include "shell/AppCore.h"

namespace quorvane::testkit {

class LookupCountingCore : public AppCore {
public:
    using AppCore::AppCore;
    const QMetaObject* metaObject() const override {
        ++lookups;
        return AppCore::metaObject();
    }
    mutable int lookups = 0;
};

} // namespace quorvane::testkit
