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
//
// The statement passes run as a data program on the statement part of the
// program's pair, which has no equations.  On a simulating pair the phase
// takes the equations from there: the pair's Statement file attached in
// place of the statement part's for the phase (and put back after it), the
// variables and equations laid out from the argument sets of the
// manifest's simulation tables (stacked in number order), and the drivers
// those of the program's own equation group, from its first through the
// last of the tables given (a later driver not built yet is left out):
//
//     phase.onPair(korvane::shapedGroups().groups().equations, pairDir + "/korvane.axs", manifestDir);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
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

    // The phase on the simulating pair whose Statement file is
    // `statementFile`, the layout from the tables in `manifest`, the drivers
    // `group`'s (see above).
    void onPair(std::span<const GroupDriver<EquationArguments>> group, std::string statementFile,
                std::string manifest);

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
    // The drivers' equations switch: off, each driver computes nothing and
    // only reads past its submatrices' records.
    bool computing = true;
    // The records the drivers read from the Statement file recorded (the
    // probe replaces any probe running then), and where they left it.
    bool probeRecords = false;

    bool ran() const { return ran_; }
    const services::ErrMsg& message() const { return message_; }
    // Every entry of the routine submatrices, in the order placed.
    const std::vector<RowEntry>& entries() const { return entries_; }
    // Every nonzero placed, the simple submatrices' included (their `subm`
    // the simple submatrix's number): the assembled rows, in order.
    const std::vector<RowEntry>& assembled() const { return assembled_; }
    // The rows and columns of the phase's layout (TOTROW, TOTCOL).
    std::int32_t totalRows() const { return totalRows_; }
    std::int32_t totalColumns() const { return totalColumns_; }
    // All nonzeros placed, simple submatrices' included: (value, row, column).
    std::int32_t nonzeros() const { return nonzeros_; }
    // The submatrices' entries of one equation, in order.
    std::vector<RowEntry> equation(std::int32_t number) const;
    // With `probeRecords`: the byte offsets of the records the drivers
    // read, in order, and the Statement file's position after the last
    // driver (-1 when it has no file).
    const std::vector<std::int64_t>& recordsRead() const { return recordsRead_; }
    std::int64_t endsAt() const { return endsAt_; }

private:
    // The switches, the sizes and the stores before the first driver.
    void prepare(services::ErrMsg& err);
    // The drivers run on the Statement file standing at "BEQS".
    void runDrivers(services::ErrMsg& err);
    // The nonzeros placed read back into entries_.
    void readBack();

    std::vector<const EquationDriver*> drivers_;
    std::vector<GroupDriver<EquationArguments>> group_;
    std::string pairFile_;
    std::string manifest_;
    CoefficientStorage& storage_;
    std::vector<DriverEntry> entries_list_;
    bool ran_ = false;
    services::ErrMsg message_;
    std::vector<RowEntry> entries_;
    std::vector<RowEntry> assembled_;
    std::int32_t totalRows_ = 0, totalColumns_ = 0;
    std::int32_t nonzeros_ = 0;
    std::vector<std::int64_t> recordsRead_;
    std::int64_t endsAt_ = -1;
};

// Column `value` of the table `file` (tab-separated, a header line naming
// the columns, "#" lines left out), by the number in column `key`; rows
// with an empty key are left out.
std::map<std::int32_t, std::string> tableColumn(const std::string& file, const char* key, const char* value);

// The product of the present sizes of the sets of a comma-separated list
// ("3,1"); 1 for none.
std::int64_t setsExtent(const std::string& sets);

// Every variable's NCP and every equation's NEQ at the present set sizes
// from the argument sets of the simulation tables (variables.tsv,
// equations.tsv) in `manifest`, SMND "y"; COLBF and ROWBF stacked in
// number order over the condensed ones (status "c") when `stacked`, else
// 0.  With `allocate` the tables are
// made as large as the manifest's numbers (NUMVC, NUMEQ, TOTCOL, TOTROW
// set), else only the numbers that fit are laid out.  The largest NCP, 0
// when a table does not read or a count passes the 32-bit range.
std::int64_t layoutFromTables(const std::string& manifest, bool stacked, bool allocate);

// The checks on the assembled rows of an equation phase.  K1: "" when
// every entry lies in an equation's rows and a variable's columns, belongs
// to a submatrix of the drivers, and no cell (equation, row, variable,
// component) is given twice; else the first fault, in words.
std::string rowsOutsideOrTwice(const std::vector<RowEntry>& assembled);
// K4: the equations with a row that sums to zero within 1e-5 of its
// largest entry (or of 1) neither with every price and value up 1 (x_P)
// nor with every quantity and value up 1 (x_Q), by the class letters of
// the variables ("P", "Q", "V"; another none): a price equation holds in
// x_P, a quantity equation in x_Q, a value equation in both.  Each with
// its first failing row in words; equations `exempt` accepts are passed over, and so is a
// row of one entry (it holds its variable at zero).  `held` counts the
// equations checked.
std::map<std::int32_t, std::string> notHomogeneous(const std::vector<RowEntry>& assembled,
                                                   const std::map<std::int32_t, std::string>& classes,
                                                   const std::function<bool(std::int32_t equation)>& exempt,
                                                   int& held);

// The rows file: the header line "base	equation	subm	row	variable
// component	value" and one line per entry, the value printed with %a.
// Appends to the file when `append` (its header written once).
[[nodiscard]] bool writeRowsFile(const std::string& path, const std::string& base, const std::vector<RowEntry>& rows,
                                 bool append = false);

}  // namespace driver::testing
