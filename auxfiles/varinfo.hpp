// The variable and equation information of a model-description file: for
// each chosen variable its arguments, sets, label, status and change type;
// for each equation of the condensed system its name, size, arguments and
// label.  Written in either write type ("ha" headers or "4b" labelled
// records), the same headers in the same order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// Collects the variables of the model tables selected by action ("c":
// status "c"; "b": status "b" or "c") and writes VCNA, VCAR, VCLB (and VCST
// for "b"); with orderNumbers the argument sets are numbered as on a file
// that leaves out the post-simulation sets.
void pqwcva(std::string_view action, int unit, std::string_view writeType, bool orderNumbers, ErrMsg& err);
// Collects the equations of the condensed system and writes EQNM, EQSZ,
// EQNA, EQAR, EQLB in the Equations file's write type.
void pqwcei(int unit, bool orderNumbers, ErrMsg& err);

// The writers.  which is "c", "b" or "?" and chooses the long names.

// Writes the variables' argument counts, arguments and labels (VCNA, VCAR,
// VCLB).
void wrvcal(int unit, std::string_view writeType, char which, std::int32_t n, std::span<const std::int32_t> nargs,
            std::span<const std::int32_t> args, std::span<const std::string> labels, ErrMsg& err);
// Writes the condensed or backsolved status of the variables (VCST).
void wrvcst(int unit, std::string_view writeType, std::int32_t n, std::span<const std::string> status, ErrMsg& err);
// Writes the equation blocks' names, sizes, quantifier counts and sets
// and labels (EQNM, EQSZ, EQNA, EQAR, EQLB).
void wreqi(int unit, std::string_view writeType, std::int32_t n, std::span<const std::string> names,
           std::span<const std::int32_t> sizes, std::span<const std::int32_t> nargs, std::span<const std::int32_t> args,
           std::span<const std::string> labels, ErrMsg& err);
// Writes the variables' types, percentage change or change (VCTP).
void wrvctp(int unit, std::string_view writeType, char which, std::int32_t n, std::span<const std::string> types,
            ErrMsg& err);

}  // namespace auxfiles
