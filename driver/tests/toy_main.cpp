// A toy model program on the shared main program: one set, one
// coefficient over it, its read and its write, carried out by one
// hand-written driver with hand-made storage.  The driver tests start it
// as a process, the way users start the model programs.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "blocks/identities.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqun1.hpp"
#include "driver/mainprogram.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/farray.hpp"
#include "services/errors.hpp"
#include "services/fsys.hpp"
#include "sets/setstatements.hpp"
#include "modelaccess/pqscrs.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

constexpr services::RoutineTrace kToydrv{"TOYDRV"};
services::FArray<float> one;   // ONE over STG

// m00001: SET STG; ONE declared (allocated in the preliminary pass); the
// read of ONE; the write of ONE.
void toyDriver(driver::PassArguments&, ErrMsg& err)
{
    const int axs = blocks::pqun1()(blocks::un1::kAuxStatement);
    std::int32_t setno = 1;
    sets::pqst("pq", axs, setno, err);
    if (kToydrv.failed(err)) return;
    if (blocks::pqprei().inPreliminaryPass != 0 && !one.allocated()) {
        if (!one.allocate({std::max<std::int64_t>(0, tables::hsinc5().ssz(1))})) return kToydrv.noMemory(err);
    }
    for (int statement = 0; statement < 2; ++statement) {
        bool wrote = false;
        std::int32_t number = 0;
        modelaccess::pqscrsExtra("pq", axs, wrote, number, err);
        if (kToydrv.failed(err)) return;
    }
}

void toyCoefficient(std::int32_t csno, modelaccess::CoefficientSlots& slots, ErrMsg& err)
{
    if (csno != 1) return err.set("E-Unexpected CSNO");
    if (one.allocated()) slots.real(1) = modelaccess::ArrayRef::of(one);
}

constexpr blocks::ProgramIdentity kToyIdentity{
    "drivertoy", "<drivertoy 20-MAY-2014>                                               ",
    "at 10:00:00 on 20-MAY-2014              ", "drivertoy.tab"};

const std::array<driver::DriverEntry, 1> kDrivers{{{"M00001", &toyDriver}}};

}  // namespace

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::ProgramDescriptor program;
    program.name = "drivertoy";
    program.nameCopy = "drivertoy";
    program.identity = &kToyIdentity;
    program.drivers = kDrivers;
    program.procedures.ssctp = &toyCoefficient;
    program.procedures.ssutp = [](std::int32_t, modelaccess::RealSlots&, ErrMsg& err) { err.set("E-Unexpected CSNO"); };
    program.procedures.ssvtp = [](std::int32_t, modelaccess::RealSlots&, ErrMsg& err) { err.set("E-Unexpected VCNO"); };
    program.procedures.zveqn1 = &modelaccess::zveqn1Empty;
    program.kind = driver::ProgramKind::data;
    driver::runProgram(program);
}
