// Set expressions: the evaluator of a set's coded expression (size and,
// on request, element names), its text form for messages, and the four
// headers that carry the coded expressions on a Header Array file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/diagnostics.hpp"

namespace sets {

// One evaluation of set setno's expression.
//   caller "pq": names come from and go to the element store STEL.
//   caller "qb": names are records of the statement language's element file
//                on eltun (record = ELAD position); reports also go to
//                messageUnit, after the language's qbsme2 with place.
// doElements also stores the result's names from ELAD(setno); justDoSize
// works out the size alone ("+" and "-" only); not both.
struct SetExpRequest {
    std::string_view caller = "pq";
    std::int32_t setno = 0;
    int eltun = 0;
    bool doElements = false;
    bool justDoSize = false;
    int messageUnit = 0;
    statements::StatementPlace place;
};

// doneOK true when evaluated, false after a disjoint-union or complement
// report (untouched on other failures); errorType (20 characters) blank,
// "disj union" or "set comp"; size the result's size (0 until known).
// Caller "pq" gets "E-Sets not disjoint" or "E-Error forming set
// complement" for those reports, caller "qb" a blank message.
void pqstexp(const SetExpRequest& request, bool& doneOK, std::string& errorType, std::int32_t& size,
             services::ErrMsg& err);

// The text of codes stPos..endPos of the expression whose first code is at
// firstPos and whose singletons start after singletonOffset: set names,
// operator characters and quoted singleton names, without separators.
// oneSet: the stretch is exactly one set.  text keeps its size (2048 from
// the evaluator); a longer text is "E-ThisExpression not long enough".
void pqstexp1(std::int64_t firstPos, std::int64_t singletonOffset, std::int64_t stPos, std::int64_t endPos,
              bool& oneSet, std::string& text, services::ErrMsg& err);

// Reads the coded expressions of numst sets from the Header Array file on
// unit (headers NTSE, SXPA, NSSG, SSGA) into the tables, whose per-set
// counts must exist with room for numst sets; a file without NTSE has no
// expressions.  The code and singleton arrays are allocated here.
void pqrdsetexpinfo(std::int32_t numst, int unit, services::ErrMsg& err);
// Writes the four headers for numst sets.
void pqwrsetexpinfo(std::int32_t numst, int unit, services::ErrMsg& err);

}  // namespace sets
