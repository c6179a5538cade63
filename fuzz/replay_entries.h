// The fuzz targets as entries of the one replay executable, which the build lists by name.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzEntry {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

extern const FuzzEntry kFuzzEntries[];
extern const std::size_t kFuzzEntryCount;
