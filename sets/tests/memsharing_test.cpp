#include "sets/memsharing.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "blocks/pqmemwf.hpp"
#include "services/core/bytes.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"

namespace {

using services::ErrMsg;
using namespace tables;
using namespace sets;
using Bytes = std::vector<char>;

// The records of an unlabelled chunked-vector file: records still to come,
// total count, count in the record.
struct Record {
    std::int32_t toCome, total, count;
    bool operator==(const Record&) const = default;
};

Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<Record> records(const Bytes& b)
{
    auto word = [&](std::size_t p) {
        return services::getInt32(std::as_bytes(std::span<const char>(b.data() + p, 4)), 0);
    };
    std::vector<Record> out;
    std::size_t p = 0;
    while (p + 4 <= b.size()) {
        const auto len = static_cast<std::size_t>(word(p));
        out.push_back({word(p + 4), word(p + 8), word(p + 12)});
        p += len + 8;
    }
    return out;
}

Bytes golden(const std::string& name, const Bytes& produced)
{
    const std::string path = std::string(ZV_TEST_DATA_DIR) + "/" + name;
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) {
        std::ofstream out(path, std::ios::binary);
        out.write(produced.data(), static_cast<std::streamsize>(produced.size()));
    }
    return fileBytes(path);
}

class MemSharingTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }

    // Opens the work file of a group and sets its use switch.
    int open(const std::string& name, std::int32_t& unit, std::int32_t& use)
    {
        paths_[name] = tempPath(name);
        unit = attachFile(paths_[name], services::FileStatus::Replace, services::FileAction::ReadWrite,
                          services::FileForm::Unformatted);
        use = 1;
        return unit;
    }
    Bytes contents(const std::string& name, int unit)
    {
        services::IoStatus st;
        (void)services::unitFile(unit)->flush(st);
        return fileBytes(paths_[name]);
    }

    blocks::Pqmemwf& w = blocks::pqmemwf();
    Hsinc5& h = hsinc5();
    std::map<std::string, std::string> paths_;
};

TEST_F(MemSharingTest, MultiStepSolutionsRoundTripAndSingleVectors)
{
    const int u = open("mstsol.wk", w.mstsolwkun, w.usemstsolwk);
    h.mmsbt = 0;
    h.nsubto = 0;
    h.dmstsl = 3;
    h.tbcol = 4;
    ErrMsg err;
    all_mstsol(5, err);
    for (std::int32_t k = 1; k <= 3; ++k)
        for (std::int32_t i = 1; i <= 5; ++i) h.mstsol(i, 1, k) = static_cast<float>(10 * k + i);
    h.mbncol = 5;
    pqwdmstsol(4, true, err);   // debug: the whole array printed first
    EXPECT_TRUE(terminalHas("31.000000       32.000000")) << terminalText();   // DMSTSL x TBCOL x (MMSBT + 1) values
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.dim1Mstsol, 1);
    EXPECT_EQ(h.mstsol.size(), 3);
    const Bytes file = contents("mstsol.wk", u);
    EXPECT_EQ(records(file), (std::vector<Record>{{1, 4, 4}, {1, 4, 4}, {1, 4, 4}}));
    EXPECT_EQ(file, golden("layout_mstsol.bin", file));

    std::vector<float> work(4);
    readpartmstsol(1, 2, work, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(work, (std::vector<float>{21, 22, 23, 24}));

    // Refused before any I/O: the file is not rewound or read.
    w.mstsolwkun = 0;
    readpartmstsol(2, 1, work, err);   // column NSUBTO + 2
    EXPECT_EQ(err.trimmed(), "E-ThisSubto or ThisMSTSL out of expected range");
    err.clear();
    std::vector<float> small(3);
    readpartmstsol(1, 1, small, err);
    EXPECT_EQ(err.trimmed(), "E-DimWorkArray is too small");
    w.mstsolwkun = u;

    err.clear();
    std::int32_t count = 0;
    pqarmstsol(true, count, false, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(count, 4);
    EXPECT_EQ(h.mstsol.extent(1), 5);
    EXPECT_EQ(h.mstsol(4, 1, 3), 34.0f);
    EXPECT_EQ(h.mstsol(5, 1, 3), 0.0f);   // past TBCOL: not on the file

    // Out again, then in without reading: full size, all zero.
    pqwdmstsol(4, false, err);
    pqarmstsol(false, count, false, err);
    EXPECT_EQ(h.mstsol.size(), 15);
    EXPECT_TRUE(std::all_of(h.mstsol.begin(), h.mstsol.end(), [](float v) { return v == 0.0f; }));

    // From memory when the group is not shared.
    w.usemstsolwk = 0;
    h.mstsol(2, 1, 3) = 7.0f;
    readpartmstsol(1, 3, work, err);
    EXPECT_EQ(work[1], 7.0f);
}

TEST_F(MemSharingTest, SingleVectorsBehindVectorsOfSeveralRecords)
{
    // Result columns outside, calculations inside; each vector in two
    // records, so the vectors passed over are stepped past record by record.
    open("mstsol.wk", w.mstsolwkun, w.usemstsolwk);
    h.mmsbt = 1;
    h.nsubto = 1;
    h.dmstsl = 2;
    h.tbcol = 9000;
    h.mbncol = 9000;
    ErrMsg err;
    all_mstsol(9000, err);
    for (std::int32_t j = 1; j <= 2; ++j)
        for (std::int32_t k = 1; k <= 2; ++k)
            for (std::int32_t i = 1; i <= 9000; ++i) h.mstsol(i, j, k) = static_cast<float>(100000 * j + 10000 * k + i);
    pqwdmstsol(9000, false, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    std::vector<float> work(9000);
    for (const auto& [j, k] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}, std::pair{2, 2}}) {
        readpartmstsol(j, k, work, err);
        ASSERT_TRUE(err.blank()) << err.trimmed();
        EXPECT_EQ(work[0], static_cast<float>(100000 * j + 10000 * k + 1));
        EXPECT_EQ(work[8999], static_cast<float>(100000 * j + 10000 * k + 9000));
    }
}

TEST_F(MemSharingTest, SolutionArraysEulerAndGragg)
{
    const int u = open("sol1.wk", w.sol1wkun, w.usesol1wk);
    h.mmsbt = 1;
    h.tbcol = 9000;
    ErrMsg err;
    allbnc(9001, err);
    all_sol1(h.mbncol, err);
    all_lstsol(1, err);
    for (std::int32_t i = 1; i <= 9000; ++i) {
        h.fulsol(i) = static_cast<float>(i);
        h.cpmsol(i) = static_cast<float>(-i);
    }
    pqwdsol1(9000, "euler ", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_FALSE(h.fulsol.allocated());
    EXPECT_EQ(h.lstsol.size(), 2);   // not touched for Euler
    // Two vectors, each as records of 7997 and 1003 values.
    EXPECT_EQ(records(contents("sol1.wk", u)),
              (std::vector<Record>{{2, 9000, 7997}, {1, 9000, 1003}, {2, 9000, 7997}, {1, 9000, 1003}}));
    std::int32_t count = 0;
    pqarsol1(true, count, "euler ", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(count, 9000);
    EXPECT_EQ(h.fulsol(8000), 8000.0f);
    EXPECT_EQ(h.cpmsol(9000), -9000.0f);

    // Gragg: LSTSOL's two result columns follow.
    h.tbcol = 3;
    dall_lstsol(err);
    all_lstsol(h.mbncol, err);
    h.lstsol(3, 2) = 5.5f;
    pqwdsol1(3, "gragg ", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.dim1Lstsol, 1);
    EXPECT_EQ(h.lstsol(1, 1), -167.123f);
    const Bytes file = contents("sol1.wk", u);
    EXPECT_EQ(records(file), (std::vector<Record>{{1, 3, 3}, {1, 3, 3}, {1, 3, 3}, {1, 3, 3}}));
    EXPECT_EQ(file, golden("layout_sol1.bin", file));
    pqarsol1(true, count, "gragg ", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.lstsol(3, 2), 5.5f);
    EXPECT_EQ(h.lstsol(4, 2), -167.123f);
}

TEST_F(MemSharingTest, StatisticsAndAccuracyTexts)
{
    const int mu = open("mv.wk", w.mvwkun, w.usemvwk);
    const int fu = open("fga.wk", w.fgawkun, w.usefgawk);
    h.tnummv = 3;
    ErrMsg err;
    allmv(3, err);
    h.mvmaxp(1) = 1.5f;
    h.mvmeac(3) = 2.5f;
    h.mvsint(2) = 7;
    h.mvxtpc(3) = 'b';
    pqwdmv(err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_FALSE(h.mvmaxp.allocated());
    const Bytes mv = contents("mv.wk", mu);
    EXPECT_EQ(mv, golden("layout_mv.bin", mv));
    h.tnummv = 0;
    pqarmv(false, err);
    EXPECT_EQ(h.dimmv, 1);
    h.tnummv = 3;
    pqarmv(true, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.mvmaxp(1), 1.5f);
    EXPECT_EQ(h.mvmeac(3), 2.5f);
    EXPECT_EQ(h.mvsint(2), 7);
    EXPECT_EQ(h.mvxtpc(3), 'b');
    EXPECT_EQ(h.mvxtpc(1), ' ');

    h.tvnfga = 2;
    allfga(2, err);
    h.vnfga(1) = "  6 OK";
    h.vnfga(2) = "  2 CH";
    pqwfga(err);
    dalfga(err);
    const Bytes fga = contents("fga.wk", fu);
    EXPECT_EQ(fga, golden("layout_fga.bin", fga));
    h.tvnfga = 0;
    pqarfga(false, err);
    EXPECT_EQ(h.dvnfga, 1);
    h.tvnfga = 2;
    pqarfga(true, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.vnfga(2), "  2 CH");
}

class SimWorkTest : public MemSharingTest {
protected:
    void SetUp() override
    {
        MemSharingTest::SetUp();
        unit = open("sim.wk", w.simwkun, w.usesimwk);
        h.tbcol = 3;
        ErrMsg err;
        allmnc(4, err);
        allbnc(4, err);
        alllva(2, true, err);
        h.tlval = 2;
        for (std::int32_t i = 1; i <= 2; ++i) {
            h.prelev(i) = static_cast<float>(i);
            h.pstlev(i) = static_cast<float>(10 + i);
        }
        for (std::int32_t i = 1; i <= 3; ++i) {
            h.endsol(i) = static_cast<float>(100 + i);
            h.pndsol(i) = static_cast<float>(200 + i);
            h.lhsmap(i) = i + 1;
            h.cpfsol(i) = 0.5f * static_cast<float>(i);
        }
        h.cpxnap(2) = 'x';
        h.cpshap(3) = 's';
        EXPECT_TRUE(err.blank()) << err.trimmed();
    }
    int unit = 0;
};

TEST_F(SimWorkTest, RoundTripAndLayout)
{
    ErrMsg err;
    pqwdsimwk(3, true, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.prelev.size(), 1);
    EXPECT_FALSE(h.endsol.allocated());
    EXPECT_FALSE(h.lhsmap.allocated());
    EXPECT_TRUE(h.colptr.allocated());   // COLPTR and SHENV stay
    EXPECT_TRUE(h.shenv.allocated());
    const Bytes file = contents("sim.wk", unit);
    EXPECT_EQ(records(file), (std::vector<Record>{{1, 2, 2}, {1, 2, 2}, {1, 2, 2}, {1, 2, 2}, {1, 3, 3}, {1, 3, 3},
                                                  {1, 3, 3}, {1, 3, 3}, {1, 3, 3}, {1, 3, 3}}));
    EXPECT_EQ(file, golden("layout_simwk.bin", file));
    pqarsimwk(3, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.pstlev(2), 12.0f);
    EXPECT_EQ(h.pndsol(3), 203.0f);
    EXPECT_EQ(h.lhsmap(3), 4);
    EXPECT_EQ(h.cpfsol(2), 1.0f);
    EXPECT_EQ(h.cpxnap(2), 'x');
    EXPECT_EQ(h.cpshap(3), 's');
    EXPECT_EQ(h.xshock.size(), 4);   // back, unset
}

TEST_F(SimWorkTest, WithoutLevelsTheFileStartsWithEndsolEvenAfterACopyWithLevels)
{
    ErrMsg err;
    pqwdsimwk(3, true, err);
    pqarsimwk(3, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    // The next copy has no levels; it must replace the first from the start.
    h.tlval = 0;
    h.endsol(1) = -1.0f;
    pqwdsimwk(3, true, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    const std::vector<Record> recs = records(contents("sim.wk", unit));
    EXPECT_EQ(recs.front(), (Record{1, 3, 3}));
    pqarsimwk(3, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(h.endsol(1), -1.0f);
    EXPECT_EQ(h.prelev.size(), 1);   // one entry each
}

TEST_F(SimWorkTest, CountChecksAndAGroupNotMovedOut)
{
    ErrMsg err;
    pqwdsimwk(3, true, err);
    allbnc(4, err);   // brought back by hand: the group is not moved out
    pqarsimwk(3, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("PQARSIMWK")) << terminalText();

    dallbnc(err);
    err.clear();
    h.tlval = 3;
    pqarsimwk(3, err);
    EXPECT_EQ(err.trimmed(), "E-NHERE,TLVAL problem");

    const struct {
        std::int32_t tlval, tbcol, ncol;
        const char* error;
    } cases[] = {{2, 4, 3, "E-NHERE,TBCOL problem"}, {2, 3, 2, "E-NHERE,TOTCOL problem"}};
    for (const auto& c : cases) {
        dallbnc(err);
        freeColumnWork();
        err.clear();
        h.tlval = c.tlval;
        h.tbcol = c.tbcol;
        pqarsimwk(c.ncol, err);
        EXPECT_EQ(err.trimmed(), c.error);
        h.tbcol = 3;
    }

    // Without write the group is only dropped.
    err.clear();
    w.simwkun = 0;   // no file touched
    pqwdsimwk(3, false, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_FALSE(h.endsol.allocated());
}

}  // namespace

namespace {

TEST_F(MemSharingTest, MemoryThatCannotBeHadOnTheWayBackIn)
{
    open("mstsol.wk", w.mstsolwkun, w.usemstsolwk);
    open("sol1.wk", w.sol1wkun, w.usesol1wk);
    open("mv.wk", w.mvwkun, w.usemvwk);
    h.tbcol = 2;
    h.tnummv = 2;
    ErrMsg err;
    allbnc(3, err);
    all_mstsol(3, err);
    all_sol1(3, err);
    allmv(2, err);
    pqwdmstsol(2, false, err);
    pqwdsol1(2, "euler ", err);
    pqwdmv(err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    const struct {
        const char* trace;
        void (*call)(ErrMsg&);
    } cases[] = {
        {"PQARMSTSOL", [](ErrMsg& e) { std::int32_t c = 0; pqarmstsol(true, c, false, e); }},
        {"PQARSOL1", [](ErrMsg& e) { std::int32_t c = 0; pqarsol1(true, c, "euler ", e); }},
        {"PQARMV", [](ErrMsg& e) { pqarmv(true, e); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        clearOutput();
        ErrMsg e;
        {
            services::FailAllocations fail(1);
            c.call(e);
        }
        EXPECT_EQ(e.trimmed(), "E-Insufficient memory");
        EXPECT_TRUE(terminalHas(c.trace)) << terminalText();
    }
}

// Memory that cannot be had while a group is read back, its arrays or the
// buffer of a record on the way, is the lack of memory it is: never a read
// error, which would tell the user that the work file is damaged.
TEST_F(MemSharingTest, MemoryThatCannotBeHadWhileReadingBackIsNoReadError)
{
    open("mstsol.wk", w.mstsolwkun, w.usemstsolwk);
    open("sol1.wk", w.sol1wkun, w.usesol1wk);
    open("mv.wk", w.mvwkun, w.usemvwk);
    open("fga.wk", w.fgawkun, w.usefgawk);
    h.tbcol = 2;
    h.tnummv = 2;
    h.tvnfga = 2;
    ErrMsg err;
    allbnc(3, err);
    all_mstsol(3, err);
    all_sol1(3, err);
    allmv(2, err);
    allfga(2, err);
    pqwdmstsol(2, false, err);
    pqwdsol1(2, "euler ", err);
    pqwdmv(err);
    pqwfga(err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    const struct {
        const char* trace;
        void (*call)(ErrMsg&);
    } cases[] = {
        {"PQARMSTSOL", [](ErrMsg& e) { std::int32_t c = 0; pqarmstsol(true, c, false, e); }},
        {"PQARSOL1", [](ErrMsg& e) { std::int32_t c = 0; pqarsol1(true, c, "euler ", e); }},
        {"PQARMV", [](ErrMsg& e) { pqarmv(true, e); }},
        {"PQARFGA", [](ErrMsg& e) { pqarfga(true, e); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        // Each call reads its group from the start of its file, so every
        // run of the sweep finds the copy written above.
        const auto made = services::testing::sweepAllocationFailures([] {}, [&] {
            ErrMsg e;
            c.call(e);
            return e;
        });
        EXPECT_GT(made, 1);
    }
}

}  // namespace
