// synthdb --program <p> --manifest <dir> --variant <v> [--reg N --trd N --mrg N --fac N] [--float]
//         [--no-taxes] --out <dir> [--check | --check-only <tolerance>]
//
// Writes a small balanced synthetic data base of program <p> through its
// manifest, and its default Command file, into the output folder; with
// --check, reads them back and checks every identity.  Prints the size
// collisions of the sets and the check's summary.  With --check-only it
// writes nothing and checks the files already in the output folder (a
// base a simulation updated, under the names synthdb gives them), every
// identity to the relative tolerance given.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "standin/axwrite.hpp"
#include "standin/synth.hpp"

namespace {

constexpr const char* kUsage =
    "usage: synthdb --program <p> --manifest <dir> --variant <v> [--reg N --trd N --mrg N --fac N] [--float]\n"
    "               [--no-taxes] --out <dir> [--check | --check-only <tolerance>]\n";

[[nodiscard]] bool size(const char* text, std::int32_t& value)
{
    const std::string_view t = text;
    if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string_view::npos) return false;
    value = std::stoi(std::string(t));
    return true;
}

// A relative tolerance: a plain decimal number in [0, 1).
[[nodiscard]] bool tolerance(const char* text, double& value)
{
    const std::string_view t = text;
    if (t.empty() || t.size() > 20 || t.find_first_not_of("0123456789.e-") != std::string_view::npos) return false;
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != nullptr && *end == '\0' && value >= 0.0 && value < 1.0;
}

}  // namespace

int main(int argc, char** argv)
{
    standin::SynthOptions opt;
    opt.variant.clear();
    bool ok = true;
    bool checkOnly = false;
    for (int k = 1; k < argc && ok; ++k) {
        const std::string_view a = argv[k];
        const bool hasValue = k + 1 < argc;
        if (a == "--program" && hasValue) opt.program = argv[++k];
        else if (a == "--manifest" && hasValue) opt.manifest = argv[++k];
        else if (a == "--out" && hasValue) opt.out = argv[++k];
        else if (a == "--variant" && hasValue) opt.variant = argv[++k];
        else if (a == "--reg" && hasValue) ok = size(argv[++k], opt.sizes.reg);
        else if (a == "--trd" && hasValue) ok = size(argv[++k], opt.sizes.trd);
        else if (a == "--mrg" && hasValue) ok = size(argv[++k], opt.sizes.mrg);
        else if (a == "--fac" && hasValue) ok = size(argv[++k], opt.sizes.fac);
        else if (a == "--float") opt.floatMode = true;
        else if (a == "--no-taxes") opt.noTaxes = true;
        else if (a == "--check") opt.check = true;
        else if (a == "--check-only" && hasValue) {
            checkOnly = true;
            ok = tolerance(argv[++k], opt.tolerance);
        }
        else ok = false;
    }
    if (!ok || opt.program.empty() || opt.manifest.empty() || opt.out.empty() || opt.variant.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    services::ErrMsg err;
    standin::startToolRun(err);
    std::vector<std::string> lines;
    if (!err.isError() && checkOnly) standin::synthCheck(opt, lines, err);
    else if (!err.isError()) standin::synthdb(opt, lines, err);
    for (const auto& l : lines) std::printf("%s\n", l.c_str());
    if (err.isError()) {
        std::fprintf(stderr, "%s\n", err.trimmed().c_str());
        return 1;
    }
    return 0;
}
