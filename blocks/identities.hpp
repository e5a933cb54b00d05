// The identities of the four model programs: the name, the 70-character
// identity text, the 40-character creation text and the model file.  The
// programs compile these in, and the Auxiliary-file writer of the stand-in
// layer refuses a model description whose identity differs from them.
#pragma once

#include <array>
#include <string_view>

namespace blocks {

struct ProgramIdentity {
    std::string_view name;
    std::string_view identity;   // 70 characters, blank-padded
    std::string_view creation;   // 40 characters, blank-padded
    std::string_view modelFile;
};

inline constexpr std::array<ProgramIdentity, 4> kProgramIdentities{{
    {"korvane",
     "<korvane 20-MAY-2014 (a QUENDIL-generated program)>                   ",
     "at 11:32:05 on 20-MAY-2014              ", "korvane.tab"},
    {"tessaly",
     "<tessaly 20-MAY-2014 (a QUENDIL-generated program)>                   ",
     "at 11:35:22 on 20-MAY-2014              ", "tessaly.tab"},
    {"ombrel",
     "<ombrel 20-MAY-2014 (a QUENDIL-generated program)>                    ",
     "at 11:02:11 on 20-MAY-2014              ", "ombrel.tab"},
    {"darnish",
     "<darnish 20-MAY-2014 (a QUENDIL-generated program)>                   ",
     "at 11:01:25 on 20-MAY-2014              ", "darnish.tab"},
}};

// The identity of the named program, or nullptr.
inline constexpr const ProgramIdentity* findProgramIdentity(std::string_view name)
{
    for (const auto& p : kProgramIdentities)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace blocks
