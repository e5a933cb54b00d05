#include "results/simulationsetup.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/pqsubt1.hpp"
#include "closure/arguments.hpp"
#include "closure/componenttext.hpp"
#include "results/cndwork.hpp"
#include "results/resultsetup.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "tables/runtables.hpp"

namespace results {

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"PQSSIM"};

template <class T>
[[nodiscard]] std::span<const T> firstOf(const FArray<T>& a, std::int64_t n)
{
    return {a.data(), static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, a.size()))};
}

// The result variables as the component choices read them.
[[nodiscard]] closure::ChoiceModel resultChoice()
{
    const tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& t = tables::hsinc5();
    closure::ChoiceModel c;
    c.count = m.numbvc;
    c.names = firstOf(m.bvcnam, m.numbvc);
    c.components = firstOf(m.bvcncp, m.numbvc);
    c.argCounts = firstOf(m.bvcnin, m.numbvc);
    c.argSets = firstOf(m.bvcstn, m.nbvcsn);
    c.setInfo = true;
    c.setNames = {t.numst, firstOf(t.stnm, t.numst)};
    c.subsetInfo = true;
    c.sets = closure::runSetTables();
    c.subsets = closure::runSubsetTables();
    return c;
}

// One choice of the Command file's statements of `key` among the
// candidates, into counts and list.
[[nodiscard]] bool choose(const closure::ChoiceModel& model, std::string_view candidates, std::string_view key,
                          char defaultAction, const closure::ListView& among, const closure::ListView& defaults,
                          std::int32_t mmlist, std::int32_t mmcomp, std::vector<std::int32_t>& counts,
                          std::vector<std::int32_t>& list, std::int32_t& chosen, ErrMsg& err)
{
    std::int64_t total = 0;
    for (std::int32_t n : model.components) total += n;
    std::vector<char> candidateMap, chosenMap;
    std::vector<std::int32_t> work;
    if (!tryAllocate(counts, std::max(1, model.count), 0) || !tryAllocate(list, std::max(1, mmlist), 0) ||
        !tryAllocate(candidateMap, std::max<std::int64_t>(1, total), 'n') ||
        !tryAllocate(chosenMap, std::max<std::int64_t>(1, total), 'n') || !tryAllocate(work, std::max(1, mmcomp), 0)) {
        kTrace.noMemory(err);
        return false;
    }
    closure::ListOut result{counts, 0, list, "MMLIST"};
    std::string description = blanks(1);
    closure::cmchss({candidates, key, defaultAction, 80}, model, among, defaults, result, chosen, candidateMap,
                    chosenMap, work, "MMCOMP", description, err);
    if (kTrace.failed(err)) return false;
    counts.resize(static_cast<std::size_t>(model.count));
    list.resize(static_cast<std::size_t>(result.length));
    return true;
}

}  // namespace

void pqssim(const SimulationSetUp& s, ErrMsg& err)
{
    err.clear();
    const std::string_view action = trimmedView(s.action);
    if (action != "all" && action != "notstss" && action != "juststss")
        return kTrace.unexpected("ACTION:", s.action, err);
    tables::Hsinc1& m = tables::hsinc1();
    if (action == "juststss") {
        SolutionTop top;
        top.unit = s.solutionUnit;
        writeSolutionTop("juststss", top, err);
        return;
    }
    if (blocks::cplog1().word1 != 0) return;
    if (blocks::cplog1().keepIntermediate != 0 && blocks::cplog2().word1 != 0)
        return kTrace.internal("E-Expect CPRDOS false here", err);
    if (m.scshm) return kTrace.internal("E-Expect SCSHM false", err);
    int cmf = 0;
    zvcmdf(cmf, err);
    if (kTrace.failed(err)) return;
    const std::string_view analysis = trimmedView(s.analysis);
    const bool closureAnalysis = analysis == "analyse-closure" || analysis == "policy-closure-analyse";
    // The interactive choices and the policy comparison with a base file
    // are not part of this set-up; a run that needs them stops plainly.
    if (cmf == 0) return kTrace.fail("E-Simulation set-up needs a Command file here", err);
    if (analysis == "policy-closure-analyse") return kTrace.fail("E-Policy closure analysis not available", err);

    pqbvc1(err);
    if (kTrace.failed(err)) return;
    const std::vector<std::int32_t> exo = resultVariableCounts(s.exogenous.counts, BacksolvedCount::none);
    const std::vector<std::int32_t> endo = resultVariableCounts(s.endogenous.counts, BacksolvedCount::all);
    const std::vector<std::int32_t> shocked = resultVariableCounts(s.shocked.counts, BacksolvedCount::none);
    const auto listOf = [](const closure::ListView& l) {
        return l.list.first(static_cast<std::size_t>(std::max(0, l.length)));
    };
    const closure::ListView endoList{endo, s.endogenous.length, listOf(s.endogenous)};

    // 7: the cumulatively-retained endogenous components.
    if (!kTrace.print(R"(\n CUMULATIVELY-RETAINED ENDOGENOUS\n --------------------------------\n)", err)) return;
    const closure::ChoiceModel model = resultChoice();
    std::vector<std::int32_t> cmndCounts, cmndList;
    std::int32_t chosen = 0;
    if (!choose(model, "endogenous", "cumulatively-retained endogenous", 'a', endoList, endoList, s.mmlist, s.mmcomp,
                cmndCounts, cmndList, chosen, err))
        return;
    // 8.
    command::xqvdcf(s.method, err);
    if (kTrace.failed(err)) return;
    // 9: the XAC-retained components of a run of several calculations.
    const bool xac = s.method.nmstsl > 1 || pqdebg()(1) != 0;
    std::vector<std::int32_t> xacCounts, xacList;
    if (xac) {
        const closure::ListView all{firstOf(m.bvcncp, m.numbvc), 0, {}};
        std::int32_t picked = 0;
        if (!choose(model, "all", "XAC-retained", 'd', all, endoList, s.mmlist, s.mmcomp, xacCounts, xacList, picked,
                    err))
            return;
    }
    // 10-12.
    SolutionTop top;
    top.unit = s.solutionUnit;
    top.exogenous = {exo, listOf(s.exogenous)};
    top.endogenous = {endo, listOf(s.endogenous)};
    top.shocked = {shocked, listOf(s.shocked)};
    top.retained = {cmndCounts, cmndList};
    top.shocks = s.shocks;
    top.cumulativeOnly = s.ssl == 'n' && blocks::pqsubt1().subtotals == 0;
    top.closureAnalysis = closureAnalysis;
    writeSolutionTop(action, top, err);
    if (kTrace.failed(err)) return;
    // 13.
    if (closureAnalysis) return endClosureAnalysis(analysis, err);
    const ComponentList xacList2{xacCounts, xacList};
    wrcndwk({cmndCounts, cmndList}, xac ? &xacList2 : nullptr, err);
    if (kTrace.failed(err)) return;
    std::int64_t endogenous = 0;
    for (std::int32_t c : endo) endogenous += c;
    m.tcndr = static_cast<std::int32_t>(endogenous);
}

}  // namespace results
