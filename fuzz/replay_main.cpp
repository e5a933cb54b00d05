// Replays corpora through a fuzz target without fuzzing: every file under
// the directories (or every file) named on the command line is fed once to
// LLVMFuzzerTestOneInput.  A crash or sanitizer report ends the process
// with the failing file's name printed first.  The files named after
// "--whole" are whole, valid inputs: a target that can tell fails when it
// does not read one of them to its end (zvfuzz::wholeInput()).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_run.hpp"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    // Paths are made absolute first: the target changes the current
    // directory.
    struct Input {
        fs::path path;
        bool whole = false;
        bool operator<(const Input& o) const { return path < o.path; }
    };
    std::vector<Input> files;
    bool whole = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--whole") {
            whole = true;
            continue;
        }
        const fs::path p = fs::absolute(argv[i]);
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back({e.path(), whole});
        } else if (fs::is_regular_file(p, ec)) {
            files.push_back({p, whole});
        } else {
            std::fprintf(stderr, "replay: no such file or directory: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& [f, wholeFile] : files) {
        std::ifstream in(f, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", f.c_str(), bytes.size());
        // As the fuzzing engine does, an empty input still comes with a
        // valid pointer.
        static const std::uint8_t kNothing = 0;
        zvfuzz::setWholeInput(wholeFile);
        LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs, no failure\n", files.size());
    return 0;
}
