// Fuzz target: a Stored-input file answering a program's questions.  The
// input is the file.  Its first byte chooses the mode ("u": the whole run
// from the file; "a": the file, then the terminal, whose input is at its
// end) and the width of the answers; the answers are then read one after
// the other until the reader fails or the input ends.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_run.hpp"
#include "services/core/text.hpp"
#include "services/linereader.hpp"
#include "services/runcontrol.hpp"

using services::ErrMsg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    zvfuzz::FuzzRun run;
    zvfuzz::FuzzRun::guarded([&] {
        const std::uint8_t choice = data[0];
        const std::string path = zvfuzz::FuzzRun::writeInput(data + 1, size - 1, "answers.sti");
        const int unit = zvfuzz::openTextUnit(path, services::FileAction::ReadWrite);
        if (unit == 0) return;
        ErrMsg err;
        services::zvssti((choice & 1) != 0 ? "a" : "u", unit, err);
        if (err.isError()) return;
        constexpr std::size_t kWidths[] = {1, 12, 80, 512, 1024};
        const std::size_t width = kWidths[(choice >> 1) % 5];
        // Every answer takes at least one line, so this bounds the loop.
        for (std::size_t i = 0; i <= size; ++i) {
            std::string answer = services::blanks(width);
            int done = 0;
            services::zvinc2(0, answer, done, err);
            if (err.isError() || done == 0) break;
        }
    });
    return 0;
}
