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

void zvtog(std::string_view dest, int unit, std::string_view fmt1, std::string_view fmt2,
           std::string_view fmt3, std::string_view text1, std::string_view text2,
           std::string_view text3, std::int32_t int1, std::int32_t int2, float real1, float real2,
           ErrMsg& err);

void zvto(std::string_view fmt, ErrMsg& err);
void zvto1(std::string_view fmt, std::string_view text, std::int32_t int1, ErrMsg& err);
void zvto2(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
           std::string_view text2, std::int32_t int1, std::int32_t int2, ErrMsg& err);
void zvto2r(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
            std::string_view text2, float real1, float real2, ErrMsg& err);
void zvto2rb(std::string_view fmt1, std::string_view fmt2, float real1, float real2, ErrMsg& err);
void zvto2i(std::string_view fmt1, std::string_view fmt2, std::int32_t int1, std::int32_t int2,
            ErrMsg& err);
void zvto2c(std::string_view fmt1, std::string_view fmt2, std::string_view text1,
            std::string_view text2, ErrMsg& err);
void zvtol(std::string_view text, int logical, ErrMsg& err);

}  // namespace services
