// Leak-check builds only: keeps the system's GL driver mapped until the process ends.
// The software driver keeps state that only its own globals point to; it is unloaded when
// the application's display goes, before the leak check at exit, and that state then reads
// as a leak from an unknown module. Mapped, it stays reachable, as it is while the program
// runs.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

class GlDriverKeptMapped : public ::testing::Environment {
public:
    // Runs after the last test, while the application and its driver are still loaded.
    void TearDown() override {
        std::vector<std::string> drivers;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                const std::string_view path(info->dlpi_name ? info->dlpi_name : "");
                if (path.find("/dri/") != std::string_view::npos && path.ends_with("_dri.so"))
                    static_cast<std::vector<std::string>*>(out)->emplace_back(path);
                return 0;
            },
            &drivers);
        // A driver not loaded stays unloaded (RTLD_NOLOAD); a loaded one is never unmapped.
        for (const std::string& path : drivers)
            dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
};

[[maybe_unused]] ::testing::Environment* const g_glDriverKeptMapped =
    ::testing::AddGlobalTestEnvironment(new GlDriverKeptMapped);

} // namespace
#endif
