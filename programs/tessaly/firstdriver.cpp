#include "programs/tessaly/firstdriver.hpp"

#include <array>
#include <string>

#include "blocks/pqbas1.hpp"
#include "driver/genframe.hpp"
#include "programs/tessaly/storage.hpp"
#include "services/arith.hpp"
#include "services/errors.hpp"
#include "statements/assertions.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace tessaly {

namespace {

using driver::Divisions;
using driver::FormulaStatement;
using services::RoutineTrace;

// The subset whose slots the set formula marks, and the set it ranges over.
constexpr std::int32_t kEndwsSubset = 10;
constexpr std::int32_t kEndwsSet = 6;

// A routine trusts its arrays to be allocated and as large as the present
// set sizes say: one that is not would be read or written outside its
// storage, so it is an internal error naming the coefficient.
[[nodiscard]] bool holds(std::int32_t csno, std::int64_t elements, const RoutineTrace& trace, ErrMsg& err)
{
    auto& s = storage();
    const std::int64_t size = csno == 7 ? s.integer(csno).size() : s.real(csno).size();
    if (s.allocated(csno) && size >= elements) return true;
    trace.unexpected("storage of coefficient ", std::to_string(csno), err);
    return false;
}

std::int32_t setSize(std::int32_t set) { return static_cast<std::int32_t>(driver::setExtent(set)); }

// Counts the elements of `set` into the scalar coefficient `csno`, adding
// one at a time; a count beyond a billion goes through zvintop, whose
// overflow the check while calculating reports.
void sizeFormula(const FormulaStatement& s, std::int32_t set, std::int32_t csno, int unit, char doSkip, ErrMsg& err)
{
    driver::StatementSteps steps;
    steps.compute = [&](Divisions&, const RoutineTrace& trace, ErrMsg& e) {
        if (!holds(csno, 1, trace, e)) return;
        constexpr std::int32_t kDirect = 1'000'000'000;
        std::int32_t count = 0;
        const std::int32_t n = tables::hsinc5().ssz(set);
        for (std::int32_t j = 1; j <= n; ++j)
            count = (count >= -kDirect && count <= kDirect) ? count + 1 : services::zvintop("+", count, 1);
        storage().real(csno)(1) = static_cast<float>(count);
    };
    driver::runStatement(s, unit, doSkip, steps, err);
}

// An assertion without a name or quantifiers: the first two scalars add up
// exactly, in single precision, to the third (a NaN fails it).
void sizesAddUp(const FormulaStatement& s, std::int32_t a, std::int32_t b, std::int32_t total, int unit, char doSkip,
                ErrMsg& err)
{
    std::int32_t holdsFlag = 1;
    driver::StatementSteps steps;
    steps.compute = [&](Divisions&, const RoutineTrace& trace, ErrMsg& e) {
        holdsFlag = 1;
        blocks::pqbas1().numassfailpos = 0;
        if (!holds(a, 1, trace, e) || !holds(b, 1, trace, e) || !holds(total, 1, trace, e)) return;
        auto& st = storage();
        const float sum = st.real(a)(1) + st.real(b)(1);
        if (sum == st.real(total)(1)) return;
        const std::array<std::int32_t, statements::kMaxQuantifiers> none{};
        statements::pqasf1(holdsFlag, 0, " ", none, none, e);
        if (trace.failed(e)) return;
        holdsFlag = 0;
    };
    steps.afterChecks = [&](const RoutineTrace& trace, ErrMsg& e) {
        if (holdsFlag != 0) return;
        statements::pqasf2("pq", " ", holdsFlag, e);
        if (trace.failed(e)) return;
    };
    driver::runStatement(s, unit, doSkip, steps, err);
}

constexpr FormulaStatement size(std::string_view tag, std::int32_t ig, std::int32_t line, std::string_view name)
{
    return FormulaStatement{tag, ig, line, name, false, false, false};
}
constexpr FormulaStatement assertion(std::string_view tag, std::int32_t ig, std::int32_t line)
{
    return FormulaStatement{tag, ig, line, "", false, false, true};
}

}  // namespace

void s00001(int unit, char doSkip, ErrMsg& err) { sizeFormula(size("S00001", 27, 197, "SIZE_TRAD"), 2, 2, unit, doSkip, err); }
void s00002(int unit, char doSkip, ErrMsg& err) { sizeFormula(size("S00002", 29, 201, "SIZE_ENDW"), 6, 3, unit, doSkip, err); }
void s00003(int unit, char doSkip, ErrMsg& err) { sizeFormula(size("S00003", 31, 205, "SIZE_DEMD"), 8, 4, unit, doSkip, err); }
void s00004(int unit, char doSkip, ErrMsg& err) { sizesAddUp(assertion("S00004", 32, 207), 2, 3, 4, unit, doSkip, err); }
void s00005(int unit, char doSkip, ErrMsg& err) { sizeFormula(size("S00005", 34, 212, "SIZE_CGDS"), 5, 5, unit, doSkip, err); }
void s00006(int unit, char doSkip, ErrMsg& err) { sizeFormula(size("S00006", 36, 216, "SIZE_PROD"), 7, 6, unit, doSkip, err); }
void s00007(int unit, char doSkip, ErrMsg& err) { sizesAddUp(assertion("S00007", 37, 218), 2, 5, 6, unit, doSkip, err); }

// Reserves subset 10's slots whenever the reservation rule holds (even
// over slots reserved before), then marks 1 in the slot of each element of
// set 6 whose c00007 is positive and 0 in the others; the SET statement
// that follows makes ENDWS_COMM of them.  Marking without a slot in the
// store is an internal error naming the subset.
void s00008(int unit, char doSkip, ErrMsg& err)
{
    static constexpr FormulaStatement kS{"S00008", 41, 232, "ENDWS_COMM", true, false, false};
    driver::StatementSteps steps;
    steps.compute = [](Divisions&, const RoutineTrace& trace, ErrMsg& e) {
        driver::reserveSetFormulaSlots(kEndwsSubset, kEndwsSet, e);
        if (trace.failed(e)) return;
        const std::int32_t n = setSize(kEndwsSet);
        if (n <= 0) return;
        auto& ssmp = tables::hsinc6().ssmp;
        const std::int32_t start = tables::hsinc5().ssmpst(kEndwsSubset);
        if (start < 1 || start - 1 + static_cast<std::int64_t>(n) > ssmp.size())
            return trace.unexpected("slots of subset ", std::to_string(kEndwsSubset), e);
        if (!holds(7, n, trace, e)) return;
        const auto& flag = storage().integer(7);
        for (std::int32_t j = 1; j <= n; ++j) ssmp(start + j - 1) = flag(j) > 0 ? 1 : 0;
    };
    driver::runStatement(kS, unit, doSkip, steps, err);
}

}  // namespace tessaly
