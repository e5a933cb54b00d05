#include "command/startchecks.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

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

// An "old" entry of the file table (FLTYP, 3 characters): looked at for
// every entry at every check of an output, so its first letter first.
bool oldEntry(const tables::Hsinc5& t, int i)
{
    const std::string& type = t.fltyp(i);
    return !type.empty() && type[0] == 'o' && equalTrimmed(type, "old");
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

// The inputs the Command file's statements name, read from the store once
// for each version of its text (the reader's, made once at the start):
// every output check of the set-up looks at them, and splitting every
// statement into words for each output made the set-up's cost grow with
// outputs times statements.
struct StatementInputs {
    std::uint64_t generation = 0;   // of the store's text they were read from
    std::int32_t statements = -1;
    std::string commandFile;        // whose root "<cmf>" stands for
    // The "file" statements: logical name and the file named, "<cmf>"
    // replaced.
    std::vector<std::pair<std::string, std::string>> files;
    // The files the closure statements take the closure from.
    std::vector<RunInputName> closureSources;
};

// The files the closure statements name ("take closure from", "modify
// closure from", "use environment file", "use lu file"): the run reads its
// closure from one of them during its first pass, after its Solution file,
// its updated files and its other outputs are made, so none of them may take
// that name (a read of it would find the run's own new file).
void readClosureSources(StatementInputs& in, int isCmf, const std::string& root)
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
        in.closureSources.push_back({trimmed(cut) + trimmed(suffix), "", false, false, "file the closure is taken from"});
    }
}

// The "file" statements' logical names and files, whether or not a reader
// has taken the statement yet, so that outputs opened before the data files
// are checked against them too.
void readFileStatements(StatementInputs& in, int isCmf, const std::string& root)
{
    const Zvcm& store = zvcm();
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
        // A name holding "<cmf>" without a ".cmf" Command file names no
        // file: the statement's own reader refuses it, and this check, which
        // runs before every output, must not print that refusal each time.
        if (isCmf == 0 && foldCase(std::string(rest)).find("<cmf>") != std::string::npos) continue;
        in.files.emplace_back(std::move(logical), withCmfRoot(rest, isCmf, root));
    }
}

StatementInputs& statementInputs() { return blocks::sharedBlock<StatementInputs>(); }

// The statements' inputs, read again only when the store's text changed.
const StatementInputs& currentStatementInputs()
{
    StatementInputs& in = statementInputs();
    const Zvcm& store = zvcm();
    const std::string& cmf = zvbas1().cmdfil;
    if (in.generation == store.textGeneration() && in.statements == store.ncm && in.commandFile == cmf) return in;
    in = StatementInputs{};
    in.generation = store.textGeneration();
    in.statements = store.ncm;
    in.commandFile = cmf;
    if (!store.allocated()) return in;
    int isCmf = 0;
    int rootLength = 0;
    std::string root = blanks(512);
    ErrMsg err;
    pqcmrt(isCmf, root, rootLength, err);
    if (err.isError()) isCmf = 0;
    readFileStatements(in, isCmf, root);
    readClosureSources(in, isCmf, root);
    return in;
}

// Adds the "old" files that "file" statements name, and the files the
// closure is taken from.
void addStatementInputs(std::vector<RunInputName>& out)
{
    const Zvcm& store = zvcm();
    const tables::Hsinc5& t = tables::hsinc5();
    if (!store.allocated()) return;
    const StatementInputs& in = currentStatementInputs();
    // Before the model's tables are loaded every named file counts: an
    // output must not take the name of a new data file either.
    const bool tableLoaded = t.numfl > 0 && t.fltyp.size() >= t.numfl;
    std::vector<std::int32_t> oldEntries;
    for (std::int32_t i = 1; tableLoaded && !in.files.empty() && i <= t.numfl; ++i)
        if (oldEntry(t, i)) oldEntries.push_back(i);
    for (const auto& [logical, name] : in.files) {
        bool input = !tableLoaded;
        for (std::int32_t i : oldEntries) input = input || equalTrimmedNoCase(t.fllnam(i), logical);
        if (input) out.push_back({name, logical, false, false, ""});
    }
    out.insert(out.end(), in.closureSources.begin(), in.closureSources.end());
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

namespace {

// What makes two names name one file, as sameFileName compares them: the
// name as written, its canonical path (both without regard to case where
// file names are not case-sensitive) and, for an existing file, its device
// and inode.  Two names name the same file when any of their keys is equal;
// a blank name has none.
struct FileKeys {
    std::string written;     // empty: a blank name
    std::string canonical;   // empty: none could be formed
    bool exists = false;     // dev and ino hold
    dev_t dev{};
    ino_t ino{};
};

FileKeys keysOf(std::string_view name, int caseSensitive)
{
    FileKeys k;
    const std::string x = trimmed(name);
    if (nblen(x) == 0) return k;
    k.written = caseSensitive != 0 ? x : foldCase(x);
    const std::string c = canonicalOf(x);
    if (!c.empty()) k.canonical = caseSensitive != 0 ? c : foldCase(c);
    // Hard links and other spellings of one existing file.
    struct stat st {};
    if (::stat(x.c_str(), &st) == 0) {
        k.exists = true;
        k.dev = st.st_dev;
        k.ino = st.st_ino;
    }
    return k;
}

bool sameFile(const FileKeys& a, const FileKeys& b)
{
    if (a.written.empty() || b.written.empty()) return false;
    if (a.written == b.written) return true;
    if (!a.canonical.empty() && a.canonical == b.canonical) return true;
    return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino;
}

// Names by their keys, each key with the positions of the names that have
// it, in order: a lookup finds the first name that names the same file as
// a given one, among those a test accepts.
class FileKeyIndex {
public:
    void add(const FileKeys& k, std::size_t position)
    {
        if (k.written.empty()) return;
        written_[k.written].push_back(position);
        if (!k.canonical.empty()) canonical_[k.canonical].push_back(position);
        if (k.exists) inode_[{k.dev, k.ino}].push_back(position);
    }

    // The first position of a name naming the same file whose position
    // `accepted` takes, or npos.
    template <class Accepted>
    std::size_t first(const FileKeys& k, Accepted accepted) const
    {
        std::size_t found = std::string::npos;
        if (k.written.empty()) return found;
        const auto lower = [&](const std::vector<std::size_t>& positions) {
            for (std::size_t p : positions)
                if (accepted(p)) {
                    found = std::min(found, p);
                    return;
                }
        };
        if (const auto it = written_.find(k.written); it != written_.end()) lower(it->second);
        if (!k.canonical.empty())
            if (const auto it = canonical_.find(k.canonical); it != canonical_.end()) lower(it->second);
        if (k.exists)
            if (const auto it = inode_.find({k.dev, k.ino}); it != inode_.end()) lower(it->second);
        return found;
    }

private:
    std::unordered_map<std::string, std::vector<std::size_t>> written_, canonical_;
    std::map<std::pair<dev_t, ino_t>, std::vector<std::size_t>> inode_;
};

}  // namespace

bool sameFileName(std::string_view a, std::string_view b, int caseSensitive)
{
    return sameFile(keysOf(a, caseSensitive), keysOf(b, caseSensitive));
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
            if (!oldEntry(t, i)) continue;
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

// The run's inputs as last listed, with their keys: listed again for every
// check (what the file table and the statements give changes during the
// set-up), their keys made again only when the list changed.  An input's
// keys are kept by its name once it exists (an input that does not exist
// yet may be made, and is looked at again).
struct InputKeys {
    std::vector<RunInputName> inputs;
    int caseSensitive = -1;
    FileKeyIndex index;
    std::unordered_map<std::string, FileKeys> existing;   // by name, case rule as above
};

InputKeys& inputKeys() { return blocks::sharedBlock<InputKeys>(); }

bool sameInput(const RunInputName& a, const RunInputName& b)
{
    return a.name == b.name && a.logical == b.logical && a.commandFile == b.commandFile &&
           a.storedInputFile == b.storedInputFile && a.what == b.what;
}

}  // namespace

const RunInputName* findRunInput(std::string_view name, int caseSensitive)
{
    InputKeys& k = inputKeys();
    std::vector<RunInputName> inputs = runInputNames();
    const bool same = caseSensitive == k.caseSensitive && inputs.size() == k.inputs.size() &&
                      std::equal(inputs.begin(), inputs.end(), k.inputs.begin(), sameInput);
    if (!same) {
        if (caseSensitive != k.caseSensitive) k.existing.clear();
        k.inputs = std::move(inputs);
        k.caseSensitive = caseSensitive;
        k.index = FileKeyIndex{};
        for (std::size_t p = 0; p < k.inputs.size(); ++p) {
            const std::string& n = k.inputs[p].name;
            const auto it = k.existing.find(n);
            if (it != k.existing.end()) {
                k.index.add(it->second, p);
                continue;
            }
            FileKeys keys = keysOf(n, caseSensitive);
            k.index.add(keys, p);
            if (keys.exists) k.existing.emplace(n, std::move(keys));
        }
    }
    const std::size_t p = k.index.first(keysOf(name, caseSensitive), [](std::size_t) { return true; });
    return p == std::string::npos ? nullptr : &k.inputs[p];
}

namespace {

// The outputs of the run checked so far, each under the kind it was checked
// for: no two outputs of different kinds may share a name, since creating
// the second would empty the first.  Each is held by its keys as it was
// recorded: the outputs are staged, so their names keep what they had until
// the run ends.  A name recorded again for the same kind is held once.
struct RunOutputName {
    std::string name;
    std::string kind;
};

struct RunOutputs {
    std::vector<RunOutputName> names;
    int caseSensitive = -1;
    std::set<std::pair<std::string, std::string>> recorded;   // name and kind
    FileKeyIndex index;
};

RunOutputs& runOutputs() { return blocks::sharedBlock<RunOutputs>(); }

// The outputs keyed under the case rule given (the run's, which does not
// change: made again should it).
RunOutputs& keyedOutputs(int caseSensitive)
{
    RunOutputs& o = runOutputs();
    if (caseSensitive == o.caseSensitive) return o;
    o.caseSensitive = caseSensitive;
    o.index = FileKeyIndex{};
    for (std::size_t p = 0; p < o.names.size(); ++p) o.index.add(keysOf(o.names[p].name, caseSensitive), p);
    return o;
}

void recordOutput(std::string_view name, std::string_view kind, int caseSensitive)
{
    RunOutputs& o = keyedOutputs(caseSensitive);
    if (!o.recorded.emplace(trimmed(name), std::string(kind)).second) return;
    o.names.push_back({trimmed(name), std::string(kind)});
    o.index.add(keysOf(name, caseSensitive), o.names.size() - 1);
}

// The first output of another kind naming the same file as `name`.
const RunOutputName* otherOutput(std::string_view name, std::string_view kind, int caseSensitive)
{
    const RunOutputs& o = keyedOutputs(caseSensitive);
    const std::size_t p =
        o.index.first(keysOf(name, caseSensitive), [&](std::size_t at) { return o.names[at].kind != kind; });
    return p == std::string::npos ? nullptr : &o.names[p];
}

// The generic check that every "new" open makes on an existing file knows
// nothing of the file's use: it looks at the inputs only.
constexpr std::string_view kAnyNewFile = "new file";

}  // namespace

void sharedNameRefusal(std::string_view other, std::string_view name, std::string_view kind, int caseSensitive,
                       ErrMsg& err)
{
    if (namedAlike(other, name, caseSensitive)) {
        say("t", 0, R"(  must be different from the name \b'%t')", R"(\b of the %s.)", "", trimmedView(name), kind, "",
            0, err);
        if (!err.isError()) say("t", 0, " You must change one of these names and rerun this.", "", "", "", "", "", 0, err);
        return;
    }
    say("t", 0, R"(  is '%t', which leads to the same file)", R"(\n  as the name \b'%t'\b of the %s)",
        R"(\n  (a link, or another path to it).)", trimmedView(other), trimmedView(name), kind, 0, err);
    if (!err.isError())
        say("t", 0, R"( You must change one of these names, so that each leads)", R"(\n  to a file of its own, and rerun this.)",
            "", "", "", "", 0, err);
}

bool namedAlike(std::string_view a, std::string_view b, int caseSensitive)
{
    const std::string x = trimmed(a);
    const std::string y = trimmed(b);
    return caseSensitive != 0 ? x == y : foldCase(x) == foldCase(y);
}

void pqoutck(std::string_view kind, std::string_view name, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQOUTCK"};
    if (nblen(name) == 0) return;
    const int cs = zvbnf1("case-sensitive file names", err);
    if (kTrace.failed(err)) return;
    if (const RunInputName* in = findRunInput(name, cs)) {
        if (in->commandFile)
            say("t", 0, R"(\n \%\% The name of the Command file)", "", "", "", "", "", 0, err);
        else if (in->storedInputFile)
            say("t", 0, R"(\n \%\% The name of the Stored-input file)", "", "", "", "", "", 0, err);
        else if (!in->what.empty())
            say("t", 0, R"(\n \%\% The name of the %t)", "", "", in->what, "", "", 0, err);
        else
            say("t", 0, R"(\n \%\% The name of the original file with logical name '%t')", "", "", in->logical, "",
                "", 0, err);
        if (!err.isError()) sharedNameRefusal(in->name, name, kind, cs, err);
        if (kTrace.failed(err)) return;
        kTrace.fail("E-" + std::string(kind) + " is same as for another file", err);
        return;
    }
    if (kind == kAnyNewFile) return;
    if (const RunOutputName* out = otherOutput(name, kind, cs)) {
        say("t", 0, R"(\n \%\% The name of the %t)", "", "", out->kind, "", "", 0, err);
        if (!err.isError()) sharedNameRefusal(out->name, name, kind, cs, err);
        if (err.isError()) {
            kTrace.trace();
            return;
        }
        kTrace.fail("E-" + std::string(kind) + " is same as for another file", err);
        return;
    }
    recordOutput(name, kind, cs);
}

}  // namespace command
