// Help on the basic options: reading a help request, the help page of each
// basic option, and two page tools the other option screens share: the
// heading of a help page (zvbhm) and the pause between the pages of a
// listing (zvbbm).
//
// A help page is 24 lines of 79 characters: a three-line heading, text lines
// set in by 10 blanks and, on the pages of BAT to ASI, two lines of manual
// reference.  A page is printed as its first `lines` lines.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

inline constexpr std::size_t kHelpPageLines = 24;
inline constexpr std::size_t kHelpLineWidth = 79;
inline constexpr int kHelpTextIndent = 10;

namespace helptext {

inline constexpr std::array<std::string_view, 10> kBat = {
    "          Choose BAT whenever the program runs in a mode where invalid",
    "          input cannot be corrected at the terminal, for example when",
    "          all its inputs come from a Stored-input file.",
    "",
    "          In batch, when the program meets invalid input it gives an",
    "          error message and stops, instead of asking for the input",
    "          again.",
    "",
    "          Choosing STI, SIF or ASI selects BAT as well.",
    "",
};

inline constexpr std::array<std::string_view, 7> kBpr = {
    "          BPR reduces the screen output in some places, for example",
    "          in the prompts where sets of variables are chosen.",
    "",
    "          Users who know the program well and do not need the full",
    "          prompts may like to select BPR.",
    "",
    "",
};

inline constexpr std::array<std::string_view, 13> kLog = {
    "          You will be asked for the name of the log file to be created.",
    "          The program then records in it all output that goes to the",
    "          screen, so that you can read it again after the run.",
    "",
    "          When you run the program interactively, the output goes both",
    "          to the log file and to the screen.",
    "",
    "          When the program takes its inputs from a Stored-input file,",
    "          you can choose whether the output goes to the screen as well",
    "          as to the log file, or just to the log file.",
    "",
    "          A log file is a good record of how a run went.",
    "",
};

inline constexpr std::array<std::string_view, 9> kSti = {
    "          The program takes all its inputs from a Stored-input file: a",
    "          text file holding the responses in just the order and format",
    "          in which you would give them in an interactive run.",
    "",
    "          The program runs to completion (provided the data on the file",
    "          are correct) and only returns control to the terminal when it",
    "          has finished.",
    "",
    "",
};

inline constexpr std::array<std::string_view, 10> kSif = {
    "          The program stores all inputs you type at the terminal on a",
    "          new text file, the Stored-input file; you are asked its name.",
    "",
    "          Option STI runs the program again with the same inputs.  You",
    "          may edit the file first.  Comments starting with \"!\" after",
    "          the responses help you to read the file later.",
    "",
    "          The first line of the file selects BAT, so that the rerun",
    "          stops at the first invalid input.",
    "",
};

inline constexpr std::array<std::string_view, 12> kAsi = {
    "          Give the name of an incomplete Stored-input file.  The",
    "          program takes its inputs from it and, when it reaches its",
    "          end, hands control to you so that you can go on",
    "          interactively.",
    "",
    "          The responses you then type are added to the end of the file,",
    "          which then becomes a complete new Stored-input file for the",
    "          whole run.",
    "",
    "          Use ASI to extend a Stored-input file that stops too early,",
    "          or to add to one that was cut short.",
    "",
};

inline constexpr std::array<std::string_view, 11> kWhs = {
    "          With WHS (the default) the program may write Header Arrays",
    "          in sparse form, which saves room on files holding many zeros.",
    "",
    "          Only the programs of the VARNOCK suite written after about",
    "          September 2005 can read Header Arrays in sparse form.",
    "",
    "          If you use older programs (for example an old SENDRIX) to",
    "          read the files this program writes, enter -WHS so that no",
    "          Header Array is written in sparse form.",
    "",
    "",
};

inline constexpr std::array<std::string_view, 9> kSh2 = {
    "          You are asked when the program is to write version 2 header",
    "          arrays: never, always, or only when needed.",
    "",
    "          Version 2 headers can only be read by the VARNOCK programs of",
    "          Release 11 (2011) or later (for example HESKET), and not by",
    "          the windowed programs of Release 11 (for example SENDRIX).",
    "          So write them with care.",
    "",
    "",
};

inline constexpr std::array<std::string_view, 9> kRh2 = {
    "          You are told when this program will write version 2 header",
    "          arrays.",
    "",
    "          Version 2 headers can only be read by the VARNOCK programs of",
    "          Release 11 (2011) or later (for example HESKET), and not by",
    "          the windowed programs of Release 11 (for example SENDRIX).",
    "          So write them with care.",
    "",
    "",
};

}  // namespace helptext

struct HelpPage {
    std::string_view code;        // lower case
    std::string_view title;
    int lines;                    // lines printed
    std::string_view topic;       // manual topic, empty when the page has no reference
    std::string_view reference;   // the reference's own text
    std::span<const std::string_view> text;
};

// The pages in the order a listing shows them.
inline constexpr std::array<HelpPage, 9> kBasicHelpPages = {{
    {"bat", "Run in batch", 15, "zkd1.5.3", "[See Section 5.3 of ZKD-1]", helptext::kBat},
    {"bpr", "Brief Prompts", 12, "zkd1.5.4", "[See Section 5.4 in ZKD-1]", helptext::kBpr},
    {"log", "Output to a log file", 18, "zkd1.5.3.3", "[See section 5.3.3 of ZKD-1.]", helptext::kLog},
    {"sti", "Take inputs from a Stored-input file", 14, "zkd1.5.3", "[See section 5.3 of ZKD-1.]", helptext::kSti},
    {"sif", "Store inputs on a file", 15, "zkd1.5.3", " [See section 5.3 of ZKD-1.]", helptext::kSif},
    {"asi", "Add to a Stored-Input file", 17, "zkd1.5.3", "[See section 5.3 of ZKD-1.]", helptext::kAsi},
    {"whs", "Write Header arrays in Sparse format", 14, "", "", helptext::kWhs},
    {"sh2", "Set when to write Version 2 header arrays", 12, "", "", helptext::kSh2},
    {"rh2", "Report when this program writes Version 2 header arrays", 12, "", "", helptext::kRh2},
}};

// Takes a help request (the text after the "?" the user typed): its first
// word is "?" for help on all options (all := 1, code blank; all is never
// set to 0), else the code is its first maxCodeLength characters, blank
// filled to code's size.  While the request holds no word, asks "Please
// enter help option" and reads a new one into request.  isBasic tells
// whether the code is a basic option.
void zvibop(std::string& request, int maxCodeLength, std::string& code, int& isBasic, int& all,
            ErrMsg& err);

// Prints the help page of one basic option (code in lower case), or with
// all = 1 every page in turn with a pause after each but ASI's; then the
// closing line.
void zvbhop(std::string_view code, int all, ErrMsg& err);

// Fills the three heading lines of a help page (each of the caller's size)
// for the code and title at their full lengths and the page width.  Never
// fails.
void zvbhm(std::string_view code, std::string_view title, int width, std::span<std::string> heading,
           ErrMsg& err);

// The pause of a help listing; stop = 1 when the user wants no more pages.
void zvbbm(int& stop, ErrMsg& err);

}  // namespace command
