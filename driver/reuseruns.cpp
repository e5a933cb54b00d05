/*
 * Lets a run skip or replace the usual building of its equations, steered by switches kept in
 * shared blocks. For a run from earlier files, the reuse word pqpf1(17) must be set before the
 * levels request is dropped, because that step tests it. The set tables are then read from the BCV
 * file, the nonzero arrays are sized from the Equations file, and the coefficient values are read
 * in a later, non-preliminary call, which needs the storage that the sizing step allocates. Errors
 * travel through err, and callers test it after each step.
 */
#include "driver/reuseruns.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "auxfiles/eqfile.hpp"
#include "auxfiles/setheaders.hpp"
#include "blocks/nwnz.hpp"
#include "blocks/pqanalpolclosure.hpp"
#include "blocks/pqclospluszeros.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqstmnz.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/xqnz2.hpp"
#include "driver/mainprogram.hpp"
#include "linear/pqmnz.hpp"
#include "results/coefficientwork.hpp"
#include "services/arrayutil.hpp"
#include "services/debugswitches.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "services/core/context.hpp"
#include "services/sysconst.hpp"
#include "tables/memreport.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver {

using namespace services::switches;

using services::ErrMsg;

// When both switches are on, the closure switch wins over the policy one. The views point at
// string literals, so they stay valid for the whole run.
std::string_view closureAnalysisMode()
{
    if (blocks::pqclospluszeros().analyseClosure != 0) return "analyse-closure";
    if (blocks::pqanalpolclosure().analysePolicyClosure != 0) return "policy-closure-analyse";
    return {};
}

// A true result says only that the mode is on. It is returned even if printing the notice failed,
// so err has to be tested as well.
bool skipSubmatricesForClosureAnalysis(ErrMsg& err)
{
    const std::string_view mode = closureAnalysisMode();
    if (mode.empty()) return false;
    services::zvto1(" [This is %t run so skipping submatrices.]", "\"simulation = " + std::string(mode) + " ;\"", 0, err);
    return true;
}

void forgiveClosureError(ErrMsg& err)
{
    // Only the analyseClosure switch forgives an error; with the policy switch alone it stands.
    // Clearing comes before the notice, so that err afterwards holds only what the printing itself
    // reported.
    if (!err.isError() || blocks::pqclospluszeros().analyseClosure == 0) return;
    err.clear();
    services::zvto2c(R"(\n \%\% Since you have %t in your Command file,)",
                     R"(\n   will ignore the above errors and continue to write\n%t.)", "\"simulation = closure-only ;\"",
                     " out SLC and Solution files you can load into DRAVELIN.", err);
}

void markEarlierRunFiles(MainRun& run) { blocks::pqpf1()(17) = run.files.usingExistingSlc != 0 ? 1 : 0; }

void earlierRunLevels(MainRun& run, ErrMsg& err)
{
    if (blocks::pqpf1()(17) == 0) return;
    if (run.dolevl != 0 && run.general.levelsResults != 0)
        services::zvto1(R"(\n Levels results will not be available since are\n%s.)",
                        " starting from existing Equations and BCV files", 0, err);
    // Cleared whether or not the notice was printed, and even if printing it failed.
    run.dolevl = 0;
}

namespace {

// The set, subset and element tables as the earlier run left them; the
// tables grow to the file's counts first.
void setTablesFromBcv(int unit, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    auto& stores = tables::hsinc6();
    std::int32_t sets = 0, subsets = 0, mappings = 0;
    auxfiles::pqntb1(unit, t.numst, t.numss, sets, subsets, mappings, err);
    if (err.isError()) return;
    // Each table grows only when the file's count exceeds its limit, and the limit is passed to
    // incpar only after the allocation succeeded. With a limit of 100, a file of 100 sets changes
    // nothing and one of 120 allocates for 120.
    if (sets > t.mmnst) {
        tables::allst("d", sets, err);
        if (!err.isError()) services::incpar(sets, t.mmnst, "MMNST", err);
        if (err.isError()) return;
    }
    if (subsets > t.mmnss) {
        tables::allss("d", subsets, err);
        if (!err.isError()) services::incpar(subsets, t.mmnss, "MMNSS", err);
        if (err.isError()) return;
    }
    t.numss = subsets;
    blocks::pqtpsi().nssmp = mappings;
    if (mappings > stores.dssmp) {
        tables::allssm("d", mappings, err);
        if (!err.isError()) services::incpar(mappings, stores.dssmp, "DSSMP", err);
        if (err.isError()) return;
    }
    std::int32_t known = 0;
    auxfiles::pqrtb1(unit, sets, mappings, known, err);
    if (!err.isError()) auxfiles::pqszub("e", sets, err);
    if (err.isError()) return;
    // One entry beyond the known names is needed, and both tests must hold. With 500 known names,
    // the table grows only if namesInUse and mmel are both below 501.
    if (known + 1 > blocks::pqtpei().namesInUse && known + 1 > tables::hsinc3().mmel) {
        tables::allel("d", known + 1, err);
        if (err.isError()) return;
    }
    auxfiles::pqrtb2(unit, err);
}

}  // namespace

void earlierRunTables(bool preliminary, ErrMsg& err)
{
    const int unit = blocks::pqun1()(5);
    // With the layout already fixed the tables are left alone, and a preliminary call then reads
    // nothing.
    if (blocks::pqprei().layoutFixed == 0) {
        setTablesFromBcv(unit, err);
        if (err.isError() || preliminary) return;
    }
    if (preliminary) return;
    results::CoefficientMove mv;
    mv.act = 'r';
    mv.cfhtp = 'b';
    mv.unit = unit;
    mv.subinterval = 1;
    mv.echo = tables::hsinc1().echo1;
    results::pqrwcv(mv, err);
    if (err.isError()) return;
    // A preliminary call returns before this point, leaving the file open for the later call that
    // reads the values. The open flag is dropped once the close has been tried.
    services::clseq(unit, "keep", err);
    blocks::pqlg1()(blocks::lg1::kExistingSlcOpen) = 0;
}

void earlierRunSizing(MainRun& run, std::int32_t rows, std::int32_t columns, Failure& failure, ErrMsg& err)
{
    // Set first, so that every early return on a routine's error is already classed; only the two
    // stops raised here change it.
    failure = Failure::callee;
    const auto& storage = run.program->storage;
    // 1: the coefficients, every one of them, post-simulation ones
    // included: no statement of this run allocates any.
    // A program without the hook would go on with coefficients that have
    // no storage and fail far from here: say what is missing instead.
    if (storage.allocateEach == nullptr) {
        err.set("E-No allocation of each coefficient for a run from earlier files");
        failure = Failure::internal;
        return;
    }
    storage.allocateEach(err);
    if (err.isError()) return;
    // 2, 3. The Equations file's counts against the Auxiliary files'.
    auxfiles::EquationsFileSizes file;
    auxfiles::rdneq(blocks::pqun1()(1), 0, "", file, err);
    if (err.isError()) return;
    const auto& m1 = tables::hsinc1();
    if (file.variables != m1.numcvc || file.rows != rows || file.components != columns) {
        services::zvto2(R"(\n Is count mismatch between some features of the)", R"(\n  Equations file being used and the Auxiliary files.)",
                        "", "", 0, 0, err);
        // A failure while printing returns as a callee's, before the mismatch message could
        // replace it.
        if (err.isError()) return;
        err.set("E-Eq file not compatible with Auxiliary files");
        failure = Failure::found;
        return;
    }
    // 4 to 6. The nonzero arrays sized from the Equations file.
    const std::int32_t n = file.nonzeros;
    const auto& st = blocks::pqstmnz();
    const bool simulates = m1.pgdsim;
    // Doubling is done in 64 bits and capped: 1,500,000,000 nonzeros would give 3,000,000,000,
    // which becomes 2,147,483,647 instead of overflowing.
    const std::int32_t twice = static_cast<std::int32_t>(std::min<std::int64_t>(2LL * n, INT32_MAX));
    // With 40,000 nonzeros, twice is 80,000; a starting size of 100,000 wins over it, while zero
    // or a negative one leaves 80,000. The first starting size also decides whether the second and
    // third count at all.
    const std::int32_t mmnz = std::max(twice, st(1) > 0 ? st(1) : 0);
    if (simulates) {
        const std::int32_t mmnz1 = std::max(twice, st(1) > 0 ? st(2) : 0);
        const std::int32_t mmnz2 = std::max(twice, st(1) > 0 ? st(3) : 0);
        linear::allmnz2("p", mmnz, mmnz1, mmnz2, err);
        if (!err.isError()) {
            // These words are only ever raised, so a larger value set earlier survives.
            blocks::xqnz2()(1) = std::max(blocks::xqnz2()(1), twice);
            blocks::xqnz2()(2) = std::max(blocks::xqnz2()(2), twice);
        }
    } else {
        // Without simulation both arrays get the plain count, and the starting sizes play no part.
        linear::allmnz("p", n, n, err);
        if (!err.isError()) {
            blocks::xqnz2()(1) = std::max(blocks::xqnz2()(1), n);
            blocks::xqnz2()(2) = std::max(blocks::xqnz2()(2), n);
        }
    }
    // Filled before the error test because the failure report and the normal one both use these
    // fields.
    tables::PqtmemInput tm;
    tm.subintervals = blocks::pqpf1()(2);
    tm.pgdsim = simulates;
    tm.ma48 = usesMa48(run);
    if (err.isError()) {
        // The report keeps the allocator's message and shows the size
        // that failed.
        tm.mmnz = mmnz;
        tables::pqtmem(tm, err);
        return;
    }
    // 7. The memory report of the sizes.
    const auto& mnz = linear::pqmnz();
    // Read back from the shared sizes, which serves both branches; the second and third sizes are
    // local to the simulating one.
    tm.mmnz = mnz.mmnz;
    tm.mmnz1 = mnz.mmnz1;
    tm.mmnz2 = mnz.mmnz2;
    tables::pqtmem(tm, err);
    if (err.isError()) return;
    // 8. A memory probe after the allocation.
    if (services::pqdebg()(kDebugMemoryProbes) != 0) {
        float mb = 0.0f;
        services::zvhmem("after preliminary allocation of MMNZ,MMNZ1 (USOEBC case)", mb, err);
        if (err.isError()) return;
    }
    // 9. The pass's first attempt.
    blocks::nwnz()(3) = 1;
}

}  // namespace driver
