// Lockstep of generated code with its Auxiliary Statement file: the records
// each statement read (from the record probe's marks) against those the
// record map assigns to it.
//
//     services::startRecordProbe(axsUnit);      // after the positioning at "BCBC"
//     ... run the drivers of one pass ...
//     const auto map = readRecordMap(dir + "/darnish.axs.map");
//     EXPECT_EQ(compareLockstep(map, probedStatements()), "");
//     EXPECT_TRUE(atEndOfFile(axsUnit));
//
// A whole program runs the same way through LockstepProgram, which puts the
// probe around the drivers of every pass of its real main program:
//
//     LockstepProgram lp(darnishDescriptor, LockstepMode::everythingSkipped);
//     const int code = expectExit([&] { driver::runProgram(lp.program()); });
//     for (const ProbedPass& pass : lp.passes()) ...
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program.hpp"
#include "driver/runloop.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace driver::testing {

// One statement of the record map's phase ("BCBC", or a simulation phase
// "BEQS", "BBSL", "BUPD"; the group's own tag record left out): its
// records' offsets in file order.
struct MappedStatement {
    std::string driver;
    std::int32_t ordinal = 0;
    std::string kind;
    std::vector<std::int64_t> offsets;
};

// The statements of one phase of a record map in file order; throws on a
// line that does not read.
std::vector<MappedStatement> readRecordMap(const std::string& path, std::string_view phase = "BCBC");

// The records read between each pair of statement marks so far, an offset
// read again within one statement (a step back) counted once.  A record
// read outside the marks is reported as a statement of its own with a
// negative first entry, so that it cannot pass unnoticed.
std::vector<std::vector<std::int64_t>> probedStatements();

// "" when the probed statements read exactly the mapped statements' records,
// in order; else the first difference, in words.
std::string compareLockstep(const std::vector<MappedStatement>& map,
                            const std::vector<std::vector<std::int64_t>>& probed);

// The records `read` in a row (a phase probed without statement marks)
// cut into the statements of `map`, each taking as many as the map gives
// it, for compareLockstep; records left over are one statement more.
std::vector<std::vector<std::int64_t>> cutIntoStatements(const std::vector<MappedStatement>& map,
                                                         const std::vector<std::int64_t>& read);

// The offset of the record the record map `map` lists next after the last
// record of `driver` (any phase), where the Statement file stands once the
// driver has read its records; -1 when that record is the map's last.
std::int64_t offsetAfter(const std::string& map, const std::string& driver);

// True when the file on `unit` is positioned at its end.
bool atEndOfFile(int unit);

// A coefficient's values as a pass left them (first index fastest).
struct CopiedArray {
    bool allocated = false;
    std::vector<std::int64_t> extents;
    std::vector<float> values;
};

// What a pass of the drivers read, as the probe saw it.
struct ProbedPass {
    std::vector<std::vector<std::int64_t>> statements;   // probedStatements() after the last driver
    bool atEnd = false;                                  // the Statement file at its end then
    bool failed = false;                                 // a driver returned an error
    std::map<std::int32_t, CopiedArray> arrays;          // the copies asked for, by coefficient number
    // With copies asked for: the element names of every set whose names are
    // known ("k") as the pass left them, by set number, trailing blanks cut.
    std::map<std::int32_t, std::vector<std::string>> elements;
    // With copies asked for: each subset's mapping (the big-set position of
    // every element of its small set), for the subsets with slots.
    std::map<std::int32_t, std::vector<std::int32_t>> subsets;
    std::string phase = "BCBC";                          // the phase the drivers read
};

enum class LockstepMode {
    // Every do/skip character "n" before the first driver of each pass
    // after the preliminary one.  The preliminary pass keeps its selection,
    // which skips all but what the sets need: a set formula skipped there
    // would leave its condition set without the marks it is made from.
    everythingSkipped,
    carriedOut,          // the passes as the run's statement selection made them
    // Every read and formula carried out in the passes after the preliminary
    // one ("y" for each after the selection; a set formula keeps the
    // selection's character): a model whose statements only feed writes has
    // the selection take few of them, and its checks want every routine run
    // on real data.
    everyFormulaCarriedOut,
};


// A program descriptor whose drivers are the given program's, each wrapped
// so that the record probe watches the Auxiliary Statement file from the
// first driver of a pass (the file stands at its statements) to the end of
// the last (or of the one that failed), as many drivers as the program has.
// A simulating program's reads-and-formulas drivers (both groups) are
// watched the same way, and each call of its equation, backsolve and
// update groups (a backsolve group once per solution column) is a probe of
// its own, kept by phase.
// After that driver the coefficients named by copyAfterEachPass are copied
// into the pass's record, through the model access layer's lookup, with the
// element names of the sets (a snapshot that identity checks can read by
// element name after the run has ended).  One at
// a time: the record probe is one.
class LockstepProgram {
public:
    LockstepProgram(const ProgramDescriptor& program, LockstepMode mode);
    ~LockstepProgram();
    LockstepProgram(const LockstepProgram&) = delete;
    LockstepProgram& operator=(const LockstepProgram&) = delete;

    const ProgramDescriptor& program() const { return wrapped_; }
    // The reads-and-formulas passes; the probes of a simulation phase
    // ("BEQS", "BBSL", "BUPD") in call order.
    const std::vector<ProbedPass>& passes() const { return passes_; }
    std::vector<ProbedPass> phase(std::string_view tag) const;
    const std::vector<ProbedPass>& phases() const { return phases_; }
    void copyAfterEachPass(std::vector<std::int32_t> coefficients) { copies_ = std::move(coefficients); }

    // Called by the wrappers.
    void beforeDriver(std::size_t index);
    void afterDriver(std::size_t index, bool failed);
    DriverFn driver(std::size_t index) const { return real_[index].run; }

private:
    // The wrappers of one simulation group: the probe from its first
    // driver to its last (or the one that failed).
    template <class Arguments>
    void wrapGroup(std::span<const GroupDriver<Arguments>> real, std::vector<GroupDriver<Arguments>>& wrapped,
                   std::string_view phase);

    ProgramDescriptor wrapped_;
    std::vector<DriverEntry> real_;
    std::vector<DriverEntry> entries_;
    std::vector<GroupDriver<EquationArguments>> equations_;
    std::vector<GroupDriver<BacksolveArguments>> backsolves_;
    std::vector<GroupDriver<UpdateArguments>> updates_;
    LockstepMode mode_;
    std::vector<ProbedPass> passes_;
    std::vector<ProbedPass> phases_;
    std::vector<std::int32_t> copies_;
};

// The record map's statements against every probed pass: "" when each pass
// read exactly the mapped records and left the file at its end, else the
// first difference, naming the pass (0 the preliminary pass).  A
// simulation phase's probes are compared with `atEnd` false: its group
// leaves the file at the next phase's tag.
std::string compareLockstepPasses(const std::vector<MappedStatement>& map, const std::vector<ProbedPass>& passes,
                                  bool atEnd = true);

// A whole data program in lockstep, run in the test process on synthdb's
// micro data base in a temporary folder (the program's Auxiliary files are
// found beside the test binary, under its name).
class ProgramLockstepTest : public services::testing::RunFixture {
protected:
    // synthdb (the tool at `synthdb`) writes the data base of `program`
    // from its manifest; the record map is read from `map`.
    void setUpProgram(const std::string& program, const std::string& synthdb, const std::string& manifest,
                      const std::string& map);
    // Runs `program` as its main would, with "-cmf <name>.cmf"; the exit
    // code, and the passes as probed, with the coefficients `copies` names
    // copied after each; a simulating program's phase probes into `phases`
    // when given.
    int run(const ProgramDescriptor& program, LockstepMode mode, std::vector<ProbedPass>& passes,
            std::vector<std::int32_t> copies = {}, std::vector<ProbedPass>* phases = nullptr);
    // The arrays the run wrote to results.har (its own "XX" records left out).
    std::int32_t arraysWritten(const std::string& name = "results.har");
    // A good run with both passes in lockstep, and `arrays` written.  One
    // run per test: a run leaves the run context as its end found it.
    void expectBothPassesInLockstep(const ProgramDescriptor& program, LockstepMode mode, std::int32_t arrays);

    std::string name_;
    std::string mapPath_;
    std::vector<MappedStatement> map_;
    std::vector<Transition> transitions_;   // of the last run
};

// The transitions of a data program's run of two passes (the preliminary
// pass and pass 1), one formatted line each.
std::vector<std::string> dataRunTransitions();
std::vector<std::string> formatTransitions(const std::vector<Transition>& transitions);

}  // namespace driver::testing
