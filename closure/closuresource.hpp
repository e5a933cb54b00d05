// The closure of a run with a Command file: taken from the source its
// statements name ("use lu|environment file", "take closure from",
// "modify closure from", in that order of precedence) or built by the
// closure statements alone, then checked; an invalid closure is explained
// and ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/checks.hpp"
#include "closure/closurestatements.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

struct ClosureRun {
    std::string_view caller = "pq";        // "pq", "hs" or "xq"
    const CondensedSystem* system = nullptr;
    ClosureLists* closure = nullptr;
    std::int64_t ncol = 0;                 // columns of the condensed system
    std::int64_t totrow = 0;               // its rows
    std::int32_t capacity = 0;             // MMCOMP, the room of the work lists
    bool luAllowed = false;                // the LU file may be used
    int unit = 0;                          // the closure-file channel
    BalanceTables balance;                 // the equation and set tables of the report (the lists are the closure's)
    // What an Environment file saved from the closure editor records.
    std::string_view model;                // 8
    std::int32_t version = 1;
    std::string_view identifier;           // 60
    std::string_view creationText;         // 70
    // Results.
    bool luOpen = false;                   // an LU file left open for its decomposition (pqlg1 flag 16)
    bool modifyEnvironment = false;
    std::string fileName;                  // the closure file opened
    bool giveUp = false;                   // the user gave up (terminal only)
};


// Obtains a valid closure from the Command file's statements.  The file a
// closure is read from joins the run's inputs.
void closureFromCommandFile(ClosureRun& run, ErrMsg& err);

// The closure of a run: from the Command file when there is one, otherwise
// through the terminal menu (an existing closure on a file, prompts, all
// exogenous, all endogenous, give up) until a closure is used or the user
// gives up.
void enini(ClosureRun& run, ErrMsg& err);

}  // namespace closure
