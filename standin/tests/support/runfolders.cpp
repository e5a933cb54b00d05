/*
 * Judges what a program run leaves in its folder and says in its output. EarlierAndNew is given
 * two reference folders by take(), the files of an earlier run and those of a complete new one;
 * folder() lays out a copy of the earlier files, and holds() then tells which of the two an output
 * matches. The failure checks and the sweep build on that answer. The identities in before_ belong
 * to the latest folder() call, so a folder must be examined before another is laid out.
 */
#include "standin/tests/support/runfolders.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/core/errmsg.hpp"
#include "services/filenames.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace standin::testing {
namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// A text file's lines, those that record when it was made left out.
std::vector<std::string> undated(const fs::path& p)
{
    std::vector<std::string> lines;
    // A file that cannot be opened yields no lines rather than an error.
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);)
        if (!has(line, " created at ") && !has(line, "!  at ")) lines.push_back(line);
    return lines;
}

// Whether the output says that `name` is retained possibly incomplete (the
// name on the line's second line where it does not fit on the first).
bool saidPossiblyIncomplete(const std::string& output, const std::string& name)
{
    constexpr std::string_view kRetained = "Retained (possibly incomplete) file";
    // The phrase can occur for several files, so the search moves on until one occurrence is
    // followed closely by this name.
    for (auto at = output.find(kRetained); at != std::string::npos; at = output.find(kRetained, at + 1)) {
        const auto named = output.find("'" + name + "'.)", at);
        // The four spare characters allow for a space, or a line break and a short indent, before
        // the quote. The phrase has 35 characters, so found at 100 it needs the quote at 139 or
        // before; a later one belongs to another message.
        if (named != std::string::npos && named <= at + kRetained.size() + 4) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> versionSuffixes()
{
    std::vector<std::string> out;
    for (int v = 3; v <= 9; ++v) {
        std::string suffix(20, ' ');
        int length = 0;
        services::ErrMsg err;
        services::zvsuf("ud" + std::to_string(v), suffix, length, err);
        EXPECT_FALSE(err.isError()) << v;
        // The buffer is blank-padded to 20 characters, and the padding must go or the comparison
        // with a file's extension would fail.
        out.push_back(suffix.substr(0, static_cast<std::size_t>(length)));
    }
    return out;
}

std::vector<std::string> workFilesLeft(const fs::path& dir)
{
    // Worked out once per process, so a failure inside versionSuffixes() shows in the first test
    // that gets here.
    static const std::vector<std::string> suffixes = versionSuffixes();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // extension() includes the leading dot, so a suffix matches if it has the dot as well.
        const bool version = std::find(suffixes.begin(), suffixes.end(), e.path().extension().string()) != suffixes.end();
        if (version || name.starts_with("zvrun") || has(name, ".zvnew")) left.push_back(name);
    }
    // Directory order is unspecified; sorting lets callers compare with a fixed list.
    std::sort(left.begin(), left.end());
    return left;
}

std::vector<std::string> versionsSaidKept(const std::string& output)
{
    constexpr std::string_view lead = " (This failed run keeps '";
    std::vector<std::string> kept;
    for (std::size_t at = output.find(lead); at != std::string::npos; at = output.find(lead, at + 1)) {
        const std::size_t from = at + lead.size();
        // The name ends at the next quote. Without one, the length comes out huge and substr stops
        // at the end of the output.
        const std::string name = output.substr(from, output.find('\'', from) - from);
        // A name reported more than once is listed once.
        if (std::find(kept.begin(), kept.end(), name) == kept.end()) kept.push_back(name);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Checks the order of the messages as well as their presence: the close error, its reason, the
// lost-lines notice, then the note on the log file. The two usual closing messages and the usual
// log message must be absent, since each would contradict the notice.
void expectLostLastLines(const std::string& output, const std::string& reason, const std::string& log)
{
    const auto closing = output.find("** ERROR closing file attached to unit number");
    ASSERT_NE(closing, std::string::npos) << output;
    // Searched from the close error onward, so the same reason given for an earlier fault does not
    // count.
    const auto why = output.find(reason, closing);
    EXPECT_NE(why, std::string::npos) << output;
    constexpr std::string_view lost =
        "(The program terminated with an error: its files have their new names, but its last lines were lost.)";
    const auto last = output.find(lost);
    ASSERT_NE(last, std::string::npos) << output;
    EXPECT_GT(last, why) << output;
    // A second notice further on would mean that the ending was reported twice.
    EXPECT_EQ(output.find(lost, last + 1), std::string::npos) << output;
    EXPECT_FALSE(has(output, "(The program has completed without error.)")) << output;
    EXPECT_FALSE(has(output, "(The program terminated with an error.)")) << output;
    EXPECT_FALSE(has(output, "Output has also been written to log file")) << output;
    const auto said = output.find("(Output was also written to the log file '" + log +
                                  "', but its close failed:\n   it may lack the run's last lines.)");
    ASSERT_NE(said, std::string::npos) << output;
    EXPECT_GT(said, last) << output;
    // The last log note of this form must be the one just found, so no later one may name another
    // log.
    EXPECT_EQ(said, output.rfind("(Output was also written")) << output;
}

// The outputs are the names in the new run's folder that the inputs folder lacks, less logs, locks
// and dot files. The list is cleared first so that take() can be called again.
void EarlierAndNew::take(fs::path earlier, fs::path fresh, const fs::path& inputs, std::string cmf)
{
    earlier_ = std::move(earlier);
    fresh_ = std::move(fresh);
    cmf_ = std::move(cmf);
    outputs_.clear();
    // Reads the member fresh_, as the parameter has been moved from.
    for (const auto& e : fs::directory_iterator(fresh_)) {
        const std::string name = e.path().filename().string();
        if (!fs::exists(inputs / name) && !name.ends_with(".log") && !name.ends_with(".lock") && !name.starts_with("."))
            outputs_.push_back(name);
    }
}

fs::path EarlierAndNew::folder(const fs::path& parent, long n)
{
    const fs::path dir = parent / ("at" + std::to_string(n));
    // A folder left under the same number goes first; copy_file would fail on files already there.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(earlier_))
        if (e.is_regular_file() && !e.path().filename().string().ends_with(".lock"))
            fs::copy_file(e.path(), dir / e.path().filename());
    // The new run's file replaces the earlier run's copy, which the loop may have just put there;
    // without overwrite_existing that would be an error.
    fs::copy_file(fresh_ / cmf_, dir / cmf_, fs::copy_options::overwrite_existing);
    // Taken after the last copy, so that the identities describe the folder as the run under test
    // finds it.
    before_ = services::testing::identitiesIn(dir.string());
    return dir;
}

// Answers "missing", "earlier", "new" or "other". Identity is looked at before content, to tell a
// file left in place from one put there by the run.
std::string EarlierAndNew::holds(const fs::path& dir, const std::string& name) const
{
    using services::testing::fileBytes;
    const fs::path p = dir / name;
    if (!fs::exists(p)) return "missing";
    // A file with its old identity must still have the earlier bytes. If they changed it is
    // "other", even where they equal the new run's, because the output was not replaced as a
    // whole.
    if (before_.count(name) != 0 && before_.at(name) == services::testing::identityOf(p.string()))
        return fileBytes(p) == fileBytes(earlier_ / name) ? "earlier" : "other";
    return holdsNew(p, name) ? "new" : "other";
}

bool EarlierAndNew::holdsNew(const fs::path& file, const std::string& name) const
{
    using services::testing::fileBytes;
    const fs::path whole = fresh_ / name;
    // Equal bytes settle it at once; the looser comparisons below are for files that differ, such
    // as text stamped with its creation time.
    if (fileBytes(file) == fileBytes(whole)) return true;
    const bool text = name.ends_with(".txt") || name.ends_with(".dis");
    return text ? undated(file) == undated(whole)
                : harray::testing::differingHeaders(file.string(), whole.string()).empty();
}

std::map<std::string, std::string> EarlierAndNew::account(const fs::path& dir, std::size_t& renamed) const
{
    std::map<std::string, std::string> out;
    // The caller's count is reset, not added to.
    renamed = 0;
    for (const std::string& name : outputs_) {
        out[name] = holds(dir, name);
        renamed += out[name] == "new" ? 1 : 0;
    }
    return out;
}

// Requires all or nothing of a failed run: either each output is still the earlier one or each is
// the new one.
void EarlierAndNew::expectFailedRunsFiles(const std::string& output, const fs::path& dir) const
{
    std::size_t renamed = 0;
    const auto files = account(dir, renamed);
    EXPECT_FALSE(has(output, "(The program has completed without error.)")) << output;
    for (const auto& [name, h] : files) EXPECT_TRUE(h == "earlier" || h == "new") << name << " holds " << h;
    // With 3 outputs, 0 or 3 new files pass, while 1 or 2 mean that the run stopped halfway
    // through the renaming.
    EXPECT_TRUE(renamed == 0 || renamed == outputs_.size()) << renamed << " of " << outputs_.size() << " new\n"
                                                             << output;
    // Checked both ways: the message must appear if files were renamed and must be absent if none
    // were.
    EXPECT_EQ(has(output, "files have their new names"), renamed != 0) << output;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(has(name, ".zvnew")) << name;
        if (name.ends_with(".failed")) {
            EXPECT_TRUE(has(output, "'" + name + "'")) << "kept without a word: " << name;
        }
    }
}

// Runs the program again and again, failing the first close of an output, then its second, and so
// on until the fault no longer strikes, then takes the next output. An output closed twice costs
// three runs and is returned with the count 2.
std::map<std::string, int> EarlierAndNew::sweepFailedCloses(
    const fs::path& parent, const std::function<services::testing::ProcessResult(const fs::path&)>& run)
{
    std::map<std::string, int> closes;
    struct Last {
        // Below any real line count, so the first faulted run is taken as the latest so far.
        long line = -1;
        std::string fault;
        std::size_t kept = 0;            // the files kept under failed names
        std::vector<std::string> notWhole;  // ... of them, those not the new run's whole file
    } last;
    // Counts across the outputs, not within one, so that each run gets a folder number of its own.
    long at = 0;
    std::vector<std::string> outputs = outputs_;
    // A sorted copy makes the sequence of runs the same whatever order the directory was listed
    // in.
    std::sort(outputs.begin(), outputs.end());
    for (const std::string& failing : outputs) {
        for (int n = 1;; ++n) {
            const std::string fault = "close:" + failing + ":" + std::to_string(n) + ":EROFS";
            SCOPED_TRACE(fault);
            const fs::path dir = folder(parent, ++at);
            ::setenv("ZV_IO_FAULT", fault.c_str(), 1);
            // The fault variable is set just around this call, so that later processes do not
            // inherit it.
            const auto r = run(dir);
            ::unsetenv("ZV_IO_FAULT");
            const std::string& out = r.output;
            // The program's own marker shows that the fault struck. Its absence means that this
            // output has fewer than n closes, so the run should have succeeded.
            if (!has(out, "[ZV_IO_FAULT: close " + std::to_string(n) + " of '")) {
                // Past the output's last close: a complete run.
                EXPECT_EQ(r.exitCode, 0) << out;
                EXPECT_GT(n, 1) << "never closed with data: " << failing;
                break;
            }
            // Overwritten at each faulted close, leaving the number of the last one.
            closes[failing] = n;
            EXPECT_EQ(r.exitCode, 1) << out;
            EXPECT_TRUE(has(out, "Read-only file system")) << out;
            EXPECT_FALSE(has(out, "(The program has completed without error.)")) << out;
            EXPECT_FALSE(has(out, "files have their new names")) << out;
            // One failed close must hold back the whole set, so even outputs already written
            // completely may not have replaced the earlier files.
            for (const std::string& name : outputs_) EXPECT_EQ(holds(dir, name), "earlier") << name;
            EXPECT_TRUE(has(out, "(Incomplete new file '" + failing + "' has been deleted.)\n"
                                 "  (The file of that name from before this run is left as it was.)"))
                << out;
            std::size_t kept = 0;
            std::vector<std::string> notWhole;
            for (const auto& e : fs::directory_iterator(dir)) {
                const std::string name = e.path().filename().string();
                EXPECT_FALSE(has(name, ".zvnew")) << name;
                if (!name.ends_with(".failed")) continue;
                // The file whose close failed is reported as deleted, so a kept copy would
                // contradict the output.
                EXPECT_NE(name, failing + ".failed") << "the file whose close failed is kept";
                EXPECT_TRUE(has(out, "'" + name + "'")) << "kept without a word: " << name << "\n" << out;
                ++kept;
                // A file kept whole is said to be kept; one that lacks some
                // of the new run's file only as possibly incomplete.
                const bool whole = holdsNew(e.path(), name.substr(0, name.size() - std::string(".failed").size()));
                if (!whole) notWhole.push_back(name);
                // Being called kept is a stronger statement than being called possibly incomplete,
                // so a whole file may have either message but a partial one needs the second.
                const bool saidKept = has(out, "' is kept as '" + name + "'");
                if (saidKept) {
                    EXPECT_TRUE(whole) << "said to be kept, but not whole: " << name << "\n" << out;
                }
                if (!whole) {
                    EXPECT_TRUE(saidPossiblyIncomplete(out, name)) << name << "\n" << out;
                }
            }
            // The run's last close: the runs are the same up to the
            // failing close, so the one whose fault comes on the latest
            // line of the output.
            const std::string shown = out.substr(0, out.find("[ZV_IO_FAULT: close"));
            // Lines printed before the marker measure how far the run had got: a fault after 40
            // lines came later than one after 25.
            const auto line = static_cast<long>(std::count(shown.begin(), shown.end(), '\n'));
            if (line > last.line) last = {line, fault, kept, notWhole};
            // Stops at the first failure, before the folder is removed, so its files remain to be
            // looked at and the remaining runs are not spent.
            if (::testing::Test::HasFailure()) return closes;
            fs::remove_all(dir);
        }
    }
    // At the run's last close every other output has been written whole:
    // each is kept, the new run's file.
    SCOPED_TRACE("the run's last close: " + last.fault);
    // The one missing from the count is the output whose close failed: with 5 outputs, 4 must be
    // kept.
    EXPECT_EQ(last.kept + 1, outputs_.size());
    EXPECT_EQ(last.notWhole, std::vector<std::string>{}) << "not the new run's whole file";
    return closes;
}

}  // namespace standin::testing
