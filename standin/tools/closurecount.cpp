// closurecount --manifest <dir> --sizes <file> --closure <file>
//
// Counts a closure against a model at given set sizes: the closure's
// "exogenous" statements (a Command file will do; its other lines are left
// alone) against columns - rows of the condensed system, and, when they
// differ, each variable class's columns and exogenous.  The sizes file
// holds one set a line, its name and its size ("REG 5"), as a run's log
// reports them.  Exit 0 when the closure fits, 1 when it does not or on an
// error.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "standin/closurecount.hpp"
#include "standin/manifest.hpp"

namespace {

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string manifest, sizes, closure;
    for (int k = 1; k < argc; ++k) {
        const std::string_view a = argv[k];
        const bool hasValue = k + 1 < argc;
        if (a == "--manifest" && hasValue) manifest = argv[++k];
        else if (a == "--sizes" && hasValue) sizes = argv[++k];
        else if (a == "--closure" && hasValue) closure = argv[++k];
        else manifest.clear(), k = argc;
    }
    if (manifest.empty() || sizes.empty() || closure.empty()) {
        std::fprintf(stderr, "usage: closurecount --manifest <dir> --sizes <file> --closure <file>\n");
        return 2;
    }
    services::ErrMsg err;
    standin::Manifest m;
    standin::loadManifest(manifest, m, err);
    std::vector<std::string> sizeLines, closureLines;
    if (!err.isError() && !readLines(sizes, sizeLines)) err.set("E-Cannot read " + sizes);
    if (!err.isError() && !readLines(closure, closureLines)) err.set("E-Cannot read " + closure);
    std::vector<std::int32_t> ssz(m.sets.size() + 1, -1);
    for (const std::string& line : sizeLines) {
        if (err.isError()) break;
        std::istringstream in(line);
        std::string name;
        long long n = -1;
        if (!(in >> name)) continue;
        if (!(in >> n) || n < 0) {
            err.set("E-" + sizes + ": bad size line \"" + line + "\"");
            break;
        }
        bool found = false;
        for (const auto& s : m.sets)
            if (services::upperAscii(s.name) == services::upperAscii(name)) {
                ssz[static_cast<std::size_t>(s.setno)] = static_cast<std::int32_t>(n);
                found = true;
            }
        if (!found) err.set("E-" + sizes + ": no set " + name);
    }
    for (const auto& s : m.sets)
        if (!err.isError() && ssz[static_cast<std::size_t>(s.setno)] < 0) err.set("E-" + sizes + ": no size of " + s.name);
    standin::ClosureCount count;
    if (!err.isError()) {
        const standin::ClosureText text = standin::parseClosure(closureLines, err);
        if (!err.isError()) count = standin::countClosure(m, ssz, text, err);
    }
    if (err.isError()) {
        std::fprintf(stderr, "%s\n", err.trimmed().c_str());
        return 1;
    }
    std::fputs(standin::closureReport(count).c_str(), stdout);
    return count.fits() ? 0 : 1;
}
