// Fuzz target: a file a run takes its closure from, read as the closure
// readers read one.  The input is the file: it is read as an Environment
// (or LU) file into tables of a small room, then as a Solution file, first
// counting its condensed variables and then reading its closure.
#include <cstdint>
#include <string>
#include <vector>

#include "closure/environment.hpp"
#include "fuzz/fuzz_run.hpp"
#include "services/core/errmsg.hpp"

namespace {

using services::ErrMsg;

// Room of the tables the closure is read into.
constexpr std::size_t kVariables = 16;
constexpr std::size_t kList = 256;
constexpr std::int32_t kLargest = 64;

struct Room {
    std::vector<std::string> names = std::vector<std::string>(kVariables, std::string(15, ' '));
    std::vector<std::int32_t> components = std::vector<std::int32_t>(kVariables, 0);
    std::vector<std::int32_t> exo = std::vector<std::int32_t>(kVariables, 0);
    std::vector<std::int32_t> endo = std::vector<std::int32_t>(kVariables, 0);
    std::vector<std::int32_t> exList = std::vector<std::int32_t>(kList, 0);
    std::vector<std::int32_t> endList = std::vector<std::int32_t>(kList, 0);
    std::vector<std::int32_t> work = std::vector<std::int32_t>(kLargest, 0);
    closure::ReadClosure closure()
    {
        closure::ReadClosure c;
        c.names = names;
        c.components = components;
        c.exo = exo;
        c.endo = endo;
        c.exList = exList;
        c.endList = endList;
        return c;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run;
    const std::string path = zvfuzz::FuzzRun::writeInput(data, size, "in.en4");
    zvfuzz::FuzzRun::guarded([&] {
        for (int pass = 0; pass < 3; ++pass) {
            const int unit = zvfuzz::openUnit(path, false, true);
            if (unit == 0) return;
            Room room;
            closure::ReadClosure c = room.closure();
            ErrMsg err;
            std::int32_t condensed = 0;
            if (pass == 0) closure::rden4(unit, kLargest, true, c, err);
            else closure::rdensl(unit, pass == 1 ? 1 : 0, condensed, kLargest, room.work, true, c, err);
            zvfuzz::closeUnit(unit);
        }
    });
    return 0;
}
