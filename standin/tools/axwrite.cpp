// axwrite --program <p> --manifest <dir> --out <dir> [--variant <name>] [--statements]
//
// Writes a model's Auxiliary Statement and Table files, their record map
// and the manifest report (or, with --variant, a damaged pair for negative
// tests) under temporary names in the output folder, renamed into place
// only when everything has been written and read back: a failed run
// leaves no file that looks complete.  --statements writes the statement
// part of a simulating model as its data program's pair (for test folders).
#include <cstdio>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "standin/axwrite.hpp"

int main(int argc, char** argv)
{
    standin::AxwriteOptions opt;
    for (int k = 1; k < argc; ++k) {
        const std::string_view a = argv[k];
        const bool hasValue = k + 1 < argc;
        if (a == "--program" && hasValue) opt.program = argv[++k];
        else if (a == "--manifest" && hasValue) opt.manifest = argv[++k];
        else if (a == "--out" && hasValue) opt.out = argv[++k];
        else if (a == "--variant" && hasValue) opt.variant = argv[++k];
        else if (a == "--statements") opt.statementsOnly = true;
        else {
            std::fprintf(stderr, "usage: axwrite --program <p> --manifest <dir> --out <dir> [--variant <name>] [--statements]\n");
            return 2;
        }
    }
    if (opt.program.empty() || opt.manifest.empty() || opt.out.empty()) {
        std::fprintf(stderr, "usage: axwrite --program <p> --manifest <dir> --out <dir> [--variant <name>] [--statements]\n");
        return 2;
    }
    services::ErrMsg err;
    standin::startToolRun(err);
    if (!err.isError()) standin::axwrite(opt, err);
    if (err.isError()) {
        std::fprintf(stderr, "%s\n", err.trimmed().c_str());
        return 1;
    }
    return 0;
}
