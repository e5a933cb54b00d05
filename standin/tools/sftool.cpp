// sftool --manifest <dir> --out <sf.tsv> [--rows <rows file>] [--report <file>]
//
// Derives the simple-submatrix records of a manifest (index maps, constants,
// signs), keeps the ones already reviewed, and writes them with a report.
#include <cstdio>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "standin/axwrite.hpp"
#include "standin/sftool.hpp"

int main(int argc, char** argv)
{
    standin::SfToolOptions opt;
    bool bad = false;
    for (int k = 1; k < argc; ++k) {
        const std::string_view a = argv[k];
        const bool hasValue = k + 1 < argc;
        if (a == "--manifest" && hasValue) opt.manifest = argv[++k];
        else if (a == "--out" && hasValue) opt.out = argv[++k];
        else if (a == "--rows" && hasValue) opt.rows = argv[++k];
        else if (a == "--report" && hasValue) opt.report = argv[++k];
        else bad = true;
    }
    if (bad || opt.manifest.empty() || opt.out.empty()) {
        std::fprintf(stderr, "usage: sftool --manifest <dir> --out <sf.tsv> [--rows <rows file>] [--report <file>]\n");
        return 2;
    }
    services::ErrMsg err;
    standin::startToolRun(err);
    if (!err.isError()) standin::runSfTool(opt, err);
    if (err.isError()) {
        std::fprintf(stderr, "%s\n", err.trimmed().c_str());
        return 1;
    }
    return 0;
}
