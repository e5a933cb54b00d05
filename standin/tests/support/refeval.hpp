// A reference evaluator of a data program's formulas, independent of the
// routines: it reads each formula as the program computes it (the formula
// column of the manifest's statement table; the model's own form, column
// "stated", where the program departs from it and that is asked for),
// parses it into an expression tree and
// evaluates it on plain arrays with the evaluation rules applied in one
// place:
//
//   - single precision; operators left to right, (a + b) + c;
//   - every SUM from +0.0f, its index in increasing position order; a
//     nested SUM formed whole, then added to the enclosing total;
//   - inside a SUM a summand a - b + c ... is applied to the running total
//     t as ((t + a) - b) + c, a parenthesised group formed first; a
//     leading -x is subtracted, t - x (so SUM(k in set N: -x) from +0 is
//     the running subtraction, +0 where -(SUM(...)) gives -0);
//   - a sum index may have a longer name (XX01), recorded as written;
//   - a unary minus flips the sign; a copy keeps the bits;
//   - a condition on the written element ("where"), an exact comparison,
//     tested as soon as the loops of the indices it names have run;
//     elements failing it are not written;
//   - the divisions of a dividing formula under its zero-divide
//     variant: zero over zero takes zdzval and is counted, or (in the
//     formulas where it means bad data) takes 1 and records the first case
//     in loop order; a nonzero over zero takes ndzval and is counted.
//
//     RefEvaluator ev;
//     ev.load(manifestDir, rules, fault);   // the model's RefRules
//     RefModel m = ...;   // set sizes, subset mappings, the 99 arrays
//     RefOutcome o = ev.evaluate(23, m, zdzval, ndzval);
//
// The same language states a simulating program's backsolves (bbsl.tsv)
// and UPDATE statements (bupd.tsv), where a formula also reads variables
// (by name or storage name, from variables.tsv) and writes a backsolved
// variable or an update's change:
//
//     ev.loadPhases(manifestDir, rules, fault);
//     RefOutcome b = ev.backsolve("S01338", m);      // into m.variables
//     RefOutcome u = ev.update("S01399", m, false);  // into m.updates
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace standin::testing {

// The plain model the evaluator reads and writes: SSZ by set number, the
// mapping of each subset (position p of its small set at [p - 1]), and the
// arrays by CSNO, first index fastest, each dimension SSZ of its set.
struct RefModel {
    std::vector<std::int32_t> ssz;                  // [set], entry 0 unused
    std::vector<std::vector<std::int32_t>> maps;    // [subset], entry 0 unused
    std::vector<std::vector<float>> arrays;         // [csno], entry 0 unused
    // The values of integer coefficients (INT(...) in the rows form), by
    // CSNO like `arrays`; empty for the real ones.
    std::vector<std::vector<std::int32_t>> integers;
    // Backsolves and updates: the variables' values by VCNO, first index
    // fastest, and the update arrays by CSNO (written by the evaluator).
    std::vector<std::vector<float>> variables;
    std::vector<std::vector<float>> updates;
};

// The zero-divide variant of a dividing formula:
//   zeroByZeroTakesValue   zdzval and ndzval, each counted (the defaults);
//   zeroByZeroIsError      ndzval counted, a zero over zero takes 1 and the
//                          first is recorded (error 3);
//   nonzeroByZeroIsError   zdzval counted, a nonzero over zero takes 1 and
//                          the first is recorded (error 4);
//   anyZeroIsError         every zero divisor takes 1, the first recorded
//                          (error 2);
//   plain                  the quotient as it comes (a condition keeps a
//                          zero divisor away), nothing counted.
// A NaN divisor is not zero; a NaN numerator is nonzero.
enum class DivisionRule { none, zeroByZeroTakesValue, zeroByZeroIsError, nonzeroByZeroIsError, anyZeroIsError, plain };

struct RefIndex {
    std::string name;        // the index's letter in the formula
    std::int32_t set = 0;
    std::int32_t value = 0;
};

// What one evaluation did besides writing its coefficient.
struct RefOutcome {
    std::int32_t zeroByZero = 0;
    std::int32_t nonzeroByZero = 0;
    bool zeroByZeroError = false;     // a zero over zero where it is an error
    std::int32_t errorCode = 0;       // the recorded error: 3, 4 or 2 as the rule says, 0 for none
    float numerator = 0.0f;           // of the first such case
    float divisor = 0.0f;
    std::int32_t division = 0;        // its division, numbered from 1 in reading order
    std::int32_t logarithm = 0;       // rows form: the ordinal of a logarithm of an argument not above
                                      // zero (errorCode 32; `numerator` holds the argument)
    std::vector<RefIndex> indices;    // the formula's indices at that case (and the sums' around the
                                      // division, where the model's rules record them)
    std::string fault;                // an index out of range: the model is wrong, not the formula
};

// One formula row of the manifest.
struct RefFormula {
    std::int32_t routine = 0;         // 1 for s00001: formulas, assertions and set formulas in order
    std::int32_t ig = 0;
    std::int32_t line = 0;
    std::string name;                 // the coefficient written, by its name in the model
    std::int32_t written = 0;
    std::vector<std::int32_t> read;   // the arrays column
    std::vector<std::int32_t> passed;
    std::string text;                 // empty: the manifest states no formula (not evaluated)
    DivisionRule rule = DivisionRule::none;
    bool departs = false;             // the row has a "stated" form beside its "formula"
};

struct RefCoefficient {
    std::int32_t csno = 0;
    std::string name;
    std::vector<std::int32_t> args;   // set numbers
};

struct RefSubset {
    std::int32_t ssno = 0, small = 0, big = 0;
};

// What the formula text leaves to the model, by routine number (1 for
// s00001): the zero-divide variant of its division (none when unset), and,
// for a formula whose loops are not nested with the written coefficient's
// first index innermost, its index letters from the outermost loop to the
// innermost (empty: the usual nesting).
//
// `sumIndicesRecorded`: a recorded failure also names the indices of the
// sums the division stands in, after the quantifiers (korvane records them;
// ombrel's divisions stand in none that it records).
struct RefRules {
    std::function<DivisionRule(std::int32_t routine)> division;
    std::function<std::string(std::int32_t routine)> loops;
    bool sumIndicesRecorded = false;
    // The zero-divide rule of a dividing backsolve, by its tag ("S01338").
    std::function<DivisionRule(const std::string& tag)> backsolveDivision;
};

// A backsolve (a row of bbsl.tsv) or an UPDATE statement (a row of
// bupd.tsv) with its computation in the column "formula": a backsolve
// writes its variable; an update's left side names its coefficient and
// the right side is the change of the elements it reaches, the
// coefficient read at its current values.
struct RefPhaseStatement {
    std::string driver, tag;
    char kind = 'b';                     // 'b' a backsolve, 'p' a product update, 'c' a change update
    std::int32_t written = 0;            // the variable backsolved, the coefficient updated
    std::vector<std::int32_t> arrays;    // bbsl.tsv: the coefficients passed; bupd.tsv: the variables read
    std::string text;
    DivisionRule rule = DivisionRule::none;
};

struct ParsedFormula;

// Which form of a row the evaluators read where the program departs from
// the model as stated: the one it builds (columns "formula" and "entries"),
// or the model's own (column "stated", where a row has one).
enum class RefForm { built, stated };

class RefEvaluator {
public:
    RefEvaluator();
    ~RefEvaluator();
    RefEvaluator(const RefEvaluator&) = delete;
    RefEvaluator& operator=(const RefEvaluator&) = delete;

    // Reads coefficients.tsv, subsets.tsv, sets.tsv and the formula rows of
    // bcbc.tsv from `dir` and parses every formula, with the model's rules;
    // false with `fault` set when a table or a formula does not read.
    [[nodiscard]] bool load(const std::string& dir, const RefRules& rules, std::string& fault,
                            RefForm form = RefForm::built);

    // Reads coefficients.tsv, variables.tsv, subsets.tsv, sets.tsv and the
    // rows of bbsl.tsv and bupd.tsv with their formulas (every row states
    // one); false with `fault` set when a table or a formula does not read.
    [[nodiscard]] bool loadPhases(const std::string& dir, const RefRules& rules, std::string& fault);

    const std::vector<RefFormula>& formulas() const { return formulas_; }
    const std::vector<RefCoefficient>& coefficients() const { return coefficients_; }   // [csno - 1]
    // The variables (loadPhases), [vcno - 1]; their names and storage names
    // (v00005) stand beside the coefficients' in a formula.
    const std::vector<RefCoefficient>& variables() const { return variables_; }
    const std::vector<RefPhaseStatement>& phaseStatements() const { return phases_; }
    // The coefficients (or the variables) the formula of phaseStatements()[k]
    // reads, in increasing number, each once.
    std::vector<std::int32_t> phaseReads(std::size_t k, bool variables) const;

    // Backsolve `tag` into m.variables: every element of its variable from
    // m.arrays and m.variables, a zero divisor under the model's rule.
    RefOutcome backsolve(const std::string& tag, RefModel& m) const;
    // Update routine `tag`: the change of each of its statements in turn into
    // m.updates (0.0 where none reaches, a later statement overwriting an
    // earlier one), then the first step's rule, updated = change + current;
    // with `debug11` a product update's value below zero or not a number is
    // replaced by current / 100.
    RefOutcome update(const std::string& tag, RefModel& m, bool debug11) const;
    const std::vector<RefSubset>& subsets() const { return subsets_; }                  // [ssno - 1]
    // The size of each set in the manifest (a fixed set's size, a room hint
    // for the others), [setno - 1].
    const std::vector<std::int32_t>& manifestSetSizes() const { return setSizes_; }
    // Whether each set is a fixed set of the model, [setno - 1].
    const std::vector<bool>& fixedSets() const { return fixedSets_; }
    std::int32_t numSets() const { return static_cast<std::int32_t>(setSizes_.size()); }

    // Number of elements of coefficient `csno` under the model's set sizes.
    std::int64_t arraySize(const RefModel& m, std::int32_t csno) const;

    // Evaluates formula `routine` (1 for s00001) into m.arrays.
    RefOutcome evaluate(std::int32_t routine, RefModel& m, float zdzval, float ndzval) const;

    // The coefficients a formula's right-hand side names, in increasing
    // coefficient number, each once.
    std::vector<std::int32_t> reads(std::int32_t routine) const;

    // The quantifier indices of a formula, in the order of the written
    // coefficient's arguments, with their sets (values 0).
    std::vector<RefIndex> quantifiers(std::int32_t routine) const;

    // Index places where a position of one set stands for another's (an
    // index of set 23 as an argument over set 24, a mapping applied to a
    // position of the wrong set, a fixed position outside a fixed set),
    // one text each ("s00111: index t (set 23)
    // at argument 4 of c00064 (set 24)").
    const std::vector<std::string>& mismatches() const { return mismatches_; }

private:
    std::size_t slot(std::int32_t routine) const;   // its place in formulas_, formulas_.size() for none
    // coefficients.tsv, subsets.tsv, sets.tsv and, `withVariables`, variables.tsv.
    bool loadModelTables(const std::string& dir, bool withVariables, std::string& fault);

    std::vector<RefFormula> formulas_;
    std::vector<RefCoefficient> coefficients_;
    std::vector<RefCoefficient> variables_;
    std::vector<RefPhaseStatement> phases_;
    std::vector<std::unique_ptr<ParsedFormula>> phaseParsed_;
    std::vector<RefSubset> subsets_;
    std::vector<std::int32_t> setSizes_;
    std::vector<bool> fixedSets_;
    std::vector<std::string> mismatches_;
    std::vector<std::unique_ptr<ParsedFormula>> parsed_;
    bool sumIndicesRecorded_ = false;
};


// ---- The rows of an equation's submatrices -------------------------------
//
// A routine submatrix states its computation in the column "entries" of
// its row of beqs.tsv, written from the model's equation independently of
// the routine code; a simple submatrix is expanded from its "sf" record of
// sf.tsv alone (never through the library's simple-submatrix reader). The
// rows the tests compare are therefore two readings of the same equation.
//
//     entries := rows { ";" term }
//     rows    := "rows" [ loop { "," loop } ]          the equation's rows, outermost
//                                                      loop first (last argument outermost)
//     loop    := index "in set" N
//     term    := "term" [ loop { "," loop } ] [ "merge" ] ":" column "=" expr
//                { "div" ordinal { index } }
//     column  := "(" place { "," place } ")" | "()"     the variable's arguments
//     place   := index | position | index "-" 1 | "map" N "(" place ")" | "e" N
//
// `expr` is the formula grammar's (coefficients by name or as cNNNNN with
// their arguments in parentheses, constants, + - * / and unary minus, left
// to right, grouping as written), with SUM(index "in set" N ":" expr): a
// total from +0.0, the index increasing, each value added to it. Each term loop runs inside the row, its
// index increasing; terms are collected in the order written. "merge"
// tests the component's marker before appending (a term written without
// it is appended, its marker still set when the routine merges at all:
// when any of its terms says "merge"). IF(place relation place { "and"
// ... }, a, b) is a where the positions compare true, else b. "e" N is the
// position, in the big set of subset N, of
// its small set's first element. "index - 1" is the position before
// (q - 1). Divisions are annotated in reading order: the equation's
// ordinal of each (0 for a plain one, by a constant) and the indices a
// zero divisor records, outermost first.
//
// LOG(expr) is the natural logarithm in single precision; each is
// annotated "log" ordinal { index } after the divisions, in reading order.
// An argument not above zero (a NaN goes on to the logarithm) stops the
// submatrix at once: the rows before stand, that row is not handed on, and
// the outcome records errorCode 32 with the ordinal and the argument.
//
// INT(iexpr) is an integer expression converted to single precision:
// iexpr := iterm { ("+" | "-") iterm }, iterm := "-" iterm | whole number
// | integer coefficient | "(" iexpr ")", each step in 64 bits. A sum or
// difference is taken as it is when both operands lie within +-1e9, else
// through the library's integer operation, which gives 1 when the result
// leaves 32 bits (or the run's overflow flag stands) and raises the flag;
// a negation is exact (-(-2^31) is 2^31).
//
// The collection rule: a value is a candidate when KZC is on or it is not
// zero (a NaN is a candidate); with FMRHSC on, an entry whose column is
// marked "x" is dropped; a merged sum is never re-tested. A zero divisor
// gives the quotient 1, the first one of a submatrix recording the error.

// One entry as the equation assembly receives it.
struct RefRowEntry {
    std::int32_t subm = 0;          // its submatrix (beqs.tsv numbering)
    std::int32_t row = 0;           // within the equation, from 1
    std::int32_t variable = 0;
    std::int64_t component = 0;     // within the variable, from 1
    float value = 0.0f;
};

struct RefRowSwitches {
    bool kzc = false;
    bool fmrhsc = false;
    // The run's integer-overflow flag raised before the equation: an
    // integer difference outside +-1e9 then takes 1, as the library's
    // integer operation gives while the flag stands.
    bool integerOverflowRaised = false;
    // Under FMRHSC: whether the column of a variable's component is marked
    // "x" (exogenous, not shocked). Unset: no column is.
    std::function<bool(std::int32_t variable, std::int64_t component)> excluded;
};

struct RefRowsOutcome {
    // In the order handed on: submatrices in file order, rows in loop order,
    // within a row the entries of its terms in order (merged ones in place).
    std::vector<RefRowEntry> entries;
    // The first zero divisor (errorCode 2, the equation's division ordinal,
    // numerator, divisor, the recorded indices); errorCode 0 for none. An
    // equation's expansion stops after the submatrix that records one.
    RefOutcome division;
    std::int32_t failedSubm = 0;
    bool integerOverflow = false;   // an integer difference overflowed and took 1 (the flag it raises)
    std::string fault;              // an index out of range, a table that does not read
};

struct RefSubmatrixInfo {
    std::int32_t subm = 0, equation = 0, variable = 0;
    bool simple = false;
    std::string tag;                // the routine's tag, "S00364"
    std::string entries;            // a routine's "entries" text (empty: not stated)
    bool departs = false;           // the row has a "stated" form beside its "entries"
};

class RefRowsEvaluator {
public:
    RefRowsEvaluator();
    ~RefRowsEvaluator();
    RefRowsEvaluator(const RefRowsEvaluator&) = delete;
    RefRowsEvaluator& operator=(const RefRowsEvaluator&) = delete;

    // Reads sets.tsv, subsets.tsv, coefficients.tsv, variables.tsv,
    // equations.tsv, beqs.tsv (with its "entries") and sf.tsv from `dir`
    // and parses every routine's entries; false with `fault` when a table
    // or an entries text does not read.
    [[nodiscard]] bool load(const std::string& dir, std::string& fault, RefForm form = RefForm::built);

    const std::vector<RefSubmatrixInfo>& submatrices() const { return submatrices_; }   // [subm - 1]
    // The submatrices of equation `eqno`, in file order.
    std::vector<std::int32_t> submatricesOf(std::int32_t eqno) const;
    // The argument sets of an equation and of a variable.
    const std::vector<std::int32_t>& equationArgs(std::int32_t eqno) const;
    const std::vector<std::int32_t>& variableArgs(std::int32_t vcno) const;
    // Number of rows of an equation and of components of a variable under
    // the model's set sizes.
    std::int64_t rowCount(const RefModel& m, std::int32_t eqno) const;
    std::int64_t componentCount(const RefModel& m, std::int32_t vcno) const;
    // Whether a routine submatrix has its entries stated.
    bool stated(std::int32_t subm) const;
    // Places of a routine's entries that stand for another set than the
    // one they fill (a row loop not over the equation's argument, last
    // first; an index or a subset chain whose set is not the argument's
    // of the variable or the coefficient; a chain applied to a position of
    // the wrong set), one text each ("S00372: argument 1 of c00034 ...").
    const std::vector<std::string>& mismatches() const;

    // The rows of one submatrix: a routine's from its entries, a simple
    // one's from its "sf" record.
    RefRowsOutcome submatrix(std::int32_t subm, const RefModel& m, const RefRowSwitches& sw) const;
    // The rows of every submatrix of equation `eqno`, in file order; a
    // routine submatrix without entries is a fault.
    RefRowsOutcome equation(std::int32_t eqno, const RefModel& m, const RefRowSwitches& sw) const;

private:
    struct Tables;
    std::unique_ptr<Tables> t_;
    std::vector<RefSubmatrixInfo> submatrices_;
};

}  // namespace standin::testing
