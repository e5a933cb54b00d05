#include "services/jobs.hpp"

#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <sys/utsname.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace services {

namespace {

SleepHook& sleepHook()
{
    static SleepHook hook;
    return hook;
}

const bool sleepHookReset = registerReset([] { sleepHook() = nullptr; });

// Puts a found name into the caller's text (512 characters when the caller
// gave none); false, with the text blank, when there is no name or it does
// not fit.
[[nodiscard]] bool putName(std::string_view name, std::string& out)
{
    if (out.empty()) out = blanks(512);
    if (name.empty() || name.size() > out.size()) {
        out.assign(out.size(), ' ');
        return false;
    }
    assign(out, name);
    return true;
}

// Reads the next run of digits of text from pos; false when none is there.
[[nodiscard]] bool nextNumber(std::string_view text, std::size_t& pos, std::int32_t& value)
{
    while (pos < text.size() && (text[pos] < '0' || text[pos] > '9')) ++pos;
    if (pos >= text.size()) return false;
    std::int64_t v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + (text[pos] - '0');
        if (v > INT32_MAX) return false;
        ++pos;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

void zvgetcurrentdirectory(std::string& directory, int& found)
{
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    found = putName(ec ? std::string() : cwd.native(), directory) ? 1 : 0;
}

void zvgetprogrampathname(std::string& path, int& found, int& third)
{
    third = 0;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    found = putName(ec ? std::string() : exe.native(), path) ? 1 : 0;
}

void zvosversion(std::int32_t& platform, std::int32_t& major, std::int32_t& minor,
                 std::int32_t& build, std::int32_t& known)
{
    platform = major = minor = build = -1;
    known = 0;
    struct utsname u {};
    if (uname(&u) != 0) return;
    // The release reads "6.1.0-18-amd64" or similar: major, minor, patch.
    const std::string_view release(u.release);
    std::size_t pos = 0;
    std::int32_t ma = 0, mi = 0, pa = 0;
    if (!nextNumber(release, pos, ma) || pos >= release.size() || release[pos] != '.') return;
    if (!nextNumber(release, pos, mi)) return;
    if (pos < release.size() && release[pos] == '.') {
        if (!nextNumber(release, pos, pa)) pa = 0;
    }
    platform = 0;
    major = ma;
    minor = mi;
    build = pa;
    known = 1;
}

void zvfileexists(std::string_view name, int& known, int& exists, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVFILEEXISTS"};
    known = 1;
    exists = 0;
    const std::string_view significant = name.substr(0, sigLen(name));
    if (significant.empty() || isBlank(significant)) return;
    const std::string path(significant);
    struct stat sb {};
    if (::stat(path.c_str(), &sb) == 0) {
        exists = S_ISDIR(sb.st_mode) ? 0 : 1;
        return;
    }
    // Only a name that leads nowhere means absent.  A file that cannot be
    // inspected may well be there: calling it absent would let a delete
    // report success with the file still in place.
    const int status = errno;
    if (status == ENOENT || status == ENOTDIR) return;
    ErrMsg shown;
    zvto1(R"(
 Unable to find out whether file "%t" exists)", path, 0, shown);
    zvto1(" (%t)", std::generic_category().message(status), 0, shown);
    kTrace.fail("E-Unable to find out whether a file exists", err);
}

void zvsleep(std::int32_t milliseconds)
{
    const std::int32_t seconds = milliseconds / 1000;
    if (seconds < 1) return;
    if (sleepHook()) {
        sleepHook()(seconds);
        return;
    }
    struct timespec want {};
    want.tv_sec = seconds;
    struct timespec left {};
    // A signal may end the pause early; sleep the rest.
    while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

void setSleepHook(SleepHook hook) { sleepHook() = std::move(hook); }

}  // namespace services
