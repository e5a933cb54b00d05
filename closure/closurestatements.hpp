// The closure statements of the Command file: "exogenous ... ;",
// "endogenous ... ;", "rest exogenous|endogenous ;" and "swap a = b ;",
// applied in the order in which they stand in the file to the closure map
// (one letter per column of the condensed system: "x" exogenous, "n"
// endogenous, "u" not yet specified), then turned into the two closure
// lists.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "closure/arguments.hpp"
#include "closure/componenttext.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The condensed system's variables and the tables their components are
// named and chosen by.
struct CondensedSystem {
    std::int32_t count = 0;                        // NUMCVC
    std::span<const std::string> names;            // CVCNAM, 15
    std::span<const std::string> levels;           // CVCLVN, 12
    std::span<const std::int32_t> components;      // CVCNCP
    std::span<const std::int32_t> argCounts;       // CVCNIN
    std::span<const std::int32_t> argSets;         // CVCSTN
    std::span<const std::int32_t> columnsBefore;   // COLBFC: component k of v is map position COLBFC(v) + k
    SetTables sets;
    SetNames setNames;
    SubsetTables subsets;
    ObjectTables objects() const { return {count, names, argCounts, argSets}; }
};

// The closure being built: the map, the counts per variable and the two
// lists (their room is the spans' size, named MMLIST).
struct ClosureLists {
    std::span<char> map;                 // SBSET1
    std::span<std::int32_t> exo;         // EXCMP
    std::span<std::int32_t> endo;        // ENDCMP
    std::span<std::int32_t> exList;      // EXLST
    std::span<std::int32_t> endList;     // ENDLST
    std::int32_t exLength = 0;           // TEXLST
    std::int32_t endLength = 0;          // TNDLST
};

// One side of a swap: the name as typed, its list (count -1: all
// components).
struct SwapSide {
    std::string_view name;
    std::int32_t start = 0;
    std::span<const std::int32_t> list;
    std::int32_t count = -1;
};

// Gives the listed components (or all, count -1) of one variable the
// letter, keeping the variable's two counts equal to its letters.
void enchvc(char letter, std::int32_t start, std::span<const std::int32_t> list, std::int32_t count,
            std::int32_t ncp, std::int64_t offset, std::span<char> map, std::int32_t& exo, std::int32_t& endo);

// Checks a swap against the map and applies it; "E-Swap failed" after
// explaining a refusal (nothing changed then).  `statement` is the swap
// statement in the Command-file store.
void encksw(const CondensedSystem& system, bool levelsAllowed, const SwapSide& left, const SwapSide& right,
            ClosureLists& closure, std::int32_t statement, ErrMsg& err);

// Reads and applies every closure statement, checks that every component
// is exogenous or endogenous and builds the two lists.  With `modify` the
// map starts from the current exogenous list and "rest" statements are left
// unread.  capacity (named capacityName, "MMCOMP") is the room of the two
// work lists; skcomp their start offset, which must be 0.
void enincf(const CondensedSystem& system, ClosureLists& closure, std::int32_t capacity,
            std::string_view capacityName, std::int32_t skcomp, std::span<std::int32_t> work1,
            std::span<std::int32_t> work2, bool modify, ErrMsg& err);

}  // namespace closure
