// toysim started as a process on a fresh copy of its shipped example, with
// lines added to (or replacing) the example's Command file, and the
// comparison of the files two such runs wrote.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/process_control.hpp"

namespace toysim::testing {

struct ToyProcessRun {
    int exitCode = -1;
    std::string output;   // the terminal's
    std::string log;      // the log file's
};

// Where the program and its shipped example are, and the name of the
// example's Command file and log ("<name>.cmf", "<name>.log").
struct ToyProgram {
    std::string program;   // the executable
    std::string example;   // examples/toysim
    std::string name = "toysim";
};

// Copies the example into `directory` (made when missing), writes its
// Command file as the example's lines with `extra` (a line of `extra`
// replaces the example's statement with the same words before its "=",
// the others are added; `extra` alone when `replace`), and runs the
// program there on it, with option words `words` after the Command file's
// and `input` as its standard input.
ToyProcessRun runToyProcess(const ToyProgram& toy, const std::string& directory, const std::vector<std::string>& extra,
                            bool replace = false, const std::vector<std::string>& words = {},
                            const std::string& input = {});

// toysim started in `dir` on its Command file `cmf`, as a process.
services::testing::ProcessStart toysimIn(const std::filesystem::path& dir, const std::string& cmf = "toysim.cmf");

// The program started on `start` and held still by the fault seam right
// after its journal lists `workFile` (a work file named from its Solution
// file: its locks are taken before it makes any file); `whileHeld` runs,
// then the run goes on to its end, which is returned.  A run that ends
// before it makes the file is a test failure.
services::testing::ProcessEnd runHeldAtWork(const services::testing::ProcessStart& start, const std::string& workFile,
                                            const std::string& outputPath, const std::function<void()>& whileHeld);

// The headers whose contents differ between two Header Array files (the
// run records left out): the Header Array test support's.
using harray::testing::differingHeaders;

// A text file's lines, those that record when it was made left out.
std::vector<std::string> undatedLines(const std::string& path);

// What LD_PRELOAD names for a run that loads the test's `module` ahead of
// the C library: the module, after the address sanitizer's runtime in its
// build (which must come first).
std::string preloadedAhead(const std::string& module);

// A network file system whose connection drops during a run, through the
// test module `module` loaded ahead of the C library
// (standin/toysim/tests/preload/droppedlink.cpp): the drop comes after the
// run's first rename ("rename"), its first flush ("flush"), or at the
// hold, where the test sends it SIGUSR1 ("signal": for every file the run
// made, its journals left out; "signal+journals": its journals too).  Where the fault seam
// holds the run (`hold`), files of the user's are put at every other name
// the run has made by then (`put`), SIGTERM is sent (`signalled`), and the
// run let go.
struct DroppedLink {
    const char* drop;
    const char* hold;   // empty: the run is not held
    bool put;
    bool signalled;
};
struct DroppedLinkRun {
    services::testing::ProcessEnd end;
    std::vector<std::string> made;                       // the names the run had made by the hold, its journals left out
    std::map<std::filesystem::path, std::string> users;  // the files put at some of them, with their bytes
};
// `before`: the names the folder held before the run.
DroppedLinkRun runWithDroppedLink(const std::string& module, const services::testing::ProcessStart& start,
                                  const DroppedLink& how, const std::set<std::string>& before,
                                  const std::string& outputPath);
// Each of `left` is still at its name, and a line of `output` names it as
// a file the run cannot tell, with the system's words for EIO.
void expectLeftAsUntold(const std::set<std::filesystem::path>& left, const std::string& output);

// How many times `piece` occurs in `text` (occurrences that do not overlap).
std::size_t occurrences(const std::string& text, const std::string& piece);

}  // namespace toysim::testing
