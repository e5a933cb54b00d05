// Fuzz target: the extrapolation group ("BUDX") of an Auxiliary Statement
// file walked by pqudex.  The input is the Statement file.  Over a small
// model (sets COM of 2 and REG of 3 elements; V, P, I and F; one data file
// and the extra-data file) the group is walked twice: as a checker walks
// it (one calculation, nothing opened) and as the last subinterval of a run
// of three calculations whose per-calculation files the target writes,
// with the formula-initial file wanted.  Damaged records are internal
// errors by design; the target fails only on a crash, a sanitizer report
// or a hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_run.hpp"
#include "harray/realwrite.hpp"
#include "harray/typedio.hpp"
#include "multistep/updateextrapolation.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

using services::ErrMsg;
using services::padded;

namespace {

bool show(std::string_view line)
{
    static const bool on = std::getenv("ZVFUZZ_SHOW") != nullptr;
    if (on) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    return true;
}

bool buildModel(ErrMsg& err)
{
    tables::allst("p", 2, err);
    if (!err.isError()) tables::allss("p", 1, err);
    if (!err.isError()) tables::allel("p", 5, err);
    if (!err.isError()) tables::allcs(4, err);
    if (!err.isError()) tables::allcss(4, err);
    if (!err.isError()) tables::allrd(3, err);
    if (!err.isError()) tables::allfl(2, err);
    if (err.isError()) return false;
    auto& t5 = tables::hsinc5();
    auto& t3 = tables::hsinc3();
    const char* names[] = {"c1", "c2", "r1", "r2", "r3"};
    for (int k = 0; k < 5; ++k) t3.stel(k + 1) = padded(names[k], 12);
    t5.numst = 2;
    t5.stnm(1) = padded("COM", 12);
    t5.ssz(1) = 2;
    t5.elad(1) = 1;
    t5.stelst(1) = 'k';
    t5.stnm(2) = padded("REG", 12);
    t5.ssz(2) = 3;
    t5.elad(2) = 3;
    t5.stelst(2) = 'k';
    t5.numss = 0;
    auto& t1 = tables::hsinc1();
    const char* coefs[] = {"V", "P", "I", "F"};
    for (int c = 1; c <= 4; ++c) {
        t1.csnam(c) = padded(coefs[c - 1], 12);
        t1.cstp(c) = c == 3 ? 'i' : 'r';
    }
    t1.numcs = 4;
    t1.numrd = 3;
    for (int r = 1; r <= 3; ++r) {
        t1.rdlnm(r) = padded("read", 70);
        t1.rdtxor(r) = r == 1 ? 'c' : (r == 2 ? 'r' : 's');
    }
    t1.method = padded("euler", 6);
    t1.machf = 6;
    t5.numfl = 1;
    for (int f = 1; f <= 2; ++f) {
        t5.fludst(f) = 'y';
        t5.fllnam(f) = padded("DATA", 20);
        t5.flfm(f) = 'h';
        for (int v = 1; v <= 9; ++v)
            t5.afn(f, v) = padded(zvfuzz::FuzzRun::path("f" + std::to_string(f) + "v" + std::to_string(v)), 512);
    }
    return true;
}

// The per-calculation files: V, P and F over COM, I over COM, W over
// COM x REG, each following x = L + c / steps.
bool writeVersions(ErrMsg& err)
{
    auto& t5 = tables::hsinc5();
    const float steps[3] = {1.0f, 2.0f, 4.0f};
    for (int f = 1; f <= 2; ++f)
        for (int k = 1; k <= 3; ++k) {
            const int u = zvfuzz::openUnit(services::trimmed(t5.afn(f, k + 4)), true, true);
            if (u == 0) return false;
            const std::vector<float> v{1.0f + 1.0f / steps[k - 1], 4.0f - 2.0f / steps[k - 1]};
            const harray::Sizes7 s{2, 1, 1, 1, 1, 1, 1};
            harray::put7r(u, f == 1 ? "VVVV" : "FFFF", harray::RealBlock{v, s, harray::kOnes7, s}, padded("v", 70),
                          false, err);
            if (f == 1) {
                harray::put7r(u, "PPPP", harray::RealBlock{v, s, harray::kOnes7, s}, padded("p", 70), false, err);
                const std::vector<std::int32_t> i{3, 5};
                harray::putim(u, "IIII", i, 2, 1, 2, 1, padded("i", 70), err);
                std::vector<float> w(6, 2.0f);
                const harray::Sizes7 s2{2, 3, 1, 1, 1, 1, 1};
                harray::put7r(u, "WWWW", harray::RealBlock{w, s2, harray::kOnes7, s2}, padded("w", 70), false, err);
            }
            zvfuzz::closeUnit(u);
            if (err.isError()) return false;
        }
    // The final file as the run's first update files leave it.
    const int u = zvfuzz::openUnit(services::trimmed(t5.afn(1, 2)), true, true);
    if (u == 0) return false;
    zvfuzz::closeUnit(u);
    return true;
}

void walk(int statementUnit, const std::array<int, 4>& units, std::int32_t calculations)
{
    multistep::UpdateExtrapolationCall call;
    call.statementUnit = statementUnit;
    call.updateUnits = {units[0], units[1], units[2]};
    call.outputUnit = units[3];
    call.calculations = calculations;
    call.steps = {1, 2, 4};
    call.recordsOnly = calculations == 1;
    call.formulaInitialWanted = calculations > 1;
    const std::string fi = zvfuzz::FuzzRun::path("run.ud0");
    call.formulaInitialName = fi;
    call.creationText = "fuzz";
    multistep::CodeCounts codes{};
    multistep::FigureCounts figures{};
    std::int32_t contsi = 1;
    bool rtsiok = true;
    ErrMsg err;
    multistep::pqudex(call, 18, 20, codes, figures, contsi, rtsiok, err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run;
    services::setTerminalSink(show);
    services::setErrorSink(show);
    zvfuzz::FuzzRun::guarded([&] {
        const std::string path = zvfuzz::FuzzRun::writeInput(data, size, "model.axs");
        ErrMsg err;
        if (!buildModel(err) || !writeVersions(err)) return;
        std::array<int, 4> units{};
        for (int& u : units) {
            services::zvunit("new", u, err);
            if (err.isError()) return;
        }
        for (std::int32_t calculations : {1, 3}) {
            const int unit = zvfuzz::openUnit(path, false, false);
            if (unit == 0) return;
            walk(unit, units, calculations);
            zvfuzz::closeUnit(unit);
        }
    });
    return 0;
}
