// For the engine bridge tests: the EngineError a call throws, and a test failure when it
// throws none.
#pragma once

#include "engine_bridge/EngineError.h"

#include <gtest/gtest.h>

#include <QString>

namespace quorvane {

template <class F>
EngineError errorOf(F&& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e;
    }
    ADD_FAILURE() << "no EngineError thrown";
    return EngineError(0, QString());
}

} // namespace quorvane
