// The closure editor: a line-command editor of a closure at the terminal.
// The user sets variables or parts of them exogenous or endogenous, swaps
// two whole variables, asks which components are exogenous or endogenous,
// saves the closure to an Environment file, and finishes or abandons the
// editing; the closure summary after every line says whether the closure
// can be used.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "closure/closurestatements.hpp"
#include "closure/status.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// What the editor works with besides the closure.
struct ClosureEditor {
    const ChoiceModel* model = nullptr;           // the condensed variables
    std::span<const std::int32_t> offsets;        // their map offsets (COLBFC)
    std::int64_t rows = 0;                        // TOTROW
    // The Environment file a "save" writes: the model's identity, the
    // creation text, the channel it is opened on.
    std::string_view modelName;                   // 8
    std::int32_t version = 1;
    std::string_view identifier;                  // 60
    std::string_view creationText;                // 70
    int unit = 0;
    std::span<std::int32_t> work;                 // MMCOMP: typed component numbers
};

// Edits the closure: the map starts from the exogenous list.  After "f" the
// two lists hold the edited closure and usable is true; after an abort
// usable is false and the counts and lists are as they came in.
void enmod(const ClosureEditor& editor, ClosureLists& closure, bool& usable, ErrMsg& err);

// "sw": swaps the status of two whole variables named on line(position ...).
void enswp(std::string_view line, int position, const ChoiceModel& model, std::span<const std::int32_t> offsets,
           ClosureLists& closure, ErrMsg& err);

// "wx" / "wn": which components of the named variables (none named: all)
// carry the letter 'x' or 'n'.
void enwxn(char letter, std::string_view line, int position, const ChoiceModel& model,
           std::span<const std::int32_t> offsets, const ClosureLists& closure, std::span<std::int32_t> work,
           ErrMsg& err);

// Gives every component of one variable the letter ('x' or 'n').
void enchv(char letter, bool report, std::string_view name, std::int32_t ncp, std::int64_t offset, std::span<char> map,
           std::int32_t& exo, std::int32_t& endo, ErrMsg& err);

// Reports which components of one variable carry the letter.
void endec(char letter, std::string_view name, std::span<const char> map, std::int32_t ncp, std::int64_t offset,
           std::span<std::int32_t> work, ErrMsg& err);

// Help: general, or for each command named after the "?".
void enhlp(std::string_view line, int position, ErrMsg& err);

}  // namespace closure
