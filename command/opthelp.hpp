// Help pages of the options screen of the model programs and of its display,
// terminal and text sub-menu.  A line beginning "?" asks for help: "?" and
// a code gives that code's page, "??" every page in turn with a pause after
// each.  The request reader, the page heading and the pause are the basic
// options' (command/basichelp.hpp).
//
// A page is up to 24 lines of 79 characters: three heading lines, text
// lines set in by 10 blanks, manual references (two lines each, laid out by
// the manual-reference service) and, on the options screen's pages, a last
// blank line.  A page's line count is fixed.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// One line of a page's body: a text (without its 10-blank indent; "" for a
// blank line) or, when topic is not empty, a manual reference taking two
// page lines.
struct HelpLine {
    std::string_view text;
    std::string_view topic = {};
    std::string_view oldReference = {};
};

struct OptionHelpPage {
    std::array<std::string_view, 6> codes;   // lower case; unused entries empty
    std::string_view heading;                // the code text of the heading
    std::string_view title;
    int lines;                               // lines printed, heading included
    std::span<const HelpLine> body;          // after the heading
};

namespace opthelptext {

inline constexpr HelpLine kEaa[] = {
    {" Echoing activity means reporting, as they are calculated, all reads,"},
    {" formulas, sets and subsets, displays, writes, backsolves and"},
    {" updates, and how many nonzeros each submatrix has."},
    {""},
    {" In a simulation the default is to echo activity only during the"},
    {" first step.  Selecting EAA (or \"eaa = yes ;\" in a Command file)"},
    {" echoes it during all steps of a multi-step calculation."},
    {""},
    {" Without a simulation the default is to echo all activity."},
    {" Deselecting EAA with \"-eaa\" (or \"eaa = no ;\" in a Command file)"},
    {" means that no activity is echoed."},
    {""},
    {" Echoing all activity makes the log file much longer, but helps to"},
    {" find where a problem arises."},
    {""},
};

inline constexpr HelpLine kCpu[] = {
    {" This option reports CPU processing times to the screen and to the"},
    {" log file, for each stage of the simulation."},
    {""},
    {" The times reported are processing (CPU) times, not elapsed times."},
    {""},
    {" These reports are valid only under some operating systems."},
    {""},
    {""},
};

inline constexpr HelpLine kCmf[] = {
    {" Generated programs can be run from a Command file: a text file of"},
    {" brief commands that give the input details, such as the solution"},
    {" method, the number of steps, the file names, the closure and the"},
    {" shocks."},
    {""},
    {" The syntax of the commands is simple, and the commands are largely"},
    {" independent of their order.  Using a Command file saves much input"},
    {" at the terminal."},
    {""},
    {" After selecting CMF and giving the name of the Command file, the"},
    {" program runs without further input from you, except for reads from"},
    {" files or from the terminal that the model asks for."},
    {""},
    {"", "zkd1.2.8.1", "[See also Section 2.8.1 of ZKD-1.]"},
    {"", "zkd3.2", "[See also Chapter 2 of ZKD-3 for further details.]"},
    {""},
};

inline constexpr HelpLine kNoActions[] = {
    {" NEQ, NDS, NWR, NAS, NUD and NSM omit the action named: equations,"},
    {" displays, writes, assertions, final updates and the simulation."},
    {""},
    {" With NUD, updates still occur at intermediate steps, but the final"},
    {" update of the data file does not occur."},
    {""},
    {" With NEQ no equations are calculated, so no simulation can be"},
    {" carried out."},
    {""},
    {"", "zkd3.6.1", "[See Section 6.1 of ZKD-3.]"},
};

inline constexpr HelpLine kNir[] = {
    {" The default for generated programs is to carry out iterative"},
    {" refinement of the solution: a correction that improves its"},
    {" accuracy for little extra time and memory."},
    {""},
    {" Select NIR to turn iterative refinement off, if the time it takes"},
    {" is excessive."},
    {""},
    {" Iterative refinement is usually worth its cost."},
    {""},
    {"", "zkd3.12.1", "[See Section 12.1 of ZKD-3.]"},
};

inline constexpr HelpLine kNrp[] = {
    {" The default is to save the pivots used for the LU decomposition in"},
    {" the first step of a multi-step solution, and to reuse them in the"},
    {" later steps."},
    {""},
    {" Reusing the pivots often increases the speed of the solution, but"},
    {" it does not work for all models."},
    {""},
    {" Select NRP to turn off the reuse of pivots, for example when the"},
    {" program reports that the reused pivots are not suitable."},
    {""},
    {""},
    {"", "zkd3.12.3", "[See Section 12.3 of ZKD-3.]"},
};

inline constexpr HelpLine kZeros[] = {
    {" Zero coefficients are entries of the Equations matrix C that are"},
    {" calculated to be zero from the current base data, but may be"},
    {" nonzero for other base data."},
    {"", "zkd3.12.5", "[See Section 12.5 of ZKD-3 for definitions.]"},
    {""},
    {" The default is not to store zero coefficients on the Equations file"},
    {" in step 1 of a multi-step solution (IZ1 in effect)."},
    {""},
    {" Keeping them at the first step helps the reuse of pivots.  So with"},
    {" more than one or two steps it may be more efficient to choose"},
    {" \"-IZ1\" and save them at step 1 to speed up the later steps."},
    {""},
    {" KZ2 keeps zero coefficients in steps 2, 3 and later."},
    {""},
    {""},
};

inline constexpr HelpLine kRqf[] = {
    {" The Extrapolation Accuracy (XAC) file reports the number of figures"},
    {" of accuracy of each component of each endogenous variable, and of"},
    {" the backsolved variables."},
    {""},
    {" RQF sets the number of figures of agreement required of the"},
    {" extrapolated results: those that agree to it get the code XRA on"},
    {" that file (XMA to machine accuracy), the others C0, CX, FCX ..."},
    {""},
    {" You are asked for the number of figures when you select RQF."},
    {" Deselecting RQF keeps the program's default."},
    {""},
    {""},
    {"", "zkd3.7.2.3", "[See Section 7.2.3 of ZKD-3.]"},
};

inline constexpr HelpLine kSvx[] = {
    {" For each component of each endogenous variable, the XAC file"},
    {" reports the number of figures of accuracy that can be trusted."},
    {""},
    {" The default is to report this for all endogenous variables, plus"},
    {" the backsolved variables."},
    {""},
    {" SVX lets you select the variables to be reported on the XAC file;"},
    {" you are asked for them later in the run."},
    {""},
    {" Reporting fewer variables makes the XAC file smaller and easier"},
    {" to read."},
    {""},
    {""},
    {"", "zkd3.7.2.4", "[See Section 7.2.4.2 of ZKD-3.]"},
    {"", "zkd3.14.2", "[See also Section 14.2 of ZKD-3.]"},
};

inline constexpr HelpLine kNwe[] = {
    {" Warnings are normally given when one or more equations have not"},
    {" been solved very accurately, that is when the left-hand side"},
    {" differs from the right-hand side."},
    {""},
    {" NWE suppresses these warnings."},
    {""},
    {" We advise you never to do so: the warnings tell you when results"},
    {" cannot be relied on."},
    {""},
    {"", "zkd3.12.6.1", "[See Section 12.6.1 of ZKD-3.]"},
};

inline constexpr HelpLine kSsi[] = {
    {" Normally, with three multi-step solutions, the extrapolation is"},
    {" carried out after the third and final solution."},
    {""},
    {" SSI splits the simulation into several subintervals.  In each"},
    {" subinterval three multi-step calculations are made and"},
    {" extrapolated before the next subinterval starts."},
    {""},
    {" You are asked for the number of subintervals (at least 2) when"},
    {" you select SSI."},
    {""},
    {"", "zkd3.7.3", "[See Section 7.3 of ZKD-3.]"},
};

inline constexpr HelpLine kDto[] = {
    {" Selecting DTO shows a new options screen for displays, and for"},
    {" writes to text files or to the terminal."},
    {""},
    {" When you have made your choices there, return to the main options"},
    {" menu with a carriage return."},
    {""},
};

inline constexpr HelpLine kM28[] = {
    {" By default HESKET and QUENDIL-generated programs solve the linear"},
    {" equations with the newer MA48 routines rather than the older MA28"},
    {" routines."},
    {" Select M28 to use the MA28 routines instead."},
    {""},
};

inline constexpr HelpLine kSui[] = {
    {" By default the updated values of coefficients whose initial values"},
    {" are given by a FORMULA(INITIAL) are not saved."},
    {""},
    {" SUI saves them in an extra updated data file that holds just these"},
    {" values."},
    {""},
    {" When a Command file is used, it then needs the statements"},
    {"      sui = yes ;"},
    {"      updated formula initial data = <filename> ;"},
    {""},
    {" The second statement names the extra updated data file."},
    {""},
};

inline constexpr HelpLine kNwt[] = {
    {" Newton's method may be useful for models in which all equations"},
    {" are levels equations of the model-description file."},
    {""},
    {" It should rarely be used otherwise."},
    {""},
    {""},
    {"", "zkd3.7.5", "[See Section 7.5 of ZKD-3.]"},
};

}  // namespace opthelptext

// The pages of the options screen, in the order of the list of all pages.
// Each ends with a blank line after its body.
inline constexpr std::array<OptionHelpPage, 15> kOptionHelpPages = {{
    {{"eaa"}, "EAA", "Echo all activity", 18, opthelptext::kEaa},
    {{"cpu"}, "CPU", "Report CPU times", 12, opthelptext::kCpu},
    {{"cmf"}, "CMF", "Input from a VARNOCK command file", 22, opthelptext::kCmf},
    {{"nsm", "neq", "nds", "nwr", "nud", "nas"}, "N**", "Do no eq,displays,writes,assertions,updates,simulations", 15,
     opthelptext::kNoActions},
    {{"nir"}, "NIR", "Don't do solution iterative refinement", 15, opthelptext::kNir},
    {{"nrp"}, "NRP", "Don't reuse pivots", 17, opthelptext::kNrp},
    {{"iz1", "kz2"}, "IZ1 and KZ2", "Zero coefficients options", 20, opthelptext::kZeros},
    {{"rqf"}, "RQF", "Required figures agreement (extrap)", 18, opthelptext::kRqf},
    {{"svx"}, "SVX", "Select variables on XAC file (later)", 21, opthelptext::kSvx},
    {{"nwe"}, "NWE", "Dont't warn how well equations solved", 15, opthelptext::kNwe},
    {{"ssi"}, "SSI", "Several subintervals; extrap after each", 16, opthelptext::kSsi},
    {{"dto"}, "DTO", "Display, Terminal/Text write Options", 10, opthelptext::kDto},
    {{"m28"}, "M28", "Use MA28 routines (rather than MA48)", 9, opthelptext::kM28},
    {{"sui"}, "SUI", "Save updated formula(initial) data", 16, opthelptext::kSui},
    {{"nwt"}, "NWT", "Use Newton's method", 12, opthelptext::kNwt},
}};

// Codes the options screen's help answers (the pages' codes, and NSC and
// NSE, which are no longer available).
inline constexpr std::array<std::string_view, 23> kOptionHelpCodes = {
    "eaa", "cpu", "cmf", "nsm", "nir", "rqf", "iz1", "kz2", "nwe", "nrp", "neq", "nds",
    "nwr", "nud", "svx", "dto", "nsc", "nse", "ssi", "m28", "nwt", "nas", "sui"};

namespace dtohelptext {

inline constexpr HelpLine kDpw[] = {
    {" DPW changes the page width of Display files."},
    {""},
    {" Page width can vary from 70 to 200 characters."},
};

inline constexpr HelpLine kDpl[] = {
    {" DPL changes the page length of Display files."},
    {""},
    {" The page length can be 20 lines or more."},
};

inline constexpr HelpLine kDdc[] = {
    {" DDC changes the number of figures shown after the decimal point in"},
    {" Display files."},
    {""},
    {" The number of figures can be between 0 and 10."},
    {" The default is 6."},
};

inline constexpr HelpLine kDws[] = {
    {" By default, display statements and write statements to the"},
    {" terminal are carried out only at the first step of a multi-step"},
    {" simulation."},
    {""},
    {" With DWS they are carried out at all steps."},
    {""},
    {" Together with a log file, this helps you to trace the values of a"},
    {" coefficient through the steps of a simulation."},
    {""},
    {" The Display file and the log file can become very long."},
    {""},
};

inline constexpr HelpLine kTwc[] = {
    {" TWC writes arrays to the terminal in column order instead of the"},
    {" default row order."},
    {""},
    {" Column order is the col_order of the documentation."},
    {""},
    {"", "zkd4.6", "[See Chapter 6 of ZKD-4.]"},
    {""},
};

inline constexpr HelpLine kDpn[] = {
    {" By default, option DPN is selected."},
    {""},
    {" A page break is put into the Display file only when needed."},
    {""},
    {" If you want each coefficient displayed to start on a new page,"},
    {" remove DPN by entering -DPN on the options screen."},
    {""},
    {" Note that DPN was not the default in earlier releases of the"},
    {" software."},
    {""},
};

inline constexpr HelpLine kD1c[] = {
    {" By default a one-dimensional array is shown as a row (across the"},
    {" page) in Display files."},
    {""},
    {" With D1C it is shown as a column (down the page)."},
    {""},
    {""},
};

inline constexpr HelpLine kDoi[] = {
    {" By default, when rows of a displayed matrix are equal, the second"},
    {" and later ones are not shown, and a message tells how many"},
    {" \"identical\" rows there are."},
    {" With DOI all values are shown and those messages are left out."},
    {""},
    {""},
};

inline constexpr HelpLine kNel[] = {
    {" Writes to ROW_ORDER and COL_ORDER text files normally show element"},
    {" names (or numbers when no names are available) to give the"},
    {" position of each number."},
    {""},
    {" NEL leaves the element labels out."},
    {""},
    {" This option affects only ROW_ORDER and COL_ORDER output."},
    {""},
};

}  // namespace dtohelptext

// The pages of the display, terminal and text options, in their order.
inline constexpr std::array<OptionHelpPage, 9> kDisplayHelpPages = {{
    {{"dpw"}, "DPW", "Change page width of display file", 6, dtohelptext::kDpw},
    {{"dpl"}, "DPL", "Change page length of display file", 6, dtohelptext::kDpl},
    {{"ddc"}, "DDC", "Change number of figures after decimal point in displays", 8, dtohelptext::kDdc},
    {{"dws"}, "DWS", "Do displays and terminal writes at all steps", 14, dtohelptext::kDws},
    {{"twc"}, "TWC", "Terminal writes in column order", 11, dtohelptext::kTwc},
    {{"dpn"}, "DPN", "New page in display files only if needed", 13, dtohelptext::kDpn},
    {{"d1c"}, "D1C", "In display files, show 1-dimensional array as a column", 9, dtohelptext::kD1c},
    {{"doi"}, "DOI", R"(In display files, omit "identical" row messages)", 9, dtohelptext::kDoi},
    {{"nel"}, "NEL", "No element labels on ROW_ORDER or COL_ORDER text files", 11, dtohelptext::kNel},
}};

// Lines of a page's body: a text line one, a reference two.
constexpr int bodyLines(std::span<const HelpLine> body)
{
    int n = 0;
    for (const auto& l : body) n += l.topic.empty() ? 1 : 2;
    return n;
}

// Builds the page's lines 1 to page.lines (heading, body, blank lines after).
void buildHelpPage(const OptionHelpPage& page, std::array<std::string, 24>& lines, ErrMsg& err);

// Help of the options screen.  request: the text after the "?" (69
// characters, already lower case; replaced when it holds no word).  code
// receives the code asked for.  Fails only for NSC and NSE and for failures
// of the operations it calls.
void pqhop(std::string_view caller, std::string& request, int maxCodeLength, std::string& code, ErrMsg& err);

// Help of the display, terminal and text options.
void pqhxo1(std::string& request, int maxCodeLength, std::string& code, ErrMsg& err);

}  // namespace command
