// The compiler launcher of every application group: runs the compile it is handed, then reads
// the dependency list the compiler wrote (-MD -MF) and fails the compile when the unit opened a
// header of a floor the group may not reach. The list is what the compiler resolved, so no
// spelling of an #include gets round it (a comment or a line join inside the directive, a
// macro, #include_next, #import, a symlinked folder or file, an absolute path, a header at the
// root of the tree, .inl and .hpp files, a folder the build does not list, a generated header).
//
//   quorvane-floorcheck --group data --reach data,core,market --groups <every group>
//       --src <application source dir> --bin <its build dir> --project <project source dir>
//       --project-bin <project build dir>
//       [--allowed shell/X.h,...] [--root-allowed pch.h,...] [--outside-allowed engine/x/,...]
//       -- <launcher and compiler command...>
//   quorvane-floorcheck --precompiled -- <launcher and compiler command...>
//
// A precompiled header hides what it holds: GCC lists neither the header a unit takes with
// -include nor anything that header includes when it reads the .gch instead. So every compile
// that writes a precompiled header (-o X.gch or X.pch; the second form is the launcher of a
// target that only makes one for the groups) records the headers its own dependency list names
// beside it, in X.gch.headers, and a unit whose list leaves out a header it was given with
// -include reads that record as if it had opened those headers itself. A unit that took a
// precompiled header nobody recorded, or whose record is older than it, is refused.
//
// A path is read after symlinks are resolved. Under the source dir its first folder is its
// floor (a file at the root belongs to none, unless listed as root-allowed); under the build
// dir the floor is the folder `<group>/`, or the `ravoziv_<group>_...` and
// `CMakeFiles/ravoziv_<group>.dir` entries CMake makes for it. Elsewhere in the project only the
// listed prefixes (and the project's build folder) may be reached; outside the project
// anything may (the system's and the third parties' headers).
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Options {
    bool precompiledOnly = false;
    std::string group;
    std::set<std::string> reach, groups, allowed, rootAllowed;
    std::vector<std::string> outsideAllowed;
    fs::path src, bin, project, projectBin;
    std::vector<std::string> command;
};

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

bool parse(int argc, char** argv, Options& o) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--precompiled") {
            o.precompiledOnly = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        if (a == "--group")
            o.group = v;
        else if (a == "--reach")
            for (const auto& s : splitList(v))
                o.reach.insert(s);
        else if (a == "--groups")
            for (const auto& s : splitList(v))
                o.groups.insert(s);
        else if (a == "--allowed")
            for (const auto& s : splitList(v))
                o.allowed.insert(s);
        else if (a == "--root-allowed")
            for (const auto& s : splitList(v))
                o.rootAllowed.insert(s);
        else if (a == "--outside-allowed")
            o.outsideAllowed = splitList(v);
        else if (a == "--src")
            o.src = v;
        else if (a == "--bin")
            o.bin = v;
        else if (a == "--project")
            o.project = v;
        else if (a == "--project-bin")
            o.projectBin = v;
        else
            return false;
    }
    for (; i < argc; ++i)
        o.command.emplace_back(argv[i]);
    if (o.precompiledOnly)
        return !o.command.empty();
    return !o.group.empty() && !o.src.empty() && !o.bin.empty() && !o.project.empty() && !o.projectBin.empty() &&
           !o.command.empty();
}

int run(const std::vector<std::string>& command) {
    std::vector<char*> args;
    for (const std::string& a : command)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "quorvane-floorcheck: cannot start %s: %s\n", args[0], std::strerror(errno));
        return 127;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 127;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string argAfter(const std::vector<std::string>& command, const char* flag) {
    for (size_t i = 0; i + 1 < command.size(); ++i)
        if (command[i] == flag)
            return command[i + 1];
    return {};
}

// The headers forced in with -include, in GCC's form and in clang's (-Xclang -include -Xclang F).
std::vector<std::string> forcedIncludes(const std::vector<std::string>& command) {
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < command.size(); ++i) {
        if (command[i] != "-include")
            continue;
        size_t at = i + 1;
        if (command[at] == "-Xclang" && at + 1 < command.size())
            ++at;
        out.push_back(command[at]);
    }
    return out;
}

bool endsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

bool writesPrecompiledHeader(const std::string& object) { return endsWith(object, ".gch") || endsWith(object, ".pch"); }

// The prerequisites of a make rule as the compiler writes it: after the first ": ", blank
// separated, a backslash before a newline joins lines, "\ " and "\#" are literal, "$$" is "$".
std::vector<std::string> readDepfile(const fs::path& file, bool* ok) {
    std::ifstream in(file, std::ios::binary);
    *ok = bool(in);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t i = 0;
    // The target may itself hold an escaped colon; the separator is a colon followed by a blank.
    for (; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (text[i] == ':' && (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n' ||
                               text[i + 1] == '\t' || text[i + 1] == '\r')) {
            ++i;
            break;
        }
    }
    std::string cur;
    const auto flush = [&] {
        if (!cur.empty())
            out.push_back(cur);
        cur.clear();
    };
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            if (n == '\n' || n == '\r') {
                flush();
                ++i;
                continue;
            }
            if (n == ' ' || n == '#' || n == '\\' || n == ':') {
                cur += n;
                ++i;
                continue;
            }
            cur += c;
            continue;
        }
        if (c == '$' && i + 1 < text.size() && text[i + 1] == '$') {
            cur += '$';
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            flush();
            continue;
        }
        // A second rule (-MP's phony targets) starts after a blank line; its names are repeats.
        if (c == ':' && (i + 1 == text.size() || text[i + 1] == '\n')) {
            cur.clear();
            continue;
        }
        cur += c;
    }
    flush();
    return out;
}

// Symlinks resolved, folder by folder, with the folders of one unit cached: a unit of the
// application lists a thousand headers in a few dozen folders.
class Resolver {
public:
    fs::path resolve(const fs::path& path) {
        const fs::path abs = fs::absolute(path).lexically_normal();
        const fs::path dir = abs.parent_path();
        auto it = m_dirs.find(dir);
        if (it == m_dirs.end()) {
            std::error_code ec;
            fs::path real = fs::weakly_canonical(dir, ec);
            it = m_dirs.emplace(dir, ec ? dir : real).first;
        }
        fs::path file = it->second / abs.filename();
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::error_code ec;
            const fs::path real = fs::weakly_canonical(file, ec);
            if (!ec)
                file = real;
        }
        return file;
    }

private:
    std::map<fs::path, fs::path> m_dirs;
};

// Where a precompiled header's headers are kept: beside it, written whole or not at all.
fs::path recordOf(const fs::path& precompiled) { return fs::path(precompiled.string() + ".headers"); }

bool writeRecord(const fs::path& precompiled, const std::vector<fs::path>& headers) {
    const fs::path record = recordOf(precompiled);
    const fs::path part = fs::path(record.string() + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        for (const fs::path& h : headers)
            out << h.string() << '\n';
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(part, record, ec);
    return !ec;
}

// The recorded headers of a precompiled header, when the record is at least as new as it.
bool readRecord(const fs::path& precompiled, std::vector<std::string>* headers) {
    const fs::path record = recordOf(precompiled);
    std::error_code ec1, ec2;
    const auto made = fs::last_write_time(precompiled, ec1);
    const auto noted = fs::last_write_time(record, ec2);
    if (ec1 || ec2 || noted < made)
        return false;
    std::ifstream in(record, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            headers->push_back(line);
    return true;
}

bool under(const fs::path& path, const fs::path& root, fs::path* rel) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end() && !r->empty(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    *rel = fs::path();
    for (; p != path.end(); ++p)
        *rel /= *p;
    return true;
}

// "ravoziv_voicedesk_autogen" is voicedesk's, not voice's: the longest group name that the
// entry names whole.
std::string groupOfBuildEntry(const std::string& entry, const std::set<std::string>& groups) {
    const std::string prefix = "ravoziv_";
    if (entry.compare(0, prefix.size(), prefix) != 0)
        return {};
    std::string best;
    for (const std::string& g : groups) {
        const size_t end = prefix.size() + g.size();
        if (entry.size() > end && entry.compare(prefix.size(), g.size(), g) == 0 &&
            (entry[end] == '_' || entry[end] == '.') && g.size() > best.size())
            best = g;
    }
    return best;
}

struct Finding {
    std::string header;
    std::string why;
};

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(
            stderr, "quorvane-floorcheck: usage: --group G --reach a,b --groups all --src D --bin D "
                    "--project D --project-bin D [--allowed ..] [--root-allowed ..] [--outside-allowed ..] -- command\n"
                    "       or: --precompiled -- command\n");
        return 2;
    }
    const int rc = run(o.command);
    if (rc != 0)
        return rc;

    const std::string depfile = argAfter(o.command, "-MF");
    const std::string object = argAfter(o.command, "-o");
    const std::string input = argAfter(o.command, "-c");
    if (depfile.empty()) {
        std::fprintf(stderr,
                     "quorvane-floorcheck: %s compiled without a dependency file (-MD -MF), so the floors of "
                     "its headers cannot be checked\n",
                     input.c_str());
        return 1;
    }
    bool readable = false;
    std::vector<std::string> deps = readDepfile(depfile, &readable);
    if (!readable) {
        std::fprintf(stderr, "quorvane-floorcheck: the compiler wrote no dependency file %s\n", depfile.c_str());
        return 1;
    }

    Resolver resolver;
    const auto record = [&]() -> int {
        if (!writesPrecompiledHeader(object))
            return 0;
        std::vector<fs::path> headers;
        for (const std::string& dep : deps)
            headers.push_back(resolver.resolve(dep));
        if (writeRecord(object, headers))
            return 0;
        std::fprintf(stderr, "quorvane-floorcheck: cannot record the headers of %s\n", object.c_str());
        return 1;
    };
    std::vector<Finding> findings;
    // A header given with -include that the list leaves out came precompiled: its record stands in
    // for what the compiler opened through it.
    {
        std::set<fs::path> listed;
        for (const std::string& dep : deps)
            listed.insert(resolver.resolve(dep));
        for (const std::string& forced : forcedIncludes(o.command)) {
            const fs::path path = resolver.resolve(forced);
            if (listed.count(path))
                continue;
            const fs::path precompiled = fs::path(path.string() + ".gch");
            std::vector<std::string> held;
            if (fs::exists(precompiled) && readRecord(precompiled, &held)) {
                deps.insert(deps.end(), held.begin(), held.end());
                continue;
            }
            findings.push_back({"(precompiled) " + path.string(),
                                fs::exists(precompiled)
                                    ? "taken precompiled, and no record beside it says which headers it holds: "
                                      "compile it through quorvane-floorcheck"
                                    : "given with -include, and left out of the dependency list"});
        }
    }
    if (o.precompiledOnly) {
        if (findings.empty())
            return record();
        for (const Finding& f : findings)
            std::fprintf(stderr, "quorvane-floorcheck: %s: %s\n", f.header.c_str(), f.why.c_str());
        std::error_code ec;
        fs::remove(object, ec);
        return 1;
    }
    const auto real = [](const fs::path& dir) {
        std::error_code ec;
        const fs::path r = fs::weakly_canonical(fs::absolute(dir), ec);
        return ec ? fs::absolute(dir).lexically_normal() : r;
    };
    const fs::path srcDir = real(o.src), binDir = real(o.bin), projectDir = real(o.project);
    const fs::path projectBinDir = real(o.projectBin);
    std::set<std::string> seen;
    for (const std::string& dep : deps) {
        const fs::path path = resolver.resolve(dep);
        fs::path rel;
        std::string floor;
        std::string shown;
        if (under(path, binDir, &rel)) {
            const std::string first = rel.begin()->string();
            shown = "(build) " + rel.string();
            if (first == "CMakeFiles") {
                auto second = std::next(rel.begin());
                floor = second == rel.end() ? std::string() : groupOfBuildEntry(second->string(), o.groups);
                if (floor.empty())
                    continue; // the shared precompiled headers and CMake's own files
            } else if (o.groups.count(first)) {
                floor = first;
            } else {
                floor = groupOfBuildEntry(first, o.groups);
            }
            if (floor.empty()) {
                if (seen.insert(shown).second)
                    findings.push_back({shown, "a generated file of no floor"});
                continue;
            }
        } else if (under(path, srcDir, &rel)) {
            shown = rel.string();
            if (std::distance(rel.begin(), rel.end()) == 1) {
                if (!o.rootAllowed.count(shown) && seen.insert(shown).second)
                    findings.push_back({shown, "a header at the root belongs to no floor"});
                continue;
            }
            floor = rel.begin()->string();
            if (!o.groups.count(floor)) {
                if (seen.insert(shown).second)
                    findings.push_back({shown, "a folder that is no floor"});
                continue;
            }
        } else if (under(path, projectBinDir, &rel)) {
            continue; // generated for the engine or the third parties
        } else if (under(path, projectDir, &rel)) {
            const std::string r = rel.string();
            bool ok = false;
            for (const std::string& prefix : o.outsideAllowed)
                ok = ok || r.compare(0, prefix.size(), prefix) == 0;
            if (!ok && seen.insert(r).second)
                findings.push_back({"(project) " + r, "outside the application, where it reaches only public headers"});
            continue;
        } else {
            continue;
        }
        if (o.reach.count(floor) || o.allowed.count(rel.string()))
            continue;
        if (seen.insert(shown).second)
            findings.push_back({shown, "of " + floor});
    }
    if (findings.empty())
        return record();

    std::error_code ec;
    if (!object.empty())
        fs::remove(object, ec);
    std::string reach;
    for (const std::string& r : o.reach)
        reach += (reach.empty() ? "" : ", ") + r;
    std::fprintf(stderr, "%s may include only from %s; the compiler opened these headers for %s:\n", o.group.c_str(),
                 reach.c_str(), input.c_str());
    for (const Finding& f : findings)
        std::fprintf(stderr, "  %s (%s)\n", f.header.c_str(), f.why.c_str());
    if (input.find("/Unity/unity_") != std::string::npos)
        std::fprintf(stderr, "That unit is a unity batch; the sources it holds are listed in it.\n");
    std::fprintf(stderr,
                 "Move what is needed down, or let the higher group register it with the lower one.\n"
                 "Upward include in %s\n",
                 o.group.c_str());
    return 1;
}
