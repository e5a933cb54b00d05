// The LU part of an LU file: round trips in both write types, with MA48
// and MA28 factors, scaled and unscaled, after which the solve gives the
// same bits; damaged files end in a user error; a failed write leaves no
// file.
#include "linear/lufile.hpp"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/environment.hpp"
#include "closure/saveclosure.hpp"
#include "command/install.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "linear/ma28.hpp"
#include "linear/pqmnz.hpp"
#include "linear/tests/support/passes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace linear {
namespace {

using testing::rhsFor;
using testing::Triplets;

Triplets system12()
{
    Triplets t;
    t.m = t.n = 12;
    for (std::int32_t j = 1; j <= 12; ++j) {
        t.add(j, j, 3.0f + 0.1f * static_cast<float>(j));
        if (j > 1) t.add(j - 1, j, 0.4f);
        if (j + 2 <= 12) t.add(j + 2, j, -0.7f);
    }
    t.add(12, 1, 0.5f);   // one cycle: a block that is not triangular
    t.add(1, 12, 0.25f);
    return t;
}

class LuFileTest : public testing::PassFixture {
protected:
    // Pass 1 of a one-pass run, its solution kept.
    void factorise(bool use48, bool scale)
    {
        t = system12();
        startPasses(t.n, 40 * t.ne() + 200, use48);
        PqsimArgs a = args(1, 1);
        a.use48 = use48;
        a.scaleq = scale;
        b = rhsFor(t.n, 11);
        ASSERT_OK(runPass(t, b, a));
        x = solution();
        place = record().place;
        lunz = record().lunz;
    }
    // An LU file: the closure part, then the LU part.
    int openLu(const std::string& path, const std::string& form)
    {
        services::zvbas1().programenvfilewritetype = form;
        const int unit = harray::testing::openUnit(path, true, form == "ha");
        EXPECT_NE(unit, 0);
        const std::vector<std::string> names{services::padded("x", 15)};
        const std::vector<std::int32_t> comps{1}, exo{0}, endo{1}, list{};
        closure::StoredClosure c;
        c.model = "test";
        c.identifier = "lu file test";
        c.count = 1;
        c.names = names;
        c.components = comps;
        c.exo = exo;
        c.endo = endo;
        services::ErrMsg err;
        closure::writeEnvironment(unit, true, "LU file of a test", c, err);
        EXPECT_OK(err);
        return unit;
    }
    XqwluArgs writeArgs(int unit) const
    {
        XqwluArgs w;
        w.unit = unit;
        w.use48 = place.use48;
        w.u = 0.1f;
        w.n = t.n;
        w.idisp = place.use48 ? std::array<std::int32_t, 2>{0, lunz} : ma28blocks().idisp;
        w.scaled = place.scaleq;
        const tables::Hsinc5& h = tables::hsinc5();
        w.rscal = {h.rscal.data(), static_cast<std::size_t>(t.n)};
        w.cscal = {h.cscal.data(), static_cast<std::size_t>(t.n)};
        return w;
    }
    // Spoils the factor area (below the kept copy of MA28), the pivot store
    // and the scale factors.
    void spoil()
    {
        Pqmnz& z = pqmnz();
        const std::int32_t top = place.use48 ? z.mmnz48 : place.lhscst - 1;
        for (std::int32_t k = 1; k <= top; ++k) {
            z.eqcoef(k) = -9.0f;
            z.eqrow(k) = -9;
            z.eqcol(k) = -9;
        }
        tables::Hsinc5& h = tables::hsinc5();
        h.ikeep1.fill(-9);
        h.rscal.fill(-9.0f);
        h.cscal.fill(-9.0f);
    }
    XqrluArgs readArgs(int unit) const
    {
        XqrluArgs r;
        r.unit = unit;
        r.n = t.n;
        r.lhsStart = place.use48 ? 1 : place.lhscst;
        r.nz = t.ne();
        return r;
    }
    // The factors spoilt in memory, read back from the LU file open on
    // unit: the sizes, the solver and the scaling as saved, and the solve
    // gives the bits of the first.
    void readsBackAlike(int unit, bool use48, bool scale)
    {
        spoil();
        services::ErrMsg err;
        bool luse48 = !use48;
        std::int32_t size = -1;
        xqrnlu(unit, luse48, size, err);
        ASSERT_OK(err);
        EXPECT_EQ(luse48, use48);
        EXPECT_EQ(size, lunz);
        XqrluArgs r = readArgs(unit);
        xqrlu(r, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(r.luse48, use48);
        EXPECT_EQ(r.scaled, scale);
        EXPECT_EQ(r.idisp[1], lunz);
        EXPECT_TRUE(terminalHas("  (Old LU decomposition read.)"));
        const std::vector<float> again = resolve();
        ASSERT_EQ(again.size(), x.size());
        EXPECT_EQ(std::memcmp(again.data(), x.data(), x.size() * sizeof(float)), 0);
    }
    std::vector<float> resolve()
    {
        tables::Hsinc5& h = tables::hsinc5();
        for (std::int32_t i = 1; i <= t.n; ++i) h.cumcol(i, 1) = b[static_cast<std::size_t>(i - 1)];
        Ma48Cntl cntl;
        Ma48Icntl icntl;
        Ma48Info info;
        ma48i(cntl, icntl);
        FactorPlace f = place;
        f.cntl = &cntl;
        f.icntl = &icntl;
        f.info = &info;
        services::ErrMsg err;
        solveWithFactors(f, err);
        EXPECT_OK(err);
        return solution();
    }

    Triplets t;
    std::vector<float> b, x;
    FactorPlace place;
    std::int32_t lunz = 0;
};

TEST_F(LuFileTest, RoundTripsGiveTheSameSolution)
{
    for (const char* form : {"ha", "4b"})
        for (bool use48 : {true, false})
            for (bool scale : {false, true}) {
                SCOPED_TRACE(std::string(form) + (use48 ? " MA48" : " MA28") + (scale ? " scaled" : ""));
                freshRun();
                factorise(use48, scale);
                const std::string path = tempPath(std::string("t") + form + (use48 ? "48" : "28") + (scale ? "s" : "") + ".lu4");
                int unit = openLu(path, form);
                services::ErrMsg err;
                xqwlu(writeArgs(unit), err);
                ASSERT_OK(err);
                harray::testing::closeUnit(unit);
                // ZV_WRITE_FUZZ_SEEDS=<dir>: the files become seeds of the
                // LU-file fuzz target.
                if (const char* seeds = std::getenv("ZV_WRITE_FUZZ_SEEDS"))
                    std::filesystem::copy_file(path, std::string(seeds) + "/" + std::filesystem::path(path).filename().string(),
                                               std::filesystem::copy_options::overwrite_existing);
                unit = harray::testing::openUnit(path, false, std::string(form) == "ha");
                readsBackAlike(unit, use48, scale);
                ASSERT_FALSE(HasFatalFailure());
                // A left-hand side of another size does not fit MA48 factors.
                if (use48) {
                    XqrluArgs r = readArgs(unit);
                    r.nz = t.ne() + 1;
                    xqrlu(r, err);
                    EXPECT_EQ(err.trimmed(), "E-LHSNZ mismatch on LU file");
                    EXPECT_TRUE(terminalHas("   current number of LHS nonzeros."));
                }
                harray::testing::closeUnit(unit);
            }
}

// Each index field of a saved decomposition spoilt in turn: a user error
// naming the file, never an index taken from it.
TEST_F(LuFileTest, DamagedFilesAreRefused)
{
    struct Case {
        const char* name;
        bool use48;
        std::function<void(std::int32_t n, std::int32_t lunz)> spoilIt;
    };
    auto K = [](std::int32_t i) -> std::int32_t& { return tables::hsinc5().ikeep1(i); };
    auto R = [](std::int32_t k) -> std::int32_t& { return pqmnz().eqrow(k); };
    auto C = [](std::int32_t k) -> std::int32_t& { return pqmnz().eqcol(k); };
    const std::vector<Case> cases = {
        {"RowOrderNotAPermutation", true, [&](std::int32_t, std::int32_t) { K(1) = K(2); }},
        {"ColumnOrderOutOfRange", true, [&](std::int32_t n, std::int32_t) { K(n + 1) = n + 5; }},
        {"TooManyBlocks", true, [&](std::int32_t n, std::int32_t) { K(6 * n + 5) = 2; }},
        {"BlockWithoutRows", true, [&](std::int32_t n, std::int32_t) { K(6 * n + 3) = 0; }},
        {"ColumnPointersOutOfOrder", true, [&](std::int32_t n, std::int32_t) { std::swap(K(4 * n + 2), K(4 * n + 3)); }},
        {"StoredEntriesBeyondTheFactors", true, [&](std::int32_t n, std::int32_t lunz) { K(6 * n + 2) = lunz + 5; }},
        {"RowOutsideItsBlock", true, [&](std::int32_t, std::int32_t) { R(1) = 100; }},
        {"Ma28RowOrderDuplicated", false, [&](std::int32_t n, std::int32_t) { K(n + 1) = K(n + 2); }},
        {"Ma28ColumnOrderOutOfRange", false, [&](std::int32_t n, std::int32_t) { K(2 * n + 1) = 0; }},
        {"Ma28NegativeRowLength", false, [&](std::int32_t, std::int32_t) { K(1) = -1; }},
        {"Ma28RowLengthsExceedTheFactors", false, [&](std::int32_t, std::int32_t lunz) { K(1) = lunz + 1; }},
        {"Ma28ColumnIndexOutOfRange", false, [&](std::int32_t n, std::int32_t) { C(1) = n + 1; }},
    };
    for (const char* form : {"ha", "4b"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form) + " " + c.name);
            freshRun();
            factorise(c.use48, false);
            const std::string path = tempPath(std::string(c.name) + form + ".lu4");
            int unit = openLu(path, form);
            c.spoilIt(t.n, lunz);
            services::ErrMsg err;
            XqwluArgs w = writeArgs(unit);
            // The writer checks the block count itself: the file gets it
            // spoilt after the write.
            xqwlu(w, err);
            ASSERT_OK(err);
            harray::testing::closeUnit(unit);
            // ZV_WRITE_FUZZ_REGRESSIONS=<dir>: files that steered indices
            // before the reader checked them.
            if (const char* dir = std::getenv("ZV_WRITE_FUZZ_REGRESSIONS"))
                std::filesystem::copy_file(path, std::string(dir) + "/" + std::filesystem::path(path).filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
            unit = harray::testing::openUnit(path, false, std::string(form) == "ha");
            clearOutput();
            XqrluArgs r = readArgs(unit);
            xqrlu(r, err);
            EXPECT_EQ(err.trimmed(), "E-LU file is damaged or not an LU file");
            // Long paths wrap: the line names the file from its start.
            EXPECT_TRUE(terminalHas(" Cannot use the LU file '")) << terminalText();
            EXPECT_FALSE(terminalHas("INTERNAL")) << terminalText();
            harray::testing::closeUnit(unit);
        }
}

// Too many factors for the arrays: refused before anything is written, and
// the file is gone.
TEST_F(LuFileTest, FailedWriteLeavesNoFile)
{
    factorise(true, false);
    const std::string path = tempPath("short.lu4");
    const int unit = openLu(path, "ha");
    XqwluArgs w = writeArgs(unit);
    w.idisp[1] = pqmnz().mmnz48 + 1;
    services::ErrMsg err;
    xqwlu(w, err);
    EXPECT_EQ(err.trimmed(), "E-LUNZ,DimA,DimIRN error");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The whole file as a run makes it: the closure part written by saving the
// closure (asked at the terminal), left open for the solver, then the LU
// part; read back, the solve gives the same bits, in both forms, with either
// solver, scaled or not.
TEST_F(LuFileTest, ClosureSavedThenDecompositionRoundTrips)
{
    for (const char* form : {"ha", "4b"})
        for (bool use48 : {true, false})
            for (bool scale : {false, true}) {
                const std::string name = std::string("saved") + form + (use48 ? "48" : "28") + (scale ? "s" : "");
                SCOPED_TRACE(name);
                freshRun();
                enterTempDir();
                factorise(use48, scale);
                services::zvbas1().programenvfilewritetype = form;
                services::zvscmf(0);
                services::ErrMsg err;
                int unit = 0;
                services::zvuni2("new", unit, std::string_view("SAVEUN"), err);
                ASSERT_OK(err);
                const std::vector<std::string> names{services::padded("x", 15)};
                const std::vector<std::int32_t> comps{1}, exo{0}, endo{1}, list{1};
                closure::SaveRequest rq;
                rq.unit = unit;
                rq.creationText = "tester";
                rq.closure = {"test", 1, "lu file test", 1, names, comps, exo, endo, 0, {}, 1, list};
                typeLines({"l", name});
                command::install();
                closure::xqesv(rq, err);
                services::setCommandFileServices({});
                ASSERT_OK(err) << terminalText();
                ASSERT_EQ(blocks::pqlg1()(blocks::lg1::kNewLuOpen), 1);
                unit = blocks::pqun1()(blocks::un1::kNewLu);
                xqwlu(writeArgs(unit), err);
                ASSERT_OK(err);
                services::clseq(unit, "keep", err);
                ASSERT_OK(err);
                // The run's end gives the file its name.
                const std::string path = tempPath(name + ".lu4");
                EXPECT_FALSE(std::filesystem::exists(path));
                std::string failed;
                services::IoStatus st;
                ASSERT_TRUE(services::settleStagedFiles(false, failed, st)) << failed;
                ASSERT_TRUE(std::filesystem::exists(path));
                unit = harray::testing::openUnit(path, false, std::string(form) == "ha");
                readsBackAlike(unit, use48, scale);
                harray::testing::closeUnit(unit);
            }
}

// A write that fails part way (the file-size limit of the process reached
// after the closure part, so that the record layer's write of the factors
// fails): the error is reported and the file is gone.
TEST_F(LuFileTest, WriteFailingPartWayLeavesNoFile)
{
    for (const char* form : {"ha", "4b"}) {
        SCOPED_TRACE(form);
        freshRun();
        factorise(true, false);
        const std::string path = tempPath(std::string("full") + form + ".lu4");
        const int unit = openLu(path, form);
        // Whatever the unit holds back is on disk before the limit is set.
        services::IoStatus st;
        ASSERT_TRUE(services::unitFile(unit)->flush(st));
        const auto closureBytes = static_cast<rlim_t>(std::filesystem::file_size(path));
        struct sigaction ignore{}, before{};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = closureBytes + 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        services::ErrMsg err;
        xqwlu(writeArgs(unit), err);
        setrlimit(RLIMIT_FSIZE, &old);
        sigaction(SIGXFSZ, &before, nullptr);
        EXPECT_TRUE(err.startsWith("E-WRITE ERROR")) << err.trimmed();
        EXPECT_FALSE(std::filesystem::exists(path)) << err.trimmed();
    }
}

TEST_F(LuFileTest, UnknownActionAndPivotsOfMa48)
{
    factorise(true, false);
    const std::string path = tempPath("p.lu4");
    int unit = openLu(path, "4b");
    services::ErrMsg err;
    xqwlu(writeArgs(unit), err);
    ASSERT_OK(err);
    XqrluArgs r = readArgs(unit);
    r.action = "piv";
    xqrlu(r, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected action: piv");
    r.action = "pivot";
    err.clear();
    xqrlu(r, err);
    EXPECT_EQ(err.trimmed(), "E-cannot read pivots from MA48 LU file");
}

// The first pass of one run saves an LU file; the first pass of the next
// takes its decomposition from it and solves the same system alike; a run
// with the other solver is told to change it.
TEST_F(LuFileTest, SavedByOneRunUsedByTheNext)
{
    for (const char* form : {"ha", "4b"})
        for (bool use48 : {true, false})
            for (bool scale : {false, true}) {
                SCOPED_TRACE(std::string(form) + (use48 ? " MA48" : " MA28") + (scale ? " scaled" : ""));
                freshRun();
                t = system12();
                startPasses(t.n, 40 * t.ne() + 200, use48);
                const std::string path = tempPath(std::string("run") + form + (use48 ? "48" : "28") + (scale ? "s" : "") + ".lu4");
                const int save = openLu(path, form);
                blocks::pqun1()(blocks::un1::kNewLu) = save;
                blocks::pqlg1()(blocks::lg1::kNewLuOpen) = 1;
                PqsimArgs a = args(1, 1);
                a.use48 = use48;
                a.scaleq = scale;
                b = rhsFor(t.n, 11);
                ASSERT_OK(runPass(t, b, a));
                EXPECT_TRUE(terminalHas(" New LU file is"));
                EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kNewLuOpen), 0);
                const std::vector<float> first = solution();

                for (bool sameSolver : {true, false}) {
                    freshRun();
                    startPasses(t.n, 40 * t.ne() + 200, use48);
                    services::zvbas1().programenvfilewritetype = form;
                    const int use = harray::testing::openUnit(path, false, std::string(form) == "ha");
                    blocks::pqun1()(kLuInUseUnitWord) = use;
                    blocks::pqlg1()(16) = 1;
                    blocks::pqpf1()(17) = 1;
                    equationsFile(t);
                    PqsimArgs again = args(1, 1);
                    again.use48 = sameSolver ? use48 : !use48;
                    again.scaleq = false;   // taken from the file
                    const services::ErrMsg err = runPass(t, b, again);
                    if (!sameSolver) {
                        EXPECT_EQ(err.trimmed(), use48 ? "E-LU from MA48 but asked to use MA28"
                                                       : "E-LU from MA28 but asked to use MA48");
                        harray::testing::closeUnit(use);
                        continue;
                    }
                    ASSERT_OK(err);
                    EXPECT_EQ(again.scaleq, scale);
                    EXPECT_FALSE(record().freshAnalysis);
                    EXPECT_TRUE(pqsimState().usedlu);
                    EXPECT_EQ(solution(), first);
                }
            }
}

}  // namespace
}  // namespace linear
