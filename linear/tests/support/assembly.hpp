// A small hand-made pass for the equation-assembly tests: six columns of
// the condensed system with their letters, left-hand-side numbers and
// per-pass shocks, the right-hand-side arrays, the nonzero arrays and the
// E2K and EWK work files on units of their own.
#pragma once

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/generated.hpp"
#include "linear/nzfile.hpp"
#include "linear/pqmnz.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace linear::testing {

// Columns 1..6: "n", "n", "s", "x", "s", "n"; LHSMAP 1, 2, -, -, -, 3;
// XSHOCK of column 3 is 2 and of column 5 is 3 (calculation 2: 20, 30;
// calculation 3: 200, 300); subtotal 1 holds column 5 only.
class AssemblyTest : public services::testing::RunFixture {
protected:
    static constexpr std::int32_t kColumns = 6;
    static constexpr std::int32_t kRows = 10;

    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
        cx.e2kUnit = openWork("e2k");
        cx.ewkUnit = openWork("ewk");
        fresh();
    }

    // The column maps, shocks and right-hand sides of the class comment,
    // empty nonzero arrays of 100 entries, empty work files and a context
    // of the defaults: each case of a loop starts here.
    void fresh()
    {
        tables::Hsinc5& sim = tables::hsinc5();
        for (auto* a : {&sim.shenv}) a->deallocate();
        for (auto* a : {&sim.xshock, &sim.xshoc2, &sim.xshoc3, &sim.cumcol, &sim.mstsol, &sim.newterr}) a->deallocate();
        for (auto* a : {&sim.lhsmap, &sim.colptr}) a->deallocate();
        sim.mmncol = kColumns;
        sim.mmnrow = kRows;
        sim.mmsbt = 1;
        sim.nsubto = 1;
        sim.dim1Mstsol = kRows;
        sim.dmstsl = 3;
        ASSERT_TRUE(sim.shenv.allocate({kColumns, 2}, 'x'));
        ASSERT_TRUE(sim.lhsmap.allocate({kColumns}, 0));
        ASSERT_TRUE(sim.xshock.allocate({kColumns}, 0.0f));
        ASSERT_TRUE(sim.xshoc2.allocate({kColumns}, 0.0f));
        ASSERT_TRUE(sim.xshoc3.allocate({kColumns}, 0.0f));
        ASSERT_TRUE(sim.cumcol.allocate({kRows, 2}, 0.0f));
        ASSERT_TRUE(sim.mstsol.allocate({kRows, 2, 3}, 0.0f));
        ASSERT_TRUE(sim.newterr.allocate({kRows}, 0.0f));
        ASSERT_TRUE(sim.colptr.allocate({kColumns + 1}, 0));
        const std::string letters = "nnsxsn";
        for (std::int32_t c = 1; c <= kColumns; ++c) sim.shenv(c, 1) = letters[static_cast<std::size_t>(c - 1)];
        sim.shenv(5, 2) = 's';
        sim.lhsmap(1) = 1;
        sim.lhsmap(2) = 2;
        sim.lhsmap(6) = 3;
        sim.xshock(3) = 2.0f;
        sim.xshock(5) = 3.0f;
        sim.xshoc2(3) = 20.0f;
        sim.xshoc2(5) = 30.0f;
        sim.xshoc3(3) = 200.0f;
        sim.xshoc3(5) = 300.0f;
        arrays(100);
        for (int unit : {cx.e2kUnit, cx.ewkUnit}) {
            services::RecordFile* f = nzFile(unit);
            services::IoStatus st;
            ASSERT_TRUE(f != nullptr && f->rewind(st) && f->endfile(st));
        }
        cx.direct = true;
        cx.step = 1;
        cx.pass = 1;
        cx.calculations = 1;
        cx.kzc = false;
        cx.ndewk = false;
        cx.echo = false;
        cx.strhs = false;
        cx.strhnz = 0;
    }

    // Nonzero arrays of n entries each, emptied.
    void arrays(std::int32_t n)
    {
        services::ErrMsg err;
        Pqmnz& m = pqmnz();
        if (m.eqcoef.allocated())
            allmnz2("d", n, n, n, err);
        else
            allmnz2("p", n, n, n, err);
        ASSERT_FALSE(err.isError()) << err.text();
        m.eqnz = 0;
    }

    int openWork(const std::string& name)
    {
        return attachFile(tempPath(name), services::FileStatus::New, services::FileAction::ReadWrite,
                          services::FileForm::Unformatted);
    }

    // Every record on a work file, from its start.
    static std::vector<NzRecord> records(int unit)
    {
        std::vector<NzRecord> out;
        services::RecordFile* f = nzFile(unit);
        services::IoStatus st;
        EXPECT_TRUE(f != nullptr && f->rewind(st));
        NzRecord r;
        int code = 0;
        while (f != nullptr && readNz(*f, r, code) == NzRead::Ok) out.push_back(r);
        return out;
    }

    // The nonzeros held in the arrays, 1..EQNZ (or n).
    static std::vector<NzRecord> held(std::int32_t n = -1)
    {
        const Pqmnz& m = pqmnz();
        if (n < 0) n = m.eqnz;
        std::vector<NzRecord> out;
        for (std::int32_t k = 1; k <= n; ++k) out.push_back(NzRecord{m.eqcoef(k), m.eqrow(k), m.eqcol(k)});
        return out;
    }

    AssemblyContext cx;
};

}  // namespace linear::testing

namespace linear {

inline bool operator==(const NzRecord& a, const NzRecord& b)
{
    // Bit patterns, so that a NaN equals itself.
    return std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value) && a.row == b.row &&
           a.column == b.column;
}

inline void PrintTo(const NzRecord& r, std::ostream* os)
{
    *os << "(" << r.value << ", " << r.row << ", " << r.column << ")";
}

}  // namespace linear

