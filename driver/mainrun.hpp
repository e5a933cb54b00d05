// What the phase files of the main program share among themselves and
// with nobody else: how a stretch reports a failure, the stamps of its
// timing lines, and the stages and helpers one phase calls in another.
// The stretches themselves are declared in driver/mainprogram.hpp.
//
//   startup.cpp      steps 1 to 43
//   runsetup.cpp     steps 44 to 74
//   passloop.cpp     the machine of the run loops and the heads of the loops
//   passsetup.cpp    the set-up of a pass
//   passreads.cpp    the reads and formulas, placement, extra statements
//   passsizing.cpp   the sizing after the preliminary pass
//   passsolve.cpp    the equations and their solve
//   passposition.cpp the pass's place, MSTSOL out and back, the timing lines
//   passresults.cpp  the backsolves, the updates and the end of a step
//   passtails.cpp    the tails of the loops and the post-simulation job
//   errorexit.cpp    the error exit
//   normalend.cpp    the normal end
//   mainprogram.cpp  runProgram: the installers and the phases in order
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/mainprogram.hpp"
#include "driver/passposition.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"
#include "services/datetime.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "command/closemain.hpp"

namespace driver {

using services::ErrMsg;

// A callee's failure: the error exit prints the trace line.
[[nodiscard]] inline bool calleeFailed(const ErrMsg& err, Failure& failure)
{
    if (!err.isError()) return false;
    failure = Failure::callee;
    return true;
}

// A failure the main program found itself.
inline void found(std::string_view message, Failure& failure, ErrMsg& err)
{
    err.set(message);
    failure = Failure::found;
}

inline void internalFound(std::string_view message, Failure& failure, ErrMsg& err)
{
    err.set(message);
    failure = Failure::internal;
}

// Prints a text of the main program's own; a failure to print is a callee's.
[[nodiscard]] inline bool say(std::string_view fmt, Failure& failure, ErrMsg& err)
{
    services::zvto(fmt, err);
    return !calleeFailed(err, failure);
}

// A storage procedure of the program, when it has one.
[[nodiscard]] inline bool hook(void (*procedure)(ErrMsg&), Failure& failure, ErrMsg& err)
{
    if (procedure != nullptr) procedure(err);
    return !calleeFailed(err, failure);
}

// The first n entries of an array (all of them when it is shorter).
template <class T>
std::span<const T> leading(const services::FArray<T>& a, std::int64_t n)
{
    const auto size = static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, a.size()));
    return {a.data(), size};
}

[[nodiscard]] inline bool takeStamp(Stamp& s, Failure& failure, ErrMsg& err)
{
    s.cpu = services::zvcpu();
    services::zvielaps(s.year, s.day, s.seconds, err);
    return !calleeFailed(err, failure);
}

// "[CPU for <what> is <seconds> seconds.]" and the elapsed time since `from`.
[[nodiscard]] inline bool cpuReport(std::string_view what, std::string_view elapsedLead, const Stamp& from,
                                    Failure& failure, ErrMsg& err)
{
    services::zvto2r("[CPU for %t is %r seconds.]", R"(\x)", what, " ", services::zvcpu() - from.cpu, 0.0f, err);
    if (!err.isError())
        services::zvrelaps(elapsedLead, " ", " ", " ", from.year, from.day, from.seconds, err);
    return !calleeFailed(err, failure);
}

inline bool simulatingKind(const MainRun& run) { return run.program->kind == ProgramKind::simulating; }

// ---- The stages, for the machine's table (passloop.cpp) ---------------------

Stage passSetUp(MainRun& run, Failure& failure, ErrMsg& err);          // passsetup.cpp
Stage newtonReentry(MainRun& run, Failure& failure, ErrMsg& err);
Stage readsAndFormulas(MainRun& run, Failure& failure, ErrMsg& err);   // passreads.cpp
Stage extraStatements(MainRun& run, Failure& failure, ErrMsg& err);
Stage memorySizing(MainRun& run, Failure& failure, ErrMsg& err);
Stage equations(MainRun& run, Failure& failure, ErrMsg& err);          // passsolve.cpp
Stage afterEquations(MainRun& run, Failure& failure, ErrMsg& err);
Stage backsolves(MainRun& run, Failure& failure, ErrMsg& err);         // passresults.cpp
Stage updateStatements(MainRun& run, Failure& failure, ErrMsg& err);   // Stage::updates
Stage endOfStep(MainRun& run, Failure& failure, ErrMsg& err);
Stage passTail(MainRun& run, Failure& failure, ErrMsg& err);           // passtails.cpp
Stage extraPass(MainRun& run, Failure& failure, ErrMsg& err);
Stage multiStepTail(MainRun& run, Failure& failure, ErrMsg& err);
Stage subintervalTail(MainRun& run, Failure& failure, ErrMsg& err);
Stage postSimulationJob(MainRun& run, Failure& failure, ErrMsg& err);

// ---- What one phase file calls in another ------------------------------------

// passsetup.cpp: the pass of the post-simulation job under way (1 to 3, 0
// outside it); the statements a pass carries out.
std::int32_t postSimulationPass();
void selectStatements(const MainRun& run, std::int32_t firstPassFormulas, std::int32_t updatedValues, Failure& failure,
                      ErrMsg& err);

// passsetup.cpp: the top of the Solution file (the post-simulation job's
// pass 3 completes it; the solve of the run's first pass writes it).
void solutionTop(MainRun& run, std::string_view action, ErrMsg& err);

// The pass's place in the calculation, MSTSOL out of memory and back and
// the timing lines are in driver/passposition.hpp (the servant hooks use
// them too).

// passresults.cpp: the cumulative solution and the subtotals on the
// Solution file, once at the end of the simulation.
[[nodiscard]] bool writeCumulativeSolution(MainRun& run, std::string_view note, Failure& failure, ErrMsg& err);

// passtails.cpp: the shock check at `moment` of calculation `calculation`.
void shockCheck(const MainRun& run, std::string_view moment, std::int32_t calculation, ErrMsg& err);

// errorexit.cpp: what the closing of the run's files is told (the normal
// end closes them too).
command::MainFileArgs mainFileArgs(const MainRun& run);

}  // namespace driver
