/*
 * Turns one manifest folder into another whose model has more statements. The two tables that
 * change, program.tsv and bcbc.tsv, are loaded and edited in memory; then the base folder is
 * walked and each .tsv table written out, those two from memory and the others from disk. The
 * arguments, NUMIG and the first formula are checked before the output folder is created; after
 * that a failed table read or write removes the folder again. All shifted tables share one
 * numbering, so each must be moved with the same threshold and distance.
 */
#include "standin/synthaxs.hpp"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "services/errors.hpp"
#include "standin/toolfiles.hpp"
#include "standin/tsv.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"SYNTHAXS"};

// A table as a manifest file again: the header, then the rows (comments and
// blank lines are not kept).
std::string tableText(const TsvTable& t)
{
    std::string out;
    const auto line = [&](const std::vector<std::string>& fields) {
        for (std::size_t c = 0; c < fields.size(); ++c) out += (c == 0 ? "" : "\t") + fields[c];
        out += '\n';
    };
    line(t.columns);
    for (const auto& r : t.rows) line(r.fields);
    return out;
}

// Moves every number of a column above `after` up by `by`.
void shiftNumbers(TsvTable& t, const char* column, long long after, long long by)
{
    const int col = t.column(column);
    // A table without the column is left as it is, with no error.
    if (col < 0) return;
    for (auto& r : t.rows) {
        long long n = 0;
        auto& f = r.fields[static_cast<std::size_t>(col)];
        // A field that does not parse as a number stays as written. The comparison is strict, so
        // the number `after` itself keeps its place: with after 5 and by 3, 5 stays and 6 becomes
        // 9.
        if (parseInt(f, n) && n > after) f = std::to_string(n + by);
    }
}

}  // namespace

void writeLongStatementManifest(const std::string& base, const std::string& out, std::int64_t statements,
                                ErrMsg& err)
{
    namespace fs = std::filesystem;
    const fs::path to(out);
    std::error_code ec;
    if (!to.filename().string().starts_with("toy-"))
        return kTrace.fail("E-The long manifest's folder is not named toy-...", err);
    // A query that itself fails refuses as well, so that the removal further down cannot hit a
    // folder that was there before.
    if (fs::exists(to, ec) || ec) return kTrace.fail("E-The long manifest's folder exists", err);

    TsvTable program, bcbc;
    readTsv((fs::path(base) / "program.tsv").string(), program, err);
    if (!err.isError()) readTsv((fs::path(base) / "bcbc.tsv").string(), bcbc, err);
    if (kTrace.failed(err)) return;
    for (const char* c : {"driver", "ordinal", "kind", "ig", "line"})
        if (bcbc.column(c) < 0) return kTrace.fail(std::string("E-bcbc.tsv has no column ") + c, err);
    if (program.column("key") < 0 || program.column("value") < 0)
        return kTrace.fail("E-program.tsv has no key and value", err);
    // The base's statement count.
    long long numig = -1;
    TsvRow* numigRow = nullptr;
    // If several rows match, the last one counts. The pointer leads into program.rows, so no row
    // may be added or removed there until its value has been set.
    for (auto& r : program.rows)
        if (field(program, r, "key") == "NUMIG" && parseInt(field(program, r, "value"), numig)) numigRow = &r;
    if (numigRow == nullptr) return kTrace.fail("E-No NUMIG in program.tsv", err);
    if (statements < numig)
        return kTrace.fail("E-The base manifest has " + std::to_string(numig) + " statements, more than " +
                               std::to_string(statements),
                           err);
    // May be 0: then nothing is repeated or moved and the tables are still written.
    const long long extra = statements - numig;

    // The first formula, repeated right after itself.
    const int ig = bcbc.column("ig"), line = bcbc.column("line"), ordinal = bcbc.column("ordinal");
    // The row count stands for "none found" and also ends the search loop at the first hit.
    std::size_t first = bcbc.rows.size();
    long long firstNumber = 0;
    for (std::size_t k = 0; k < bcbc.rows.size() && first == bcbc.rows.size(); ++k)
        if (field(bcbc, bcbc.rows[k], "kind") == "fm" && parseInt(field(bcbc, bcbc.rows[k], "ig"), firstNumber))
            first = k;
    if (first == bcbc.rows.size()) return kTrace.fail("E-No formula in bcbc.tsv", err);

    // Must run before the repeats go in, or their numbers would be moved too. With first number 5
    // and 3 extra, the old 6 becomes 9 and the repeats take 6, 7 and 8.
    shiftNumbers(bcbc, "ig", firstNumber, extra);
    std::vector<TsvRow> repeats(static_cast<std::size_t>(extra), bcbc.rows[first]);
    for (long long k = 1; k <= extra; ++k) {
        auto& f = repeats[static_cast<std::size_t>(k - 1)].fields;
        f[static_cast<std::size_t>(ig)] = std::to_string(firstNumber + k);
        f[static_cast<std::size_t>(line)].clear();
    }
    bcbc.rows.insert(bcbc.rows.begin() + static_cast<std::ptrdiff_t>(first + 1), repeats.begin(), repeats.end());
    // Ordinals counted again within each driver.
    std::map<std::string, long long> next;
    // Runs after the insertion so that the repeats are counted too; each driver starts at 1.
    for (auto& r : bcbc.rows)
        r.fields[static_cast<std::size_t>(ordinal)] = std::to_string(++next[field(bcbc, r, "driver")]);
    numigRow->fields[static_cast<std::size_t>(program.column("value"))] = std::to_string(statements);

    fs::create_directories(to, ec);
    if (ec) return kTrace.fail("E-Cannot create the long manifest's folder", err);
    // A folder left half written would load as a smaller model: it goes.
    const auto discard = [&](const std::string& message) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        // An empty message means that err already holds the reason, from the reader or the writer.
        if (!message.empty()) kTrace.fail(message, err);
        else kTrace.trace();
    };
    for (const auto& e : fs::directory_iterator(base, ec)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || !name.ends_with(".tsv")) continue;
        TsvTable t;
        if (name == "program.tsv") t = program;
        else if (name == "bcbc.tsv") t = bcbc;
        else {
            readTsv(e.path().string(), t, err);
            if (err.isError()) return discard("");
            if (name == "equations.tsv" || name == "bupd.tsv") shiftNumbers(t, "ig", firstNumber, extra);
        }
        if (!writeText((to / name).string(), tableText(t), err)) return discard("");
    }
    if (ec) return discard("E-Cannot read the base manifest's folder");
}

}  // namespace standin
