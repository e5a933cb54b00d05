// Test support: the headers of a Solution or coefficient-value file in file
// order, each with its type, sizes and long name, so that tests compare a
// file's layout with the one written down in the test:
//
//     EXPECT_EQ(listHeaderLayout(path), (Layout{
//         {"VRNO", "2I", {1, 1}, "SLC version number"},
//         ...}));
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace results::testing {

struct HeaderLayout {
    std::string name;                    // trimmed
    std::string type;                    // "1C", "2I", "2R", "RE", "RL"
    std::vector<std::int32_t> sizes;     // 1C: strings and their length; 2I/2R: rows, columns; RE/RL: each dimension
    std::string longName;                // trimmed
    bool operator==(const HeaderLayout&) const = default;
};
using Layout = std::vector<HeaderLayout>;

void PrintTo(const HeaderLayout& h, std::ostream* os);

// The layout of a Header Array file (empty when it cannot be read).
Layout listHeaderLayout(const std::string& path);

}  // namespace results::testing
