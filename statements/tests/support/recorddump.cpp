/*
 * Reads a file of records, each framed by a four-byte length before and after its body, and turns
 * each body into one line of text.
 */
#include "statements/tests/support/recorddump.hpp"

#include <cstdio>

namespace statements::testing {

std::vector<std::string> dumpRecords(const std::string& path, const std::vector<std::string>& whenMissing)
{
    std::vector<std::string> out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return whenMissing;
    for (;;) {
        unsigned char len[4];
        if (std::fread(len, 1, 4, f) != 4) break;
        // The lowest byte comes first: bytes 5, 1, 0, 0 give 5 + 256 = 261.
        const std::size_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (std::size_t(len[3]) << 24);
        std::vector<unsigned char> body(n);
        if (std::fread(body.data(), 1, n, f) != n || std::fread(len, 1, 4, f) != 4) {
            out.push_back("<cut>");
            break;
        }
        std::string line;
        for (unsigned char c : body) {
            if (c >= 32 && c < 127) {
                line += static_cast<char>(c);
            } else {
                // Four characters for the escape, such as \x03, and one for the terminating null.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                line += hex;
            }
        }
        out.push_back(line);
    }
    std::fclose(f);
    return out;
}

}  // namespace statements::testing
