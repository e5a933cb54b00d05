// The equation phase of a simulating program run in the test process,
// after its statement passes: the harness puts itself behind the program's
// last statement driver of pass 1 (the statement pass harness of
// genlockstep runs the passes), and there carries out the real equation
// phase: the sizes of the variables and equations and their bases from
// the tables (pqpreq), EQNZ 0, the Auxiliary Statement file positioned at
// "BEQS", the equation drivers with the real pqanz2 and pqcsm2, FMRHSC 0
// so that every entry is kept as (value, row, variable column).  The
// nonzero arrays are then read back and each entry of a routine submatrix
// is told by its equation, submatrix, row, variable and component.
//
//     EquationPhase phase({&m00013Table(), &m00014Table()}, storage);
//     phase.arrange = [] { ... storage changed after the statement pass ... };
//     ... run the passes with phase.program(descriptor) ...
//     writeRowsFile(path, "micro", phase.entries());
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/gensubmatrix.hpp"
#include "driver/program.hpp"
#include "services/core/errmsg.hpp"

namespace driver::testing {

// One entry of a routine submatrix as pqanz2 placed it.
struct RowEntry {
    std::int32_t equation = 0;
    std::int32_t subm = 0;
    std::int32_t row = 0;         // within the equation, from 1
    std::int32_t variable = 0;
    std::int32_t component = 0;   // of the variable, from 1
    float value = 0.0f;
};

// The switches of the phase, as the module tables take them.
struct EquationSwitches {
    bool kzc = false;      // KZC
    bool fmrhsc = false;   // FMRHSC: with it, the columns' letters decide (SHENV)
    bool echo = false;     // ECHO1
};

class EquationPhase {
public:
    EquationPhase(std::vector<const EquationDriver*> drivers, CoefficientStorage& storage);

    // The program whose drivers are `program`'s, with the equation phase
    // after the last of them in every pass after the preliminary one.
    ProgramDescriptor program(const ProgramDescriptor& program);

    // Runs the phase now (the statement passes done, the tables in place).
    void run(services::ErrMsg& err);

    // Changes made after the statement pass and before the phase (storage
    // values, tables), and the switches.
    std::function<void()> arrange;
    EquationSwitches switches;
    // MCO of the row store; 0: the largest NCP of any variable.
    std::int32_t rowStore = 0;
    // The sizes and bases of the variables and equations worked out from
    // the model tables (pqpreq); off, they are taken as they stand (a test
    // that set them by hand).
    bool sizesFromTables = true;

    bool ran() const { return ran_; }
    const services::ErrMsg& message() const { return message_; }
    // Every entry of the routine submatrices, in the order placed.
    const std::vector<RowEntry>& entries() const { return entries_; }
    // All nonzeros placed, simple submatrices' included: (value, row, column).
    std::int32_t nonzeros() const { return nonzeros_; }
    // The submatrices' entries of one equation, in order.
    std::vector<RowEntry> equation(std::int32_t number) const;

private:
    std::vector<const EquationDriver*> drivers_;
    CoefficientStorage& storage_;
    std::vector<DriverEntry> entries_list_;
    bool ran_ = false;
    services::ErrMsg message_;
    std::vector<RowEntry> entries_;
    std::int32_t nonzeros_ = 0;
};

// The rows file: the header line "base	equation	subm	row	variable
// component	value" and one line per entry, the value printed with %a.
// Appends to the file when `append` (its header written once).
[[nodiscard]] bool writeRowsFile(const std::string& path, const std::string& base, const std::vector<RowEntry>& rows,
                                 bool append = false);

}  // namespace driver::testing
