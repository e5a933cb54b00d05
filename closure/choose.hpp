// Choosing the components of one variable: the step every closure, shock
// and status statement and every choice dialog ends in.  One variable is
// named, with all its components or with a list of component numbers, and
// those components take a new state in a component map; the user is told
// exactly which components now have it and how many had it already.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "closure/componenttext.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The variables a choice may name, with what the reports need.
struct ChoiceVariables {
    std::int32_t count = 0;
    std::span<const std::string> names;          // 15
    std::span<const std::int32_t> components;    // NCP
    std::span<const std::int32_t> offsets;       // components of the earlier variables
    bool secondNames = false;                    // also look among `second` (levels names)
    std::span<const std::string> second;
    bool labels = false;                         // name components by their elements
    ObjectTables objects;                        // for those texts (argument counts and sets)
    SetTables sets;
};

// One choice.  Map positions are 1-based: component k of variable v is at
// shift + offset(v) + k of its map.
struct ChoiceRequest {
    std::string_view subsetState;                // "exogenous"
    std::string_view description;                // "shocked", "exogenous", "summed over" ...
    std::int64_t subsetShift = 0;
    std::span<const char> subsetMap;
    std::int64_t resultShift = 0;
    std::span<char> resultMap;
    std::string_view name;                       // as typed
    char which = 'a';                            // 'a' all components, 's' the listed ones
    char finalLetter = 'x';
    char tempLetter = 't';                       // a letter no component carries before the call
    std::int32_t listOffset = 0;
    std::int32_t listCount = 0;
    std::span<const std::int32_t> list;          // nominated numbers at listOffset + 1 ...
    bool useSubset = false;
    char subsetLetter = 'x';
    std::span<const std::int32_t> subsetCounts;  // per variable, components carrying the subset letter
    std::span<std::int32_t> chosenCounts;        // per variable, updated
    std::int32_t width = 80;
    bool markStatement = false;                  // show the Command-file statement before a refusal
    std::int32_t statement = 0;
    std::int32_t statementOffset = 0;            // of the variable within the statement, counted from 0
                                                 // (the "?" stands at the statement's start plus this)
};

struct ChoiceResult {
    std::int32_t variable = 0;
    std::int32_t fresh = 0;                      // NEW
    std::int32_t notNew = 0;                     // NOTNEW
    bool done = false;                           // false: ask again (recovery mode)
};

// Gives the components of the variable named (all of them, or the numbers
// listed) their new state in the map and says how many are new; a name or
// number refused changes nothing, and outside recovery mode is an error.
void cai1v2(const ChoiceVariables& variables, const ChoiceRequest& request, ChoiceResult& result, ErrMsg& err);

}  // namespace closure
