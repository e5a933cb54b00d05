// Starts a program as a separate process, the way users start the model
// programs, and returns what a run leaves for its caller: the exit code and
// everything written to the terminal (standard output and error together,
// caught through a pipe whatever the run can or cannot write).
#pragma once

#include <string>
#include <vector>

namespace services::testing {

struct ProcessResult {
    int exitCode = -1;      // -1: the program did not end by exit
    std::string output;
    long peakKilobytes = 0; // the run's peak resident memory
};

struct ProcessStart {
    std::string program;            // the path that is executed (argv[0] too)
    std::vector<std::string> args;
    std::string directory;          // the working directory of the run
    std::string input;              // standard input
    std::string inputDirectory;     // where ".stdin" is made; the run's directory when empty
    bool noFileGrowth = false;      // files can be made but not written
    long long maxFileBytes = -1;    // a disk that fills: no file grows past this many bytes (-1: no limit)
};

// Runs the program to its end.  The standard input is fed from a hidden
// file ".stdin".  A failure to start is a test
// failure and returns exit code -1.
ProcessResult runProcess(const ProcessStart& start);

// A run started in the background, for a test that acts while it runs
// (kills it at a moment the folder shows); its terminal output goes to a
// file, so that it never waits on a full pipe.
struct RunningProcess {
    int pid = -1;
    std::string outputPath;
};
RunningProcess startProcess(const ProcessStart& start, const std::string& outputPath);
// Waits for the end of a started run: its exit code (-1 when a signal ended
// it) and its output.
ProcessResult waitProcess(RunningProcess& run);

}  // namespace services::testing
