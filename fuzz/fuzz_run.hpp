// What every fuzz target needs to run one input as a fresh program run:
// the run context reset, the terminal and error stream discarded, the
// terminal input at its end, and the stop of the run turned into an
// exception that the target catches, so that one process can run millions
// of inputs one after the other.
//
// Files live in a private directory made once per process; it is the
// current directory while an input runs and is emptied after each input,
// so a reader that creates files by names taken from the input cannot
// leave them behind or reach outside through a relative name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"
#include "services/core/platform.hpp"
#include "services/recfile.hpp"

namespace zvfuzz {

// Values the targets give a reader as room: large enough for every array of
// the seed files, small enough that the target itself never asks for much.
inline constexpr std::int64_t kRoomValues = 4096;

class FuzzRun {
public:
    // programKind and version as zvinitRunControl takes them.
    explicit FuzzRun(std::string_view programKind = "PQPROG", std::int32_t version = 41000);
    ~FuzzRun();
    FuzzRun(const FuzzRun&) = delete;
    FuzzRun& operator=(const FuzzRun&) = delete;

    // The path of a file in the private directory.
    static std::string path(std::string_view name);
    // Writes the input as the file of that name; returns its path.
    static std::string writeInput(const std::uint8_t* data, std::size_t size, std::string_view name);

    // Runs fn; a stop of the run (the exit hook) ends it quietly.
    template <class F>
    static void guarded(F&& fn)
    {
        try {
            fn();
        } catch (const services::ProcessExit&) {
        }
    }

private:
    std::string savedDirectory_;
};

// Opens a file on a fresh unit of the unit table, as unformatted sequential
// records (ha: marked as a Header Array file) or as a formatted text file;
// 0 when it cannot be opened.
int openUnit(const std::string& path, bool create, bool ha);
// Opens a text file for reading and writing on a fresh unit (0 on failure).
int openTextUnit(const std::string& path, services::FileAction action);
// Closes the unit's file (keeping it) and gives the unit back.
void closeUnit(int unit);

// True while the replay program runs an input it was told is whole and
// valid ("--whole" before its name): a target that can tell fails when
// such an input is not read to its end.  Always false under the fuzzer.
bool wholeInput();
void setWholeInput(bool whole);

}  // namespace zvfuzz

// The entry point every target defines (libFuzzer's interface).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
