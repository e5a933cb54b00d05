// The condensation (CND) work file: the cumulatively-retained endogenous
// components ("CMND") and, in a run of several multi-step calculations,
// the XAC-retained components ("SLXR"), kept as component lists in pointer
// form from the set-up of the results to the routines that need them
// later (the cumulative results, the extrapolation pass, the accuracy
// summary and the step-by-step listing).
//
// The file's name and its exists flag are in module pqmemwf (CNDWKFIL,
// ISCNDWKFIL); the flag that the XAC-retained list is on it and that
// list's length are kept here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "blocks/sharedblock.hpp"
#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

struct Cndwk {
    std::int32_t slxoncndwk = 0;   // SLXONCNDWK: "SLXR" is on the file
    std::int32_t tsxlst = 0;       // TSXLST: listed XAC-retained components
};

inline Cndwk& cndwk() { return blocks::sharedBlock<Cndwk>(); }

// A component list in pointer form over the NUMBVC result variables:
// counts (NUMBVC entries) and the listed component numbers.
struct ComponentList {
    std::span<const std::int32_t> counts;
    std::span<const std::int32_t> list;
};

// Creates the file (status "new"): "CMND" with its list, and "SLXR" with
// its list when `xac` is given; records the lengths (TCNLST, TSXLST) and
// sets the flags.
void wrcndwk(const ComponentList& retained, const ComponentList* xac, ErrMsg& err);

// Reads one list back ("CMND" or "SLXR") into counts (NUMBVC entries) and
// list (max(1, listed) entries; `listed` of them in use).  The file must
// exist and, for "SLXR", hold that list (internal errors otherwise); a
// list length other than the one recorded when the file was written is an
// internal error, and a list longer than that is refused before it is
// copied.
void rdcndwk(std::string_view header, std::vector<std::int32_t>& counts, std::vector<std::int32_t>& list,
             std::int32_t& listed, ErrMsg& err);

// The step-by-step listing of the XAC-retained components (debug switch 1)
// on the extrapolation accuracy file `unit`: for solution column `column`
// their values in this pass's FULSOL and, for column 1, their multi-step
// solutions MSTSOL of calculation `calculation` for every column.
void pqesl(int unit, std::int32_t step, std::int32_t steps, std::int32_t column, std::int32_t calculation,
           std::int32_t calculations, ErrMsg& err);

}  // namespace results
