// The short texts that messages, comment lines, displays and reports embed
// when they speak about an array: size texts ("3x4x5"), component texts
// ("(REG,"food",%1)"), submatrix texts ("(2, %1, 1-5)"), a text placed in or
// shortened to a field, lists of increasing numbers in compact form, the
// one-line report of an array read or written, and the comparison of data
// kinds.  Leaf services: no state of their own (the wrapped list keeps its
// state in variables its caller owns), and no output except where said.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace harray {

using services::ErrMsg;
using services::FArray;

// Sizes joined by "x" ("3x4x5") of an array of ndim (0 to 7) dimensions;
// the sizes after the first ndim count as 1, so sizes of 1 stay in the
// text (3, 1, 1 gives "3x1x1") and 0 dimensions give "1".
void zvcxsz(std::int32_t ndim, std::span<const std::int32_t> sizes, std::string& text, std::int32_t& used,
            ErrMsg& err);
// The worker of zvcxsz over the seven sizes (missing ones count as 1); a
// negative ndim becomes the position of the last size that is 0 or greater
// than 1 (and is returned); ndim 0 gives "1" and returns ndim 1.  A text too
// short is an internal error, never a silent cut.
void zvcxsz2(std::int32_t& ndim, std::span<const std::int32_t> sizes, std::string& text, std::int32_t& used,
             ErrMsg& err);

// The set tables a component text reads (the set names, element-state
// letters, first positions in the element store, and the store itself).
struct SetNameTables {
    const FArray<std::string>& stnm;
    const FArray<char>& stelst;
    const FArray<std::int32_t>& elad;
    const FArray<std::string>& stel;
};

// Component text in parentheses from narg arguments: set name for element
// 0, "%1", "%2" ... for a negative element (free argument), the element's
// name in double quotes when the set's elements are known by name, else the
// element number; arguments separated by sep.  Every item must fit in sech
// ("E-SECH too small" otherwise); length is the position of ")".
void zvses2(std::int32_t narg, char sep, std::span<const std::int32_t> sets, std::span<const std::int32_t> elts,
            const SetNameTables& tables, std::string& sech, std::int32_t& length, ErrMsg& err);

// Submatrix text in parentheses: "%k" for a free argument (negative first),
// the first position for a count of 1, "0" for a count of 0, "first-last"
// otherwise; items separated by ", ".
void zvcpsz(std::int32_t ndim, std::span<const std::int32_t> first, std::span<const std::int32_t> counts,
            std::string& text, std::int32_t& length, ErrMsg& err);

// Places text in field (whose size is the width) at the left ('l'), centre
// ('c') or right ('r'); a text longer than the field is shortened with ".."
// where the cut code says: 'r' keeps its beginning, 'l' its end, 'c' both
// ends, 'd' the part from its first "." on (falling back to 'r' when that
// part leaves no room for ".."). zvptcs cuts with 'r'.
void zvptcs(char position, std::string_view text, std::string& field, ErrMsg& err);
void zvptcs2(char position, std::string_view text, std::string& field, char cut, ErrMsg& err);

// The state of a wrapped list of increasing numbers, owned by its caller
// between calls (line is 80 characters in every caller).
struct NumberListState {
    std::int32_t started = 0;
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t length = 0;
    std::string line = std::string(80, ' ');
};
// Adds number to the list (add != 0) or finishes it (add = 0): runs of
// consecutive numbers become "12-15", runs are separated by ", ", and full
// lines (the smaller of width and the line's size) are printed on unit.
void zvlstc(int unit, std::int32_t width, std::int32_t add, std::int32_t number, NumberListState& state, ErrMsg& err);
// Appends the run first..last to the line, printing a full line first, and
// prints the line when final != 0.
void zvlspr(int unit, std::string& line, std::int32_t width, std::int32_t& length, std::int32_t first,
            std::int32_t last, std::int32_t final, ErrMsg& err);

// Compact text of list(offset+1) .. list(offset+number), given increasing,
// as far as text (its size is the room) allows: "1 - 3, 5, 7, 8".  One
// position always stays free; a cut list ends with ", " or ",". used is the
// count of characters written, shown the count of numbers shown.
void prcmpc(std::span<const std::int32_t> list, std::int32_t number, std::int32_t offset, std::string& text,
            std::int32_t& used, std::int32_t& shown, ErrMsg& err);
// The run list(from) .. list(to) (1-based): a range for three numbers or
// more, else each number; count is the count written, ok whether all were.
void prseqc(std::span<const std::int32_t> list, std::int32_t from, std::int32_t to, std::int32_t& room,
            std::string& text, std::int32_t& count, bool& ok, ErrMsg& err);
// The range "v1 - v2", or a "," telling that more follows when it does not fit.
void prdshc(std::int32_t v1, std::int32_t v2, std::int32_t& room, std::string& text, bool& ok, ErrMsg& err);
// One number, after ", " when separate is 1 and the text is not empty.
void prnumc(std::int32_t value, std::int32_t separate, std::int32_t& room, std::string& text, bool& ok,
            ErrMsg& err);

// "(Read real array, size 3x4, header "ABCD".)" and its kin, unless header
// echo is off.  Every caller passes line width 78.
void rprwhs(std::string_view action, std::string_view type, std::int32_t ndim, std::span<const std::int32_t> sizes,
            std::int32_t haveHeader, std::string_view header, std::int32_t lineWidth, ErrMsg& err);
// Compares the expected kind ("r", "i", "c") with the found kind.
void zvcdt(std::string_view expected, std::string_view found, std::int32_t& equal, ErrMsg& err);

}  // namespace harray
