#include "multistep/convergence.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "manref/zvmanref.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"

namespace multistep {

using services::RoutineTrace;

namespace {

// The variable of the results list that owns a column, and the column's
// component number within it.  Columns asked for in increasing order (as
// the routines here walk them) are found in one walk of the list, however
// many are asked.
class ColumnOwner {
public:
    explicit ColumnOwner(std::span<const std::int32_t> components) : components_(components) {}

    [[nodiscard]] bool find(std::int64_t column, std::int32_t& variable, std::int32_t& component)
    {
        if (column < 1) return false;
        if (column <= before_) {
            next_ = 0;
            before_ = 0;
        }
        while (next_ < components_.size() && column > before_ + components_[next_]) before_ += components_[next_++];
        if (next_ == components_.size()) return false;
        variable = static_cast<std::int32_t>(next_ + 1);
        component = static_cast<std::int32_t>(column - before_);
        return true;
    }

private:
    std::span<const std::int32_t> components_;
    std::size_t next_ = 0;      // variables passed
    std::int64_t before_ = 0;   // their components
};

// The name of column `column` with its element labels, for the reports.
[[nodiscard]] bool columnName(const RoutineTrace& trace, ColumnOwner& owner, std::int64_t column, std::string& name,
                              ErrMsg& err)
{
    std::int32_t variable = 0, component = 0;
    if (!owner.find(column, variable, component)) {
        trace.internal("E-I,BVC problem", err);
        return false;
    }
    name = services::blanks(128);
    std::int32_t length = 0;
    const std::array<std::int32_t, 7> positions{};
    tables::pqcvac("vb", variable, true, component, positions, ",", false, name, length, err);
    return !trace.failed(err);
}

// The statistics hold every column of the results: a view shorter than
// TBCOL (arrays not allocated, or brought back from their work file at
// another size) would be read past its end.
[[nodiscard]] bool holdsColumns(const RoutineTrace& trace, const ConvergenceStatistics& stats, std::size_t n,
                                ErrMsg& err)
{
    if (stats.maxChange.size() >= n && stats.meanChange.size() >= n && stats.previousMean.size() >= n &&
        stats.lastProblem.size() >= n && stats.diverged.size() >= n)
        return true;
    trace.internal("E-Convergence statistics smaller than TBCOL", err);
    return false;
}

}  // namespace

ConvergenceStatistics runConvergenceStatistics()
{
    tables::Hsinc5& h = tables::hsinc5();
    return {h.tbcol, whole(h.mvmaxc), whole(h.mvmeac), whole(h.mvmeap), whole(h.mvsint), whole(h.mvxtpc)};
}

ResultsList runResultsList()
{
    tables::Hsinc1& m = tables::hsinc1();
    const std::span<std::int32_t> all = whole(m.bvcncp);
    return {all.first(std::min(all.size(), static_cast<std::size_t>(std::max(0, m.numbvc))))};
}

void pqsmv(std::span<const float> fulsol, const PassPosition& at, const ConvergenceStatistics& stats)
{
    const auto n = static_cast<std::size_t>(std::max(0, stats.columns));
    const float e = static_cast<float>(at.length / at.steps);   // the step's length
    float* const maxc = stats.maxChange.data();
    float* const meanc = stats.meanChange.data();
    const float* const sol = fulsol.data();
    // The two kinds of pass each get a loop without branches of their own,
    // so that the compiler can vectorise the one walk over the columns.
    if (at.step == 1 && at.calculation == 1) {
        // The first step of a subinterval attempt starts its statistics.
        for (std::size_t i = 0; i < n; ++i) {
            const float h = std::fabs(sol[i] / e);
            maxc[i] = h;
            meanc[i] = h;
        }
        std::fill_n(stats.diverged.data(), n, ' ');
        if (at.subinterval == 1) std::fill_n(stats.lastProblem.data(), n, 0);
        return;
    }
    // The length already covered in this subinterval: each earlier
    // calculation counts as one whole subinterval length.
    const auto covered = static_cast<float>(
        (static_cast<double>(at.step - 1) / at.steps + static_cast<double>(at.calculation - 1)) * at.length);
    const float total = covered + e;
    for (std::size_t i = 0; i < n; ++i) {
        const float h = std::fabs(sol[i] / e);
        if (h > maxc[i]) maxc[i] = h;
        meanc[i] = (h * e + covered * meanc[i]) / total;
    }
}

void pqcrmv(const SubintervalEnd& end, const ResultsList& list, const ConvergenceStatistics& stats, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCRMV"};
    const auto n = static_cast<std::size_t>(std::max(0, stats.columns));
    if (!holdsColumns(kTrace, stats, n, err)) return;
    const bool automatic = end.automaticAccuracy != 0;
    if (end.subinterval == 1) {
        std::copy_n(stats.meanChange.data(), n, stats.previousMean.data());
    } else {
        // A rejected attempt is redone with fresh statistics and judged
        // against the same previous average.
        if (automatic && end.accepted == 0 && end.stop == 0) return;
        const float* const maxc = stats.maxChange.data();
        const float* const meanc = stats.meanChange.data();
        float* const meanp = stats.previousMean.data();
        const char* const mark = stats.diverged.data();
        ColumnOwner owner(list.components);
        std::string name;
        const double a = end.done, b = end.length;
        for (std::size_t i = 0; i < n; ++i) {
            const float m = maxc[i], p = meanp[i];
            if (mark[i] == 'b' && m > 20.0f * p) {
                if (!columnName(kTrace, owner, static_cast<std::int64_t>(i + 1), name, err)) return;
                services::zvto1(R"( \%\%Convergence problem with %t.)", services::trimmedView(name), 0, err);
                if (kTrace.failed(err)) return;
                services::zvto2rb(R"(  [This subinterval moved by %r. Previous average is %r.])", R"(\x)", m, p, err);
                if (kTrace.failed(err)) return;
                stats.lastProblem[i] = end.subinterval;
            }
            meanp[i] = static_cast<float>((static_cast<double>(meanc[i]) * b + static_cast<double>(p) * a) / (a + b));
        }
    }
    if (automatic && end.stop != 0) return kTrace.fail("E-Insufficient accuracy", err);
}

void pqwmve(const ResultsList& list, const ConvergenceStatistics& stats, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWMVE"};
    const auto n = static_cast<std::size_t>(std::max(0, stats.columns));
    if (!holdsColumns(kTrace, stats, n, err)) return;
    ColumnOwner owner(list.components);
    std::string name;
    bool listed = false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t last = stats.lastProblem[i];
        if (last <= 0) continue;
        if (!columnName(kTrace, owner, static_cast<std::int64_t>(i + 1), name, err)) return;
        if (!listed) {
            services::zvtog("t", 0, R"(\%\%WARNING. One or more convergence problems have %s;)",
                            R"(\n search for '\%\%Convergence problem' in your log %s.)", R"(\x)", "been reported",
                            "file to see them", " ", 0, 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            listed = true;
        }
        services::zvto1(R"( \%\% %t in subinterval number %i.)", services::trimmedView(name), last, err);
        if (kTrace.failed(err)) return;
    }
    if (listed) err.set("W-Convergence problems");
}

void xqrens(std::int32_t warnings, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQRENS"};
    if (warnings <= 0) return;
    // Every output file is written by now: a failure to print the advice
    // must not turn the run's outcome into that failure.
    ErrMsg printing;
    services::zvtog("t", 0, R"(\n \%\%Warning. There have been %i warnings about\n  %s)",
                    R"(\n  The more of these there have been, the more\n   %s)",
                    R"(\n   indeed that one or more of the matrices is not %s.)",
                    "equations not being satisfied very accurately.", "likely it is that the solution is not valid,",
                    "really invertible", warnings, 0, 0.0f, 0.0f, printing);
    printing.clear();
    manref::manreftt("zkd3.12.6.1", "[See Section 12.6.1 of ZKD-3.]", printing);
    if (warnings <= 100) return;
    printing.clear();
    services::zvto2c(R"(\n \%\% Because of the large number of these warnings,\n%s)",
                     R"(\n  However ALL output files have been generated, so\n%s)",
                     "   this program is ending with a fatal error.", "   otherwise it is as if no error occurred.",
                     printing);
    printing.clear();
    services::zvto2c(R"( \%\% We suggest you check your results VERY CAREFULLY)",
                     R"(\n   since it is possible (even likely) they are not %s.)", "meaningful", " ", printing);
    kTrace.fail("E-Too many equations not well satisfied", err);
}

}  // namespace multistep
