// Fuzz target: a Header Array file read as the programs read one.  The
// input is the file.  Every header the header list finds is described,
// read through each reader that fits its type (character, integer and real
// arrays, labelled and checked reads, a slice), copied to a second file with
// the transfer routine, and the copy is listed again.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_run.hpp"
#include "harray/checkedread.hpp"
#include "harray/headerlist.hpp"
#include "harray/headersearch.hpp"
#include "harray/labelread.hpp"
#include "harray/transfer.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"

namespace {

using harray::Sizes7;
using services::ErrMsg;

// Headers of one file looked at; a file of many small headers is as good a
// test as one of thousands.
constexpr std::size_t kMaxHeaders = 64;

std::int64_t windowSize(const Sizes7& s)
{
    std::int64_t n = 1;
    for (std::int32_t d : s) {
        if (d < 1 || n * d > zvfuzz::kRoomValues) return -1;
        n *= d;
    }
    return n;
}

void readReal(int unit, const std::string& header, const Sizes7& sizes)
{
    std::vector<float> v(static_cast<std::size_t>(zvfuzz::kRoomValues), 0.0f);
    std::vector<float> work(static_cast<std::size_t>(zvfuzz::kRoomValues), 0.0f);
    std::string longName = services::blanks(70);
    Sizes7 got{};
    ErrMsg err;

    harray::gtrvad(unit, header, v, "V", 1, got, 7, longName, 0, err);
    err.clear();

    harray::SetLabels lab = harray::SetLabels::make(7, 64);
    harray::grvade(unit, header, v, "V", 1, got, 7, longName, true, lab, 0, err);
    err.clear();

    // A slice by the first element name the labelling gave, else by a name
    // the seed files use.
    std::string element = "eu";
    for (const std::string& name : lab.eltNames)
        if (!services::trimmed(name).empty()) {
            element = services::trimmed(name);
            break;
        }
    std::int32_t arg = 0, found = 0, shortOfRoom = 0;
    std::string message = services::blanks(80);
    harray::gtrslc(unit, header, element, arg, 0, v, "V", 1, got, longName, found, shortOfRoom, message, err);
    err.clear();

    // The checked reads of the read statements, at the sizes on file.
    if (windowSize(sizes) > 0) {
        harray::SetLabels lab2 = harray::SetLabels::make(7, 64);
        harray::fgr7ce(unit, header, v, sizes, harray::kOnes7, sizes, 1, longName, true, lab2, work, 1, err);
        err.clear();
        harray::fgtr7c(unit, header, v, sizes, harray::kOnes7, sizes, 1, longName, work, 1, err);
        err.clear();
        harray::fgr7cess(unit, header, v, sizes, harray::kOnes7, sizes, harray::SubsetMaps{}, 1, longName, true,
                         lab2, err);
        err.clear();
    }
}

void readHeader(int unit, const std::string& header)
{
    ErrMsg err;
    std::string kind = " ";
    std::int32_t ndim = 0, total = 0;
    std::array<std::int32_t, 7> sizes{};
    harray::hahmd7(unit, header, 1, 1, 0, " ", kind, ndim, sizes, total, err);
    if (err.isError()) return;
    std::string longName = services::blanks(70);
    std::int32_t count = 0;
    harray::rhmd1h(unit, header, count, err);
    err.clear();

    switch (kind[0]) {
    case 'c': {
        const std::int32_t width = std::clamp(sizes[1], 1, 1024);
        const std::int32_t room = std::clamp(sizes[0], 1, 512);
        std::vector<std::string> strings(static_cast<std::size_t>(room), services::blanks(static_cast<std::size_t>(width)));
        std::int32_t n = 0, w = 0;
        harray::getcvn(unit, header, strings, width, 1, n, w, longName, err);
        break;
    }
    case 'i': {
        std::vector<std::int32_t> ints(static_cast<std::size_t>(zvfuzz::kRoomValues), 0);
        std::int32_t rows = 0, cols = 0;
        harray::getivn(unit, header, ints, 1, rows, cols, longName, err);
        break;
    }
    default: {
        Sizes7 s{};
        std::copy(sizes.begin(), sizes.end(), s.begin());
        readReal(unit, header, s);
        std::vector<float> reals(static_cast<std::size_t>(zvfuzz::kRoomValues), 0.0f);
        std::int32_t rows = 0, cols = 0;
        err.clear();
        harray::getrvn(unit, header, reals, 1, rows, cols, longName, err);
        break;
    }
    }
}

void listAgain(int unit)
{
    ErrMsg err;
    std::vector<std::string> headers;
    harray::listHeaders(unit, headers, err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run("korvane", 1);
    zvfuzz::FuzzRun::guarded([&] {
        ErrMsg err;
        services::zvseha("on", err);
        const int unit = zvfuzz::openUnit(zvfuzz::FuzzRun::writeInput(data, size, "input.har"), false, true);
        if (unit == 0) return;

        std::string writeType = services::blanks(2);
        harray::zvflwt("r", unit, writeType, err);
        err.clear();

        std::vector<std::string> headers;
        harray::listHeaders(unit, headers, err);
        err.clear();
        std::array<std::string, kMaxHeaders> list;
        list.fill(services::blanks(40));
        std::int32_t count = 0;
        harray::lsthd2(unit, 0, static_cast<std::int32_t>(kMaxHeaders), "MAXHEADERS", list, count, err);
        if (!err.isError()) {
            std::int32_t noDuplicates = 0;
            harray::duphd(std::min<std::int32_t>(count, kMaxHeaders), list, noDuplicates, err);
        }
        err.clear();
        if (headers.size() > kMaxHeaders) headers.resize(kMaxHeaders);

        for (const std::string& h : headers) readHeader(unit, h);

        const int copy = zvfuzz::openUnit(zvfuzz::FuzzRun::path("copy.har"), true, true);
        if (copy == 0) return;
        for (const std::string& h : headers) {
            err.clear();
            harray::zvtrhd(h, unit, copy, err);
        }
        zvfuzz::closeUnit(copy);
        const int again = zvfuzz::openUnit(zvfuzz::FuzzRun::path("copy.har"), false, true);
        if (again != 0) listAgain(again);
    });
    return 0;
}
