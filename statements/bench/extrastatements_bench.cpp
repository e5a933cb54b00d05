// An extra SET statement listing 100,000 element names: the lexer, the
// names written to the temporary elements file, and the check that no
// name is used twice (which reads them back and hashes them).
//
// And an extra SUBSET statement of a 50,000-element set within a
// 100,000-element set, whose elements are checked through the elements
// file (the big set's names read once and hashed).
//
// Each iteration also times a reference in the same run - writing the same
// 100,000 names to the elements file and reading them back, the least any
// compilation of the statement must do - and reports "ratio", its time over
// the reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "command/cmfreader.hpp"
#include "command/cmfstore.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "statements/elementlist.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/subsetparser.hpp"
#include "tables/modelaccess.hpp"
#include "tables/runtables.hpp"
#include "statements/units1.hpp"
#include "tables/directrecords.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t kNames = 100000;

std::string name(std::int32_t k) { return "e" + std::to_string(k * 7919 % 1000003); }

int setUp(std::string& statement)
{
    services::resetRunContext();
    services::ErrMsg err;
    services::zvinitRunControl("PQPROG", 1, err);
    statement = "xset s (";
    for (std::int32_t k = 1; k <= kNames; ++k) statement += name(k) + (k < kNames ? ", " : ") ;");
    command::zvalcm("p", 1, static_cast<std::int32_t>(statement.size()), err);
    command::Zvcm& z = command::zvcm();
    z.ncm = 1;
    z.setCmst(1, 1);
    command::zvcsca(statement, 0, err);
    z.cmen(1) = static_cast<std::int32_t>(statement.size());
    int unit = 0;
    services::zvuni2("new", unit, "EL2UN ", err);
    int opened = 0;
    services::opdpfn(unit, "zv_bench_elements.el2", "new", "unformatted", statements::kElementNameLength, 0, 0,
                     opened, err);
    statements::units1().directWork = unit;
    statements::pflgl().semchk = 1;
    return err.isError() || opened == 0 ? 0 : unit;
}

double referenceSeconds(int unit)
{
    services::ErrMsg err;
    const auto t0 = Clock::now();
    std::string text(statements::kElementNameLength, ' ');
    for (std::int32_t k = 1; k <= kNames; ++k) tables::qbptrc(unit, k, services::padded(name(k), 12), err);
    for (std::int32_t k = 1; k <= kNames; ++k) tables::qbgtrc(unit, k, text, err);
    benchmark::DoNotOptimize(text);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_SetListingDistinctNames(benchmark::State& state)
{
    std::string statement;
    const int unit = setUp(statement);
    if (unit == 0) {
        state.SkipWithError("no elements file");
        return;
    }
    double seconds = 0, reference = 0;
    for (auto _ : state) {
        statements::StatementText st;
        st.statement = 1;
        st.last = static_cast<std::int32_t>(statement.size());
        statements::qbsdec().rdcpos = 8;   // after "xset s ("
        statements::qbsdec().zvok = true;
        statements::ParseContext pc(st, "QBSST");
        statements::ElementList list;
        bool closed = false, endOfText = false;
        services::ErrMsg err;
        const auto t0 = Clock::now();
        (void)statements::readFixedList(pc, list, closed, endOfText, err);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (err.isError() || !closed || !statements::qbsdec().zvok || list.count != kNames)
            state.SkipWithError("the list was not read whole");
        reference += referenceSeconds(unit);
    }
    services::IoStatus st;
    (void)services::closeUnit(unit, false, st);
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_per_statement"] = seconds / n * 1e3;
    state.counters["ratio"] = reference > 0 ? seconds / reference : 0.0;
}

// Sets BIG (100,000 names) and SMALL (every second one) on the elements
// file, and the statement "xsubset small is subset of big ;".
int setUpSubset()
{
    std::string unused;
    const int unit = setUp(unused);
    if (unit == 0) return 0;
    services::ErrMsg err;
    tables::allst("p", 4, err);
    tables::allss("p", 4, err);
    auto& t = tables::hsinc5();
    t.numst = 2;
    t.numss = 0;
    const std::int32_t sizes[] = {kNames, kNames / 2};
    const char* names[] = {"BIG", "SMALL"};
    std::int32_t record = 1;
    for (std::int32_t s = 1; s <= 2; ++s) {
        t.stnm(s) = services::padded(names[s - 1], 12);
        t.sttp(s) = 'n';
        t.stelst(s) = 'f';
        t.szub(s) = sizes[s - 1];
        t.elad(s) = record;
        for (std::int32_t k = 1; k <= sizes[s - 1]; ++k)
            tables::qbptrc(unit, record++, services::padded(name(s == 1 ? k : 2 * k), 12), err);
    }
    const std::string statement = "xsubset small is subset of big ;";
    command::zvalcm("d", 1, static_cast<std::int32_t>(statement.size()), err);
    command::Zvcm& z = command::zvcm();
    z.ncm = 1;
    z.setCmst(1, 1);
    command::zvcsca(statement, 0, err);
    z.cmen(1) = static_cast<std::int32_t>(statement.size());
    tables::ModelAccessServices access;
    access.qbsstp = [](std::int32_t, char& flag, services::ErrMsg&) { flag = 'n'; };
    access.qbsssp = [](std::int32_t, char& flag, services::ErrMsg&) { flag = 'n'; };
    tables::setModelAccessServices(access);
    statements::qbsdec().dfPostsim = 'n';
    return err.isError() ? 0 : unit;
}

// The reference: the names of both sets read from the elements file once.
double readBothSets(int unit)
{
    services::ErrMsg err;
    std::string text(statements::kElementNameLength, ' ');
    const auto t0 = Clock::now();
    for (std::int32_t k = 1; k <= kNames + kNames / 2; ++k) tables::qbgtrc(unit, k, text, err);
    benchmark::DoNotOptimize(text);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_SubsetCheckedThroughTheElementsFile(benchmark::State& state)
{
    const int unit = setUpSubset();
    if (unit == 0) {
        state.SkipWithError("no elements file");
        return;
    }
    double seconds = 0, reference = 0;
    for (auto _ : state) {
        statements::StatementText st;
        st.statement = 1;
        st.last = command::zvcm().cmen(1);
        statements::qbsdec().rdcpos = 7;   // after "xsubset"
        statements::qbsdec().zvok = true;
        tables::hsinc5().numss = 0;
        statements::SubsetStatement out;
        services::ErrMsg err;
        const auto t0 = Clock::now();
        statements::qbsss(out, st, err);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (err.isError() || out.newSubset != 1) state.SkipWithError("the subset was not entered");
        reference += readBothSets(unit);
    }
    services::IoStatus st;
    (void)services::closeUnit(unit, false, st);
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_per_statement"] = seconds / n * 1e3;
    state.counters["ratio"] = reference > 0 ? seconds / reference : 0.0;
}

}  // namespace

BENCHMARK(BM_SetListingDistinctNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubsetCheckedThroughTheElementsFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
