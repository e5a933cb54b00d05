// The unit allocator: every file of a run is attached to a unit from one
// run-wide table of 240 units, numbered 51 to 290 (zvbas1().units, entry j
// for unit 50 + j).  No routine chooses a unit number itself: it asks for a
// free one with "new" before opening and gives it back with "end" after
// closing.  The lowest free unit is always the one handed out.
//
// Actions of zvuni2 (lower case; trailing blanks ignored):
//   "begin"     every unit free (start-up)
//   "new"       hands out the lowest free unit; desc in: up to 6 characters
//   "end"       gives the unit back (a free unit is no error)
//   "width"     returns the unit's line width in `unit` itself
//   "w<digits>" sets the line width (1000 and more stored as 999)
//   "desc"      desc out: the unit's 6-character description
//   "tempcopy"  marks the file on the unit as a temporary converted copy
//   "nottempc"  clears that mark
//   "tempc?"    desc out: "y" or "n"
#pragma once

#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Hands out, gives back or describes a unit as the action says.  `desc` is the description going in ("new") or coming out
// ("desc", "tempc?"), cut or blank-padded to the size the caller gave it.
void zvuni2(std::string_view action, int& unit, std::string& desc, ErrMsg& err);
// For "new" with a description given as a literal.
void zvuni2(std::string_view action, int& unit, std::string_view desc, ErrMsg& err);

// The everyday front end: zvuni2 with a blank description; "desc",
// "tempcopy", "nottempc" and "tempc?" are refused.
void zvunit(std::string_view action, int& unit, ErrMsg& err);

// Prints what is known about a unit (its description and the name of its
// file) after an input or output error.  Never fails.
void zvtun(int unit);

// Whether a file is connected to the unit (connected 1 or 0).  With report
// not 0 a missing file is reported and, unless an error is already held or
// the run is stopping, is the error "E-No file connected to unit".
void zvflatun(int unit, int report, std::string_view mode, int& connected, ErrMsg& err);

// The Header Array mark of a handed-out unit (1 Header Array file, 0 not).
void setzvishafile(int unit, int mark, ErrMsg& err);
void getzvishafile(int unit, int& mark, ErrMsg& err);

}  // namespace services
