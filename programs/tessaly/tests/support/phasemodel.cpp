/*
 * Prepares the inputs and the comparison for checking tessaly's routines against a reference
 * evaluator. A test shapes the sets, allocates, fills the arrays from a seed and copies the run's
 * storage into a RefModel; the routine then works on the storage, the evaluator on the model, and
 * firstDifference compares the results. storeModel goes the other way, so a model blanked by
 * onlyReading can become a routine's input. Storage and set tables are shared by the whole
 * process, so sizes must be settled before allocation, and allocation before filling.
 */
#include "programs/tessaly/tests/support/phasemodel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>

#include "blocks/pqun1.hpp"
#include "driver/genarith.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace tessaly::testing {

using standin::testing::DivisionRule;
using standin::testing::RefEvaluator;
using standin::testing::RefModel;

// The evaluator is built on the first call and never deleted, so the reference stays valid for the
// whole process. Load faults and mismatches are reported only in the test that calls first; later
// callers get the same evaluator without a new failure.
const RefEvaluator& phaseEvaluator()
{
    static const auto* loaded = [] {
        auto* ev = new RefEvaluator;
        standin::testing::RefRules rules;
        rules.sumIndicesRecorded = true;
        rules.backsolveDivision = [](const std::string& tag) {
            return tag == "S01338" || tag == "S01378" || tag == "S01382" || tag == "S01383"
                       ? DivisionRule::anyZeroIsError
                       : DivisionRule::none;
        };
        std::string fault;
        if (!ev->loadPhases(ZV_TESSALY_MANIFEST, rules, fault)) ADD_FAILURE() << fault;
        for (const std::string& m : ev->mismatches()) ADD_FAILURE() << m;
        return ev;
    }();
    return *loaded;
}

void PhaseEvaluation::SetUp()
{
    SimulationPhases::SetUp();
    // The zero-divisor report of the dividing backsolves reads the
    // variable table and names elements.
    services::ErrMsg err;
    tables::allvc(kNumVariables + 1, err);
    ASSERT_OK(err);
    // Element names are made up from the first position alone: position 3 gives "e3", padded to 80
    // characters, with len 2 counting the name without its padding.
    statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                 std::int32_t& len, services::ErrMsg&) {
        const std::string name = "e" + std::to_string(a.positions[0]);
        text = services::padded(name, 80);
        len = static_cast<std::int32_t>(name.size());
    };
    statements::statementServices().pqwcvv = [](std::string_view, std::int32_t, int, std::string_view,
                                                 std::string_view, services::ErrMsg&) {};
}

void PhaseEvaluation::TearDown()
{
    statements::statementServices().zvatc2 = nullptr;
    statements::statementServices().pqwcvv = nullptr;
    SimulationPhases::TearDown();
}

void PhaseEvaluation::shapeRun()
{
    // Set numbers with their sizes; the sets not named keep 2.
    constexpr std::array<std::array<std::int32_t, 2>, 19> kSizes{{{1, 3},
                                                                   {2, 3},
                                                                   {3, 2},
                                                                   {4, 1},
                                                                   {5, 2},
                                                                   {6, 4},
                                                                   {7, 4},
                                                                   {8, 4},
                                                                   {9, 5},
                                                                   {10, 2},
                                                                   {11, 2},
                                                                   {12, 1},
                                                                   {13, 1},
                                                                   {14, 1},
                                                                   {27, 2},
                                                                   {28, 3},
                                                                   {29, 1},
                                                                   {30, 1},
                                                                   {31, 1}}};
    // Each map list below gives the 1-based position in the big set for elements 1, 2 and so on of
    // the small set, so its length must equal the small set's size. Map 1 has two entries because
    // set 3 has size 2, and they stay within 1 to 3 because set 2 has size 3.
    for (const auto& [set, n] : kSizes) size(set, n);
    // Subsets 1 to 19 (small set in big set): M10 and M11 meet at row 3 of
    // set 6 and leave row 4 to neither; M9 and M7 leave element 4 of set 9
    // out of M9's image.
    map(1, {3, 1});         // 3 in 2
    map(2, {2});            // 4 in 2
    map(3, {4, 1, 3});      // 2 in 7
    map(4, {2, 4});         // 5 in 7
    map(5, {2, 3, 4, 1});   // 6 in 8
    map(6, {4, 2, 1});      // 2 in 8
    map(7, {5, 2, 4, 1});   // 8 in 9
    map(8, {3, 5});         // 5 in 9
    map(9, {3, 5, 1, 2});   // 7 in 9
    map(10, {3, 1});        // 10 in 6
    map(11, {2, 3});        // 11 in 6
    map(12, {4});           // 12 in 6
    map(13, {2});           // 13 in 7
    map(14, {3});           // 14 in 7
    map(15, {3, 1});        // 27 in 28
    map(16, {2});           // 29 in 2
    map(17, {2});           // 30 in 28
    map(18, {3});           // 31 in 28
    map(19, {2});           // 30 in 27
}

namespace {

constexpr std::int32_t kSets = 31, kSubsets = 19;

// Draws from `seed` (moved on): 24 bits, a share of zeros of alternating sign.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : seed_(seed) {}
    // With a share of zeros, one draw decides whether the value is zero and a nonzero value takes
    // a second; without one, the test short-circuits and a value costs one draw. Changing the
    // share thus shifts the later values of a seed. A draw of 0.25 over [-2, 2) gives -2 + 4 *
    // 0.25 = -1.
    float operator()(ValueRange r)
    {
        if (r.zeros > 0.0f && unit() < r.zeros) {
            // The flag flips before it is used, so the first zero is -0.0f and the next +0.0f.
            negativeZero_ = !negativeZero_;
            return negativeZero_ ? -0.0f : 0.0f;
        }
        return r.low + (r.high - r.low) * unit();
    }

private:
    float unit()
    {
        seed_ = seed_ * 1664525u + 1013904223u;
        // The shift leaves an integer below 2^24, which a float holds exactly, so the quotient is
        // exact and below 1. From seed 0 the first state is 1013904223, shifted to 3960563, giving
        // about 0.236.
        return static_cast<float>(seed_ >> 8) / 16777216.0f;   // 24 bits in [0, 1)
    }
    std::uint32_t seed_;
    bool negativeZero_ = false;
};

}  // namespace

// One stream serves the real coefficients first and the variables after, in table order, so the
// values depend on the array sizes as well as on the seed.
void fillRandom(std::uint32_t seed, ValueRange coefficients, ValueRange variables)
{
    Draws next(seed);
    for (const auto& shape : shapeTable())
        if (shape.type == driver::ElementType::real)
            for (float& x : storage().real(shape.csno)) x = next(coefficients);
    for (const auto& shape : variableTable())
        for (float& x : tessaly::variables().array(shape.csno)) x = next(variables);
}

// The stream restarts at `seed`, so the variables differ from those fillRandom gives for the same
// seed, where the coefficients take the first draws.
void randomVariables(std::uint32_t seed, ValueRange variables)
{
    Draws next(seed);
    for (const auto& shape : variableTable())
        for (float& x : tessaly::variables().array(shape.csno)) x = next(variables);
}

void allocateVariables()
{
    // ASSERT_TRUE returns only from this lambda, so a failed allocation fails the test while the
    // loops below go on to the next array.
    const auto over = [](services::FArray<float>& a, const driver::CoefficientShape& shape) {
        std::array<std::int64_t, 7> e{1, 1, 1, 1, 1, 1, 1};
        for (int d = 0; d < shape.rank; ++d) {
            const auto& x = shape.extents[static_cast<std::size_t>(d)];
            e[static_cast<std::size_t>(d)] = x.set > 0 ? driver::setExtent(x.set) : x.fixed;
        }
        // A scalar has rank 0 and is allocated as a one-element array of rank 1, so it can be
        // filled and copied like the others.
        ASSERT_TRUE(a.allocateN(e.data(), shape.rank > 0 ? shape.rank : 1, 0.0f));
    };
    for (const auto& shape : variableTable()) over(tessaly::variables().array(shape.csno), shape);
    for (const auto& shape : updateTable()) over(updates().array(shape.csno), shape);
}

namespace {

std::vector<float> copyOf(const services::FArray<float>& a) { return {a.begin(), a.end()}; }

void copyInto(services::FArray<float>& a, const std::vector<float>& values)
{
    // A size mismatch returns before the copy, which could otherwise write past the end of `a`;
    // the array then keeps its old values.
    ASSERT_EQ(static_cast<std::size_t>(a.size()), values.size());
    std::copy(values.begin(), values.end(), a.begin());
}

}  // namespace

RefModel modelOfStorage()
{
    RefModel m;
    const auto& sets = tables::hsinc5();
    m.ssz.assign(kSets + 1, 0);
    for (std::int32_t s = 1; s <= kSets; ++s) m.ssz[static_cast<std::size_t>(s)] = sets.ssz(s);
    m.maps.assign(kSubsets + 1, {});
    // ssmpst(s) is where subset s starts in ssmp, and the size of its small set ssltsn(s) tells
    // how many entries to take. For map 1 of shapeRun these are 3 and 1.
    for (std::int32_t s = 1; s <= kSubsets; ++s)
        for (std::int32_t k = 0; k < sets.ssz(sets.ssltsn(s)); ++k)
            m.maps[static_cast<std::size_t>(s)].push_back(tables::hsinc6().ssmp(sets.ssmpst(s) + k));
    m.arrays.assign(kNumCoefficients + 1, {});
    for (const auto& shape : shapeTable())
        if (shape.type == driver::ElementType::real)
            m.arrays[static_cast<std::size_t>(shape.csno)] = copyOf(storage().real(shape.csno));
    m.variables.assign(kNumVariables + 1, {});
    for (const auto& shape : variableTable())
        m.variables[static_cast<std::size_t>(shape.csno)] = copyOf(tessaly::variables().array(shape.csno));
    m.updates.assign(kNumCoefficients + 1, {});
    for (const auto& shape : updateTable())
        m.updates[static_cast<std::size_t>(shape.csno)] = copyOf(updates().array(shape.csno));
    return m;
}

// Set sizes and mappings are not written back, so the run must still have those the model was
// taken with. An array of another size fails in copyInto, and the rest are still stored.
void storeModel(const RefModel& m)
{
    for (const auto& shape : shapeTable())
        if (shape.type == driver::ElementType::real)
            copyInto(storage().real(shape.csno), m.arrays[static_cast<std::size_t>(shape.csno)]);
    for (const auto& shape : variableTable())
        copyInto(tessaly::variables().array(shape.csno), m.variables[static_cast<std::size_t>(shape.csno)]);
    for (const auto& shape : updateTable())
        copyInto(updates().array(shape.csno), m.updates[static_cast<std::size_t>(shape.csno)]);
}

// NaN spreads through sums and products, so a result computed from an array not listed fails the
// bit comparison. Sets, mappings and update arrays keep their values, and an empty list blanks its
// whole group.
RefModel onlyReading(const RefModel& m, const std::vector<std::int32_t>& coefficients,
                                      const std::vector<std::int32_t>& variables)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    RefModel out = m;
    const auto blank = [&](std::vector<std::vector<float>>& arrays, const std::vector<std::int32_t>& kept) {
        for (std::size_t n = 1; n < arrays.size(); ++n)
            if (std::find(kept.begin(), kept.end(), static_cast<std::int32_t>(n)) == kept.end())
                std::fill(arrays[n].begin(), arrays[n].end(), kNaN);
    };
    blank(out.arrays, coefficients);
    blank(out.variables, variables);
    return out;
}

std::string firstDifference(const services::FArray<float>& routine, const std::vector<float>& evaluator)
{
    if (static_cast<std::size_t>(routine.size()) != evaluator.size())
        return "sizes " + std::to_string(routine.size()) + " and " + std::to_string(evaluator.size());
    for (std::size_t k = 0; k < evaluator.size(); ++k) {
        const float a = routine.data()[k], b = evaluator[k];
        // Comparing bits tells +0.0 from -0.0 and lets a NaN match a NaN of the same bits; ==
        // would do the reverse in both cases.
        if (std::memcmp(&a, &b, sizeof a) == 0) continue;
        std::ostringstream s;
        s << "element " << k + 1 << ": routine " << std::setprecision(9) << a << " (0x" << std::hex
          << std::bit_cast<std::uint32_t>(a) << "), evaluator " << std::dec << b << " (0x" << std::hex
          << std::bit_cast<std::uint32_t>(b) << ")";
        return s.str();
    }
    return {};
}

void MicroPhases::SetUp()
{
    ProgramLockstepTest::SetUp();
    setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
}

// An extra driver at the end of the program's list calls `body`, so it sees the storage the
// statements have just filled. The file checks use EXPECT because ASSERT needs a void function;
// after a failed write the run still goes on.
int MicroPhases::afterStatementPass(int groups, const std::function<void()>& body, bool& ran)
{
    ran = false;
    std::string output;
    EXPECT_TRUE(writeVariant(tempDir(), "micro", output)) << output;
    const std::string path = tempPath("phases.axs");
    tables::testing::StatementFileBuilder b;
    b.blankGroups(groups);
    EXPECT_TRUE(b.write(path));
    driver::ProgramDescriptor program = statementProgram();
    std::vector<driver::DriverEntry> drivers(program.drivers.begin(), program.drivers.end());
    drivers.push_back(driver::DriverEntry{"PHASES", [&](driver::PassArguments& args, services::ErrMsg&) {
                                              // `ran` is set before the body starts, so later
                                              // calls of this driver return at once and the body
                                              // cannot run twice.
                                              if (args.passCount < 1 || ran) return;
                                              ran = true;
                                              // The stand-in statement file for the body, the run's own
                                              // put back after it.
                                              std::int32_t& statements =
                                                  blocks::pqun1()(blocks::un1::kAuxStatement);
                                              const std::int32_t own = statements;
                                              unit = attachFile(path, services::FileStatus::Old,
                                                                services::FileAction::Read,
                                                                services::FileForm::Unformatted);
                                              statements = unit;
                                              body();
                                              statements = own;
                                              services::ErrMsg closing;
                                              services::clseq(unit, "keep", closing);
                                          }});
    program.drivers = drivers;
    std::vector<driver::testing::ProbedPass> passes;
    // The added driver captures path, body and ran by reference, so they must live until run
    // returns.
    return run(program, driver::testing::LockstepMode::carriedOut, passes);
}

}  // namespace tessaly::testing
