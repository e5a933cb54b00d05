/*
 * Checks the copies between model arrays and flat vectors in both directions, and the refusals
 * that must leave the target as it was. The fixture allocates the kit's arrays and numbers their
 * values in storage order, so an expected value is usually just a position. With caller "pq" the
 * values come from the model's own arrays; with "hs" they come from the shared stores, at the
 * start positions held in CSWKST, VCWKST and UCWKST. Set sizes and start positions are shared
 * tables, so a test that spoils one and goes on must put it back before its next step.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "modelaccess/copy.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "services/stop.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using services::FArray;

class CopyTest : public modelaccess::testing::ModelKitFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run before the storage is touched, and allocation has to come
        // before numbering, which writes into the arrays.
        ModelKitFixture::SetUp();
        storage.allocateAll();
        storage.numberAll();
    }
    // Gives n values rising by one, so each value tells its position: iota(14, 50) holds 50 to 63,
    // and 1-based position p holds 49 + p. A negative n would wrap in the cast to a huge size.
    static std::vector<float> iota(int n, float from = 1.0f)
    {
        std::vector<float> v(static_cast<std::size_t>(n));
        std::iota(v.begin(), v.end(), from);
        return v;
    }
};

TEST_F(CopyTest, ObjectsCopyInStorageOrderIntoTheirOwnVector)
{
    struct Case {
        const char* kind;
        std::int32_t number;
        std::int32_t updated;
        int values;   // count copied
        // Picks the vector that must receive the values; the other one must keep its filler in all
        // 30 cells.
        bool integer;
    };
    const Case cases[] = {
        {"cs", kit.scalar, 0, 1, false}, {"cs", kit.r3, 0, 24, false}, {"cs", kit.i3, 0, 18, true},
        {"cs", kit.map, 0, 3, true},     {"cs", kit.upd, 1, 6, false},  {"vc", kit.vb, 0, 6, false},
        {"vc", kit.vB, 0, 2, false},     {"vc", kit.vc, 0, 3, false},   {"cs", kit.empty, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Stored values start at 1, so -1 can only mean an untouched cell. Thirty cells leave room
        // after the largest object: 24 values from position 3 end at position 26, and an overrun
        // would show in the last four.
        std::vector<float> reals(30, -1.0f);
        std::vector<std::int32_t> ints(30, -1);
        ErrMsg err;
        // Start positions are 1-based, and differ between the two vectors so that a mix-up would
        // show. UPD's six reals go to reals[2] to reals[7] with the values 1 to 6, hence k - 1
        // below; integers start one cell later, hence k - 2.
        modelaccess::pqcuvtv("pq", c.kind, c.number, c.updated, reals, 3, ints, 4, err);
        ASSERT_OK(err);
        for (int k = 0; k < 30; ++k) {
            const bool realCopied = !c.integer && k >= 2 && k < 2 + c.values;
            const bool intCopied = c.integer && k >= 3 && k < 3 + c.values;
            EXPECT_EQ(reals[k], realCopied ? static_cast<float>(k - 1) : -1.0f) << c.kind << c.number << " at " << k;
            EXPECT_EQ(ints[k], intCopied ? k - 2 : -1) << c.kind << c.number << " at " << k;
        }
    }
}

TEST_F(CopyTest, TheUpdateArrayIsNotTheCoefficient)
{
    // The first subscript runs fastest, so (2, 1) is the second value and appears at index 1 of
    // both vectors; the coefficient must still show its own 2 there.
    storage.update(kit.upd)(2, 1) = 99.0f;
    std::vector<float> cur(6), upd(6);
    ErrMsg err;
    modelaccess::ssctri(kit.upd, cur, {}, err);
    modelaccess::ssctu(kit.upd, upd, err);
    ASSERT_OK(err);
    EXPECT_EQ(cur[1], 2.0f);
    EXPECT_EQ(upd[1], 99.0f);
}

TEST_F(CopyTest, CallerHsReadsTheLibraryStores)
{
    auto& m = tables::hsinc1();
    auto& rc = tables::hsinc4().rcmem;
    // Position i holds 100 + i, so the value copied out reveals which store position it was read
    // from.
    for (std::int64_t i = 1; i <= rc.size(); ++i) rc.flat(i) = static_cast<float>(100 + i);
    tables::simres0().simres.flat(m.vcwkst(kit.vb) + 1) = 7.5f;
    std::vector<float> reals(24);
    ErrMsg err;
    modelaccess::pqcuvtv("hs", "cs", kit.upd, 0, reals, 1, {}, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(reals[0], static_cast<float>(100 + m.cswkst(kit.upd)));
    modelaccess::pqcuvtv("hs", "vc", kit.vb, 0, reals, 1, {}, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(reals[1], 7.5f);

    // Post-simulation coefficients live in stores of their own.
    ErrMsg alloc;
    // These stores must be allocated before the values below are put into them.
    tables::allrcmps("p", 40, alloc);
    tables::allicmps("p", 40, alloc);
    ASSERT_OK(alloc);
    // The flag sends I2 to ICMEMPS instead of ICMEM, although the start position still comes from
    // CSWKST.
    m.cspostsim(kit.i2) = 'y';
    tables::psimmod2().rcmemps.flat(m.cswkst(kit.ps) + 1) = 4.5f;
    tables::psimmod2().icmemps.flat(m.cswkst(kit.i2) + 5) = 77;
    std::vector<std::int32_t> ints(6);
    // Both calls get both vectors, and the type of the coefficient decides which is filled.
    // Offsets 1 and 5 from the start positions are the second and sixth values, so they arrive at
    // reals[1] and ints[5].
    modelaccess::pqcuvtv("hs", "cs", kit.ps, 0, reals, 1, ints, 1, err);
    modelaccess::pqcuvtv("hs", "cs", kit.i2, 0, reals, 1, ints, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(reals[1], 4.5f);
    EXPECT_EQ(ints[5], 77);

    // A start position that puts the object past the store's end.
    m.cswkst(kit.r3) = tables::hsinc4().drcmem - 5;
    modelaccess::pqcuvtv("hs", "cs", kit.r3, 0, reals, 1, {}, 1, err);
    EXPECT_EQ(err.trimmed(), "E-Store too small for the object");
}

TEST_F(CopyTest, RefusedObjectsAndCallers)
{
    struct Case {
        const char* caller;
        const char* kind;
        std::int32_t number;
        std::int32_t updated;
        const char* message;
        // An empty string means that no particular terminal line is asked for; the trace line is
        // required in all cases.
        const char* line;
    };
    const std::int32_t numcs = tables::hsinc1().numcs;
    const Case cases[] = {
        {"pq", "cs", 0, 0, "E - csno out of range", ""},
        {"pq", "cs", numcs + 1, 0, "E - csno out of range", ""},
        {"pq", "vc", 99, 0, "E - vcno out of range", ""},
        {"pq", "vc", kit.vs, 0, "E-Variable not in condensed model", R"( Variable "VS" number 4 is not in condensed model)"},
        {"pq", "vc", kit.vo, 0, "E-Variable not in condensed model", ""},
        {"pq", "xx", 1, 0, "E - bad csvctp (cs/vc)", ""},
        {"ab", "cs", 1, 0, "E - caller should be pq or hs", ""},
        {"pq", "vc", kit.vc, 1, "E-Expect CS when are copying updated values", ""},
        {"pq", "cs", kit.r3, 1, "E-Invalid CSNO", R"(Coefficient is "R3" - not updated)"},
        {"pq", "cs", kit.ps, 1, "E-Invalid CSNO", ""},
    };
    for (const Case& c : cases) {
        // The trace line is the same for each case, so output left from the case before would
        // satisfy the check on its own.
        clearOutput();
        std::vector<float> reals(30, -1.0f);
        ErrMsg err;
        modelaccess::pqcuvtv(c.caller, c.kind, c.number, c.updated, reals, 1, {}, 1, err);
        EXPECT_EQ(err.trimmed(), c.message) << c.kind << c.number;
        if (*c.line) {
            EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        }
        EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: PQCUVTV)"));
        EXPECT_EQ(reals, std::vector<float>(30, -1.0f));
    }
    ErrMsg err;
    err.set("E - csno out of range");
    // Carries the refusal on into the stop routine: a number outside the table is an internal
    // error, which ends the program with exit code 4.
    EXPECT_EQ(expectExit([&] {
                  ErrMsg e;
                  std::vector<float> r(1);
                  modelaccess::pqcuvtv("pq", "cs", 0, 0, r, 1, {}, 1, e);
                  services::zvstop(e);
              }),
              4);
}

TEST_F(CopyTest, RoomIsTestedBeforeAnythingIsWritten)
{
    std::vector<float> reals(8, -1.0f);
    ErrMsg err;
    // Start 4 in a vector of eight leaves five cells, one short of UPD's six values.
    modelaccess::pqcuvtv("pq", "cs", kit.upd, 0, reals, 4, {}, 1, err);
    EXPECT_EQ(err.trimmed(), "E-DimOutArray is too small");
    EXPECT_TRUE(terminalHas("DimOutArray=8 and OutArrayStartPos=4"));
    EXPECT_TRUE(terminalHas(" So not enough room for array of size 6."));
    EXPECT_EQ(reals, std::vector<float>(8, -1.0f));

    std::vector<std::int32_t> ints(8, -1);
    ErrMsg e2;
    modelaccess::pqcuvtv("pq", "cs", kit.i2, 0, {}, 1, ints, 4, e2);
    EXPECT_EQ(e2.trimmed(), "E-DimOutArray is too small");
    EXPECT_EQ(ints, std::vector<std::int32_t>(8, -1));
    // The same with room to spare, and an empty object with no room at all.
    ErrMsg e3;
    // Start 3 leaves cells 3 to 8, just the six that I2 needs. The empty object after it needs no
    // cells, so even vectors of length 0 are accepted.
    modelaccess::pqcuvtv("pq", "cs", kit.i2, 0, {}, 1, ints, 3, e3);
    EXPECT_OK(e3);
    modelaccess::pqcuvtv("pq", "cs", kit.empty, 0, {}, 1, {}, 1, e3);
    EXPECT_OK(e3);
}

// Before: a coefficient without storage was read through a null address,
// and one whose set grew after allocation was read past its end.
TEST_F(CopyTest, StorageWithoutAllocationOrOfAnotherShapeIsAnInternalError)
{
    storage.releaseCoefficient(kit.r3);
    // Forty cells hold any of the objects used here, so lack of room cannot be the cause of the
    // refusals.
    std::vector<float> reals(40);
    ErrMsg err;
    modelaccess::pqcuvtv("pq", "cs", kit.r3, 0, reals, 1, {}, 1, err);
    EXPECT_EQ(err.trimmed(), "E-Model storage not allocated");
    EXPECT_TRUE(terminalHas(R"( Coefficient "R3" (number 2) has no storage.)"));

    // UPD's array was allocated as 3 x 2; with S3 at 4 its sets now ask for 4 x 2, and argument 1
    // is the one that differs.
    tables::hsinc5().ssz(kit.s3) = 4;   // grown after the arrays were allocated
    ErrMsg e2;
    modelaccess::pqcuvtv("pq", "cs", kit.upd, 0, reals, 1, {}, 1, e2);
    EXPECT_EQ(e2.trimmed(), "E-Storage shape differs from set sizes");
    EXPECT_TRUE(terminalHas(R"( Storage of "UPD" does not match the present sizes of its sets (argument 1).)"));

    ErrMsg e3;
    modelaccess::pqutca("pq", kit.upd, {}, e3);
    EXPECT_EQ(e3.trimmed(), "E-Storage shape differs from set sizes");
    // The size goes back first, so that the next refusal is about the released array and not about
    // its shape.
    tables::hsinc5().ssz(kit.s3) = 3;
    storage.releaseCoefficient(kit.upd);
    ErrMsg e4;
    modelaccess::pqutca("pq", kit.upd, {}, e4);
    EXPECT_EQ(e4.trimmed(), "E-Model storage not allocated");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: PQUTCA)"));
}

// A variable of one argument that the model holds as a 1 x n array (a
// leading dimension fixed at 1) is found in the slot of that rank and
// copied in the argument list's order; a leading extent other than 1 is
// no such storage.  Before, the lookup took only the slot of the
// argument count and stopped every run of such a model after its
// first solution ("has no storage").
TEST_F(CopyTest, ALeadingDimensionFixedAtOneIsTheArgumentListsArray)
{
    FArray<float>& v = storage.variable(kit.vc);
    v.deallocate();
    // VC has one argument, so a 1 x 3 array lies one rank above its argument count. Start 2 in the
    // input skips the 7, and 8, 9 and 10 go to (1, 1), (1, 2) and (1, 3).
    ASSERT_TRUE(v.allocate({1, 3}, 0.0f));
    const std::vector<float> in = {7.0f, 8.0f, 9.0f, 10.0f};
    ErrMsg err;
    modelaccess::pq1datcv("pq", "vc", kit.vc, in, 2, {}, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(v(1, 1), 8.0f);
    EXPECT_EQ(v(1, 3), 10.0f);
    std::vector<float> out(3, -1.0f);
    modelaccess::pqcuvtv("pq", "vc", kit.vc, 0, out, 1, {}, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(out, std::vector<float>({8.0f, 9.0f, 10.0f}));

    // The array still has extent 3 along the argument, so a set size of 2 must be refused even
    // though less would be read.
    tables::hsinc5().ssz(kit.s3) = 2;   // the argument's set no longer fits
    ErrMsg e2;
    modelaccess::pqcuvtv("pq", "vc", kit.vc, 0, out, 1, {}, 1, e2);
    EXPECT_EQ(e2.trimmed(), "E-Storage shape differs from set sizes");
    tables::hsinc5().ssz(kit.s3) = 3;

    v.deallocate();
    // With a leading extent of 2 the array is not taken as VC's storage at all, so the message is
    // the one for no allocation, not the one for a wrong shape.
    ASSERT_TRUE(v.allocate({2, 3}, 0.0f));
    ErrMsg e3;
    modelaccess::pq1datcv("pq", "vc", kit.vc, in, 1, {}, 1, e3);
    EXPECT_EQ(e3.trimmed(), "E-Model storage not allocated");
    EXPECT_TRUE(terminalHas(R"( Variable "VC" (number )"));
}

TEST_F(CopyTest, FlatArraysIntoStorage)
{
    // The values are 50 to 63. From position 5, UPD takes 54 to 59; from position 13, VB takes 62
    // and 63, the last two.
    const std::vector<float> reals = iota(14, 50.0f);
    ErrMsg err;
    modelaccess::pq1datcv("pq", "cs", kit.upd, reals, 5, {}, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(storage.real(kit.upd)(1, 1), 54.0f);
    EXPECT_EQ(storage.real(kit.upd)(3, 2), 59.0f);

    const std::vector<std::int32_t> ints = {9, 9, 9, 9, 1, 2, 3, 4, 5, 6};
    modelaccess::pq1datcv("pq", "cs", kit.i2, {}, 1, ints, 5, err);
    ASSERT_OK(err);
    EXPECT_EQ(storage.integer(kit.i2)(3, 2), 6);
    modelaccess::pq1datcv("pq", "vc", kit.vB, reals, 13, {}, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(storage.variable(kit.vB)(2), 63.0f);

    struct Case {
        const char* caller;
        const char* kind;
        std::int32_t number;
        int dim;
        const char* message;
    };
    // Nine values from position 5 leave five, one short of the six needed. The cases with 14
    // values have enough, so there the caller, kind or number is at fault.
    const Case cases[] = {
        {"pq", "cs", kit.i2, 9, "E-Not enough values in InIntArray"},
        {"pq", "cs", kit.upd, 9, "E-Not enough values in InRealArray"},
        {"hs", "cs", kit.upd, 14, "E-Unexpected CALLER: hs"},
        {"pq", "xy", kit.upd, 14, "E-Unexpected CSVCTP:xy"},
        {"pq", "cs", 0, 14, "E-Unexpected CSNO"},
        {"pq", "vc", kit.vo, 14, "E-Unexpected VCNO"},
    };
    for (const Case& c : cases) {
        std::vector<float> r(static_cast<std::size_t>(c.dim), 1.0f);
        std::vector<std::int32_t> i(static_cast<std::size_t>(c.dim), 1);
        ErrMsg e;
        modelaccess::pq1datcv(c.caller, c.kind, c.number, r, 5, i, 5, e);
        EXPECT_EQ(e.trimmed(), c.message);
    }
    EXPECT_EQ(storage.integer(kit.i2)(3, 2), 6);   // untouched by the failures
}

TEST_F(CopyTest, CoefficientMemoryRoundTrip)
{
    std::vector<float> rcmem(24);
    std::vector<std::int32_t> icmem(18);
    ErrMsg err;
    modelaccess::ssctri(kit.r3, rcmem, icmem, err);
    modelaccess::ssctri(kit.i3, rcmem, icmem, err);
    ASSERT_OK(err);
    // Doubling the reals and adding 100 to the integers shows that the way back uses the changed
    // vectors: the last value of R3 goes from 24 to 48 and the first of I3 from 1 to 101.
    for (auto& v : rcmem) v *= 2.0f;
    for (auto& v : icmem) v += 100;
    modelaccess::ssritc(kit.r3, rcmem, icmem, err);
    modelaccess::ssritc(kit.i3, rcmem, icmem, err);
    ASSERT_OK(err);
    EXPECT_EQ(storage.real(kit.r3)(3, 2, 4), 48.0f);
    EXPECT_EQ(storage.integer(kit.i3)(1, 1, 1), 101);

    ErrMsg e;
    modelaccess::ssctri(0, rcmem, icmem, e);
    EXPECT_EQ(e.trimmed(), "E - csno out of range");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSCTRI)"));
}

TEST_F(CopyTest, UpdatedValuesIntoTheCoefficientsOwnStorage)
{
    for (std::int64_t i = 1; i <= 6; ++i) storage.update(kit.upd).flat(i) = static_cast<float>(10 * i);
    ErrMsg err;
    modelaccess::pqutca("pq", kit.upd, {}, err);
    ASSERT_OK(err);
    EXPECT_EQ(storage.real(kit.upd)(3, 2), 60.0f);

    // Only the part chosen: element 2 of S3, all of S2.
    for (std::int64_t i = 1; i <= 6; ++i) storage.update(kit.upd).flat(i) = -1.0f;
    // An element number of 0 takes the whole argument, so this selects positions 2 and 5 of the 3
    // x 2 array. Only those two turn to -1; the others keep the 10 to 60 copied before.
    modelaccess::ArgSelection sel;
    sel.useArgInfo = 1;
    sel.argSetNo = {kit.s3, kit.s2};
    sel.argEltNo = {2, 0};
    sel.numSubsetsToSearch = tables::hsinc5().numss;
    modelaccess::pqutca("pq", kit.upd, sel, err);
    ASSERT_OK(err);
    EXPECT_EQ(storage.real(kit.upd)(1, 1), 10.0f);
    EXPECT_EQ(storage.real(kit.upd)(2, 1), -1.0f);
    EXPECT_EQ(storage.real(kit.upd)(2, 2), -1.0f);
    EXPECT_EQ(storage.real(kit.upd)(3, 2), 60.0f);

    // Caller kind "hs": from UCMEM into RCMEM at CSWKST.
    auto& m = tables::hsinc1();
    // The sixth value is 0.25 x 5 = 1.25, looked for below at the same offset from UPD's start in
    // RCMEM.
    for (int k = 0; k < 6; ++k) tables::hsinc7().ucmem.flat(m.ucwkst(kit.upd) + k) = 0.25f * static_cast<float>(k);
    modelaccess::pqutca("hs", kit.upd, {}, err);
    ASSERT_OK(err);
    EXPECT_EQ(tables::hsinc4().rcmem.flat(m.cswkst(kit.upd) + 5), 1.25f);
}

}  // namespace
