// The frame of a generated statement routine and the statement engine that
// runs a driver's statements from its table.
//
// A statement routine (a formula or a set formula) is its computation
// alone; runFormula puts the frame around it:
//
//   1. the statement context in aritherror ("formula for coefficient "
//      and the quoted name, "at line N in the ZQD file", IG, "fm"/"st");
//   2. zvaprw before calculating;
//   3. do/skip "n": read past the statement's records (skarb), done;
//   4. compute;
//   5. with echo1 and no arithmetic error, qbedz for a routine that divides;
//   6. an arithmetic error: pqier (which does not read past the records),
//      the trace, done; else zvaprw2 while calculating;
//   7. read past the statement's records (skarb).
// Every failure adds the routine's tag to the trace.
//
// A driver is a table with one row per statement, in model order; runDriver
// carries the rows out with the driver's tag for the trace:
//
//     const StatementRow kM00001[] = {
//         setStatement(),
//         declarations({47, 48}),
//         subsetStatement(1, 3),
//         dataStatement(),
//         setFormula(28, &s00001),
//         ...
//     };
//     runDriver({"M00001", kM00001}, storage, args, err);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "blocks/identities.hpp"
#include "driver/genarith.hpp"
#include "driver/genstorage.hpp"
#include "driver/program.hpp"
#include "services/core/errmsg.hpp"
#include "tables/runtables.hpp"

namespace driver {

// What the frame needs to know of a statement routine.
struct FormulaStatement {
    std::string_view tag;          // "S00046"
    std::int32_t ig = 0;           // statement number
    std::int32_t line = 0;         // line in the ZQD file
    std::string_view name;         // the coefficient written, or the set made
    bool setFormula = false;       // "formula for set", kind "st"
    bool divides = false;          // keeps zero-divide counts (qbedz)
    bool assertion = false;        // "assertion", kind "as" (name unused)
    bool condensation = false;     // a coefficient the model compiler introduced: no ZQD line
};

// A dividing formula's statement: the frame reports its zero divisions.
constexpr FormulaStatement divides(FormulaStatement s)
{
    s.divides = true;
    return s;
}

// A formula of a coefficient introduced while condensing the model: its
// context says so in place of a line of the model file.  Such formulas
// never report zero divisions (a division in them refuses a zero divisor).
constexpr FormulaStatement condensation(FormulaStatement s)
{
    s.condensation = true;
    s.divides = false;
    s.line = 0;
    return s;
}

// Runs one statement routine: `compute` is its loop nest, dividing through
// the Divisions it is given (zdzval and ndzval of hsinc1).
void runFormula(const FormulaStatement& s, int unit, char doSkip, const std::function<void(Divisions&)>& compute,
                ErrMsg& err);

// The steps of a statement routine whose computation can fail (an
// assertion's failure report, a set formula's slot reservation): `compute`
// reports a failure under the routine's trace it is given (a callee's with
// `trace.failed`, its own with `trace.internal` ...), and the routine ends
// there, before any check or read; `afterChecks`, when given, runs after
// the check while calculating and before the records are read past (an
// assertion's pqasf2), and reports the same way.
struct StatementSteps {
    std::function<void(Divisions&, const services::RoutineTrace& trace, ErrMsg&)> compute;
    std::function<void(const services::RoutineTrace& trace, ErrMsg&)> afterChecks;
};
void runStatement(const FormulaStatement& s, int unit, char doSkip, const StatementSteps& steps, ErrMsg& err);

// The context texts of a statement (120 characters each).
std::string contextAction(const FormulaStatement& s);
std::string contextLine(const FormulaStatement& s);

// ---- The statement engine --------------------------------------------------

// A generated routine as the engine calls it: the do/skip character and
// the message; the routine runs itself through runFormula.
using RoutineFn = void (*)(int unit, char doSkip, ErrMsg& err);

enum class StatementKind : char {
    set,                 // SET: pqst
    declarations,        // a run of coefficient declarations: ssal1c in the preliminary pass
    subset,              // SUBSET k of small set s: slot reservation, then pqniss
    data,                // read, write or display: pqscrs
    formula,             // formula IG: echo, then the routine or skarb
    // A formula carried out only while the first-pass guard holds (the
    // first-pass flag, then the preliminary-pass switch): echo and routine
    // as a formula then; otherwise one skarb whatever the do/skip says.
    guardedFormula,
    setFormula,          // set formula IG: the same with " Formula for set '%t'"
    // An assertion IG at a line of the ZQD file, under the first-pass guard
    // of a guarded formula; echoed " Assertion at line number %i".
    assertion,
    zeroDivideDefault,   // zdzval or ndzval := value (outside post-simulation passes)
    rangeCheck,          // pqpcuv on a coefficient's values
};

enum class ZeroDivideTarget : char { zeroByZero, nonzeroByZero };

struct StatementRow {
    StatementKind kind = StatementKind::set;
    std::int32_t number = 0;              // subset k, formula IG, range-checked CSNO
    std::int32_t smallSet = 0;            // subset: its small set
    std::span<const std::int32_t> csnos;  // declarations
    std::string_view name;                // formula: the name echoed
    RoutineFn routine = nullptr;          // formula, set formula
    std::span<const std::int32_t> arrays; // formula: the coefficients it reads
    std::int32_t written = 0;             // formula: the coefficient it writes
    std::int32_t line = 0;                // assertion: its line in the ZQD file
    ZeroDivideTarget target = ZeroDivideTarget::zeroByZero;
    float value = 0.0f;                   // zero-divide default
};

constexpr StatementRow statementRow(StatementKind kind, std::int32_t number = 0, std::int32_t smallSet = 0)
{
    StatementRow r;
    r.kind = kind;
    r.number = number;
    r.smallSet = smallSet;
    return r;
}
constexpr StatementRow setStatement() { return statementRow(StatementKind::set); }
constexpr StatementRow declarations(std::span<const std::int32_t> csnos)
{
    StatementRow r = statementRow(StatementKind::declarations);
    r.csnos = csnos;
    return r;
}
constexpr StatementRow subsetStatement(std::int32_t subset, std::int32_t smallSet)
{
    return statementRow(StatementKind::subset, subset, smallSet);
}
constexpr StatementRow dataStatement() { return statementRow(StatementKind::data); }
constexpr StatementRow formula(std::int32_t ig, std::string_view name, RoutineFn routine)
{
    StatementRow r = statementRow(StatementKind::formula, ig);
    r.name = name;
    r.routine = routine;
    return r;
}
// A formula with the coefficients it reads and writes, as the tests compare
// them with the model's statement table.
constexpr StatementRow formula(std::int32_t ig, std::string_view name, RoutineFn routine,
                               std::span<const std::int32_t> arrays, std::int32_t written)
{
    StatementRow r = formula(ig, name, routine);
    r.arrays = arrays;
    r.written = written;
    return r;
}
constexpr StatementRow guardedFormula(std::int32_t ig, std::string_view name, RoutineFn routine,
                                      std::span<const std::int32_t> arrays, std::int32_t written)
{
    StatementRow r = formula(ig, name, routine, arrays, written);
    r.kind = StatementKind::guardedFormula;
    return r;
}
constexpr StatementRow setFormula(std::int32_t ig, std::string_view name, RoutineFn routine)
{
    StatementRow r = statementRow(StatementKind::setFormula, ig);
    r.name = name;
    r.routine = routine;
    return r;
}
// An assertion with the coefficients it reads, carried out only while the
// first-pass guard holds (as a guarded formula).
constexpr StatementRow assertion(std::int32_t ig, std::int32_t line, RoutineFn routine,
                                 std::span<const std::int32_t> arrays)
{
    StatementRow r = statementRow(StatementKind::assertion, ig);
    r.line = line;
    r.routine = routine;
    r.arrays = arrays;
    return r;
}
constexpr StatementRow zeroDivideDefault(ZeroDivideTarget target, float value)
{
    StatementRow r = statementRow(StatementKind::zeroDivideDefault);
    r.target = target;
    r.value = value;
    return r;
}
constexpr StatementRow rangeCheck(std::int32_t csno)
{
    return statementRow(StatementKind::rangeCheck, csno);
}

// Shorthands a generated driver's table is written with:
//
//     using namespace driver::tablerows;
//     const StatementRow kM00001[] = {SET, D(3), D(10), subset(1, 3), DATA, zdz(0.0f), ...};
namespace tablerows {

inline constexpr StatementRow SET = setStatement();
inline constexpr StatementRow DATA = dataStatement();
constexpr StatementRow subset(std::int32_t k, std::int32_t smallSet) { return subsetStatement(k, smallSet); }
constexpr StatementRow zdz(float v) { return zeroDivideDefault(ZeroDivideTarget::zeroByZero, v); }
constexpr StatementRow ndz(float v) { return zeroDivideDefault(ZeroDivideTarget::nonzeroByZero, v); }
// The row of formula ig carried out only while the first-pass guard holds
// (the kind guardedFormula); arrays and written as for formula.
constexpr StatementRow fmguard(std::int32_t ig, std::string_view name, RoutineFn routine,
                               std::span<const std::int32_t> arrays, std::int32_t written)
{
    return guardedFormula(ig, name, routine, arrays, written);
}

// Coefficient numbers 0 to kMaxDeclared, each its own one-element list.
inline constexpr std::int32_t kMaxDeclared = 999;
inline constexpr std::array<std::int32_t, kMaxDeclared + 1> kCoefficientNumbers = [] {
    std::array<std::int32_t, kMaxDeclared + 1> a{};
    for (std::int32_t c = 0; c <= kMaxDeclared; ++c) a[static_cast<std::size_t>(c)] = c;
    return a;
}();

// One coefficient's declaration (CSNO 1 to kMaxDeclared) as its own row:
// the engine tests the allocation switch before each, and nothing changes
// it within a driver.
constexpr StatementRow D(std::int32_t csno)
{
    return declarations(std::span(kCoefficientNumbers).subspan(static_cast<std::size_t>(csno), 1));
}

}  // namespace tablerows

// The driver context.  A generated driver receives the 55 values below (by
// position in the drivers' argument list).  Here they are one struct,
// PassArguments (program.hpp), for the main program's own variables, and
// the shared blocks for the rest, which the library routines read
// themselves; the engine hands on only what a routine takes as an argument.
//
//   1 pqun1 word 6          2 pqpf1 word 8          3 pqpf1 word 9
//   4-6 results of pqoadf at start-up (6: one character)
//   7 dataVersion           8 coefficientFile
//   9 a 3-character option text (pqscrs)         10 pqpf1 word 1, KSINT
//  11 pqpf1 word 2          12 subintervalRuns (pqpcuv: subintervals)
//  13, 15 pqext word 1      14 files (NUMFL)        16 rangeSwitch (pqpcuv)
//  17 pqpf1 word 6, KMSTSL (pqpcuv: solution)     18 pqrcw1
//  19 subintervalLength (pqpcuv)
//  20 minimumSubintervalLength, 21 subintervalMode (pqpcuv; 0 and
//     blank in a data program)
//  22, 23 pqrcw2 characters 2 and 1
//  24 subintervalAccepted (pqpcuv; 1, changed only by a master)
//  25 pqun1 word 8, the Auxiliary Statement unit (every statement)
//  26-28 pqun1 words 9, 7, 10                    29 an integer of pqondf (pqscrs)
//  30 pqun1 word 3          31-33 pqdspi words 1-3
//  34 flag1                 35 flag8                36 flag2
//  37, 38 option variables (pqscrs)               39 passCount (pqpcuv: pass)
//  40 thisslaveksint (pqscrs)                     41 an option variable (pqst)
//  42-44 pqdspl words 1-3   45, 46 pqdspi words 4, 5
//  47 an option variable    48 the constant 1       49, 50 main-program variables
//  51 firstCalculationFirstPass                   52 firstPassOfRun, FSTPAS
//  53 laterPass             54 extraPass            55 the error message
struct DriverTable {
    std::string_view tag;   // "M00001"
    std::span<const StatementRow> rows;
};

// Carries out the driver's statements of the current pass, reading the
// Auxiliary Statement file (unit pqun1 word 8) from where it stands.
void runDriver(const DriverTable& driver, CoefficientStorage& storage, PassArguments& args, ErrMsg& err);

// A program's drivers as the main program calls them: entry k runs table
// k on the program's storage, under the table's tag.
//
//     using Drivers = driver::TableDrivers<kTables, &storage>;
//     void m00001(PassArguments& a, ErrMsg& e) { Drivers::run<0>(a, e); }
//     ... Drivers::entries() is the descriptor's driver list.
template <const auto& Tables, CoefficientStorage& (*Storage)()>
struct TableDrivers {
    static constexpr std::size_t kCount = std::tuple_size_v<std::remove_cvref_t<decltype(Tables)>>;

    template <std::size_t K>
    static void run(PassArguments& args, ErrMsg& err)
    {
        runDriver(Tables[K], Storage(), args, err);
    }

    static const std::array<DriverEntry, kCount>& entries()
    {
        static const std::array<DriverEntry, kCount> list = []<std::size_t... K>(std::index_sequence<K...>) {
            return std::array<DriverEntry, kCount>{DriverEntry{Tables[K].tag, &run<K>}...};
        }(std::make_index_sequence<kCount>{});
        return list;
    }
};

// The descriptor of a data program on the kit: its identity by name, its
// drivers, and its storage's procedures, allocated whole (ssalac over the
// coefficients not of the post-simulation part) and released whole.
template <CoefficientStorage& (*Storage)()>
ProgramDescriptor dataProgram(std::string_view name, std::span<const DriverEntry> drivers)
{
    ProgramDescriptor p;
    p.name = p.nameCopy = name;
    p.identity = blocks::findProgramIdentity(name);
    p.drivers = drivers;
    p.procedures = Storage().procedures();
    p.storage.allocateAll = [](ErrMsg& err) {
        const auto& t1 = tables::hsinc1();
        const auto& t5 = tables::hsinc5();
        Storage().ssalac(t1.numcs, t1.cspostsim, t5.mmnst, t5.ssz, err);
    };
    p.storage.releaseAll = [](ErrMsg& err) { Storage().ssdaac(err); };
    p.kind = ProgramKind::data;
    return p;
}

// The slot reservation of a SUBSET statement (in the preliminary pass for
// a subset that is not post-simulation, in a post-simulation statement pass
// for one that is), when the subset has no slots yet.
void reserveSubsetSlots(std::int32_t subset, std::int32_t smallSet, ErrMsg& err);

// The slot reservation of a set formula that writes its membership marks
// into subset `subset`'s slots (one per element of `set`): in the
// preliminary pass or a post-simulation statements pass, while pqtpsi word
// 2 is set.  Unlike a SUBSET statement's it looks at neither the subset's
// present slots nor its post-simulation mark, and advances nothing: the SET
// statement that turns the marks into the mapping does.
void reserveSetFormulaSlots(std::int32_t subset, std::int32_t set, ErrMsg& err);

}  // namespace driver
