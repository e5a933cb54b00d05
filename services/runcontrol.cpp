/*
 * Keeps the run's switches as single letters and small integers in the object zvrun() returns, and
 * translates them to and from the int and text arguments of its callers. A setter writes a flag
 * and, where a unit belongs to it, an integer; most queries check the letter they read and hand an
 * unexpected one to badFlag, which decides whether the flag is repaired and whether an earlier
 * error survives. File names do not fit that store, so zvdfro and zvdphs keep them in a static
 * block with a reset of its own. zvinitRunControl has to run before the checked queries, since a
 * flag that was never set counts as an unexpected letter.
 */
#include "services/runcontrol.hpp"

#include <array>
#include <string>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/linewriter.hpp"
#include "services/recfile.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"
#include "services/textutil.hpp"

namespace services {

namespace {

// Texts kept by zvdfro and zvdphs between calls.
struct RunControlSaved {
    std::string drofl = blanks(512);    // file to delete when the run succeeds
    std::string drefl = blanks(512);    // file to delete when the run fails
    std::string dupfil = blanks(512);   // first file found with duplicate headers
};

// The block is built at the first call, so code that runs during static initialisation can use it
// whatever the order of the source files.
RunControlSaved& saved()
{
    static RunControlSaved block;
    return block;
}

// The constant exists only so that its initialiser registers the reset at program start. The reset
// assigns over the block instead of replacing it, so references obtained from saved() stay valid.
const bool savedRegistered = registerReset([] { saved() = RunControlSaved{}; });

struct CompilerEntry {
    std::string_view code;
    std::string_view name;
};

constexpr std::array<CompilerEntry, 10> kCompilers{{
    {"L9", "LF90"},
    {"L5", "LF95"},
    {"I3", "IF32"},
    {"I6", "IF64"},
    {"4I", "IF64IT"},
    {"UN", "Unix"},
    {"??", "??"},
    {"GU", "GFUnix"},
    {"G3", "GF32"},
    {"G6", "GF64"},
}};

char& flag(int n) { return zvrun().flag(n); }
std::int32_t& integer(int n) { return zvrun().integer(n); }

char letterOf(std::string_view text) { return text.empty() ? ' ' : text[0]; }
char pick(int on, char yes, char no) { return on != 0 ? yes : no; }

// Writes a one-letter answer into the caller's text.
void putLetter(std::string& out, char c)
{
    // assign keeps the size of the text it fills, so an empty text needs room for the letter
    // first; a text of 3 characters becomes "n  ".
    if (out.empty()) out.resize(1);
    assign(out, std::string_view(&c, 1));
}

// The ways a query reacts to a flag holding an unexpected letter.
enum class OnBadFlag {
    BannerOverwrite,    // internal error; replaces any earlier message
    PlainOverwrite,     // error without banner; replaces any earlier message
    ResetQuiet,         // flag reset to "n"; no banner; an earlier error is kept
    ResetBanner,        // flag reset to "n"; internal error unless an error is pending
};

// The two overwriting kinds leave the flag alone, so each later query reports it again until a
// setter runs. The two resetting kinds repair the flag even when an error is pending, so the next
// query finds "n" and succeeds: with flag 8 at "?", zvsil reports once and afterwards just answers
// 0.
void badFlag(OnBadFlag how, int n, std::string_view message, const RoutineTrace& trace, ErrMsg& err)
{
    switch (how) {
    case OnBadFlag::BannerOverwrite:
        err.set(message);
        zvpger(0);
        trace.report(err);
        return;
    case OnBadFlag::PlainOverwrite:
        trace.fail(message, err);
        return;
    case OnBadFlag::ResetQuiet:
        flag(n) = 'n';
        if (err.isError()) return;
        trace.fail(message, err);
        return;
    case OnBadFlag::ResetBanner:
        flag(n) = 'n';
        if (err.isError()) return;
        err.set(message);
        zvpger(0);
        trace.report(err);
        return;
    }
}

// For n = 7 this gives "E-UNEXPECTED VALUE OF ZVRCON(7:7)". Callers pass the result on as a
// string_view; the temporary lives until the end of the full call expression, so the view stays
// valid while badFlag uses it.
std::string unexpectedValue(int n)
{
    const std::string pos = std::to_string(n);
    return "E-UNEXPECTED VALUE OF ZVRCON(" + pos + ":" + pos + ")";
}

// A "y"/"n" flag read as a logical.
void queryYesNo(int n, OnBadFlag how, std::string_view message, const RoutineTrace& trace, int& on,
                ErrMsg& err)
{
    const char c = flag(n);
    if (c == 'y') { on = 1; return; }
    // Set before the letter is judged, so a caller that gets an error still has a defined answer,
    // 0.
    on = 0;
    if (c == 'n') return;
    badFlag(how, n, message, trace, err);
}

}  // namespace

// ---- Plain setters. ----

void zvsrec(int on) { flag(1) = pick(on, 'r', 'n'); }
void zvsapn(std::string_view letter) { flag(2) = letterOf(letter); }
void zvsscc(int on) { flag(3) = pick(on, 'c', 'n'); }
void zvsfpr(int on) { flag(5) = pick(on, 'f', 'b'); }
void zvscmf(int on) { flag(7) = pick(on, 'y', 'n'); }
void zvssil(int on) { flag(8) = pick(on, 's', 'n'); }
void zvstlf(int on) { flag(10) = pick(on, 'y', 'n'); }

void zvssif(int on, int unit)
{
    if (on != 0) {
        flag(11) = 'y';
        integer(2) = unit;
    } else {
        // Integer 2 keeps the old unit here; zvsif hands the unit out only while the flag is "y",
        // so the stale number is not seen through it.
        flag(11) = 'n';
    }
}

void zvsclf(int convert, int second)
{
    // convert decides first: (0, 1) stores "n", (1, 0) stores "y" and (1, 1) stores "Y".
    if (convert == 0)
        flag(12) = 'n';
    else
        flag(12) = second != 0 ? 'Y' : 'y';
}

void zvsefo(int on) { flag(15) = pick(on, 'y', 'n'); }
void zvseci(int on) { flag(17) = pick(on, 'y', 'n'); }
void zvsstp(int on) { flag(21) = pick(on, 'y', 'n'); }

void zvsrpt(int on, int unit)
{
    if (on != 0) {
        flag(23) = 'y';
        integer(5) = unit;
    } else {
        flag(23) = 'n';
    }
}

void zvswer(int on) { flag(25) = pick(on, 'y', 'n'); }
void zvspvi(std::int32_t version) { integer(15) = version; }

// ---- Checked setters. ----

void zvseha(std::string_view word, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVSEHA"};
    // The length is tested before trailing blanks are ignored, so "on" followed by four blanks is
    // refused although the word itself would match. A refused word leaves flag 13 as it was.
    if (word.size() >= 6) {
        kTrace.internal("E-LEN(EHA) problem", err);
        return;
    }
    if (equalTrimmed(word, "on"))
        flag(13) = 'y';
    else if (equalTrimmed(word, "off"))
        flag(13) = 'n';
    else if (equalTrimmed(word, "local"))
        flag(13) = 'l';
    else
        kTrace.internal("E-Unexpected EHA", err);
}

void zvslog(int on, int unit, std::string_view letter, ErrMsg& err)
{
    if (on == 0) {
        flag(19) = 'n';
        setSignalCleanupLog(0, 'n');
        return;
    }
    // The unit is stored before the letter is checked, so a refused letter still changes integer 3
    // while flag 19 keeps its earlier value.
    integer(3) = unit;
    const char c = letterOf(letter);
    if (c == 'l' || c == 'b')
        flag(19) = c;
    else
        RoutineTrace{"ZVSLOG"}.internal("E-Unexpected OUTCH", err);
    // The line of a signal that ends the run goes where the run's lines go.
    setSignalCleanupLog(unit, flag(19));
}

void zvssti(std::string_view letter, int unit, ErrMsg& err)
{
    const char c = letterOf(letter);
    // Stored before it is checked, unlike in zvslog: a refused letter stays in flag 9 until the
    // next zvsti finds it and resets the flag to "n".
    flag(9) = c;
    if (c == 'u' || c == 'a')
        integer(1) = unit;
    else if (c != 'n')
        RoutineTrace{"ZVSSTI"}.internal("E-Unexpected ISSTI", err);
}

void zvsprn(std::string_view name, ErrMsg& err)
{
    std::string upper = padded(name, 8);
    // A separate message keeps an error already pending in err from being taken for a failure of
    // the case change, and leaves that error in place when the change succeeds.
    ErrMsg caseErr;
    qbtrcs(upper, "UPPER", caseErr);
    if (caseErr.isError()) {
        err = caseErr;
        RoutineTrace{"ZVSPRN"}.trace();
        return;
    }
    // Reached only after the case change has worked, so a failure leaves the earlier name in flags
    // 31 to 38 whole.
    for (int i = 0; i < 8; ++i) flag(31 + i) = upper[static_cast<std::size_t>(i)];
}

void zvscmp(ErrMsg& err)
{
    for (const auto& c : kCompilers) {
        if (c.name == kBuildCompilerName) {
            flag(27) = c.code[0];
            flag(28) = c.code[1];
            return;
        }
    }
    RoutineTrace{"ZVSCMP"}.internal("E-Unknown compiler:" + std::string(kBuildCompilerName), err);
}

// ---- Queries. ----

void zvrec(int& on, ErrMsg& err)
{
    const char c = flag(1);
    on = c == 'r' ? 1 : 0;
    if (c == 'r' || c == 'n') return;
    badFlag(OnBadFlag::ResetQuiet, 1, unexpectedValue(1), services::RoutineTrace{"ZVREC"}, err);
}

void zvapn(std::string& letter)
{
    if (letter.empty()) letter.resize(1);
    const char c = flag(2);
    assign(letter, std::string_view(&c, 1));
}

void zvfprt(int& full, ErrMsg& err)
{
    const char c = flag(5);
    full = c == 'f' ? 1 : 0;
    if (c == 'f' || c == 'b') return;
    badFlag(OnBadFlag::PlainOverwrite, 5, unexpectedValue(5), services::RoutineTrace{"ZVFPRT"}, err);
}

void zvcmdf(int& on, ErrMsg& err)
{
    queryYesNo(7, OnBadFlag::BannerOverwrite, unexpectedValue(7), services::RoutineTrace{"ZVCMDF"}, on, err);
}

void zvsil(int& on, ErrMsg& err)
{
    const char c = flag(8);
    on = c == 's' ? 1 : 0;
    if (c == 's' || c == 'n') return;
    badFlag(OnBadFlag::ResetBanner, 8, "E-Unexpected Report info in ZVRCON(8:8)", services::RoutineTrace{"ZVSIL"}, err);
}

void zvsti(std::string& letter, int& unit, ErrMsg& err)
{
    const char c = flag(9);
    if (c == 'u' || c == 'a') {
        // The unit is written only on this path; for "n" or a bad letter the caller's unit keeps
        // the value it came with.
        putLetter(letter, c);
        unit = integer(1);
        return;
    }
    putLetter(letter, 'n');
    if (c == 'n') return;
    badFlag(OnBadFlag::ResetBanner, 9, "E-Unexpected STI info in ZVRCON(9:9)", services::RoutineTrace{"ZVSTI"}, err);
}

void zvtlf(int& on, ErrMsg& err)
{
    queryYesNo(10, OnBadFlag::ResetBanner, "E-Unexpected Report info in ZVRCON(10:10)", services::RoutineTrace{"ZVTLF"}, on,
               err);
}

void zvsif(int& on, int& unit, ErrMsg& err)
{
    queryYesNo(11, OnBadFlag::ResetBanner, "E-Unexpected SIF info in ZVRCON(11:11)", services::RoutineTrace{"ZVSIF"}, on, err);
    // queryYesNo has already turned a bad letter into 0, so the unit is left untouched in that
    // case too.
    if (on != 0) unit = integer(2);
}

void zvclf(int& convert, int& second, ErrMsg& err)
{
    const char c = flag(12);
    convert = (c == 'y' || c == 'Y') ? 1 : 0;
    second = c == 'Y' ? 1 : 0;
    if (c == 'n' || c == 'y' || c == 'Y') return;
    badFlag(OnBadFlag::ResetBanner, 12, "E-Unexpected Report info in ZVRCON(12:12)", services::RoutineTrace{"ZVCLF"}, err);
}

void zveha(std::string& word, ErrMsg& err)
{
    // Five characters hold the longest word, "local", and are also the most zvseha accepts. The
    // padded answer can therefore go straight back into zvseha, which is how HeaderEchoOff
    // restores the setting.
    if (word.size() != 5) {
        RoutineTrace{"ZVEHA"}.internal("E-LLEHA problem", err);
        return;
    }
    switch (flag(13)) {
    case 'y': assign(word, "on"); return;
    case 'n': assign(word, "off"); return;
    case 'l': assign(word, "local"); return;
    default:
        assign(word, "");
        badFlag(OnBadFlag::BannerOverwrite, 13, unexpectedValue(13), services::RoutineTrace{"ZVEHA"}, err);
    }
}

void zvefo(int& on, ErrMsg& err)
{
    queryYesNo(15, OnBadFlag::BannerOverwrite, unexpectedValue(15), services::RoutineTrace{"ZVEFO"}, on, err);
}

void zveci(int& on, ErrMsg& err)
{
    queryYesNo(17, OnBadFlag::BannerOverwrite, unexpectedValue(17), services::RoutineTrace{"ZVECI"}, on, err);
}

void zvlog(std::string& letter, int& unit, ErrMsg& err)
{
    const char c = flag(19);
    if (c == 'b' || c == 'l') {
        putLetter(letter, c);
        unit = integer(3);
        return;
    }
    putLetter(letter, 'n');
    if (c == 'n') return;
    badFlag(OnBadFlag::ResetBanner, 19, "E-Unexpected LOG info in ZVRCON(19:19)", services::RoutineTrace{"ZVLOG"}, err);
}

// Any letter other than "y", the unset "?" included, reads as not stopping, so this can be asked
// before the flags are initialised.
void zvistp(int& on) { on = flag(21) == 'y' ? 1 : 0; }

void zvrpt(int& on, int& unit, ErrMsg& err)
{
    queryYesNo(23, OnBadFlag::ResetBanner, "E-Unexpected Report info in ZVRCON(23:23)", services::RoutineTrace{"ZVRPT"}, on,
               err);
    if (on != 0) unit = integer(5);
}

void zvccmp(std::string& name, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCCMP"};
    if (name.size() <= 5) {
        if (!err.isError()) kTrace.internal("E-CMPILE not long enough", err);
        return;
    }
    // The array has no terminating null, so the view below is given its length of 2 explicitly.
    const char code[2] = {flag(27), flag(28)};
    const std::string_view codeText(code, 2);
    for (const auto& c : kCompilers) {
        if (c.code == codeText) {
            assign(name, c.name);
            return;
        }
    }
    kTrace.internal("E-Unknown compiler:" + std::string(codeText), err);
}

void zvprn(std::string& name)
{
    std::string stored(8, ' ');
    for (int i = 0; i < 8; ++i) stored[static_cast<std::size_t>(i)] = flag(31 + i);
    assign(name, stored);
}

void zvpvi(std::int32_t& version)
{
    const std::int32_t v = integer(15);
    // An unset integer is -1 and so reads as 1, as does any other negative version; 0 is returned
    // as it is.
    version = v < 0 ? 1 : v;
}

// ---- Combined operations. ----

void zvdfro(std::string_view action, int& on, int& unit, std::string& name, ErrMsg& err)
{
    // Padding to 2 makes act[1] valid for an empty or one-letter action, which then fails the test
    // below and is reported as unexpected.
    const std::string act = padded(action, 2);
    const bool success = act[1] == 'o';
    if ((act[0] == 's' || act[0] == '?') && (act[1] == 'o' || act[1] == 'e')) {
        const int f = success ? 20 : 22;
        const int n = success ? 6 : 7;
        std::string& savedName = success ? saved().drofl : saved().drefl;
        if (act[0] == 's') {
            if (on != 0) {
                flag(f) = 'y';
                integer(n) = unit;
                assign(savedName, name);
            } else {
                flag(f) = 'n';
                // Switching off ignores the unit and name passed in: the stored unit becomes -1000
                // and the saved name is blanked, so nothing of an earlier request remains.
                integer(n) = -1000;
                savedName = blanks(512);
            }
        } else {
            on = flag(f) == 'y' ? 1 : 0;
            if (name.empty()) name.resize(512);
            assign(name, on != 0 ? std::string_view(savedName) : std::string_view());
            // Returned even when the answer is off, unlike the unit in zvsif and zvrpt, so a
            // caller that ignores `on` overwrites its own unit with -1000.
            unit = integer(n);
        }
        return;
    }
    if (err.isError()) return;
    RoutineTrace{"ZVDFRO"}.unexpected("ACTION ", action, err);
}

namespace {

[[nodiscard]] bool validPolicy(char c) { return c == 'd' || c == 'k' || c == 'w' || c == 'i'; }

// Name of the file open on a unit, blank when the unit has none: the name
// the run gave it, not the temporary a staged output is written under.
std::string nameOfFileOnUnit(int unit)
{
    if (unit < kFirstUnit || unit > kLastUnit) return {};
    std::string name;
    std::string access;
    if (!inquireUnit(unit, name, access)) return {};
    return name;
}

}  // namespace

// The direction of the two texts depends on the action: "s" reads both, "o" reads occurred and
// writes policy, "?" writes both, and "m" uses neither. Only "o" looks at unit. Policies "d" and
// "k" make a duplicate an error, while "w" and "i" let the run go on.
void zvdphs(std::string_view action, std::string& policy, std::string& occurred, int unit,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVDPHS"};
    const char act = letterOf(action);
    switch (act) {
    case 's': {
        const char p = letterOf(policy);
        if (validPolicy(p)) {
            flag(16) = p;
        } else {
            flag(16) = 'd';
            if (!err.isError()) {
                kTrace.internal("E-Unexpected DUPFAT value to set", err);
                return;
            }
        }
        // Setting the policy also forgets the first file found, so the next "o" can record a new
        // one.
        saved().dupfil = blanks(512);
        const char o = letterOf(occurred);
        if (o == 'y' || o == 'n') {
            flag(18) = o;
        } else if (o != ' ') {
            flag(18) = 'n';
            if (!err.isError()) kTrace.internal("E-Unexpected DUPOCC value to set", err);
        }
        return;
    }
    case 'o': {
        flag(18) = letterOf(occurred);
        // Only the first file is kept. When the unit has no name the field stays blank, so a later
        // occurrence can still fill it.
        if (isBlank(saved().dupfil)) {
            const std::string name = nameOfFileOnUnit(unit);
            if (!isBlank(name)) assign(saved().dupfil, name);
        }
        putLetter(policy, flag(16));
        if ((flag(16) == 'd' || flag(16) == 'k') && !err.isError()) {
            kTrace.fail("E-Duplicate headers", err);
        }
        return;
    }
    case '?': {
        // Both letters are copied out before they are checked, so a caller gets the unexpected
        // letter together with the error, and the repaired one at the next call.
        putLetter(policy, flag(16));
        putLetter(occurred, flag(18));
        if (!validPolicy(flag(16))) {
            flag(16) = 'd';
            if (!err.isError()) kTrace.internal("E-Unexpected value in ZVRCON(16:16)", err);
        } else if (flag(18) != 'y' && flag(18) != 'n') {
            flag(18) = 'n';
            if (!err.isError()) kTrace.internal("E-Unexpected value in ZVRCON(18:18)", err);
        }
        return;
    }
    case 'm': {
        // Under "d" or "k" the occurrence was already raised as an error by "o", so the warning
        // block is left out.
        if (flag(18) != 'y' || flag(16) == 'd' || flag(16) == 'k') return;
        zvtowe("t", 0, "x", " ");
        zvtowe("t", 0, "x", "%%WARNING. There have been duplicate headers on at least one file.");
        if (!isBlank(saved().dupfil)) {
            zvtowe("t", 0, "x", "First such file is");
            zvtowe("t", 0, "x", stagedKeptName(trimmed(saved().dupfil)));
        }
        zvtowe("t", 0, "x", "See the LOG file (if is one) for details.");
        zvtowe("t", 0, "x", " ");
        zvwrnAdd(1);
        // The warning is put only into a blank message, so it cannot hide one that is already
        // there.
        if (err.blank()) err.set("W-Have been duplicate headers");
        return;
    }
    default:
        if (err.isError()) return;
        kTrace.unexpected("ACTION=", action, err);
    }
}

void zvclog(int& value) { value = value != 0 ? 1 : 0; }

void zvinitRunControl(std::string_view programKind, std::int32_t programVersion, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVINITRUNCONTROL"};
    // Has to come first, because it wipes every flag and integer set below. The saved file names
    // lie outside zvrun() and are blanked by the zvdfro and zvdphs calls further down.
    zvrun().reset();
    zvspvi(programVersion);
    zvsapn(" ");
    zvsprn(programKind, err);
    if (kTrace.failed(err)) return;
    zvsstp(0);
    std::int32_t zero = 0;
    zvwrn("st", zero);
    zvslog(0, 0, "n", err);
    zvsrec(1);
    zvsscc(0);
    zvsfpr(1);
    zvscmf(0);
    // "n" is a letter zvssti accepts, so this message stays blank and is not looked at.
    ErrMsg stiErr;
    zvssti("n", 0, stiErr);
    zvssif(0, 0);
    zvseha("on", err);
    zvsefo(1);
    zvseci(1);
    zvsrpt(0, 0);
    zvswer(0);
    zvstlf(1);
    zvsclf(1, 1);
    int off = 0;
    // zvdfro takes these by reference and so needs variables. With `off` at 0 the -100 is not
    // stored; integers 6 and 7 become -1000.
    int noUnit = -100;
    std::string noName = blanks(512);
    zvdfro("so", off, noUnit, noName, err);
    zvdfro("se", off, noUnit, noName, err);
    zvscmp(err);
    // Also catches an error left in err by the steps since the first check; the duplicate policy
    // and occurrence flags then stay unset.
    if (kTrace.failed(err)) return;
    std::string policy = "d";
    std::string occurred = "n";
    zvdphs("s", policy, occurred, 0, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace services
