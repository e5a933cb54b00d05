/*
 * Tests whether a closure may be taken from a given source, once by comparing variable tables and
 * once by looking through the Command file's statements. The verdict is kept apart from err:
 * compat returns false and cmusck sets found, each with a printed report, while err stands for a
 * comparison or a print that failed. Neither changes the tables or the statement store it reads,
 * and both print their texts with values through say.
 */
#include "closure/sourcechecks.hpp"

#include <algorithm>

#include "command/cmfstore.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace closure {

using services::RoutineTrace;
using services::trimmedView;

namespace {

void say(std::string_view f1, std::string_view f2, std::string_view t1, std::string_view t2, std::int32_t i1,
         ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, R"(\x)", t1, t2, " ", i1, 0, 0.0f, 0.0f, err);
}

}  // namespace

bool compat(const VariableTableMatch& m, std::string_view kindText, std::string_view fileName, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"COMPAT"};
    const std::string_view kind = trimmedView(kindText);
    const std::string_view file = trimmedView(fileName);
    // A report is the heading, then the model's side, then butOnFile for the file's side. The
    // helpers return false when printing failed and compat stops at once. Its answer is false in
    // either case, so only err tells a plain mismatch from a failed print.
    const auto heading = [&]() -> bool {
        services::zvto(R"(\n  ??ERROR reading old economic environment.)", err);
        if (!err.isError()) say(" Some information on the old file '%t'", R"(\x)", file, " ", 0, err);
        if (!err.isError()) services::zvto(" is incompatible with the corresponding ", err);
        if (!err.isError()) say(" information on the original '%t' file.", R"(\x)", kind, " ", 0, err);
        return !kTrace.failed(err);
    };
    const auto butOnFile = [&](std::string_view fmt, std::string_view text, std::int32_t value) -> bool {
        say("  but the information on old file '%t' ", R"(\x)", file, " ", 0, err);
        if (!err.isError()) say(fmt, R"(\x)", text, " ", value, err);
        return !kTrace.failed(err);
    };
    // The counts are settled first because the loop below runs to numcvc and uses the same index
    // for the file's spans. With numcvc 5 and fileCount 4, v = 5 would ask for a file name beyond
    // the count.
    if (m.fileCount != m.numcvc) {
        if (!heading()) return false;
        say(" The '%t' file shows the model has %i vector variables ", R"(\x)", kind, " ", m.numcvc, err);
        if (kTrace.failed(err)) return false;
        butOnFile(" is that there are %i vector variables.", " ", m.fileCount);
        return false;
    }
    for (std::int32_t v = 1; v <= m.numcvc; ++v) {
        const std::size_t k = static_cast<std::size_t>(v - 1);
        const std::string_view name = std::string_view(m.names[k]).substr(0, 15);
        const std::string_view onFile = std::string_view(m.fileNames[k]).substr(0, 15);
        bool same = false;
        services::icceq2(name, onFile, same, err);
        if (kTrace.failed(err)) return false;
        if (!same) {
            if (!heading()) return false;
            say(" The '%t' file indicates that variable number %i", R"(\x)", kind, " ", v, err);
            if (!err.isError()) say(" has name '%t'", R"(\x)", trimmedView(name), " ", 0, err);
            if (kTrace.failed(err)) return false;
            butOnFile(" is that its name is '%t'.", trimmedView(onFile), 0);
            return false;
        }
        // Lengths are compared only once the names agree, so a variable out of order is reported
        // by its name and not as a wrong length.
        if (m.components[k] != m.fileComponents[k]) {
            if (!heading()) return false;
            say(R"(\n The '%t' file indicates that variable '%t')", " has length %i", kind, trimmedView(name),
                m.components[k], err);
            if (kTrace.failed(err)) return false;
            butOnFile(" is that its length is %i", " ", m.fileComponents[k]);
            return false;
        }
    }
    return true;
}

void cmusck(bool& found, std::string_view source, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMUSCK"};
    found = false;
    const command::Zvcm& store = command::zvcm();
    for (std::int32_t i = 1; i <= store.ncm && !found; ++i) {
        if (store.taken(i)) continue;
        const std::string_view text = store.statement(i);
        // The first word runs to the first blank. Without a blank, find gives npos and min turns
        // that into the whole text. A statement "swap x = y" gives "swap".
        const std::string_view first = text.substr(0, std::min(text.find(' '), text.size()));
        for (std::string_view key : {"exogenous", "endogenous", "swap"}) {
            bool same = false;
            services::icceq2(first, key, same, err);
            if (same) found = true;
        }
    }
    if (!found) return;
    say(R"( \%\% Error in command file syntax )", " '%t' cannot be used with statements: ", trimmedView(source), " ", 0,
        err);
    if (!err.isError()) services::zvto(R"(\n  'exogenous...' 'endogenous...' 'swap...')", err);
    if (!err.isError())
        say(R"( To modify a existing closure, the statement is :\n )", " 'modify closure from .....'", " ", " ", 0, err);
    if (kTrace.failed(err)) return;
}

}  // namespace closure
