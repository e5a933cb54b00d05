#include "standin/toysim/tests/support/transferupdated.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_bytes.hpp"
#include "harray/tests/support/ha_contents.hpp"

namespace toysim::testing {

namespace fs = std::filesystem;
using harray::testing::Body;
using harray::testing::Bytes;
using harray::testing::FileBytes;

namespace {

// The records of a Header Array file: where each body starts, and its length.
struct Record {
    std::size_t at;
    std::size_t length;
};

std::vector<Record> recordsOf(const Bytes& b)
{
    std::vector<Record> out;
    for (std::size_t at = 0; at + 4 <= b.size();) {
        const std::size_t n = static_cast<std::size_t>(b[at]) | static_cast<std::size_t>(b[at + 1]) << 8 |
                              static_cast<std::size_t>(b[at + 2]) << 16 | static_cast<std::size_t>(b[at + 3]) << 24;
        if (at + 8 + n > b.size()) break;
        out.push_back({at + 4, n});
        at += n + 8;
    }
    return out;
}

// Whether record k begins an array: a header record of 4 characters
// followed by the version-1 data-type record ("    ", type, storage).
bool beginsArray(const Bytes& b, const std::vector<Record>& r, std::size_t k)
{
    if (r[k].length != 4 || k + 1 >= r.size() || r[k + 1].length < 10) return false;
    const std::string lead(b.begin() + static_cast<std::ptrdiff_t>(r[k + 1].at),
                           b.begin() + static_cast<std::ptrdiff_t>(r[k + 1].at + 10));
    const std::string type = lead.substr(4, 2);
    const std::string storage = lead.substr(6, 4);
    return lead.starts_with("    ") && (type == "RE" || type == "RL" || type == "1C" || type == "2I" || type == "2R") &&
           (storage == "FULL" || storage == "SPSE");
}

// The records of the array at `header` of `b` with the header record
// renamed `as`, framed as on file; empty when `b` has no such array.
Bytes arrayAs(const Bytes& b, const std::string& header, const std::string& as)
{
    const std::vector<Record> r = recordsOf(b);
    for (std::size_t k = 0; k < r.size(); ++k) {
        if (!beginsArray(b, r, k) ||
            std::string(b.begin() + static_cast<std::ptrdiff_t>(r[k].at),
                        b.begin() + static_cast<std::ptrdiff_t>(r[k].at + 4)) != header)
            continue;
        FileBytes f;
        f.add(Body().text(as, 4));
        for (std::size_t j = k + 1; j < r.size() && !beginsArray(b, r, j); ++j) {
            Body body;
            body.text(std::string(b.begin() + static_cast<std::ptrdiff_t>(r[j].at),
                                  b.begin() + static_cast<std::ptrdiff_t>(r[j].at + r[j].length)));
            f.add(body);
        }
        return f.bytes();
    }
    return {};
}

std::string transferLine(const std::string& what) { return "xtransfer " + what + " from file BASEDATA to updated file ;"; }

std::string sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    std::string out;
    for (const std::string& s : v) out += s + "; ";
    return out;
}

// The headers a Header Array file holds more than once, each with its
// count ("" when none does).
std::string twice(const std::string& path)
{
    const auto contents = harray::testing::readHeaderArrayContents(path);
    EXPECT_TRUE(contents.readable) << path;
    std::map<std::string, int> count;
    for (const std::string& h : contents.headers) ++count[h];
    std::string out;
    for (const auto& [h, n] : count)
        if (n > 1) out += h + " x" + std::to_string(n) + "; ";
    return out;
}

}  // namespace

ToyProgram withExtraStatements(const ToyProgram& toy, const std::string& directory)
{
    fs::create_directories(directory);
    const fs::path exe(toy.program);
    const std::string name = exe.filename().string();
    ToyProgram copy = toy;
    copy.program = (fs::path(directory) / name).string();
    fs::copy_file(exe, copy.program, fs::copy_options::overwrite_existing);
    fs::copy_file(exe.parent_path() / (name + ".axt"), fs::path(directory) / (name + ".axt"),
                  fs::copy_options::overwrite_existing);
    Bytes axs = harray::testing::readFile((exe.parent_path() / (name + ".axs")).string());
    // The head's record of program flags follows its tag "BPNF": a label
    // of 4 characters and 17 logicals of 4 bytes.
    const std::vector<Record> r = recordsOf(axs);
    bool set = false;
    for (std::size_t k = 0; k + 1 < r.size() && !set; ++k) {
        if (r[k].length != 4 || std::string(axs.begin() + static_cast<std::ptrdiff_t>(r[k].at),
                                             axs.begin() + static_cast<std::ptrdiff_t>(r[k].at + 4)) != "BPNF")
            continue;
        EXPECT_GE(r[k + 1].length, 4u + 17u * 4u);
        if (r[k + 1].length < 4 + 17 * 4) break;
        axs[r[k + 1].at + 4 + 16 * 4] = 1;
        set = true;
    }
    EXPECT_TRUE(set) << "no program flags in " << name << ".axs";
    harray::testing::writeFile((fs::path(directory) / (name + ".axs")).string(), axs);
    return copy;
}

const std::vector<TransferMethod>& transferMethods()
{
    static const std::vector<TransferMethod> m = {
        {"johansen", {"method = johansen ;", "steps = 1 ;"}},
        {"euler246", {"method = euler ;", "steps = 2 4 6 ;"}},
        {"gragg246", {"method = gragg ;", "steps = 2 4 6 ;"}},
        {"subintervals", {"subintervals = 2 ;"}},
        {"servants", {"servants = 2 ;"}},
        {"redo", {"automatic accuracy = yes ;"}, {"-aaflsi=1"}, "+++>  Redoing subinterval number 1."},
    };
    return m;
}

std::vector<std::string> writeBaseWithUnreadArrays(const std::string& from, const std::string& to,
                                                   const std::string& labelled)
{
    Bytes b = harray::testing::readFile(from);
    const Bytes copy = arrayAs(b, labelled, "XTLB");
    EXPECT_FALSE(copy.empty()) << labelled << " is not an array of " << from;
    b.insert(b.end(), copy.begin(), copy.end());
    FileBytes f;
    harray::testing::addV1Header(f, "XTRA", "RL", "FULL", "An array no statement reads", {2, 3, 1, 1, 1, 1, 1});
    harray::testing::addFullOneChunk(f, {2, 3, 1, 1, 1, 1, 1}, {1.5f, -2.25f, 3.0f, 0.0f, 1e-7f, 6.0e8f});
    harray::testing::addV1Header(f, "XTSP", "RL", "SPSE", "Sparse, no statement reads it", {40, 50, 1, 1, 1, 1, 1});
    harray::testing::addSparse(f, {3, 77, 1999}, {0.5f, -7.0f, 12.125f});
    harray::testing::addV1Header(f, "XTCH", "1C", "FULL", "Names no statement reads", {3, 12});
    harray::testing::addStrings(f, {"alpha", "beta gamma", "delta-12"}, 12, 10);
    harray::testing::addV1Header(f, "XTIN", "2I", "FULL", "Integers no statement reads", {2, 2});
    const std::vector<std::int32_t> ints{4, -9, 0, 2147483647};
    harray::testing::addMatrixOneRecord(f, 2, 2, nullptr, &ints);
    b.insert(b.end(), f.bytes().begin(), f.bytes().end());
    harray::testing::writeFile(to, b);
    return {"XTLB", "XTRA", "XTSP", "XTCH", "XTIN"};
}

namespace {

// A run of the example in `directory`/`folder` on the extended base
// `extended`, its Command file with `lines`: the path of its updated file.
std::string runOnExtended(const TransferSweep& sweep, const std::string& directory, const std::string& extended,
                          const std::string& folder, std::vector<std::string> lines, ToyProcessRun& r,
                          const std::vector<std::string>& words = {})
{
    const std::string dir = directory + "/" + folder;
    fs::create_directories(dir);
    fs::copy_file(extended, dir + "/xbase.har", fs::copy_options::overwrite_existing);
    lines.insert(lines.begin(), "file BASEDATA = xbase.har ;");
    r = runToyProcess(sweep.program, dir, lines, false, words);
    return dir + "/basedata-upd.har";
}

}  // namespace

void expectTransfersToTheUpdatedFile(const TransferSweep& sweep, const TransferMethod& method,
                                     const std::string& directory)
{
    const std::string extended = directory + "/xbase.har";
    fs::create_directories(directory);
    const std::vector<std::string> extra =
        writeBaseWithUnreadArrays((fs::path(sweep.program.example) / sweep.base).string(), extended, sweep.labelled);

    std::vector<std::string> named;
    std::vector<std::string> saidNamed = {R"([Header "NONE" does not exist. Nothing to transfer.])"};
    std::vector<std::string> alone;
    for (const std::string& h : extra) {
        named.push_back(transferLine("\"" + h + "\""));
        saidNamed.push_back("Transferring \"" + h + "\" from file 'BASEDATA' to updated file");
        alone.push_back(h + " (only in the second)");
    }
    named.push_back(transferLine("(ifheaderexists) \"NONE\""));
    struct Transfers {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> said;
    };
    const Transfers transfers[] = {
        {"named", named, saidNamed},
        {"unread", {transferLine("unread")}, {"Transferring unread from file 'BASEDATA' to updated file"}},
    };

    ToyProcessRun r;
    const std::string without = runOnExtended(sweep, directory, extended, "without", method.lines, r, method.words);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const Transfers& t : transfers) {
        SCOPED_TRACE(t.name);
        std::vector<std::string> lines = method.lines;
        lines.insert(lines.end(), t.lines.begin(), t.lines.end());
        const std::string updated = runOnExtended(sweep, directory, extended, t.name, lines, r, method.words);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        if (!method.says.empty()) {
            EXPECT_NE(r.output.find(method.says), std::string::npos) << method.says;
        }
        // Said once, as each array is transferred once.
        for (const std::string& s : t.said) {
            const std::size_t at = r.output.find(s);
            EXPECT_NE(at, std::string::npos) << s;
            if (at != std::string::npos) {
                EXPECT_EQ(r.output.find(s, at + 1), std::string::npos) << s << " twice";
            }
        }
        // The run's own arrays as without the statements, and beside them
        // exactly the arrays transferred, each as the base has it.
        EXPECT_EQ(sorted(harray::testing::differingHeaders(without, updated)), sorted(alone));
        for (const std::string& h : extra) EXPECT_TRUE(harray::testing::sameArray(extended, updated, h)) << h;
        EXPECT_EQ(twice(updated), "");
    }
}

void expectTransfersNotMade(const TransferSweep& sweep, const std::string& directory)
{
    const std::string extended = directory + "/xbase.har";
    fs::create_directories(directory);
    writeBaseWithUnreadArrays((fs::path(sweep.program.example) / sweep.base).string(), extended, sweep.labelled);
    ToyProcessRun r;
    // Without final updates there is no updated file: the transfer is not
    // made, and the run does not say it is.
    {
        SCOPED_TRACE("no final updates");
        const std::string updated =
            runOnExtended(sweep, directory, extended, "nud", {"nud = yes ;", transferLine("unread")}, r);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("Transferring"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(updated));
    }
    // A header the model writes to the updated file cannot come there by a
    // transfer too: the extra statements are refused before any pass.
    {
        SCOPED_TRACE("a header the model writes");
        const std::string updated = runOnExtended(sweep, directory, extended, "written",
                                                  {transferLine("\"" + sweep.written + "\"")}, r);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("A previous READ statement means is a write to the"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(R"(E-Errors found in "extra" statements on Command file)"), std::string::npos);
        EXPECT_FALSE(fs::exists(updated));
    }
    // A file whose data no update changes has no updated version: refused
    // likewise.
    if (!sweep.notUpdated.empty()) {
        SCOPED_TRACE("a file with no updated version");
        const std::string updated = runOnExtended(
            sweep, directory, extended, "notupdated",
            {"xtransfer \"XTRA\" from file " + sweep.notUpdated + " to updated file ;"}, r);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("Nothing on file '" + sweep.notUpdated + "' is being"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Hence transferring to updated version is not allowed."), std::string::npos);
        EXPECT_NE(r.output.find(R"(E-Errors found in "extra" statements on Command file)"), std::string::npos);
        EXPECT_FALSE(fs::exists(updated));
    }
}

void expectEachHeaderOnceOrAsThePolicySays(const TransferSweep& sweep, const std::string& directory)
{
    const std::string extended = directory + "/xbase.har";
    fs::create_directories(directory);
    writeBaseWithUnreadArrays((fs::path(sweep.program.example) / sweep.base).string(), extended, sweep.labelled);
    const std::string newFile = "xfile (new) XOUT \"xout.har\" ;";
    struct Target {
        const char* name;
        std::vector<std::string> lines;
        std::string file;
    };
    const Target targets[] = {
        {"updated", {transferLine("unread"), transferLine("\"XTRA\"")}, "basedata-upd.har"},
        {"new", {newFile, "xtransfer unread from file BASEDATA to file XOUT ;",
                 "xtransfer \"XTRA\" from file BASEDATA to file XOUT ;"}, "xout.har"},
    };
    const char* const policies[] = {"", "keep", "warn"};
    ToyProcessRun r;
    for (const Target& t : targets)
        for (const char* policy : policies) {
            const std::string folder = std::string(t.name) + "-" + (*policy ? policy : "none");
            SCOPED_TRACE(folder);
            std::vector<std::string> lines = t.lines;
            if (*policy) lines.push_back(std::string("duplicate headers = ") + policy + " ;");
            const std::string updated = runOnExtended(sweep, directory, extended, folder, lines, r);
            EXPECT_EQ(r.exitCode, 0) << r.output;
            const std::string file = fs::path(updated).parent_path() / t.file;
            EXPECT_EQ(twice(file), "");
            EXPECT_TRUE(harray::testing::sameArray(extended, file, "XTRA"));
            EXPECT_EQ(r.output.find("identical headers"), std::string::npos) << r.output;
        }

    // The source with XTRA twice: an unread transfer copies both.
    const std::string doubled = directory + "/doubled.har";
    {
        Bytes b = harray::testing::readFile(extended);
        const Bytes again = arrayAs(b, "XTRA", "XTRA");
        b.insert(b.end(), again.begin(), again.end());
        harray::testing::writeFile(doubled, b);
    }
    // What each value leaves: the file under its name, under a failed run's
    // name, or none; and the line that says so.  ignore does what warn does,
    // and its line at the start says so.
    enum class Left { none, file, failed };
    struct Policy {
        const char* value;
        int exitCode;
        Left left;
        const char* says;   // the line at the start, after "(Duplicate headers on any file are ..."
    };
    const Policy answers[] = {{"", 1, Left::none, ""},
                              {"keep", 1, Left::failed, " A new file with them will be KEPT.)"},
                              {"warn", 0, Left::file, " A warning only will be issued.)"},
                              {"ignore", 0, Left::file, " As under warn, a warning only will be issued.)"}};
    const Target doubledTargets[] = {
        {"updated", {transferLine("unread")}, "basedata-upd.har"},
        {"new", {newFile, "xtransfer unread from file BASEDATA to file XOUT ;"}, "xout.har"},
    };
    for (const Target& t : doubledTargets)
        for (const Policy& p : answers) {
            const std::string folder = std::string("doubled-") + t.name + "-" + (*p.value ? p.value : "none");
            SCOPED_TRACE(folder);
            std::vector<std::string> lines = t.lines;
            if (*p.value) lines.push_back(std::string("duplicate headers = ") + p.value + " ;");
            const fs::path dir = fs::path(runOnExtended(sweep, directory, doubled, folder, lines, r)).parent_path();
            EXPECT_EQ(r.exitCode, p.exitCode) << r.output;
            const std::string failed = t.file + ".failed";
            const std::string line =
                p.left == Left::none     ? "This new Header Array file deleted because of the above errors."
                : p.left == Left::failed ? "(This failed run's new file '" + t.file + "' is kept as '" + failed + "'.)"
                                         : "%%WARNING.   This Header Array file contains two or more";
            EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
            EXPECT_NE(r.output.find(p.says), std::string::npos) << p.says;
            if (p.left == Left::file) {
                // The stop's warning names the file by the name it has
                // after the run, not the temporary it was written under.
                const std::string named = "%%WARNING. There have been duplicate headers on at least one file.\n"
                                          " First such file is\n " + t.file + "\n";
                EXPECT_NE(r.output.find(named), std::string::npos) << named << "\n" << r.output;
            }
            const std::string left = p.left == Left::none ? "" : p.left == Left::failed ? failed : t.file;
            for (const std::string& name : {t.file, failed}) {
                EXPECT_EQ(fs::exists(dir / name), name == left) << name;
                if (name == left) {
                    EXPECT_EQ(twice((dir / name).string()), "XTRA x2; ") << name;
                }
            }
        }
}

}  // namespace toysim::testing
