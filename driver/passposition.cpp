#include "driver/passposition.hpp"

#include "blocks/pqpf1.hpp"
#include "driver/mainrun.hpp"
#include "services/core/context.hpp"
#include "services/datetime.hpp"
#include "services/debugswitches.hpp"
#include "services/output.hpp"
#include "sets/memsharing.hpp"
#include "tables/runtables.hpp"

namespace driver {

using namespace services::switches;

namespace {

bool lastPassOfCalculation(const MainRun& run) { return run.passNumber >= blocks::pqpf1()(5); }

bool solutionStoreReport() { return services::pqdebg()(kDebugSolutionStoreReport) != 0; }

}  // namespace

bool finalPass()
{
    const auto& pf = blocks::pqpf1();
    return tables::hsinc1().isextp != 0 || (pf(7) == 1 && pf(6) == 2);
}

// The updates of a run with Newton corrections count the correction steps
// as passes: the version a pass writes alternates with the pass counter
// (as the column it reads does) and the last version is written by the
// last correction.  Counting by the pass number instead, a correction
// would rewrite the version it read and the next pass would read one that
// no pass wrote.
bool lastUpdatePass(const MainRun& run)
{
    return run.newton ? run.pass.passCount >= run.pass.passes : lastPassOfCalculation(run);
}

std::int32_t updateParityPass(const MainRun& run) { return run.newton ? run.pass.passCount : blocks::pqpf1()(3); }

void mstsolOut(ErrMsg& err) { sets::pqwdmstsol(tables::hsinc5().tbcol, solutionStoreReport(), err); }

void mstsolBack(bool read, ErrMsg& err)
{
    std::int32_t count = tables::hsinc5().tbcol;
    sets::pqarmstsol(read, count, solutionStoreReport(), err);
}

bool elapsedSince(std::string_view lead, const Stamp& from, Failure& failure, ErrMsg& err)
{
    services::zvrelaps(lead, " ", " ", " ", from.year, from.day, from.seconds, err);
    return !calleeFailed(err, failure);
}

bool cpuLine(std::string_view fmt, float seconds, Failure& failure, ErrMsg& err)
{
    services::zvto2r(fmt, R"(\x)", " ", " ", seconds, 0.0f, err);
    return !calleeFailed(err, failure);
}

}  // namespace driver
