// The counts of a closure against a model: the condensed system has as many
// columns as its condensed variables have components and as many rows as
// its condensed equations, so a closure must set exactly columns - rows
// components exogenous.  `countClosure` counts what a closure's
// "exogenous" statements name (whole variables, or components selected by
// set or element names, "qo(FAC,REG)") at given set sizes, and
// `closureReport` says whether it fits and, when not, how each variable
// class (P, Q, V, N, S, L, X) stands.
//
// The structural side (K2): a closure can only give a solvable system when
// the rows can be matched one to one with the endogenous columns, each row
// to a column its equation has an entry in.  `RowMatching` finds a maximum
// matching (Hopcroft and Karp), first over the columns a closure must keep
// endogenous and then over the others, so that the columns of the second
// kind it needs are as few as possible: those are the components a class
// rule would set exogenous but the equations determine.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "standin/manifest.hpp"

namespace standin {

// One name of an "exogenous" statement: the variable and, when given, the
// selection per argument (a set's name takes the set, anything else one
// element).
struct ClosureItem {
    std::string variable;
    std::vector<std::string> selection;
    bool exogenous = true;   // false: an "endogenous" statement's name
};

struct ClosureText {
    std::vector<ClosureItem> exogenous;
    bool restEndogenous = false;
};

// Reads the closure statements of Command-file lines: "exogenous a b(SET,x) ;",
// "endogenous b(SET,SUB,x) ;" (a statement may run over several lines;
// the statements apply in their order, so an endogenous one takes back
// part of what an exogenous one named) and "rest endogenous ;"; other
// lines are left alone.  A bad name or a statement without its ";" is an
// error naming the line.
ClosureText parseClosure(const std::vector<std::string>& lines, services::ErrMsg& err);

struct ClassCount {
    std::int64_t columns = 0;     // components of the class's condensed variables
    std::int64_t exogenous = 0;   // of them set exogenous
};

struct ClosureCount {
    std::int64_t columns = 0, rows = 0, exogenous = 0;
    std::map<char, ClassCount> byClass;
    [[nodiscard]] std::int64_t needed() const { return columns - rows; }
    [[nodiscard]] bool fits() const { return exogenous == needed(); }
};

// The counts at set sizes `ssz` (by set number, entry 0 unused).  A name
// that is no condensed variable, a selection of the wrong length, a set
// that is not the argument's own or one of its subsets, or a component
// named twice is an error naming it.  An "endogenous" name counts as
// taking its components back from the exogenous ones (it must lie within
// what an earlier "exogenous" named; `closureColumns` places it).
ClosureCount countClosure(const Manifest& m, const std::vector<std::int32_t>& ssz, const ClosureText& closure,
                          services::ErrMsg& err);

// The closure's exogenous columns, one flag per column of the condensed
// system (the condensed variables in their order, each component's first
// argument varying fastest), at set sizes `ssz` and subset mappings `maps`
// (by subset number, each the 1-based positions of the small set's
// elements in the big set).  A selection takes a set along its argument
// (the argument's own set or a subset of it, through a chain of
// subsets); a single element cannot be placed without the elements'
// names and is an error, as is anything `countClosure` rejects.
std::vector<bool> closureColumns(const Manifest& m, const std::vector<std::int32_t>& ssz,
                                 const std::vector<std::vector<std::int32_t>>& maps, const ClosureText& closure,
                                 services::ErrMsg& err);

// "exogenous 772 = columns 17312 - rows 16540" when it fits; else that
// line with what is named, and per class its columns and its exogenous.
std::string closureReport(const ClosureCount& c);

// Rows with the columns each has entries in (columns numbered from 0).
class RowMatching {
public:
    RowMatching(std::vector<std::vector<std::int64_t>> rows, std::int64_t columns);

    // Extends the matching by augmenting paths through the columns
    // `allowed` marks (the earlier matched ones stay matched); the number
    // of rows matched.
    std::int64_t extend(const std::vector<bool>& allowed);

    [[nodiscard]] std::int64_t rowOf(std::int64_t column) const { return rowOfColumn_[static_cast<std::size_t>(column)]; }
    [[nodiscard]] std::int64_t matched() const { return matched_; }

private:
    bool layers(const std::vector<bool>& allowed);
    bool augment(std::int64_t row, const std::vector<bool>& allowed);

    std::vector<std::vector<std::int64_t>> rows_;
    std::vector<std::int64_t> columnOfRow_, rowOfColumn_, depth_;
    std::vector<std::size_t> next_;
    std::int64_t matched_ = 0;
};

}  // namespace standin
