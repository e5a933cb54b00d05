// The formatted output engine: every text shown to people goes through
// zvtog.  Directives "%t" "%s" "%i" "%r", escapes "\n" "\b" "\t" "\f" "\x"
// "\\" "\%"; lines broken to the destination's width.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Shared block zvtoxx: control characters replaced by "?" in terminal lines
// during the current zvtog call.
struct Zvtoxx {
    std::int32_t count = 0;
};
Zvtoxx& zvtoxx();

// Formats fmt1, fmt2 and fmt3 in turn with the values given and writes the
// lines to dest: "t" the terminal (and the log), "f" or "u" the unit, "b"
// both; output asked for while an error is held stops the run.
void zvtog(std::string_view dest, int unit, std::string_view fmt1, std::string_view fmt2,
           std::string_view fmt3, std::string_view text1, std::string_view text2,
           std::string_view text3, std::int32_t int1, std::int32_t int2, float real1, float real2,
           ErrMsg& err);

// The shorthands of zvtog for the terminal, each adding its own trace line
// on a failure.

// Shows fmt, which takes no values.
void zvto(std::string_view fmt, ErrMsg& err);
// Shows fmt with one text and one integer.
void zvto1(std::string_view fmt, std::string_view text, std::int32_t int1, ErrMsg& err);
// Shows fmt1 then fmt2 with two texts and two integers.
void zvto2(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
           std::string_view text2, std::int32_t int1, std::int32_t int2, ErrMsg& err);
// Shows fmt1 then fmt2 with two texts and two reals.
void zvto2r(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
            std::string_view text2, float real1, float real2, ErrMsg& err);
// Shows fmt1 then fmt2 with two reals.
void zvto2rb(std::string_view fmt1, std::string_view fmt2, float real1, float real2, ErrMsg& err);
// Shows fmt1 then fmt2 with two integers.
void zvto2i(std::string_view fmt1, std::string_view fmt2, std::int32_t int1, std::int32_t int2,
            ErrMsg& err);
// Shows fmt1 then fmt2 with two texts.
void zvto2c(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
            std::string_view text2, ErrMsg& err);
// Shows " text is true" or " text is false" on the terminal.
void zvtol(std::string_view text, int logical, ErrMsg& err);

}  // namespace services
