// Start-up scans of the Command file.  Before the readers that own the
// extra, closure, shock and subtotal statements run, the main program needs
// a few facts to size its tables and to decide when the shocks are read:
//   pqcexs  counts the extra statements by kind;
//   pqclos  tells whether closure and shock statements are present and
//           whether some shock takes its values from the model's data;
//   pqcsbt  counts the "subtotal" statements.
// No scan takes a statement away from its owner: whatever a scan takes to
// look at it is given back before it returns.
#pragma once

#include <cstdint>

#include "services/core/context.hpp"
#include "services/core/errmsg.hpp"
#include "tables/startup.hpp"

namespace command {

using services::ErrMsg;

// Counts of the extra statements by kind: the start-up allocation of the
// tables takes them as they are.
using ExtraStatementCounts = tables::ExtraStatementCounts;

// All counts 0 first; nothing more without a Command file.  Debug switch 81
// prints the counts.
void pqcexs(int commandFileInUse, ExtraStatementCounts& counts, const services::Pqdebg& debg, ErrMsg& err);

// closure: a closure statement is present; shock: a shock statement too
// (only looked for when there is a closure); dataShock: some shock takes its
// values from the model's data (levels, "rate%", or coefficients).
void pqclos(int& closure, int& shock, int& dataShock, ErrMsg& err);

// nsubto := the number of "subtotal" statements when a Command file is in
// use and the program simulates, else 0.  Debug switch 81 prints it.
void pqcsbt(int commandFileInUse, int simulating, std::int32_t& nsubto, const services::Pqdebg& debg,
            ErrMsg& err);

}  // namespace command
