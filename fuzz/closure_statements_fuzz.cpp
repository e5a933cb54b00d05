// Fuzz target: the closure, swap, status and shock statements of a Command
// file over the closure's small hand-made model (closure/tests/support/
// kit.hpp), in the order a run reads them: the closure statements and their
// swaps build the closure (enincf), then the statements of each component
// status (cmchss) choose among the endogenous components, then the shock
// statements (cmchsh) shock exogenous ones.  The input is the Command file.
// Ordinary refusals are fine; an internal error (the run's internal-error
// mark, never the banner's text, which the input may hold) or a crash is a
// failure of the target.  The model's coefficient values are not built:
// shocks and levels taken from a coefficient are refused (see shockModel).
//
// Shock statements name files.  The run's current directory is the private
// directory of the fuzz run; every '/' and '\' of the input is turned into
// '_' before the file is written, so that a name in the input can only
// reach files of that directory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "closure/closurestatements.hpp"
#include "closure/shocks.hpp"
#include "closure/status.hpp"
#include "closure/tests/support/kit.hpp"
#include "command/cmfreader.hpp"
#include "command/install.hpp"
#include "fuzz/fuzz_run.hpp"
#include "harray/install.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/runcontrol.hpp"

using services::ErrMsg;
using closure::testing::Kit;
using V = std::vector<std::int32_t>;

namespace {

// ZVFUZZ_SHOW set: the terminal lines go to the error stream, for triage.
bool show(std::string_view line)
{
    static const bool on = std::getenv("ZVFUZZ_SHOW") != nullptr;
    if (on) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    return true;
}

closure::CondensedSystem systemOf(const Kit& kit)
{
    return {kit.count(), kit.names,      kit.levels, kit.components, kit.argCounts,
            kit.argSets, kit.mapOffsets, kit.sets(), kit.setList(),  kit.subsets()};
}

closure::ShockModel shockModel(const Kit& kit)
{
    closure::ShockModel m;
    m.system = systemOf(kit);
    m.kinds = kit.variableKinds;
    m.variables = kit.count();
    m.vcNames = kit.names;
    m.vcLevel = kit.vcLevel;
    m.vcLevelText = kit.vcLevelText;
    m.coefficients = static_cast<std::int32_t>(kit.csNames.size());
    // The values of the model's coefficients live in the model's storage,
    // which this target does not build: no coefficient counts as
    // calculated and every one as introduced by the compiler, so the
    // statements naming one end in their refusals before a value is read.
    static const std::vector<char> notCalculated(kit.csNames.size(), 'n');
    m.userCoefficients = 0;
    m.csNames = kit.csNames;
    m.csCalculated = notCalculated;
    m.csPostsim = kit.csPostsim;
    m.csArgCounts = kit.csArgCounts;
    m.csArgStart = kit.csArgStart;
    m.csArgSets = kit.csArgSets;
    return m;
}

// The statements of each status key, as a run reads them after the closure.
void statusStatements(const Kit& kit, const closure::ClosureLists& lists, std::span<const std::int32_t> endo)
{
    const closure::CondensedSystem sys = systemOf(kit);
    const closure::ChoiceModel model = closure::condensedChoice(sys);
    const V noCounts(static_cast<std::size_t>(kit.count()), 0);
    const V noList;
    struct Key {
        std::string_view candidates, key;
        char defaultAction;
    };
    const Key keys[] = {{"endogenous", "cumulatively-retained endogenous", 'a'},
                        {"endogenous", "XAC-retained", 'n'},
                        {"endogenous", "subtotal", 'n'},
                        {"endogenous", "subtotal", 'n'}};
    for (const Key& k : keys) {
        V counts(static_cast<std::size_t>(kit.count()), 0), list(Kit::kColumns, 0), work(Kit::kColumns, 0);
        closure::ListOut result{counts, 0, list, "MMLIST"};
        std::string candidateMap(Kit::kColumns, '?'), chosenMap(Kit::kColumns, '?');
        std::string description(40, ' ');
        std::int32_t chosen = 0;
        ErrMsg err;
        closure::cmchss({k.candidates, k.key, k.defaultAction, 80}, model,
                        {endo, lists.endLength, lists.endList.first(static_cast<std::size_t>(lists.endLength))},
                        {noCounts, 0, noList}, result, chosen, candidateMap, chosenMap, work, "MMCOMP", description,
                        err);
        if (services::zvbas1().zvinternalerroroccurred) return;
    }
}

void run(const std::string& path)
{
    const int unit = zvfuzz::openTextUnit(path, services::FileAction::Read);
    if (unit == 0) return;
    ErrMsg err;
    command::readCommandFile(unit, err);
    if (err.isError()) return;
    services::zvscmf(1);
    services::zvsrec(0);
    services::assign(services::zvbas1().cmdfil, path);

    const Kit kit;
    std::string map(Kit::kColumns, 'u');
    V exo(static_cast<std::size_t>(kit.count()), 0), endo = exo;
    V exList(Kit::kColumns, 0), endList(Kit::kColumns, 0);
    closure::ClosureLists lists{map, exo, endo, exList, endList};
    V work1(8, 0), work2(8, 0);
    closure::enincf(systemOf(kit), lists, 8, "MMCOMP", 0, work1, work2, false, err);
    if (err.isError()) return;

    statusStatements(kit, lists, endo);
    if (services::zvbas1().zvinternalerroroccurred) return;

    V counts(static_cast<std::size_t>(kit.count()), 0), list(Kit::kColumns, 0), components(32, 0);
    std::vector<float> shock(64, 0.0f);
    closure::ShockResult result;
    result.counts = counts;
    result.list = list;
    result.shock = shock;
    closure::cmchsh(shockModel(kit), {exo, exList, lists.exLength}, {}, components, result, err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run;
    services::setTerminalSink(show);
    services::setErrorSink(show);
    command::install();
    harray::install();
    std::vector<std::uint8_t> input(data, data + size);
    std::replace(input.begin(), input.end(), std::uint8_t{'/'}, std::uint8_t{'_'});
    std::replace(input.begin(), input.end(), std::uint8_t{'\\'}, std::uint8_t{'_'});
    zvfuzz::FuzzRun::guarded([&] { ::run(zvfuzz::FuzzRun::writeInput(input.data(), input.size(), "run.cmf")); });
    if (services::zvbas1().zvinternalerroroccurred) std::abort();
    return 0;
}
