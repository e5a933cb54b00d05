/*
 * Answers questions about the machine, the platform and the process from small constant tables,
 * the kernel, the environment and fixed calendar tables. The memory estimates start from two
 * probes, one for available bytes and one for address-space room, and take the smaller. The
 * directory routines read a variable once through zvgetenv, keep it in the shared zvbas1 state and
 * copy it to the caller with a length check. Failures go into the caller's ErrMsg through a
 * RoutineTrace, so a routine tests it after a step that can fail and returns early.
 */
#include "services/sysconst.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>

#include "services/arrayutil.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"

namespace services {

namespace {

// Keys stand here without trailing blanks, because zvbnf1 strips them from the caller's key before
// comparing. A key added with a trailing blank could not be found.
struct IntConstant {
    std::string_view key;
    std::int32_t value;
};

// The platform keys ("case-sensitive file names", "dirsep") are answered
// separately from the operating system the program is built for.
constexpr IntConstant kIntConstants[] = {
    {"ff", 12},
    {"mmrli", 8000},
    {"mmrlr", 8000},
    {"mmrlch", 30000},
    {"mmrdr", 200},
    {"tab", 9},
    {"page width", 132},
    {"page length", 58},
    {"chprl", 4},
    {"chpi", 4},
    {"machf", 6},
    {"mxrecl", 32000},
    {"max read length", 512},
    {"ctrlz", 26},
};

struct TextConstant {
    std::string_view key;
    std::string_view value;
};

// The size of a value is also the length zvbnfc reports: "3.39E38" gives 7 and "\x01" gives 1.
constexpr TextConstant kTextConstants[] = {
    {"npch", "\x01"},   // a character that is never printed
    {"max real", "3.39E38"},
    {"min real", "-3.39E38"},
    {"max int", "2147483647"},
    {"min int", "-2147483647"},
};

// Bytes of a real: the unit in which the memory estimate counts.
constexpr std::int64_t kBytesPerReal = 4;
// The largest array of reals the library indexes with 4-byte integers.
constexpr std::int64_t kMaxReals = 2147483647;

// Value of the line "Key:   N kB" of a /proc file, in bytes; -1 when absent.
std::int64_t procKilobytes(const char* file, std::string_view key)
{
    // A file that cannot be opened makes the first getline fail, so it ends in -1 just like an
    // absent key.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The colon must follow the key at once, so a longer name that merely begins with the key
        // is passed over. The size test comes first because it keeps line[key.size()] inside the
        // line.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != ':')
            continue;
        std::int64_t kb = 0;
        bool digits = false;
        // Skips everything up to the first digit and stops at the first character after the
        // number. "MemAvailable:   2048 kB" gives kb = 2048 and the result 2097152.
        for (std::size_t p = key.size() + 1; p < line.size(); ++p) {
            const char c = line[p];
            if (c >= '0' && c <= '9') {
                digits = true;
                // Keeps kb * 10 + 9 within INT64_MAX / 1024, so neither the next digit nor the
                // final multiplication by 1024 can overflow. A larger number is treated as absent.
                if (kb > (INT64_MAX / 1024 - 9) / 10) return -1;
                kb = kb * 10 + (c - '0');
            } else if (digits) {
                break;
            }
        }
        return digits ? kb * 1024 : -1;
    }
    return -1;
}

std::int64_t availableBytes()
{
    // The kernel's own figure comes first; only when it is absent do free pages times page size
    // stand in. With neither, the answer is 0, and a product that does not fit becomes INT64_MAX.
    const std::int64_t avail = procKilobytes("/proc/meminfo", "MemAvailable");
    if (avail >= 0) return avail;
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages < 0 || pageSize <= 0) return 0;
    std::int64_t bytes = 0;
    return checkedProduct({pages, pageSize}, bytes) ? bytes : INT64_MAX;
}

// What the address-space limit still leaves; -1 when there is no limit.
std::int64_t addressSpaceRoom()
{
    struct rlimit lim {};
    // A limit that cannot be read counts as no limit.
    if (getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return -1;
    // rlim_t can hold values past the signed range, so the limit is cut to INT64_MAX before the
    // cast; otherwise it could turn negative.
    const std::int64_t limit =
        lim.rlim_cur > static_cast<rlim_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(lim.rlim_cur);
    // An unknown VmSize counts as nothing used. The result is held at 0 or above because callers
    // read a negative room as "no limit": with a limit of 1000 and 1200 used, -200 would lift the
    // cap instead of leaving no room.
    const std::int64_t used = std::max<std::int64_t>(procKilobytes("/proc/self/status", "VmSize"), 0);
    return std::max<std::int64_t>(limit - used, 0);
}

// A kept environment value (ZVDIR, TEMP), read at the first call of the run.
[[nodiscard]] bool keptEnvironmentValue(std::string_view variable, bool& known, std::string& kept,
                          const RoutineTrace& trace, ErrMsg& err)
{
    // The flag is set only after a successful read, so a failed one is tried again at the next
    // call. An unset variable is no failure: its blank value is kept too, and later changes to the
    // environment go unseen.
    if (known) return true;
    // Wider than the 5118 characters zvgetenv accepts, so a value it lets through fits here whole.
    std::string value = blanks(5120);
    std::int32_t length = 0;
    zvgetenv(variable, value, length, err);
    if (trace.failed(err)) return false;
    assign(kept, value);
    known = true;
    return true;
}

// Hands a directory to the caller's text of at least 512 characters.
void giveDirectory(std::string_view dir, std::string& out, std::int32_t& length,
                   const RoutineTrace& trace, ErrMsg& err)
{
    // Only the significant part has to fit: 600 characters are refused by a text of 512, while 20
    // characters with padding pass. On refusal both out and length stay as they were.
    const std::size_t len = sigLen(dir);
    if (len > out.size()) {
        // A cut directory names another place: refuse it.
        trace.internal("E-ENV too short", err);
        return;
    }
    assign(out, dir.substr(0, len));
    // A blank directory is reported with length 1, the same convention zvgetenv uses for an unset
    // variable.
    length = static_cast<std::int32_t>(std::max<std::size_t>(len, 1));
}

}  // namespace

std::int32_t zvbnf1(std::string_view key, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVBNF1"};
    const std::string_view k = key.substr(0, sigLen(key));
    for (const auto& c : kIntConstants)
        if (c.key == k) return c.value;
    // Both platform keys share one check of the operating system. On unix the first gives 1 and
    // "dirsep" gives 47, the ASCII code of '/'; another system is an error with result 0.
    const bool fileNameCase = (k == "case-sensitive file names");
    if (fileNameCase || k == "dirsep") {
        const std::string os = zvwopsys();
        if (equalTrimmed(os, "unix")) return fileNameCase ? 1 : 47;
        kTrace.unexpected("OpSystem:", trimmed(os), err);
        return 0;
    }
    kTrace.internal("E-Unexpected key", err);
    return 0;
}

void zvbnfc(std::string_view key, std::string& value, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVBNFC"};
    const std::string_view k = key.substr(0, sigLen(key));
    for (const auto& c : kTextConstants) {
        if (c.key == k) {
            assign(value, c.value);
            length = static_cast<std::int32_t>(c.value.size());
            return;
        }
    }
    // The key is printed before the error is raised. If printing itself fails, that error is the
    // one the caller gets. Either way value and length are left untouched.
    zvto1(R"(\n Unexpected KEY '%t'.)", key, 0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Unexpected key", err);
}

// Negative available bytes count as 0, and a room of 0 is a real limit that gives 0 reals. With
// 17179869184 bytes and no limit, the division gives 4294967296 reals, which the cap cuts to
// 2147483647.
std::int64_t zvhmemReals(std::int64_t availableBytes, std::int64_t addressSpaceRoom)
{
    std::int64_t bytes = std::max<std::int64_t>(availableBytes, 0);
    if (addressSpaceRoom >= 0) bytes = std::min(bytes, addressSpaceRoom);
    return std::min(bytes / kBytesPerReal, kMaxReals);
}

// Works from the same two probes as zvhmem but reports no error and prints nothing. Each call
// probes afresh, so the figure follows what the process has taken since.
std::int64_t zvhmemBytes()
{
    std::int64_t bytes = std::max<std::int64_t>(availableBytes(), 0);
    const std::int64_t room = addressSpaceRoom();
    if (room >= 0) bytes = std::min(bytes, room);
    return bytes;
}

void zvhmem(std::string_view moment, float& megabytes, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVHMEM"};
    const std::int32_t chprl = zvbnf1("chprl", err);
    if (kTrace.failed(err)) return;
    // The factor 0x1p-20f below divides by 1048576, so 262144 reals of 4 bytes give 1.0. At the
    // cap on reals the figure is 8192. megabytes is set before any formatting, so the caller has
    // it even if printing fails.
    const std::int64_t reals = zvhmemReals(availableBytes(), addressSpaceRoom());
    // Computed in single precision, as every figure the runs report.
    megabytes = static_cast<float>(chprl) * static_cast<float>(reals) * 0x1p-20f;
    std::string text = blanks(9);
    rtoch(megabytes, 1, text, err);
    if (kTrace.failed(err)) return;
    zvto2(R"(\n (Are approx %t Mb of allocatable memory available)", R"(\n %t.))", text, moment, 0, 0, err);
    if (err.isError()) kTrace.trace();
}

float zvcpu()
{
    struct timespec ts {};
    float seconds = 0.0f;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) == 0)
        seconds = static_cast<float>(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9);
    zvbas1().pgknowscputimes = true;
    return seconds;
}

std::mt19937& zvrng()
{
    // Built at the first call, which makes it usable from other static initialisers whatever their
    // order. Callers share the one sequence, so each draw moves it on for the others.
    static std::mt19937 generator(kInitialRandomSeed);
    return generator;
}

namespace {
// The constant exists only so that its initialiser runs at program start and registers the
// reseeding. A reset then puts the generator back at the start of its sequence.
const bool rngReset = registerReset([] { zvrng().seed(kInitialRandomSeed); });
}  // namespace

void zvsrnd(std::int32_t /*unused*/, std::int32_t switchOn)
{
    if (switchOn != 0) zvrng().seed(kInitialRandomSeed);
}

// The result carries three trailing blanks, so compare it with equalTrimmed and not with ==.
std::string zvwopsys() { return padded("unix", 7); }

void zveopsys(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVEOPSYS"};
    const std::string os = zvwopsys();
    if (!equalTrimmed(os, "unix")) {
        kTrace.unexpected("OpSystem:", trimmed(os), err);
        return;
    }
    zvto(" Operating system is Unix", err);
    if (err.isError()) kTrace.trace();
}

void zvgetenv(std::string_view name, std::string& value, std::int32_t& length, ErrMsg& err)
{
    // The outputs get their "no value" state first, so each early return below, the error
    // included, leaves a blank value and length 1.
    assign(value, "");
    length = 1;
    const std::string variable(name.substr(0, sigLen(name)));
    // A name holding "=" or a NUL character names no variable.
    if (variable.find('=') != std::string::npos || variable.find('\0') != std::string::npos) return;
    // getenv stops at a NUL, so a name holding one would look up its shorter front part; the test
    // above rules that out. The std::string copy supplies the terminator a string_view lacks.
    const char* raw = std::getenv(variable.c_str());
    if (raw == nullptr || *raw == '\0') return;
    const std::string_view v(raw);
    const std::size_t len = sigLen(v);
    if (len > 5118) {
        RoutineTrace{"ZVGETENV"}.internal("E-ENV2 too short", err);
        return;
    }
    assign(value, v.substr(0, len));
    length = static_cast<std::int32_t>(len);
}

void getzvdir(std::string& directory, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"GETZVDIR"};
    // The size is checked before the environment is read, so a short text fails the same way
    // whether or not the variable is set. A longer directory can still be refused later by
    // giveDirectory.
    if (directory.size() < 512) {
        kTrace.internal("E-ENV too short", err);
        return;
    }
    auto& b = zvbas1();
    if (!keptEnvironmentValue("ZVDIR", b.envvaluezvdirknown, b.envvaluezvdirasstring, kTrace, err)) return;
    giveDirectory(b.envvaluezvdirasstring, directory, length, kTrace, err);
}

void zvtempdir(std::string& folder, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTEMPDIR"};
    if (folder.size() < 512) {
        kTrace.internal("E-ENV too short", err);
        return;
    }
    auto& b = zvbas1();
    if (!keptEnvironmentValue("TEMP", b.envvaluetempknown, b.envvaluetempasstring, kTrace, err)) return;
    // Only the value of TEMP is kept, not the fallback: while TEMP is blank, the system is asked
    // again at each call.
    if (!isBlank(b.envvaluetempasstring)) {
        giveDirectory(b.envvaluetempasstring, folder, length, kTrace, err);
        return;
    }
    // With an error code the lookup reports failure instead of throwing, and "." then stands in.
    std::error_code ec;
    const std::string system = std::filesystem::temp_directory_path(ec).string();
    giveDirectory(ec || system.empty() ? std::string_view(".") : std::string_view(system), folder, length, kTrace, err);
}

void zvcmn(std::string_view month, std::int32_t& number, std::int32_t& recognised)
{
    static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    recognised = 0;
    for (int m = 0; m < 12; ++m) {
        if (equalTrimmed(month, kMonths[m])) {
            number = m + 1;
            recognised = 1;
            return;
        }
    }
}

std::int32_t zvdno(std::int32_t month, std::int32_t day, std::int32_t year)
{
    // Days before each month in a common year. For 1 March 1996 the sum is 1 + 59 = 60, and the
    // leap day makes it 61. January and February need no correction, since 29 February is already
    // 29 + 31 = 60.
    static constexpr std::int32_t kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    if (month < 1 || month > 12) return day;
    std::int32_t n = day + kDaysBefore[month - 1];
    if (month >= 3 && year % 4 == 0) n += 1;
    return n;
}

void gicfd(std::string_view text, std::int32_t listSize, std::span<const std::string> list,
           std::int32_t first, std::int32_t count, std::int32_t& found, std::int32_t& position,
           ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"GICFD"};
    found = 0;
    tstlei(1, first, "E 1 110", err);
    if (kTrace.failed(err)) return;
    // The range is checked against the smaller of the declared and the real size, so a listSize
    // that is too large cannot lead past the span. The end is computed in 64 bits because first +
    // count may not fit in 32. An empty range goes through these checks too.
    const std::int64_t size = std::min<std::int64_t>(listSize, static_cast<std::int64_t>(list.size()));
    tstlei(static_cast<std::int64_t>(first) + count - 1, size, "E 1 120", err);
    if (kTrace.failed(err)) return;
    if (count <= 0) return;

    const std::size_t len = sigLen(text);
    std::size_t longest = 0;
    for (std::int64_t p = first; p < static_cast<std::int64_t>(first) + count; ++p)
        longest = std::max(longest, list[static_cast<std::size_t>(p - 1)].size());
    // No entry is wide enough to hold the text, so it cannot match. This comes before the length
    // limit: a text of 250 characters is simply not found among entries of 100, and raises the
    // MMLEN error only when some entry has 250 or more.
    if (longest < len) return;
    constexpr std::int32_t kMaxNameLength = 200;   // MMLEN
    if (len > static_cast<std::size_t>(kMaxNameLength)) {
        zvto2(R"(\n Must increase parameter MMLEN )", "declared locally in subroutine '%t'.", "GICFD", " ", 0, 0, err);
        if (kTrace.failed(err)) return;
        incpar(static_cast<std::int32_t>(len), kMaxNameLength, "MMLEN", err);
        if (err.isError()) kTrace.trace();
        return;
    }
    for (std::int64_t p = first; p < static_cast<std::int64_t>(first) + count; ++p) {
        const std::string& entry = list[static_cast<std::size_t>(p - 1)];
        // Equal significant lengths keep both indexes below in range. A blank text has length 0
        // and so matches the first blank entry.
        if (sigLen(entry) != len) continue;
        bool same = true;
        for (std::size_t c = 0; c < len && same; ++c) same = lowerAscii(entry[c]) == lowerAscii(text[c]);
        if (same) {
            found = 1;
            // The position counts from the start of the list, not from first, and the earliest
            // match wins.
            position = static_cast<std::int32_t>(p);
            return;
        }
    }
}

void iarfd(std::int32_t value, std::int32_t listSize, std::span<const std::int32_t> list,
           std::int32_t first, std::int32_t count, std::int32_t& found, std::int32_t& position,
           ErrMsg& err)
{
    found = 0;
    position = 0;
    const std::int64_t size = std::min<std::int64_t>(listSize, static_cast<std::int64_t>(list.size()));
    // A start below 1 is allowed here, unlike in gicfd: first = -1 with count = 4 gives last = 2,
    // and positions 1 and 2 are searched. A count of 0 puts last before first, so the loop does
    // not run.
    const std::int64_t last = static_cast<std::int64_t>(first) + count - 1;
    if (last > size) {
        RoutineTrace{"IARFD"}.internal("E-END too large", err);
        return;
    }
    // Positions before the first of the list hold nothing to find.
    for (std::int64_t p = std::max<std::int64_t>(first, 1); p <= last; ++p) {
        if (list[static_cast<std::size_t>(p - 1)] == value) {
            found = 1;
            position = static_cast<std::int32_t>(p);
            return;
        }
    }
}

}  // namespace services
