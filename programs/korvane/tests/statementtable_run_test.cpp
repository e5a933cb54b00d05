// The statement table run row by row: every row of the Command file's table
// of statement templates (command::kTemplates) has a case below, a Command
// file variation of a shipped example (toysim where its model serves,
// korvane, tessaly, darnish, ombrel, toycp or toynewton where the row needs
// them) run as a process and checked on what a user sees: a file and its
// arrays, a line of the terminal or the log, a result against the same run
// without the statement, a refusal with its E- line.  Where a whole-run test shows
// a row's effect already, the case names it instead, and the table checks
// that the sources still define it.  The rows come from the table: a row
// without a case fails and is named.  korvane's cases run on tessaly too.
// Each case runs again in three more settings, every run held against the
// same run without it: under automatic accuracy with subinterval 1 redone;
// under a real redo (a shock the accuracy test rejects, subinterval 1 tried
// several times and, on toysim, a later subinterval redone); and beside
// two servants (every toysim row, and the rows of the other programs whose
// effect is a file kept, written or transferred).  The rows each setting
// leaves out are named with why.  By hand:
//
//     ctest --test-dir build -R 'StatementTable(Rows)?\.' -j4
//
// The shards of korvane and tessaly, whose runs take seconds, run in the
// plain build only; the others (toysim, toycp, toynewton, darnish, ombrel)
// in both, the three settings in the plain build only.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "command/templates.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/simrun.hpp"

namespace {

namespace fs = std::filesystem;

// The programs a case runs, each on its shipped example (toynewton, the
// toy with the Newton variable, on toysim's).
enum class Program { toysim, korvane, tessaly, darnish, ombrel, toycp, toynewton };

struct ProgramFiles {
    const char* name;
    const char* binary;
    const char* example;
};

ProgramFiles programFiles(Program p)
{
    switch (p) {
    case Program::toysim: return {"toysim", ZV_TOYSIM_PROGRAM, ZV_EXAMPLES_DIR "/toysim"};
    case Program::korvane: return {"korvane", ZV_KORVANE_PROGRAM, ZV_EXAMPLES_DIR "/korvane"};
    case Program::tessaly: return {"tessaly", ZV_TESSALY_PROGRAM, ZV_EXAMPLES_DIR "/tessaly"};
    case Program::darnish: return {"darnish", ZV_DARNISH_PROGRAM, ZV_EXAMPLES_DIR "/darnish"};
    case Program::ombrel: return {"ombrel", ZV_OMBREL_PROGRAM, ZV_EXAMPLES_DIR "/ombrel"};
    case Program::toycp: return {"toycp", ZV_TOYCP_PROGRAM, ZV_EXAMPLES_DIR "/toycp"};
    case Program::toynewton: return {"toysim", ZV_TOYNEWTON_PROGRAM, ZV_EXAMPLES_DIR "/toysim"};
    }
    return {"", "", ""};
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// A run as its user sees it.
struct Outcome {
    int exitCode = -1;
    std::string output;   // the terminal's
    std::string log;      // the example's log file
    std::string dir;      // where it ran
    std::string name;     // the program's (its Command file, log, Display and Solution files are named so)
    std::string kept;     // a copy of the folder as the run left it, when the runs keep one ("" when not)
    // The terminal or the log holds `piece`.
    bool said(const std::string& piece) const { return has(output, piece) || has(log, piece); }
    std::string path(const std::string& file) const { return dir + "/" + file; }
    bool exists(const std::string& file) const { return fs::exists(path(file)); }
    std::string file(const std::string& file) const { return contents(path(file)); }
    std::string dis() const { return file(name + ".dis"); }
    // What the run showed, for a failure's message.
    std::string shown() const { return output + "\n----- log -----\n" + log; }
};

// How many times `piece` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// ---- The redo setting ----

// Every run of a case again under automatic accuracy with the first try of
// subinterval 1 rejected (the test option word "-aaflsi=1"), whatever its
// accuracy: the redone subinterval starts from the data the first try
// started from, so what a statement does is what it does without the redo.
// A run of no simulation ("simulation = no ;") simulates in this setting:
// there is no subinterval to redo without one.
const std::vector<std::string> kRedoLines = {"automatic accuracy = yes ;"};
const std::vector<std::string> kRedoWords = {"-aaflsi=1"};
const std::string kRedone = "+++>  Redoing subinterval number 1.";

// The settings a case runs in besides its own.
enum class Setting {
    plain,
    redo,       // subinterval 1 rejected once (-aaflsi=1)
    realRedo,   // and a shock the accuracy test itself rejects
    servants,   // "servants = 2 ;"
};

std::string settingName(Setting s)
{
    switch (s) {
    case Setting::plain: return "plain";
    case Setting::redo: return "redo";
    case Setting::realRedo: return "real redo";
    case Setting::servants: return "servants";
    }
    return "";
}

// The real redo of a program: its example's shock made one whose accuracy
// test fails, with the settings that test it.  toysim: subinterval 1 tried
// three times and subinterval 6 redone, in 9 subintervals; tessaly:
// subinterval 1 tried three times, in 5.
struct RealRedo {
    std::string shock;
    std::vector<std::string> lines;
};

const RealRedo* realRedoOf(const std::string& program)
{
    static const RealRedo toysim{"shock a_y = -40 -60 ;",
                                 {"automatic accuracy = yes ;", "accuracy figures = 4 ;", "accuracy percent = 100 ;",
                                  "accuracy criterion = both ;"}};
    static const RealRedo tessaly{"shock x102_dpriceimp(TRD,\"reg01\") = uniform -20 ;",
                                  {"automatic accuracy = yes ;", "accuracy percent = 95 ;"}};
    if (program == "toysim") return &toysim;
    if (program == "tessaly") return &tessaly;
    return nullptr;
}

// The servants setting.
const std::string kServantsLine = "servants = 2 ;";
// The simulation of a case that has none, run beside servants: three
// calculations, each a servant's but the first, in few passes.
const std::vector<std::string> kBriefSimulation = {"method = euler ;", "steps = 1 2 3 ;"};

// The headers of a Header Array file that tell how its run was started
// (the program, its folder, its command line, its Command file): a run
// beside servants has a Command file of a line more.
bool tellsTheStart(const std::string& header)
{
    const std::string h = header.substr(0, header.find(' '));
    return h == "PGNM" || h == "WDIR" || h == "CMDL" || h == "CMDF";
}

// The lines a first pass prints once for a run's writes and transfers.
const std::vector<std::string> kFirstPassLines = {"Transferring ", "(Written real array", "(Written integer array",
                                                  "(Written character array", "! Values of "};

// The headers a Header Array file's contents hold more than once ("" when
// none).
std::string headersTwice(const harray::testing::HeaderArrayContents& c)
{
    std::map<std::string, int> n;
    for (const std::string& h : c.headers) ++n[h];
    std::string out;
    for (const auto& [h, k] : n)
        if (k > 1) out += h + " ";
    return out;
}

// The files a run's first pass writes, the same with and without a redo:
// the Display file, the extra statements' files (named in double quotes),
// the information files and the Equations, Environment and LU files.  The rest (the Solution
// file and its companions, the updated data, the accuracy files) follow
// the steps the run took.
std::set<std::string> madeByTheFirstPass(const Outcome& o)
{
    std::set<std::string> out = {o.name + ".dis"};
    const std::string cmf = o.file(o.name + ".cmf");
    static const std::regex quoted(R"re("([^"]+)")re");
    for (auto m = std::sregex_iterator(cmf.begin(), cmf.end(), quoted); m != std::sregex_iterator(); ++m)
        out.insert((*m)[1].str());
    static const std::regex named(R"((?:closure information|condensation information|SVI|equations) file = (\S+) ;)",
                                  std::regex::icase);
    for (auto m = std::sregex_iterator(cmf.begin(), cmf.end(), named); m != std::sregex_iterator(); ++m) {
        const std::string file = (*m)[1].str();
        out.insert(file.find('.') == std::string::npos ? file + ".eq4" : file);
    }
    static const std::regex saved(R"(save (environment|LU) file (\S+) ;)", std::regex::icase);
    for (auto m = std::sregex_iterator(cmf.begin(), cmf.end(), saved); m != std::sregex_iterator(); ++m)
        out.insert((*m)[2].str() + ((*m)[1].length() == 2 ? ".lu4" : ".en4"));
    return out;
}

// A text file's lines, those that name when it was made left out.
std::string undated(const std::string& text)
{
    static const std::regex stamp(R"(\d\d:\d\d:\d\d|\d\d-[A-Z]{3}-\d{4})");
    std::string out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string line = text.substr(from, end - from);
        if (!std::regex_search(line, stamp)) out += line + "\n";
        from = end + 1;
    }
    return out;
}

// A run under the redo setting, against the same run without it: the
// subinterval was redone; no file holds a header twice; the redone
// subinterval prints none of the first pass's writes and transfers again
// (nor, under DWS, is it asked to); the Display file shows each display
// once; and every file of the first pass is the plain run's, arrays bit for
// bit.
void expectAsWithoutTheRedo(const Outcome& redo, const Outcome& plain, bool real)
{
    EXPECT_EQ(redo.exitCode, plain.exitCode) << redo.shown();
    if (redo.exitCode == 0 && has(redo.output, "+++>  Beginning subinterval number 1.")) {
        EXPECT_TRUE(has(redo.output, kRedone)) << redo.shown();
        // A real redo: subinterval 1 tried again after the forced rejection.
        if (real) {
            EXPECT_GE(occurrences(redo.output, kRedone), 2u) << redo.shown();
        }
    }
    const std::size_t at = redo.output.find(kRedone);
    if (at != std::string::npos && !has(redo.output, "DWS = yes")) {
        const std::size_t end = redo.output.find("+++>  Beginning subinterval number 2.", at);
        const std::string redone = redo.output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        for (const std::string& line : kFirstPassLines) EXPECT_FALSE(has(redone, line)) << line << "\n" << redone;
    }
    std::set<std::string> headings;
    if (redo.exists(redo.name + ".dis")) {
        std::istringstream in(redo.dis());
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("Display of ")) {
                EXPECT_TRUE(headings.insert(line).second) << line << " twice";
            }
    }
    const std::set<std::string> firstPass = madeByTheFirstPass(redo);
    for (const auto& e : fs::directory_iterator(redo.dir)) {
        if (!e.is_regular_file()) continue;
        const std::string file = e.path().filename().string();
        const auto contents = harray::testing::readHeaderArrayContents(e.path().string());
        EXPECT_EQ(headersTwice(contents), "") << file;
        if (!firstPass.contains(file) || !plain.exists(file)) continue;
        if (contents.readable) {
            EXPECT_EQ(harray::testing::differingHeaders(plain.path(file), redo.path(file)), std::vector<std::string>{})
                << file;
        } else {
            EXPECT_EQ(undated(redo.file(file)), undated(plain.file(file))) << file;
        }
    }
}

// A run beside two servants, against the same run without them: the same
// exit code; the folder holds the same files, less the servant folders a
// failed run keeps and names; and every file of both is the same, Header
// Array files header for header (but for those that tell how the run was
// started), text files line for line (but for those that tell when), the
// logs and the Command file apart.
// How many runs beside servants had their master start them.
int& servantsStarted()
{
    static int n = 0;
    return n;
}

// Whether the real array at `header` of two files holds the same values
// within round-off: the order a servant's calculation takes its sums in is
// not the serial run's (korvane's and tessaly's results move in their sixth
// figure; toysim's not at all).
bool sameWithinRoundOff(const std::string& a, const std::string& b, const std::string& header)
{
    const std::string h = header.substr(0, header.find(' '));
    const auto x = harray::testing::readLabelledRealArray(a, h);
    const auto y = harray::testing::readLabelledRealArray(b, h);
    if (!x.readable || !y.readable || x.dims != y.dims || x.values.size() != y.values.size()) return false;
    for (std::size_t i = 0; i < x.values.size(); ++i)
        if (std::abs(double(x.values[i]) - y.values[i]) > 1e-5 * std::max(1.0, std::abs(double(x.values[i]))))
            return false;
    return true;
}

void expectAsWithoutServants(const Outcome& beside, const Outcome& plain)
{
    EXPECT_EQ(beside.exitCode, plain.exitCode) << beside.shown();
    if (beside.said("[Servant to do multi-step calculation 3 started")) ++servantsStarted();
    ASSERT_FALSE(plain.kept.empty()) << "the plain run kept no copy of its folder";
    const auto names = [](const std::string& dir) {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n != ".stdin") out.insert(n);
        }
        return out;
    };
    std::set<std::string> mine = names(beside.dir);
    std::erase_if(mine, [&](const std::string& n) {
        // The servant folders a failed run keeps for inspection, named.
        if (!(n.ends_with("-ms2") || n.ends_with("-ms3")) || !fs::is_directory(beside.path(n))) return false;
        EXPECT_NE(beside.exitCode, 0) << n << " left by a complete run\n" << beside.shown();
        EXPECT_TRUE(beside.said("'" + n + "'")) << n << "\n" << beside.shown();
        return true;
    });
    EXPECT_EQ(mine, names(plain.kept)) << beside.shown();
    for (const std::string& file : mine) {
        const std::string theirs = plain.kept + "/" + file;
        if (!fs::is_regular_file(theirs) || file.ends_with(".log") || file.ends_with(".lock") ||
            file == beside.name + ".cmf")
            continue;
        const auto arrays = harray::testing::readHeaderArrayContents(beside.path(file));
        if (arrays.readable) {
            std::vector<std::string> differ = harray::testing::differingHeaders(theirs, beside.path(file));
            bool roundOff = false;
            std::erase_if(differ, [&](const std::string& h) {
                if (tellsTheStart(h)) return true;
                const bool close = sameWithinRoundOff(theirs, beside.path(file), h);
                roundOff = roundOff || close;
                return close;
            });
            // The accuracy summary counts the figures the calculations agree
            // on, which round-off may move by one.
            if (roundOff) std::erase_if(differ, [](const std::string& h) { return h.starts_with("ACS"); });
            EXPECT_EQ(differ, std::vector<std::string>{}) << file;
        } else {
            EXPECT_EQ(undated(beside.file(file)), undated(contents(theirs))) << file;
        }
    }
}

// The runs of one case, each in a folder of its own on a fresh copy of the
// program's example.  Under the redo setting each run is checked against
// the run of the same tag without it, which `plain` made before.
class Runs {
public:
    Runs(Program program, std::string folder, const Runs* plain = nullptr, Setting setting = Setting::plain)
        : program_(program), folder_(std::move(folder)), plain_(plain), setting_(plain ? setting : Setting::plain),
          simulating_(plain != nullptr && plain->simulating_)
    {
    }

    // Each run keeps a copy of its folder as it left it (a later run of the
    // case in the folder changes it): the runs beside servants are held
    // against the copies.
    void keepCopies() { copies_ = true; }
    // Every run simulates, briefly (kBriefSimulation), a case's
    // "simulation = no ;" left out (so too the runs held against them): a
    // run without a simulation starts no servant.
    void simulateAlways() { simulating_ = true; }

    // The example's Command file with `lines`: a line replaces the
    // example's statement with the same words before its "=", a line
    // "-<start>" takes out the example's statements that begin with
    // <start>, the others are added; with `replace` the lines alone.  `files` (name, bytes) are written
    // into the folder first; `words` follow the Command file's.
    Outcome run(const std::string& tag, const std::vector<std::string>& lines, bool replace = false,
                const std::vector<std::string>& words = {},
                const std::vector<std::pair<std::string, std::string>>& files = {})
    {
        const std::string dir = folder_ + "/" + tag;
        fs::remove_all(dir);
        fs::create_directories(dir);
        const ProgramFiles p = programFiles(program_);
        for (const auto& e : fs::directory_iterator(p.example))
            fs::copy_file(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::overwrite_existing);
        for (const auto& [name, bytes] : files) std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        writeCommandFile(dir, lines, replace);
        return start(dir, words);
    }

    // Another run in the folder of `earlier`, whose files stay.
    Outcome again(const Outcome& earlier, const std::vector<std::string>& lines, bool replace = false,
                  const std::vector<std::string>& words = {})
    {
        writeCommandFile(earlier.dir, lines, replace);
        return start(earlier.dir, words);
    }

    // The example as shipped, run once a case.
    const Outcome& base()
    {
        if (!base_) {
            base_ = std::make_unique<Outcome>(run("base", {}));
            EXPECT_EQ(base_->exitCode, 0) << base_->shown();
        }
        return *base_;
    }

    const std::string& folder() const { return folder_; }
    std::string example() const { return programFiles(program_).example; }
    std::string name() const { return programFiles(program_).name; }
    Program program() const { return program_; }
    // Under automatic accuracy with subinterval 1 redone (a real redo too).
    bool redo() const { return setting_ == Setting::redo || setting_ == Setting::realRedo; }
    bool realRedo() const { return setting_ == Setting::realRedo; }
    bool servants() const { return setting_ == Setting::servants; }
    // What the later runs read from the terminal.
    void answer(std::string input) { input_ = std::move(input); }

private:
    void writeCommandFile(const std::string& dir, std::vector<std::string> extra, bool replace) const
    {
        const ProgramFiles p = programFiles(program_);
        std::vector<std::string> lines;
        const RealRedo* real = realRedo() ? realRedoOf(p.name) : nullptr;
        if (!replace) {
            std::ifstream in(std::string(p.example) + "/" + p.name + ".cmf");
            for (std::string line; std::getline(in, line);) {
                // The real redo's shock is the example's: a case's own shock
                // replaces it as it replaces the example's.
                if (real != nullptr && line.rfind("shock ", 0) == 0) line = real->shock;
                lines.push_back(line);
            }
        }
        if (simulating_) extra.insert(extra.begin(), kBriefSimulation.begin(), kBriefSimulation.end());
        if (redo() || simulating_) {
            std::erase(extra, std::string("simulation = no ;"));
            const std::vector<std::string>& settings = real != nullptr ? real->lines : kRedoLines;
            extra.insert(extra.begin(), settings.begin(), settings.end());
        }
        if (servants() && std::none_of(extra.begin(), extra.end(), [](const std::string& l) {
                return l.rfind("servants", 0) == 0;
            }))
            extra.insert(extra.begin(), kServantsLine);
        const auto key = [](const std::string& line) {
            const std::size_t eq = line.find('=');
            return eq == std::string::npos ? std::string() : line.substr(0, eq);
        };
        // Only the example's own statements are replaced: a case may write
        // one statement twice.
        std::vector<bool> example(lines.size(), true);
        for (const std::string& line : extra) {
            // "-<start>": the example's statements that begin so go.
            if (line.rfind('-', 0) == 0) {
                for (std::size_t k = 0; k < lines.size(); ++k)
                    if (example[k] && lines[k].rfind(line.substr(1), 0) == 0) lines[k].clear(), example[k] = false;
                continue;
            }
            std::size_t k = 0;
            while (k < lines.size() && !(example[k] && !key(line).empty() && key(lines[k]) == key(line))) ++k;
            if (k < lines.size()) lines[k] = line, example[k] = false;
            else lines.push_back(line), example.push_back(false);
        }
        std::ofstream out(dir + "/" + p.name + ".cmf", std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) out << line << "\n";
    }

    Outcome start(const std::string& dir, const std::vector<std::string>& words)
    {
        const ProgramFiles p = programFiles(program_);
        services::testing::ProcessStart s;
        s.program = p.binary;
        s.args = {"-cmf", std::string(p.name) + ".cmf"};
        s.args.insert(s.args.end(), words.begin(), words.end());
        if (redo()) s.args.insert(s.args.end(), kRedoWords.begin(), kRedoWords.end());
        s.directory = dir;
        s.input = input_;
        // Beside servants (the setting's, or a case's own) the protocol's
        // seconds (its fixed pauses, its polls) take 10 ms, in the master
        // and in its servants.
        ::setenv("ZV_IO_FAULT", "second:10", 1);
        const auto result = services::testing::runProcess(s);
        ::unsetenv("ZV_IO_FAULT");
        Outcome o{result.exitCode, result.output, contents(dir + "/" + p.name + ".log"), dir, p.name, {}};
        // A run again in the folder of an earlier one is its own try: it is
        // checked against the plain run's try of the same count.
        const std::string key = fs::path(dir).filename().string() + "#" + std::to_string(++tries_[dir]);
        if (plain_ == nullptr) {
            if (copies_) {
                o.kept = folder_ + "/.copies/" + std::to_string(made_.size());
                fs::create_directories(o.kept);
                for (const auto& e : fs::directory_iterator(dir))
                    if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(o.kept) / e.path().filename());
                    else if (e.is_directory()) fs::create_directories(fs::path(o.kept) / e.path().filename());
            }
            made_[key] = o;
        } else if (const auto it = plain_->made_.find(key); it != plain_->made_.end()) {
            SCOPED_TRACE(settingName(setting_) + ": " + key);
            if (servants()) expectAsWithoutServants(o, it->second);
            else expectAsWithoutTheRedo(o, it->second, realRedo());
        } else {
            ADD_FAILURE() << key << ": no run of this tag without the " << settingName(setting_);
        }
        return o;
    }

    Program program_;
    std::string folder_;
    const Runs* plain_ = nullptr;
    Setting setting_ = Setting::plain;
    bool copies_ = false;
    bool simulating_ = false;
    std::string input_;
    std::unique_ptr<Outcome> base_;
    std::map<std::string, int> tries_;
    std::map<std::string, Outcome> made_;   // the plain runs, by folder and try
};

// ---- What a case checks ----

void expectEnds(const Outcome& o) { EXPECT_EQ(o.exitCode, 0) << o.shown(); }

void expectSays(const Outcome& o, const std::string& piece) { EXPECT_TRUE(o.said(piece)) << piece << "\n" << o.shown(); }

void expectSilent(const Outcome& o, const std::string& piece)
{
    EXPECT_FALSE(o.said(piece)) << piece << "\n" << o.shown();
}

// Refused with exit code 1 and its E- line.
void expectRefused(const Outcome& o, const std::string& eLine)
{
    EXPECT_EQ(o.exitCode, 1) << o.shown();
    EXPECT_TRUE(o.said(eLine)) << eLine << "\n" << o.shown();
}

// The results of a variable on the run's Solution file.
std::vector<float> results(const Outcome& o, const std::string& solution, const std::string& variable,
                           int subtotal = 0)
{
    const auto sol = standin::testing::readSolution(o.path(solution), subtotal);
    if (!sol.readable || !sol.has(variable)) {
        ADD_FAILURE() << variable << " not on " << o.path(solution) << ": " << sol.why;
        return {};
    }
    return sol[variable].values;
}

// The headers two runs' files differ in, each with a word of how (a file
// only one has differs), less the header that names the run's folder.
std::vector<std::string> differing(const Outcome& a, const Outcome& b, const std::string& file)
{
    std::vector<std::string> out = harray::testing::differingHeaders(a.path(file), b.path(file));
    std::erase_if(out, [](const std::string& h) { return h.rfind("WDIR", 0) == 0; });
    return out;
}

bool sameFloats(const std::vector<float>& a, const std::vector<float>& b, double tolerance)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(double(a[i]) - b[i]) > tolerance * std::max(1.0, std::abs(double(b[i])))) return false;
    return true;
}

std::string joinFloats(const std::vector<float>& v)
{
    std::string s;
    for (float x : v) s += std::to_string(x) + " ";
    return s;
}

// ---- The cases ----

// One row's case: the row as the table writes it, the whole-run tests that
// show its effect ("Suite.Test", or "Suite" for every test of a suite;
// "A|B" where either will do) and a body that runs what they leave out
// (either may be missing, not both).  A korvane case runs on tessaly too,
// on its own example (the two trade models share their coefficients'
// names): a statement one program carries out and the other drops fails
// there by name.
struct RowCase {
    std::string_view row;
    std::vector<std::string_view> named;
    Program program = Program::toysim;
    void (*body)(Runs&) = nullptr;
};

// The example's closure and shock, for the cases that change them.
const std::vector<std::string> kToyClosure = {"-exogenous", "-rest ", "-shock", "-subtotal"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// korvane's INCOME as a display and as a write to the terminal show it.
const std::string kIncomeShown = "Display of (all of) 'INCOME(REG)'.";
const std::string kIncomeWritten = "! Values of INCOME(REG) - an array of size 5";

// The data base (basedata.har and sets.har) synthdb writes for a variant
// of a program's base, to lay over its example's.
std::vector<std::pair<std::string, std::string>> synthBase(const Runs& r, const std::string& program,
                                                           const std::string& variant)
{
    const std::string folder = r.folder() + "/" + variant;
    fs::create_directories(folder);
    const auto made = services::testing::runProcess(
        {ZV_SYNTHDB,
         {"--program", program, "--manifest", ZV_SOURCE_DIR "/standin/manifests/" + program, "--variant", variant,
          "--out", folder},
         folder, "", "", false});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return {{"basedata.har", contents(folder + "/basedata.har")}, {"sets.har", contents(folder + "/sets.har")}};
}

// A statement's three answers to a fault that a synthdb base holds: each
// run on `base` with `common` and its own line; the stopping one is refused
// with `eLine`, the warning one ends well saying `fault` and `warning`, the
// one that does not check ends well without `fault`.
struct ThreeAnswers {
    std::vector<std::string> common;
    std::string stop, warn, off;   // the statement with each value ("" for the example's own)
    std::string fault, eLine, warning;
};

void expectThreeAnswers(Runs& r, const std::vector<std::pair<std::string, std::string>>& base, const ThreeAnswers& a)
{
    const auto lines = [&](const std::string& line) { return line.empty() ? a.common : with(a.common, {line}); };
    const Outcome stop = r.run("stop", lines(a.stop), false, {}, base);
    expectRefused(stop, a.eLine);
    expectSays(stop, a.fault);
    const Outcome warn = r.run("warn", lines(a.warn), false, {}, base);
    expectEnds(warn);
    expectSays(warn, a.fault);
    expectSays(warn, a.warning);
    const Outcome off = r.run("off", lines(a.off), false, {}, base);
    expectEnds(off);
    expectSilent(off, a.fault);
}

// The toy's result of p_y on a run's Solution file.
std::vector<float> toyPy(const Outcome& o) { return results(o, "toysim.sl4", "p_y"); }

// The level of p_x(c,r) is PRICE(c) levels of p_y(c): what the Solution
// file holds when p_y is exogenous and shocked by 1 and 4 per cent (it keeps
// the endogenous results only).
void expectPyShocked(const Outcome& o)
{
    expectEnds(o);
    const std::vector<float> px = results(o, "toysim.sl4", "p_x");
    const float c01 = 2.01f, c02 = 12.4864f;   // 1.01^2 and 1.04^3, less 1, in per cent
    EXPECT_TRUE(sameFloats(px, {c01, c02, c01, c02, c01, c02}, 1e-5)) << joinFloats(px);
}

// A run whose results (p_x and p_y) are the base run's within `tolerance`.
void expectBaseResults(Runs& r, const Outcome& o, double tolerance = 1e-5)
{
    expectEnds(o);
    for (const char* v : {"p_x", "p_y"})
        EXPECT_TRUE(sameFloats(results(o, "toysim.sl4", v), results(r.base(), "toysim.sl4", v), tolerance))
            << v << ": " << joinFloats(results(o, "toysim.sl4", v)) << " against "
            << joinFloats(results(r.base(), "toysim.sl4", v));
}

// An option of the solve: its line, and the base's results.
void expectSolveOption(Runs& r, const std::string& statement, const std::string& line)
{
    const Outcome o = r.run("option", {statement});
    expectBaseResults(r, o);
    expectSays(o, line);
    expectSilent(r.base(), line);
}

// toynewton's closure: the example's, with the Newton variable exogenous
// (its shock is the correction), and no subtotal, which Newton's method
// refuses.
const std::vector<std::string> kNewtonClosure = {"-exogenous", "-subtotal", "exogenous a_y $del_Newton ;"};

// The Newton correction steps a run did.
std::size_t newtonCorrections(const Outcome& o)
{
    const std::string step = "---> Beginning Newton correction step number";
    std::size_t n = 0;
    for (std::size_t at = o.output.find(step); at != std::string::npos; at = o.output.find(step, at + 1)) ++n;
    return n;
}

const std::vector<RowCase>& rowCases()
{
    static const std::vector<RowCase> cases = {
        {"equations file = * ;", {"ToyReuse.GivesTheEarlierRunsResults"}, Program::korvane, [](Runs& r) {
             // The Equations file of the run's first pass; the run's results
             // are those without it.
             const Outcome o = r.run("eqs", {"equations file = eqs ;"});
             expectEnds(o);
             EXPECT_TRUE(o.exists("eqs.eq4"));
             const auto mine = standin::testing::readSolution(o.path(o.name + ".sl4"));
             const auto base = standin::testing::readSolution(r.base().path(r.base().name + ".sl4"));
             EXPECT_TRUE(mine.readable && base.readable && sameFloats(mine.all, base.all, 1e-5)) << mine.why;
         }},
        {"solution file = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("named", {"solution file = other ;"});
             expectEnds(o);
             EXPECT_TRUE(o.exists("other.sl4") && o.exists("other.slc")) << o.shown();
             EXPECT_FALSE(o.exists("toysim.sl4"));
             EXPECT_EQ(results(o, "other.sl4", "p_y"), toyPy(r.base()));
         }},
        // An exogenous variable's result is its shock.
        {"exogenous ... ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("exo", with(kToyClosure, {"exogenous p_y ;", "rest endogenous ;",
                                                                "shock p_y = 1 4 ;"}));
             expectPyShocked(o);
             EXPECT_EQ(results(o, "toysim.sl4", "a_y").size(), 2u);
         }},
        {"endogenous ... ;", {}, Program::toysim, [](Runs& r) {
             // p_y and a_y exogenous, then a_y endogenous again: the closure of
             // the case above, a_y's result no shock.
             const Outcome o = r.run("endo", with(kToyClosure, {"exogenous p_y a_y ;", "endogenous a_y ;",
                                                                 "rest endogenous ;", "shock p_y = 1 4 ;"}));
             expectPyShocked(o);
             const std::vector<float> ay = results(o, "toysim.sl4", "a_y");
             ASSERT_EQ(ay.size(), 2u);
             EXPECT_NE(ay[0], 0.0f);
         }},
        {"rest exogenous|endogenous ;", {}, Program::toysim, [](Runs& r) {
             // The example's closure said the other way round: the same results.
             expectBaseResults(r, r.run("rest", with(kToyClosure, {"endogenous p_x p_y ;", "rest exogenous ;",
                                                                    "shock a_y = 1 4 ;"})));
         }},
        {"use environment|lu|equations|slc|bcv file * ;",
         {"ToyReuse.GivesTheEarlierRunsResults", "ToyReuseStops.LeaveTheEarlierRunsFilesAsTheyWere",
          "ToyLuFile.UsingItGivesTheSavingRunsResults"},
         Program::toysim, [](Runs& r) {
             // The named tests reuse Equations, SLC and LU files; here the
             // closure of an Environment file, and an LU file alone.
             const Outcome saving = r.run("use", {"save environment file env ;", "save LU file tslu ;"});
             expectEnds(saving);
             const Outcome environment = r.again(saving, {"-exogenous", "-rest ", "solution file = second ;",
                                                          "use environment file env ;"});
             expectEnds(environment);
             EXPECT_TRUE(sameFloats(results(environment, "second.sl4", "p_y"), toyPy(saving), 1e-6));
             const Outcome lu = r.again(saving, {"-exogenous", "-rest ", "solution file = second ;",
                                                 "use lu file tslu ;"});
             expectRefused(lu, "(E-Cannot use LU file)");
             expectSays(lu, "Cannot use LU file here. Can only take closure from it.");
         }},
        {"take closure from environment|lu|solution file * ;", {}, Program::toysim, [](Runs& r) {
             // The closure one run saved (and its Solution file holds), taken by
             // the next in place of its closure statements.
             const Outcome saving = r.run("take", {"save environment file env ;", "save LU file tslu ;"});
             expectEnds(saving);
             for (const char* from : {"environment file env", "lu file tslu", "solution file toysim"}) {
                 const Outcome taking = r.again(saving, {"-exogenous", "-rest ", "solution file = second ;",
                                                         std::string("take closure from ") + from + " ;"});
                 expectEnds(taking);
                 for (const char* v : {"p_x", "p_y"})
                     EXPECT_TRUE(sameFloats(results(taking, "second.sl4", v), results(saving, "toysim.sl4", v), 1e-6))
                         << from << " " << v;
             }
             const Outcome both = r.again(saving, {"-rest ", "solution file = second ;",
                                                   "take closure from environment file env ;"});
             expectRefused(both, "(E-Error in command file input)");
             expectSays(both, "'exogenous...' 'endogenous...' 'swap...'");
         }},
        {"modify closure from environment|lu|solution file * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome saving = r.run("modify", {"save environment file env ;"});
             expectEnds(saving);
             const Outcome o = r.again(saving, with(kToyClosure, {"modify closure from environment file env ;",
                                                                  "swap a_y = p_y ;", "shock p_y = 1 4 ;"}));
             expectPyShocked(o);
         }},
        {"swap ... ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("swap", with(kToyClosure, {"exogenous a_y ;", "rest endogenous ;",
                                                                 "swap a_y = p_y ;", "shock p_y = 1 4 ;"}));
             expectPyShocked(o);
             // Before the closure gives a_y its status the swap has nothing to swap.
             const Outcome early = r.run("early", with(kToyClosure, {"swap a_y = p_y ;", "exogenous a_y ;",
                                                                      "rest endogenous ;", "shock p_y = 1 4 ;"}));
             expectRefused(early, "(E-Swap failed)");
         }},
        {"cumulatively-retained endogenous ... ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("retained", {"cumulatively-retained endogenous p_y ;"});
             expectEnds(o);
             const auto sol = standin::testing::readSolution(o.path("toysim.sl4"));
             ASSERT_TRUE(sol.readable) << sol.why;
             EXPECT_EQ(sol["p_y"].values, toyPy(r.base()));
             EXPECT_TRUE(sol["p_x"].components.empty()) << joinFloats(sol["p_x"].values);
             EXPECT_EQ(standin::testing::readSolution(r.base().path("toysim.sl4"))["p_x"].components.size(), 6u);
         }},
        {"shock ... ;", {}, Program::toysim, [](Runs& r) {
             // Half the example's shock: about half its results.
             const Outcome o = r.run("shock", {"shock a_y = 0.5 2 ;"});
             expectEnds(o);
             const std::vector<float> half = toyPy(o), whole = toyPy(r.base());
             ASSERT_EQ(half.size(), 2u);
             ASSERT_EQ(whole.size(), 2u);
             for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(half[k], whole[k] / 2, 0.05 * std::abs(whole[k])) << k;
         }},
        {"Harwell parameter = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("harwell", {"Harwell parameter = 5 ;"});
             expectBaseResults(r, o);
             expectSays(o, "%%WARNING:  value of U must be between 0.01 and one.");
             expectSays(o, "(Value of Harwell parameter U to be used is  1.0000000.)");
             expectSays(r.base(), "(Value of Harwell parameter U to be used is  0.10000000.)");
         }},
        {"save environment|LU file * ;",
         {"ToyLuFile.UsingItGivesTheSavingRunsResults", "FirstStepMatrix.IsTheLeftHandSideTheJohansenRunFactorised"}},
        {"verbal description = ... ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("verbal", {"verbal description = the words of this case ;"});
             expectEnds(o);
             EXPECT_TRUE(has(o.file("toysim.sl4"), "the words of this case"));
         }},
        {"method = johansen|euler|midpoint|GRAGG|newton ;", {"ToysimRegimes.NewtonsMethodNeedsTheNewtonVariable"},
         Program::toysim, [](Runs& r) {
             // Johansen's one linear solve (held as one Euler step) misses the
             // curvature the others extrapolate away; those agree.
             const Outcome o = r.run("johansen", {"method = johansen ;", "steps = 1 ;"});
             expectEnds(o);
             expectSays(o, "[Solution method is euler. Steps = 1.]");
             EXPECT_FALSE(sameFloats(toyPy(o), toyPy(r.base()), 1e-3));
             for (const auto& [method, word] : {std::pair{"midpoint", "midpt"}, std::pair{"gragg", "gragg"}}) {
                 const Outcome m = r.run(method, {std::string("method = ") + method + " ;"});
                 expectEnds(m);
                 expectSays(m, std::string("[Solution method is ") + word + ". Steps = 2,4,6.]");
                 EXPECT_TRUE(sameFloats(toyPy(m), toyPy(r.base()), 1e-4)) << method;
             }
         }},
        {"steps = ... ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("steps", {"steps = 3 ;"});
             expectEnds(o);
             EXPECT_NE(toyPy(o), toyPy(r.base()));
             expectRefused(r.run("decreasing", {"steps = 6 4 2 ;"}), "(E-Step numbers not in increasing order)");
             expectRefused(r.run("twice", {"steps = 2 4 6 ;", "steps = 2 ;"}), "(E-Two 'STEPS =' statements)");
             expectRefused(r.run("none", {"-steps"}), "(E-Number of steps not specified)");
         }},
        {"SSL = NONE|all|last ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("ssl", {"SSL = all ;"});
             expectEnds(o);
             const std::string sl4 = o.file("toysim.sl4");
             for (int k : {2, 4, 6})
                 EXPECT_TRUE(has(sl4, "Results from the " + std::to_string(k) + "-step solution")) << k;
             EXPECT_FALSE(has(r.base().file("toysim.sl4"), "Results from the 2-step solution"));
             expectRefused(r.run("subintervals", {"SSL = all ;", "subintervals = 2 ;"}),
                           "(E-SSL/SUP incompatible with more than one subinterval)");
         }},
        {"SUP = NONE|all|last ;", {}, Program::toysim, [](Runs& r) {
             const Outcome all = r.run("all", {"SUP = all ;"});
             expectEnds(all);
             for (const char* f : {"basedata-upd.ud5", "basedata-upd.ud6", "basedata-upd.ud7"})
                 EXPECT_TRUE(all.exists(f)) << f;
             const Outcome last = r.run("last", {"SUP = last ;"});
             expectEnds(last);
             EXPECT_TRUE(last.exists("basedata-upd.ud7"));
             EXPECT_FALSE(last.exists("basedata-upd.ud5"));
             EXPECT_FALSE(r.base().exists("basedata-upd.ud7"));
             expectRefused(r.run("subintervals", {"SUP = all ;", "subintervals = 2 ;"}),
                           "(E-SSL/SUP incompatible with more than one subinterval)");
         }},
        {"display file|width|length|decimals = * ;", {}, Program::korvane, [](Runs& r) {
             const std::vector<std::string> shows = {"simulation = no ;", "xdisplay VDPA ;"};
             const Outcome named = r.run("named", with(shows, {"display file = shown.dis ;"}));
             expectEnds(named);
             EXPECT_TRUE(has(named.file("shown.dis"), "VDPA")) << named.file("shown.dis");
             EXPECT_FALSE(named.exists(named.name + ".dis"));
             const Outcome plain = r.run("plain", shows);
             const Outcome set = r.run("set", with(shows, {"display width = 200 ;", "display length = 20 ;",
                                                           "display decimals = 0 ;"}));
             expectEnds(set);
             EXPECT_NE(plain.dis(), set.dis());
             const Outcome narrow = r.run("narrow", with(shows, {"display width = 10 ;"}));
             expectRefused(narrow, "(E-Unexpected input in non-recovery mode)");
             expectSays(narrow, "%% Display width must be between 70 and 200.");
         }},
        {"extrapolation accuracy file = yes|NO ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("xac", {"extrapolation accuracy file = yes ;"});
             expectEnds(o);
             EXPECT_TRUE(has(o.file("toysim.xac"), "p_y")) << o.file("toysim.xac");
             EXPECT_FALSE(r.base().exists("toysim.xac"));
             if (r.redo()) {
                 // Cut back at each redo: each subinterval the run took once.
                 const std::string xac = o.file("toysim.xac");
                 const std::size_t subintervals = occurrences(o.output, "+++>  Beginning subinterval number ");
                 EXPECT_GE(subintervals, 3u) << o.output;
                 for (std::size_t k = 1; k <= subintervals; ++k)
                     EXPECT_EQ(occurrences(xac, "RESULTS for SUBINTERVAL number " + std::to_string(k) + "."), 1u) << xac;
                 EXPECT_EQ(occurrences(xac, "-->  Variable p_y"), subintervals) << xac;
                 return;   // automatic accuracy refuses Johansen's method
             }
             const Outcome johansen = r.run("johansen", {"extrapolation accuracy file = yes ;", "method = johansen ;",
                                                         "steps = 1 ;"});
             expectEnds(johansen);
             EXPECT_FALSE(johansen.exists("toysim.xac"));
         }},
        {"file * = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("file", {"file BASEDATA = other.har ;"}, false, {},
                                     {{"other.har", contents(r.example() + "/basedata.har")}});
             expectBaseResults(r, o);
             const Outcome missing = r.run("missing", {"file BASEDATA = nothere.har ;"});
             expectRefused(missing, "(E-File not opened)");
             expectSays(missing, "%% UNABLE TO OPEN EXISTING FILE 'nothere.har'.");
         }},
        {"updated file|terminal|formula ... ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("updated", {"updated file BASEDATA = newbase.har ;",
                                                 "updated terminal data = newterm.txt ;"});
             expectEnds(o);
             EXPECT_TRUE(o.exists("newbase.har") && o.exists("newterm.txt"));
             EXPECT_FALSE(o.exists("basedata-upd.har") || o.exists("toysim-term.txt"));
             EXPECT_TRUE(harray::testing::differingHeaders(o.path("newbase.har"), r.base().path("basedata-upd.har"))
                             .empty());
         }},
        {"intermediate file|extra * = * ;", {"KorvaneWorkFiles.AFolderOfIntermediateFilesIsClearedBeforeTheRunsFirstFileThere"},
         Program::toysim, [](Runs& r) {
             if (r.redo()) {
                 // Under automatic accuracy (which refuses SUP) the versions
                 // between subintervals take the base named, and go at the end.
                 const Outcome o = r.run("between", {"intermediate file BASEDATA = iv ;"});
                 expectEnds(o);
                 expectSays(o, "'iv.ud8'");
                 expectSays(o, "'iv.ud9'");
                 expectSilent(o, "'basedata-upd.ud8'");
                 for (const char* f : {"iv.ud8", "iv.ud9"}) EXPECT_FALSE(o.exists(f)) << f;
                 return;
             }
             // The calculations' own updated data, kept by SUP, take the base named.
             const Outcome o = r.run("named", {"SUP = all ;", "intermediate file BASEDATA = iv ;"});
             expectEnds(o);
             for (const char* f : {"iv.ud5", "iv.ud6", "iv.ud7"}) EXPECT_TRUE(o.exists(f)) << f;
             EXPECT_FALSE(o.exists("basedata-upd.ud5"));
             const Outcome between = r.run("between", {"intermediate file BASEDATA = iv ;"});
             expectEnds(between);
         }},
        {"model = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("model", {"model = longmodelname ;"});
             expectEnds(o);
             expectSays(o, "(Model is 'longmode'.");
         }},
        {"version = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("version", {"version = 7 ;"});
             expectEnds(o);
             expectSays(o, "Version number is 7.)");
         }},
        {"identifier = ... ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("identifier", {"identifier = a plain identifier of this case ;"});
             expectEnds(o);
             expectSays(o, "(Model identifier is 'a plain identifier of this case'.)");
             // 70 characters: the first 60 kept, without a message.
             const std::string sixty = "abcdefghij bcdefghijk cdefghijkl defghijklm efghijklmn fghij";
             const Outcome cut = r.run("cut", {"identifier = " + sixty + "klmno ghij ;"});
             expectEnds(cut);
             expectSays(cut, "'" + sixty + "'.)");
             expectSilent(cut, "'" + sixty + "k");
         }},
        {"XAC-retained ... ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("xac", {"extrapolation accuracy file = yes ;", "XAC-retained p_y ;"});
             expectEnds(o);
             const std::string xac = o.file("toysim.xac");
             EXPECT_TRUE(has(xac, "p_y")) << xac;
             EXPECT_FALSE(has(xac, "p_x")) << xac;
         }},
        {"log file|only = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("only", {"-log file", "log only = only.log ;"});
             expectEnds(o);
             // The terminal has the start, up to the statement, and the last lines.
             const std::string log = o.file("only.log");
             const std::string pass = "--->  Beginning pass number 1 of 2-pass calculation.";
             EXPECT_TRUE(has(log, pass)) << log;
             EXPECT_FALSE(has(o.output, pass)) << o.output;
             EXPECT_TRUE(has(o.output, "(Writing output to log file only.)")) << o.output;
             const Outcome named = r.run("named", {"log file = named.log ;"});
             EXPECT_TRUE(has(named.file("named.log"), "(The program has completed without error.)"));
             EXPECT_TRUE(has(named.output, pass));
             const Outcome derived = r.run("derived", {"log file = yes ;"});
             EXPECT_TRUE(has(derived.file("toysim.log"), "(The program has completed without error.)"));
         }},
        {"simulation = YES|no|analyse-closure|policy-closure-analyse ;",
         {"ToyClosureAnalysis.SkipsTheSubmatricesAndEndsWithTheClosureOnTheSolutionFile",
          "ToyClosureAnalysis.PolicyClosureAnalysisStartsFromABaseAnalysis"},
         Program::toysim, [](Runs& r) {
             const Outcome o = r.run("data", {"simulation = no ;"});
             expectEnds(o);
             EXPECT_FALSE(o.exists("toysim.sl4"));
             EXPECT_FALSE(o.exists("basedata-upd.har"));
         }},
        {"CPU = yes|NO ;", {"ToyRun.CpuReportsEachPassOnceAndTheTotalOnce", "DarnishMicroRun.CpuOptionReportsEachPassOnce"}},
        {"EAA = yes|NO ;", {"ToyRun.StatementPassEchoesOnlyWithEchoAllActivity"}, Program::ombrel, [](Runs& r) {
             // A data program echoes its reads and formulas only when asked.
             const std::string read = "Reading 'EVOA'";
             expectSilent(r.base(), read);
             const Outcome o = r.run("eaa", {"EAA = yes ;"});
             expectEnds(o);
             const std::size_t pass = o.output.find("--->  Beginning the reads, formulas (etc).");
             ASSERT_NE(pass, std::string::npos) << o.output;
             EXPECT_NE(o.output.find(read, pass), std::string::npos) << o.output;
         }},
        {"NRP = yes|NO ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("nrp", {"NRP = yes ;"});
             expectBaseResults(r, o);
             const std::string reuse = "(Calculating the LU decomposition reusing pivots.)";
             expectSilent(o, reuse);
             expectSays(r.base(), reuse);
         }},
        {"NEQ = yes|NO ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("neq", {"NEQ = yes ;"});
             expectEnds(o);
             EXPECT_FALSE(o.exists("toysim.sl4"));
         }},
        {"NDS = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             const Outcome shown = r.run("shown", {"simulation = no ;", "xdisplay INCOME ;"});
             expectEnds(shown);
             EXPECT_TRUE(has(shown.dis(), kIncomeShown)) << shown.dis();
             const Outcome none = r.run("none", {"simulation = no ;", "xdisplay INCOME ;", "NDS = yes ;"});
             expectEnds(none);
             EXPECT_FALSE(has(none.dis(), kIncomeShown));
         }},
        {"NWR = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             // A write to the terminal and one to a file of its own.
             const std::vector<std::string> writes = {"simulation = no ;", "xwrite INCOME to terminal ;",
                                                      "xfile (new) XOUT \"xout.har\" ;",
                                                      "xwrite INCOME to file XOUT header \"XINC\" ;"};
             const Outcome written = r.run("written", writes);
             expectEnds(written);
             EXPECT_TRUE(has(written.output, kIncomeWritten)) << written.output;
             EXPECT_TRUE(harray::testing::readHeaderArrayContents(written.path("xout.har")).has("XINC"));
             const Outcome none = r.run("none", with(writes, {"NWR = yes ;"}));
             expectEnds(none);
             EXPECT_FALSE(has(none.output, kIncomeWritten)) << none.output;
             EXPECT_FALSE(none.exists("xout.har"));
         }},
        {"NUD = yes|NO ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("nud", {"NUD = yes ;"});
             expectBaseResults(r, o);
             EXPECT_FALSE(o.exists("basedata-upd.har"));
             EXPECT_TRUE(r.base().exists("basedata-upd.har"));
         }},
        {"NIR = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             // Unrefined, the results move in their last figures (korvane's
             // in the fifth, tessaly's in the fourth); a run again without the
             // statement gives the example's to the bit.
             const Outcome o = r.run("nir", {"NIR = yes ;"});
             expectEnds(o);
             expectSays(o, "(Not doing iterative refinement of solutions.)");
             const auto unrefined = standin::testing::readSolution(o.path(o.name + ".sl4"));
             const auto refined = standin::testing::readSolution(r.base().path(r.base().name + ".sl4"));
             ASSERT_TRUE(unrefined.readable && refined.readable) << unrefined.why << refined.why;
             EXPECT_NE(unrefined.all, refined.all);
             EXPECT_TRUE(sameFloats(unrefined.all, refined.all, r.program() == Program::korvane ? 1e-4 : 1e-3));
             EXPECT_TRUE(differing(r.run("again", {}), r.base(), r.name() + ".sl4").empty());
         }},
        {"IZ1 = yes|NO ;", {"KorvaneZeroCoefficients.StepOneKeepsThemOnlyUnderIz1No"}},
        {"KZ2 = yes|NO ;", {"KorvaneZeroCoefficients.StepOneKeepsThemOnlyUnderIz1No"}},
        {"DWS = yes|NO ;", {"KorvaneDisplaysAtAllSteps.YesDoesThemOnEveryPassAndNoOnTheFirst"}},
        {"RQF = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome loose = r.run("loose", {"extrapolation accuracy file = yes ;", "RQF = 1 ;"});
             const Outcome strict = r.run("strict", {"extrapolation accuracy file = yes ;", "RQF = 7 ;"});
             expectEnds(loose);
             expectEnds(strict);
             // p_x(c01,r01) agrees on 5 figures: accurate at 1 required, not at 7.
             EXPECT_TRUE(has(loose.file("toysim.xac"), "0.201000E+01 XRA 5 L6")) << loose.file("toysim.xac");
             EXPECT_TRUE(has(strict.file("toysim.xac"), "0.201000E+01 CX  5 L6")) << strict.file("toysim.xac");
             // The codes of the file's table, XRA among them (and no code of
             // two calculations' agreement).
             for (const char* code : {"XMA", "XRA", "C0 ", "FC0", "CX ", "FCX"})
                 EXPECT_TRUE(has(loose.file("toysim.xac"), std::string("\n  ") + code)) << code;
             for (const char* code : {"EMA", "ERA"}) EXPECT_FALSE(has(loose.file("toysim.xac"), code)) << code;
         }},
        {"TWC = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             const Outcome rows = r.run("rows", {"simulation = no ;", "xwrite VDPA to terminal ;"});
             const Outcome columns = r.run("columns", {"simulation = no ;", "xwrite VDPA to terminal ;", "TWC = yes ;"});
             expectEnds(rows);
             expectEnds(columns);
             EXPECT_TRUE(has(rows.output, "7 5  real row_order;")) << rows.output;
             EXPECT_TRUE(has(columns.output, "7 5  real col_order;")) << columns.output;
         }},
        {"NWE = yes|NO ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("nwe", {"NWE = yes ;"});
             expectBaseResults(r, o);
             // The toy's equations are solved accurately: there is no warning to
             // leave out, and the statement is seen by its line alone.
             expectSays(o, "(Not warning how well equations are solved.)");
         }},
        {"subintervals = * ;", {"KorvaneSubintervals.TheSecondStartsFromTheFirstsUpdatedValues",
                                "TessalySubintervals.TheSecondStartsFromTheFirstsUpdatedValues"}},
        // Read only where the program cannot find its own binary's folder,
        // which on Linux it always can: the run is the run without it.
        {"Auxiliary files = * ;", {}, Program::toysim, [](Runs& r) {
             expectBaseResults(r, r.run("aux", {"Auxiliary files = nothere ;"}), 0);
         }},
        {"BCV file = * ;", {}, Program::toysim, [](Runs& r) {
             expectRefused(r.run("bcv", {"BCV file = old ;"}), "(E-BCV files no longer produced)");
         }},
        {"NSC = yes|NO ;", {}, Program::toysim, [](Runs& r) {
             expectRefused(r.run("nsc", {"NSC = yes ;"}), "(E-NSC/NSE statements no longer available)");
         }},
        {"DPN = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             const std::vector<std::string> shows = {"simulation = no ;", "xdisplay INCOME ;", "xdisplay VKB ;"};
             const Outcome needed = r.run("needed", shows);
             const Outcome each = r.run("each", with(shows, {"DPN = no ;"}));
             expectEnds(needed);
             expectEnds(each);
             // A page for each coefficient, two of them beside korvane's
             // model's own display of GDP, which comes first; with pages when
             // needed the few lines fit on the first.
             const std::size_t model = r.program() == Program::korvane ? 1 : 0;
             EXPECT_EQ(occurrences(needed.dis(), "\nPage "), model) << needed.dis();
             EXPECT_GE(occurrences(each.dis(), "\nPage "), model + 2) << each.dis();
         }},
        {"D1C = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             const Outcome row = r.run("row", {"simulation = no ;", "xdisplay INCOME ;"});
             const Outcome column = r.run("column", {"simulation = no ;", "xdisplay INCOME ;", "D1C = yes ;"});
             expectEnds(row);
             expectEnds(column);
             // INCOME's five regions across one line, or down one column.
             const std::string across = "reg01        reg02        reg03        reg04        reg05";
             const std::string down = "   5 reg05         507.000000";
             EXPECT_TRUE(has(row.dis(), across)) << row.dis();
             EXPECT_FALSE(has(row.dis(), down));
             EXPECT_TRUE(has(column.dis(), down)) << column.dis();
             EXPECT_FALSE(has(column.dis(), across));
         }},
        {"DOI = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             // EVFA's rows of a region repeat one another.
             const Outcome plain = r.run("plain", {"simulation = no ;", "xdisplay EVFA ;"});
             const Outcome all = r.run("all", {"simulation = no ;", "xdisplay EVFA ;", "DOI = yes ;"});
             expectEnds(plain);
             expectEnds(all);
             const std::string identical = "ROWS ARE IDENTICAL WITH ROW";
             EXPECT_TRUE(has(plain.dis(), identical)) << plain.dis();
             EXPECT_FALSE(has(all.dis(), identical)) << all.dis();
         }},
        {"NEL = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             // A text file and the terminal, each row_order: the element labels'
             // lines ("!%2= reg01 ...") go.
             const std::vector<std::string> text = {"simulation = no ;", "xfile (new,text) OUT \"vdpa.txt\" ;",
                                                    "xwrite VDPA to file OUT ;", "xwrite VDPA to terminal ;"};
             const Outcome labelled = r.run("labelled", text);
             const Outcome bare = r.run("bare", with(text, {"NEL = yes ;"}));
             expectEnds(labelled);
             expectEnds(bare);
             EXPECT_TRUE(has(labelled.file("vdpa.txt"), "!%2= reg01")) << labelled.file("vdpa.txt");
             EXPECT_TRUE(has(labelled.output, "!%2= reg01"));
             EXPECT_FALSE(has(bare.file("vdpa.txt"), "!%")) << bare.file("vdpa.txt");
             EXPECT_FALSE(has(bare.output, "!%"));
             EXPECT_TRUE(has(bare.file("vdpa.txt"), "7 5  real row_order;")) << bare.file("vdpa.txt");
         }},
        {"NSE = yes|NO ;", {}, Program::toysim, [](Runs& r) {
             expectRefused(r.run("nse", {"NSE = yes ;"}), "(E-NSC/NSE statements no longer available)");
         }},
        {"M28 = yes|NO ;", {"ToySolverChoice.StatementsChooseTheSolverAndTheTranspose"}, Program::toysim,
         [](Runs& r) { expectSolveOption(r, "M28 = yes ;", "(Using MA28 routines (rather than MA48).)"); }},
        {"xwrite ... ;", {"DarnishMicroRun.CommandFileWritesToTheTerminal",
                          "KorvaneStagedOutputs.AnExtraNewFileKeepsTheUpdatedTerminalData"}},
        {"xdisplay ... ;", {}, Program::korvane, [](Runs& r) {
             const Outcome o = r.run("display", {"simulation = no ;", "xdisplay INCOME ;"});
             expectEnds(o);
             EXPECT_TRUE(has(o.dis(), kIncomeShown)) << o.dis();
             EXPECT_FALSE(has(r.run("plain", {"simulation = no ;"}).dis(), kIncomeShown));
         }},
        {"xfile ... ;", {"KorvaneStagedOutputs.AnExtraNewFileKeepsTheUpdatedTerminalData"}},
        {"xset ... ;", {"DarnishStatements.SetExpressionsRun"}},
        {"xsubset ... ;", {}, Program::darnish, [](Runs& r) {
             // A subset the sets do not bear out is refused; one they do is taken.
             const Outcome taken = r.run("taken", {"xset XA (reg01) ;", "xsubset XA is subset of REG ;"});
             expectEnds(taken);
             const Outcome refused = r.run("refused", {"xset XB (nothere) ;", "xsubset XB is subset of REG ;"});
             expectRefused(refused, "(E-Subset declaration not satisfied)");
         }},
        {"NAS = yes|NO ;", {}, Program::tessaly, [](Runs& r) {
             // synthdb's base that breaks the assertion at line 207.
             const auto base = synthBase(r, "tessaly", "widen-DEM");
             const std::string fails = "Assertion at line number 207 does not hold.";
             const Outcome checked = r.run("checked", {"simulation = no ;"}, false, {}, base);
             expectRefused(checked, "E-Assertion does not hold");
             const Outcome o = r.run("nas", {"simulation = no ;", "NAS = yes ;"}, false, {}, base);
             expectEnds(o);
             expectSays(o, "(Doing no assertions.)");
             expectSilent(o, fails);
         }},
        {"NWT = yes|NO ;", {"ToysimRegimes.NewtonsMethodNeedsTheNewtonVariable"}, Program::toynewton,
         [](Runs& r) {
             // Euler's method asks at each step for the corrections: two of them,
             // or none.
             const std::vector<std::string> nwt = with(kNewtonClosure, {"NWT = yes ;", "steps = 1 ;"});
             r.answer("c\n2\n");
             const Outcome two = r.run("two", nwt);
             expectEnds(two);
             expectSays(two, "(Using Newtons method.)");
             expectSays(two, "How many (if any) subsequent Newton corrections do you want?");
             EXPECT_EQ(newtonCorrections(two), 2u) << two.shown();
             r.answer("u\n0\n");
             const Outcome none = r.run("none", nwt);
             expectEnds(none);
             EXPECT_EQ(newtonCorrections(none), 0u) << none.shown();
             // Johansen's method is one Euler step, and takes them; the
             // midpoint and Gragg methods are refused.
             r.answer("c\n2\n");
             const Outcome johansen = r.run("johansen", with(nwt, {"method = johansen ;"}));
             expectEnds(johansen);
             expectSays(johansen, "[Solution method is euler. Steps = 1.]");
             EXPECT_EQ(newtonCorrections(johansen), 2u) << johansen.shown();
             for (const char* method : {"midpoint", "gragg"})
                 expectRefused(r.run(method, with(nwt, {std::string("method = ") + method + " ;"})),
                               "(E - Newton solution needs Euler method)");
             expectRefused(r.run("newton", with(nwt, {"method = newton ;"})), "(E-NWT not needed with method=newton)");
         }},
        {"SUI = yes|NO ;", {"ToysimRegimes.ThePostSimulationJobWritesTheUdcAndAvcFiles"}},
        {"automatic accuracy = yes|NO ;", {"ToysimRegimes.AutomaticAccuracyRedoesSubintervalOneThenAcceptsIt"}},
        {"accuracy figures|percent|criterion = * ;", {}, Program::toysim, [](Runs& r) {
             // A shock large enough that six figures everywhere need shorter
             // subintervals, one figure on a tenth of the results none.
             const std::vector<std::string> automatic = {"automatic accuracy = yes ;", "-subtotal",
                                                         "shock a_y = 20 40 ;"};
             const Outcome loose = r.run("loose", with(automatic, {"accuracy figures = 1 ;", "accuracy percent = 10 ;"}));
             const Outcome strict = r.run("strict", with(automatic, {"accuracy figures = 6 ;", "accuracy percent = 100 ;",
                                                                     "accuracy criterion = both ;"}));
             expectSays(strict, "(Accuracy criterion is both DATA and the SOLUTION.)");
             expectEnds(loose);
             expectEnds(strict);
             expectSays(strict, "Redoing subinterval");
             expectSilent(loose, "Redoing subinterval");
         }},
        {"minimum subinterval length|fails = * ;", {"ToysimRegimes.InsufficientAccuracyAtTheMinimumLengthStopsTheRun"},
         Program::toysim, [](Runs& r) {
             // The named test's shock, which subintervals of 0.1 cannot follow,
             // carried on to the end.
             const Outcome o = r.run("continue", {"-subtotal", "shock a_y = -99 -99 ;", "automatic accuracy = yes ;",
                                                  "minimum subinterval length = 0.1 ;",
                                                  "minimum subinterval fails = continue ;"});
             expectRefused(o, "(E-Accuracy too low)");
             expectSays(o, "(Will CONTINUE if minimum subinterval length fails.)");
             expectSilent(o, "(E-Insufficient accuracy)");
             expectSays(o, "(Its files have their new names: each was written whole before the run failed.)");
             EXPECT_EQ(results(o, "toysim.sl4", "p_y").size(), 2u);
         }},
        {"range test updated|initial values = updated|extrapolated|BOTH|no|YES|warn ;",
         {"ToyFailedRun.UpdatedValueOutOfRangeDeletesWhatTheRunBegan"}, Program::tessaly, [](Runs& r) {
             // synthdb's base with a value below its range check's bound: without
             // the statement a warning, with "yes" the stop.
             const ThreeAnswers answers{{"simulation = no ;"}, "range test initial values = yes ;", "",
                                        "range test initial values = no ;",
                                        "%% Test that initial values of VDGA GE 0.0 fails since", "(E-Coeff out of range)",
                                        "%%WARNING. There have been 1 range-check warnings."};
             expectThreeAnswers(r, synthBase(r, "tessaly", "range-fail"), answers);
             expectSays(r.run("said", {"simulation = no ;"}), "(Range test of initial values will produce warnings.)");
         }},
        {"scale equations = yes|NO ;", {"ToyLuFile.AScaledFileScalesARunThatDidNotAsk"}, Program::toysim,
         [](Runs& r) { expectSolveOption(r, "scale equations = yes ;", "(The equations will be scaled before solving.)"); }},
        {"statements to shock variable with none exogenous are ok = yes|NO ;", {}, Program::toysim, [](Runs& r) {
             const std::vector<std::string> none = {"shock p_y = uniform 1 ;"};
             const Outcome refused = r.run("refused", none);
             expectRefused(refused, "(E-Unexpected input in non-recovery mode)");
             expectSays(refused, "No components of 'p_y' are exogenous.");
             expectBaseResults(r, r.run("ok", with(none, {"statements to shock variable with none exogenous are ok = yes ;"})));
             const Outcome list = r.run("list", {"statements to shock variable with none exogenous are ok = yes ;",
                                                 "shock p_y = 1 2 ;"});
             EXPECT_EQ(list.exitCode, 1);
             expectSays(list, "Expected to find 0 shock values for 'p_y', but found at least 1.");
         }},
        {"debug options = ... ;", {"OptionTable.RowsEndAsTheirSwitchSays"}},
        {"levels results = YES|no ;", {}, Program::toysim, [](Runs& r) {
             // The levels' arrays go; nothing else changes.
             const Outcome o = r.run("nolevels", {"levels results = no ;"});
             expectEnds(o);
             const std::vector<std::string> gone = differing(o, r.base(), "toysim.sl4");
             EXPECT_FALSE(gone.empty());
             const auto without = harray::testing::readHeaderArrayContents(o.path("toysim.sl4"));
             const auto with = harray::testing::readHeaderArrayContents(r.base().path("toysim.sl4"));
             for (const std::string& d : gone) {
                 const std::string h = d.substr(0, d.find(' '));
                 EXPECT_TRUE(with.has(h) && !without.has(h)) << d;
             }
             expectBaseResults(r, o, 0);
         }},
        {"closure information file = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("cif", {"closure information file = closure.txt ;"});
             expectEnds(o);
             const std::string text = o.file("closure.txt");
             EXPECT_TRUE(has(text, "1Xa_y shift") && has(text, "1Np_y price") && has(text, "c01")) << text;
         }},
        {"SVI file = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("svi", {"SVI file = toysim.svi ;"});
             expectEnds(o);
             const std::string text = o.file("toysim.svi");
             EXPECT_TRUE(has(text, "2?p_x output") && has(text, "COM") && has(text, "r03")) << text;
         }},
        {"start with * = * ;", {}, Program::toysim, [](Runs& r) {
             // The decomposition starts in a room of 40 and grows it as it needs.
             const Outcome o = r.run("mmnz", {"start with MMNZ = 40 ;"});
             expectBaseResults(r, o);
             expectSays(o, "(Starting with MMNZ=40, MMNZ1=40, MMNZ2=40.)");
             expectSays(o, "ALLMNZ2. Trying MMNZ=40, MMNZ1=40, MMNZ2=40");
             expectSilent(r.base(), "ALLMNZ2. Trying MMNZ=40,");
             expectRefused(r.run("other", {"start with FOO = 40 ;"}), "(E-Unexpected \"start with\" statement)");
         }},
        {"check-on-read coefficients|sets|elements|all|exact = yes|warn|no ;",
         {"DarnishErrors.WrongElementLabelStopsTheReadThatChecksIt"}, Program::darnish, [](Runs& r) {
             // synthdb's base with a wrong element label (the example says yes):
             // the stop says "information mismatch", the warning "info mismatch".
             expectThreeAnswers(r, synthBase(r, "darnish", "badlabel"),
                                {{}, "", "check-on-read all = warn ;", "check-on-read all = no ;",
                                 "mismatch reading from header 'H002'", "(E:Check-on-read fatal error)",
                                 "(%%WARNING. Element info mismatch reading from header 'H002')"});
         }},
        {"ashock ... ;", {}, Program::toysim, [](Runs& r) {
             // 10 per cent more on the example's 1 and 4: its compounding, 11.1
             // and 14.4, as one shock.
             const Outcome o = r.run("ashock", {"ashock a_y = 10 10 ;"});
             expectEnds(o);
             const Outcome one = r.run("one", {"shock a_y = 11.1 14.4 ;"});
             EXPECT_TRUE(sameFloats(toyPy(o), toyPy(one), 1e-5)) << joinFloats(toyPy(o)) << " against "
                                                               << joinFloats(toyPy(one));
             EXPECT_FALSE(sameFloats(toyPy(o), toyPy(r.base()), 1e-3));
         }},
        {"assertions = YES|no|warn ;", {}, Program::tessaly, [](Runs& r) {
             // synthdb's base that breaks the assertion at line 207.
             expectThreeAnswers(r, synthBase(r, "tessaly", "widen-DEM"),
                                {{"simulation = no ;"}, "assertions = yes ;", "assertions = warn ;", "assertions = no ;",
                                 "Assertion at line number 207 does not hold.", "E-Assertion does not hold",
                                 "WARNING. There have been 1 warnings that an assertion failed."});
         }},
        {"subtotal ... ;", {}, Program::toysim, [](Runs& r) {
             // The example's subtotal, the shock of a_y's first commodity: all of
             // p_y's first result and nothing of its second.
             const std::vector<float> part = results(r.base(), "toysim.sl4", "p_y", 1);
             const std::vector<float> whole = toyPy(r.base());
             ASSERT_EQ(part.size(), 2u);
             ASSERT_EQ(whole.size(), 2u);
             EXPECT_NEAR(part[0], whole[0], 1e-4 * std::abs(whole[0]));
             EXPECT_EQ(part[1], 0.0f);
             EXPECT_NE(whole[1], 0.0f);
             const Outcome o = r.run("none", {"-subtotal"});
             expectEnds(o);
             EXPECT_FALSE(standin::testing::readSolution(o.path("toysim.sl4"), 1).readable);
         }},
        {"slc file|system_coefficients = YES|no ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("noslc", {"slc file = no ;"});
             expectBaseResults(r, o, 0);
             EXPECT_FALSE(o.exists("toysim.slc"));
             EXPECT_TRUE(r.base().exists("toysim.slc"));
             // "slc system_coefficients" changes nothing.
             const Outcome system = r.run("system", {"slc system_coefficients = yes ;"});
             expectBaseResults(r, system, 0);
             EXPECT_TRUE(differing(system, r.base(), "toysim.slc").empty());
         }},
        {"xtransfer ... ;", {"ToyRun.ExtraTransferOfTheCommandFile", "ToyTransferToUpdated", "KorvaneTransferToUpdated"}},
        {"tshock ... ;", {}, Program::toysim, [](Runs& r) {
             // It replaces the example's shock.
             const Outcome o = r.run("tshock", {"tshock a_y = 3 5 ;"});
             expectEnds(o);
             const Outcome plain = r.run("plain", {"shock a_y = 3 5 ;"});
             EXPECT_TRUE(sameFloats(toyPy(o), toyPy(plain), 1e-6)) << joinFloats(toyPy(o));
             // On a component an ashock shocks: refused.
             expectRefused(r.run("after", {"ashock a_y = 1 1 ;", "tshock a_y = 3 5 ;"}),
                           "(E-NOTNEW > 0 after CHAI1V called (tshock case))");
         }},
        {"duplicate headers = DELETE|keep|warn|ignore ;", {}, Program::korvane, [](Runs& r) {
             // Two writes to one header are refused whatever the value.
             const std::vector<std::string> twice = {"simulation = no ;", "xfile (new) XOUT \"xout.har\" ;",
                                                     "xwrite INCOME to file XOUT header \"XINC\" ;",
                                                     "xwrite VKB to file XOUT header \"XINC\" ;"};
             for (const char* value : {"delete", "keep", "warn", "ignore"}) {
                 const Outcome o = r.run(value, with(twice, {std::string("duplicate headers = ") + value + " ;"}));
                 expectRefused(o, "E-Errors found in \"extra\" statements on Command file");
                 EXPECT_FALSE(o.exists("xout.har")) << value;
             }
         }},
        {"randomize = YES|no ;", {}, Program::toysim, [](Runs& r) {
             // Nothing of a run draws a random number: either value, the same run.
             const Outcome o = r.run("no", {"randomize = no ;"});
             expectBaseResults(r, o, 0);
             EXPECT_TRUE(differing(o, r.base(), "basedata-upd.har").empty());
             expectSays(o, "(Not randomizing at the start.)");
             expectSays(r.run("yes", {"randomize = yes ;"}), "(Randomizing at the start.)");
         }},
        {"set elements read style = QUENDIL|flexible ;",
         {"KorvaneElementReadStyle.FlexibleTakesANameTheModelsSyntaxRefuses"}},
        {"complementarity steps_approx_run|do_approx_run|report_state_changes|redo_steps|"
         "redo_step_min_fraction|state/bound_error|do_acc_run|approx_as_subtot|subtotals|tolerance|"
         "expression_tolerance|variable_tolerance = ... ;",
         {}, Program::toycp, [](Runs& r) {
             const std::string accurate = "===> Beginning accurate complementarity calculation.";
             expectSays(r.base(), accurate);
             const Outcome o = r.run("approximate", {"complementarity do_acc_run = no ;"});
             expectEnds(o);
             expectSilent(o, accurate);
             expectSays(o, "===> Beginning approximate complementarity run");
             // The approximate run in 4 Euler steps where the example's 2 set 2.
             const Outcome four = r.run("four", {"complementarity steps_approx_run = 4 ;"});
             expectEnds(four);
             expectSays(four, "===> Beginning approximate complementarity run (4-step Euler).");
             expectSays(four, "Have completed 0.75000000 of the approximate run so far.");
             expectSays(r.base(), "===> Beginning approximate complementarity run (2-step Euler).");
             // A shock that takes c01 to its bound changes its state in a step
             // of the approximate run, which is redone unless redo_steps says no.
             const std::string redone = "(Redoing this step to change state more gradually.)";
             const std::string bound = "shock a_x = -1 2 ;";
             const Outcome redo = r.run("redo", {bound});
             expectEnds(redo);
             expectSays(redo, redone);
             const Outcome noRedo = r.run("noredo", {bound, "complementarity redo_steps = no ;"});
             expectEnds(noRedo);
             expectSilent(noRedo, redone);
             // report_state_changes: its line, and the run of the same shock without it.
             const Outcome report = r.run("report", {bound, "complementarity report_state_changes = yes ;"});
             expectEnds(report);
             expectSays(report, "(Will report state changes for complementarities.)");
             EXPECT_TRUE(differing(report, redo, "toycp.sl4").empty());
             // A subtotal: worked out in the approximate run, whose solution is a
             // column of its own before it, unless the statements say otherwise.
             const std::string subtotal = "subtotal a_x 1 = first commodity ;";
             const auto columns = [](const Outcome& o, int n) {
                 expectEnds(o);
                 expectSays(o, "(Number of subtotal columns is " + std::to_string(n) + ".)");
                 EXPECT_TRUE(standin::testing::readSolution(o.path("toycp.sl4"), n).readable) << n;
                 EXPECT_FALSE(standin::testing::readSolution(o.path("toycp.sl4"), n + 1).readable) << n;
             };
             columns(r.run("subtotal", {subtotal}), 2);
             const Outcome inAccurate = r.run("accurate", {subtotal, "complementarity subtotals = accurate ;"});
             columns(inAccurate, 1);
             expectSays(inAccurate, "(Subtotals will be calculated on accurate run.)");
             const Outcome alone = r.run("alone", {subtotal, "complementarity approx_as_subtot = no ;"});
             columns(alone, 1);
             expectSays(alone, "(Approximate solution will not be a subtotal.)");
             // The example's pre-simulation states miss their values by 0.25
             // and 0.5: warned of under the default tolerances, not under a
             // tolerance or an expression tolerance of 0.5.
             const std::string inaccurate = "Pre-sim state 2 is not very accurate.";
             EXPECT_EQ(occurrences(r.base().output, inaccurate), 2u) << r.base().output;
             for (const char* tolerance : {"tolerance", "expression_tolerance"}) {
                 const Outcome o = r.run(tolerance, {std::string("complementarity ") + tolerance + " = 0.5 ;"});
                 expectEnds(o);
                 EXPECT_EQ(occurrences(o.output, inaccurate), 0u) << tolerance << "\n" << o.output;
             }
         }},
        {"auto_shocks = YES|no ;", {}, Program::toycp, [](Runs& r) {
             // The complementarity's variable is the automatic shock.
             const std::string automatic = "(Complementarity variable $del_Comp automatically shocked by 1.)";
             expectSays(r.base(), automatic);
             const Outcome o = r.run("noauto", {"auto_shocks = no ;"});
             expectEnds(o);
             expectSilent(o, automatic);
             EXPECT_FALSE(differing(o, r.base(), "toycp.sl4").empty());
         }},
        {"CVL file|system_coefficients = * ;", {"DarnishCvlFile.DescriptionPartThenOneArrayPerCalculatedCoefficient"}},
        {"UDC file = * ;", {"ToysimRegimes.ThePostSimulationJobWritesTheUdcAndAvcFiles"}},
        {"AVC file = * ;", {"ToysimRegimes.ThePostSimulationJobWritesTheUdcAndAvcFiles",
                            "ToyFailedRun.AnAvcFileWithoutTheSlcOrTheUdcFileIsRefusedAtTheStart"}},
        {"final_level|change|percent_change|tfinal_level|achange|tchange|apercent_change|tpercent_change ... ;", {},
         Program::toysim, [](Runs& r) {
             // a_y's level is 1: a final level of 1.01 and 1.04, or a change of
             // 0.01 and 0.04, is the example's shock of 1 and 4 per cent; a
             // further 10 per cent compounds with it.
             expectBaseResults(r, r.run("level", {"-shock", "final_level a_y = 1.01 1.04 ;"}));
             expectBaseResults(r, r.run("change", {"-shock", "change a_y = 0.01 0.04 ;"}));
             expectBaseResults(r, r.run("percent", {"-shock", "percent_change a_y = 1 4 ;"}));
             const Outcome more = r.run("more", {"apercent_change a_y = 10 10 ;"});
             const Outcome one = r.run("one", {"shock a_y = 11.1 14.4 ;"});
             EXPECT_TRUE(sameFloats(toyPy(more), toyPy(one), 1e-5)) << joinFloats(toyPy(more));
             const Outcome replaced = r.run("replaced", {"tpercent_change a_y = 3 5 ;"});
             const Outcome plain = r.run("plain", {"shock a_y = 3 5 ;"});
             EXPECT_TRUE(sameFloats(toyPy(replaced), toyPy(plain), 1e-6)) << joinFloats(toyPy(replaced));
         }},
        {"structurally singular solve modified equations = yes|NO ;",
         {"ToySingular.ModifiedEquationsGiveOnePassThenTheError", "ToySingular.WithoutModificationTheSolveStopsTheRun",
          "ToySingular.TheOnePassEndsTheRunWhateverElseTheCommandFileAsks"}},
        {"initialise|initialize coefficients = * ;", {}, Program::toysim, [](Runs& r) {
             // Every coefficient of the toy is read or calculated before it is used.
             expectBaseResults(r, r.run("init", {"initialise coefficients = 1.5 ;"}), 0);
             expectRefused(r.run("bad", {"initialize coefficients = abc ;"}), "(E-Unexpected input in non-recovery mode)");
         }},
        {"share_memory ... ;", {"ToySharing.SameFilesAsWithoutSharing",
                                "KorvaneNonzeroGrowth.MemorySharingCutsTheColumnIndicesAndKeepsTheResults"},
         Program::toysim, [](Runs& r) {
             expectSolveOption(r, "share_memory = yes ;", "[If memory sharing was not being used, this would be approx");
         }},
        {"Markowitz pivots in MA48 = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             // Other pivots, other fill: the sizes the analysis asks for move,
             // the results stay within single precision.
             const Outcome o = r.run("markowitz", {"Markowitz pivots in MA48 = yes ;"});
             expectEnds(o);
             expectSays(o, "(Will select Markowitz pivots in MA48.)");
             const std::string asked = "(Minimum size of MMNZ and MMNZ1 to allow LU decomposition by MA48 is ";
             const auto first = [&](const Outcome& run) {
                 const std::size_t at = run.output.find(asked);
                 return at == std::string::npos ? std::string() : run.output.substr(at, asked.size() + 12);
             };
             EXPECT_NE(first(o), "") << o.output;
             EXPECT_NE(first(o), first(r.base()));
             const auto mine = standin::testing::readSolution(o.path(o.name + ".sl4"));
             const auto base = standin::testing::readSolution(r.base().path(r.base().name + ".sl4"));
             EXPECT_TRUE(mine.readable && sameFloats(mine.all, base.all, 1e-4));
         }},
        {"ma48 use_original|compress|increase_mmnz = yes|no|few|slow|medium|fast|veryfast ;",
         {"KorvaneNonzeroGrowth.MemorySharingCutsTheColumnIndicesAndKeepsTheResults"}, Program::toysim,
         [](Runs& r) {
             // The original routines are called by their own names; from a room
             // of 40 the rate sets the sizes tried.
             const Outcome original = r.run("original", {"ma48 use_original = yes ;"});
             expectBaseResults(r, original);
             expectSays(original, "[Calling MA48A.]");
             expectSays(r.base(), "[Calling MA48AG.]");
             expectSilent(r.base(), "[Calling MA48A.]");
             const Outcome slow = r.run("slow", {"ma48 increase_mmnz = slow ;", "start with MMNZ = 40 ;"});
             const Outcome fast = r.run("fast", {"ma48 increase_mmnz = veryfast ;", "start with MMNZ = 40 ;"});
             expectBaseResults(r, slow);
             expectBaseResults(r, fast);
             expectSays(slow, "[PQSVRAMNZ. Reallocated MMNZ=62, MMNZ1=62.]");
             expectSays(fast, "[PQSVRAMNZ. Reallocated MMNZ=93, MMNZ1=93.]");
             const Outcome few = r.run("few", {"ma48 compress = few ;", "start with MMNZ = 40 ;"});
             expectBaseResults(r, few);
             expectSays(few, "(Will do only a FEW compressions in MA48A.)");
         }},
        {"Newton shock|steps-per-euler|extra-steps-at-end = * ;",
         {"ToyNewtonStatements.JohansenLeavesThemUnreadTheStepMethodsRefuseThem"}, Program::toynewton,
         [](Runs& r) {
             // Newton's method on 2 Euler steps: by default 2 corrections after
             // each and 4 more after the last; here 1, and 3 more.
             const std::vector<std::string> newton = with(kNewtonClosure, {"method = newton ;", "steps = 2 ;"});
             const Outcome plain = r.run("plain", newton);
             expectEnds(plain);
             EXPECT_EQ(newtonCorrections(plain), 8u) << plain.shown();
             const Outcome set = r.run("set", with(newton, {"Newton steps-per-euler = 1 ;",
                                                            "Newton extra-steps-at-end = 3 ;", "Newton shock = no ;"}));
             expectEnds(set);
             EXPECT_EQ(newtonCorrections(set), 5u) << set.shown();
             expectSays(set, "---> Beginning Newton correction step number 4 after 2 Euler steps.");
             expectSilent(set, "---> Beginning Newton correction step number 2 after 1 Euler steps.");
             expectSays(set, "(Usual shocks for each euler step.)");
             const Outcome added = r.run("added", with(newton, {"Newton shock = yes ;"}));
             expectEnds(added);
             expectSays(added, "(Newton correction added to shocks for each euler step.)");
         }},
        {"report Newton errors|min_error = * ;",
         {"ToyNewtonReports.RunAsWithoutTheStatement", "ToyNewtonReportWords.OnlyTheFirstLetterCounts"}},
        {"xpostsim ... ;", {}, Program::korvane, [](Runs& r) {
             // The write runs in the post-simulation part's last pass, after the
             // simulation.
             const Outcome o = r.run("postsim", {"xpostsim (begin) ;", "xwrite INCOME to terminal ;", "xpostsim (end) ;"});
             expectEnds(o);
             const std::size_t post = o.output.find("in the PostSim part of the ZQD file.]");
             ASSERT_NE(post, std::string::npos) << o.output;
             EXPECT_NE(o.output.find(kIncomeWritten, post), std::string::npos) << o.output;
         }},
        {"arithmetic problems = fatal|warn ;", {}, Program::darnish, [](Runs& r) {
             // synthdb's base where the first sector buys nothing: a formula
             // divides by zero.  The statement makes the run's floating-point
             // problems warnings; a formula's division by zero is reported and
             // stops the run under either value.
             const auto base = synthBase(r, "darnish", "no-inputs");
             for (const char* value : {"fatal", "warn"}) {
                 const Outcome o = r.run(value, {std::string("arithmetic problems = ") + value + " ;"}, false, {}, base);
                 expectSays(o, std::string("(Arithmetic problems will ") + (value[0] == 'f' ? "" : "not ") + "be fatal.)");
                 expectRefused(o, "(E-Division by zero)");
             }
         }},
        {"LU decompose transpose = yes|NO ;", {"ToySolverChoice.StatementsChooseTheSolverAndTheTranspose"},
         Program::toysim, [](Runs& r) {
             expectSolveOption(r, "LU decompose transpose = yes ;", "[Have formed transpose of LHS matrix.]");
         }},
        {"postsim = YES|no ;", {}, Program::korvane, [](Runs& r) {
             const std::vector<std::string> post = {"xpostsim (begin) ;", "xwrite INCOME to terminal ;", "xpostsim (end) ;"};
             const Outcome o = r.run("nopost", with(post, {"postsim = no ;"}));
             expectEnds(o);
             expectSilent(o, kIncomeWritten);
             expectSilent(o, "in the PostSim part of the ZQD file.]");
         }},
        {"WHS = YES|no ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("full", {"WHS = no ;"});
             expectBaseResults(r, o, 0);
             EXPECT_TRUE(differing(o, r.base(), "basedata-upd.har").empty());
             // The Solution file's arrays written whole: a larger file.
             EXPECT_GT(o.file("toysim.sl4").size(), r.base().file("toysim.sl4").size());
         }},
        {"ESH = yes|NO ;", {}, Program::korvane, [](Runs& r) {
             const std::string echo = "[Writing sparse header \"";
             expectSilent(r.base(), echo);
             const Outcome o = r.run("esh", {"ESH = yes ;"});
             expectEnds(o);
             expectSays(o, echo);
         }},
        {"servants = no|1|2 ;", {"ToyServantRuns.GiveTheFilesOfTheSerialRunThatFollowsTheirPath"}, Program::toysim,
         [](Runs& r) {
             // Beside the example's three calculations: the results of the run
             // without servants (under automatic accuracy too, whose redos the
             // master makes with its servants).
             expectBaseResults(r, r.run("beside", {"servants = 2 ;"}));
             if (r.redo()) return;   // automatic accuracy needs three step counts
             const Outcome one = r.run("two", {"steps = 2 4 ;", "servants = 2 ;"});
             expectEnds(one);
             expectSays(one, "[Will only use one servant since only doing 2 multi-step calculations.]");
             const Outcome ignored = r.run("one", {"steps = 2 ;", "servants = 1 ;"});
             expectEnds(ignored);
             expectSays(ignored, "%% INFORMATION. Ignoring servants statement in Command");
             expectSays(ignored, "[Will not be a master.]");
         }},
        {"condensation information file = * ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("cond", {"condensation information file = cond.txt ;"});
             expectEnds(o);
             const std::string text = o.file("cond.txt");
             EXPECT_TRUE(has(text, " E_z                  |[         6]|Used for BACKSOLVING")) << text;
             EXPECT_TRUE(has(text, " f_z             |[         6]| BACKSOLVED for")) << text;
         }},
        {"pivots ... ;", {"TessalyPivotSets.ReachTheSolver"}},
        {"base analyse-closure file = * ;", {"ToyClosureAnalysis.PolicyClosureAnalysisStartsFromABaseAnalysis"}},
        {"WriteHAV2 = Never|Always|IfNeeded ;", {}, Program::toysim, [](Runs& r) {
             const Outcome o = r.run("always", {"WriteHAV2 = Always ;"});
             expectBaseResults(r, o, 0);
             EXPECT_NE(o.file("toysim.sl4"), r.base().file("toysim.sl4"));
             EXPECT_TRUE(differing(o, r.base(), "basedata-upd.har").empty());
         }},
    };
    return cases;
}

// The rows whose runs show less than their words say, with what the runs
// show: their cases check that, and the table test lists them.
const std::vector<std::pair<std::string_view, std::string_view>> kRowsShownInPart = {
    {"NWE = yes|NO ;", "only its line \"(Not warning how well equations are solved.)\": no shipped example "
                       "solves an equation inaccurately, so there is no warning to leave out"},
    {"initialise|initialize coefficients = * ;",
     "the run without it: every coefficient of the toy (and of korvane's, tessaly's, darnish's and ombrel's "
     "examples, whose files come out the same) is read or calculated before it is used, so no starting value "
     "shows; a value that is no number is refused"},
    {"ma48 use_original|compress|increase_mmnz = yes|no|few|slow|medium|fast|veryfast ;",
     "use_original and increase_mmnz by the routines called and the sizes tried; compress by its line alone "
     "(the toy's decomposition needs no compression)"},
    {"Newton shock|steps-per-euler|extra-steps-at-end = * ;",
     "the two counts by the correction steps done, the shock by its line alone: toynewton's levels equations "
     "hold, so its corrections are zero and the shocks the same either way"},
    {"randomize = YES|no ;",
     "its line and the same files: no statement of these programs draws a random number (the words say so)"},
    {"complementarity steps_approx_run|do_approx_run|report_state_changes|redo_steps|"
     "redo_step_min_fraction|state/bound_error|do_acc_run|approx_as_subtot|subtotals|tolerance|"
     "expression_tolerance|variable_tolerance = ... ;",
     "do_acc_run, steps_approx_run and redo_steps by the runs they give, subtotals and approx_as_subtot by "
     "the Solution file's subtotal columns, tolerance and expression_tolerance by the example's two warnings "
     "of its pre-simulation states that they take away, report_state_changes by its line alone (nothing reads "
     "it: the words now say so); redo_step_min_fraction, state/bound_error and variable_tolerance by none (no "
     "run of the shipped example found here makes them show)"},
    {"arithmetic problems = fatal|warn ;",
     "its line and the formula's division by zero that stops the run under either value (the words said it "
     "only warned under \"warn\": they now say the switch governs the floating-point problems a statement "
     "leaves, which no shipped example or synthdb base has)"},
};

// The rows whose cases the redo setting leaves out, and why.  Every other
// row's case runs again under it.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> kNotRedone = {
    {"read, refused or settled at the start of the run, before its first pass: a redo repeats none of it",
     {"verbal description = ... ;", "model = * ;", "version = * ;", "identifier = ... ;", "log file|only = * ;",
      "Auxiliary files = * ;", "BCV file = * ;", "NSC = yes|NO ;", "NSE = yes|NO ;", "randomize = YES|no ;",
      "set elements read style = QUENDIL|flexible ;", "initialise|initialize coefficients = * ;",
      "duplicate headers = DELETE|keep|warn|ignore ;", "debug options = ... ;"}},
    {"its case runs no simulation, or stops before a subinterval ends (a data program, the closure analyses, a "
     "base whose assertion or check fails at the first pass)",
     {"simulation = YES|no|analyse-closure|policy-closure-analyse ;", "NEQ = yes|NO ;", "EAA = yes|NO ;",
      "xsubset ... ;", "xset ... ;", "check-on-read coefficients|sets|elements|all|exact = yes|warn|no ;",
      "arithmetic problems = fatal|warn ;", "base analyse-closure file = * ;", "NAS = yes|NO ;",
      "assertions = YES|no|warn ;"}},
    {"automatic accuracy's own statements, and those it refuses or overrides (one step count, Johansen's method, "
     "one subinterval's files, no final updates, subintervals of a set length, and the range tests: under it a "
     "value out of range is never a warning, an initial one stops the run (its default tests them) and an updated "
     "one redoes the subinterval, down to the minimum length)",
     {"automatic accuracy = yes|NO ;", "accuracy figures|percent|criterion = * ;",
      "minimum subinterval length|fails = * ;", "subintervals = * ;", "SSL = NONE|all|last ;",
      "SUP = NONE|all|last ;", "steps = ... ;", "method = johansen|euler|midpoint|GRAGG|newton ;",
      "NUD = yes|NO ;", "range test updated|initial values = updated|extrapolated|BOTH|no|YES|warn ;"}},
    {"toycp's example solves in one calculation, which automatic accuracy refuses (and its cases count the "
     "approximate run's steps, which three calculations change)",
     {"complementarity steps_approx_run|do_approx_run|report_state_changes|redo_steps|redo_step_min_fraction|"
      "state/bound_error|do_acc_run|approx_as_subtot|subtotals|tolerance|expression_tolerance|variable_tolerance = "
      "... ;",
      "auto_shocks = YES|no ;"}},
    {"its case reads the figures of one result on the XAC file, which follow the subintervals automatic accuracy "
     "chooses (the file under a redo is the XAC row's)",
     {"RQF = * ;"}},
    {"its named tests run it under a redo (the transfers' redo method; the displays at all steps)",
     {"xtransfer ... ;", "DWS = yes|NO ;"}},
    {"another row's case carries it out under the redo: the writes and their files in NWR's and NEL's, the saved "
     "Environment and LU files in the \"use\" row's",
     {"xwrite ... ;", "xfile ... ;", "save environment|LU file * ;"}},
    {"its lines or its work are counted per pass, and a redo adds passes: its named tests count them without one",
     {"CPU = yes|NO ;", "report Newton errors|min_error = * ;", "NWT = yes|NO ;",
      "Newton shock|steps-per-euler|extra-steps-at-end = * ;"}},
    {"its named tests run it under automatic accuracy, with subinterval 1 rejected and beside servants: the one "
     "pass of a structurally singular left-hand side is the whole run, which nothing redoes",
     {"structurally singular solve modified equations = yes|NO ;"}},
    {"named tests only, none of which redoes: the post-simulation job's coefficient files, the pivot sets, and the "
     "zero coefficients of korvane's Equations file (the korvane shard runs no redo, and toysim's matrix has no "
     "zero coefficient)",
     {"SUI = yes|NO ;", "CVL file|system_coefficients = * ;", "UDC file = * ;", "AVC file = * ;",
      "pivots ... ;", "IZ1 = yes|NO ;", "KZ2 = yes|NO ;"}},
};

// The rows a list of reasons names.
bool listed(const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& reasons,
            std::string_view row)
{
    for (const auto& [why, rows] : reasons)
        if (std::find(rows.begin(), rows.end(), row) != rows.end()) return true;
    return false;
}

bool notRedone(std::string_view row) { return listed(kNotRedone, row); }

// The rows redone under -aaflsi=1 that the real redo leaves out, and why.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> kNotRedoneForReal = {
    {"its case holds its results against numbers of the example's shock (half of it, its compounding with "
     "another, the example's closure said another way), which the real redo's shock changes",
     {"shock ... ;", "ashock ... ;",
      "final_level|change|percent_change|tfinal_level|achange|tchange|apercent_change|tpercent_change ... ;",
      "rest exogenous|endogenous ;"}},
    {"its case's runs give a shock of their own, which takes the place of the real redo's: the accuracy test "
     "passes them, and only the forced rejection redoes their subinterval",
     {"exogenous ... ;", "endogenous ... ;", "modify closure from environment|lu|solution file * ;", "swap ... ;",
      "tshock ... ;"}},
};

bool notRedoneForReal(std::string_view row) { return listed(kNotRedoneForReal, row); }

// The rows of korvane's cases (run on korvane and on tessaly) whose effect
// is a file kept, written or transferred: run again beside servants, each
// run with a simulation (the case's "simulation = no ;" left out), and each
// row with a run that starts its servants.  (The case of "duplicate
// headers" is not among them: its runs are refused at the start, before a
// servant could be started.)
const std::vector<std::string_view> kFileRowsBesideServants = {
    "equations file = * ;", "display file|width|length|decimals = * ;", "NDS = yes|NO ;", "NWR = yes|NO ;",
    "DPN = yes|NO ;",       "D1C = yes|NO ;",                           "DOI = yes|NO ;", "NEL = yes|NO ;",
    "xdisplay ... ;"};

// The rows of toysim's cases that the servants setting leaves out, and why.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> kNotBesideServants = {};

// Whether a case runs beside servants on the shard's program: every toysim
// row but those named; korvane's file rows; none of the other programs'
// (toycp's and toynewton's examples solve in one calculation, which takes
// no servant; darnish and ombrel simulate nothing).
bool besideServants(const RowCase& c)
{
    if (c.program == Program::toysim) return !listed(kNotBesideServants, c.row);
    if (c.program == Program::korvane)
        return std::find(kFileRowsBesideServants.begin(), kFileRowsBesideServants.end(), c.row) !=
               kFileRowsBesideServants.end();
    return false;
}

// ---- The named tests ----

// Every "Suite.Test" the project's test sources define, with "Suite" for
// each suite: the TEST, TEST_F and TEST_P lines of its *_test.cpp files.
const std::set<std::string>& definedTests()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        const std::regex line(R"(^\s*TEST(_F|_P)?\(\s*([A-Za-z0-9_]+)\s*,\s*([A-Za-z0-9_]+)\s*\))");
        const fs::path root = ZV_SOURCE_DIR;
        for (const auto& top : fs::directory_iterator(root)) {
            const std::string n = top.path().filename().string();
            // The build trees and the version control's own files hold no test of ours.
            if (!top.is_directory() || n.rfind("build", 0) == 0 || n[0] == '.') continue;
            for (const auto& e : fs::recursive_directory_iterator(top.path())) {
                const std::string file = e.path().filename().string();
                if (!e.is_regular_file() || file.size() < 9 || file.substr(file.size() - 9) != "_test.cpp") continue;
                std::ifstream in(e.path());
                for (std::string l; std::getline(in, l);) {
                    std::smatch m;
                    if (std::regex_search(l, m, line)) {
                        out.insert(m[2].str());
                        out.insert(m[2].str() + "." + m[3].str());
                    }
                }
            }
        }
        return out;
    }();
    return names;
}

// "A|B": either defined.
bool defined(std::string_view name)
{
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = name.find('|', from);
        if (definedTests().count(std::string(name.substr(from, bar - from)))) return true;
        if (bar == std::string_view::npos) return false;
        from = bar + 1;
    }
}

// ---- The tests ----

// The number (from 1) of a row of the table; 0 for none.
int rowNumber(std::string_view row)
{
    for (int n = 1; n <= command::kTemplateCount; ++n)
        if (command::kTemplates[static_cast<std::size_t>(n - 1)].row == row) return n;
    return 0;
}


// Every row has exactly one case, every case is a row's, and every test a
// case names is defined.
TEST(StatementTableRows, EachHasOneCaseAndEachNamedTestIsDefined)
{
    std::map<std::string_view, int> cases;
    for (const RowCase& c : rowCases()) {
        ++cases[c.row];
        EXPECT_TRUE(!c.named.empty() || c.body != nullptr) << "row \"" << c.row << "\": a case that shows nothing";
        for (std::string_view n : c.named)
            EXPECT_TRUE(defined(n)) << "row \"" << c.row << "\" names " << n
                                    << ", which no test source defines (renamed or removed?)";
    }
    for (int n = 1; n <= command::kTemplateCount; ++n) {
        const std::string_view row = command::kTemplates[static_cast<std::size_t>(n - 1)].row;
        const auto it = cases.find(row);
        if (it == cases.end()) ADD_FAILURE() << "row " << n << " \"" << row << "\" has no case";
        else if (it->second != 1) ADD_FAILURE() << "row " << n << " \"" << row << "\" has " << it->second << " cases";
    }
    for (const auto& [row, what] : kRowsShownInPart) {
        EXPECT_EQ(cases.count(row), 1u) << "a note on \"" << row << "\", which no case runs";
        std::cout << "[ in part  ] row " << rowNumber(row) << " \"" << row << "\": " << what << "\n";
    }
    // Each row's case runs under the redo setting, or the row is named with
    // why it does not; a row without a body of its own is named.
    std::set<std::string_view> named;
    for (const auto& [why, rows] : kNotRedone)
        for (std::string_view row : rows) {
            EXPECT_NE(rowNumber(row), 0) << "\"" << row << "\" left out of the redo, which is no row of the table";
            EXPECT_TRUE(named.insert(row).second) << "\"" << row << "\" left out of the redo twice";
            std::cout << "[ no redo  ] row " << rowNumber(row) << " \"" << row << "\": " << why << "\n";
        }
    for (const RowCase& c : rowCases()) {
        if (c.body == nullptr) {
            EXPECT_TRUE(notRedone(c.row)) << "row \"" << c.row << "\": no case to run under the redo, and no reason";
        }
    }
    // The real redo's and the servants' rows left out, each a row redone
    // (or a toysim case) named once.
    for (const auto* reasons : {&kNotRedoneForReal, &kNotBesideServants}) {
        std::set<std::string_view> once;
        for (const auto& [why, rows] : *reasons)
            for (std::string_view row : rows) {
                EXPECT_NE(rowNumber(row), 0) << "\"" << row << "\" left out, which is no row of the table";
                EXPECT_TRUE(once.insert(row).second) << "\"" << row << "\" left out twice";
                const char* setting = reasons == &kNotRedoneForReal ? "[ no real  ]" : "[ no servs ]";
                std::cout << setting << " row " << rowNumber(row) << " \"" << row << "\": " << why << "\n";
                if (reasons == &kNotRedoneForReal) {
                    EXPECT_FALSE(notRedone(row)) << "\"" << row << "\" is not redone at all";
                }
            }
    }
    for (std::string_view row : kFileRowsBesideServants) {
        const auto it = std::find_if(rowCases().begin(), rowCases().end(), [&](const RowCase& c) { return c.row == row; });
        EXPECT_TRUE(it != rowCases().end() && it->program == Program::korvane && it->body != nullptr)
            << "\"" << row << "\" beside servants: no korvane case of its own";
    }
    for (const auto& [row, count] : cases) {
        const bool inTable = std::any_of(command::kTemplates.begin(), command::kTemplates.end(),
                                         [&](const command::StatementTemplate& t) { return t.row == row; });
        EXPECT_TRUE(inTable) << "a case for \"" << row << "\", which is no row of the table";
    }
}

// A part of the table run as one test: the cases of one program whose row
// numbers (from 1) fall in [first, last] (tessaly's take korvane's too),
// each run again under the redo setting when `redo` says so and the row is
// not left out of it.  The trade model's cases are redone on tessaly,
// whose runs take half korvane's time.
struct Shard {
    std::string name;
    Program program;
    int first = 1;
    int last = command::kTemplateCount;
    bool redo = true;              // the redo and the real redo
    bool servants = false;         // beside servants
    bool everyCase = true;         // false: only the cases another setting of the shard runs
};

void PrintTo(const Shard& s, std::ostream* out) { *out << s.name; }

class StatementTable : public services::testing::RunFixture, public ::testing::WithParamInterface<Shard> {};

TEST_P(StatementTable, RowsDoWhatTheirWordsSay)
{
    const Shard& shard = GetParam();
    const bool large = shard.program == Program::korvane || shard.program == Program::tessaly;
    if (large && services::testing::kAddressSanitizer) GTEST_SKIP() << "korvane's and tessaly's rows run in the plain build";
    if (!shard.everyCase && services::testing::kAddressSanitizer)
        GTEST_SKIP() << "the settings beside the plain runs are the plain build's";
    int ran = 0;
    for (const RowCase& c : rowCases()) {
        const int n = rowNumber(c.row);
        const bool takes =
            c.program == shard.program || (shard.program == Program::tessaly && c.program == Program::korvane);
        if (c.body == nullptr || !takes || n < shard.first || n > shard.last) continue;
        // The settings double the runs: the plain build's (their checks are
        // of what the runs leave, which the sanitizers do not change).
        const bool settings = !services::testing::kAddressSanitizer;
        const bool redo = settings && shard.redo && !notRedone(c.row);
        const bool real = redo && realRedoOf(programFiles(shard.program).name) != nullptr && !notRedoneForReal(c.row);
        const bool servants = settings && shard.servants && besideServants(c);
        if (!shard.everyCase && !redo && !servants) continue;
        const std::string on = shard.program == c.program ? "" : std::string(" on ") + programFiles(shard.program).name;
        SCOPED_TRACE("row " + std::to_string(n) + " \"" + std::string(c.row) + "\"" + on);
        const std::string folder = tempPath("row" + std::to_string(n));
        Runs runs(shard.program, folder + "/plain");
        // korvane's file rows simulate beside servants, and must start them.
        const bool simulated = servants && c.program == Program::korvane;
        if (servants) runs.keepCopies();
        if (simulated) runs.simulateAlways();
        c.body(runs);
        const auto again = [&](Setting setting, const char* sub) {
            SCOPED_TRACE(settingName(setting));
            Runs other(shard.program, folder + "/" + sub, &runs, setting);
            c.body(other);
        };
        if (redo) again(Setting::redo, "redo");
        if (real) again(Setting::realRedo, "realredo");
        if (servants) {
            const int before = servantsStarted();
            again(Setting::servants, "servants");
            if (simulated) {
                EXPECT_GT(servantsStarted(), before) << "no run of the row beside servants started one";
            }
        }
        ++ran;
    }
    EXPECT_GT(ran, 0) << "a shard without a case";
    if (shard.servants && !services::testing::kAddressSanitizer) {
        EXPECT_GT(servantsStarted(), 0) << "no run beside servants started one";
        std::cout << "[ servants  ] " << servantsStarted() << " runs started their servants\n";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StatementTable,
    ::testing::Values(Shard{"toysim_a", Program::toysim, 1, 30}, Shard{"toysim_b", Program::toysim, 31, 70},
                      Shard{"toysim_c", Program::toysim, 71, 95}, Shard{"toysim_d", Program::toysim, 96, 106},
                      // Beside servants, each with the plain runs it is held against.
                      Shard{"toysim_a_servants", Program::toysim, 1, 30, false, true, false},
                      Shard{"toysim_b_servants", Program::toysim, 31, 70, false, true, false},
                      Shard{"toysim_c_servants", Program::toysim, 71, 106, false, true, false},
                      Shard{"korvane", Program::korvane, 1, command::kTemplateCount, false},
                      Shard{"korvane_servants", Program::korvane, 1, command::kTemplateCount, false, true, false},
                      Shard{"tessaly_a", Program::tessaly, 1, 48}, Shard{"tessaly_b", Program::tessaly, 49, 106},
                      Shard{"tessaly_servants", Program::tessaly, 1, command::kTemplateCount, false, true, false},
                      Shard{"darnish", Program::darnish},
                      Shard{"ombrel", Program::ombrel}, Shard{"toycp", Program::toycp},
                      Shard{"toynewton", Program::toynewton}),
    [](const ::testing::TestParamInfo<Shard>& info) { return info.param.name; });

}  // namespace
