// A small program standing in for a build of the terminal in the install tests: started, it
// appends its own version to the file QUORVANE_UPDATE_PROBE_MARKER names, so a test sees which
// build a relaunch started.
#include <cstdio>
#include <cstdlib>

int main() {
    const char* marker = std::getenv("QUORVANE_UPDATE_PROBE_MARKER");
    if (!marker || !*marker)
        return 2;
    std::FILE* f = std::fopen(marker, "a");
    if (!f)
        return 1;
    std::fprintf(f, "%s\n", QUORVANE_UPDATE_PROBE_VERSION);
    return std::fclose(f) == 0 ? 0 : 1;
}
