// korvane's formula routines on small hand-made storage: every routine
// writing its own coefficient alone, the exact cases of the model's
// arithmetic, the three division kinds with their counts and first-failure
// record in each routine's loop order, conditions, writes through mapped
// left sides, the stage families' fixed elements, and the checks that turn
// an unsafe fixed element or array into an internal error.
#include "programs/korvane/routines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <limits>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/korvane/storage.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/routine_fixture.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using Routine = void (*)(int, char, ErrMsg&);

// The set numbers used in this file, including the 34 + g sets of the stage families (35 to 46),
// must stay within this count, because SetUp hands the shape model one size for each set number
// from 1 to 61.
constexpr int kSets = 61;
// The highest subset the tests address is 76, the producing-sector mapping 3m + 40 of stage member
// m = 12, so a lower count would leave that member without a mapping.
constexpr int kSubsets = 76;
// The longest mapping written here has three positions, {1, 2, 1} for subset 28, so eight slots
// leave room for tests that lengthen a mapping without reinstalling the model.
constexpr int kSlots = 8;   // mapping slots per subset
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A plain comparison holds for both zeros, so the sign bit has to tell them apart; for example 0 /
// -4 gives -0, which == would accept as 0.
bool negativeZero(float x) { return x == 0.0f && std::signbit(x); }
bool positiveZero(float x) { return x == 0.0f && !std::signbit(x); }

// Each routine and the coefficient it writes.
struct Written {
    // A routine takes the statement number, the do/skip character and the error record; the
    // fixture's run supplies them, so the table needs the bare function pointer alone.
    Routine routine;
    // The coefficient number counts from 1, as storage().real does; an index into a vector built
    // from coefficient 1 upwards is therefore csno - 1.
    int csno;
};
// The entries stand in model order and are run in that order, so later routines read what earlier
// ones computed. Several coefficients appear more than once, 43 three times for example, because
// one statement fills or zeroes the array and the next writes a part of it. Numbers without an
// entry, such as 1 to 14, 38, 92 and 105 to 110, are read as inputs and must survive the whole
// sequence unchanged.
const Written kWritten[] = {
    {korvane::s00001, 15},
    {korvane::s00002, 15},
    {korvane::s00003, 27},
    {korvane::s00004, 28},
    {korvane::s00005, 29},
    {korvane::s00006, 30},
    {korvane::s00007, 31},
    {korvane::s00008, 32},
    {korvane::s00009, 33},
    {korvane::s00010, 34},
    {korvane::s00011, 35},
    {korvane::s00012, 36},
    {korvane::s00013, 37},
    {korvane::s00014, 39},
    {korvane::s00015, 39},
    {korvane::s00016, 40},
    {korvane::s00017, 40},
    {korvane::s00018, 41},
    {korvane::s00019, 42},
    {korvane::s00020, 43},
    {korvane::s00021, 43},
    {korvane::s00022, 43},
    {korvane::s00023, 44},
    {korvane::s00024, 45},
    {korvane::s00025, 46},
    {korvane::s00026, 47},
    {korvane::s00027, 48},
    {korvane::s00028, 26},
    {korvane::s00029, 49},
    {korvane::s00030, 50},
    {korvane::s00031, 51},
    {korvane::s00032, 52},
    {korvane::s00033, 53},
    {korvane::s00034, 54},
    {korvane::s00035, 55},
    {korvane::s00036, 56},
    {korvane::s00037, 57},
    {korvane::s00038, 58},
    {korvane::s00039, 59},
    {korvane::s00040, 60},
    {korvane::s00041, 61},
    {korvane::s00042, 62},
    {korvane::s00043, 63},
    {korvane::s00044, 64},
    {korvane::s00045, 65},
    {korvane::s00046, 66},
    {korvane::s00047, 67},
    {korvane::s00048, 68},
    {korvane::s00049, 69},
    {korvane::s00050, 70},
    {korvane::s00051, 71},
    {korvane::s00052, 72},
    {korvane::s00053, 73},
    {korvane::s00054, 74},
    {korvane::s00055, 75},
    {korvane::s00056, 76},
    {korvane::s00057, 77},
    {korvane::s00058, 78},
    {korvane::s00059, 79},
    {korvane::s00060, 80},
    {korvane::s00061, 81},
    {korvane::s00062, 82},
    {korvane::s00063, 82},
    {korvane::s00064, 83},
    {korvane::s00065, 84},
    {korvane::s00066, 85},
    {korvane::s00067, 85},
    {korvane::s00068, 86},
    {korvane::s00069, 86},
    {korvane::s00070, 87},
    {korvane::s00071, 87},
    {korvane::s00072, 88},
    {korvane::s00073, 88},
    {korvane::s00074, 89},
    {korvane::s00075, 89},
    {korvane::s00076, 90},
    {korvane::s00077, 91},
    {korvane::s00078, 93},
    {korvane::s00079, 94},
    {korvane::s00080, 95},
    {korvane::s00081, 96},
    {korvane::s00082, 97},
    {korvane::s00083, 98},
    {korvane::s00084, 98},
    {korvane::s00085, 99},
    {korvane::s00086, 99},
    {korvane::s00087, 100},
    {korvane::s00088, 101},
    {korvane::s00089, 101},
    {korvane::s00090, 102},
    {korvane::s00091, 103},
    {korvane::s00092, 104},
    {korvane::s00093, 111},
    {korvane::s00094, 112},
    {korvane::s00095, 113},
    {korvane::s00096, 114},
    {korvane::s00097, 115},
    {korvane::s00098, 116},
    {korvane::s00099, 117},
    {korvane::s00100, 118},
    {korvane::s00101, 119},
    {korvane::s00102, 120},
    {korvane::s00103, 121},
    {korvane::s00104, 122},
    {korvane::s00105, 123},
    {korvane::s00106, 124},
    {korvane::s00107, 125},
    {korvane::s00108, 126},
    {korvane::s00109, 127},
    {korvane::s00110, 128},
    {korvane::s00111, 129},
    {korvane::s00112, 130},
    {korvane::s00113, 131},
    {korvane::s00114, 132},
    {korvane::s00115, 133},
    {korvane::s00116, 134},
    {korvane::s00117, 135},
    {korvane::s00118, 136},
    {korvane::s00119, 137},
    {korvane::s00120, 138},
    {korvane::s00121, 139},
    {korvane::s00122, 140},
    {korvane::s00123, 141},
    {korvane::s00124, 142},
    {korvane::s00125, 143},
    {korvane::s00126, 144},
    {korvane::s00127, 145},
};

// Every set of size 2, every subset mapping its small set (set 1) onto the
// positions 1, 2 of its big set, every coefficient allocated and zero,
// until a test says otherwise.
class KorvaneRoutines : public standin::testing::RoutineRunFixture {
protected:
    // The order matters: the run has to exist before the shape model is installed, the model gives
    // the sets their sizes and the kit gives the subsets their slots, and only then can resetState
    // write sizes and mappings and allocate from them.
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel(korvane::shapeTable(), std::vector<std::int32_t>(kSets, 2));
        installStatementKit(kSubsets, kSlots);
        resetState();
    }

    // Sizes, mappings, arrays, defaults and the statement file as a test
    // starts with them.
    void resetState()
    {
        // Sizes come before allocateAll, since the allocation reads them to find each array's
        // extents. A test that shrank set 12 to nothing would otherwise leave the next case with
        // arrays of the wrong shape.
        for (int s = 1; s <= kSets; ++s) size(s, 2);
        for (int s = 1; s <= kSubsets; ++s) map(s, {1, 2});
        allocateAll();
        auto& h1 = tables::hsinc1();
        // Zero defaults and no echo mean that a replaced division adds nothing to a sum and
        // reports nothing unless a case asks for it. The record is shared run state, so values
        // from an earlier case would carry over without this.
        h1.zdzval = 0.0f;
        h1.ndzval = 0.0f;
        h1.echo1 = false;
        // A routine reads past its own record group even when it is skipped, so the file needs at
        // least as many groups as the routines run between two resets; the test of every routine
        // alone uses 127.
        openStatements(400);
        // The mark is taken last, after the set-up's own output, so saidHere looks only at lines
        // the case itself produced and not at an earlier case's message with the same text.
        from_ = terminal().size();
    }

    // Each array is dropped before it is allocated again, so that changed set sizes take effect
    // and the old contents go. Tests must therefore call this before they fill data, not after.
    // The ASSERT leaves only this helper when it fails; the calling test goes on.
    static void allocateAll()
    {
        ErrMsg err;
        auto& r = tables::hsinc5();
        for (int c = 1; c <= korvane::kNumCoefficients; ++c) {
            korvane::storage().real(c).deallocate();
            korvane::storage().ssal1c(c, r.mmnst, r.ssz, err);
            ASSERT_OK(err);
        }
    }

    // Subset s maps position p of its small set `small` to positions[p - 1].
    static void map(int s, std::initializer_list<std::int32_t> positions, int small = 1)
    {
        // The small set's number decides how many positions of the subset count as present. Most
        // calls leave it at set 1; one passes set 50 with size 0 to make a subset whose first
        // element does not exist.
        mapSubset(s, small, positions, kSlots);
    }
    // This changes the size that loops use and leaves the arrays as allocated. Shrinking a set is
    // therefore enough to empty a loop, while growing one needs allocateAll afterwards, unless the
    // mismatch itself is what the test wants.
    static void size(int set, int n) { tables::hsinc5().ssz(set) = n; }

    // `groups` formula statements of one record each on the statement unit.
    void openStatements(int groups) { RoutineRunFixture::openStatements("korvane", groups); }

    template <class... I>
    static float& c(int csno, I... idx)
    {
        // Indices count from 1, as in the model. The reference points into live storage, so it
        // serves for setting and reading, and it must not be kept across allocateAll, which
        // replaces the array.
        return korvane::storage().real(csno)(static_cast<std::int64_t>(idx)...);
    }
    static void fill(int csno, float v)
    {
        // The fill covers the whole allocated array, not just the part within the current set
        // sizes, so marker values also stand in elements that a shrunken set no longer reaches.
        auto& a = korvane::storage().real(csno);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = v;
    }
    static std::vector<float> values(int csno)
    {
        // The result is a copy in storage order, first index fastest, so it stays as a snapshot
        // while a routine rewrites the array.
        const auto& a = korvane::storage().real(csno);
        return std::vector<float>(a.data(), a.data() + a.size());
    }

    // The statement stopped with the report of division kind `kind`, after
    // finishing its loops, and named the indices `at` (values) first.
    bool stopped(Routine f, int kind)
    {
        // The position is taken before the run, so a report left by an earlier statement cannot
        // satisfy the check. Both an error and the matching text are required.
        const std::size_t from = terminal().size();
        const bool err = run(f).isError();
        // The two texts differ right after the word Division and neither contains the other, so a
        // kind 4 stop does not pass as kind 2 or the reverse.
        const char* text = kind == 4 ? "Division of a nonzero by zero when this is not allowed."
                                     : "Division by zero when this is not allowed.";
        return err && saidSince(from, text);
    }
    static std::vector<int> recorded()
    {
        // The record's arrays have a fixed number of places and numActiveInd says how many belong
        // to this failure. Entries beyond it may stem from another statement with more indices, so
        // the copy stops there.
        const auto& e = statements::aritherror();
        std::vector<int> v;
        for (int k = 0; k < e.numActiveInd; ++k) v.push_back(e.errorIndVal[k]);
        return v;
    }
    static std::vector<std::string> recordedNames()
    {
        const auto& e = statements::aritherror();
        std::vector<std::string> v;
        // The names are trimmed so that blanks around a stored name do not spoil the comparison
        // with a short literal such as "r".
        for (int k = 0; k < e.numActiveInd; ++k) v.push_back(std::string(services::trimmed(e.errorIndName[k])));
        return v;
    }
    static std::vector<int> recordedSets()
    {
        const auto& e = statements::aritherror();
        std::vector<int> v;
        // The set numbers tell apart indices that share a name or a value: in FOBSHR both r and s
        // run over set 1, while i runs over set 3.
        for (int k = 0; k < e.numActiveInd; ++k) v.push_back(e.errorIndSetNo[k]);
        return v;
    }

    // A line written since the last resetState holds `piece`.
    bool saidHere(const std::string& piece) const { return saidSince(from_, piece); }

    // Terminal position at the last resetState; text before it belongs to earlier cases.
    std::size_t from_ = 0;
};

using Ints = std::vector<int>;
using Names = std::vector<std::string>;

// ---- Every routine --------------------------------------------------------

TEST_F(KorvaneRoutines, EveryRoutineWritesItsOwnCoefficientAlone)
{
    // Dense data in [1, 2), different in every array and element: no zero
    // denominator anywhere.  Each routine in model order must succeed, leave
    // every other array bit for bit as it was and write finite values.
    for (int c = 1; c <= korvane::kNumCoefficients; ++c) {
        auto& a = korvane::storage().real(c);
        // The factor 17 is odd, so 64 consecutive elements get 64 different values, and
        // sixty-fourths are exact in float. For c = 1 and k = 0 the value is 1 + 31/64 = 1.484375.
        for (std::int64_t k = 0; k < a.size(); ++k)
            a.data()[k] = 1.0f + static_cast<float>((c * 31 + k * 17) % 64) / 64.0f;
    }
    for (const Written& w : kWritten) {
        // The snapshot is taken anew for each routine, because the routine before it has
        // legitimately changed its own coefficient and the next comparison must start from that
        // state.
        std::vector<std::vector<float>> before;
        for (int c = 1; c <= korvane::kNumCoefficients; ++c) before.push_back(values(c));
        const ErrMsg err = run(w.routine);
        SCOPED_TRACE("writes c" + std::to_string(w.csno));
        ASSERT_OK(err);
        // The loop looks at every coefficient, not only the neighbours of the written one, so a
        // write through a wrong array number is caught wherever it lands.
        for (int c = 1; c <= korvane::kNumCoefficients; ++c) {
            const std::vector<float> now = values(c);
            if (c != w.csno) {
                // Comparing bytes is stricter than comparing floats: it sees 0 turned into -0 and
                // does not fail on an unchanged NaN. The 4 is the size of a float, and c - 1 turns
                // the coefficient number into a vector index.
                ASSERT_EQ(std::memcmp(now.data(), before[static_cast<std::size_t>(c - 1)].data(), now.size() * 4), 0)
                    << "c" << c << " changed";
            } else {
                // The written array is tested for finite values only. A comparison with the
                // earlier contents would say nothing, since a routine may rightly store the value
                // that was already there.
                for (float v : now) ASSERT_TRUE(std::isfinite(v));
            }
        }
    }
}

TEST_F(KorvaneRoutines, ASkippedRoutineReadsPastItsRecordsAndChecksNothing)
{
    // Do/skip "n": nothing computed, so an array that is missing does not
    // matter; the record group is still read past.
    korvane::storage().real(108).deallocate();
    // The 9 marks the target, so an element that a skipped routine did write would show.
    fill(120, 9.0f);
    EXPECT_OK(run(korvane::s00102, 'n'));
    EXPECT_EQ(c(120, 1, 1), 9.0f);
    // The same call without the skip fails on the missing array, which proves that the first call
    // succeeded because of the 'n' and not because the array was unneeded.
    EXPECT_TRUE(run(korvane::s00102).isError());
}

// ---- Exact cases ------------------------------------------------------------

struct ExactCase {
    // The text goes into the failure trace, which is the only way to tell the cases apart, since
    // they share one loop.
    const char* what;
    // The setup runs right after resetState, so it states only what differs from zero arrays, sets
    // of size 2, identity mappings and zero defaults.
    std::function<void()> setup;
    Routine routine;
    // The number is the division kind whose report must end the run: 2 rejects any zero
    // denominator, 4 only a nonzero numerator over zero.
    int stopsWithKind;   // 0: succeeds
    // The check runs after the routine and may run further routines itself on the same storage.
    std::function<void()> check;
};

TEST_F(KorvaneRoutines, ExactCases)
{
    // The lambdas capture this reference to change defaults and echo; resetState puts those fields
    // back before the next case.
    auto& h1 = tables::hsinc1();
    const ExactCase cases[] = {
        {"NST is zero for an empty set 4",
         [] {
             // The target starts at 7 and the source at 5, so neither a routine that left the
             // target alone nor one that copied despite the empty set could end with zeros.
             fill(15, 7.0f);
             fill(14, 5.0f);
             size(4, 0);
         },
         korvane::s00002, 0,
         [this] {
             // The loop has already run S00002 once, which left the sevens standing because set 4
             // is empty. The pair is now run in model order: S00001 zeroes the array and S00002
             // again adds nothing.
             ASSERT_OK(run(korvane::s00001));
             ASSERT_OK(run(korvane::s00002));
             for (float v : values(15)) EXPECT_TRUE(positiveZero(v));
         }},
        {"PO_TAX_SCT is 2.0 for a zero VOM",
         [] {
             fill(43, 1.0f);
             c(43, 2, 2) = 0.0f;   // M10(M4(i = 2)) = 2, region q = M1(r = 2) = 2
             c(40, 1, 1) = 3.0f;   // a tax of 3 for sector 1 in region 1
         },
         korvane::s00095, 2,
         [] {
             // The numerator is zero here too, yet kind 2 fails. The failing quotient is taken as
             // 1.0 and the formula's + 1 still applies, giving 2.0.
             EXPECT_EQ(c(113, 2, 2), 2.0f);
             EXPECT_EQ(c(113, 1, 1), 3.0f);   // (3 - 1) / 1 + 1
             EXPECT_EQ(c(113, 1, 2), 0.0f);   // (0 - 1) / 1 + 1
             EXPECT_EQ(recordedNames(), (Names{"i", "r"}));
             EXPECT_EQ(recordedSets(), (Ints{3, 2}));
             EXPECT_EQ(recorded(), (Ints{2, 2}));
         }},
        {"EY with a zero weighted income: u is 1, the numerator 1.0",
         [] {
             fill(30, 2.0f);      // INCPAR
             fill(76, 0.0f);      // CONSHR
             fill(81, 0.5f);      // ALPHA
             // With 0.25 as the only share, the weighted income is 0.25 * 2 = 0.5 and the weighted
             // ALPHA is 0.25 * 0.5 = 0.125. Region 1 keeps a zero denominator, so one run shows
             // the failing and the normal path.
             c(76, 1, 2) = 0.25f;  // region 2 has a nonzero D
         },
         korvane::s00065, 4,
         [] {
             // Region 1: u = 1, EY = 0.5 + 1 * (0 + 0.5 * 2) - 0.
             EXPECT_EQ(c(84, 1, 1), 1.5f);
             EXPECT_EQ(c(84, 2, 1), 1.5f);
             // Region 2: D = 0.5, u = 2; bracket 0.25 + 1 = 1.25 for i = 1.
             EXPECT_EQ(c(84, 1, 2), 0.5f + 2.0f * 1.25f - 0.125f);
             const auto& e = statements::aritherror();
             // The recorded operands are those of u = 1 / D, not those of the whole formula:
             // numerator 1, denominator 0. They come from region 1, where the first failure
             // occurs.
             EXPECT_EQ(e.errorRVal1, 1.0f);
             EXPECT_EQ(e.errorRVal2, 0.0f);
             EXPECT_EQ(recorded(), (Ints{1, 1}));
         }},
        {"SHR_ACT with set 12 empty counts SSZ(28) * SSZ(2) zeros over zero",
         [&h1] {
             size(12, 0);
             size(28, 3);
             map(28, {1, 2, 1});
             // Set 28 has grown from 2 to 3, so the target needs new extents; without this the
             // routine would meet an array smaller than its sets.
             allocateAll();
             h1.echo1 = true;
             h1.zdzval = 0.25f;
         },
         korvane::s00102, 0,
         [this] {
             EXPECT_TRUE(saidHere("ZERO DIVIDED BY ZERO operations was 6.")) << terminalText();
             for (float v : values(120)) EXPECT_EQ(v, 0.25f);
         }},
        {"GRNETRATIO: VDEP equal to a nonzero capital sum is error 4",
         [] {
             // The two ones over set 11 make S = 2, and VDEP is 2 as well, so the quotient S / (S
             // - VDEP) is 2 / 0. A failing kind 4 division stores 1.0 and the loop goes on.
             fill(40, 1.0f);   // S(r) = 2 over set 11
             fill(12, 2.0f);
         },
         korvane::s00059, 4, [] { EXPECT_EQ(c(79, 1), 1.0f); }},
        {"GRNETRATIO: both zero give zdzval; an empty set 11 gives 0 over -VDEP",
         [&h1] {
             h1.zdzval = 0.5f;
             size(11, 0);
             c(12, 1) = 0.0f;
             c(12, 2) = 4.0f;
         },
         korvane::s00059, 0,
         [] {
             EXPECT_EQ(c(79, 1), 0.5f);
             // The empty sum is +0 and the denominator 0 - 4 is negative, so the quotient is -0. A
             // routine that skipped the division for a zero numerator would store +0 instead.
             EXPECT_TRUE(negativeZero(c(79, 2)));
         }},
        {"VT = 0: every VTMUSESHR element is 1.0, the first recorded",
         [] { fill(93, 3.0f); }, korvane::s00083, 2,
         [] {
             // VT does not depend on the indices, so a zero there fails in every element: 3 / 0
             // stores 1.0 each time, while the record keeps the first one only, with its numerator
             // 3.
             for (float v : values(98)) EXPECT_EQ(v, 1.0f);
             EXPECT_EQ(recordedNames(), (Names{"m", "i", "r", "s"}));
             EXPECT_EQ(recorded(), (Ints{1, 1, 1, 1}));
             EXPECT_EQ(statements::aritherror().errorRVal1, 3.0f);
         }},
        {"VT = 0: every VTSUPPSHR element is 1.0",
         [] { fill(95, 0.0f); }, korvane::s00085, 2,
         [] {
             // The numerators are zero as well, so this would be a harmless default under kind 4;
             // kind 2 rejects the zero denominator alone.
             for (float v : values(99)) EXPECT_EQ(v, 1.0f);
             EXPECT_EQ(recordedNames(), (Names{"m", "r"}));
             EXPECT_EQ(recorded(), (Ints{1, 1}));
         }},
        {"S00089 with VTUSE = 0 and no zero VTFSD divides nowhere",
         [] {
             fill(93, 1.0f);
             // The nines show that no element was written. The zero VTUSE does no harm, because
             // the division takes place only where VTFSD is zero.
             fill(101, 9.0f);
         },
         korvane::s00089, 0, [] { for (float v : values(101)) EXPECT_EQ(v, 9.0f); }},
        {"S00089 with VTUSE = 0 and one zero VTFSD fails there alone",
         [] {
             fill(93, 1.0f);
             c(93, 2, 1, 2) = -0.0f;   // a -0 is zero: (i, r, s) = (2, 1, 2)
             fill(97, 4.0f);
             fill(101, 9.0f);
         },
         korvane::s00089, 2,
         [] {
             // Both values of m fail for the same (i, r, s), since the condition does not look at
             // m. The first is recorded as (m, i, r, s) = (1, 2, 1, 2).
             EXPECT_EQ(c(101, 1, 2, 1, 2), 1.0f);
             EXPECT_EQ(c(101, 2, 2, 1, 2), 1.0f);
             EXPECT_EQ(c(101, 1, 1, 1, 2), 9.0f);
             EXPECT_EQ(recorded(), (Ints{1, 2, 1, 2}));
             // The recorded numerator is VTMUSE, the 4 filled above, which shows which pair of
             // operands the statement divides.
             EXPECT_EQ(statements::aritherror().errorRVal1, 4.0f);
         }},
        {"A -0 denominator is zero; a NaN one gives NaN, uncounted",
         [&h1] {
             h1.echo1 = true;
             h1.zdzval = 0.75f;
             fill(41, 2.0f);
             c(41, 1, 1) = -0.0f;    // VDPM is 0 there: zero over zero
             // A NaN is not equal to zero, so the division is carried out normally and 5 / NaN is
             // NaN; a test written as "not greater than zero" would wrongly take the default here.
             c(41, 2, 1) = kNaN;
             c(20, 2, 1) = 5.0f;
             c(20, 1, 2) = 1.0f;
         },
         korvane::s00030, 0,
         [this] {
             EXPECT_EQ(c(50, 1, 1), 0.75f);
             EXPECT_TRUE(std::isnan(c(50, 2, 1)));
             EXPECT_EQ(c(50, 1, 2), 0.5f);
             EXPECT_TRUE(saidHere("ZERO DIVIDED BY ZERO operations was 1.")) << terminalText();
             // The text searched for just above is also a part of the NONZERO line, so this second
             // check is what proves that the count of 1 came from zero over zero.
             EXPECT_FALSE(saidHere("NONZERO DIVIDED BY ZERO")) << terminalText();
         }},
        {"SHRINPVA names the first failure in the order j, r, k",
         [] {
             // Set 9 has a third element beyond the images of set 7.  VFA
             // sums to zero over set 9 for (j, r) = (1, 2) and (2, 1), with a
             // zero term for k = 1 and a nonzero one for k = 2: the first
             // failure met with j outermost is (1, 2, 2), where r outermost
             // would meet (2, 1, 2).
             size(9, 3);
             // The third row of VFA exists only after this allocation, and allocating resets the
             // contents, so the fills have to follow.
             allocateAll();
             fill(39, 1.0f);
             c(39, 1, 1, 2) = 0.0f;
             c(39, 2, 1, 2) = 1.0f;
             c(39, 3, 1, 2) = -1.0f;
             c(39, 1, 2, 1) = 0.0f;
             c(39, 2, 2, 1) = 3.0f;
             c(39, 3, 2, 1) = -3.0f;
         },
         korvane::s00036, 4,
         [] {
             EXPECT_EQ(recordedNames(), (Names{"j", "r", "k"}));
             EXPECT_EQ(recordedSets(), (Ints{8, 1, 7}));
             EXPECT_EQ(recorded(), (Ints{1, 2, 2}));
             // The numerator identifies the failure independently of the indices: (1, 2, 2)
             // divides 1 by zero, whereas (2, 1, 2) would have left a 3 here.
             EXPECT_EQ(statements::aritherror().errorRVal1, 1.0f);
             // With VFA at 1 the denominator is 3. The sum is written in the routine's own order
             // from 0, one third at a time, because the comparison is exact in single precision.
             EXPECT_EQ(c(56, 1, 1), 0.0f + 1.0f / 3.0f + 1.0f / 3.0f);
             EXPECT_EQ(c(56, 1, 2), 1.0f);   // zdzval, then the failing 1.0
             EXPECT_EQ(c(56, 2, 1), 1.0f);
         }},
        {"VDM adds the agents first, VIM the firms' sum first",
         [] {
             // 1e8 + 4 + 4: (1e8 + 4) + 4 loses both, 1e8 + (4 + 4) keeps 8.
             c(20, 1, 1) = 1.0e8f;   // VDPM
             // Near 1e8 neighbouring floats are 8 apart, so adding 4 lands halfway and rounds to
             // the even neighbour, which is 1e8 itself. Two such additions lose 8 in total, while
             // 4 + 4 added as one value is kept.
             c(22, 1, 1) = 4.0f;     // VDGM
             c(18, 1, 1, 1) = 4.0f;  // VDFM(1, 1, 1)
             c(18, 1, 2, 1) = 0.0f;
             c(17, 1, 1, 1) = 1.0e8f;  // VIFM
             c(19, 1, 1) = 4.0f;       // VIPM
             c(21, 1, 1) = 4.0f;       // VIGM
         },
         korvane::s00018, 0,
         [this] {
             // Had the two agents' fours, or a four and the firms' sum, been collected first, the
             // result would show it only if they met before the 1e8; here VDPM comes first, so
             // both are lost.
             EXPECT_EQ(c(41, 1, 1), 1.0e8f);   // (1e8 + 4) + 4
             ASSERT_OK(run(korvane::s00019));
             EXPECT_EQ(c(42, 1, 1), 1.0e8f);   // (1e8 + 4) + 4 as well
             // Moving the firms' sum: VDM with VDFM = 1e8 gives (4 + 4) + 1e8.
             c(20, 1, 1) = 4.0f;
             c(18, 1, 1, 1) = 1.0e8f;
             // With the large value now in the firms' sum, the agents' 4 + 4 = 8 is formed first
             // and survives the addition. This run would give 1e8 if the firms' sum were taken
             // first.
             ASSERT_OK(run(korvane::s00018));
             EXPECT_EQ(c(41, 1, 1), 1.0e8f + 8.0f);
         }},
    };
    for (const ExactCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Every case starts from the full reset, since setups shrink sets, reallocate arrays and
        // change defaults that the next case does not expect.
        resetState();
        k.setup();
        if (k.stopsWithKind == 0) {
            ASSERT_OK(run(k.routine));
        } else {
            // The expected failure is a result to be tested, not a reason to stop: check still
            // runs, because the routine finishes its loops and leaves the replaced quotients
            // behind.
            ASSERT_TRUE(stopped(k.routine, k.stopsWithKind)) << terminalText();
        }
        k.check();
    }
}

// ---- Division kinds --------------------------------------------------------

TEST_F(KorvaneRoutines, KindFourRecordsTheFirstNonzeroOverZeroInLoopOrder)
{
    // SHRDPM: zero VDM at (i, r) = (2, 1) and (1, 2), nonzero VDPM at both;
    // r outermost meets (2, 1) first.  Zero over zero elsewhere takes zdzval.
    tables::hsinc1().zdzval = 0.5f;
    // The denominators stay at zero from the reset, so every element divides by zero; the two
    // zeros set below turn (1, 1) and (2, 2) into zero over zero, which kind 4 lets pass.
    fill(20, 3.0f);
    c(20, 1, 1) = 0.0f;
    c(20, 2, 2) = 0.0f;
    ASSERT_TRUE(stopped(korvane::s00030, 4)) << terminalText();
    EXPECT_EQ(recordedNames(), (Names{"i", "r"}));
    // The record lists (i, r) although r is the outer loop. With i outermost the first failure
    // would have been (1, 2).
    EXPECT_EQ(recorded(), (Ints{2, 1}));
    EXPECT_EQ(statements::aritherror().errorDivNo, 1);
    EXPECT_EQ(statements::aritherror().errorRVal1, 3.0f);
    EXPECT_EQ(c(50, 2, 1), 1.0f);
    EXPECT_EQ(c(50, 1, 2), 1.0f);
    EXPECT_EQ(c(50, 1, 1), 0.5f);
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: S00030)")) << terminalText();

    // FOBSHR: s outermost, i innermost; a NaN numerator over zero is nonzero.
    fill(24, 0.0f);
    // Ones in the denominator keep the other elements harmless, so exactly two can fail: (2, 2,
    // 1), met first with s outermost, and (1, 1, 2), which i outermost would meet first.
    fill(102, 1.0f);
    c(102, 2, 2, 1) = 0.0f;
    c(24, 2, 2, 1) = kNaN;
    c(102, 1, 1, 2) = 0.0f;
    c(24, 1, 1, 2) = 6.0f;
    ASSERT_TRUE(stopped(korvane::s00091, 4)) << terminalText();
    EXPECT_EQ(recordedNames(), (Names{"i", "r", "s"}));
    EXPECT_EQ(recordedSets(), (Ints{3, 1, 1}));
    EXPECT_EQ(recorded(), (Ints{2, 2, 1}));
    // The NaN stands as the recorded numerator, so it identifies the element; the other failure
    // would have left 6.
    EXPECT_TRUE(std::isnan(statements::aritherror().errorRVal1));
}

TEST_F(KorvaneRoutines, KindTwoFailsOnEveryZeroDenominatorWhateverItsNumerator)
{
    // SH_OTP with set 12 empty: the group's output is zero for every r.
    size(12, 0);
    // An empty set 12 makes both the numerator and the denominator an empty sum, so each region
    // computes 0 / 0 and fails all the same.
    ASSERT_TRUE(stopped(korvane::s00093, 2)) << terminalText();
    EXPECT_EQ(c(111, 1), 1.0f);
    EXPECT_EQ(c(111, 2), 1.0f);
    EXPECT_EQ(recordedNames(), (Names{"r"}));
    EXPECT_EQ(recordedSets(), (Ints{2}));
    EXPECT_EQ(recorded(), (Ints{1}));
    EXPECT_EQ(statements::aritherror().errorRVal1, 0.0f);
}

TEST_F(KorvaneRoutines, DefaultsAreCountedAndReportedOnlyWithEcho)
{
    // SHR_OUT_SCT: A = VOA - VOM over T = A + F + D + I.  All zero but
    // sector 1 of region 2: A = 2, F = -2, so T = 0 with A nonzero there.
    auto& h1 = tables::hsinc1();
    // The two defaults differ so that a stored value tells which kind of zero division replaced
    // it.
    h1.zdzval = 1.0e-6f;
    h1.ndzval = 2.0e-6f;
    c(40, 1, 2) = 2.0f;
    c(39, 1, 1, 2) = 2.0f;   // VFA(M6(1), 1, 2), subtracted in F
    ASSERT_OK(run(korvane::s00096));
    // VFMX is zero, so F = 0 - 2 = -2 cancels A = 2 and leaves 2 / 0 in sector 1 of region 2. The
    // other three elements are 0 / 0.
    EXPECT_EQ(c(114, 1, 2), 2.0e-6f);
    EXPECT_EQ(c(114, 1, 1), 1.0e-6f);
    EXPECT_FALSE(terminalHas("DIVIDED BY ZERO")) << terminalText();
    // Echo changes the report and not the results. The second run recounts from zero: of the four
    // elements three take one default and one the other.
    h1.echo1 = true;
    ASSERT_OK(run(korvane::s00096));
    EXPECT_TRUE(terminalHas("ZERO DIVIDED BY ZERO operations was 3.")) << terminalText();
    EXPECT_TRUE(terminalHas("NONZERO DIVIDED BY ZERO operations was 1.")) << terminalText();

    // SHR_INTGCT1 with a zero output: one default per (r, m), summed.
    fill(43, 0.0f);
    fill(109, 0.0f);
    // The member subtracts the stage of subset 45 from that of subset 42. Left at stage 1, both
    // would name the same element and the difference would be zero everywhere.
    map(45, {2});
    c(109, 1, 1, 1, 1) = 1.0f;   // VDFMX(M21(1), M43(1), region 1, M42(1))
    ASSERT_OK(run(korvane::s00116));
    // The division stands inside the sum over the member's two sectors. In region 1 sector 1 gives
    // 1 / 0 and sector 2 gives 0 / 0, so one default of each kind is added; region 2 adds the zero
    // over zero default twice.
    EXPECT_EQ(c(134, 1), 2.0e-6f + 1.0e-6f);
    EXPECT_EQ(c(134, 2), 1.0e-6f + 1.0e-6f);
}

// ---- Conditions and partial writes -------------------------------------------

TEST_F(KorvaneRoutines, ConditionsWriteOnlyTheElementsThatMeetThem)
{
    // D_EVFA: 1 where EVFA > 0; zero, negative and NaN stay at 0.
    fill(86, 5.0f);
    c(3, 1, 1, 1) = 2.0f;
    c(3, 2, 1, 1) = -2.0f;
    c(3, 1, 2, 1) = kNaN;
    c(3, 2, 2, 1) = 0.0f;
    // S00068 clears the fives and S00069 then writes ones, so an element that should not be marked
    // must show 0. The test for greater than zero is false for a NaN.
    ASSERT_OK(run(korvane::s00068));
    ASSERT_OK(run(korvane::s00069));
    EXPECT_EQ(c(86, 1, 1, 1), 1.0f);
    EXPECT_EQ(c(86, 2, 1, 1), 0.0f);
    EXPECT_EQ(c(86, 1, 2, 1), 0.0f);
    EXPECT_EQ(c(86, 2, 2, 1), 0.0f);
    // D_VFA reads VFA through subset 7.
    map(7, {2, 1});
    c(39, 2, 1, 1) = 1.0f;
    ASSERT_OK(run(korvane::s00070));
    ASSERT_OK(run(korvane::s00071));
    // Subset 7 is reversed, so element 1 of D_VFA looks at VFA(2, 1, 1) = 1 and is marked, while
    // element 2 looks at VFA(1, 1, 1) = 0 and is not.
    EXPECT_EQ(c(87, 1, 1, 1), 1.0f);
    EXPECT_EQ(c(87, 2, 1, 1), 0.0f);

    // VTMUSESHR: m with VTMUSE(m) = 0 keeps S00083's values; a NaN passes.
    fill(96, 2.0f);   // VT
    fill(93, 1.0f);   // VTFSD
    fill(92, 3.0f);   // VTMFSD
    c(97, 1) = 0.0f;
    c(97, 2) = kNaN;
    ASSERT_OK(run(korvane::s00083));
    ASSERT_OK(run(korvane::s00084));
    // For m = 1 the value of S00083 stays: VTFSD / VT = 1 / 2. For m = 2 the condition is "not
    // equal to zero", which a NaN meets, so 3 / NaN is stored.
    EXPECT_EQ(c(98, 1, 2, 1, 2), 0.5f);
    EXPECT_TRUE(std::isnan(c(98, 2, 2, 1, 2)));
    // VTSUPPSHR likewise on VTMPROV.
    fill(95, 1.0f);
    fill(14, 6.0f);
    c(94, 1) = 3.0f;
    c(94, 2) = -0.0f;
    ASSERT_OK(run(korvane::s00085));
    ASSERT_OK(run(korvane::s00086));
    // VT is still 2, so S00085 stores 1 / 2 everywhere. S00086 replaces m = 1 by 6 / 3 = 2 and
    // passes over m = 2, because -0 compares equal to zero.
    EXPECT_EQ(c(99, 1, 2), 2.0f);
    EXPECT_EQ(c(99, 2, 2), 0.5f);

    // VTFSD_MSH: positive VTFSD by S00088, zero by S00089, negative and NaN
    // by neither.
    fill(101, 9.0f);
    fill(100, 4.0f);   // VTUSE
    fill(97, 1.0f);    // VTMUSE
    c(93, 1, 1, 1) = 2.0f;
    c(93, 2, 1, 1) = 0.0f;
    c(93, 1, 2, 1) = -1.0f;
    c(93, 2, 2, 1) = kNaN;
    ASSERT_OK(run(korvane::s00088));
    ASSERT_OK(run(korvane::s00089));
    // VTMFSD is still 3 from above, so the positive flow gives 3 / 2 = 1.5. The zero flow gives
    // VTMUSE / VTUSE = 1 / 4, and the last two elements keep the marker.
    EXPECT_EQ(c(101, 2, 1, 1, 1), 1.5f);
    EXPECT_EQ(c(101, 2, 2, 1, 1), 0.25f);
    EXPECT_EQ(c(101, 2, 1, 2, 1), 9.0f);
    EXPECT_EQ(c(101, 2, 2, 2, 1), 9.0f);
}

TEST_F(KorvaneRoutines, MappedLeftSidesWriteOnlyTheImages)
{
    // Set 9 of three elements: subset 6 sends set 7 to {3}, subset 7 sends
    // set 3 to {1}; element 2 is nobody's image and keeps its value.
    size(9, 3);
    size(7, 1);
    size(3, 1);
    // Set 9 must have its third element in storage before subset 6 may point at it, and the
    // markers are filled in afterwards because the allocation clears the arrays.
    allocateAll();
    map(6, {3});
    map(7, {1});
    fill(39, 9.0f);
    fill(3, 2.0f);
    fill(5, 1.0f);
    fill(6, 0.5f);
    ASSERT_OK(run(korvane::s00014));
    ASSERT_OK(run(korvane::s00015));
    // S00014 copies EVFA = 2 to position 3, and S00015 adds 1 + 0.5 at position 1. Position 2
    // shows that neither statement loops over the whole of set 9.
    EXPECT_EQ(c(39, 3, 1, 1), 2.0f);
    EXPECT_EQ(c(39, 1, 2, 2), 1.5f);
    EXPECT_EQ(c(39, 2, 2, 1), 9.0f);

    // NST: zero, then VST at the images of set 4.
    map(2, {2, 1});
    size(3, 2);
    size(4, 1);
    allocateAll();
    c(14, 1, 2) = 7.0f;
    fill(15, 3.0f);
    ASSERT_OK(run(korvane::s00001));
    ASSERT_OK(run(korvane::s00002));
    // The single member of set 4 goes to element 2 of set 3, so VST(1, 2) = 7 arrives at NST(2,
    // 2), and the three left in element 1 has been cleared by S00001.
    EXPECT_EQ(c(15, 2, 2), 7.0f);
    EXPECT_EQ(c(15, 1, 2), 0.0f);

    // EUDUMMY: 1 on the members of set 2 only.
    size(2, 1);
    map(1, {2});
    fill(89, 4.0f);
    ASSERT_OK(run(korvane::s00074));
    ASSERT_OK(run(korvane::s00075));
    // Subset 1 sends its one member to region 2, so the zero in region 1 comes from S00074 and the
    // one in region 2 from S00075.
    EXPECT_EQ(values(89), (std::vector<float>{0.0f, 1.0f}));
}

// ---- Order of terms ------------------------------------------------------------

TEST_F(KorvaneRoutines, SumsTakeTheirTermsLeftToRight)
{
    // INCOME: the bracket reaches the running total one value at a time,
    // (t + 1e8) + 4 + ... loses each 4, where adding the pair would not.
    size(3, 1);
    allocateAll();
    c(44, 1, 1) = 1.0e8f;
    c(46, 1, 1) = 4.0f;
    c(4, 1) = 4.0f;
    ASSERT_OK(run(korvane::s00027));
    // Starting from 0, the total becomes 1e8, then 1e8 + 4 and again + 4, and each step rounds
    // back to 1e8. Collecting VGA and SAVE first would have given 1e8 + 8.
    EXPECT_EQ(c(48, 1), 1.0e8f);

    // SURPLUS: each of the thirteen terms with its sign, by powers of two.
    size(3, 2);
    allocateAll();
    // Each amount is a different power of two, so a missing, doubled or wrongly signed term shifts
    // the total by an amount that names it. The values are small integers, and the float sum is
    // exact in any order.
    c(40, 1, 2) = 1.0f;          // 1: VOA at M8(M6(1)) = 1
    c(12, 2) = 2.0f;             //    less VDEP
    c(43, 2, 2) = 4.0f;          // 2: VOM
    c(16, 1, 1, 2) = 8.0f;       // 3: VFM, subtracted
    c(8, 1, 2) = 16.0f;          // 4: VIPA
    c(20, 2, 2) = 32.0f;         // 5: VDPM, subtracted
    c(10, 1, 2) = 64.0f;         // 6: VIGA
    c(22, 1, 2) = 128.0f;        // 7: VDGM, subtracted
    c(6, 2, 1, 2) = 256.0f;      // 8: VIFA
    c(18, 1, 2, 2) = 512.0f;     // 9: VDFM, subtracted
    c(24, 1, 2, 1) = 1024.0f;    // 10: VXWD over the last index
    c(25, 2, 1, 2) = 2048.0f;    // 11: VIWS over the middle index, subtracted
    c(44, 1, 2) = 4096.0f;       // 12: VPA, subtracted
    c(4, 2) = 8192.0f;           // 13: SAVE, subtracted
    ASSERT_OK(run(korvane::s00077));
    // Term 2 also subtracts the VOA of term 1.
    EXPECT_EQ(c(91, 2), 1.0f - 2 + (4 - 1) - 8 + 16 - 32 + 64 - 128 + 256 - 512 + 1024 - 2048 - 4096 - 8192);
    // The VXWD entry has 1 in its last index and the VIWS entry has 1 in its middle index; a
    // routine that took the region from those places would put 1024 or 2048 here instead of
    // nothing.
    EXPECT_TRUE(positiveZero(c(91, 1)));
}

TEST_F(KorvaneRoutines, IntermediateSharesBracketOnlyTheImportPart)
{
    // SHR_INTACT adds (VIFM - VIFMX) as one value; SHR_INTGCT takes its four
    // parts one at a time.  With 1e8 in the running total the lone 4s are
    // lost while the bracket's difference of zero is not.
    size(12, 1);
    // Sets of one element leave a single term in each loop, so the only additions that can round
    // are those within the formula itself.
    size(21, 1);
    size(2, 1);
    size(35, 1);
    allocateAll();
    fill(43, 1.0f);
    c(18, 1, 1, 1) = 1.0e8f;      // VDFM
    c(17, 1, 1, 1) = 4.0f;        // VIFM
    c(110, 1, 1, 1, 1) = 4.0f;    // VIFMX at M42(1) = 1
    ASSERT_OK(run(korvane::s00115));
    EXPECT_EQ(c(133, 1), 1.0e8f);   // (1e8 - 0) + (4 - 4)
    c(17, 1, 1, 1) = 12.0f;
    ASSERT_OK(run(korvane::s00115));
    // This second run tells the forms apart. The bracket gives 12 - 4 = 8, hence 1e8 + 8. Term by
    // term, 1e8 + 12 would round to 1e8 + 16, and taking 4 off would round there again.
    EXPECT_EQ(c(133, 1), 1.0e8f + 8.0f);

    // SHR_INTGCT1: (((t + 1e8) - 0) + 12) - 4 rounds twice to 1e8 + 16,
    // where the bracket (12 - 4) would give 1e8 + 8.
    map(42, {1});
    // Stage 1 for subset 42 and stage 2 for subset 45 put the 12 and the 4 into different elements
    // of VIFMX, so that they enter as separate terms.
    map(45, {2});
    fill(109, 0.0f);
    fill(110, 0.0f);
    c(109, 1, 1, 1, 1) = 1.0e8f;
    c(110, 1, 1, 1, 1) = 12.0f;
    c(110, 1, 1, 1, 2) = 4.0f;
    ASSERT_OK(run(korvane::s00116));
    EXPECT_EQ(c(134, 1), 1.0e8f + 16.0f);
}

// ---- Stage families ----------------------------------------------------------------

TEST_F(KorvaneRoutines, StageSharesTakeTheirMembersPositions)
{
    // VFMX(e, p, q, t) = t * (e + p) over 13 stages.  Member g subtracts the
    // stage of subset 3g + 41 from that of 3g + 38; subsets 41, 44, ... 74
    // point at stages 1 to 12, so member g takes g less g + 1, except member
    // 12, whose second subset is 38, here stage 2.
    size(18, 13);
    // Coefficient 108 takes its last extent from set 18, so thirteen stages need this size before
    // the allocation.
    allocateAll();
    for (int e = 1; e <= 2; ++e)
        for (int p = 1; p <= 2; ++p)
            for (int q = 1; q <= 2; ++q)
                for (int t = 1; t <= 13; ++t) c(108, e, p, q, t) = static_cast<float>(t * (e + p));
    // The denominator is 4, a power of two, so the division is exact and the comparison below can
    // be too.
    fill(43, 2.0f);   // the group's output: 2 + 2 over set 12
    // Member 1 then takes stage 1 less stage 2: for j = 1 and two sectors that is (2 - 4) + (3 -
    // 6) = -5, and the share is -5 / 4 = -1.25.
    for (int g = 1; g <= 12; ++g) map(38 + 3 * g, {g});
    // Member 12 has no following subset and returns to subset 38. With stage 2 there and one
    // sector, j = 1 gives 12 * 2 - 2 * 2 = 20, a share of 5.
    map(38, {2});
    const Routine members[] = {korvane::s00103, korvane::s00104, korvane::s00105, korvane::s00106,
                               korvane::s00107, korvane::s00108, korvane::s00109, korvane::s00110,
                               korvane::s00111, korvane::s00112, korvane::s00113, korvane::s00114};
    for (int g = 1; g <= 12; ++g) {
        SCOPED_TRACE("SHR_GCT" + std::to_string(g));
        // The size alternates between 2 and 1, so a member that looped over its neighbour's set or
        // over set 12 would sum the wrong number of sectors.
        const int over = g % 2 + 1;   // the size of the member's own set
        size(34 + g, over);
        ASSERT_OK(run(members[g - 1]));
        const float first = static_cast<float>(g);
        const float second = g == 12 ? 2.0f : static_cast<float>(g + 1);
        for (int r = 1; r <= 2; ++r)
            for (int j = 1; j <= 2; ++j) {
                // The expected numerator is built in float and in the routine's order, one product
                // added and one subtracted per sector, to allow an exact comparison.
                float num = 0.0f;
                for (int k = 1; k <= over; ++k)
                    num = num + first * static_cast<float>(j + k) - second * static_cast<float>(j + k);
                EXPECT_EQ(c(120 + g, j, r), num / 4.0f) << "j " << j << " r " << r;
            }
    }
}

TEST_F(KorvaneRoutines, AShareWithoutElementsFormsNoDenominator)
{
    // A denominator formed once for all elements of an inner loop must not be
    // formed when that loop is empty: the formula then does no arithmetic,
    // and a sum that overflows would be reported as a problem of a statement
    // that computes nothing.  The sums here overflow: 3e38 + 3e38.
    fill(43, 3.0e38f);   // VOM: the group's output over set 12
    // The largest float is about 3.4e38, so a sum of two such values overflows while each one
    // alone is valid; the overflow can thus come from the denominator's sum only.
    fill(39, 3.0e38f);   // VFA: SHRINP's total over set 9
    struct Case {
        Routine routine;
        // Emptying this set removes the elements over which the share is written, while the set
        // that the denominator sums over keeps its two.
        int emptySet;
        int written;
    };
    const Case cases[] = {
        {korvane::s00035, 3, 55},    // SHRINP, i over set 3
        {korvane::s00102, 28, 120},  // SHR_ACT, j over set 28
        {korvane::s00103, 28, 121},  // SHR_GCT1
        {korvane::s00114, 28, 132},  // SHR_GCT12
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("writes c" + std::to_string(k.written));
        size(k.emptySet, 0);
        // Taken per case, so a message from one routine is not held against the next.
        const std::size_t from = terminal().size();
        EXPECT_OK(run(k.routine));
        EXPECT_FALSE(saidSince(from, "arithmetic overflow")) << terminalText();
        // The size goes back to 2 at once, because the next case empties a different set and the
        // last check needs set 28 with elements. The arrays were not reallocated and still fit.
        size(k.emptySet, 2);
    }
    // With an element the same sum is formed, and its overflow reported.
    const std::size_t from = terminal().size();
    // This is the counterpart that gives the loop above its meaning: the same data do overflow
    // once there is a share to compute.
    EXPECT_TRUE(run(korvane::s00103).isError());
    EXPECT_TRUE(saidSince(from, "arithmetic overflow")) << terminalText();
}

// ---- Unsafe forms ----------------------------------------------------------------------

struct UnsafeCase {
    const char* what;
    // The setup damages one thing only, a mapping, a size or an allocation, so the message can be
    // traced to it.
    std::function<void()> setup;
    Routine routine;
    // The coefficient that must keep its marker, because the check has to stop the routine before
    // its first write.
    int written;
    const char* message;
    // The routine's name as the error return prints it, which shows that the error arose there and
    // not in a helper's caller.
    const char* tag;
};

TEST_F(KorvaneRoutines, UnsafeFixedElementsAndArraysAreInternalErrors)
{
    const UnsafeCase cases[] = {
        {"an empty small set of a fixed element", [] {
             // The subset is given set 50 as its small set and that set is emptied, so the mapping
             // holds a position but no element to which it belongs. The two cases after it name
             // positions 3 and 0, just above and just below the valid stages 1 and 2.
             map(41, {1}, 50);
             size(50, 0);
         }, korvane::s00102, 120,
         "E-Fixed element of empty subset 41", "S00102"},
        {"a fixed position beyond VFMX's stages", [] { map(38, {3}); }, korvane::s00096, 114,
         "E-Fixed element of subset 38 outside coefficient 108", "S00096"},
        {"a fixed position beyond VDFMX's stages", [] { map(40, {0}); }, korvane::s00127, 145,
         "E-Fixed element of subset 40 outside coefficient 109", "S00127"},
        {"a stage array never allocated", [] { korvane::storage().real(110).deallocate(); }, korvane::s00118,
         136, "E-Coefficient 110 is not allocated", "S00118"},
        {"a set grown since the allocation", [] { size(8, 3); }, korvane::s00029, 49,
         "E-Coefficient 18 smaller than its sets", "S00029"},
    };
    for (const UnsafeCase& k : cases) {
        SCOPED_TRACE(k.what);
        resetState();
        // The marker goes in before the setup, while sizes and arrays still agree; one setup
        // removes an array and another makes a set larger than its arrays.
        fill(k.written, 9.0f);
        k.setup();
        const ErrMsg err = run(k.routine);
        EXPECT_TRUE(err.isError());
        EXPECT_TRUE(saidHere(k.message)) << terminalText();
        EXPECT_TRUE(saidHere(std::string("  (ERROR RETURN FROM ROUTINE: ") + k.tag + ")")) << terminalText();
        // The first element is the one a routine would write first, so a marker still standing
        // there shows that the checks precede the loops.
        EXPECT_EQ(korvane::storage().real(k.written).data()[0], 9.0f);
    }
}

// ---- The demand system -----------------------------------------------------------------

TEST_F(KorvaneRoutines, DemandSystemAggregatesOnDyadicParameters)
{
    // Three goods: CONSHR from VPA, ALPHA from SUBPAR, APE, EY and EP.
    size(3, 3);
    allocateAll();
    // The rows are goods and the columns regions. Each column adds up to 8, so the shares are
    // exact: 1/8, 2/8 and 5/8 in region 1, and 4/8, 2/8 and 2/8 in region 2.
    const float vpa[3][2] = {{1.0f, 4.0f}, {2.0f, 2.0f}, {5.0f, 2.0f}};
    const float subpar[3][2] = {{0.25f, 0.5f}, {0.75f, 0.125f}, {0.5f, 0.375f}};
    const float incpar[3][2] = {{1.0f, 0.5f}, {1.5f, 1.25f}, {0.75f, 1.0f}};
    for (int i = 1; i <= 3; ++i)
        for (int r = 1; r <= 2; ++r) {
            c(44, i, r) = vpa[i - 1][r - 1];
            c(29, i, r) = subpar[i - 1][r - 1];
            c(30, i, r) = incpar[i - 1][r - 1];
        }
    // The order follows the data: CONSHR and ALPHA feed APE, S00063 then replaces the diagonal of
    // APE, and EP needs APE, EY and CONSHR. Moving S00067 forward would make it read zeros.
    for (Routine f : {korvane::s00056, korvane::s00061, korvane::s00062, korvane::s00063, korvane::s00064,
                      korvane::s00065, korvane::s00066, korvane::s00067})
        ASSERT_OK(run(f));
    for (int r = 1; r <= 2; ++r) {
        // Spending shares times income elasticities must add up to one, because extra income is
        // spent in full. The sum is kept in double, so the tolerance covers the routines' rounding
        // and not the test's.
        double budget = 0.0;
        for (int i = 1; i <= 3; ++i) budget += static_cast<double>(c(76, i, r)) * c(84, i, r);
        EXPECT_NEAR(budget, 1.0, 1e-5) << "r " << r;
        for (int i = 1; i <= 3; ++i) {
            // Raising income and all prices together leaves demand unchanged, so a good's income
            // elasticity and its row of price elasticities add up to zero.
            double homogeneity = c(84, i, r);
            // For a price change of good i, its own share plus the share-weighted column of
            // elasticities is zero. The indices are turned compared with the sum above, so a
            // transposed EP fails one of the two.
            double cournot = c(76, i, r);
            for (int k = 1; k <= 3; ++k) {
                homogeneity += c(85, i, k, r);
                cournot += static_cast<double>(c(76, k, r)) * c(85, k, i, r);
            }
            EXPECT_NEAR(homogeneity, 0.0, 1e-5) << "i " << i << " r " << r;
            EXPECT_NEAR(cournot, 0.0, 1e-5) << "i " << i << " r " << r;
        }
    }
}

// ---- Every routine against its formula -----------------------------------------

// The formulas once more, in plain double arithmetic, read off the model's
// rules independently of the routines' families: a swapped operand, a wrong
// array, a missing mapping or a transposed index shows as a wrong value.
// Sums in double differ from the routines' single-precision sums in the
// last bits only; the order of terms is tested bit for bit above.
class KorvaneFormulas : public KorvaneRoutines {
protected:
    using Idx = std::array<int, 4>;
    using Expect = std::function<std::optional<double>(const Idx&)>;

    // Subsets map their small set reversed when odd, in order when even;
    // every array holds distinct values in [1, 2), with a few signs turned
    // so that the conditions see both sides.
    void SetUp() override
    {
        // The base set-up comes first, since it allocates the arrays and writes identity mappings,
        // which the lines below replace.
        KorvaneRoutines::SetUp();
        for (int s = 1; s <= kSubsets; ++s) map(s, s % 2 == 1 ? std::initializer_list<std::int32_t>{2, 1}
                                                              : std::initializer_list<std::int32_t>{1, 2});
        for (int c = 1; c <= korvane::kNumCoefficients; ++c) {
            auto& a = korvane::storage().real(c);
            for (std::int64_t k = 0; k < a.size(); ++k)
                a.data()[k] = 1.0f + static_cast<float>((c * 37 + k * 11) % 64) / 64.0f;
        }
        // S00069, S00071 and S00073 mark only values above zero, so a negative entry in each
        // source leaves an element that must keep its earlier zero.
        c(3, 1, 1, 1) = -1.0f;       // EVFA
        // Subset 7 is odd and therefore reversed, so this entry decides D_VFA(1, 2, 2) and not
        // element (2, 2, 2).
        c(39, 2, 2, 2) = -0.25f;     // VFA
        c(24, 2, 1, 1) = -0.5f;      // VXWD
        c(97, 1) = 0.0f;             // VTMUSE
        c(94, 2) = 0.0f;             // VTMPROV
        c(93, 1, 1, 1) = 0.0f;       // VTFSD
        c(93, 2, 1, 1) = -1.0f;
    }

    // The overloads read the live array when they are called, and check calls the formulas after
    // the routine has run. A formula must therefore not read the coefficient that its routine
    // writes.
    static double V(int csno, int i) { return c(csno, i); }
    static double V(int csno, int i, int j) { return c(csno, i, j); }
    static double V(int csno, int i, int j, int k) { return c(csno, i, j, k); }
    static double V(int csno, int i, int j, int k, int l) { return c(csno, i, j, k, l); }
    // The mappings of the subsets lie one after another in a single array. ssmpst gives the place
    // of a subset's first position, and x counts from 1, hence the - 1.
    static int M(int subset, int x) { return tables::hsinc6().ssmp(tables::hsinc5().ssmpst(subset) + x - 1); }
    static int N(int set) { return tables::hsinc5().ssz(set); }
    // An empty set gives 0, as the model's sums do. The nested uses take the inner set's size at
    // each call, so changed sizes are seen.
    static double S(int set, const std::function<double(int)>& f)
    {
        double t = 0.0;
        for (int k = 1; k <= N(set); ++k) t += f(k);
        return t;
    }
    // The last element a of `set` with `image(a)` equal to x, 0 for none.
    static int from(int set, int x, const std::function<int(int)>& image)
    {
        // This turns a mapping round: given the position written, it finds the member that wrote
        // it. The search does not stop at the first hit, because in a loop of assignments the last
        // write stands. 0 is free to mean none, since members count from 1.
        int found = 0;
        for (int a = 1; a <= N(set); ++a)
            if (image(a) == x) found = a;
        return found;
    }

    // Runs the routine and compares every element of `csno` with `expect`
    // (nullopt: the element keeps its value).
    void check(Routine f, int csno, const Expect& expect)
    {
        // The copy is needed for elements the formula declines; after the run their old values
        // exist nowhere else.
        const std::vector<float> before = values(csno);
        ASSERT_OK(run(f));
        // The shape table counts from 0 and coefficients from 1. Extents beyond the rank stay at
        // 1, so the four loops below also serve vectors and single values.
        const driver::CoefficientShape& shape = korvane::shapeTable()[static_cast<std::size_t>(csno - 1)];
        Idx ext{1, 1, 1, 1};
        for (int d = 0; d < shape.rank; ++d)
            ext[static_cast<std::size_t>(d)] = N(shape.extents[static_cast<std::size_t>(d)].set);
        std::size_t k = 0;
        // The first index runs innermost, which matches the storage order, so k can simply count
        // along. It advances in the loop header and thus also when a skipped element continues.
        for (int l = 1; l <= ext[3]; ++l)
            for (int z = 1; z <= ext[2]; ++z)
                for (int j = 1; j <= ext[1]; ++j)
                    for (int i = 1; i <= ext[0]; ++i, ++k) {
                        const float got = korvane::storage().real(csno).data()[k];
                        const std::optional<double> want = expect({i, j, z, l});
                        if (!want) {
                            EXPECT_EQ(got, before[k]) << "c" << csno << " element " << k + 1 << " changed";
                            continue;
                        }
                        // The tolerance is absolute below 1 and relative above it, so a share near
                        // zero is not held to an impossibly small difference.
                        EXPECT_NEAR(got, *want, 1e-5 * std::max(1.0, std::fabs(*want)))
                            << "c" << csno << " (" << i << "," << j << "," << z << "," << l << ")";
                    }
    }
};

using Opt = std::optional<double>;

TEST_F(KorvaneFormulas, AccountsAndTradeTotals)
{
    // These statements store one constant in every element. The value is captured as v = v because
    // C++17 does not let a lambda capture a structured binding directly.
    for (auto [f, x, v] : std::initializer_list<std::tuple<Routine, int, double>>{
             {korvane::s00001, 15, 0}, {korvane::s00003, 27, 1}, {korvane::s00004, 28, 1}, {korvane::s00005, 29, 0},
             {korvane::s00006, 30, 1}, {korvane::s00007, 31, 1}, {korvane::s00008, 32, 1}, {korvane::s00009, 33, 1},
             {korvane::s00010, 34, -1}, {korvane::s00011, 35, 10}, {korvane::s00012, 36, 0}, {korvane::s00013, 37, 1}})
        check(f, x, [v = v](const Idx&) { return Opt(v); });
    check(korvane::s00002, 15, [](const Idx& e) -> Opt {
        const int a = from(4, e[0], [](int j) { return M(2, j); });
        return a ? Opt(V(14, a, e[1])) : std::nullopt;
    });
    // S00014 and S00015 write the same coefficient through different subsets, so each is checked
    // right after its own run; after both, the earlier values may be overwritten.
    check(korvane::s00014, 39, [](const Idx& e) -> Opt {
        const int a = from(7, e[0], [](int x) { return M(6, x); });
        return a ? Opt(V(3, a, e[1], e[2])) : std::nullopt;
    });
    check(korvane::s00015, 39, [](const Idx& e) -> Opt {
        const int a = from(3, e[0], [](int x) { return M(7, x); });
        return a ? Opt(V(5, a, e[1], e[2]) + V(6, a, e[1], e[2])) : std::nullopt;
    });
    // The left side goes through two mappings, subset 6 and then subset 8. Exchanging them would
    // look up the second table with a position of the wrong set.
    check(korvane::s00016, 40, [](const Idx& e) -> Opt {
        const int a = from(7, e[0], [](int x) { return M(8, M(6, x)); });
        return a ? Opt(V(2, a, e[1])) : std::nullopt;
    });
    check(korvane::s00017, 40, [](const Idx& e) -> Opt {
        const int a = from(8, e[0], [](int x) { return M(10, x); });
        return a ? Opt(S(9, [&](int k) { return V(39, k, a, e[1]); })) : std::nullopt;
    });
    check(korvane::s00018, 41, [](const Idx& e) {
        return Opt(V(20, e[0], e[1]) + V(22, e[0], e[1]) + S(8, [&](int k) { return V(18, e[0], k, e[1]); }));
    });
    check(korvane::s00019, 42, [](const Idx& e) {
        return Opt(S(8, [&](int k) { return V(17, e[0], k, e[1]); }) + V(19, e[0], e[1]) + V(21, e[0], e[1]));
    });
    check(korvane::s00020, 43, [](const Idx& e) -> Opt {
        const int a = from(7, e[0], [](int x) { return M(8, M(6, x)); });
        return a ? Opt(S(8, [&](int k) { return V(16, a, k, e[1]); })) : std::nullopt;
    });
    check(korvane::s00021, 43, [](const Idx& e) -> Opt {
        const int a = from(3, e[0], [](int x) { return M(10, M(4, x)); });
        if (!a) return std::nullopt;
        return S(1, [&](int k) { return V(13, a, e[1], k); }) + V(41, a, e[1]) + V(15, a, e[1]);
    });
    // Here the search serves only to ask whether the position is an image at all; the value itself
    // is read at the written position, not at the member's.
    check(korvane::s00022, 43, [](const Idx& e) -> Opt {
        const int a = from(6, e[0], [](int x) { return M(10, M(5, x)); });
        return a ? Opt(V(40, e[0], e[1])) : std::nullopt;
    });
    check(korvane::s00023, 44, [](const Idx& e) { return Opt(V(7, e[0], e[1]) + V(8, e[0], e[1])); });
    check(korvane::s00024, 45, [](const Idx& e) { return Opt(S(3, [&](int k) { return V(44, k, e[0]); })); });
    check(korvane::s00025, 46, [](const Idx& e) { return Opt(V(9, e[0], e[1]) + V(10, e[0], e[1])); });
    check(korvane::s00026, 47, [](const Idx& e) { return Opt(S(3, [&](int k) { return V(46, k, e[0]); })); });
    check(korvane::s00027, 48, [](const Idx& e) {
        return Opt(S(3, [&](int k) { return V(44, k, e[0]) + V(46, k, e[0]); }) + V(4, e[0]));
    });
    check(korvane::s00028, 26, [](const Idx& e) { return Opt(V(48, e[0])); });
    for (auto [f, x, a, b] : std::initializer_list<std::tuple<Routine, int, int, int>>{
             {korvane::s00030, 50, 20, 41}, {korvane::s00031, 51, 22, 41}, {korvane::s00033, 53, 19, 42},
             {korvane::s00034, 54, 21, 42}, {korvane::s00052, 72, 8, 44}, {korvane::s00053, 73, 10, 46}})
        check(f, x, [a = a, b = b](const Idx& e) { return Opt(V(a, e[0], e[1]) / V(b, e[0], e[1])); });
    // The denominator has no index for the using sector, so the third index of the share is the
    // second one of VDM. The import shares below follow the same rule with VIM.
    check(korvane::s00029, 49, [](const Idx& e) { return Opt(V(18, e[0], e[1], e[2]) / V(41, e[0], e[2])); });
    check(korvane::s00032, 52, [](const Idx& e) { return Opt(V(17, e[0], e[1], e[2]) / V(42, e[0], e[2])); });
    check(korvane::s00035, 55, [](const Idx& e) {
        return Opt(V(39, M(7, e[0]), e[1], e[2]) / S(9, [&](int k) { return V(39, k, e[1], e[2]); }));
    });
    // Each term is divided before it is added, where the earlier share divides a single value by
    // the same total over set 9; the numerator covers only the members of set 7.
    check(korvane::s00036, 56, [](const Idx& e) {
        const double d = S(9, [&](int k) { return V(39, k, e[0], e[1]); });
        return Opt(S(7, [&](int k) { return V(39, M(6, k), e[0], e[1]) / d; }));
    });
    check(korvane::s00037, 57, [](const Idx& e) { return Opt(S(6, [&](int k) { return V(40, M(10, M(5, k)), e[0]); })); });
    check(korvane::s00038, 58, [](const Idx& e) {
        return Opt(S(6, [&](int k) { return V(40, M(10, M(5, k)), e[0]); }) - V(12, e[0]));
    });
    check(korvane::s00039, 59, [](const Idx&) { return Opt(S(1, [&](int k) { return V(58, k); })); });
    check(korvane::s00040, 60, [](const Idx& e) {
        return Opt(S(1, [&](int k) { return V(24, e[0], e[1], k); }) + V(15, e[0], e[1]));
    });
    check(korvane::s00041, 61, [](const Idx& e) { return Opt(S(3, [&](int k) { return V(60, k, e[0]); })); });
    check(korvane::s00042, 62, [](const Idx& e) { return Opt(S(1, [&](int k) { return V(60, e[0], k); })); });
    check(korvane::s00043, 63, [](const Idx& e) { return Opt(S(1, [&](int k) { return V(25, e[0], k, e[1]); })); });
    check(korvane::s00044, 64, [](const Idx& e) { return Opt(S(3, [&](int k) { return V(63, k, e[0]); })); });
    check(korvane::s00045, 65, [](const Idx& e) { return Opt(S(1, [&](int k) { return V(63, e[0], k); })); });
    check(korvane::s00046, 66, [](const Idx&) { return Opt(S(1, [&](int k) { return V(61, k); })); });
    // VST is added once per good, outside the sum over destinations. Inside it, it would count
    // once for each member of set 1.
    check(korvane::s00047, 67, [](const Idx& e) {
        return Opt(S(3, [&](int k) { return S(1, [&](int s) { return V(24, k, e[0], s); }) + V(15, k, e[0]); }) +
                   V(58, e[0]));
    });
    check(korvane::s00048, 68, [](const Idx& e) {
        return Opt(S(1, [&](int k) { return V(24, e[0], e[1], k); }) / S(1, [&](int k) { return V(13, e[0], e[1], k); }));
    });
    // This reads coefficient 68, which the check just before has computed, so the two must stay in
    // this order for the formula to use the routine's own ratio.
    check(korvane::s00049, 69, [](const Idx& e) {
        return Opt(S(1, [&](int k) { return V(24, e[0], e[1], k); }) + V(41, e[0], e[1]) * V(68, e[0], e[1]) +
                   V(15, e[0], e[1]));
    });
    check(korvane::s00050, 70, [](const Idx& e) { return Opt(S(1, [&](int k) { return V(69, e[0], k); })); });
}

// The fixture is set up anew, so coefficients computed in the previous test, such as 57 and 58,
// hold pattern values here. The formulas read whatever is stored, and each routine is tested
// against its direct inputs.
TEST_F(KorvaneFormulas, SharesDemandAndMargins)
{
    check(korvane::s00051, 71, [](const Idx& e) {
        return Opt(V(39, M(6, e[0]), e[1], e[2]) / S(7, [&](int k) { return V(39, M(6, k), e[1], e[2]); }));
    });
    check(korvane::s00054, 74, [](const Idx& e) { return Opt(V(6, e[0], e[1], e[2]) / V(39, M(7, e[0]), e[1], e[2])); });
    check(korvane::s00055, 75, [](const Idx& e) {
        return Opt(V(23, e[0], e[1], e[2]) / S(1, [&](int k) { return V(23, e[0], k, e[2]); }));
    });
    check(korvane::s00056, 76, [](const Idx& e) { return Opt(V(44, e[0], e[1]) / S(3, [&](int k) { return V(44, k, e[1]); })); });
    check(korvane::s00057, 77, [](const Idx& e) {
        return Opt(V(16, e[0], e[1], e[2]) / S(8, [&](int k) { return V(16, e[0], k, e[2]); }));
    });
    check(korvane::s00058, 78, [](const Idx& e) { return Opt(V(57, e[0]) / (V(11, e[0]) + V(58, e[0]))); });
    // Three mappings lead from set 11 to the sector, 11 then 6 then 8. The same sum stands above
    // and below the line, so it is formed once.
    check(korvane::s00059, 79, [](const Idx& e) {
        const double s = S(11, [&](int k) { return V(40, M(8, M(6, M(11, k))), e[0]); });
        return Opt(s / (s - V(12, e[0])));
    });
    // Outflows in coefficient 24 carry the region in the middle index and inflows in 25 carry it
    // in the last one, which is why a stands in different places in the two trade sums.
    check(korvane::s00060, 80, [](const Idx& e) {
        const int a = e[0];
        return Opt(S(3, [&](int k) { return V(44, k, a); }) + S(3, [&](int k) { return V(46, k, a); }) +
                   S(6, [&](int k) { return V(40, M(10, M(5, k)), a); }) +
                   S(3, [&](int k) { return S(1, [&](int s) { return V(24, k, a, s); }) + V(15, k, a); }) -
                   S(1, [&](int s) { return S(3, [&](int k) { return V(25, k, s, a); }); }));
    });
    check(korvane::s00061, 81, [](const Idx& e) { return Opt(1.0 - V(29, e[0], e[1])); });
    // The share-weighted mean of ALPHA enters both APE statements and EY, so one lambda serves
    // them; it reads the values that S00061 has just stored.
    const auto avg = [](int r) { return S(3, [&](int k) { return V(76, k, r) * V(81, k, r); }); };
    check(korvane::s00062, 82, [&](const Idx& e) { return Opt(V(81, e[1], e[2]) + V(81, e[0], e[2]) - avg(e[2])); });
    // S00063 restates the whole diagonal element and does not adjust the one S00062 left there.
    // Off the diagonal nothing may change.
    check(korvane::s00063, 82, [&](const Idx& e) -> Opt {
        if (e[0] != e[1]) return std::nullopt;
        return 2 * V(81, e[0], e[2]) - avg(e[2]) - V(81, e[0], e[2]) / V(76, e[0], e[2]);
    });
    check(korvane::s00064, 83, [](const Idx& e) { return Opt(V(82, e[0], e[0], e[1]) * V(76, e[0], e[1])); });
    // u scales the bracket to a weighted mean, with the weights CONSHR times INCPAR. The exact
    // case with the zero income above tests what happens when its denominator vanishes.
    check(korvane::s00065, 84, [&](const Idx& e) {
        const int i = e[0], r = e[1];
        const double u = 1.0 / S(3, [&](int k) { return V(76, k, r) * V(30, k, r); });
        const double bracket =
            S(3, [&](int k) { return V(76, k, r) * V(30, k, r) * V(81, k, r); }) + (1 - V(81, i, r)) * V(30, i, r);
        return Opt(V(81, i, r) + u * bracket - avg(r));
    });
    check(korvane::s00066, 85, [](const Idx&) { return Opt(0.0); });
    check(korvane::s00067, 85, [](const Idx& e) {
        return Opt((V(82, e[0], e[1], e[2]) - V(84, e[0], e[2])) * V(76, e[1], e[2]));
    });
    // The four arrays of marks are cleared first; the conditional statements after them write ones
    // only, so a declined element must still hold this zero.
    for (auto [f, x] : std::initializer_list<std::pair<Routine, int>>{
             {korvane::s00068, 86}, {korvane::s00070, 87}, {korvane::s00072, 88}, {korvane::s00074, 89}})
        check(f, x, [](const Idx&) { return Opt(0.0); });
    check(korvane::s00069, 86, [](const Idx& e) { return V(3, e[0], e[1], e[2]) > 0 ? Opt(1.0) : std::nullopt; });
    check(korvane::s00071, 87, [](const Idx& e) { return V(39, M(7, e[0]), e[1], e[2]) > 0 ? Opt(1.0) : std::nullopt; });
    check(korvane::s00073, 88, [](const Idx& e) { return V(24, e[0], e[1], e[2]) > 0 ? Opt(1.0) : std::nullopt; });
    check(korvane::s00075, 89, [](const Idx& e) {
        return from(2, e[0], [](int x) { return M(1, x); }) ? Opt(1.0) : std::nullopt;
    });
    check(korvane::s00076, 90, [](const Idx& e) {
        return Opt(V(40, M(10, e[0]), e[1]) - S(9, [&](int k) { return V(39, k, e[0], e[1]); }));
    });
    // The surplus is written as pairs of receipts less payments. In net3 and net83 the first
    // coefficient number is added and the second subtracted, so exchanging two arguments turns a
    // term's sign.
    check(korvane::s00077, 91, [](const Idx& e) {
        const int a = e[0];
        const auto net3 = [&](int x, int y) { return S(3, [&](int k) { return V(x, k, a) - V(y, k, a); }); };
        const auto net83 = [&](int x, int y) {
            return S(8, [&](int j) { return S(3, [&](int k) { return V(x, k, j, a) - V(y, k, j, a); }); });
        };
        return Opt(S(7, [&](int k) { return V(40, M(8, M(6, k)), a); }) - V(12, a) +
                   S(10, [&](int k) { return V(43, k, a) - V(40, k, a); }) +
                   S(8, [&](int j) { return S(7, [&](int k) { return V(39, M(6, k), j, a) - V(16, k, j, a); }); }) +
                   net3(8, 19) + net3(7, 20) + net3(10, 21) + net3(9, 22) + net83(6, 17) + net83(5, 18) +
                   S(1, [&](int s) { return S(3, [&](int k) { return V(24, k, a, s) - V(13, k, a, s); }); }) +
                   S(1, [&](int s) { return S(3, [&](int k) { return V(23, k, s, a) - V(25, k, s, a); }); }) -
                   S(3, [&](int k) { return V(44, k, a) + V(46, k, a); }) - V(4, a));
    });
    check(korvane::s00078, 93, [](const Idx& e) { return Opt(S(4, [&](int m) { return V(92, m, e[0], e[1], e[2]); })); });
    check(korvane::s00079, 94, [](const Idx& e) { return Opt(S(1, [&](int k) { return V(14, e[0], k); })); });
    check(korvane::s00080, 95, [](const Idx& e) { return Opt(S(4, [&](int m) { return V(14, m, e[0]); })); });
    check(korvane::s00081, 96, [](const Idx&) { return Opt(S(1, [&](int r) { return S(4, [&](int m) { return V(14, m, r); }); })); });
    check(korvane::s00082, 97, [](const Idx& e) {
        return Opt(S(1, [&](int s) { return S(1, [&](int r) { return S(3, [&](int i) { return V(92, e[0], i, r, s); }); }); }));
    });
    // The result has m as its first index although the formula does not use it, so the same share
    // is repeated for each m. S00084 then replaces it where VTMUSE is not zero.
    check(korvane::s00083, 98, [](const Idx& e) { return Opt(V(93, e[1], e[2], e[3]) / V(96, 1)); });
    check(korvane::s00084, 98, [](const Idx& e) {
        return V(97, e[0]) != 0 ? Opt(V(92, e[0], e[1], e[2], e[3]) / V(97, e[0])) : std::nullopt;
    });
    check(korvane::s00085, 99, [](const Idx& e) { return Opt(V(95, e[1]) / V(96, 1)); });
    check(korvane::s00086, 99, [](const Idx& e) {
        return V(94, e[0]) != 0 ? Opt(V(14, e[0], e[1]) / V(94, e[0])) : std::nullopt;
    });
    check(korvane::s00087, 100, [](const Idx&) {
        return Opt(S(1, [&](int s) {
            return S(1, [&](int r) { return S(3, [&](int i) { return S(4, [&](int m) { return V(92, m, i, r, s); }); }); });
        }));
    });
    // S00088 and S00089 divide the cases between them by the sign of VTFSD, so each declines the
    // elements the other fills.
    check(korvane::s00088, 101, [](const Idx& e) {
        const double t = V(93, e[1], e[2], e[3]);
        return t > 0 ? Opt(V(92, e[0], e[1], e[2], e[3]) / t) : std::nullopt;
    });
    check(korvane::s00089, 101, [](const Idx& e) {
        return V(93, e[1], e[2], e[3]) == 0 ? Opt(V(97, e[0]) / V(100, 1)) : std::nullopt;
    });
    // Coefficient 102 must be computed before the next two, which divide its two parts by it; the
    // two shares of an element then add up to one.
    check(korvane::s00090, 102, [](const Idx& e) { return Opt(V(24, e[0], e[1], e[2]) + V(93, e[0], e[1], e[2])); });
    check(korvane::s00091, 103, [](const Idx& e) { return Opt(V(24, e[0], e[1], e[2]) / V(102, e[0], e[1], e[2])); });
    check(korvane::s00092, 104, [](const Idx& e) { return Opt(V(93, e[0], e[1], e[2]) / V(102, e[0], e[1], e[2])); });
}

TEST_F(KorvaneFormulas, SectorAndStageShares)
{
    // The group's output for region q goes through three mappings, 12, 4 and 10, to reach the
    // position in VOM. It is the common denominator of the group shares below.
    const auto O = [](int q) { return S(12, [&](int k) { return V(43, M(10, M(4, M(12, k))), q); }); };
    // A fixed element is the stage to which the first member of a small subset points. Neither
    // mapping changes during this test, so the two positions can be read once and captured by
    // value.
    const int f = M(38, 1), g = M(40, 1);
    const auto A = [](int p, int q) { return V(40, M(10, p), q) - V(43, M(10, p), q); };
    // The subset argument 0 means that k is used as it stands. With a subset, as in E(24, 25, p,
    // q), the factor is first looked up, and VFA then needs mapping 6 on top, since it is stored
    // over a different set from VFMX.
    const auto E = [f](int set, int subset, int p, int q) {
        return S(set, [&](int k) {
            const int e = subset ? M(subset, k) : k;
            return V(108, e, p, q, f) - V(39, M(6, e), p, q);
        });
    };
    const auto D = [g](int p, int q) { return S(21, [&](int k) { return V(109, M(21, k), p, q, g) - V(5, M(21, k), p, q); }); };
    const auto I = [g](int p, int q) { return S(21, [&](int k) { return V(110, M(21, k), p, q, g) - V(6, M(21, k), p, q); }); };
    const auto G = [f](int p, int q) { return S(7, [&](int k) { return V(16, k, p, q) - V(108, k, p, q, f); }); };
    const auto H = [](int p, int q) { return S(7, [&](int k) { return V(16, k, p, q) - V(39, M(6, k), p, q); }); };
    // G subtracts VFM less VFMX and H adds VFM less VFA, so VFM cancels and the total equals T
    // below apart from rounding. The longer form keeps every array the tax statement reads in the
    // check.
    const auto tax = [&](int p, int q) { return A(p, q) - G(p, q) + H(p, q) + D(p, q) + I(p, q); };
    const auto T = [&](int p, int q) { return A(p, q) + E(7, 0, p, q) + D(p, q) + I(p, q); };

    check(korvane::s00093, 111, [&](const Idx& e) {
        const int q = M(1, e[0]), s = M(39, 1);
        return Opt(S(12, [&](int j) {
                       const int p = M(4, M(12, j));
                       return S(28, [&](int k) { return V(107, M(28, k), p, q) - V(108, M(28, k), p, q, s); });
                   }) /
                   O(q));
    });
    check(korvane::s00094, 112, [&](const Idx& e) { return Opt(tax(M(4, e[0]), M(1, e[1]))); });
    check(korvane::s00095, 113, [&](const Idx& e) {
        const int p = M(4, e[0]), q = M(1, e[1]);
        return Opt(tax(p, q) / V(43, M(10, p), q) + 1);
    });
    // The six shares differ only in routine, target and numerator; the denominator T and the
    // mappings of sector and region are common to them.
    struct Part {
        Routine f;
        int x;
        std::function<double(int, int)> num;
    };
    const Part parts[] = {
        {korvane::s00096, 114, A},
        {korvane::s00097, 115, [&](int p, int q) { return E(24, 25, p, q); }},
        {korvane::s00098, 116, [&](int p, int q) { return E(30, 31, p, q); }},
        {korvane::s00099, 117, [&](int p, int q) { return E(29, 29, p, q); }},
        {korvane::s00100, 118, [&](int p, int q) { return E(11, 11, p, q); }},
        {korvane::s00101, 119, [&](int p, int q) { return D(p, q) + I(p, q); }},
    };
    for (const Part& k : parts)
        check(k.f, k.x, [&](const Idx& e) {
            const int p = M(4, M(12, e[0])), q = M(1, e[1]);
            return Opt(k.num(p, q) / T(p, q));
        });
    check(korvane::s00102, 120, [&](const Idx& e) {
        const int q = M(1, e[1]), x = M(28, e[0]);
        return Opt(S(12, [&](int k) {
                       const int p = M(4, M(12, k));
                       return V(108, x, p, q, M(39, 1)) - V(108, x, p, q, M(41, 1));
                   }) /
                   O(q));
    });
    const Routine gct[] = {korvane::s00103, korvane::s00104, korvane::s00105, korvane::s00106,
                           korvane::s00107, korvane::s00108, korvane::s00109, korvane::s00110,
                           korvane::s00111, korvane::s00112, korvane::s00113, korvane::s00114};
    for (int m = 1; m <= 12; ++m) {
        // The subsets advance by three per member: member 1 uses 43 for its sectors and 41 less 44
        // for the stages, and member 12 uses 76 and 74 less 38, going back to the fixed stage of
        // the first family.
        const int a = 3 * m + 40, b = 3 * m + 38, cc = m == 12 ? 38 : 3 * m + 41;
        check(gct[m - 1], 120 + m, [&](const Idx& e) {
            const int q = M(1, e[1]), x = M(28, e[0]);
            return Opt(S(34 + m, [&](int k) { return V(108, x, M(a, k), q, M(b, 1)) - V(108, x, M(a, k), q, M(cc, 1)); }) /
                       O(q));
        });
    }
    // The quotient is formed for each sector m and then summed, and the import difference is
    // bracketed as in the routine. The bracket matters only for rounding, which the test of the
    // import part covers.
    check(korvane::s00115, 133, [&](const Idx& e) {
        const int q = M(1, e[0]), s = M(42, 1);
        return Opt(S(12, [&](int m) {
            const int p = M(4, M(12, m));
            return S(21, [&](int t) {
                       const int i = M(21, t);
                       return V(18, i, p, q) - V(109, i, p, q, s) + (V(17, i, p, q) - V(110, i, p, q, s));
                   }) /
                   O(q);
        }));
    });
    const Routine intgct[] = {korvane::s00116, korvane::s00117, korvane::s00118, korvane::s00119,
                              korvane::s00120, korvane::s00121, korvane::s00122, korvane::s00123,
                              korvane::s00124, korvane::s00125, korvane::s00126, korvane::s00127};
    for (int m = 1; m <= 12; ++m) {
        // Member 1 takes stage 42 less stage 45 and member 12 takes stage 75 less stage 40, the
        // starting subset. The sectors come from the same subsets as in the factor family above.
        const int a = 3 * m + 40, b = 3 * m + 39, cc = m == 12 ? 40 : 3 * m + 42;
        check(intgct[m - 1], 133 + m, [&](const Idx& e) {
            const int q = M(1, e[0]);
            // Unlike the factor shares, which divide by the output of the whole group, these
            // divide by the output of the member's own sectors, so the sum runs over set 34 + m.
            const double out = S(34 + m, [&](int k) { return V(43, M(10, M(a, k)), q); });
            return Opt(S(34 + m, [&](int w) {
                const int p = M(a, w);
                return S(21, [&](int t) {
                           const int i = M(21, t);
                           return V(109, i, p, q, M(b, 1)) - V(109, i, p, q, M(cc, 1)) + V(110, i, p, q, M(b, 1)) -
                                  V(110, i, p, q, M(cc, 1));
                       }) /
                       out;
            }));
        });
    }
}

}  // namespace
