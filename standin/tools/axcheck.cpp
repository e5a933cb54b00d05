// axcheck --program <p> --manifest <dir> --dir <dir>
//
// Walks the Auxiliary pair <dir>/<p>.axs/.axt with the library's readers
// and proves that every statement consumes exactly its records.
#include <cstdio>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "standin/axcheck.hpp"
#include "standin/axwrite.hpp"

int main(int argc, char** argv)
{
    standin::AxcheckOptions opt;
    for (int k = 1; k < argc; ++k) {
        const std::string_view a = argv[k];
        const bool hasValue = k + 1 < argc;
        if (a == "--program" && hasValue) opt.program = argv[++k];
        else if (a == "--manifest" && hasValue) opt.manifest = argv[++k];
        else if (a == "--dir" && hasValue) opt.dir = argv[++k];
        else opt.program.clear(), k = argc;
    }
    if (opt.program.empty() || opt.manifest.empty() || opt.dir.empty()) {
        std::fprintf(stderr, "usage: axcheck --program <p> --manifest <dir> --dir <dir>\n");
        return 2;
    }
    services::ErrMsg err;
    standin::startToolRun(err);
    if (!err.isError()) standin::axcheck(opt, err);
    if (err.isError()) {
        std::fprintf(stderr, "%s\n", err.trimmed().c_str());
        return 1;
    }
    return 0;
}
