// The preparation of one pass at 2 million columns with 3 subtotals: 1,000
// condensed variables of 2,000 components, every other one wholly
// exogenous and the others exogenous at their odd components; half of the
// exogenous components shocked; each subtotal a third of the shocked
// variables.  The shock work file and the subtotals file are written
// through their writers once; every iteration reads both back, splits the
// shocks of pass 2 of 4 and fills the column letters, the column shocks,
// the left-hand-side numbering and the zeroed right-hand sides.
//
// The reference, timed in the same run, reads the two files' bytes with
// plain read() and clears as many bytes of memory as the pass's arrays
// hold; the benchmark reports "ratio", its time over the reference's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "closure/passshocks.hpp"
#include "closure/shockfile.hpp"
#include "closure/subtotals.hpp"
#include "harray/install.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

constexpr std::int32_t kVariables = 1000;
constexpr std::int32_t kComponents = 2000;
// 1,000 * 2,000 = 2,000,000, which fits std::int32_t. Products with it that are meant as byte
// counts are formed in std::size_t further down.
constexpr std::int32_t kColumns = kVariables * kComponents;
constexpr std::int32_t kSubtotals = 3;

// Returns the unit, or 0 when the file could not be opened; the reason, if there is one, is left
// in `err`.
int openFile(const std::string& path, std::string_view status, ErrMsg& err)
{
    int unit = 0, opened = 0;
    services::zvunit("new", unit, err);
    services::opflpn(unit, path, status, "unformatted", opened, err);
    return opened != 0 ? unit : 0;
}

// Reads to the end in pieces of the buffer's size and returns the number of bytes, or 0 when the
// file cannot be opened. The buffer must not be empty, since a read of 0 bytes returns 0 and would
// look like the end of the file. A read error also ends the loop, with the bytes counted so far.
double plainRead(const std::string& path, std::vector<char>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    double total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        total += static_cast<double>(n);
    }
    ::close(fd);
    return total;
}

void PrepareOnePass(benchmark::State& state)
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("PQPROG", 41000, err);
    services::setTerminalSink([](std::string_view) { return true; });
    harray::install();
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("passshocks-bench-" + std::to_string(::getpid()))).string();

    // The closure, the shocked list and the shocks.
    std::vector<std::string> names;
    std::vector<char> kinds, status;
    std::vector<std::int32_t> ncp(kVariables, kComponents), exo, endo, shocked, exList, endList, shList;
    std::vector<float> totals;
    for (std::int32_t v = 1; v <= kVariables; ++v) {
        names.push_back(services::padded("v" + std::to_string(v), 15));
        kinds.push_back(v % 3 == 0 ? 'c' : 'p');
        status.push_back('c');
        // An odd variable is exogenous in all 2,000 components and adds nothing to exList or
        // endList; these name components of the partly exogenous variables alone. Its shocked
        // components are 1, 3, ... 1999, which are 1,000. An even variable has 1,000 exogenous
        // components, of which 1, 5, ... 1997 are shocked, which are 500. The counts pushed here
        // must agree with the numbers the loops append.
        if (v % 2 == 1) {
            exo.push_back(kComponents);
            endo.push_back(0);
            shocked.push_back(kComponents / 2);
            for (std::int32_t c = 1; c <= kComponents; c += 2) shList.push_back(c);
        } else {
            exo.push_back(kComponents / 2);
            endo.push_back(kComponents / 2);
            shocked.push_back(kComponents / 4);
            for (std::int32_t c = 1; c <= kComponents; c += 2) exList.push_back(c);
            for (std::int32_t c = 2; c <= kComponents; c += 2) endList.push_back(c);
            for (std::int32_t c = 1; c <= kComponents; c += 4) shList.push_back(c);
        }
        // One value per shocked component, in the same order as shList, so entry i of `totals`
        // belongs to entry i of shList. The values run from 1 to 7 and are never zero. Over all
        // variables there are 500 * 1000 + 500 * 500 = 750,000.
        for (std::int32_t j = 0; j < shocked.back(); ++j) totals.push_back(1.0f + static_cast<float>(j % 7));
    }
    std::int32_t rows = 0;
    // One row per endogenous component: 500 variables with 1,000 each give 500,000 rows.
    for (std::int32_t e : endo) rows += e;
    const auto total = static_cast<std::int32_t>(totals.size());

    const std::string swkPath = base + ".swk", sbtPath = base + ".sbt";
    // Both units stay open from here until after the loop: the writers fill them now, and pqprs
    // later gets the same unit numbers.
    int swk = openFile(swkPath, "new", err);
    int sbt = openFile(sbtPath, "new", err);
    closure::ShockFileContent c;
    c.variables = kVariables;
    c.shock = totals;
    c.total = total;
    c.exogenous = {exo, static_cast<std::int32_t>(exList.size()), exList};
    c.endogenous = {endo, static_cast<std::int32_t>(endList.size()), endList};
    c.shocked = {shocked, static_cast<std::int32_t>(shList.size()), shList};
    closure::writeShockFile(swk, c, err);
    for (std::int32_t t = 1; t <= kSubtotals; ++t) {
        // Subtotal t: the shocked components of the variables v = t mod 3.
        std::vector<std::int32_t> counts(kVariables, 0), list;
        std::size_t at = 0;
        // `at` has to move on for every variable, selected or not, because shList holds the
        // variables' slices one after another. For t = 2, variable 1 is passed over and moves `at`
        // to 1000; variable 2 then copies its 500 entries from there. Subtotal 3 takes variables
        // 3, 6, 9 and so on, since 3 mod 3 is 0. Each shocked component thus falls in exactly one
        // subtotal.
        for (std::int32_t v = 1; v <= kVariables; ++v) {
            const std::int32_t n = shocked[static_cast<std::size_t>(v - 1)];
            if (v % kSubtotals == t % kSubtotals) {
                counts[static_cast<std::size_t>(v - 1)] = n;
                list.insert(list.end(), shList.begin() + static_cast<std::ptrdiff_t>(at),
                            shList.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(n)));
            }
            at += static_cast<std::size_t>(n);
        }
        closure::writeSubtotal(sbt, t, "subtotal", kVariables, {counts, static_cast<std::int32_t>(list.size()), list},
                               err);
    }
    if (err.isError()) {
        state.SkipWithError("files not written");
        return;
    }

    services::FArray<char> shenv, smnd;
    services::FArray<float> xshock, xshoc2, xshoc3, cumcol, mstsol;
    services::FArray<std::int32_t> lhsmap;
    // The arrays are allocated once, before the loop, so no iteration pays for it. shenv and
    // cumcol get one column more than there are subtotals, four here. xshoc2, xshoc3 and mstsol
    // are held to a single element. The chain stops at the first allocation that fails, and the
    // benchmark is then skipped.
    if (!shenv.allocate({kColumns, kSubtotals + 1}) || !xshock.allocate({kColumns}) || !xshoc2.allocate({1}) ||
        !xshoc3.allocate({1}) || !lhsmap.allocate({kColumns}) || !cumcol.allocate({rows, kSubtotals + 1}) ||
        !mstsol.allocate({1, 1, 1}) || !smnd.allocate({kVariables})) {
        state.SkipWithError("no memory");
        return;
    }
    std::vector<float> shock(totals.size());
    // sblist has room for the whole shocked list, more than any one subtotal needs, as each takes
    // about a third of the variables.
    std::vector<std::int32_t> sbcomp(kVariables), sblist(shList.size());
    closure::PassShockTables tables;
    tables.rows = rows;
    tables.columns = kColumns;
    tables.variables = {kVariables, names, kinds, shocked};
    tables.ncp = ncp;
    tables.exo = exo;
    tables.exList = exList;
    tables.endo = endo;
    tables.shList = shList;
    tables.total = total;
    tables.modelVariables = kVariables;
    tables.status = status;
    // The arrays are handed over by address, so they have to stay in scope, and where they are,
    // until the last pqprs call.
    closure::PassShockArrays arrays{shock, &shenv, &xshock, &xshoc2, &xshoc3, &lhsmap, &cumcol, &mstsol, &smnd,
                                    kSubtotals, sbt, sbcomp, sblist};
    closure::PassShockRequest request;
    request.swkUnit = swk;
    request.position.steps = 4;
    request.position.step = 2;
    request.position.pass = 2;
    // The first entry repeats the step count set in `position.steps`; the two have to be changed
    // together.
    request.position.calculationSteps = {4, 1, 1};

    std::vector<char> buffer(1 << 20);
    // shenv gives 8,000,000 bytes, xshock and lhsmap 16,000,000 and cumcol 8,000,000, so
    // 32,000,000 are cleared. The one-element arrays and smnd are too small to matter and are left
    // out.
    const std::size_t arrayBytes = static_cast<std::size_t>(shenv.size()) + 4u * static_cast<std::size_t>(kColumns) * 2u +
                                   4u * static_cast<std::size_t>(cumcol.size());
    std::vector<char> scratch(arrayBytes);
    double mine = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // The request does not change between iterations, so every one prepares the same pass.
        // `err` is shared with the setup above, and the check that follows leaves the loop at the
        // first error.
        closure::pqprs(request, tables, arrays, err);
        mine += seconds(t0);
        if (err.isError()) {
            state.SkipWithError("pass not prepared");
            break;
        }
        t0 = Clock::now();
        // plainRead opens the files by path with descriptors of its own, so it does not move the
        // position of the units that pqprs reads from.
        double bytes = plainRead(swkPath, buffer) + plainRead(sbtPath, buffer);
        std::memset(scratch.data(), 0, scratch.size());
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(scratch.data());
        reference += seconds(t0);
    }
    // This also runs after a break, since a break leaves just the loop. The files are closed with
    // "keep" and then removed by path.
    services::clseq(swk, "keep", err);
    services::clseq(sbt, "keep", err);
    std::filesystem::remove(swkPath);
    std::filesystem::remove(sbtPath);
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
}
BENCHMARK(PrepareOnePass)->Unit(benchmark::kMillisecond);

}  // namespace
