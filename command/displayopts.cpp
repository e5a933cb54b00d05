/*
 * Runs the dialogue of the display sub-menu: it shows the screen, reads a selection, changes a
 * switch or page setting and reports the new state. The table kDisplayCodes drives both the screen
 * and the lookup, so a plain on/off option needs only a table entry, while the three options that
 * carry a number have their own prompts and limits in pqcxo1(). Changes go straight into the
 * caller's variables, and those made before an error or a blank line remain.
 */
#include "command/displayopts.hpp"

#include "command/opthelp.hpp"
#include "command/prompts.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace command {

using namespace services;

namespace {

constexpr std::size_t kStatusLength = 70;
constexpr std::size_t kSelectionLength = 70;

// Codes are compared exactly as stored, in lower case, so the caller must lower the input first. A
// null result means that the code is unknown.
const DisplayCode* findDisplayCode(std::string_view code)
{
    for (const auto& c : kDisplayCodes)
        if (c.code == code) return &c;
    return nullptr;
}

}  // namespace

void pqdxo1(const DisplaySwitches& sw, ErrMsg& err)
{
    zvto2c(R"(\n\n %s%s)", R"(\x)", std::string(49, '+'), std::string(11, '+'), err);
    if (!err.isError()) zvto2c(R"(\n\n%s%s OPTIONS)", R"(\x)", blanks(14), "DISPLAY/TERMINAL/TEXT FILE", err);
    if (!err.isError()) zvto1(R"(%s ( --> indicates those in effect )\n\n)", blanks(13), 0, err);
    for (const auto& c : kDisplayCodes) {
        if (err.isError()) break;
        std::string line = "    ";
        // The mark and its blank substitute are both three characters wide, which keeps the codes
        // aligned in one column.
        line += (sw.*(c.sw) == 1) ? "-->" : "   ";
        line += ' ';
        line += upperAscii(c.code);
        line += ' ';
        line += c.screenText;
        zvto1("%t", padded(line, 79), 0, err);
    }
    if (!err.isError()) zvto1(R"(\n  Select an option   :  <opt>%s)", "      Deselect an option      : -<opt>", 0, err);
    if (!err.isError()) zvto1("  Help for an option : ?<opt>%s", "      Help on all options     : ??", 0, err);
    if (!err.isError()) zvto1("  Redisplay options  : /     %s", "      Return to other Options : Carriage return", 0, err);
    if (err.isError()) RoutineTrace{"PQDXO1"}.trace();
}

void pqcxo1(int batch, std::string_view mode, DisplaySwitches& sw, std::int32_t& pageLength,
            std::int32_t defaultPageLength, std::int32_t& pageWidth, std::int32_t defaultPageWidth,
            std::int32_t& figures, std::int32_t defaultFigures, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCXO1"};
    // The screen is printed on the first pass and again after "/"; other answers lead straight
    // back to the prompt.
    bool showScreen = true;
    for (;;) {
        if (showScreen) {
            pqdxo1(sw, err);
            if (kTrace.failed(err)) return;
            showScreen = false;
        }
        zvto(R"(\nYour selection >)", err);
        std::string line = blanks(kSelectionLength);
        if (!err.isError()) zvincs(line, err);
        // Lowering the line lets "-DPW" match the table's "dpw".
        if (!err.isError()) qbtrcs(line, "LOWER", err);
        if (kTrace.failed(err)) return;

        if (isBlank(line)) return;
        if (line[0] == '/') {
            showScreen = true;
            continue;
        }
        if (line[0] == '?') {
            std::string request = line.substr(1);
            std::string code = blanks(3);
            pqhxo1(request, 3, code, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        // Three characters are compared after an optional minus sign, and the rest of the line is
        // ignored: "-dpw" and "-dpw x" both give "dpw".
        const bool select = line[0] != '-';
        const std::string code = select ? line.substr(0, 3) : line.substr(1, 3);
        const DisplayCode* c = findDisplayCode(code);
        if (c == nullptr) {
            zvto(R"(\n Invalid option code)", err);
            if (kTrace.failed(err)) return;
            // A wrong code is forgiven only in a run that is neither batch nor reading stored
            // input; elsewhere the answers that follow could no longer be matched to their
            // prompts.
            if (batch == 0 && mode == "n") continue;
            kTrace.fail("E-Unexpected input in non-recovery mode", err);
            return;
        }

        std::string status;
        if (code == "dpw" || code == "dpl" || code == "ddc") {
            // One pointer serves the three numeric options, so prompting, storing and resetting
            // work on whichever setting the code names.
            std::int32_t* value = code == "dpw" ? &pageWidth : code == "dpl" ? &pageLength : &figures;
            const std::int32_t fallback =
                code == "dpw" ? defaultPageWidth : code == "dpl" ? defaultPageLength : defaultFigures;
            if (select) {
                if (code == "dpw") {
                    zvto2(R"(\n Please enter new page width (between 70 and 200).)", R"(\n  (Current value is %i.))",
                          " ", " ", *value, 0, err);
                    if (!err.isError()) zvbet(70, 200, *value, err);
                } else if (code == "dpl") {
                    zvto2(R"(\n Please enter new page length (at least 20).)", R"(\n  (Current value is %i.))", " ",
                          " ", *value, 0, err);
                    if (!err.isError()) zvinim(*value, 20, err);
                } else {
                    zvto2(R"(\n Please enter number of figures after the %s)", R"(\n  (Current value is %i.))",
                          "decimal place (between 0 and 10).", " ", *value, 0, err);
                    if (!err.isError()) zvbet(0, 10, *value, err);
                }
                // The switch is set only after the number has been read without error, so a failed
                // read does not mark the option as chosen.
                if (kTrace.failed(err)) return;
                sw.*(c->sw) = 1;
                status = std::string(c->selected) + std::to_string(*value);
            } else {
                *value = fallback;
                sw.*(c->sw) = 0;
                status = std::string(c->deselected) + std::to_string(fallback);
            }
        } else {
            sw.*(c->sw) = select ? 1 : 0;
            status = std::string(select ? c->selected : c->deselected);
        }
        zvto1("%t", padded(status, kStatusLength), 0, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace command
