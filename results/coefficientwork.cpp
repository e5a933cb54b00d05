#include "results/coefficientwork.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "harray/checkedread.hpp"
#include "harray/realrecords.hpp"
#include "modelaccess/copy.hpp"
#include "results/coefficientfiles.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace results {

using namespace services;

namespace {

constexpr RoutineTrace kPqwdwk{"PQWDWK"};

// The sizes of a coefficient: SSZ of its argument sets, 1 beyond them.
[[nodiscard]] harray::Sizes7 coefficientSizes(std::int32_t c)
{
    const tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& t = tables::hsinc5();
    harray::Sizes7 s = harray::kOnes7;
    for (std::int32_t k = 0; k < std::min(m.csnind(c), 7); ++k)
        s[static_cast<std::size_t>(k)] = std::max(0, t.ssz(m.csstn(m.csstnp(c) + k)));
    return s;
}

[[nodiscard]] std::int64_t countOf(const harray::Sizes7& s)
{
    std::int64_t n = 1;
    for (std::int32_t d : s) n *= d;
    return n;
}

}  // namespace

void pqwdwk(const DataWorkCall& call, ErrMsg& err)
{
    err.clear();
    const tables::Hsinc1& m = tables::hsinc1();
    tables::Hsinc4& mem = tables::hsinc4();
    const bool generated = trimmedView(call.caller) == "pq";
    if (call.echo) {
        zvto(R"(\n (Writing the Data Work file.))", err);
        if (kPqwdwk.failed(err)) return;
    }
    const int source = call.subinterval == 1 ? call.slcUnit : call.intervalWorkUnit;
    if (!call.docbc) {
        zvrew(source, err);
        if (kPqwdwk.failed(err)) return;
    }
    const std::int32_t recordLength = zvbnf1("mmrdr", err);
    if (kPqwdwk.failed(err)) return;

    // The buffer of the file reads, and RCMEM for a generated program,
    // made large enough for the largest coefficient at once.
    std::int64_t largest = 1;
    for (std::int32_t c = 1; c <= m.numcs; ++c)
        if (m.dwkpos(c) > 0) largest = std::max(largest, countOf(coefficientSizes(c)));
    if (largest > INT32_MAX) return kPqwdwk.noMemory(err);
    std::vector<float> buffer;
    const bool fromFile = !call.docbc;
    if (fromFile && !tryAllocate(buffer, largest, 0.0f)) return kPqwdwk.noMemory(err);
    if (!fromFile && generated && mem.drcmem < largest) {
        tables::pqincp(static_cast<std::int32_t>(largest), mem.drcmem, "DRCMEM", err);
        if (kPqwdwk.failed(err)) return;
    }
    HeaderEchoOff echoOff(err);
    if (kPqwdwk.failed(err)) return;
    for (std::int32_t c = 1; c <= m.numcs; ++c) {
        const std::int32_t record = m.dwkpos(c);
        if (record <= 0) continue;
        const harray::Sizes7 sizes = coefficientSizes(c);
        const std::int64_t n = countOf(sizes);
        std::span<const float> values;
        std::string header;
        if (fromFile || m.csow(c) != 0) {
            if (!numberHeader(c, header))
                return kPqwdwk.fail("E-Coefficient " + std::string(trimmedView(m.csnam(c))) + " is number " +
                                        std::to_string(c) + ": no header above 9999",
                                    err);
            if (buffer.empty() && !tryAllocate(buffer, largest, 0.0f)) return kPqwdwk.noMemory(err);
            harray::Sizes7 found = harray::kOnes7;
            std::string longName = blanks(70);
            harray::gtrvad(fromFile ? source : call.coefficientWorkUnit, header, buffer, "RWORK", 1, found, 7,
                           longName, 0, err);
            if (kPqwdwk.failed(err)) return;
            values = std::span<const float>(buffer).first(static_cast<std::size_t>(n));
        } else if (generated) {
            modelaccess::ssctri(c, std::span<float>(mem.rcmem.data(), static_cast<std::size_t>(mem.rcmem.size())),
                                std::span<std::int32_t>(mem.icmem.data(), static_cast<std::size_t>(mem.icmem.size())),
                                err);
            if (kPqwdwk.failed(err)) return;
            values = std::span<const float>(mem.rcmem.data(), static_cast<std::size_t>(n));
        } else {
            const std::int64_t first = m.cswkst(c);
            if (first < 1 || first - 1 + n > mem.drcmem || first - 1 + n > mem.rcmem.size())
                return kPqwdwk.internal("E-RCMEM size error", err);
            values = std::span<const float>(mem.rcmem.data() + (first - 1), static_cast<std::size_t>(n));
        }
        harray::wr7rm(call.dataWorkUnit, "dir", " ", record, harray::RealBlock{values, sizes, harray::kOnes7, sizes},
                      recordLength, err);
        if (kPqwdwk.failed(err)) return;
    }
    // The SLC file of this run stays open for writing at its end: a write
    // after the reads above would otherwise cut it where they stopped.
    if (fromFile && call.subinterval == 1) {
        int positioned = 0;
        endseq(call.slcUnit, "unformatted", positioned, err);
        if (err.isError() || positioned == 0) return kPqwdwk.fail("E-Could not go to end of SLC file", err);
    }
}

}  // namespace results
