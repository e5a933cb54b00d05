// Argument lists in statements and the components they name.
//
// A variable may be followed, without a blank, by "(" and up to 7
// arguments separated by ",", each a set (or subset) name or one element
// name in double quotes, and ")".  clas reads such a list from one or more
// parts of text (its state is kept between the parts, see readerstate.hpp),
// cmgas reads it from a stored Command-file statement, and clcmpa turns it
// into the component numbers of the named variable, mapping each subset
// position up its chain of declared subsets to the variable's own set.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "closure/componenttext.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The result of reading an argument list: per argument a set number (0 for
// an element, minus a set after ":" in the colon form) and the element name
// (12 characters, blank for a set argument).
struct ArgumentList {
    std::int32_t nargs = 0;
    std::vector<std::int32_t> sets;
    std::vector<std::string> elements;
    bool goOn = true;        // the continue flag: cleared when reading stopped at an error
    bool valid = true;
    bool closed = false;
    std::int32_t closeAt = 0;   // position of ")" in the last part
};

// The set names the reader knows.
struct SetNames {
    std::int32_t count = 0;
    std::span<const std::string> names;   // STNM, 12
};

// action 's' starts a list with its first part, 'c' continues it, 'w'
// takes a whole list.  The explanations of refused words are printed; the
// flags tell the caller.
void clas(char action, std::string_view text, const SetNames& sets, bool elementsAllowed, std::int32_t maxArgs,
          bool colonForm, ArgumentList& list, ErrMsg& err);

// Reads the argument list that begins in the word at statement position
// `position` of a stored statement; `position` comes back after the word
// that closed it.  "E-Error reading set arguments" when the list is refused.
void cmgas(std::int32_t statement, std::int32_t& position, const SetNames& sets, bool elementsAllowed,
           std::int32_t maxArgs, ArgumentList& list, ErrMsg& err);

// The subset tables behind the chains (subset i is entry i - 1).
struct SubsetTables {
    std::int32_t count = 0;                      // NUMSS
    std::span<const std::int32_t> small;         // SSLTSN
    std::span<const std::int32_t> big;           // SSBGSN
    std::span<const std::int32_t> offsets;       // SSIOS
    std::span<const std::int32_t> mapStarts;     // SSMPST
    std::span<const std::int32_t> maps;          // SSMP
    std::int32_t mapsUsed = 0;                   // NSSMP
    std::span<const char> kinds;                 // STTP, per set
    // Whether a subset was declared after the simulation; empty: the
    // model's own answer (tables::qbsssp).
    std::function<void(std::int32_t subset, char& flag, ErrMsg& err)> postsim;
};
SubsetTables runSubsetTables();

// The variables a list may name, with their levels names.
struct NamedVariables {
    ObjectTables objects;                        // names (15), argument counts, argument sets
    bool levelsAllowed = false;
    std::span<const std::string> levelsNames;    // 12
};

struct ComponentsFound {
    std::int32_t count = 0;
    bool accepted = false;
    bool increasing = true;
};

// The components of the variable named `name` that the argument list
// selects, stored at list(start + 1 ...) within `capacity` (named
// `capacityName`).  accepted false with a blank message: refused in
// recovery mode after the explanation.
void clcmpa(std::string_view name, const ArgumentList& args, const SetTables& sets, const SubsetTables& subsets,
            const NamedVariables& variables, std::int32_t capacity, std::string_view capacityName,
            std::int32_t start, std::span<std::int32_t> list, ComponentsFound& found, ErrMsg& err);

// The position within the variable's set of loop position p of argument i
// over the statement's set `statementSet`, through the chain of subsets.
std::int32_t clcma1(std::int32_t i, std::int32_t nargs, std::int32_t p, std::int32_t statementSet,
                    std::span<const std::int32_t> chain, const SubsetTables& subsets, ErrMsg& err);

}  // namespace closure
