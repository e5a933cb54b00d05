// The complementarity tables (module hscomp of tables/) as the
// complementarity routines read them, and the small operations around
// them: the tolerances from the Command file (pqcpbt), the coefficient
// memory one state check needs (pqcpms) and the approximate run's closure
// and shock lists rebuilt from the per-column codes (pqcpep).
//
// CPINT and CPCHAR come from the Auxiliary Table file.  Their entries are
// read only through the accessors below; CPINT's coefficient and variable
// numbers index other tables, so every routine that uses them first checks
// them against those tables (checkComplementarities): a number outside is
// an internal error, never a read past a table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"

namespace multistep {

using services::ErrMsg;

// The rows of CPINT that the library reads (8 and 10 are carried only).
enum class CpRow : int {
    VariableLevels = 1,     // coefficient: levels of the complementarity variable
    ExpressionLevels = 2,   // coefficient: levels of the expression; fixes the component order
    Variable = 3,           // variable: the complementarity variable
    ExpressionVariable = 4, // variable: the expression's variable
    LowerBound = 5,         // coefficient: the lower bound, when its kind is "a"
    UpperBound = 6,         // coefficient: the upper bound, when its kind is "a"
    Dummy = 7,              // variable: the dummy variable
    LowerDifference = 9,    // variable: lower-bound difference, 0 when none
    UpperDifference = 11,   // variable: upper-bound difference, 0 when none
};

// The action word of the state checks and of the state test of one
// complementarity (trailing blanks ignored); Unknown for any other word.
enum class CpAction { Acc, EndStep, EndSubint, End, RepStates, Unknown };
CpAction cpAction(std::string_view word);

// The number complementarity i holds in the row of CPINT named (its
// variable, its expression's variable or a levels coefficient).
std::int32_t cpint(const tables::Hscomp& t, std::int32_t i, CpRow row);

// The fields of CPCHAR entry i.
char cpBoundKind(const tables::Hscomp& t, std::int32_t i);     // 1: "L", "U" or "B"
char cpLowerKind(const tables::Hscomp& t, std::int32_t i);     // 2: "s" constant, "a" coefficient
char cpUpperKind(const tables::Hscomp& t, std::int32_t i);     // 3
std::string_view cpName(const tables::Hscomp& t, std::int32_t i);        // 4 to 23
std::string_view cpLowerText(const tables::Hscomp& t, std::int32_t i);   // 24 to 43
std::string_view cpUpperText(const tables::Hscomp& t, std::int32_t i);   // 44 to 63

// Which bounds a bound kind has.
constexpr bool hasLowerBound(char kind) { return kind == 'L' || kind == 'B'; }
constexpr bool hasUpperBound(char kind) { return kind == 'U' || kind == 'B'; }
// A bound that is a coefficient of the model (kind "a" of a bound that exists).
bool lowerIsCoefficient(const tables::Hscomp& t, std::int32_t i);
bool upperIsCoefficient(const tables::Hscomp& t, std::int32_t i);

// Checks every complementarity's entries against the tables they index:
// the bound kind letters, the coefficient numbers of rows 1 and 2 (and 5, 6
// when that bound is a coefficient) within 1 to numcs, the variable numbers
// of rows 3, 4 and 7 within 1 to numvc, and rows 9 and 11 0 or within 1 to
// numvc.  A value outside is an internal error reported as `caller`.
[[nodiscard]] bool checkComplementarities(const tables::Hscomp& t, std::int32_t numcs, std::int32_t numvc,
                                          const services::RoutineTrace& caller, ErrMsg& err);

// Sets CPEACTOL and CPBACTOL of every complementarity: 0.00002 without a
// Command file, else from the tolerance statements of the Command-file
// store (each marked used).
void pqcpbt(bool commandFile, ErrMsg& err);

// The coefficient tables pqcpms reads.
struct CoefficientSizes {
    std::int32_t numst = 0;
    std::span<const std::int32_t> ssz;      // SSZ
    std::int32_t numcs = 0;
    std::span<const std::int32_t> csnind;   // CSNIND
    std::span<const std::int32_t> csstn;    // CSSTN, coefficient after coefficient
    std::int32_t numvc = 0;                 // for the check of the variable numbers
};

// The largest number of coefficient values that one complementarity's state
// check copies (its levels coefficients and its coefficient bounds), at
// least 1.
void pqcpms(std::int32_t& result, const CoefficientSizes& c, ErrMsg& err);

// The lists pqcpep rebuilds (counts per condensed variable, lists with
// their used lengths; the lists' room is MMLIST).
struct ClosureLists {
    std::span<std::int32_t> excmp, endcmp, shcomp;
    std::span<std::int32_t> exlst, endlst, shlst;
    std::int32_t texlst = 0, tndlst = 0, tshlst = 0;
};

// Puts back the user's closure and shocks from the per-column codes CPXNAP
// ("x"/"n") and CPSHAP ("y"/"n"), columns of the condensed variables in
// order.
void pqcpep(std::span<const char> cpxnap, std::span<const char> cpshap, std::int32_t numcvc,
            std::span<const std::int32_t> cvcncp, ClosureLists& lists, ErrMsg& err);

}  // namespace multistep
