// Fuzz target: a text data file read as the read statements read one.  The
// first byte of the input gives the sizes an integer read expects (rows 1
// to 8 in its low three bits, columns 1 to 8 in the next three, one
// dimension when bit 6 is set); the rest is the file.  The file is read
// three times from its start: every real array in turn with the sizes
// taken from its statements, every integer array with the sizes expected,
// and the first real array into a part of a larger array at sizes known
// beforehand.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_run.hpp"
#include "harray/textarrays.hpp"
#include "services/runcontrol.hpp"

namespace {

using services::ErrMsg;

// Arrays of one file looked at; a file of many small arrays is as good a
// test as one of thousands.
constexpr int kMaxArrays = 16;

int reopen(int unit, const std::string& path)
{
    if (unit != 0) zvfuzz::closeUnit(unit);
    return zvfuzz::openTextUnit(path, services::FileAction::Read);
}

void readReals(int unit)
{
    std::vector<float> room(static_cast<std::size_t>(zvfuzz::kRoomValues), 0.0f);
    for (int k = 0; k < kMaxArrays; ++k) {
        harray::RealTextTransfer t;
        t.vector = room;
        t.knownSizes = 0;
        std::int32_t done = 0;
        ErrMsg err;
        harray::rwr7tx("r", unit, t, done, err);
        if (err.isError() || done == 0) return;
    }
}

void readIntegers(int unit, std::uint8_t shape)
{
    std::vector<std::int32_t> room(64 * 64, 0);
    for (int k = 0; k < kMaxArrays; ++k) {
        harray::IntTextTransfer t;
        t.array = room;
        t.dim1 = 64;
        t.dim2 = 64;
        t.start1 = 2;
        t.start2 = 3;
        t.size1 = 1 + (shape & 7);
        t.size2 = 1 + ((shape >> 3) & 7);
        t.ndims = (shape & 0x40) != 0 ? 1 : 2;
        if (t.ndims == 1) t.size2 = 1;
        std::int32_t done = 0;
        ErrMsg err;
        harray::rwi2tx("r", unit, t, done, err);
        if (err.isError() || done == 0) return;
    }
}

void readKnownPart(int unit, std::uint8_t shape)
{
    std::vector<float> whole(16 * 16, 0.0f);
    std::vector<float> room(static_cast<std::size_t>(zvfuzz::kRoomValues), 0.0f);
    harray::RealTextTransfer t;
    t.storage = 'a';
    t.array = whole;
    t.dims = {16, 16, 1, 1, 1, 1, 1};
    t.start = {3, 2, 1, 1, 1, 1, 1};
    t.vector = room;
    t.knownSizes = 1;
    t.ndims = 2;
    t.sizes = {1 + (shape & 7), 1 + ((shape >> 3) & 7), 1, 1, 1, 1, 1};
    std::int32_t done = 0;
    ErrMsg err;
    harray::rwr7tx("r", unit, t, done, err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    zvfuzz::FuzzRun run("korvane", 1);
    zvfuzz::FuzzRun::guarded([&] {
        ErrMsg err;
        services::zvseha("on", err);
        const std::uint8_t shape = data[0];
        const std::string path = zvfuzz::FuzzRun::writeInput(data + 1, size - 1, "input.txt");
        int unit = reopen(0, path);
        if (unit == 0) return;
        readReals(unit);
        unit = reopen(unit, path);
        if (unit == 0) return;
        readIntegers(unit, shape);
        unit = reopen(unit, path);
        if (unit == 0) return;
        readKnownPart(unit, shape);
        zvfuzz::closeUnit(unit);
    });
    return 0;
}
