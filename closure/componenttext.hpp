// Component numbers and component texts.
//
// An object (variable, coefficient, equation) with arguments over sets has
// one component per combination of argument elements, numbered from 1 with
// the first argument varying fastest: positions a1 ... an in sets of sizes
// s1 ... sn give 1 + (a1 - 1) + (a2 - 1) s1 + ... + (an - 1) s1 ... s(n-1).
// A scalar object has one component, number 1.  Objects have at most
// kMaxArguments arguments.
//
// The routines here turn numbers into positions and back, and name a
// component, a row of the condensed system or a column of the left-hand
// side for messages.  They keep no state: every table is an argument, so
// that one routine serves variables, condensed variables and equations
// alike (runSetTables() and the three *Tables() functions give the run's).
// Each takes the message last and leaves it blank on success; an error
// may leave the output text partly written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

inline constexpr std::int32_t kMaxArguments = 7;

// The set tables a component text reads; set s is entry s - 1 of each.
struct SetTables {
    std::span<const std::int32_t> sizes;     // SSZ
    std::span<const char> states;            // STELST: 'k' when the element names are known
    std::span<const std::int32_t> offsets;   // ELAD: position of the set's first name in `elements`
    std::span<const std::string> names;      // STNM, 12
    std::span<const std::string> elements;   // STEL, 12; name j is entry j - 1
};

// One kind of object: `count` objects, each with its name, its number of
// arguments, and its arguments' set numbers in one flat list, object after
// object (an object's first entry follows those of all earlier objects).
struct ObjectTables {
    std::int32_t count = 0;
    std::span<const std::string> names;          // 15 or 20 characters; 20 are used
    std::span<const std::int32_t> argCounts;     // VCNIND, CVCNIN, EQNIND
    std::span<const std::int32_t> setNumbers;    // VCSTN, CVCSTN, EQSTN
};

// The condensed variables with their closure: components per variable and
// the endogenous components as a component list (a count equal to the
// variable's components means all of them and puts nothing in `endList`).
struct ColumnTables {
    ObjectTables variables;                      // CVCNAM, CVCNIN, CVCSTN
    std::span<const std::int32_t> components;    // CVCNCP
    std::span<const std::int32_t> endCounts;     // ENDCMP
    std::span<const std::int32_t> endList;       // ENDLST
};

// The equations and their status letters (rows come from status 'c' only
// when the status test is on).
struct RowTables {
    ObjectTables equations;                      // EQNAM, EQNIND, EQSTN
    std::span<const char> status;                // EQSTAT
};

// Whether the model's set, element and equation tables are at hand; a row
// or column is named by its elements only when all three are.
struct LabelSwitches {
    bool sets = true;
    bool elements = true;
    bool objects = true;
    [[nodiscard]] bool all() const { return sets && elements && objects; }
};

// The run's tables (modules hsinc5, hsinc3 and hsinc1).
SetTables runSetTables();
ObjectTables runCondensedVariables();
ColumnTables runColumnTables();
RowTables runRowTables();

// Component number to the element position of each of nargs arguments
// (`positions` needs nargs entries).  A scalar object sets nothing.
void zvcnta(std::int32_t component, std::int32_t nargs, std::span<const std::int32_t> sizes,
            std::span<std::int32_t> positions, ErrMsg& err);

// Positions to component number: order 'f' the first argument fastest (up
// to 10 arguments), 'l' the last (up to 7).  Positions are not tested
// against the sizes.  0 after an error.
std::int32_t zvparg(char order, std::int32_t maxArgs, std::int32_t nargs, std::span<const std::int32_t> sizes,
                    std::span<const std::int32_t> positions, ErrMsg& err);

// "(" set names ")" of an object's argument sets (the object's own entries
// of the flat list), joined by the separator's first character.  No
// arguments: text blank, length 0.
void zvagst(std::int32_t nargs, std::span<const std::int32_t> setNumbers, std::span<const std::string> setNames,
            std::string_view separator, std::string& text, std::int32_t& length, ErrMsg& err);

// The argument part of a component's text: "1" for a scalar; the element
// name (or the position, where the set's names are unknown) of a single
// argument; "(" the names joined by the separator ")" for several.  Names
// are in double quotes when `quote`.  The room is text.size().
void zvatc2(std::int32_t nargs, std::span<const std::int32_t> positions, std::span<const std::int32_t> setNumbers,
            const SetTables& sets, std::string_view separator, bool quote, std::string& text, std::int32_t& length,
            ErrMsg& err);

// The full text of a component of object `object`: the bare name of a
// scalar, name(element) of a one-argument object, name(e1,e2,...) of more.
// Returns the length as well.
std::int32_t zvcta2(std::int32_t object, std::int32_t component, const ObjectTables& objects, const SetTables& sets,
                    std::string_view separator, bool quote, std::string& text, std::int32_t& length, ErrMsg& err);

// The text of a column of the left-hand-side matrix: its variable and
// component by name, or "Variable "NAME", component number N" when a label
// switch is off.
void eqdvlh(std::int32_t column, const ColumnTables& columns, LabelSwitches labels, const SetTables& sets,
            std::string& text, std::int32_t& length, ErrMsg& err);

// The text of a row of the condensed system: its equation and component by
// name, or "number N" when a label switch is off.  With `statusTest` only
// equations of status 'c' have rows.
void zveqn0(std::int32_t row, LabelSwitches labels, const SetTables& sets, const RowTables& rows, bool statusTest,
            std::string& text, std::int32_t& length, ErrMsg& err);

}  // namespace closure
