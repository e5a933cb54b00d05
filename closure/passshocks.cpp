/*
 * Drives one pass from total shocks to columns. pqprs marks the exogenous columns in SHENV, reads
 * the totals into SHOCK, has pqpshk divide them in place and pqnwsh set the Newton shock, then
 * spreads the result by column with walkList and numbers the columns still marked 'n'. SHOCK is
 * one room used again for calculations 2 and 3, so the totals are read afresh before each split.
 * The order matters: 's' must be written over the exogenous letters, and LHSMAP is built from the
 * finished letters.
 */
#include "closure/passshocks.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "blocks/cpch1.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "closure/componentlist.hpp"
#include "closure/shockfile.hpp"
#include "closure/subtotals.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"

namespace closure {

using namespace services::switches;

using services::RoutineTrace;

namespace {

constexpr std::string_view kNewtonVariable = "$del_Newton";

// Turns a number counted from 1 into a span index. An argument of 0 would wrap to a huge index, so
// callers must start at 1.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// The three formats share one set of arguments, used up in order: the first %s or %t takes t1 and
// the next t2, whichever format they stand in. The calls here fill text slots they do not need
// with a blank and numbers with 0.
void say(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1, std::string_view t2,
         std::string_view t3, std::int32_t i1, std::int32_t i2, float r1, float r2, ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, f3, t1, t2, t3, i1, i2, r1, r2, err);
}

bool graggMethod()
{
    return services::equalTrimmedNoCase(blocks::cpch1().method, "gragg");
}

// The checks that a percentage shock P can be split over every pass of
// every calculation and subinterval.
class PercentChecks {
public:
    PercentChecks(const PassPosition& where, std::string_view name, const RoutineTrace& trace)
        : at_(where), name_(name), trace_(trace)
    {
    }

    // An exact zero of the levels value at the start of a pass.  Within
    // subinterval 2 and later the first pass starts where the previous
    // subinterval ended, so it is checked too.
    void exactZero(double p, ErrMsg& err) const
    {
        // With p above -100 the levels value stays positive even at the end of the last step, so
        // no pass can start from zero.
        if (p > -100.0) return;
        const bool gragg = graggMethod();
        const std::int32_t nsub = at_.subintervals;
        for (std::int32_t s = 1; s <= nsub; ++s) {
            for (std::int32_t j = 1; j <= std::clamp(at_.calculations, 1, 3); ++j) {
                const std::int32_t n = at_.calculationSteps[at(j)];
                // Gragg makes one pass more than it has steps, and that extra pass starts at the
                // end of the subinterval. A shock of -100 is therefore refused for Gragg even with
                // one subinterval, where the other methods never start a pass at zero.
                const std::int32_t passes = gragg ? n + 1 : n;
                // The very first pass starts from the unshocked level, which cannot be zero here,
                // so subinterval 1 begins at m = 2.
                for (std::int32_t m = s == 1 ? 2 : 1; m <= passes; ++m) {
                    // This is the levels value before pass m, scaled by 100 * n * nsub so that no
                    // division blurs the test for zero. With p = -200, n = 4 and one subinterval
                    // it is 400 - 200 * (m - 1), which is zero at m = 3, that is after 2 passes.
                    const double d = 100.0 * n * nsub + p * (static_cast<double>(s - 1) * n + m - 1);
                    if (d == 0.0) return refuse(p, s, m, passes, gragg, err);
                }
            }
        }
    }

    // Gragg's last step from a levels value very close to zero.
    void graggLastStep(double p, ErrMsg& err) const
    {
        // Written as a negated range so that a NaN leaves here too. Shocks below -100 are not
        // judged by this check.
        if (!(p >= -100.0 && p < static_cast<double>(-99.9f)) || !graggMethod()) return;
        const std::int32_t nsub = at_.subintervals;
        for (std::int32_t j = 1; j <= std::clamp(at_.calculations, 1, 3); ++j) {
            const std::int32_t n = at_.calculationSteps[at(j)];
            // The size in per cent of a step of 1/(nsub * n) of the starting level, taken from the
            // level at the end of the shock. For p = -99.99, n = 4 and nsub = 1 it is 25 / 0.0001
            // = 250000, over the limit of 200000; for p = -99.95 it is 50000 and the shock passes.
            const auto big = static_cast<float>(100.0 / (static_cast<double>(nsub) * n) / (1.0 + p / 100.0));
            if (!(std::fabs(big) >= 200000.0f)) continue;
            say(R"(\n \%\% The shock of %r %s to one of the components of '%t')",
                R"(\n  would result in that variable being very close to zero)",
                R"(\n  (in levels) prior to the last Gragg step in %t %i.)", "per cent", name_, "subinterval number",
                nsub, 0, static_cast<float>(p), 0.0f, err);
            if (trace_.failed(err)) return;
            say(" That would result in a very large shock of %r to", R"(\n  that component on this last Gragg step.)",
                R"(\n As a consequence, numerical results after that step\n%t.)", "  would be completely unreliable",
                " ", " ", 0, 0, big, 0.0f, err);
            if (trace_.failed(err)) return;
            say(R"(\n Hence Gragg's method is not suitable for this simulation.)",
                R"(\n We STRONGLY recommend that you change to the \n%t\n%t.)", R"(\x)",
                R"(  midpoint method ["method = midpoint ;"] or)", R"(  to Euler's method ["method = Euler ;"])", " ",
                0, 0, 0.0f, 0.0f, err);
            if (trace_.failed(err)) return;
            say(" [If you want to insist on Gragg, you can put the statement",
                R"(   "debug options = 223 ;" in your Command file\n%t.]")", R"(\x)",
                "   but we STRONGLY recommend against doing that", " ", " ", 0, 0, 0.0f, 0.0f, err);
            if (trace_.failed(err)) return;
            // With the switch set, the first calculation over the limit ends the check with a
            // warning instead of an error. pqpshk tests only for errors after this call, so it
            // goes on to split the shock.
            if (services::pqdebg()(kDebugAllowUnsuitableGragg) == 0) return trace_.fail("E-Gragg not suitable this shock", err);
            services::zvwrnAdd(1);
            err.set("W-Gragg not suitable this shock");
            return;
        }
    }

private:
    // Pass m cannot start, so the messages speak of m - 1 completed passes. Each message is given
    // only while err holds no error, and a failure of the output itself is reported in place of
    // the partition error.
    void refuse(double p, std::int32_t s, std::int32_t m, std::int32_t passes, bool gragg, ErrMsg& err) const
    {
        const auto pr = static_cast<float>(p);
        constexpr std::string_view first = R"(\n The shock of %r %s to one of the components of '%t')";
        constexpr std::string_view second = R"(\n  would result in that variable being exactly zero (in)";
        if (at_.subintervals == 1) {
            say(first, second, R"(\n  levels) after %i passes of the %i-pass simulation.)", "per cent", name_, " ",
                m - 1, passes, pr, 0.0f, err);
        } else {
            // The subinterval, the completed passes and the pass total are three integers, and one
            // message takes two, so the sentence is split over two calls.
            say(first, second, R"(\n  levels) during subinterval number %i,)", "per cent", name_, " ", s, 0, pr,
                0.0f, err);
            if (!err.isError())
                say("  after %i passes of the %i-pass simulation.", R"(\x)", R"(\x)", " ", " ", " ", m - 1, passes,
                    0.0f, 0.0f, err);
        }
        if (!err.isError())
            say(" This would make it impossible to assign a shock to this",
                R"(\n  percentage-change variable on pass number %i.)", R"(\x)", " ", " ", " ", m, 0, 0.0f, 0.0f, err);
        if (!err.isError())
            say(R"(\n To rectify this, either change the number of passes)",
                R"(\n  in this simulation or change the shock slightly.)", R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f,
                err);
        // The hint is given only when the zero is met at Gragg's extra pass n + 1, a pass that the
        // other methods do not make.
        if (!err.isError() && gragg && m == passes) {
            say(R"(\n You may be able to apply this shock if you use the)",
                R"(\n  midpoint method rather than Gragg's method.)", R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
            if (!err.isError()) manref::manreftt("zkd3.12.2", "[See section 12.2 of ZKD-3.]", err);
        }
        if (trace_.failed(err)) return;
        trace_.fail("E-Will not be able to partition shock", err);
    }

    // The position and the trace are held by reference and the name as a view, so an object must
    // not outlive them. pqpshk builds one for each component and drops it at once.
    const PassPosition& at_;
    std::string_view name_;
    const RoutineTrace& trace_;
};

// The levels value before the step would be zero.
void zeroLevel(bool substep, const RoutineTrace& trace, ErrMsg& err)
{
    // The flag picks the wording only; both cases end in the same error.
    if (substep)
        say(R"(\n Error partitioning shock in automatic accuracy case.)",
            R"(\n Levels value is zero before this substep.)", R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
    else
        say(R"(\n Error partitioning shock.)", R"(\n Levels value is zero before this subinterval.)", R"(\x)", " ",
            " ", " ", 0, 0, 0.0f, 0.0f, err);
    if (trace.failed(err)) return;
    trace.fail("E-Partition shock error", err);
}

}  // namespace

// SHOCK must hold totals on entry, because a second call would split the shares again. Components
// are converted one by one, so after an error the earlier ones are already shares and the later
// ones still totals.
void pqpshk(const PassPosition& where, const PassShockVariables& vars, std::int32_t total, std::span<float> shock,
            const AccuracyShare& accuracy, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQPSHK"};
    if (total < 0 || static_cast<std::size_t>(total) > shock.size())
        return kTrace.internal("E-TSHOCK outside SHOCK", err);
    const bool aa = accuracy.automatic;
    const bool cp1 = blocks::cplog1().word1 != 0;
    const bool cp2 = blocks::cplog2().varyingSteps != 0;
    // Without automatic accuracy the two switches ask for different splits, and the branches below
    // could follow only one of them.
    if (!aa && cp2 && cp1) return kTrace.internal("E-CPVRSL and CPCASE not consistent", err);
    const double c1 = blocks::cpdbl2().stepLength;
    const double c2 = blocks::cpdbl2().doneBefore;
    const double f = accuracy.done;
    const double l = accuracy.length;
    // The counts are held as doubles so that quotients such as (k - 1) / n are not cut to whole
    // numbers.
    const double n = where.steps;
    const double k = where.step;
    const double nsub = where.subintervals;
    const double isub = where.subinterval;
    // The checks loop over all subintervals, calculations and passes themselves, so running them
    // at this one position covers the simulation.
    const bool preChecks = where.subinterval == 1 && where.calculation == 1 && where.pass == 1;
    const bool compound = services::pqdebg()(kDebugCompoundShares) != 0;
    std::int64_t position = 0;
    for (std::int32_t i = 1; i <= vars.count; ++i) {
        const char kind = vars.kinds[at(i)];
        if (kind != 'p' && kind != 'c' && kind != 'n') return kTrace.fail("E-Cannot shock this type of variable", err);
        const std::int32_t count = vars.shocked[at(i)];
        // Tested before the components are touched, so each index formed below stays within 1 ..
        // total, which was checked against the room above.
        if (count < 0 || position + count > total) {
            services::tsteqi(position + std::max(count, 0), total, "E 1 150", err);
            return kTrace.report(err);
        }
        // These shocks stay as they were read, but their places must still be counted or every
        // later variable would take its neighbour's shocks.
        if (kind == 'n') {
            position += count;
            continue;
        }
        for (std::int32_t j = 1; j <= count; ++j) {
            float& value = shock[at(position + j)];
            const double x = value;
            if (kind == 'c') {
                // A change is shared equally, so the step number plays no part. A total of 12 over
                // 2 subintervals of 3 steps gives 2 on each pass; with cp1 set the subintervals
                // are left out and each pass gets 12 / 3 = 4.
                double part = 0.0;
                if (aa)
                    part = cp1 ? x / n : x * l / n;
                else if (cp2)
                    part = x * l * c1;
                else
                    part = cp1 ? x / n : x / (nsub * n);
                value = static_cast<float>(part);
                continue;
            }
            if (preChecks) {
                const PercentChecks checks(where, vars.names[at(i)], kTrace);
                checks.exactZero(x, err);
                if (err.isError()) return;
                checks.graggLastStep(x, err);
                if (err.isError()) return;
            }
            double part = 0.0;
            if (aa || cp2) {
                double d = 0.0;
                // Here d is 100 times the level before the step, relative to the start, and part
                // is 100 times the step's change. With x = 10, f = 0.5, l = 0.25, n = 1 and k = 1,
                // d is 105 and part 250, a shock of about 2.38 per cent.
                if (aa && !cp1) {
                    d = 100.0 + x * f + x * l * (k - 1.0) / n;
                    part = 100.0 * x * l / n;
                } else if (aa) {
                    d = 100.0 + x * (k - 1.0) / n;
                    part = 100.0 * x / n;
                } else {
                    // The step's start and length come from block cpdbl2 as fractions of the
                    // subinterval, in place of (k - 1) / n and 1 / n, so steps need not be equal.
                    d = 100.0 + x * f + x * l * c2;
                    part = 100.0 * x * l * c1;
                }
                if (d == 0.0) return zeroLevel(true, kTrace, err);
                // x must be above -100 so that the base of the power is positive. Every pass then
                // gets the same percentage: x = 21 over two steps in all gives 10 twice, since 1.1
                // * 1.1 = 1.21. Other shocks fall through to equal steps of the level.
                part /= d;
            } else if (x > -100.0 && compound) {
                const float exponent = 1.0f / static_cast<float>(where.subintervals * where.steps);
                part = 100.0 * (std::pow(1.0 + x / 100.0, static_cast<double>(exponent)) - 1.0);
            } else {
                // Equal steps of the level give unequal percentages. With x = 10, n = 2 and one
                // subinterval, pass 1 gets 1000 / 200 = 5 and pass 2 gets 1000 / 210 = 4.76,
                // taking the level from 100 to 105 and then 110.
                const double d = cp1 ? 100.0 * n + x * (k - 1.0) : 100.0 * n * nsub + x * ((isub - 1.0) * n + k - 1.0);
                if (d == 0.0) return zeroLevel(false, kTrace, err);
                part = 100.0 * x / d;
            }
            value = static_cast<float>(part);
        }
        position += count;
    }
    // A sum of counts below the total would mean that the shocks and the variables are out of
    // step.
    services::tsteqi(position, total, "E 1 150", err);
    if (kTrace.checkFailed(err)) return;
}

void pqnwsh(std::string_view action, const PassShockVariables& vars, std::int32_t total, std::span<float> shock,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQNWSH"};
    std::int32_t found = 0, p = 0;
    services::gicfd(kNewtonVariable, vars.count, vars.names, 1, vars.count, found, p, err);
    if (kTrace.failed(err)) return;
    if (found == 0) return kTrace.internal("E-Newton variable not found", err);
    std::int64_t before = 0;
    // Shocks are stored variable by variable, so the place is one past the shocked components of
    // the variables before it. Counts of 3, 0 and 2 in front give position 6.
    for (std::int32_t i = 1; i < p; ++i) before += vars.shocked[at(i)];
    const std::int64_t position = before + 1;
    if (position > total || static_cast<std::size_t>(total) > shock.size())
        return kTrace.internal("E-NBEF problem", err);
    // The action is settled before the 1 is written, so an unknown action leaves SHOCK as it was.
    const std::string_view a = services::trimmedView(action);
    if (a == "only") {
        std::fill_n(shock.begin(), total, 0.0f);
    } else if (a != "add") {
        return kTrace.internal("E-Unexpected ACTION", err);
    }
    shock[at(position)] = 1.0f;
}

namespace {

constexpr RoutineTrace kPqprs{"PQPRS"};

// Walks a component list over the condensed variables and calls
// mark(column) for each listed component, and value(column, position) with
// the component's place among all listed components when wanted.  Counts
// and entries are checked against the variables' sizes before a column is
// formed from them, and the walk must end at TOTCOL (`code`).
template <class Mark>
[[nodiscard]] bool walkList(const PassShockTables& t, std::span<const std::int32_t> counts,
                            std::span<const std::int32_t> list, std::string_view code, Mark mark, ErrMsg& err)
{
    // Two counters run side by side: offset moves by the full size of each variable, position by
    // its listed components only. For sizes 3 and 2 with counts 1 and 2 and the list {2}, the
    // calls are mark(2, 1), mark(4, 2) and mark(5, 3).
    std::int64_t offset = 0;
    std::int64_t position = 0;
    ListWalker walker(list);
    for (std::int32_t v = 1; v <= t.variables.count; ++v) {
        const std::int32_t ncp = t.ncp[at(v)];
        const std::int32_t count = counts[at(v)];
        if (count < 0 || count > ncp) {
            kPqprs.internal("E-Component count outside its variable", err);
            return false;
        }
        // A variable listed in full takes no entries from the list. Reading some for it would
        // shift the entries of all later variables.
        if (count == ncp) {
            for (std::int32_t j = 1; j <= ncp; ++j) mark(offset + j, position + j);
        } else if (count > 0) {
            const std::span<const std::int32_t> entries = walker.next(count, ncp);
            if (walker.shortList()) {
                kPqprs.internal("E-Component list shorter than its counts", err);
                return false;
            }
            std::int32_t j = 0;
            for (const std::int32_t c : entries) {
                ++j;
                if (c < 1 || c > ncp) {
                    kPqprs.internal("E-Component number outside its variable", err);
                    return false;
                }
                mark(offset + c, position + j);
            }
        }
        offset += ncp;
        position += count;
    }
    services::tsteqi(offset, t.columns, code, err);
    return !kPqprs.checkFailed(err);
}

// The per-pass shocks of SHOCK laid out by column.
[[nodiscard]] bool layOut(const PassShockTables& t, std::span<const float> shock, FArray<float>& column,
                          std::string_view code, bool markShenv, FArray<char>* shenv, ErrMsg& err)
{
    // The counts must add up to the total before the walk, because the walk's positions index
    // SHOCK directly. A negative count adds nothing here and is refused by walkList.
    std::int64_t positions = 0;
    for (std::int32_t v = 1; v <= t.variables.count; ++v) positions += std::max(0, t.variables.shocked[at(v)]);
    if (positions != t.total || static_cast<std::size_t>(t.total) > shock.size()) {
        services::tsteqi(positions, t.total, "E 1 150", err);
        if (!err.isError()) kPqprs.internal("E-TSHOCK outside SHOCK", err);
        else kPqprs.report(err);
        return false;
    }
    return walkList(
        t, t.variables.shocked, t.shList, code,
        [&](std::int64_t col, std::int64_t pos) {
            // SHENV is written only when markShenv is set, so a null shenv may be passed only with
            // the flag off.
            if (markShenv) (*shenv)(col, 1) = 's';
            column(col) = shock[at(pos)];
        },
        err);
}

[[nodiscard]] bool partition(const PassShockRequest& rq, const PassShockTables& t, std::span<float> shock,
                             std::int32_t steps, std::int32_t calculation, ErrMsg& err)
{
    // Works on a copy, so the caller's position is unchanged. Giving calculation 2 or 3 also keeps
    // pqpshk from repeating its checks.
    PassPosition p = rq.position;
    p.steps = steps;
    p.calculation = calculation;
    pqpshk(p, t.variables, t.total, shock, rq.accuracy, err);
    if (!err.isError()) return true;
    kPqprs.trace();
    return false;
}

}  // namespace

void pqprs(const PassShockRequest& rq, const PassShockTables& t, PassShockArrays& a, ErrMsg& err)
{
    const RoutineTrace& kTrace = kPqprs;
    // 1. The header of the shocks in use; the header echo off.
    const std::string_view header = shocksInUseHeader();
    // Must be a named object: a temporary would put the echo back at the end of this line instead
    // of on leaving the routine, by whichever return.
    const services::HeaderEchoOff quiet(err);
    if (kTrace.failed(err)) return;
    // 2. The arrays large enough.
    FArray<char>& shenv = *a.shenv;
    services::tstlei(t.columns, shenv.extent(1), "E 1 123", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(t.rows, a.cumcol->extent(1), "E 1 134", err);
    if (kTrace.checkFailed(err)) return;
    if (a.xshock->size() < t.columns || a.lhsmap->size() < t.columns) {
        services::tstlei(t.columns, std::min(a.xshock->size(), a.lhsmap->size()), "E 1 123", err);
        return kTrace.report(err);
    }
    const std::int32_t nsubto = a.subtotals;
    // Column 1 belongs to the whole solution and column 1 + s to subtotal s, hence one column more
    // than there are subtotals.
    if (nsubto < 0 || nsubto + 1 > shenv.extent(2) || nsubto + 1 > a.cumcol->extent(2))
        return kTrace.internal("E-NSUBTO beyond MMSBT", err);
    const std::int64_t mmncol = shenv.extent(1);
    const auto shenvColumn = [&](std::int32_t c) {
        // Columns lie one after another at the full first extent, not at TOTCOL. With an extent of
        // 500, column 3 starts 1000 elements in.
        return std::span<char>(shenv.data() + static_cast<std::size_t>((c - 1) * mmncol), static_cast<std::size_t>(mmncol));
    };
    // 3. The exogenous components marked in each column of SHENV.
    for (std::int32_t c = 1; c <= nsubto + 1; ++c) {
        ssltc('x', 'n', t.exo, t.exList, t.ncp, t.columns, t.variables.count, shenvColumn(c), 1, err);
        if (kTrace.failed(err)) return;
    }
    const bool formed = rq.formShocks || rq.accuracyShocks;
    // The subinterval is not tested, so the shocks of calculations 2 and 3 are formed again in
    // each subinterval.
    const bool firstOfFirst = rq.position.pass == 1 && rq.position.calculation == 1;
    // 4. The shock arrays cleared.
    if (formed) {
        // layOut writes only shocked columns, so values from an earlier pass would otherwise
        // remain in the rest.
        std::fill_n(a.xshock->data(), t.columns, 0.0f);
        if (firstOfFirst) {
            std::fill_n(a.xshoc2->data(), std::min<std::int64_t>(t.columns, a.xshoc2->size()), 0.0f);
            std::fill_n(a.xshoc3->data(), std::min<std::int64_t>(t.columns, a.xshoc3->size()), 0.0f);
        }
        readShockValues(rq.swkUnit, header, a.shock, t.total, kTrace, err);
        if (err.isError()) return;
        if (rq.newton == 'u' || rq.newton == 'c') {
            if (!partition(rq, t, a.shock, rq.position.steps, rq.position.calculation, err)) return;
            // Set after the split, so the 1 is not itself divided among the passes.
            if (rq.newton == 'c') pqnwsh("add", t.variables, t.total, a.shock, err);
        } else if (rq.newton == 'n') {
            pqnwsh("only", t.variables, t.total, a.shock, err);
        }
        if (kTrace.failed(err)) return;
    }
    // 5. This pass's shocks laid out, or the shocked components marked.
    if (formed) {
        if (!layOut(t, a.shock, *a.xshock, "E 1 345", true, &shenv, err)) return;
    } else if (!walkList(t, t.variables.shocked, t.shList, "E 1 345",
                         [&](std::int64_t col, std::int64_t) { shenv(col, 1) = 's'; }, err)) {
        return;
    }
    // 6. The subtotals' shocked components.
    if (nsubto > 0) {
        services::zvrew(a.subtotalUnit, err);
        if (kTrace.failed(err)) return;
        SubtotalRead sub;
        sub.counts = a.subtotalCounts;
        sub.list = a.subtotalList;
        for (std::int32_t s = 1; s <= nsubto; ++s) {
            readSubtotal(a.subtotalUnit, s, t.variables.count, sub, kTrace, err);
            if (err.isError()) return;
            // The room is used again for each subtotal, so only the first sub.length entries
            // belong to this one.
            const std::span<const std::int32_t> list = sub.list.first(static_cast<std::size_t>(sub.length));
            if (!walkList(t, sub.counts, list, "E 1 345",
                          [&](std::int64_t col, std::int64_t) { shenv(col, 1 + s) = 's'; }, err))
                return;
        }
    }
    // 7. Without formed shocks nothing more.
    if (!formed) return;
    // 8. The first pass of the run: the shocks of calculations 2 and 3, and their MSTSOL cleared.
    if (firstOfFirst) {
        const std::int32_t nm = rq.position.calculations;
        FArray<float>& mstsol = *a.mstsol;
        for (std::int32_t c = 2; c <= std::min(nm, 3); ++c) {
            readShockValues(rq.swkUnit, header, a.shock, t.total, kTrace, err);
            if (err.isError()) return;
            if (rq.newton == 'u' || rq.newton == 'c') {
                if (!partition(rq, t, a.shock, rq.position.calculationSteps[at(c)], c, err)) return;
            }
            // The shocked columns were marked in step 5, so only values are laid out here. SHOCK
            // is overwritten on the way; the shares of calculation 1 remain in XSHOCK.
            if (!layOut(t, a.shock, c == 2 ? *a.xshoc2 : *a.xshoc3, c == 2 ? "E 1 355" : "E 1 365", false, nullptr,
                        err))
                return;
            if (t.rows > mstsol.extent(1) || nsubto + 1 > mstsol.extent(2) || c > mstsol.extent(3))
                return kTrace.internal("E-MSTSOL too small", err);
            for (std::int32_t col = 1; col <= nsubto + 1; ++col)
                for (std::int32_t r = 1; r <= t.rows; ++r) mstsol(r, col, c) = 0.0f;
        }
    }
    // 9. The map of the left-hand side's columns; the cumulative columns cleared.
    std::int32_t counter = 1;
    // Only columns that are neither shocked nor exogenous in the whole solution are numbered,
    // without gaps. The letters s, n, x, n give 0, 1, 0, 2.
    for (std::int64_t col = 1; col <= t.columns; ++col) {
        if (shenv(col, 1) == 'n') {
            (*a.lhsmap)(col) = counter++;
        } else {
            (*a.lhsmap)(col) = 0;
        }
    }
    for (std::int32_t col = 1; col <= nsubto + 1; ++col)
        for (std::int32_t r = 1; r <= t.rows; ++r) (*a.cumcol)(r, col) = 0.0f;
    // 10. Which variables' solutions the Solution file holds.
    if (firstOfFirst && rq.position.subinterval == 1) {
        // v counts the model's variables and j only those with status 'c', which index the
        // condensed tables. If variables 1 and 3 alone have that status, variable 3 is looked up
        // at j = 2. One endogenous or shocked component is enough for 'y'.
        std::int32_t j = 0;
        for (std::int32_t v = 1; v <= t.modelVariables; ++v) {
            char letter = 'n';
            if (t.status[at(v)] == 'c') {
                ++j;
                if (j > t.variables.count) return kTrace.internal("E-Condensed variables beyond NUMCVC", err);
                if (t.endo[at(j)] >= 1 || t.variables.shocked[at(j)] >= 1) letter = 'y';
            }
            (*a.smnd)(v) = letter;
        }
    }
    // 11: the header echo is put back by `quiet`.
}

}  // namespace closure
