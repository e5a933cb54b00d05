// The fixed element names of an extra SET statement between round
// brackets: single names and ranges such as c1 - c10, written to the
// temporary elements file as they are read (before the statement is known
// to be correct, at the places the set will take), and the check that no
// name is used twice.
#pragma once

#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"
#include "statements/lexer.hpp"
#include "statements/parsecontext.hpp"

namespace statements {

inline constexpr int kElementNameLength = 12;

struct ElementList {
    std::int32_t storeCount = 0;   // names the element store holds: this set's go after them
    std::int32_t count = 0;        // names of this statement so far
    std::string lastSingle;        // the last name read as a single element (12 characters at most)
    bool range = false;            // a "-" was read: the next name ends a range
    bool comma = false;
    std::int32_t dashColumn = 0;   // where range errors are shown
};

// A name of the list: a single element, or the end of a range begun by the
// last single element.  Errors are reported and counted; false only when
// a service failed (err set).
[[nodiscard]] bool addElementName(ParseContext& pc, ElementList& list, const LexToken& tok, ErrMsg& err);

// The names of the statement read back: the first repeated one (ignoring
// case) is a semantic error at column.  Every list of more than one name
// is checked, with or without a comma: a range can repeat a name too.
[[nodiscard]] bool checkDuplicateElements(ParseContext& pc, const ElementList& list, std::int32_t column, ErrMsg& err);

// Reads the list after its "(" up to the ")" (fixed names and ranges); the
// set's room is then the count of names.  closed: the ")" ended the list;
// otherwise the statement was ended with a syntax error and its
// "Expecting" message (or, after an error token, the message alone).
// endOfText: the text ended inside the list.
[[nodiscard]] bool readFixedList(ParseContext& pc, ElementList& list, bool& closed, bool& endOfText, ErrMsg& err);

}  // namespace statements
