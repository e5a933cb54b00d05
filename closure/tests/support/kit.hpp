// A small model for the closure's tests, as the run's tables hold it:
//
//   sets   1 REG {usa, eu, row}     2 COM {food, mfg}
//          3 REGX {row, usa}        a subset of REG, its elements out of REG's order
//          4 TIME {t0, t1, t2, t3}  5 TFWD {t1, t2, t3}, an intertemporal subset of TIME
//          6 IND, 4 elements whose names are unknown
//          7 EMPTY, no elements
//   condensed variables (map offsets in brackets)
//          1 p(COM,REG) 6 [0]   2 q(REG) 3 [6]   3 s 1 [9]   4 k(TIME) 4 [10]
//          5 z(IND) 4 [14]      6 longvariablenam(REG) 3 [18]  (15 characters)
//   21 components in all; p has the levels name P_L.
//   kinds (CVCTP) p "p", q "c", s "n", k "p", z "p", longvariablenam "c".
//   levels values: p from the coefficient 1 P_L (not yet calculated), q 50
//          and k 1.2 and z 100 given in the declaration, s and
//          longvariablenam none.  The variable table is the condensed one.
#pragma once

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "closure/arguments.hpp"
#include "closure/choose.hpp"
#include "closure/componenttext.hpp"
#include "closure/numberlist.hpp"
#include "services/core/text.hpp"

namespace closure::testing {

using services::padded;

enum : std::int32_t { REG = 1, COM = 2, REGX = 3, TIME = 4, TFWD = 5, IND = 6, EMPTY = 7 };
enum : std::int32_t { P = 1, Q = 2, S = 3, K = 4, Z = 5, LONGV = 6 };

struct Kit {
    // Sets and elements.
    std::vector<std::int32_t> sizes{3, 2, 2, 4, 3, 4, 0};
    std::vector<char> states{'k', 'k', 'k', 'k', 'k', 'u', 'k'};
    std::vector<std::int32_t> offsets{1, 4, 6, 8, 12, 15, 15};
    std::vector<std::string> setNames{padded("REG", 12),  padded("COM", 12), padded("REGX", 12), padded("TIME", 12),
                                      padded("TFWD", 12), padded("IND", 12), padded("EMPTY", 12)};
    std::vector<std::string> elements{padded("usa", 12), padded("eu", 12),  padded("row", 12), padded("food", 12),
                                      padded("mfg", 12), padded("row", 12), padded("usa", 12), padded("t0", 12),
                                      padded("t1", 12),  padded("t2", 12),  padded("t3", 12),  padded("t1", 12),
                                      padded("t2", 12),  padded("t3", 12)};
    std::vector<char> kinds{'n', 'n', 'n', 'n', 'i', 'n', 'n'};
    // Subsets: 1 REGX in REG through the map (row, usa) = (3, 1); 2 TFWD in
    // TIME by the offset 1.
    std::vector<std::int32_t> small{REGX, TFWD};
    std::vector<std::int32_t> big{REG, TIME};
    std::vector<std::int32_t> ssios{0, 1};
    std::vector<std::int32_t> mapStarts{1, 3, 3};
    std::vector<std::int32_t> maps{3, 1};

    // Condensed variables.
    std::vector<std::string> names{padded("p", 15), padded("q", 15), padded("s", 15),
                                   padded("k", 15), padded("z", 15), "longvariablenam"};
    std::vector<std::string> levels{padded("P_L", 12), padded("", 12), padded("", 12),
                                    padded("", 12),    padded("", 12), padded("", 12)};
    std::vector<std::int32_t> argCounts{2, 1, 0, 1, 1, 1};
    std::vector<std::int32_t> argSets{COM, REG, REG, TIME, IND, REG};
    std::vector<std::int32_t> components{6, 3, 1, 4, 4, 3};
    std::vector<std::int32_t> mapOffsets{0, 6, 9, 10, 14, 18};
    static constexpr std::int32_t kColumns = 21;

    // Kinds and levels values.
    std::vector<char> variableKinds{'p', 'c', 'n', 'p', 'p', 'c'};
    std::vector<std::int32_t> vcLevel{1, -1, 0, -1, -1, 0};
    std::vector<std::string> vcLevelText{padded("", 16),    padded("50", 16),  padded("", 16),
                                         padded("1.2", 16), padded("100", 16), padded("", 16)};
    // Coefficients: 1 P_L(COM,REG), 2 ALL(REG), 3 PS (post-simulation), 4 SYSC (introduced by the compiler).
    std::vector<std::string> csNames{padded("P_L", 12), padded("ALL", 12), padded("PS", 12), padded("SYSC", 12)};
    std::vector<char> csCalculated{'n', 'y', 'y', 'y'};
    std::vector<char> csPostsim{'n', 'n', 'y', 'n'};
    std::vector<std::int32_t> csArgCounts{2, 1, 1, 0};
    std::vector<std::int32_t> csArgStart{1, 3, 4, 5};
    std::vector<std::int32_t> csArgSets{COM, REG, REG, REG};
    static constexpr std::int32_t kUserCoefficients = 3;

    std::int32_t count() const { return static_cast<std::int32_t>(names.size()); }
    SetTables sets() const { return {sizes, states, offsets, setNames, elements}; }
    SetNames setList() const { return {static_cast<std::int32_t>(setNames.size()), setNames}; }
    SubsetTables subsets() const
    {
        return {2, small, big, ssios, mapStarts, maps, 2, kinds,
                [](std::int32_t, char& flag, ErrMsg&) { flag = 'n'; }};
    }
    ObjectTables objects() const { return {count(), names, argCounts, argSets}; }
    NamedVariables named(bool levelsAllowed = true) const { return {objects(), levelsAllowed, levels}; }
    VariableNames variableNames(bool levelsAllowed = true) const
    {
        return {count(), names, components, levelsAllowed, levels};
    }
    ChoiceVariables choice(bool labels = true) const
    {
        return {count(), names, components, mapOffsets, true, levels, labels, objects(), sets()};
    }
};

}  // namespace closure::testing
