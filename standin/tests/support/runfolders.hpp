// What a folder holds after a simulation as a process: the run's work
// files left, and, for the sweeps that make the n-th operation of a run
// fail, which run's file each final name holds.  A sweep keeps an earlier
// complete run's folder and a fresh complete run's outputs (its Command
// file changed so that they differ); each run of the sweep goes in a copy
// of the earlier folder with the fresh Command file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"

namespace standin::testing {

// The suffixes of the intermediate versions of the data (".ud3" to
// ".ud9"), from the program's own table.
std::vector<std::string> versionSuffixes();

// The files of the folder that are intermediate versions, a run's journal
// or a staged temporary, sorted.
std::vector<std::string> workFilesLeft(const std::filesystem::path& dir);

// The versions of the data a failed run's lines say it keeps (those its
// last subinterval to end wrote), sorted, each once.
std::vector<std::string> versionsSaidKept(const std::string& output);

// What a run whose named log `log` lost its last lines at its close (the
// system's `reason`) must say: the close's failure first, then the one line
// of how the run ended, the lost-lines one (its files have their new
// names), and the log's line saying that its close failed.
void expectLostLastLines(const std::string& output, const std::string& reason, const std::string& log);

// Which run's file each final name of a folder holds.
class EarlierAndNew {
public:
    // `earlier` and `fresh` hold the two complete runs; `inputs` is the
    // example folder they were made from (its files, the logs and the
    // locks are no outputs); `cmf` the Command file's name.
    void take(std::filesystem::path earlier, std::filesystem::path fresh, const std::filesystem::path& inputs,
              std::string cmf);

    // A copy of the earlier folder, named for `n` under `parent`, with the
    // fresh run's Command file.
    std::filesystem::path folder(const std::filesystem::path& parent, long n);

    // "earlier": the file from before the run, as it was; "new": another
    // file, whole (the fresh run's contents, its dates left out);
    // "missing", or "other" for anything else.
    std::string holds(const std::filesystem::path& dir, const std::string& name) const;

    // Each output's "holds", and how many are new.
    std::map<std::string, std::string> account(const std::filesystem::path& dir, std::size_t& renamed) const;

    // What a failed run must leave and say: every output the earlier file
    // or the whole new one, all of one or the other, the new names said
    // ("files have their new names") exactly when they are new, never "The
    // program has completed without error.", no temporary left and every
    // ".failed" file named in the output.
    void expectFailedRunsFiles(const std::string& output, const std::filesystem::path& dir) const;

    // Whether `file` holds the fresh run's whole file of the final name
    // `name` (its dates left out).
    bool holdsNew(const std::filesystem::path& file, const std::string& name) const;

    // Every close that keeps one of the outputs made to fail in turn (the
    // fault seam's "close:<output>:<n>:EROFS", n from 1 until the run no
    // longer reaches a close of it), each run in a copy of the earlier
    // folder under `parent`, started by `run`.  Each run must end exit 1,
    // never said to end well nor to have given its files their new names,
    // with every final name holding the earlier file, the output whose close
    // failed deleted with its line and kept under no other name, every
    // other file it kept under "<name>.failed" named in its output (said to
    // be kept only when it is the whole new file, and retained possibly
    // incomplete when it is not), and no
    // temporary left.  A run whose close fails last (every other output
    // written whole) keeps every other output so, each the whole new file;
    // at least one run is such.  The number of closes of each output.
    std::map<std::string, int> sweepFailedCloses(
        const std::filesystem::path& parent,
        const std::function<services::testing::ProcessResult(const std::filesystem::path&)>& run);

    const std::vector<std::string>& outputs() const { return outputs_; }
    const std::filesystem::path& fresh() const { return fresh_; }

private:
    std::filesystem::path earlier_;
    std::filesystem::path fresh_;
    std::string cmf_;
    std::vector<std::string> outputs_;
    std::map<std::string, services::FileId> before_;
};

}  // namespace standin::testing
