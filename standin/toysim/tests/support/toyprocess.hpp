// toysim started as a process on a fresh copy of its shipped example, with
// lines added to (or replacing) the example's Command file, and the
// comparison of the files two such runs wrote.
#pragma once

#include <string>
#include <vector>

namespace toysim::testing {

struct ToyProcessRun {
    int exitCode = -1;
    std::string output;   // the terminal's
    std::string log;      // the log file's
};

// Where the program and its shipped example are.
struct ToyProgram {
    std::string program;   // the executable
    std::string example;   // examples/toysim
};

// Copies the example into `directory` (made when missing), writes its
// Command file as the example's lines with `extra` (a line of `extra`
// replaces the example's statement with the same words before its "=",
// the others are added; `extra` alone when `replace`), and runs the
// program there on it, with option words `words` after the Command file's.
ToyProcessRun runToyProcess(const ToyProgram& toy, const std::string& directory, const std::vector<std::string>& extra,
                            bool replace = false, const std::vector<std::string>& words = {});

// The headers of Header Array file `a` whose contents differ from those of
// the same header in `b` (real arrays by value, bit for bit; character
// arrays by their strings), and the headers only one of them has.  The
// creation and history headers of the files and the Command file's copy
// in the Solution file, which name the time of the run and its Command
// file, are left out.
std::vector<std::string> differingHeaders(const std::string& a, const std::string& b);

// A text file's lines, those that record when it was made left out.
std::vector<std::string> undatedLines(const std::string& path);

}  // namespace toysim::testing
