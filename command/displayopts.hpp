// The display, terminal and text options: the sub-menu that the options
// screen opens with DTO.  Nine settings that shape the program's readable
// output: the Display file's page width, page length and figures after the
// decimal point, displays and terminal writes at every step, the order of
// arrays written to the terminal, three layout choices of the Display file
// and the element labels of ROW_ORDER and COL_ORDER text files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// The nine switches of the sub-menu, 1 = in effect.  For DPW, DPL and DDC
// the switch only marks that the value was chosen in the sub-menu.  The
// options screen starts DPN at 1 and the others at 0, and keeps them
// between visits within one screen.
struct DisplaySwitches {
    int dws = 0;
    int twc = 0;
    int dpw = 0;
    int dpl = 0;
    int ddc = 0;
    int dpn = 1;
    int d1c = 0;
    int doi = 0;
    int nel = 0;
};

struct DisplayCode {
    std::string_view code;          // lower case
    std::string_view screenText;
    std::string_view selected;      // status line after selecting
    std::string_view deselected;    // status line after deselecting
    int DisplaySwitches::*sw;
};

// The codes in screen order.  For DPW, DPL and DDC the status lines are
// followed by the value.
inline constexpr std::array<DisplayCode, 9> kDisplayCodes = {{
    {"dws", "Displays, terminal writes at all steps of a multi-step sim",
     "Doing displays and terminal writes at all steps", "Not doing displays and terminal writes at all steps",
     &DisplaySwitches::dws},
    {"twc", "Terminal writes in column order", "Terminal writes will be in column order",
     "Terminal writes will be in row order", &DisplaySwitches::twc},
    {"dpw", "Change page width of display file", "Display page width changed to ",
     "Resetting display page width to its default value of ", &DisplaySwitches::dpw},
    {"dpl", "Change page length of display file", "Display page length changed to ",
     "Resetting display page length to its default value of ", &DisplaySwitches::dpl},
    {"ddc", "Change number of figures after decimal point in displays",
     "Resetting number of figures after decimal point indisplays to ",
     "Resetting number of figures after decimal point in displays to ", &DisplaySwitches::ddc},
    {"dpn", "New page in display files only if needed", "Will start a new page on display file only when needed",
     "Each coefficient displayed will start on a new page", &DisplaySwitches::dpn},
    {"d1c", "In display files, show 1-dimensional array as a column",
     "Any one dimensional array will be displayed as a column", "Any one dimensional array will be displayed as a row",
     &DisplaySwitches::d1c},
    {"doi", R"(In display files, omit "identical" row messages)", R"("Identical" messages will be not be given in displays)",
     R"("Identical" messages will be given in displays)", &DisplaySwitches::doi},
    {"nel", "No element labels on ROW_ORDER or COL_ORDER text files",
     "Element labels will be not written onROW_ORDER or COL_ORDER text files.",
     "Element labels will be written onROW_ORDER or COL_ORDER text files.", &DisplaySwitches::nel},
}};

// The dialogue: prints the sub-menu and takes selections until a blank
// line.  batch and mode (the Stored-input state, "n" when none) decide what
// follows an invalid code.  The page settings are changed in place; their
// defaults are passed beside them.
void pqcxo1(int batch, std::string_view mode, DisplaySwitches& sw, std::int32_t& pageLength,
            std::int32_t defaultPageLength, std::int32_t& pageWidth, std::int32_t defaultPageWidth,
            std::int32_t& figures, std::int32_t defaultFigures, ErrMsg& err);

// Prints the sub-menu's screen with the marks of the switches.
void pqdxo1(const DisplaySwitches& sw, ErrMsg& err);

}  // namespace command
