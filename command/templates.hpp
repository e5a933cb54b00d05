// The grammar of the Command file: every statement follows one of a fixed
// table of statement templates, and every keyword may be shortened to any
// leading part that is unique where it stands.
//
// A template row is a sequence of template words separated by single
// blanks:
//   "*"    exactly one word of any form (keyword, name, number, quoted text);
//   "..."  any number of words, none included, up to the statement's ";";
//   ";"    the end of the statement (every row ends with it);
//   other  a keyword word: alternatives separated by "|".  An alternative
//          written in capitals is the documented default of its setting;
//          matching ignores case, the capitals show only in the stored word.
//
// The table is a constexpr array that the reader and the tests walk alike.
// Row 15 (the solution method) has a second form, offering "path", used
// while debug switch 130 is on.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

inline constexpr int kTemplateCount = 106;
// Width of one row of the table as the reader builds it.
inline constexpr std::size_t kTemplateWidth = 256;
// Row (1-based) whose form depends on debug switch 130.
inline constexpr int kMethodRow = 15;

inline constexpr std::array<std::string_view, kTemplateCount> kTemplates = {
    "equations file = * ;",
    "solution file = * ;",
    "exogenous ... ;",
    "endogenous ... ;",
    "rest exogenous|endogenous ;",
    "use environment|lu|equations|slc|bcv file * ;",
    "take closure from environment|lu|solution file * ;",
    "modify closure from environment|lu|solution file * ;",
    "swap ... ;",
    "cumulatively-retained endogenous ... ;",
    "shock ... ;",
    "Harwell parameter = * ;",
    "save environment|LU file * ;",
    "verbal description = ... ;",
    "method = johansen|euler|midpoint|GRAGG|newton ;",
    "steps = ... ;",
    "SSL = NONE|all|last ;",
    "SUP = NONE|all|last ;",
    "display file|width|length|decimals = * ;",
    "extrapolation accuracy file = yes|NO ;",
    "file * = * ;",
    "updated file|terminal|formula ... ;",
    "intermediate file|extra * = * ;",
    "model = * ;",
    "version = * ;",
    "identifier = ... ;",
    "XAC-retained ... ;",
    "log file|only = * ;",
    "simulation = YES|no|analyse-closure|policy-closure-analyse ;",
    "CPU = yes|NO ;",
    "EAA = yes|NO ;",
    "NRP = yes|NO ;",
    "NEQ = yes|NO ;",
    "NDS = yes|NO ;",
    "NWR = yes|NO ;",
    "NUD = yes|NO ;",
    "NIR = yes|NO ;",
    "IZ1 = yes|NO ;",
    "KZ2 = yes|NO ;",
    "DWS = yes|NO ;",
    "RQF = * ;",
    "TWC = yes|NO ;",
    "NWE = yes|NO ;",
    "subintervals = * ;",
    "Auxiliary files = * ;",
    "BCV file = * ;",
    "NSC = yes|NO ;",
    "DPN = yes|NO ;",
    "D1C = yes|NO ;",
    "DOI = yes|NO ;",
    "NEL = yes|NO ;",
    "NSE = yes|NO ;",
    "M28 = yes|NO ;",
    "xwrite ... ;",
    "xdisplay ... ;",
    "xfile ... ;",
    "xset ... ;",
    "xsubset ... ;",
    "NAS = yes|NO ;",
    "NWT = yes|NO ;",
    "SUI = yes|NO ;",
    "automatic accuracy = yes|NO ;",
    "accuracy figures|percent|criterion = * ;",
    "minimum subinterval length|fails = * ;",
    "range test updated|initial values = updated|extrapolated|BOTH|no|YES|warn ;",
    "scale equations = yes|NO ;",
    "statements to shock variable with none exogenous are ok = yes|NO ;",
    "debug options = ... ;",
    "levels results = YES|no ;",
    "closure information file = * ;",
    "SVI file = * ;",
    "start with * = * ;",
    "check-on-read coefficients|sets|elements|all|exact = yes|warn|no ;",
    "ashock ... ;",
    "assertions = YES|no|warn ;",
    "subtotal ... ;",
    "slc file|system_coefficients = YES|no ;",
    "xtransfer ... ;",
    "tshock ... ;",
    "duplicate headers = DELETE|keep|warn|ignore ;",
    "randomize = YES|no ;",
    "set elements read style = QUENDIL|flexible ;",
    "complementarity steps_approx_run|do_approx_run|report_state_changes|redo_steps|"
    "redo_step_min_fraction|state/bound_error|do_acc_run|approx_as_subtot|subtotals|tolerance|"
    "expression_tolerance|variable_tolerance = ... ;",
    "auto_shocks = YES|no ;",
    "CVL file|system_coefficients = * ;",
    "UDC file = * ;",
    "AVC file = * ;",
    "final_level|change|percent_change|tfinal_level|achange|tchange|apercent_change|tpercent_change ... ;",
    "structurally singular solve modified equations = yes|NO ;",
    "initialise|initialize coefficients = * ;",
    "share_memory ... ;",
    "Markowitz pivots in MA48 = yes|NO ;",
    "ma48 use_original|compress|increase_mmnz = yes|no|few|slow|medium|fast|veryfast ;",
    "Newton shock|steps-per-euler|extra-steps-at-end = * ;",
    "report Newton errors|min_error = * ;",
    "xpostsim ... ;",
    "arithmetic problems = fatal|warn ;",
    "LU decompose transpose = yes|NO ;",
    "postsim = YES|no ;",
    "WHS = YES|no ;",
    "ESH = yes|NO ;",
    "servants = no|1|2 ;",
    "condensation information file = * ;",
    "pivots ... ;",
    "base analyse-closure file = * ;",
    "WriteHAV2 = Never|Always|IfNeeded ;",
};

// Row 15 while debug switch 130 is on.
inline constexpr std::string_view kMethodRowWithPath = "method = johansen|euler|midpoint|GRAGG|newton|path ;";

// Row n (1-based) of the table as it stands with the given state of debug
// switch 130.
constexpr std::string_view templateRow(int n, bool offerPath)
{
    return (n == kMethodRow && offerPath) ? kMethodRowWithPath : kTemplates[static_cast<std::size_t>(n - 1)];
}

// The table as the reader uses it: kTemplateCount rows of kTemplateWidth
// characters, blank-padded.
using TemplateTable = std::array<std::string, kTemplateCount>;
TemplateTable buildTemplateTable(bool offerPath);

// Matches one typed word against one template word.  "*" and "..." take the
// word as typed.  Otherwise an alternative matches when it is at least as
// long as the typed word and begins with it, ignoring case; exactly one
// matching alternative is a match, and the result is that whole alternative
// as the template writes it.  No match: result blank and resultLength 1.
// result keeps its size; a result longer than it is an internal error.
void cmmat(std::string_view word, std::string_view templateWord, int& match, std::string& result,
           int& resultLength, ErrMsg& err);

// The n-th blank-separated word of a template row: found 1 with its first
// and last positions (1-based), found 0 when the row has fewer words.
void cmsubw(std::string_view row, int n, int& found, int& first, int& last, ErrMsg& err);

}  // namespace command
