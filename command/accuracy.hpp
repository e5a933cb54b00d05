// Accuracy, range-test and scaling settings of a simulation.  Before the
// method statements the run reads whether the equations are scaled, whether
// automatic accuracy controls the length of the subintervals (with its
// figures, percentage, criterion and smallest subinterval) and how updated
// values are range-tested; after them, how initial values are range-tested.
// Command-line words ("-aa", "-af=", "-ap=", "-ac=") override the
// statements.  These readers are parts of the start-up of the run's method
// and files: their errors carry the trace line of that step ("PQONDF").
#pragma once

#include <cstdint>
#include <string>

#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"

namespace command {

using services::ErrMsg;

// The command-line words that override the accuracy statements.
struct AccuracyOverrides {
    int automaticAccuracy = 0;              // "-aa"
    int percentGiven = 0;                   // "-ap="
    float percent = 0.0f;
    int figuresGiven = 0;                   // "-af="
    std::int32_t figures = 0;
    int criterionGiven = 0;                 // "-ac="
    std::string criterion = services::blanks(10);
};

// The caller's accuracy settings (automatic accuracy itself is word 1 of
// pqrcw1, the range tests are pqrcw2).
struct AccuracySettings {
    int scale = 0;                          // scale the equations before solving
    std::int32_t figures = 4;               // 1 to the system constant "machf"
    float percent = 80.0f;                  // 0 to 100
    char criterion = 'd';                   // 'd' data, 's' solution, 'b' both
    float minSubintervalLength = 1.0e-6f;   // not negative
    char minSubintervalFails = 's';         // 's' stop, 'c' continue
};

// The start values: the settings above, no automatic accuracy, range tests
// "b" (updated) and "y" (initial), which become "w" when they are read
// without automatic accuracy.
void setAccuracyDefaults(AccuracySettings& settings);

// Scaling, automatic accuracy and its settings, and the range test of
// updated values (a simulating run with a Command file).
void readAccuracyStatements(const AccuracyOverrides& overrides, AccuracySettings& settings, ErrMsg& err);

// The range test of initial values (every program, after the method).
void readInitialValuesRangeTest(ErrMsg& err);

// Refuses the "BCV file =" statement of older Command files.
void refuseBcvStatement(ErrMsg& err);

}  // namespace command
