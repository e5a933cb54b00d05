#include "command/startchecks.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "blocks/sharedblock.hpp"
#include "command/cmfroot.hpp"
#include "command/cmfstore.hpp"
#include "command/datafiles.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace services;

namespace {

constexpr std::string_view kNothing = R"(\x)";

void say(std::string_view dest, int unit, std::string_view f1, std::string_view f2, std::string_view f3,
         std::string_view t1, std::string_view t2, std::string_view t3, std::int32_t i1, ErrMsg& err)
{
    zvtog(dest, unit, f1.empty() ? kNothing : f1, f2.empty() ? kNothing : f2, f3.empty() ? kNothing : f3, t1, t2,
          t3, i1, 0, 0.0f, 0.0f, err);
}

std::string foldCase(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The canonical form of a name: an absolute path with links, "." and ".."
// resolved as far as the path exists.  Empty when it cannot be formed.
std::string canonicalOf(const std::string& name)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(name, ec);
    if (ec) return {};
    std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
    if (ec) return p.lexically_normal().string();
    return c.string();
}

// A name of a statement with "<cmf>" replaced by the Command file's root
// (as written where it cannot be).
std::string withCmfRoot(std::string_view written, int isCmf, const std::string& root)
{
    std::string name = blanks(1024);
    assign(name, written);
    ErrMsg err;
    zvreps("cmf", isCmf, trimmedView(root), name, err);
    if (err.isError()) assign(name, written);
    return trimmed(name);
}

// The words of a stored statement as its readers see them: separated by
// blanks or tabs, a word that begins with a double quote running to the
// next one.
std::vector<std::string> statementWords(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\t') {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        if (text[at] == '"') {
            end = text.find('"', at + 1);
            end = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        }
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Adds the files the closure statements name ("take closure from", "modify
// closure from", "use environment file", "use lu file"): the run reads its
// closure from one of them during its first pass, after its Solution file,
// its updated files and its other outputs are made, so none of them may take
// that name (a read of it would find the run's own new file).
void addClosureSources(std::vector<RunInputName>& out, int isCmf, const std::string& root)
{
    const Zvcm& store = zvcm();
    for (std::int32_t s = 1; s <= store.ncm; ++s) {
        const std::vector<std::string> written = statementWords(store.statement(s));
        std::vector<std::string> words;
        for (const std::string& w : written) words.push_back(foldCase(w));
        std::size_t kindAt = 0;
        if (words.size() >= 6 && (words[0] == "take" || words[0] == "modify") && words[1] == "closure" &&
            words[2] == "from" && words[4] == "file")
            kindAt = 3;
        else if (words.size() >= 4 && words[0] == "use" && words[2] == "file")
            kindAt = 1;
        else
            continue;
        const std::string& kind = words[kindAt];
        const char* codeword = kind == "environment" ? "env" : kind == "solution" ? "sln" : kind == "lu" ? "lu" : "";
        if (*codeword == '\0' || (kindAt == 1 && kind == "solution")) continue;
        const std::string& name = written[kindAt + 2];
        if (isCmf == 0 && foldCase(name).find("<cmf>") != std::string::npos) continue;
        ErrMsg err;
        std::string suffix(4, ' ');
        int length = 0;
        zvsuf(codeword, suffix, length, err);
        std::string cut = blanks(kMaxFileName);
        assign(cut, withCmfRoot(name, isCmf, root));
        zvomsf(cut, trimmedView(suffix), err);
        if (err.isError()) continue;
        out.push_back({trimmed(cut) + trimmed(suffix), "", false, false, "file the closure is taken from"});
    }
}

// Adds the "old" files that "file" statements name, whether or not a reader
// has taken the statement yet, so that outputs opened before the data files
// are checked against them too.
void addStatementInputs(std::vector<RunInputName>& out)
{
    const Zvcm& store = zvcm();
    const tables::Hsinc5& t = tables::hsinc5();
    if (!store.allocated()) return;
    // Before the model's tables are loaded every named file counts: an
    // output must not take the name of a new data file either.
    const bool tableLoaded = t.numfl > 0 && t.fltyp.size() >= t.numfl;
    int isCmf = 0;
    int rootLength = 0;
    std::string root = blanks(512);
    ErrMsg err;
    pqcmrt(isCmf, root, rootLength, err);
    if (err.isError()) isCmf = 0;
    for (std::int32_t s = 1; s <= store.ncm; ++s) {
        std::string_view text = store.statement(s);
        if (text.size() < 5 || !equalTrimmedNoCase(text.substr(0, 5), "file ")) continue;
        // "file <logical> = <name> ;" in the store's normalised form.
        const std::size_t eq = text.find(" = ");
        if (eq == std::string_view::npos || eq < 6) continue;
        std::string logical(text.substr(5, eq - 5));
        std::string_view rest = text.substr(eq + 3);
        while (!rest.empty() && (rest.back() == ';' || rest.back() == ' ')) rest.remove_suffix(1);
        if (rest.empty()) continue;
        bool input = !tableLoaded;
        for (std::int32_t i = 1; tableLoaded && i <= t.numfl; ++i) {
            if (equalTrimmedNoCase(t.fllnam(i), logical) && equalTrimmed(t.fltyp(i), "old")) input = true;
        }
        if (!input) continue;
        // A name holding "<cmf>" without a ".cmf" Command file names no
        // file: the statement's own reader refuses it, and this check, which
        // runs before every output, must not print that refusal each time.
        if (isCmf == 0 && foldCase(std::string(rest)).find("<cmf>") != std::string::npos) continue;
        out.push_back({withCmfRoot(rest, isCmf, root), logical, false, false, ""});
    }
    addClosureSources(out, isCmf, root);
}

}  // namespace

// ---------------------------------------------------------------------------

void qbcdpd(int unit, std::int32_t modelEquations, std::int32_t equationCountA, std::int32_t equationCountB,
            std::int32_t displays, std::int32_t writes, std::int32_t assertions, std::int32_t transfers,
            int equationsFlag, int simulating, int stopWhenIdle, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"QBCDPD"};
    bool any = false;
    auto line = [&](const std::string& text) {
        std::string l = blanks(78);
        assign(l, text);
        say("u", unit, "%t", "", "", l, "", "", 0, err);
        any = true;
        if (err.isError()) kTrace.trace();
        return !err.isError();
    };
    if (equationsFlag != 0 && modelEquations > 0) {
        if (!line(equationCountA == equationCountB
                      ? "     o can create the Equations file"
                      : "     o can create the Equations file (for the condensed system)"))
            return;
    }
    if (modelEquations > 0 && equationsFlag == 0) {
        kTrace.internal("E-SKPSMD problem", err);
        return;
    }
    if (displays > 0 && !line("     o can produce " + std::to_string(displays) + " DISPLAYs")) return;
    if (writes > 0 && !line("     o can carry out " + std::to_string(writes) + " WRITEs")) return;
    if (assertions > 0 && !line("     o can check " + std::to_string(assertions) + " ASSERTIONs")) return;
    if (transfers > 0 && !line("     o can carry out " + std::to_string(transfers) + " TRANSFERs")) return;
    if (simulating != 0) {
        line("     o can carry out multi-step simulations");
        return;
    }
    if (any) return;
    if (!line("     o can carry out no actions (as yet)")) return;
    if (stopWhenIdle != 0) {
        say("u", unit, R"(\n \%\% Stopping because are no actions to carry out.)", "", "", "", "", "", 0, err);
        if (kTrace.failed(err)) return;
        kTrace.fail("E-No actions to carry out", err);
    }
}

void pqcaa(int newton, int lmc, int ecs, int scs, int ucs, int finalUpdates, char ssl, char sup, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCAA"};
    std::string_view format;
    std::string_view text;
    std::string_view message;
    if (newton != 0) {
        format = R"(\n \%\% Automatic accuracy cannot be used with %s)";
        text = "Newton's method.";
        message = "E-Aut acc and Newton incompatible";
    } else if (lmc != 0 || ecs != 0 || scs != 0 || ucs != 0) {
        format = R"(\n \%\% Automatic accuracy cannot be used with \n%s)";
        text = " low memory options LMC,ECS,SCS,UCS.";
        message = "E-Aut acc and low memory options incompatible";
    } else if (finalUpdates == 0) {
        format = R"(\n \%\% Automatic accuracy cannot be used when %s)";
        text = "not doing final updates.";
        message = "E-Aut acc and NUD incompatible";
    } else if (ssl != 'n' || sup != 'n') {
        format = R"(\n \%\% Automatic accuracy cannot be used when %s)";
        text = "SUP or SSL are selected.";
        message = "E-Aut acc and SUP,SSL incompatible";
    } else {
        err.clear();
        return;
    }
    say("t", 0, format, "", "", text, "", "", 0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail(message, err);
}

void pqntds(int displayOpen, std::string_view displayName, int displayLength, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQNTDS"};
    const tables::Hsinc5& t = tables::hsinc5();
    if (displayOpen == 0 || t.mmnfl <= 0) return;
    const int cs = zvbnf1("case-sensitive file names", err);
    if (kTrace.failed(err)) return;
    const std::string_view display =
        displayName.substr(0, std::min<std::size_t>(displayName.size(), static_cast<std::size_t>(std::max(0, displayLength))));
    for (int i = 1; i <= t.mmnfl; ++i) {
        for (int j = 1; j <= tables::kFileVersions; ++j) {
            const std::string& name = t.afn(i, j);
            if (nblen(name) == 0) continue;
            if (displayLength < 1) {
                kTrace.internal("E-FLEN/LDSPF problem", err);
                return;
            }
            if (!sameFileName(name, display, cs)) continue;
            // An original serving unchanged as an intermediate version is
            // reported as the original it is.
            if (i <= t.numfl) {
                const char* kind = j == 1 ? (equalTrimmed(t.fltyp(i), "new") ? "output" : "original")
                                 : j == 2 ? "updated"
                                          : "intermediate";
                say("t", 0, R"(\n \%\% The name of the %t file with logical name '%t')", "", "", kind, t.fllnam(i),
                    "", 0, err);
            } else if (i <= t.numfl + 2) {
                if (j == 1) {
                    kTrace.internal("E-Unexpected FSNO", err);
                    return;
                }
                say("t", 0, R"(\n \%\% The name of the %t file)", "", "",
                    j == 2 ? "updated terminal or formula initial" : "intermediate extra", "", "", 0, err);
            } else {
                kTrace.internal("E-Unexpected LFNO", err);
                return;
            }
            if (!err.isError())
                say("t", 0, R"(  must be different from the name \b'%t')", R"(\b of the Display file.)", "",
                    display, "", "", 0, err);
            if (!err.isError()) say("t", 0, " You must change one of these names and rerun this.", "", "", "", "", "", 0, err);
            if (kTrace.failed(err)) return;
            kTrace.fail("E-Display file is same as for another file", err);
            return;
        }
    }
}

// ---------------------------------------------------------------------------

bool sameFileName(std::string_view a, std::string_view b, int caseSensitive)
{
    const std::string x = trimmed(a);
    const std::string y = trimmed(b);
    if (nblen(x) == 0 || nblen(y) == 0) return false;
    if (caseSensitive != 0 ? x == y : foldCase(x) == foldCase(y)) return true;
    const std::string cx = canonicalOf(x);
    const std::string cy = canonicalOf(y);
    if (!cx.empty() && !cy.empty() && (caseSensitive != 0 ? cx == cy : foldCase(cx) == foldCase(cy))) return true;
    // Hard links and other spellings of one existing file.
    struct stat sx {};
    struct stat sy {};
    if (::stat(x.c_str(), &sx) == 0 && ::stat(y.c_str(), &sy) == 0)
        return sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino;
    return false;
}

namespace {

// The inputs added during the run, reset with it.
struct AddedRunInputs {
    std::vector<RunInputName> names;
};
AddedRunInputs& addedRunInputs() { return blocks::sharedBlock<AddedRunInputs>(); }

}  // namespace

std::vector<RunInputName> runInputNames()
{
    std::vector<RunInputName> out;
    const std::string& cmf = zvbas1().cmdfil;
    if (nblen(cmf) > 0) out.push_back({trimmed(cmf), "", true, false, ""});
    const std::string& sti = zvbas1().stifil;
    if (zvbas1().sticml && nblen(sti) > 0) out.push_back({trimmed(sti), "", false, true, ""});
    const tables::Hsinc5& t = tables::hsinc5();
    const OriginalDataFiles& orig = originalDataFiles();
    for (std::size_t k = 0; k < orig.names.size(); ++k)
        if (nblen(orig.names[k]) > 0) out.push_back({trimmed(orig.names[k]), trimmed(orig.logical[k]), false, false, ""});
    if (t.afnTable.allocated()) {
        for (int i = 1; i <= std::min(t.numfl, t.mmnfl); ++i) {
            if (!equalTrimmed(t.fltyp(i), "old")) continue;
            if (nblen(t.afn(i, 1)) > 0) out.push_back({trimmed(t.afn(i, 1)), trimmed(t.fllnam(i)), false, false, ""});
            else if (t.flstat(i) == 'a' && nblen(t.flanam(i)) > 0)
                out.push_back({trimmed(t.flanam(i)), trimmed(t.fllnam(i)), false, false, ""});
        }
    }
    addStatementInputs(out);
    for (const RunInputName& in : addedRunInputs().names) out.push_back(in);
    return out;
}

void addRunInput(std::string_view name, std::string_view what)
{
    if (nblen(name) == 0) return;
    addedRunInputs().names.push_back({trimmed(name), "", false, false, std::string(trimmedView(what))});
}

namespace {

// The outputs of the run checked so far, each under the kind it was checked
// for: no two outputs of different kinds may share a name, since creating
// the second would empty the first.
struct RunOutputName {
    std::string name;
    std::string kind;
};

struct RunOutputs {
    std::vector<RunOutputName> names;
};

RunOutputs& runOutputs() { return blocks::sharedBlock<RunOutputs>(); }

// The generic check that every "new" open makes on an existing file knows
// nothing of the file's use: it looks at the inputs only.
constexpr std::string_view kAnyNewFile = "new file";

}  // namespace

void pqoutck(std::string_view kind, std::string_view name, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQOUTCK"};
    if (nblen(name) == 0) return;
    const int cs = zvbnf1("case-sensitive file names", err);
    if (kTrace.failed(err)) return;
    for (const RunInputName& in : runInputNames()) {
        if (!sameFileName(in.name, name, cs)) continue;
        if (in.commandFile)
            say("t", 0, R"(\n \%\% The name of the Command file)", "", "", "", "", "", 0, err);
        else if (in.storedInputFile)
            say("t", 0, R"(\n \%\% The name of the Stored-input file)", "", "", "", "", "", 0, err);
        else if (!in.what.empty())
            say("t", 0, R"(\n \%\% The name of the %t)", "", "", in.what, "", "", 0, err);
        else
            say("t", 0, R"(\n \%\% The name of the original file with logical name '%t')", "", "", in.logical, "",
                "", 0, err);
        if (!err.isError())
            say("t", 0, R"(  must be different from the name \b'%t')", R"(\b of the %s.)", "", trimmedView(name), kind,
                "", 0, err);
        if (!err.isError()) say("t", 0, " You must change one of these names and rerun this.", "", "", "", "", "", 0, err);
        if (kTrace.failed(err)) return;
        kTrace.fail("E-" + std::string(kind) + " is same as for another file", err);
        return;
    }
    if (kind == kAnyNewFile) return;
    for (const RunOutputName& out : runOutputs().names) {
        if (out.kind == kind || !sameFileName(out.name, name, cs)) continue;
        say("t", 0, R"(\n \%\% The name of the %t)", "", "", out.kind, "", "", 0, err);
        if (!err.isError())
            say("t", 0, R"(  must be different from the name \b'%t')", R"(\b of the %s.)", "", trimmedView(name), kind,
                "", 0, err);
        if (!err.isError()) say("t", 0, " You must change one of these names and rerun this.", "", "", "", "", "", 0, err);
        if (err.isError()) {
            kTrace.trace();
            return;
        }
        kTrace.fail("E-" + std::string(kind) + " is same as for another file", err);
        return;
    }
    runOutputs().names.push_back({trimmed(name), std::string(kind)});
}

}  // namespace command
