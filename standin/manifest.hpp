// The reviewed description of a model from which the stand-in layer writes
// its Auxiliary Statement and Table files.  A manifest is a folder of
// tab-separated tables (standin/README.md gives every column); the loader
// checks each row as it reads it and names the file and line of a fault.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"

namespace standin {

// The origin of a row: given by the program's own tables, derived, or
// invented under a named rule (test scaffolding, never the model's content).
struct Source {
    enum class Kind { Given, Derived, Invented } kind = Kind::Given;
    std::string rule;   // for an invention
};

struct ProgramInfo {
    std::string name, identity, creation, modelFile, infoFile;
    std::array<bool, 17> switches{};
    std::array<std::string, 17> switchReasons;
    std::array<std::int32_t, 5> counts{};   // record 10 of the head: what a run without simulation does
    std::int32_t tpcr = 0;
    std::array<std::int32_t, 12> pgcn{};   // entry 11 is never given
    std::int32_t numigFloor = 0;
    std::string synthCore;   // what synthdb's core must give this program: "untaxed-investment,taxed-production"
    // Further lines of the Command file synthdb writes beside a data base
    // (key "command", in order), such as the checks a shipped example asks for.
    std::vector<std::string> commandLines;
};

enum class SetKind { Fixed, Read, Condition, Equal, Product, Expression, Ranked, Intertemporal, SizeOnly };

struct SetRow {
    int line = 0;
    std::int32_t setno = 0;
    std::string name, label, role;
    SetKind kind = SetKind::Fixed;
    std::int32_t size = 0;              // size for fixed sets, room hint for read sets
    // Fields of the set record beyond the kind (optional columns, 0 or
    // blank when absent): the file and header of read names, the sets a
    // composed set is made of, index range and stem of an intertemporal
    // set (a ranked set: the set ranked, the ranking coefficient, "u"/"d"),
    // the size coefficient of a size-only set.
    Source src;
    std::int32_t elfn = 0;
    std::string elhd{};
    std::int32_t opset1 = 0, opset2 = 0, isin = 0, iein = 0, szcn = 0;
    std::string istem{};
    std::string expr{};                 // an expression set: its operands and operators, space-separated
    bool postsim = false;
};

struct ElementRow {
    int line = 0;
    std::int32_t setno = 0;
    std::string name;
    Source src;
};

struct CoefficientRow {
    int line = 0;
    std::int32_t csno = 0;
    std::string name, type, label, driver, role;
    std::string dataRole;               // what fills it in a synthetic data base (optional column "datarole")
    std::string flagValues;             // an integer flag's values per size (optional column "flagvalues")
    std::vector<std::int32_t> args;     // set numbers; a fixed extent is negative
    bool updated = false, postsim = false;
    Source src;
    // Overrides of the derived letters (optional columns "CSNU", "CSRC";
    // blank keeps the derivation).
    char csnu = ' ', csrc = ' ';
    // A set mapping (optional columns "mapfrom", "mapto"): the sets it
    // maps from and to, 0 for an ordinary coefficient.
    std::int32_t mapFrom = 0, mapTo = 0;
    // The variable whose levels values the coefficient holds (optional
    // column "levelsof", CSDI), 0 for none.
    std::int32_t levelsOf = 0;
};

enum class StatementKind { DeclRun, Set, Subset, Data, ZeroDivide, Formula, FormulaGuard, SetFormula, Assertion, Restriction };

struct StatementRow {
    int line = 0;
    std::string driver;
    std::int32_t ordinal = 0;
    StatementKind kind = StatementKind::DeclRun;
    std::string ref;                    // the object: set, coefficient, data slot
    std::int32_t ig = 0;                // 0 when not known
    std::int32_t igLine = 0;            // line in the model description, 0 when not known
    std::vector<std::int32_t> arrays;   // coefficients passed (read)
    std::int32_t written = 0;           // coefficient written, 0 for none
    std::string formula;                // the formula as the program computes it (optional column "formula")
    // Where the program departs from the model as stated, the model's own
    // form (optional column "stated"; blank: none).  The writer and the
    // reference evaluator keep to `formula`.
    std::string stated;
    bool postsim = false;               // a statement of the post-simulation part (optional column "postsim")
    Source src;
};

enum class FileRole { Sets, Data, Parameters, Output };

struct FileRow {
    int line = 0;
    std::int32_t flno = 0;
    std::string name, type, form;
    FileRole role = FileRole::Data;
    Source src;
};

enum class DataRole { Read, Write, Display };

struct DataRow {
    int line = 0;
    std::int32_t slot = 0;
    DataRole role = DataRole::Read;
    std::int32_t csno = 0, flno = 0;
    std::string header, longName;
    Source src;
    // Optional columns of the argument record, with their defaults.
    char actp = 's';                       // 's' whole, 'c' fixed elements, 'S' subsets
    std::vector<std::int32_t> ieint{};     // 'c', 'S': element each argument is fixed to (0 none)
    std::vector<std::int32_t> stmset{};    // 'S': set each argument ranges over
    std::vector<std::int32_t> nssmap{};    // 'S': map entries each argument owns (signed)
    std::vector<std::int32_t> maps{};      // 'S': the subset numbers of the map list
    char prelimrd = 'y', ifhdex = 'n';
    std::int32_t nwflno = 0;
    std::string hdupd{}, descr{};
    char mapForm = 'i';                    // a mapping's write: 'i' element numbers, 'c' element names
};

// A subset statement: the small set is a subset of the big set, given by
// element names ("e"), by element numbers on a file ("n") or fixed ("f").
struct SubsetRow {
    int line = 0;
    std::int32_t ssno = 0, small = 0, big = 0;
    char sstp = 'e';
    std::int32_t flno = 0;
    std::string header;
    bool postsim = false;
    Source src;
    bool elementOne = false;            // the model reads the small set only at its element 1
    bool offPosition = false;           // no small element may sit at its own position of the big set
};

// The simulation phases (all optional: a data program has none).

// A variable of the linearised model.
struct VariableRow {
    int line = 0;
    std::int32_t vcno = 0;
    std::string name, label;
    std::vector<std::int32_t> args;     // argument sets
    char status = 'c';                  // 'c' condensed, 'b'/'B' backsolved, 's' substituted, 'o' omitted
    char change = 'p';                  // 'p' percentage change, 'c' ordinary change, 'n' shocked whole
                                        // every pass, 'x' of no type
    char cls = 'V';                     // P Q V N S L X
    // Its levels (optional column "levels"): a coefficient's name, a real
    // constant declared with the variable, or blank for none.
    std::string levels;
    Source src;
};

struct EquationRow {
    int line = 0;
    std::int32_t eqno = 0;
    std::string name, label;
    std::vector<std::int32_t> args;     // argument sets
    char status = 'c';                  // 'c' condensed, 'b' backsolve
    std::int32_t ig = 0;
    std::int32_t backsolved = 0;        // the variable a "b" equation gives, else 0
    std::string k4exempt;               // why the homogeneity check does not hold it, else empty
    Source src;
};

// One submatrix of the equation phase, in driver order.
struct SubmatrixRow {
    int line = 0;
    std::string driver;
    std::int32_t subm = 0;              // submatrix number, 1, 2, ... in file order
    std::int32_t equation = 0, variable = 0;
    bool simple = false;                // "simple": an "sf" description, else a routine's token group
    std::string tag;                    // the routine
    std::vector<std::int32_t> arrays;   // coefficients passed; a simple one: its factor (0 or 1 entry)
    // Where the routine departs from the model as stated, the model's own
    // rows in the rows form (optional column "stated"; blank: none) beside
    // the computation the routine makes (column "entries", which only the
    // reference evaluator reads).  The writer ignores both.
    std::string stated;
    Source src;
};

// The description of a simple submatrix.
struct SimpleRow {
    int line = 0;
    std::int32_t subm = 0;
    char sign = '+';
    std::string kind;                   // "cf" the factor's value, "ct" the constant
    std::string constant;
    std::vector<std::int32_t> rowSets, innerSets;
    std::vector<std::int32_t> variablePositions, coefficientPositions;
    std::string state;                  // "auto", "reviewed", "conflict"
    std::string note;
    Source src;
};

// A backsolve routine.
struct BacksolveRow {
    int line = 0;
    std::string driver, tag;
    std::vector<std::int32_t> arrays;
    std::string formula;                // the backsolve as the model states it (optional column "formula")
    Source src;
};

// An UPDATE statement.
struct UpdateRow {
    int line = 0;
    std::string driver, tag;
    std::int32_t coefficient = 0, ig = 0, igLine = 0;
    char kind = 'p';                    // 'p' product update, 'c' change update
    std::vector<std::int32_t> variables;   // read by its change formula
    bool rangeChecked = false;          // the driver tests the updated values
    // Coefficients that are not updated but are read from a file that has
    // an updated version: their update-mode writes follow this statement's
    // own, so that the updated file holds every header of the original.
    std::vector<std::int32_t> writes;
    std::string formula;                // its change as the model states it (optional column "formula")
    Source src;
};

// A complementarity: its variable stays within its bounds, and its
// expression is zero while it is strictly between them.
struct ComplementarityRow {
    int line = 0;
    std::int32_t cpno = 0;
    std::string name;                   // at most 20
    char bounds = 'L';                  // 'L' lower only, 'U' upper only, 'B' both
    // A bound: a constant (its text, kind "s") or a coefficient (kind "a").
    std::string lowerText, upperText;
    std::int32_t lowerCoefficient = 0, upperCoefficient = 0;
    std::int32_t levels = 0, expression = 0;                 // coefficients of the levels values
    std::int32_t variable = 0, expressionVariable = 0, dummy = 0;
    std::int32_t lowerDifference = 0, upperDifference = 0;   // variables, 0 for none
    Source src;
};

struct Manifest {
    std::string model;                  // the folder's name
    ProgramInfo program;
    std::vector<SetRow> sets;
    std::vector<ElementRow> elements;
    std::vector<SubsetRow> subsets;
    std::vector<CoefficientRow> coefficients;
    std::vector<StatementRow> statements;   // BCBC, in driver order
    std::vector<FileRow> files;
    std::vector<DataRow> data;
    std::vector<VariableRow> variables;
    std::vector<EquationRow> equations;
    std::vector<SubmatrixRow> submatrices;
    std::vector<SimpleRow> simple;
    std::vector<BacksolveRow> backsolves;
    std::vector<UpdateRow> updates;
    std::vector<ComplementarityRow> complementarities;

    [[nodiscard]] bool simulates() const { return !equations.empty(); }
};

// Name widths the files give each kind of name.
inline constexpr std::size_t kSetNameWidth = 12, kCoefficientNameWidth = 12, kElementNameWidth = 12,
                             kVariableNameWidth = 15, kEquationNameWidth = 20, kHeaderWidth = 4,
                             kLongNameWidth = 70, kLabelWidth = 80, kVariableLevelsWidth = 16;

// A variable's levels as the variable table gives them: VCLV the
// coefficient holding them (0 none, -1 the constant VCLC declared with the
// variable).  A levels text that names no coefficient is the constant.
struct VariableLevels {
    std::int32_t vclv = 0;
    std::string vclc;
};
VariableLevels variableLevels(const Manifest& m, const VariableRow& v);

// The header of the element list of a read set on the sets file: its
// `elhd`, else its name's first four characters in capitals; 4 characters.
std::string setHeader(const SetRow& set);

// The logical file of a read set's element list: its `elfn`, else the
// model's sets file (0 when there is none).
std::int32_t setNamesFile(const Manifest& m, const SetRow& set);

// True when UPDATE statement k is followed by another of the same routine
// (driver and tag) and coefficient: the earlier of a routine's statements
// of one coefficient, whose update-mode write, further writes and range
// check come after the last of them (C18, I7).
[[nodiscard]] bool updateContinues(const Manifest& m, std::size_t k);

// Loads the manifest in folder dir.  "program.tsv", "sets.tsv",
// "coefficients.tsv" and "bcbc.tsv" must exist; "elements.tsv",
// "subsets.tsv", "files.tsv", "data.tsv" and the simulation tables
// ("variables.tsv", "equations.tsv", "beqs.tsv", "sf.tsv", "bbsl.tsv",
// "bupd.tsv", "complementarities.tsv") may be absent (none).
void loadManifest(const std::string& dir, Manifest& m, services::ErrMsg& err);

}  // namespace standin
