// Run start-up and program identity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// The release this library belongs to, and its integer form.
inline constexpr std::string_view kReleaseText = "<VARNOCK  Release 11.0   October 2011>";
inline constexpr std::int32_t kReleaseInteger = 110000;

// The first call of every program, after the installers of the folders
// whose services the run reaches (command::install(), harray::install(),
// manref::install()): resets the run state, takes the start time, names the
// program, opens the temporary log, reads the command line, applies the
// basic options it implies and prints the program's identity.
void zvstrt(std::string_view identity, std::string_view notice, int noticeSwitch, int optionsSwitch,
            std::string_view programKind, std::int32_t programVersion, ErrMsg& err);

// Prints the identity and release lines.
void echprv(std::string_view identity, ErrMsg& err);
// The release text (cut or padded to release's size); sets run-state integer 14.
void relinf(std::string& release, ErrMsg& err);
// The compiler's version text, cut or padded to version's size.
void zvccver(std::string& version);
// Finds and prints the current directory and the running program's path.
void zvpncd(ErrMsg& err);

}  // namespace services
