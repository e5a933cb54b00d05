// Giving components a status other than exogenous or endogenous: the
// components whose results are accumulated over the simulation, those of
// the extrapolation accuracy file, the shocked components a subtotal sums
// over.  With a Command file they come from statements of one key
// (cmchss); at the terminal from the dialogs of choicemenu.hpp and
// choiceloop.hpp.  Both choose whole variables by the sets of their
// arguments (chsvs) and components of one named variable (chai1v).
//
// Every choice works on two component maps of the caller, one letter per
// component of all variables back to back (component k of variable v at
// position offset(v) + k): the candidate map ("y" at the components that
// may be chosen) and the chosen map ("y" chosen, "n" not).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "closure/arguments.hpp"
#include "closure/choose.hpp"
#include "closure/closurestatements.hpp"
#include "closure/componenttext.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The variables among which components are chosen and the tables their
// items are read with.
struct ChoiceModel {
    std::int32_t count = 0;                      // NVAR
    std::span<const std::string> names;          // 15
    std::span<const std::int32_t> components;    // NCP
    std::span<const std::int32_t> argCounts;     // per variable
    std::span<const std::int32_t> argSets;       // variable after variable
    bool setInfo = false;                        // lists of argument sets can be read
    SetNames setNames;
    bool subsetInfo = false;                     // argument lists can be turned into components
    SetTables sets;
    SubsetTables subsets;
    bool levelsAllowed = false;                  // levels names stand for the variables (statements only)
    std::span<const std::string> levels;         // 12
    ObjectTables objects() const { return {count, names, argCounts, argSets}; }
};

// The condensed variables with every table known.
ChoiceModel condensedChoice(const CondensedSystem& system);

// A component list as it comes in, and one being written (its room is the
// span's size, named roomName in the parameter checks).
struct ListView {
    std::span<const std::int32_t> counts;
    std::int32_t length = 0;
    std::span<const std::int32_t> list;
};
struct ListOut {
    std::span<std::int32_t> counts;
    std::int32_t length = 0;
    std::span<std::int32_t> list;
    std::string_view roomName = "MMLIST";
    ListView view() const { return {counts, length, list}; }
};

// The variables chosen whole, in the order of choosing, each once.
struct OrderList {
    std::span<std::int32_t> list;                // its room: DVORD
    std::int32_t count = 0;
};
// Appends v unless it is there; no room is "E-DVORD is too small".
void appendOrder(OrderList& order, std::int32_t v, ErrMsg& err);

// What one dialog or statement reader works on while a choice is made.
struct ChoiceSpace {
    const ChoiceModel* model = nullptr;
    std::string_view s1;                         // the candidates' status ("exogenous", "shocked exogenous" ...)
    std::string_view s2;                         // the status being given ("shocked", "subtotal variable" ...)
    std::span<char> candidateMap;
    std::span<char> chosenMap;
    std::span<const std::int32_t> candidateCounts;
    std::span<std::int32_t> chosenCounts;
    std::span<const std::int32_t> offsets;       // map offsets of the variables
    // The array typed component numbers go to: positions numbersStart + 1
    // ... numbers.size(), the room named numbersName.
    std::span<std::int32_t> numbers;
    std::int32_t numbersStart = 0;
    std::string_view numbersName = "MMLIST";
    bool candidatesOnly = true;                  // only candidates may be chosen
    char finalLetter = 'y';
    char tempLetter = '?';
    std::int32_t width = 80;
    OrderList* order = nullptr;                  // null: no order list asked for
};

// The choice space of a terminal dialog writing into `result`: its list
// holds the variables' map offsets first, then the typed numbers.
ChoiceSpace dialogSpace(const ChoiceModel& m, std::string_view s1, std::string_view s2, std::span<char> candidateMap,
                        std::span<char> chosenMap, const ListView& candidates, ListOut& result, std::int32_t width,
                        OrderList* order);

// cai1v2 with the variables and maps of a choice space, for a name typed at
// the terminal: primary names only, components by number, no statement
// window.  which 'a' all candidates, 's' the count numbers at
// numbers(numbersStart + 1 ...).
void chai1v(const ChoiceSpace& space, std::string_view name, char which, std::int32_t count, ChoiceResult& result,
            ErrMsg& err);

// Chooses every candidate component of the variables whose argument sets
// are exactly `wanted` in that order (none wanted: the variables without
// arguments); `chosen` counts the variables.  Choosing none is reported
// and left to the caller.
void chsvs(const ChoiceSpace& space, std::span<const std::int32_t> wanted, std::int32_t& chosen, ErrMsg& err);

// What the Command file's statements of one key choose.
struct StatusStatements {
    std::string_view candidates;                 // the candidates' status text
    std::string_view key;                        // "cumulatively-retained endogenous", "XAC-retained", "subtotal"
    char defaultAction = 'a';                    // 'a' all candidates, 'n' none, 'd' the default list, '?' required
    std::int32_t width = 80;
};

// Reads every statement of the key not read yet (one statement for
// "subtotal", whose description after "=" goes to `description`, the
// field's size its length) and returns the chosen components in `result`.
// The maps are the caller's work space; `work` (named workName) holds the
// component numbers of one item.
void cmchss(const StatusStatements& statements, const ChoiceModel& model, const ListView& candidates,
            const ListView& defaults, ListOut& result, std::int32_t& chosen, std::span<char> candidateMap,
            std::span<char> chosenMap, std::span<std::int32_t> work, std::string_view workName,
            std::string& description, ErrMsg& err);

}  // namespace closure
