// The solution method of a simulation: Johansen's method (one step),
// Euler's, the midpoint or Gragg's method, each as one, two or three
// multi-step calculations combined by extrapolation, over one or more
// subintervals; Newton's method is Euler's with Newton corrections after the
// steps; "path" is a single one-step calculation over any number of
// subintervals.  This unit works the method, step numbers, subintervals and
// Newton settings out of the Command file and the command-line overrides,
// enforces their rules, and decides before each pass whether it carries
// Newton corrections.
//
// Results: METHOD (tables::hsinc1), MSTSL (tables::hsinc5), pqpf1 words 2
// (subintervals) and 7 (number of calculations), newtc, newti, newtl, and the
// caller's MethodSettings.  Errors carry the trace line "PQONDF" (or
// "PQNEWT").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "command/accuracy.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"

namespace command {

using services::ErrMsg;

inline constexpr int kMaxCalculations = 3;

// The command-line words that override the method statements.
struct MethodOverrides {
    int subintervalsGiven = 0;                   // "-si="
    std::int32_t subintervals = 0;
    int methodGiven = 0;                         // "-meth="
    std::string method = services::blanks(6);
    int stepsGiven = 0;                          // "-steps=": up to 3 integers, comma-separated
    std::string steps = services::blanks(40);
    int calculationsGiven = 0;                   // "-msc=": which calculations to do
    std::string calculations = services::blanks(6);
};

// The caller's method settings.
struct MethodSettings {
    int extrapolating = 0;                       // more than one multi-step calculation
    int newton = 0;                              // Newton corrections wanted
};

// Every command-line override of the start-up of a simulation.
struct RunOverrides {
    AccuracyOverrides accuracy;
    MethodOverrides method;
};

// The first half of the start-up of a simulation's method and files, from
// its start to the refusal of "BCV file =": the output-file count is
// cleared, the system constants "mmrli", "mmrlr", "mmrlch" go to pqpf1
// words 8 to 10 and "mmrdr" to dataWorkRecordLength; a run with equations
// must have a Command file; the method settings and the accuracy settings
// get their start values; a simulating run reads the accuracy statements
// and the method statements; every run reads the range test of initial
// values and refuses "BCV file =".  The run's files are opened after it,
// then finishMethodAfterFiles runs.
void pqondfMethods(int equations, int simulating, const RunOverrides& overrides, MethodSettings& method,
                   AccuracySettings& accuracy, std::int32_t& dataWorkRecordLength, ErrMsg& err);

// The method statements alone (a simulating run, after the accuracy
// statements).
void readMethodStatements(const MethodOverrides& overrides, MethodSettings& settings, ErrMsg& err);

// Once the run's files are open: a run that neither extrapolates nor uses
// "path" works in one subinterval.
void finishMethodAfterFiles(const MethodSettings& settings);

// Before each pass of a simulating program whose equations are built:
// whether this pass carries Newton corrections (thisPassNewton), with
// which shocks (shockKind 'u' usual, 'c' corrected, 'n' none) and how many
// correction passes follow it (added to passes).
struct NewtonPass {
    int extrapolationPass = 0;        // ISEXTP
    int equations = 0;
    int newton = 0;                   // the Newton switch
    std::int32_t pass = 0;            // current pass number
    std::string_view method;          // METHOD
    std::int32_t calculation = 1;     // pqpf1 word 6
    std::int32_t nmstsl = 1;          // pqpf1 word 7
    int preliminaryPass = 0;
    int simulating = 0;
};
void pqnewt(const NewtonPass& state, int& thisPassNewton, char& shockKind, std::int32_t& corrections,
            std::int32_t& passes, ErrMsg& err);

}  // namespace command
