#include "services/filenames.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/fsys.hpp"
#include "services/iofault.hpp"
#include "services/runcontrol.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace services {
namespace {

struct SuffixRow {
    std::string_view codeword;
    std::string_view suffix;
};

// Searched in this order; every suffix is 4 characters with its point.
constexpr std::array<SuffixRow, 46> kSuffixes{{
    {"sln", ".sl4"}, {"eq", ".eq4"},   {"env", ".en4"}, {"lu", ".lu4"},  {"rhs", ".rh4"},
    {"lhs", ".lh4"}, {"sbt", ".sbt"},  {"stp", ".st4"}, {"smd", ".d4t"}, {"ulvetta_print", ".ul5"},
    {"src", ".cpp"}, {"cdc", ".qbc"},  {"cds", ".qb7"}, {"csw", ".qb8"}, {"cmw", ".qbm"},
    {"axs", ".axs"}, {"axt", ".axt"},  {"hss", ".hss"}, {"hst", ".hst"}, {"exs", ".exs"},
    {"log", ".log"}, {"zqd", ".zqd"},  {"inf", ".inf"}, {"rec", ".qbr"}, {"inr", ".qb0"},
    {"tbl", ".qbt"}, {"elt", ".qbe"},  {"cve", ".qb5"}, {"cnw", ".qb3"}, {"bcv", ".bcv"},
    {"cwk", ".cwk"}, {"swk", ".swk"},  {"pwk", ".pwk"}, {"ewk", ".ewk"}, {"uwk", ".uwk"},
    {"dwk", ".dwk"}, {"iwk", ".iwk"},  {"xac", ".xac"}, {"ud3", ".ud3"}, {"ud4", ".ud4"},
    {"ud5", ".ud5"}, {"ud6", ".ud6"},  {"ud7", ".ud7"}, {"ud8", ".ud8"}, {"ud9", ".ud9"},
    {"inx", ".inx"},
}};

// The directory separator of this build ("dirsep" of the system constants).
char dirSep(ErrMsg& err)
{
    const std::int32_t code = zvbnf1("dirsep", err);
    return err.isError() ? '/' : static_cast<char>(code);
}

// Stores a name that must fit: its significant part may not be cut.
void storeName(std::string& out, std::string_view value, const RoutineTrace& trace, ErrMsg& err)
{
    const std::size_t need = isBlank(value) ? 0 : sigLen(value);
    if (need > out.size()) {
        assign(out, "");
        trace.fail("E-Name too long for its text: " + std::string(trimmedView(value)), err);
        return;
    }
    assign(out, value);
}

CommandFileServices& cmfServices()
{
    static CommandFileServices s;
    return s;
}

// The file each reserved name was created as, so that a name given back is
// removed only while it still is that file.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
};

// Looked up by the name's view, so that giving a name back allocates nothing.
using ReservedNames = std::map<std::string, FileIdentity, std::less<>>;

ReservedNames& reservedTempNames()
{
    static ReservedNames s;
    return s;
}

const bool kRegistered = registerReset([] {
    reservedTempNames().clear();
});

}  // namespace

void setCommandFileServices(CommandFileServices services) { cmfServices() = std::move(services); }
const CommandFileServices& commandFileServices() { return cmfServices(); }

void zvsuf(std::string_view codeword, std::string& suffix, int& suffixLength, ErrMsg& err)
{
    suffixLength = 4;
    for (const auto& row : kSuffixes) {
        if (equalTrimmed(codeword, row.codeword) && !isBlank(codeword)) {
            assign(suffix, row.suffix);
            return;
        }
    }
    RoutineTrace{"ZVSUF"}.fail("E-Unknown codeword", err);
}

std::size_t intermediateSuffixLength()
{
    for (const auto& row : kSuffixes)
        if (row.codeword == "ud3") return row.suffix.size();
    return 4;
}

std::string intermediateStem(std::string_view updatedName)
{
    const std::size_t length = nblen(updatedName);
    const std::size_t n = intermediateSuffixLength();
    if (length <= n) return {};
    return std::string(updatedName.substr(0, length - n));
}

std::string commandFileRoot(std::string_view name)
{
    constexpr std::string_view kCmf = ".cmf";
    const std::size_t length = nblen(name);
    if (length <= kCmf.size()) return {};
    bool equal = false;
    ErrMsg ignored;
    iccheq(name.substr(length - kCmf.size(), kCmf.size()), kCmf, equal, ignored);
    return equal ? std::string(name.substr(0, length - kCmf.size())) : std::string();
}

void zvflpnFor(char separator, std::string_view opsys, std::string_view directory,
               std::string_view relative, std::string& full, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVFLPN"};
    const char s = separator;
    const bool windows = equalTrimmed(opsys, "windows");
    const bool unix = equalTrimmed(opsys, "unix");
    std::string d(trimmedView(directory));
    std::string r(trimmedView(relative));
    std::string result;
    for (;;) {
        if (!d.empty() && d.back() == s) {
            d.pop_back();
            continue;
        }
        if (!windows && !unix) {
            kTrace.unexpected("operating system: ", trimmedView(opsys), err);
            return;
        }
        if (!r.empty() && r.front() == s) {
            result = unix ? r : d.substr(0, std::min<std::size_t>(2, d.size())) + r;
            break;
        }
        if (windows && r.size() >= 2 && r[1] == ':') {
            result = r;
            break;
        }
        if (!r.empty() && r.front() == '.') {
            std::string problem;
            if (r.size() >= 2 && r[1] == s) {
                r.erase(0, 2);
                continue;
            }
            if (r.size() >= 3 && r[1] == '.' && r[2] == s) {
                const auto last = d.rfind(s);
                if (last != std::string::npos) {
                    d.erase(last);
                    r.erase(0, 3);
                    continue;
                }
                problem = std::string("E-Expect ") + s + " in DirectoryName here";
            } else {
                problem = "E-Unexpected RelativeName starting with .";
            }
            if (windows && (d.find('/') != std::string::npos || r.find('/') != std::string::npos)) {
                std::replace(d.begin(), d.end(), '/', '\\');
                std::replace(r.begin(), r.end(), '/', '\\');
                continue;
            }
            ErrMsg out;
            zvto2(R"(\n Making full path name. Illegal combination:)",
                  R"(\n DirectoryName="%t", \n RelativeName="%t"\n)", d, r, 0, 0, out);
            assign(full, "");
            kTrace.internal(problem, err);
            return;
        }
        const auto i = r.find(s);
        if (i == std::string::npos) {
            result = d + s + r;
            break;
        }
        if (i == 0) {
            kTrace.internal("E-Should not get here: N1=1", err);
            return;
        }
        std::string nd = d + s + r.substr(0, i);
        if (nd.size() > kMaxFileName) {
            result = std::move(nd);
            break;
        }
        d = std::move(nd);
        r.erase(0, i + 1);
    }
    const std::size_t limit = std::min(kMaxFileName, full.size());
    if (result.size() > limit) {
        assign(full, "");
        ErrMsg out;
        zvto2("Length %i of output name is %t %i.", R"(\x)", "larger than the allowed maximum of", "",
              static_cast<std::int32_t>(result.size()), static_cast<std::int32_t>(limit), out);
        kTrace.fail("E-Output name too long: " + result, err);
        return;
    }
    assign(full, result);
}

void zvflpn(std::string_view directory, std::string_view relative, std::string& full, ErrMsg& err)
{
    const char s = dirSep(err);
    if (err.isError()) {
        RoutineTrace{"ZVFLPN"}.trace();
        return;
    }
    zvflpnFor(s, zvwopsys(), directory, relative, full, err);
}

void zvflfn(std::string_view directory, std::string_view relative, std::string& full, ErrMsg& err)
{
    zvflpn(directory, relative, full, err);
    if (err.isError()) RoutineTrace{"ZVFLFN"}.trace();
}

void zvshfn(std::string_view full, std::string& shortName, ErrMsg& err)
{
    const char s = dirSep(err);
    if (err.isError()) {
        RoutineTrace{"ZVSHFN"}.trace();
        return;
    }
    const auto last = full.rfind(s);
    const std::string_view part = last == std::string_view::npos ? full : full.substr(last + 1);
    storeName(shortName, part, services::RoutineTrace{"ZVSHFN"}, err);
}

int nlfnam(std::string_view name, int /*width*/, ErrMsg& /*err*/)
{
    return static_cast<int>(sigLen(name));
}

void zvomq(std::string& text, ErrMsg& err)
{
    if (sigLen(text) > 1024) {
        RoutineTrace{"ZVOMQ"}.internal("E-NEWSTR not long enough", err);
        return;
    }
    if (text.size() < 3 || text[0] != '"') return;
    const auto k = text.find('"', 1);
    if (k == std::string::npos || k == 1) return;
    if (!isBlank(std::string_view(text).substr(k + 1))) return;
    const std::string inner = text.substr(1, k - 1);
    assign(text, inner);
}

void zvadqn(std::string_view name, std::string& quoted, ErrMsg& err)
{
    const std::string_view part = trimmedView(name);
    std::string result(part);
    if (part.find(' ') != std::string_view::npos) result = '"' + result + '"';
    assign(quoted, result);
    if (quoted.size() < result.size()) RoutineTrace{"ZVADQN"}.internal("E-OutputString too short", err);
}

void zvomsf(std::string& name, std::string_view suffix, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVOMSF"};
    zvomq(name, err);
    if (kTrace.failed(err)) return;
    const std::size_t ls = sigLen(suffix);
    const std::size_t ln = sigLen(name);
    if (ln > 1024) {
        kTrace.internal("E-STR2 too short", err);
        return;
    }
    if (ls >= ln) return;
    const std::string_view tail = std::string_view(name).substr(ln - ls, ls);
    if (equalTrimmedNoCase(tail, suffix.substr(0, ls)) && tail.size() == ls) {
        const std::string kept = name.substr(0, ln - ls);
        assign(name, kept);
    }
}

void zvchsf(std::string_view name, std::string_view oldSuffix, std::string_view newSuffix,
            std::string& newName, ErrMsg& err)
{
    const std::size_t b = sigLen(name);
    const std::size_t c = sigLen(oldSuffix);
    if (c > b || !equalTrimmed(name.substr(b - c), oldSuffix)) {
        RoutineTrace{"ZVCHSF"}.fail("E-OrigFileName does not end with OrigFileSuffix", err);
        return;
    }
    std::string result(name.substr(0, b - c));
    result += newSuffix;
    storeName(newName, result, services::RoutineTrace{"ZVCHSF"}, err);
}

void zvfplc(std::string_view text, std::string_view character, bool& found, int& position,
            ErrMsg& /*err*/)
{
    found = false;
    position = 0;
    if (character.empty()) return;
    const auto p = text.rfind(character[0]);
    if (p == std::string_view::npos) return;
    found = true;
    position = static_cast<int>(p) + 1;
}

void zvcfe(std::string_view name, std::string_view extension, std::string& newName, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCFE"};
    bool found = false;
    int p = 0;
    zvfplc(name, ".", found, p, err);
    // A point inside a directory part is no extension: "run.new/sim" keeps
    // its directory and becomes "run.new/sim.log".
    const char s = dirSep(err);
    if (kTrace.failed(err)) return;
    const auto lastSep = name.rfind(s);
    if (found && lastSep != std::string_view::npos && static_cast<std::size_t>(p) <= lastSep + 1)
        found = false;
    std::string result;
    if (found) {
        result = std::string(name.substr(0, static_cast<std::size_t>(p - 1)));
    } else {
        result = std::string(trimmedView(name));
        if (isBlank(name)) result.clear();
    }
    result += extension;
    const std::size_t need = result.size() - extension.size() + (isBlank(extension) ? 0 : sigLen(extension));
    if (need > newName.size()) {
        assign(newName, result);
        kTrace.internal("E-NEWFN not long enough", err);
        return;
    }
    assign(newName, result);
}

bool isReservedTempName(std::string_view name)
{
    return reservedTempNames().find(trimmedView(name)) != reservedTempNames().end();
}

bool reservedTempFile(std::string_view name, unsigned long long& dev, unsigned long long& ino)
{
    const auto& reserved = reservedTempNames();
    const auto it = reserved.find(trimmedView(name));
    if (it == reserved.end() || (it->second.dev == 0 && it->second.ino == 0)) return false;
    dev = it->second.dev;
    ino = it->second.ino;
    return true;
}

void takeReservedTempName(std::string_view name)
{
    auto& reserved = reservedTempNames();
    const auto it = reserved.find(trimmedView(name));
    if (it == reserved.end()) return;
    reserved.erase(it);
}

void giveBackTempName(std::string_view name)
{
    auto& reserved = reservedTempNames();
    const auto it = reserved.find(trimmedView(name));
    if (it == reserved.end()) return;
    // Through its folder, and only while it is still the file made.
    (void)removeSignalCleanupFile(it->first);
    reserved.erase(it);
}

std::string temporaryStem(int n)
{
    const std::string digits = std::to_string(n);
    std::string stem = "zvxxx";
    stem.replace(stem.size() - digits.size(), digits.size(), digits);
    return stem;
}

void zvtmn2(std::string_view suffix, std::string_view avoid, std::string& name, ErrMsg& err)
{
    std::string candidate = "zvxxx" + std::string(suffix);
    storeName(name, candidate, services::RoutineTrace{"ZVTMN2"}, err);
    if (err.isError()) return;
    for (int n = 1; n <= 99; ++n) {
        const std::string s = temporaryStem(n);
        std::string trial = name;
        std::copy(s.begin(), s.end(), trial.begin());
        if (trial.size() == avoid.size() && equalTrimmedNoCase(trial, avoid)) continue;
        const std::string path(trimmedView(trial));
        // Creating the file exclusively both tests that the name is free
        // and takes it, so two runs in one directory never share a name.
        // The run's journal lists it as every work file of the run: a later
        // run removes it only as a dead run's proven file, never by name.
        // Made and listed with the run's signals blocked: a signal never
        // finds the file made and not listed (it would stay, and the
        // signal's line say the run's files are deleted).
        CleanupSignalsBlocked blocked;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ioPassed(IoOp::TempName);
            // A file whose identity cannot be read is never removed by name;
            // the one listed is the descriptor's, never what the name
            // leads to afterwards.
            struct stat sb {};
            const bool known = ::fstat(fd, &sb) == 0;
            // Listed through its descriptor, which the lists keep open
            // until the name is given up: the proof of the removal.
            (void)addSignalCleanupFile(path, fd);
            (void)::close(fd);
            reservedTempNames()[path] = known ? FileIdentity{sb.st_dev, sb.st_ino} : FileIdentity{};
            name = trial;
            return;
        }
        if (errno == EEXIST) continue;
        // The directory cannot be written: the caller's open explains.
        return;
    }
    std::error_code ignored;
    const std::string folder = std::filesystem::current_path(ignored).string();
    zvtowe("t", 0, "x",
           " %% Every temporary name from 'zvxx1" + std::string(trimmedView(suffix)) + "' to 'zvx99" +
               std::string(trimmedView(suffix)) + "' is taken in the folder '" + folder +
               "'. Remove the ones no run is using.");
    RoutineTrace{"ZVTMN2"}.fail("E-Cannot find new temporary file name", err);
}

void zvtmpn(std::string_view suffix, std::string& name, ErrMsg& err)
{
    zvtmn2(suffix, " ", name, err);
    if (err.isError()) RoutineTrace{"ZVTMPN"}.trace();
}

void pqecmf(std::string& name, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQECMF"};
    const auto& svc = cmfServices();
    if (!svc.pqcmrt || !svc.zvreps) {
        kTrace.internal("E-Command-file services not installed", err);
        return;
    }
    bool ok = false;
    std::string root = blanks(kMaxFileName);
    int rootLength = 0;
    svc.pqcmrt(ok, root, rootLength, err);
    if (kTrace.failed(err)) return;
    svc.zvreps("cmf", ok, std::string_view(root).substr(0, static_cast<std::size_t>(std::max(rootLength, 0))),
               name, err);
    if (err.isError()) kTrace.trace();
}

void zvchname(std::string_view kind, std::string_view name, bool checkCharacters, bool& valid,
              std::string& explanation, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCHNAME"};
    valid = false;
    if (sigLen(kind) > 20) {
        kTrace.internal("E-MaxLenTypeString is too small", err);
        return;
    }
    struct Limit {
        std::string_view kind;
        std::size_t max;
    };
    static constexpr std::array<Limit, 9> kLimits{{{"coefficient", 12},
                                                    {"variable", 15},
                                                    {"linear variable", 15},
                                                    {"levels variable", 12},
                                                    {"equation", 20},
                                                    {"complementarity", 10},
                                                    {"set", 12},
                                                    {"set element", 12},
                                                    {"logical file", 20}}};
    const std::string lower = lowerAscii(kind);
    std::size_t maxLen = 0;
    for (const auto& l : kLimits)
        if (equalTrimmed(lower, l.kind)) maxLen = l.max;
    if (maxLen == 0) {
        kTrace.unexpected("TypeString: ", kind, err);
        return;
    }
    std::string kindText(trimmedView(kind));
    if (!kindText.empty()) kindText[0] = upperAscii(kindText[0]);

    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || !isLetter(name[0])) {
        assign(explanation, kindText + " names must begin with a letter.");
        return;
    }
    const std::size_t n = sigLen(name);
    if (n > maxLen) {
        assign(explanation, kindText + " names are restricted to " + std::to_string(maxLen) + " characters.");
        return;
    }
    if (checkCharacters && n >= 2) {
        for (std::size_t i = 1; i < n; ++i) {
            const char c = name[i];
            if (!isLetter(c) && !isDigit(c) && c != '_' && c != '@') {
                assign(explanation,
                       kindText + R"( names can contain only letters and digits, "_" or "@".)");
                return;
            }
        }
    }
    valid = true;
}

void zvdfnm(bool& tryAgain, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVDFNM"};
    tryAgain = false;
    int recovery = 0;
    zvrec(recovery, err);
    if (kTrace.failed(err)) return;
    if (!recovery) {
        kTrace.fail("E-Unexpected input in non-recovery mode", err);
        return;
    }
    zvto(R"(\n Do you wish to enter a different file name?    [Y/n])", err);
    if (kTrace.failed(err)) return;
    const auto& svc = cmfServices();
    if (!svc.ansck) {
        kTrace.internal("E-Command-file services not installed", err);
        return;
    }
    std::string answer = blanks(1);
    svc.ansck(answer, " yn", err);
    if (kTrace.failed(err)) return;
    if (answer[0] == 'y' || answer[0] == ' ') {
        tryAgain = true;
        return;
    }
    zvto("  (Not attempting again to open the file.)", err);
    if (err.isError()) kTrace.trace();
}

void zvfnrp(std::string_view label, int unit, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVFNRP"};
    bool pending = err.isError();
    int on = 0;
    int reportUnit = 0;
    zvrpt(on, reportUnit, err);
    if (err.isError() && !pending) {
        int stopping = 0;
        zvistp(stopping);
        if (!stopping) {
            kTrace.trace();
            return;
        }
        pending = true;
    }
    if (!on) return;
    std::string name = blanks(kMaxFileName);
    int status = 0;
    if (!inquireUnitFileName(unit, name, status)) {
        if (pending) return;
        zvtowe("t", 0, "x", "");
        zvtowe("t", 0, "x", "   ** INQUIRE ERROR on unit number " + rightJustified(unit, 6) + ".");
        zvtowe("t", 0, "x", "      (IOSTAT value is " + rightJustified(status, 6) + ".)");
        kTrace.fail("E-INQUIRE ERROR", err);
        return;
    }
    std::string line = std::string(label) + " = " + name;
    if (line.size() > 612) line.resize(612);
    zvtowe("f", reportUnit, "a", line);
}

}  // namespace services
