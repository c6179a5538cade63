// A home of its own for one test process: a fresh folder under the temporary folder becomes
// HOME and every XDG folder before Qt or any test reads them, and is removed when the process
// ends. Test mode keeps Qt's settings and data below "~/.qttest"; with one real home shared by
// every process that ctest runs at once, one test's language or layout reached another's texts.
// Child processes inherit the same folders, so a terminal a test starts shares its world; a test
// program started by a test keeps the home and folders that test gave it.
// The temporary folder (TMPDIR) is the home's too: what a test or a child of it leaves there goes
// with the home, and `verdict` fails the program and names it, so a test that leaves files behind
// is found where it runs instead of piling up in the machine's temporary folder.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quorvane::testkit {

class PrivateHome {
public:
    static constexpr const char* kMarker = "QUORVANE_TEST_HOME";

    PrivateHome() {
        // Started by a test (a death test, a child case, a crash child in a sandbox the test made):
        // the home and folders it was given are the test's choice, kept as they are.
        if (const char* inherited = std::getenv(kMarker); inherited != nullptr && *inherited != '\0')
            return;
        const char* tmp = std::getenv("TMPDIR");
        std::string base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        std::string pattern = base + "/quorvane-home-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            pattern = "/tmp/quorvane-home-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr) {
                // Without a folder of its own the process keeps the home it was given, and says so.
                std::fprintf(stderr, "quorvane-tests: no private home could be made under %s\n", base.c_str());
                return;
            }
        }
        m_root = pattern;
        // Settings held past main (a thread's or a static's, written when it is destroyed) make
        // the folders again after the destructor below took them away: removed once more at exit,
        // after every such object is gone (they are made after this registration).
        static std::string rootAtExit;
        rootAtExit = m_root;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(rootAtExit, ignored);
        });
        const auto sub = [this](const char* name) {
            const std::string p = m_root + "/" + name;
            ::mkdir(p.c_str(), 0700);
            return p;
        };
        sub(".local");
        ::setenv("HOME", m_root.c_str(), 1);
        ::setenv(kMarker, m_root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", sub(".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", sub(".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", sub(".cache").c_str(), 1);
        ::setenv("XDG_STATE_HOME", sub(".local/state").c_str(), 1);
        // A runtime folder must be the user's alone (0700), or Qt refuses it.
        ::setenv("XDG_RUNTIME_DIR", sub("run").c_str(), 1);
        m_temporary = sub("tmp");
        ::setenv("TMPDIR", m_temporary.c_str(), 1);
    }
    ~PrivateHome() {
        if (m_root.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    // What the program's tests left in its temporary folder, by name.
    std::vector<std::string> leftBehind() const {
        std::vector<std::string> names;
        std::error_code ignored;
        if (!m_temporary.empty())
            for (const auto& entry : std::filesystem::directory_iterator(m_temporary, ignored))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // The program's exit code: the tests' own, or 1 when they left something in the temporary
    // folder, which is then named. A program that kept its parent's home judges nothing: what
    // is there is its parent's.
    int verdict(int testsResult) const {
        const std::vector<std::string> left = leftBehind();
        if (left.empty())
            return testsResult;
        std::fprintf(stderr, "quorvane-tests: the tests left %zu thing(s) in the temporary folder %s:\n", left.size(),
                     m_temporary.c_str());
        for (const std::string& name : left)
            std::fprintf(stderr, "  %s\n", name.c_str());
        std::fflush(stderr);
        return 1;
    }

private:
    std::string m_root;
    std::string m_temporary;
};

} // namespace quorvane::testkit
