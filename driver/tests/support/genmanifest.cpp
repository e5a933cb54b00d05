/*
 * Checks compiled tables against tab-separated manifest files by walking both in step and stopping
 * at the first mismatch, which comes back as a sentence. readTable() turns a file into rows keyed
 * by column name, and the comparisons convert cells with stol as they need them. A required file
 * that cannot be opened, a missing column or a cell that stol cannot parse therefore throws and is
 * not reported as a difference. Rows are paired by position, so one row too many shifts all that
 * follow. tallyStatements() works on the compiled tables alone and reads no file.
 */
#include "driver/tests/support/genmanifest.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace driver::testing {

namespace {

using Row = std::map<std::string, std::string>;

// Empty fields are kept so that positions hold: "a,,b" gives three fields and "a," gives two.
// getline yields nothing after a final separator, hence the extra field added at the end. Empty
// text gives no fields at all.
std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string field;
    while (std::getline(ss, field, sep)) out.push_back(field);
    if (!text.empty() && text.back() == sep) out.emplace_back();
    return out;
}

// The rows of a manifest table by column name ("#" lines are comments).
std::vector<Row> readTable(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("manifest: cannot read " + path);
    std::vector<std::string> header;
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto f = split(line, '\t');
        // The first line that is neither empty nor a comment names the columns.
        if (header.empty()) {
            header = f;
            continue;
        }
        Row r;
        // A row shorter than the header reads as "" in the columns it lacks, so at() works on
        // every row for every header column. Cells beyond the header are dropped.
        for (std::size_t i = 0; i < header.size(); ++i) r[header[i]] = i < f.size() ? f[i] : "";
        rows.push_back(std::move(r));
    }
    return rows;
}

// Empty fields are skipped: an empty cell gives an empty list and "3,,5" gives {3, 5}. A field
// with no leading number makes stol throw.
std::vector<std::int32_t> numbers(const std::string& list)
{
    std::vector<std::int32_t> out;
    for (const auto& f : split(list, ',')) if (!f.empty()) out.push_back(static_cast<std::int32_t>(std::stol(f)));
    return out;
}

std::string upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, and plain char may be signed, so
    // the character goes through unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// These words are compared literally, case included, with the kind column of bcbc.tsv. A new
// StatementKind needs its word here, or its rows come out as "?".
const char* kindWord(StatementKind k)
{
    switch (k) {
    case StatementKind::set: return "set";
    case StatementKind::declarations: return "declrun";
    case StatementKind::subset: return "subset";
    case StatementKind::data: return "data";
    case StatementKind::formula: return "fm";
    case StatementKind::guardedFormula: return "fmguard";
    case StatementKind::setFormula: return "setfm";
    case StatementKind::assertion: return "assert";
    case StatementKind::zeroDivideDefault: return "zd";
    case StatementKind::rangeCheck: return "cv";
    }
    return "?";
}

}  // namespace

// Pairs row i of the manifest with shapes[i], so both have to be in the same order; the csno test
// catches a shift. The totals are compared before any row, and the type of a coefficient before
// its arguments.
std::string compareShapes(const std::vector<CoefficientShape>& shapes, const std::string& manifestDir)
{
    const auto rows = readTable(manifestDir + "/coefficients.tsv");
    // A fixed extent is written in the Auxiliary files as a fixed set of
    // that size (the set the coefficient is declared after).
    std::map<std::int32_t, std::int32_t> fixedSets;
    const std::string setsPath = manifestDir + "/sets.tsv";
    // sets.tsv may be absent: it is tried here first because readTable() throws on a file it
    // cannot open. Without it no set counts as fixed.
    if (std::ifstream(setsPath))
        for (const Row& set : readTable(setsPath))
            if (set.at("kind") == "fixed")
                fixedSets[static_cast<std::int32_t>(std::stol(set.at("setno")))] =
                    static_cast<std::int32_t>(std::stol(set.at("size")));
    if (rows.size() != shapes.size())
        return std::to_string(rows.size()) + " coefficients in the manifest, " + std::to_string(shapes.size()) +
               " in the shape table";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const CoefficientShape& s = shapes[i];
        const std::string where = "coefficient " + r.at("csno") + " (" + r.at("name") + ")";
        if (std::stol(r.at("csno")) != s.csno) return where + ": the shape table has " + std::to_string(s.csno);
        // Every element type but integer is written 'r', and the manifest cell has to be exactly
        // that one letter.
        const char type = s.type == ElementType::integer ? 'i' : 'r';
        if (r.at("type") != std::string(1, type)) return where + ": type " + r.at("type") + " compiled " + type;
        const auto args = numbers(r.at("args"));
        std::vector<std::int32_t> compiled;
        for (int d = 0; d < s.rank; ++d) {
            const Extent& e = s.extents[static_cast<std::size_t>(d)];
            // The argument starts as the set number, or as minus the fixed extent. An extent of 3
            // gives -3; if the manifest names set 12 there and set 12 is fixed with size 3, it
            // becomes 12 and matches. Were set 12 of size 4, it would stay -3 and the lists would
            // differ.
            std::int32_t arg = e.set > 0 ? e.set : -e.fixed;
            if (e.set <= 0 && static_cast<std::size_t>(d) < args.size()) {
                const auto f = fixedSets.find(args[static_cast<std::size_t>(d)]);
                if (f != fixedSets.end() && f->second == e.fixed) arg = f->first;
            }
            compiled.push_back(arg);
        }
        // Comparing whole vectors covers the length too, so a different rank also ends here.
        if (args != compiled) return where + ": arguments " + r.at("args") + " differ from the compiled shape";
    }
    return "";
}

// The manifest rows of all drivers form one sequence: k runs through it across driver boundaries,
// while i starts again with each driver. Driver and kind are compared first, then the switch reads
// the columns that matter for the kind. Set, data and zero-divide-default rows get no further
// check.
std::string compareDriverTables(std::span<const DriverTable> drivers, const std::string& manifestDir)
{
    const auto rows = readTable(manifestDir + "/bcbc.tsv");
    std::map<std::string, std::int32_t> csno;
    for (const Row& c : readTable(manifestDir + "/coefficients.tsv"))
        csno[upper(c.at("name"))] = static_cast<std::int32_t>(std::stol(c.at("csno")));
    // A reference is a coefficient name, in either case, or a number. Names are looked up first;
    // text that is neither, the empty string included, gives -1.
    auto coefficient = [&](const std::string& ref) -> std::int32_t {
        const auto it = csno.find(upper(ref));
        if (it != csno.end()) return it->second;
        return ref.empty() || !std::isdigit(static_cast<unsigned char>(ref[0])) ? -1 : static_cast<std::int32_t>(std::stol(ref));
    };

    std::size_t k = 0;
    for (const DriverTable& d : drivers) {
        for (std::size_t i = 0; i < d.rows.size(); ++i, ++k) {
            const StatementRow& s = d.rows[i];
            const std::string where = std::string(d.tag) + " row " + std::to_string(i + 1);
            if (k >= rows.size()) return where + ": beyond the manifest's statements";
            const Row& m = rows[k];
            const std::string mkind = m.at("kind");
            if (upper(m.at("driver")) != upper(std::string(d.tag)) || mkind != kindWord(s.kind))
                return where + ": " + kindWord(s.kind) + ", the manifest has " + m.at("driver") + " " + m.at("kind");
            switch (s.kind) {
            case StatementKind::subset:
                if (std::stol(m.at("ref")) != s.number) return where + ": subset " + std::to_string(s.number) + ", manifest " + m.at("ref");
                break;
            case StatementKind::formula:
            case StatementKind::guardedFormula:
            case StatementKind::setFormula:
                if (std::stol(m.at("ig")) != s.number) return where + ": IG " + std::to_string(s.number) + ", manifest " + m.at("ig");
                // Arrays and the written coefficient are compared for formulas, guarded or not,
                // whose compiled array list is not empty. An empty "written" cell leaves the
                // written coefficient unchecked.
                if (s.kind != StatementKind::setFormula && !s.arrays.empty()) {
                    const auto arrays = numbers(m.at("arrays"));
                    // The four-iterator form of equal compares lengths as well, so a list that is
                    // the beginning of the other still differs. Order counts.
                    if (!std::equal(arrays.begin(), arrays.end(), s.arrays.begin(), s.arrays.end()))
                        return where + ": arrays passed differ from " + m.at("arrays");
                    if (!m.at("written").empty() && std::stol(m.at("written")) != s.written)
                        return where + ": writes " + std::to_string(s.written) + ", manifest " + m.at("written");
                }
                break;
            case StatementKind::assertion: {
                if (std::stol(m.at("ig")) != s.number) return where + ": IG " + std::to_string(s.number) + ", manifest " + m.at("ig");
                // The empty test has to come first, since stol throws on an empty cell; an
                // assertion without a line in the manifest is a difference.
                if (m.at("line").empty() || std::stol(m.at("line")) != s.line)
                    return where + ": line " + std::to_string(s.line) + ", manifest " + m.at("line");
                const auto arrays = numbers(m.at("arrays"));
                if (!std::equal(arrays.begin(), arrays.end(), s.arrays.begin(), s.arrays.end()))
                    return where + ": arrays passed differ from " + m.at("arrays");
                break;
            }
            case StatementKind::declarations: {
                // Names become numbers in the order written, and the compiled row must declare the
                // same numbers in the same order.
                std::vector<std::int32_t> declared;
                for (const auto& name : split(m.at("ref"), ',')) declared.push_back(coefficient(name));
                if (!std::equal(declared.begin(), declared.end(), s.csnos.begin(), s.csnos.end()))
                    return where + ": declarations differ from " + m.at("ref");
                break;
            }
            case StatementKind::rangeCheck:
                if (coefficient(m.at("ref")) != s.number) return where + ": checks " + std::to_string(s.number) + ", manifest " + m.at("ref");
                break;
            default:
                break;
            }
        }
    }
    // The loop returns at the first row beyond the manifest, so k is at most rows.size() here and
    // the subtraction cannot wrap.
    if (k != rows.size()) return "the manifest has " + std::to_string(rows.size() - k) + " statements beyond the tables";
    return "";
}

namespace {

// The drivers of a manifest table in the order of their first row.
std::vector<std::string> driversOf(const std::string& path)
{
    // The linear search keeps the order of first appearance; a driver whose rows resume later is
    // not listed again.
    std::vector<std::string> out;
    for (const Row& r : readTable(path)) {
        const std::string d = upper(r.at("driver"));
        if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
    }
    return out;
}

// Repeats are kept here, unlike in driversOf(): two compiled drivers of one tag therefore differ
// from the manifest's list, which names it once.
template <class Driver>
std::vector<std::string> tagsOf(std::span<const Driver> drivers)
{
    std::vector<std::string> out;
    for (const Driver& d : drivers) out.push_back(upper(std::string(d.tag)));
    return out;
}

// For messages: {"A", "B"} gives "(A B)" and an empty list gives "()".
std::string joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
    return "(" + s + ")";
}

}  // namespace

// The phases are compared in the order of the array below, and the first mismatch ends the check.
// All four tables must exist, since readTable() throws otherwise.
std::string compareDriverGroups(const DriverGroups& groups, const std::string& manifestDir)
{
    std::vector<std::string> reads = tagsOf(groups.first);
    for (const auto& t : tagsOf(groups.second)) reads.push_back(t);
    const std::pair<const char*, std::vector<std::string>> phases[] = {
        {"bcbc.tsv", reads},
        {"beqs.tsv", tagsOf(groups.equations)},
        {"bbsl.tsv", tagsOf(groups.backsolves)},
        {"bupd.tsv", tagsOf(groups.updates)},
    };
    for (const auto& [table, compiled] : phases) {
        const std::vector<std::string> listed = driversOf(manifestDir + "/" + table);
        if (listed != compiled) return std::string(table) + ": drivers " + joined(listed) + ", compiled " + joined(compiled);
    }
    return "";
}

// A number is a repeat when insert or emplace reports it already present. Formulas and assertions
// share one set, so IG 7 in a formula and again in an assertion is noted. For a coefficient
// declared twice the first driver stays recorded, as emplace does not overwrite.
StatementTally tallyStatements(std::span<const DriverTable> drivers)
{
    StatementTally t;
    int driverNo = 0;
    for (const DriverTable& d : drivers) {
        ++driverNo;
        for (const StatementRow& row : d.rows) {
            switch (row.kind) {
            case StatementKind::subset:
                if (!t.subsets.insert(row.number).second) t.repeated += " subset " + std::to_string(row.number);
                break;
            case StatementKind::declarations:
                for (const std::int32_t c : row.csnos)
                    if (!t.declaredIn.emplace(c, driverNo).second) t.repeated += " CSNO " + std::to_string(c);
                // A row declaring three coefficients adds 3. The continue goes to the next row,
                // past the increment after the switch, which would make it 4.
                t.count[row.kind] += static_cast<int>(row.csnos.size());
                continue;
            case StatementKind::formula:
            case StatementKind::guardedFormula:
            case StatementKind::setFormula:
            case StatementKind::assertion:
                if (!t.formulas.insert(row.number).second) t.repeated += " IG " + std::to_string(row.number);
                break;
            default:
                break;
            }
            ++t.count[row.kind];
        }
    }
    return t;
}

}  // namespace driver::testing
