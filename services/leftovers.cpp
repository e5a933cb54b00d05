#include "services/leftovers.hpp"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace services {
namespace {

constexpr std::string_view kStagedMark = ".zvnew";

// The process of a temporary's tail "<process>-<n>"; 0 when the tail is
// not of that form.
long tailProcess(std::string_view tail)
{
    long pid = 0;
    std::size_t i = 0;
    for (; i < tail.size() && tail[i] >= '0' && tail[i] <= '9'; ++i) {
        if (pid > 1'000'000'000L) return 0;
        pid = pid * 10 + (tail[i] - '0');
    }
    if (i == 0 || i >= tail.size() || tail[i] != '-') return 0;
    const std::size_t digits = tail.size() - i - 1;
    if (digits == 0 || digits > 3) return 0;
    for (++i; i < tail.size(); ++i)
        if (tail[i] < '0' || tail[i] > '9') return 0;
    return pid;
}

}  // namespace

bool processGone(long pid)
{
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

namespace {

// Removes a regular file of this user.
bool removeOwnFile(const std::string& path)
{
    struct stat sb {};
    if (::lstat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid != ::geteuid()) return false;
    return ::unlink(path.c_str()) == 0;
}

// The temporaries of dead processes in the folder whose names start with
// prefix (empty: of every final name).
int removeDeadTemporariesIn(const std::filesystem::path& folder, const std::string& prefix)
{
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return 0;
    std::vector<std::string> doomed;
    const long self = static_cast<long>(::getpid());
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        std::size_t mark = prefix.size();
        if (prefix.empty()) {
            mark = name.rfind(kStagedMark);
            if (mark == std::string_view::npos || mark == 0) continue;
            mark += kStagedMark.size();
        }
        const long pid = tailProcess(name.substr(mark));
        if (pid == 0 || pid == self || !processGone(pid)) continue;
        doomed.emplace_back(name);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : doomed)
        if (removeOwnFile((folder / name).string())) ++removed;
    return removed;
}

std::filesystem::path folderOf(const std::filesystem::path& p)
{
    return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
}

}  // namespace

int removeDeadStagedTemporaries(const std::string& finalName)
{
    if (finalName.empty()) return 0;
    const std::filesystem::path final(finalName);
    return removeDeadTemporariesIn(folderOf(final), final.filename().string() + std::string(kStagedMark));
}

int removeDeadRunLeftovers(const std::string& solutionFile)
{
    if (solutionFile.empty()) return 0;
    const std::filesystem::path solution(solutionFile);
    int removed = removeDeadTemporariesIn(folderOf(solution), std::string());
    // The work files a run names from its Solution file.
    std::filesystem::path stem = solution;
    stem.replace_extension();
    for (const char* suffix : {".cdk", ".sbt", ".swk", ".pwk", ".iwk", ".ewk", ".uwk", ".dwk", ".rdt", ".pn0", ".en0", ".css"})
        if (removeOwnFile(stem.string() + suffix)) ++removed;
    return removed;
}


}  // namespace services
