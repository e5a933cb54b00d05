/*
 * Adds up the results of a multi-step solution, component by component, and looks for arithmetic
 * trouble on the way. pqcbsl combines the passes of one calculation by Euler's rule or by a
 * midpoint rule with a smoothing last pass, and pqcbs2 combines the results of successive
 * subintervals. Both copy on the first call and accumulate on later ones, so calls must come in
 * order and the arrays must be left alone in between. Percentage changes are compounded, ordinary
 * changes are added and type 'n' keeps the latest value.
 */
#include "multistep/accumulate.hpp"

#include <cfenv>
#include <cmath>
#include <string>

#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace multistep {

using namespace services;

namespace {

}  // namespace

// The returned function holds references to both arguments, not copies, so it must not outlive
// them. It builds a component's name only when called, which spares that work for components
// without trouble.
ComponentNamer resultComponentNamer(const ResultVariables& variables, const closure::SetTables& sets)
{
    return [&variables, &sets](int variable, std::int64_t component, std::string& text, ErrMsg& err) {
        std::int32_t length = 0;
        (void)closure::zvcta2(variable, static_cast<std::int32_t>(component), variables.names, sets, ",", false,
                              text, length, err);
    };
}

// The two outcomes are kept apart: false means that the check itself failed and the caller must
// stop, while a bad component only sets problem. The flag is never cleared here, so a caller can
// go on, have every bad component examined and fail once at the end.
bool componentChecked(std::string_view description, std::int32_t variable, std::int32_t component,
                      const ComponentNamer& namer, bool& problem, const services::RoutineTrace& trace, ErrMsg& err)
{
    int found = 0;
    zvapsc(0, variable, component, description, "for", namer, found, err);
    if (trace.failed(err)) return false;
    if (found != 0) problem = true;
    return true;
}

// Gathers the count, component counts, types and names from the run tables, in the form that the
// combining routines take as parameters.
ResultVariables runResultVariables()
{
    const tables::Hsinc1& t = tables::hsinc1();
    return {t.numbvc, whole(t.bvcncp), whole(t.bvctp), {t.numbvc, whole(t.bvcnam), whole(t.bvcnin), whole(t.bvcstn)}};
}

// Hands out pointers to the run's own arrays, so what pqcbsl writes through them changes the run
// tables directly.
MultiStepArrays runMultiStepArrays()
{
    tables::Hsinc5& t = tables::hsinc5();
    return {&t.mstsol, &t.fulsol, &t.lstsol, &t.cpmsol};
}

// Warns when compounding swamps the plain sum of two percentage changes, then checks for
// arithmetic errors. The caller keeps warned across the components of one variable, so that the
// warning appears at most once for it.
void pqwnch(std::string_view name, double base, double value, bool& warned, std::int32_t variable,
            std::int32_t component, const ResultVariables& variables, const closure::SetTables& sets, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWNCH"};
    if (!warned) {
        const double sum = std::fabs(base) + std::fabs(value);
        // The test asks whether the cross term base * value / 100 is at least 100 times the sum of
        // the sizes. For 20000 and 20000 both sides are 4000000 and it warns; for 300 and 300 it
        // compares 900 with 60000 and does not. The lower limit on the sum keeps out two zeros,
        // for which 0 >= 0 would hold.
        if (sum >= 100.0 && std::fabs(base * value) / 100.0 >= 100.0 * sum) {
            // Set before anything is printed, so a failure while printing does not lead to a
            // second attempt.
            warned = true;
            zvto1(R"x(\n \%\%WARNING. Should "%t" be a "Variable (Change)" in the QUENDIL file?)x", name, 0, err);
            if (kTrace.failed(err)) return;
            std::string text = blanks(128);
            resultComponentNamer(variables, sets)(variable, component, text, err);
            if (kTrace.failed(err)) return;
            zvto1(R"(\n  [Warning generated from results for %t.])", text, 0, err);
            if (kTrace.failed(err)) return;
            zvwrnAdd(1);
            err.set("W-Should " + std::string(name) + " be a Change variable?");
        }
    }
    // Called for every percentage-change component of the cumulative
    // column: testing the flags is cheap, clearing them is not, so the full
    // check (which clears them) runs only when one it reports is raised.
    if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) == 0 && !zvbas1().intarithproblem) return;
    zvaprw("while checking solutions in subroutine PQWNCH", " ", err);
    if (err.isError()) kTrace.trace();
}

// Handles one column of one calculation for one pass. Column 1 serves as the base for compounding
// in the other columns, which read it as it stands at the time of the call, so the order in which
// columns are combined matters.
void pqcbsl(const CombiningPass& position, const ResultVariables& variables, const closure::SetTables& sets,
            MultiStepArrays& arrays, std::int32_t& tbcol, std::int32_t& scpvoc, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCBSL"};
    // Deals with arithmetic errors raised earlier, so that those found below belong to this
    // routine.
    zvaprw("before calling subroutine PQCBSL", " ", err);
    if (kTrace.failed(err)) return;
    const bool euler = equalTrimmed(position.method, "euler");
    if (position.cprdos && !euler) return kTrace.internal("E-Expect CPRDOS false except for Euler", err);

    FArray<float>& mstsol = *arrays.mstsol;
    const FArray<float>& fulsol = *arrays.fulsol;
    FArray<float>& lstsol = *arrays.lstsol;
    const std::int32_t col = position.column;
    const std::int32_t k = position.calculation;

    if (position.passCounter == 1) {
        if (k == 1) {
            // The total is worked out only for calculation 1. Later calculations use the tbcol
            // that the caller kept from that call.
            std::int32_t total = 0;
            for (std::int32_t v = 0; v < variables.count; ++v) total += variables.components[static_cast<std::size_t>(v)];
            tbcol = total;
        }
        for (std::int32_t i = 1; i <= tbcol; ++i) mstsol(i, col, k) = fulsol(i);
        if (!euler) {
            // The midpoint rule needs the value from two passes back; at the start this is zero,
            // meaning no change yet.
            for (std::int32_t i = 1; i <= tbcol; ++i) lstsol(i, col) = 0.0f;
        }
    } else {
        // There is one pass more than there are steps, and that last pass smooths instead of
        // stepping: with 2 steps, pass 3 is the last.
        const bool lastPass = position.pass > position.steps;
        const ComponentNamer namer = resultComponentNamer(variables, sets);
        bool problem = false;
        // Runs on through all variables, as components lie one after another in the arrays. It is
        // advanced at the top of the inner loop, so the continue statements below cannot put it
        // out of step.
        std::int32_t i = 0;
        for (std::int32_t v = 1; v <= variables.count; ++v) {
            const auto slot = static_cast<std::size_t>(v - 1);
            const char type = variables.types[slot];
            // The rules above cover the change types "p", "c" and "n":
            // any other type is refused with the program's own wording,
            // nothing of it accumulated.
            if (type != 'p' && type != 'c' && type != 'n') {
                zvto1(R"(\n Combining solutions for variables of\n%s)", "  unspecified type is not yet implemented.",
                      0, err);
                if (kTrace.failed(err)) return;
                return kTrace.fail("E-Not implemented", err);
            }
            bool warned = false;
            const std::string_view name = variables.names.names[slot];
            const std::int32_t components = variables.components[slot];
            for (std::int32_t component = 1; component <= components; ++component) {
                ++i;
                const float x = fulsol(i);
                float& accumulated = mstsol(i, col, k);
                if (type == 'n') {
                    // The latest value replaces the old one. The arithmetic check, the warning and
                    // the test against -100 are all skipped for this type.
                    accumulated = x;
                    continue;
                }
                // Taken as a copy before the update: in column 1 it is the same element that is
                // about to change, and both the formula and pqwnch need the old value.
                const float t = euler && position.cprdos ? (*arrays.cpmsol)(i) : mstsol(i, 1, k);
                if (euler) {
                    if (type == 'p') {
                        // Compounds percentages: 10 followed by 10 on a base of 10 gives 10 + 10 +
                        // 1 = 21. The sum is formed in double and rounded to float once.
                        accumulated = static_cast<float>(double(accumulated) + x + double(x) * t / 100.0);
                    } else {
                        accumulated = accumulated + x;
                    }
                } else {
                    float& before = lstsol(i, col);
                    // The present value has to be saved before it is overwritten, as it becomes
                    // the value from two passes back for the next pass.
                    const float old = accumulated;
                    if (type == 'p') {
                        const double xt = double(x) * t / 100.0;
                        accumulated = lastPass ? static_cast<float>(0.5 * (double(before) + old + x + xt))
                                               : static_cast<float>(double(before) + 2.0 * x + 2.0 * xt);
                    } else {
                        // Worked example with 2 steps and pass results 5, 6 and 7: the first pass
                        // stores 5, the second gives 0 + 2 * 6 = 12 and the last gives 0.5 * (7 +
                        // 5 + 12) = 12.
                        accumulated = lastPass ? 0.5f * (x + before + old) : before + 2.0f * x;
                    }
                    before = old;
                }

                if (!componentChecked("while combining multistep solutions", v, component, namer, problem, kTrace,
                                      err))
                    return;
                if (type != 'p') continue;
                // Only the cumulative column is tested for a doubtful percentage change. Once a
                // variable has been warned about, pqwnch is not called for its remaining
                // components.
                if (col == 1 && !warned) {
                    pqwnch(name, t, x, warned, v, component, variables, sets, err);
                    if (kTrace.failed(err)) return;
                }
                // Euler tests the column being combined, while the midpoint rule always looks at
                // column 1, whichever column is in hand. A percentage change of -100 or less means
                // that the level has reached zero or changed sign. The flag is set here but never
                // reset.
                const float tested = euler ? accumulated : mstsol(i, 1, k);
                if (scpvoc == 0 && tested <= -100.0f) scpvoc = 1;
            }
        }
        // Raised only after all components have been combined and checked, so one run reports
        // every component with a problem.
        if (problem) return kTrace.fail("E-Arithmetic problem encountered during routine PQCBSL", err);
    }
    zvaprw("while combining solutions in subroutine PQCBSL", " ", err);
    if (err.isError()) kTrace.trace();
}

// The caller passes tbcol, and the spans must hold at least that many values. From the second
// subinterval on, the index follows the component counts instead, so these must add up to tbcol.
void pqcbs2(std::int32_t subinterval, const ResultVariables& variables, const closure::SetTables& sets,
            std::int32_t tbcol, std::span<float> accumulated, std::span<const float> extrapolated,
            std::span<const float> pndsol, std::int32_t& scpvoc, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCBS2"};
    zvaprw("before combining subtotal solutions", " in subroutine PQCBS2", err);
    if (kTrace.failed(err)) return;
    const auto n = static_cast<std::size_t>(tbcol);
    if (subinterval == 1) {
        // The first subinterval is a plain copy: types are not looked at and scpvoc is left as it
        // was.
        for (std::size_t i = 0; i < n; ++i) accumulated[i] = extrapolated[i];
    } else {
        const ComponentNamer namer = resultComponentNamer(variables, sets);
        bool problem = false;
        std::size_t i = 0;
        for (std::int32_t v = 1; v <= variables.count; ++v) {
            const auto slot = static_cast<std::size_t>(v - 1);
            const char type = variables.types[slot];
            const std::int32_t components = variables.components[slot];
            for (std::int32_t component = 1; component <= components; ++component, ++i) {
                float& a = accumulated[i];
                const float x = extrapolated[i];
                switch (type) {
                case 'p':
                    // The base for compounding comes from pndsol and may differ from the value
                    // accumulated: with 4 accumulated, a base of 10 and a new change of 5, the
                    // result is 4 + 5 + 0.5 = 9.5.
                    a = static_cast<float>(double(a) + x + double(x) * pndsol[i] / 100.0);
                    if (a <= -100.0f && scpvoc == 0) scpvoc = 1;
                    break;
                case 'c':
                    a = a + x;
                    break;
                case 'n':
                    a = x;
                    // Goes on with the component loop, whose header also advances i, so the arrays
                    // stay in step while the check below is skipped.
                    continue;
                default:
                    // Stops at once, leaving the components before this one already updated.
                    return kTrace.internal("E-Unexpected variable type", err);
                }
                if (!componentChecked("while combining multistep solutions", v, component, namer, problem, kTrace,
                                      err))
                    return;
            }
        }
        if (problem) return kTrace.fail("E-Arithmetic problem encountered during routine PQCBS2", err);
    }
    zvaprw("while combining solutions in subroutine PQCBS2", " ", err);
    if (err.isError()) kTrace.trace();
}

}  // namespace multistep
