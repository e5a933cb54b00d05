// Test fixture for code that runs inside a program: a fresh run context, the
// terminal and error stream captured line by line, terminal input from a
// list, and the process exit turned into a ProcessExit exception.
//
//     TEST_F(RunFixture, Something) {
//         ErrMsg err;
//         zvto("Hello", err);
//         EXPECT_EQ(terminal(), (Lines{" Hello"}));
//         int code = expectExit([] { zvstop(...); });
//     }
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/platform.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace services::testing {

using Lines = std::vector<std::string>;

// The bytes of a file (empty when it does not exist).
std::string fileBytes(const std::string& path);

// A file the test has made, listed for the signal and the journal as a run
// lists what it makes: with the identity of a descriptor of it.
void listMadeFile(const std::string& path);

// Every regular file of a folder by name, with its bytes.
using FolderBytes = std::map<std::string, std::string>;
FolderBytes folderBytes(const std::string& dir);

// A path `name` in the temporary directory that is this build's own: the
// name followed by a tag of the test executable's path.  The plain and the
// sanitizer build run their tests side by side in one temporary
// directory; a fixed name would let the same test of the two builds write
// one folder at once.  The tag is the same in every run of one build, so
// a test that makes its folder afresh leaves one folder, not one a run.
std::string buildTempPath(const std::string& name);

class RunFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh run context in the state of a program just after its start-up: run-control flags and
    // integers at their start values (the command line read, not silent),
    // a fresh unit table and line counters; no log.
    void startRun(std::string_view programKind = "PQPROG");

    // Lines written to the terminal / the error stream so far.
    const Lines& terminal() const { return terminal_; }
    const Lines& errors() const { return errors_; }
    void clearOutput();
    // Terminal text joined with '\n', for substring checks.
    std::string terminalText() const;
    bool terminalHas(const std::string& piece) const;

    // The next lines the terminal "types"; end of input after them.
    void typeLines(Lines lines);
    // Makes the next terminal writes fail.
    void failTerminalWrites(bool fail) { failWrites_ = fail; }
    // Runs fn, which must end the process; returns the exit code.
    int expectExit(const std::function<void()>& fn);
    // A fixed clock reading for everything that reads the clock.
    void setFixedClock(const ClockReading& r);

    // A fresh, empty temporary directory for this test (removed afterwards).
    const std::string& tempDir();
    // Makes tempDir() the current directory until the test ends.
    void enterTempDir();
    // The path of a file in tempDir().
    std::string tempPath(const std::string& name) { return tempDir() + "/" + name; }

    // Opens a file directly on a newly handed-out unit (a formatted text
    // file unless said otherwise) and returns the unit; 0 when it failed.
    int attachFile(const std::string& path, FileStatus status, FileAction action,
                   FileForm form = FileForm::Formatted);
    // A new text file `name` in tempDir() (for FileAction::Read an empty
    // one) on a newly handed-out unit of the given width; 0 when it failed.
    int openTextUnit(const std::string& name, int width, FileAction action = FileAction::Write);
    // The lines written so far to a unit opened by openTextUnit.
    Lines unitLines(int unit);

    // Writes a text file of the given lines.
    static void writeTextFile(const std::string& path, const Lines& lines);
    // The lines of a text file (empty when it does not exist).
    static Lines readTextFile(const std::string& path);
    // The bytes of a file (empty when it does not exist).
    static std::string readFileBytes(const std::string& path);

private:
    Lines terminal_;
    Lines errors_;
    Lines input_;
    std::size_t inputPos_ = 0;
    bool failWrites_ = false;
    std::string tempDir_;
    std::string savedCwd_;
    std::map<int, std::string> unitPaths_;
};

}  // namespace services::testing
