// Golden texts of the tables' tests: lines kept in tests/data, compared
// exactly.  With ZV_WRITE_GOLDEN set in the environment the file is
// written from what the test produced instead (then read and checked by
// hand before it is committed).
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tables::testing {

inline std::string goldenPath(const std::string& name) { return std::string(ZV_TEST_DATA_DIR) + "/" + name; }

inline std::string joinLines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// The golden file's contents (after writing it, under ZV_WRITE_GOLDEN).
inline std::string golden(const std::string& name, const std::string& produced)
{
    const std::string path = goldenPath(name);
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) {
        std::ofstream out(path, std::ios::binary);
        out << produced;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tables::testing
