// The storage tests of a simulating model whose storage is a
// driver::ModelStorage (korvane, tessaly): a run with the model's shape
// tables and variables installed at the set sizes a test gives, the three
// allocations as the main program calls them, the trace lines of a
// refusal, and the checks every such model's storage must pass.
//
//     class KorvaneStorage : public standin::testing::ModelStorageFixture {
//         void SetUp() override
//         {
//             RunFixture::SetUp();
//             startModel(korvane::modelStorage(), sizes, rows, korvane::kNumVariables);
//         }
//     };
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "driver/storagetables.hpp"
#include "modelaccess/arrayref.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace standin::testing {

using Traces = std::vector<std::string>;

// The set of each extent, in order (0 for a fixed extent).
std::vector<int> argumentSets(const driver::CoefficientShape& s);
// How many rows have each rank (a single value counted as rank 1).
std::map<int, int> countByRank(const std::vector<driver::CoefficientShape>& rows);

class ModelStorageFixture : public services::testing::RunFixture {
protected:
    // Starts a run with `model`'s shape table at `setSizes` (sets 1 up),
    // the variables as the model tables list them (`variables`, of
    // `numVariables`) and no preset.
    void startModel(driver::ModelStorage& model, const std::vector<std::int32_t>& setSizes,
                    const std::vector<driver::CoefficientShape>& variables, std::int32_t numVariables);
    driver::ModelStorage& model() { return *model_; }

    void allocate(std::int32_t csno, services::ErrMsg& err);
    void allocateUpdates(services::ErrMsg& err);
    void allocateVariables(services::ErrMsg& err);
    // The trace lines printed, in order, without their common head.
    Traces traces() const;

    // The lookup of `csno` (allocated) fills slot `slot` (1 to 14: real
    // ranks 1 to 7, then integer ranks 1 to 7) and no other, with the
    // extents given; `found` is that slot.
    void expectFoundInSlot(std::int32_t csno, int slot, const std::vector<std::int64_t>& extents,
                           modelaccess::ArrayRef& found);
    // The update array of `csno` (allocated) is found in real slot `slot`
    // and no other, with the extents given.
    void expectUpdateInSlot(std::int32_t csno, int slot, const std::vector<std::int64_t>& extents);
    // The update lookup refuses `csno` with the trace lines `expected`;
    // every slot comes back as passed (`slotsKept`) or null.
    void expectUpdateRefused(std::int32_t csno, const Traces& expected, bool slotsKept);
    // Each number is refused before the size check is asked, by the
    // allocation and the lookup alike, under the front procedure's name
    // only; the lookup leaves every slot as it was.
    void expectRefusedOutsideTheModules(std::initializer_list<std::int32_t> numbers);
    // A second allocation of `csno` once the sets `grown` have size 2:
    // 5014 under `module`'s trace, then the front one; the array at the new
    // sizes (its first extent 2) and not preset.
    void expectSecondAllocationRefused(std::int32_t csno, std::string_view module,
                                       std::initializer_list<std::int32_t> grown);
    // A negative size of `set` refuses `csno`: the size check's report,
    // then `module`'s trace and the front one; nothing allocated.
    void expectNegativeSizeRefused(std::int32_t set, std::int32_t csno, std::string_view module);
    // The update allocation stopped at `csno`, the `before`-th updated
    // coefficient (from 0): the first module's trace, then the front one;
    // the arrays before it kept, and a second call allocates the rest.
    void expectUpdateAllocationStoppedAt(std::int32_t csno, int before);
    // The variable allocation stopped at `vcno`, `before` arrays in: the
    // arrays of the variables before it kept, and a second call allocates
    // the rest.
    void expectVariableAllocationStoppedAt(std::int32_t vcno, int before);
    // Every allocation failure of the three allocations ends in the memory
    // error, with as many failures at least as arrays.
    void expectEveryAllocationFailureIsTheMemoryError();

    // A slot that held storage before a refused call, to show it is kept.
    services::FArray<float> marker_;

private:
    driver::ModelStorage* model_ = nullptr;
};

}  // namespace standin::testing
