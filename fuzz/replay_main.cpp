// Replays one fuzz target over every file of its corpus folders (or files named on the command
// line), so the targets run as ordinary tests where libFuzzer is not used:
//   quorvane-fuzz-replay <target> <corpus folder or file>...
#include "PrivateHome.h"
#include "replay_entries.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Entry = int (*)(const std::uint8_t*, std::size_t);

int runFile(Entry entry, const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 1;
}

Entry entryNamed(const char* name) {
    for (std::size_t i = 0; i < kFuzzEntryCount; ++i)
        if (std::strcmp(kFuzzEntries[i].name, name) == 0)
            return kFuzzEntries[i].run;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    // The targets build real windows and stores: they keep their settings, data and temporary
    // files in a home of the run's own, removed at its end, never in the trader's.
    const quorvane::testkit::PrivateHome home;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <target> [corpus folder or file]...\n", argv[0]);
        return 2;
    }
    const Entry entry = entryNamed(argv[1]);
    if (!entry) {
        std::fprintf(stderr, "no fuzz target named \"%s\"; the targets are:\n", argv[1]);
        for (std::size_t i = 0; i < kFuzzEntryCount; ++i)
            std::fprintf(stderr, "  %s\n", kFuzzEntries[i].name);
        return 2;
    }
    int count = 0;
    // The empty input is always worth one run.
    entry(nullptr, 0);
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(arg))
                if (e.is_regular_file())
                    count += runFile(entry, e.path());
        } else if (std::filesystem::exists(arg)) {
            count += runFile(entry, arg);
        } else {
            std::fprintf(stderr, "no corpus at %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("replayed %d inputs\n", count + 1);
    return 0;
}
