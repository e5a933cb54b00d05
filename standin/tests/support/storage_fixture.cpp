/*
 * Drives a model's coefficient, update and variable storage from tests and checks what the
 * allocation and lookup calls leave behind. A test first calls startModel, which records the model
 * and installs its tables; the later methods reach that model and read set sizes from the shared
 * tables. The refusal checks pair the returned message with the routine names parsed from the
 * terminal text, so they clear the output before the call under test. Several lookups start with
 * slots pointing at a marker array, which tells a slot that was cleared from one that was left
 * alone.
 */
#include "standin/tests/support/storage_fixture.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "blocks/pqincf.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace standin::testing {

using services::ErrMsg;

// Reads only the first `rank` extents, in argument order, so a scalar (rank 0) gives an empty
// list.
std::vector<int> argumentSets(const driver::CoefficientShape& s)
{
    std::vector<int> sets;
    for (int d = 0; d < s.rank; ++d) sets.push_back(s.extents[static_cast<std::size_t>(d)].set);
    return sets;
}

std::map<int, int> countByRank(const std::vector<driver::CoefficientShape>& rows)
{
    std::map<int, int> byRank;
    // A scalar counts as rank 1: ranks 0, 1 and 3 give {1: 2, 3: 1}.
    for (const driver::CoefficientShape& s : rows) ++byRank[std::max(s.rank, 1)];
    return byRank;
}

// Keeps a pointer to `model`, not a copy, so the model must outlive every later call on the
// fixture.
void ModelStorageFixture::startModel(driver::ModelStorage& model, const std::vector<std::int32_t>& setSizes,
                                     const std::vector<driver::CoefficientShape>& variables,
                                     std::int32_t numVariables)
{
    model_ = &model;
    startRun();
    driver::testing::installShapeModel(model.shapeTable(), setSizes);
    driver::testing::installVariables(variables, numVariables);
    // The block is global and expectSecondAllocationRefused leaves 2.5 in it, so each start sets
    // it back to 0.
    blocks::pqincf() = {1, 0.0f};
}

void ModelStorageFixture::allocate(std::int32_t csno, ErrMsg& err)
{
    // The set tables are passed afresh on every call, so a test may change a set's size between
    // two allocations.
    model().storage().ssal1c(csno, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
}

void ModelStorageFixture::allocateUpdates(ErrMsg& err)
{
    model().updates().ssaluc(tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
}

void ModelStorageFixture::allocateVariables(ErrMsg& err)
{
    model().variables().ssalvc(tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
}

// Gives the routine names in the order they were printed, from the innermost routine that failed
// out to its callers.
Traces ModelStorageFixture::traces() const
{
    Traces out;
    const std::string text = terminalText();
    const std::string head = "(ERROR RETURN FROM ROUTINE: ";
    for (std::size_t p = text.find(head); p != std::string::npos; p = text.find(head, p + 1)) {
        const std::size_t b = p + head.size();
        // Padding before the parenthesis is kept, which is why some expected names carry trailing
        // blanks: "SSALUC1   " is not "SSALUC1".
        out.push_back(text.substr(b, text.find(')', b) - b));
    }
    return out;
}

// A failed ASSERT returns from this method only; the caller goes on, and `found` may then be
// unset.
void ModelStorageFixture::expectFoundInSlot(std::int32_t csno, int slot, const std::vector<std::int64_t>& extents,
                                            modelaccess::ArrayRef& found)
{
    ErrMsg err;
    modelaccess::CoefficientSlots slots;
    model().storage().ssctp(csno, slots, err);
    ASSERT_OK(err);
    // Exactly one of the 14 slots may be non-null, the expected one.
    for (int s = 1; s <= 14; ++s)
        ASSERT_EQ(slots.slot[static_cast<std::size_t>(s - 1)].null(), s != slot) << csno << " slot " << s;
    found = slots.slot[static_cast<std::size_t>(slot - 1)];
    // Slots 1 to 7 and 8 to 14 both run through ranks 1 to 7: slot 9 gives (9 - 1) % 7 + 1 = 2.
    ASSERT_EQ(found.rank(), (slot - 1) % 7 + 1);
    for (int d = 1; d <= found.rank(); ++d) EXPECT_EQ(found.extent(d), extents[static_cast<std::size_t>(d - 1)]);
}

void ModelStorageFixture::expectUpdateInSlot(std::int32_t csno, int slot, const std::vector<std::int64_t>& extents)
{
    ASSERT_TRUE(marker_.allocated() || marker_.allocate({1}));
    modelaccess::RealSlots slots;
    // Every slot starts non-null, so the null checks below prove that the lookup cleared the other
    // slots itself.
    for (auto& s : slots.slot) s = modelaccess::ArrayRef::of(marker_);
    ErrMsg err;
    model().updates().ssutp(csno, slots, err);
    ASSERT_OK(err);
    for (int s = 1; s <= 7; ++s) ASSERT_EQ(slots.real(s).null(), s != slot) << csno << " slot " << s;
    // A real slot's number is also its array's rank, so `slot` bounds the extents compared.
    for (int d = 1; d <= slot; ++d)
        EXPECT_EQ(slots.real(slot).extent(d), extents[static_cast<std::size_t>(d - 1)]) << csno;
}

// With `slotsKept` the refused lookup must leave all slots non-null as they were filled; without
// it, all must have become null.
void ModelStorageFixture::expectUpdateRefused(std::int32_t csno, const Traces& expected, bool slotsKept)
{
    SCOPED_TRACE(csno);
    ASSERT_TRUE(marker_.allocated() || marker_.allocate({1}));
    clearOutput();
    ErrMsg err;
    modelaccess::RealSlots slots;
    for (auto& s : slots.slot) s = modelaccess::ArrayRef::of(marker_);
    model().updates().ssutp(csno, slots, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CSNO");
    EXPECT_EQ(traces(), expected) << terminalText();
    for (const auto& s : slots.slot) EXPECT_EQ(s.null(), !slotsKept);
}

void ModelStorageFixture::expectRefusedOutsideTheModules(std::initializer_list<std::int32_t> numbers)
{
    ASSERT_TRUE(marker_.allocate({2}));
    for (const std::int32_t csno : numbers) {
        SCOPED_TRACE(csno);
        clearOutput();
        ErrMsg err;
        allocate(csno, err);
        EXPECT_EQ(err.trimmed(), "E-Unexpected CSNO");
        EXPECT_EQ(traces(), (Traces{"SSAL1C"})) << terminalText();

        // Cleared again so that the traces below come from the lookup alone and not from the
        // refused allocation.
        clearOutput();
        ErrMsg lookup;
        modelaccess::CoefficientSlots slots;
        for (auto& s : slots.slot) s = modelaccess::ArrayRef::of(marker_);
        model().storage().ssctp(csno, slots, lookup);
        EXPECT_EQ(lookup.trimmed(), "E-Unexpected CSNO");
        EXPECT_EQ(traces(), (Traces{"SSCTP     "})) << terminalText();
        // Compares addresses, not just null: each slot must still point at the marker's own data.
        for (const auto& s : slots.slot) EXPECT_EQ(s.reals(), marker_.data());
    }
}

// Allocates `csno` twice without a release; the second call must fail and leave the first array in
// place.
void ModelStorageFixture::expectSecondAllocationRefused(std::int32_t csno, std::string_view module,
                                                        std::initializer_list<std::int32_t> grown)
{
    SCOPED_TRACE(csno);
    ErrMsg err;
    allocate(csno, err);
    ASSERT_OK(err);
    // The fill value changes after the first allocation, so an array that was filled again by the
    // refused call would show it.
    blocks::pqincf() = {1, 2.5f};
    for (const std::int32_t set : grown) driver::testing::setSize(set, 2);
    clearOutput();
    allocate(csno, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("(IOSTAT value is 5014.)")) << terminalText();
    EXPECT_EQ(traces(), (Traces{std::string(module), "SSAL1C"}));
    driver::CoefficientStorage& s = model().storage();
    EXPECT_TRUE(s.allocated(csno));
    // The accessor must match the element type, so the surviving array is read through integer()
    // or real() by its shape.
    if (s.shape(csno).type == driver::ElementType::integer) {
        EXPECT_EQ(s.integer(csno).extent(1), 2);
        for (const std::int32_t v : s.integer(csno)) EXPECT_NE(v, 2);
    } else {
        EXPECT_EQ(s.real(csno).extent(1), 2);
        for (const float v : s.real(csno)) EXPECT_NE(v, 2.5f);
    }
}

// Leaves the set at size -1, so later allocations in the same test see it too.
void ModelStorageFixture::expectNegativeSizeRefused(std::int32_t set, std::int32_t csno, std::string_view module)
{
    driver::testing::setSize(set, -1);
    clearOutput();
    ErrMsg err;
    allocate(csno, err);
    EXPECT_EQ(err.trimmed(), "E-Set size should not be negative");
    const Traces t = traces();
    // Only the last two traces are compared, as deeper routines may report first; this size check
    // keeps `t.end() - 2` valid.
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(Traces(t.end() - 2, t.end()), (Traces{std::string(module), "SSAL1C"})) << terminalText();
    EXPECT_FALSE(model().storage().allocated(csno));
}

// `before` is the position of `csno` among the updated coefficients, counted from 0, and so the
// number of allocations to let through before one fails. With coefficients 3, 5 and 9, csno 5 and
// before 1, only 3 ends up allocated.
void ModelStorageFixture::expectUpdateAllocationStoppedAt(std::int32_t csno, int before)
{
    const auto updated = model().updatedCoefficients();
    ASSERT_EQ(std::find(updated.begin(), updated.end(), csno) - updated.begin(), before);
    ErrMsg err;
    {
        // The inner scope ends the forced failure before the checks and the second attempt, which
        // must be able to allocate.
        services::FailAllocations fail(1, before);
        allocateUpdates(err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_EQ(traces(), (Traces{"SSALUC1   ", "SSALUC    "})) << terminalText();
    // Comparing numbers stands for comparing positions, which needs the updated coefficients in
    // ascending order.
    for (const std::int32_t c : updated) EXPECT_EQ(model().updates().allocated(c), c < csno) << c;
    ErrMsg again;
    // Nothing is released first: the repeat must succeed with the earlier arrays still allocated
    // and complete the rest.
    allocateUpdates(again);
    ASSERT_OK(again);
    for (const std::int32_t c : updated) EXPECT_TRUE(model().updates().allocated(c)) << c;
}

// The counterpart for variables: `before` must equal the position find() gives for `vcno`, and the
// table must ascend by number. Here a single routine reports the failure, where the updates report
// two.
void ModelStorageFixture::expectVariableAllocationStoppedAt(std::int32_t vcno, int before)
{
    ASSERT_EQ(model().variables().find(vcno), before);
    ErrMsg err;
    {
        services::FailAllocations fail(1, before);
        allocateVariables(err);
    }
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_EQ(traces(), (Traces{"SSALVC    "})) << terminalText();
    for (const driver::CoefficientShape& s : model().variableTable())
        EXPECT_EQ(model().variables().allocated(s.csno), s.csno < vcno) << s.csno;
    ErrMsg again;
    allocateVariables(again);
    ASSERT_OK(again);
    for (const driver::CoefficientShape& s : model().variableTable())
        EXPECT_TRUE(model().variables().allocated(s.csno)) << s.csno;
}

void ModelStorageFixture::expectEveryAllocationFailureIsTheMemoryError()
{
    const auto& t = tables::hsinc5();
    const auto count = static_cast<std::int32_t>(model().shapeTable().size());
    services::FArray<char> flags;
    ASSERT_TRUE(flags.allocate({count}, 'n'));
    // Frees all three storages, whichever one a sweep filled, so the same function serves every
    // sweep; its error results are not looked at.
    const auto release = [this] {
        ErrMsg e;
        model().storage().ssdaac(e);
        model().updates().ssdauc(e);
        model().variables().ssdavc(e);
    };
    // The sweep's count must reach the number of coefficients, since each needs at least one
    // allocation; a lower count would mean some were never exercised. The two sweeps below set the
    // same bound by updated coefficients and by variables.
    EXPECT_GE(services::testing::sweepAllocationFailures(release, [&] {
                  ErrMsg e;
                  model().storage().ssalac(count, flags, t.mmnst, t.ssz, e);
                  return e;
              }),
              count);
    EXPECT_GE(services::testing::sweepAllocationFailures(release, [this] {
                  ErrMsg e;
                  allocateUpdates(e);
                  return e;
              }),
              static_cast<std::int64_t>(model().updatedCoefficients().size()));
    EXPECT_GE(services::testing::sweepAllocationFailures(release, [this] {
                  ErrMsg e;
                  allocateVariables(e);
                  return e;
              }),
              static_cast<std::int64_t>(model().variableTable().size()));
}

}  // namespace standin::testing
