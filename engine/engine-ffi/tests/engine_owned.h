// Test owners of engine results: a unique_ptr that hands its record back to the engine's own
// free function.
#pragma once

#include <memory>

template <auto Free>
struct EngineFree {
    template <class T>
    void operator()(T* record) const {
        Free(record);
    }
};

template <class T, auto Free>
using EngineOwned = std::unique_ptr<T, EngineFree<Free>>;
