// The routines of folders above this one that the statement support calls:
// one entry each, filled by the folder that owns the routine (its
// installer), or by a test's double.  An entry that is needed and not
// installed is an internal error naming it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/diagnostics.hpp"

namespace statements {

using services::ErrMsg;

// One range test of a coefficient's values (the results folder's pqcuv).
struct RangeTest {
    std::string_view relation;        // "GE", "GT", "LE", "LT"
    std::string_view bound;           // 20 characters
    std::string_view name;            // 12 characters
    std::int32_t coefficient = 0;
    char when = 's';                  // 's' initial, 'u' updated, 'e' extrapolated values
    std::array<std::int32_t, 7> sizes{};
    std::span<const float> values;
    std::int32_t nargs = 0;
    std::array<std::int32_t, 7> sets{};
    double subintervalLength = 0.0;   // current
    float minimumSubintervalLength = 0.0f;
    char action = ' ';
};

// The element texts of the arguments of a failing statement's indices
// (the closure folder's zvatc2): positions and sets of nargs arguments,
// joined by `separator`, in brackets when several, element names quoted
// when `quote`; out the text (80 characters) and its length.
struct ArgumentText {
    std::int32_t nargs = 0;
    std::span<const std::int32_t> positions;
    std::span<const std::int32_t> sets;
    std::string_view separator = ",";
    bool quote = false;
};

// One evaluation of the coded expression of set setno (the sets folder's
// pqstexp, caller "qb"): the operands' names are records of the elements
// file on eltun; doElements writes the result's names there from
// ELAD(setno); justDoSize works out the size alone.  Elements that break a
// disjoint union or a complement are semantic errors reported at `place`,
// also on messageUnit.
struct SetExpressionEvaluation {
    std::int32_t setno = 0;
    int eltun = 0;
    bool doElements = false;
    bool justDoSize = false;
    int messageUnit = 0;
    StatementPlace place;
};

struct StatementServices {
    // pqcuv: tests the values; clears `inRange` when a failure counts,
    // sets or clears `rtsiok`.
    std::function<void(const RangeTest& test, std::int32_t& inRange, std::int32_t& rtsiok, ErrMsg& err)> pqcuv;
    std::function<void(const ArgumentText& args, std::string& text, std::int32_t& length, ErrMsg& err)> zvatc2;
    // pqwcvv: writes the values of coefficient (kind "cs") or variable
    // ("vc") `number` held in model storage as one array of the Header
    // Array file on `unit`.
    std::function<void(std::string_view kind, std::int32_t number, int unit, std::string_view header,
                       std::string_view longName, ErrMsg& err)>
        pqwcvv;
    // pqstexp: doneOK true when evaluated, false after a reported problem;
    // errorType (20 characters) names it; size the result's size.
    std::function<void(const SetExpressionEvaluation& request, bool& doneOK, std::string& errorType,
                       std::int32_t& size, ErrMsg& err)>
        pqstexp;
};

StatementServices& statementServices();

}  // namespace statements
