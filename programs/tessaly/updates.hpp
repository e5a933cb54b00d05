// tessaly's update drivers: m00033 and m00034 turn the step's solution
// into the changes of the 42 coefficients the model updates, each followed
// by its update-mode write and, for 23 of them, the range check of the new
// values; and the array-section fill the update of VFM starts from.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "driver/genupdate.hpp"
#include "driver/program.hpp"
#include "services/core/errmsg.hpp"

namespace tessaly {

// m00033: VERNUM to VST (23 routines, 24 UPDATE statements: VFM's two),
// range checks for all but VERNUM and SAVE.  m00034: VKB to VIFMX (19
// routines), range checks for VKB and VTMFSD only.
const driver::UpdateDriver& m00033Table();
const driver::UpdateDriver& m00034Table();
void m00033(driver::UpdateArguments& args, services::ErrMsg& err);
void m00034(driver::UpdateArguments& args, services::ErrMsg& err);

// Sets the section first(k) .. first(k) + count(k) - 1 of each of the seven
// dimensions of `array` (declared extents `extents`, first index fastest,
// a dimension the array lacks given as extent 1) to `value`.  Checked
// first, in this order, each with its location code: every first index at
// least 1 ("E 1 110" ... "E 1 170"), every count at least 1 ("E 1 210" ...
// "E 1 270": there is no empty section), every last index within its
// extent ("E 1 310" ... "E 1 370"); a failed check writes nothing.  An
// array holding fewer values than its extents address is an internal
// error.
void zvcvar(const std::array<std::int32_t, 7>& extents, std::span<float> array, float value,
            const std::array<std::int32_t, 7>& first, const std::array<std::int32_t, 7>& count,
            services::ErrMsg& err);

}  // namespace tessaly
