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

int removeDeadStagedTemporaries(const std::string& finalName)
{
    if (finalName.empty()) return 0;
    const std::filesystem::path final(finalName);
    const std::string prefix = final.filename().string() + std::string(kStagedMark);
    const std::filesystem::path folder = final.has_parent_path() ? final.parent_path() : std::filesystem::path(".");
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return 0;
    std::vector<std::string> doomed;
    const long self = static_cast<long>(::getpid());
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        const long pid = tailProcess(name.substr(prefix.size()));
        if (pid == 0 || pid == self || !processGone(pid)) continue;
        doomed.emplace_back(name);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : doomed) {
        const std::string path = (folder / name).string();
        struct stat sb {};
        if (::lstat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid != ::geteuid()) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace services
