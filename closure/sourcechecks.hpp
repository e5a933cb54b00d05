// Checks of a closure source before the closure is used: a file's variable
// table against the model's (compat), and closure statements left in a
// Command file whose closure comes whole from a file (cmusck).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The model's condensed variables and those on the old file.
struct VariableTableMatch {
    std::int32_t numcvc = 0;
    std::span<const std::string> names;          // CVCNAM, 15
    std::span<const std::int32_t> components;    // CVCNCP
    std::int32_t fileCount = 0;
    std::span<const std::string> fileNames;      // OVNAME, 15
    std::span<const std::int32_t> fileComponents;// ONCOMP
};

// True ("ok") when the file has the model's variables, in order, with their
// sizes (names compared without regard to case); otherwise the first
// difference is reported.  The model name and version are not compared.
[[nodiscard]] bool compat(const VariableTableMatch& match, std::string_view kindText, std::string_view fileName, ErrMsg& err);

// found true, after a report, when the Command file still holds statements
// beginning "exogenous", "endogenous" or "swap"; `source` is the keywords of
// the statement that takes the closure from a file.  Nothing is taken.
void cmusck(bool& found, std::string_view source, ErrMsg& err);

}  // namespace closure
