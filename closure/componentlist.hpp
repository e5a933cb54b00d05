// Component lists and component maps.
//
// A selection of components of the variables 1 ... NVAR (a closure, the
// shocked components, those retained for results) is held in one of two
// shapes:
//
// - the component list: a count per variable and one list of component
//   numbers.  A count equal to the variable's number of components NCP(v)
//   means all of them and puts nothing in the list; a count of 0 means
//   none; a count between puts exactly that many numbers in the list,
//   after those of every earlier partly chosen variable.  This is what the
//   work files, the Environment, Solution and LU files store.
// - the component map: one letter per component of all variables back to
//   back ("x"/"n", "y"/"n", "s"/"n" and the working letters of the choice
//   routines), variable v's components at start + off(v) + 1 ... where
//   off(v) is the components of the earlier variables.
//
// Every reader of a list walks it with ListWalker, whose pointer moves only
// past partly chosen variables.  All sizes are 64-bit inside; a list or a
// map never holds more entries than its span.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// A component list owned by its holder: counts per variable and the
// entries of the partly chosen variables (the list length is entries.size()).
// Its arrays are sized only through allocate(), which reports a lack of
// memory (or a size no list can have) as false with the list left as it
// was; the holder then reports kTrace.noMemory.
struct ComponentList {
    std::vector<std::int32_t> counts;
    std::vector<std::int32_t> entries;
    std::int32_t length() const { return static_cast<std::int32_t>(entries.size()); }
    // nvar counts and `length` entries, all 0.
    [[nodiscard]] bool allocate(std::int32_t nvar, std::int64_t length);
};

// The one walker of a component list: next() gives the entries of the next
// variable (none for a variable chosen wholly or not at all) and moves past
// them.  A list shorter than its counts say gives what is there and marks
// the walk short, so that a damaged list is never read past its end.
class ListWalker {
public:
    explicit ListWalker(std::span<const std::int32_t> entries, std::int64_t pointer = 0)
        : entries_(entries), pointer_(pointer)
    {
    }
    std::span<const std::int32_t> next(std::int32_t count, std::int32_t ncp);
    // Entries used so far (the list pointer).
    std::int64_t pointer() const { return pointer_; }
    [[nodiscard]] bool shortList() const { return short_; }

private:
    std::span<const std::int32_t> entries_;
    std::int64_t pointer_ = 0;
    bool short_ = false;
};

// Copies a list: counts(1..nvar) and list(1..length).  Cannot fail; the
// copy is cut at the room of the output list.
void eqptr(std::int32_t nvar, std::span<const std::int32_t> countsIn, std::int32_t lengthIn,
           std::span<const std::int32_t> listIn, std::span<std::int32_t> countsOut, std::int32_t& lengthOut,
           std::span<std::int32_t> listOut);

// The empty list: every count 0, length 0.
void zroptr(std::int32_t nvar, std::span<std::int32_t> counts, std::int32_t& length);

// The complement of a list.  Each entry is checked against 1 ... NCP(v)
// before it is marked; an entry outside, a repeated entry or a count that
// does not match gives "E-addition check failed".  The list room is checked
// as "MMLIST".  `work` holds at least the largest NCP.
void opptr(std::int32_t nvar, std::span<const std::int32_t> ncp, std::span<const std::int32_t> countsIn,
           std::span<const std::int32_t> listIn, std::span<std::int32_t> countsOut, std::int32_t& lengthOut,
           std::span<std::int32_t> listOut, std::span<std::int32_t> work, ErrMsg& err);

// Selects every one-component variable whose component is available
// (available count 1); all other counts 0; length 0.  Returns the number
// chosen.
std::int32_t mcptr(std::int32_t nvar, std::span<const std::int32_t> ncp, std::span<const std::int32_t> available,
                   std::span<std::int32_t> countsOut, std::int32_t& lengthOut);

// List to map: the components of the list get `letter`.  fill 0 first sets
// the map's range start ... start + total - 1 to `fallback`; another value
// leaves the characters outside the list as they are.  Map positions are
// 1-based; the range must lie within the map ("E 1 110").
void ssltc2(int fill, char letter, char fallback, std::span<const std::int32_t> counts,
            std::span<const std::int32_t> list, std::span<const std::int32_t> ncp, std::int64_t total,
            std::int32_t nvar, std::span<char> map, std::int64_t start, ErrMsg& err);
void ssltc(char letter, char fallback, std::span<const std::int32_t> counts, std::span<const std::int32_t> list,
           std::span<const std::int32_t> ncp, std::int64_t total, std::int32_t nvar, std::span<char> map,
           std::int64_t start, ErrMsg& err);

// Map to list: the components carrying `letter` go to list(base + 1 ...),
// each variable's count checked against expected(offset + v) ("E-Count
// mismatch"); the room is checked under `roomName`.  Variables without
// components are passed over.
void ssctl(char letter, std::int64_t start, std::span<const char> map, std::int32_t nvar,
           std::span<const std::int32_t> ncp, std::int32_t expectedOffset, std::span<const std::int32_t> expected,
           std::string_view roomName, std::int32_t listBase, std::span<std::int32_t> list, std::int32_t& lengthOut,
           ErrMsg& err);

// The position map of one variable: each component's place within the
// selection (1, 2, ...), 0 when not chosen.  Moves the walker past the
// variable's entries.  A count above NCP does nothing.
void cntpos(std::int32_t ncp, std::int32_t count, ListWalker& walker, std::span<std::int32_t> positions);

// Stores `value` at the chosen components of one variable.
void vlset(std::int32_t ncp, std::int32_t count, std::int32_t value, ListWalker& walker,
           std::span<std::int32_t> marks);

// For the components of selection 1, in order, a flag 1 when they also lie
// in selection 2 (which must lie within selection 1), else 0.  The work
// array holds the largest NCP ("E 3 110"), the flags their room ("E 3 120").
void sbset(std::int32_t nvar, std::span<const std::int32_t> ncp, std::span<const std::int32_t> counts1,
           std::span<const std::int32_t> list1, std::span<const std::int32_t> counts2,
           std::span<const std::int32_t> list2, std::span<std::int32_t> flags, std::int32_t& nflags,
           std::int32_t& ones, std::span<std::int32_t> work, ErrMsg& err);

// Prints list(start + 1 ... start + n) compactly ("1 - 3, 5, 7, 8"), lines
// of at most `width` (cut to 200) characters each starting with a blank,
// on `unit` (0: the terminal and the log).
void prcmp(int unit, std::span<const std::int32_t> list, std::int32_t n, std::int32_t start, std::int32_t width,
           ErrMsg& err);

}  // namespace closure
