/*
 * Works out, for the simple submatrices of a manifest, which equation and inner indices the
 * variable and its factor run over and which sign the entry takes, then writes the records as a
 * table with an optional report. runSfTool drives it: it loads the manifest and fills the shared
 * gExtras, deriveSimple makes the index maps of each submatrix, and deriveSigns then settles signs
 * equation by equation. The signs need the finished maps, so that order matters. A record already
 * reviewed replaces the derived one in the output, and the two are compared in the report.
 */
#include "standin/sftool.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "services/errors.hpp"
#include "standin/tsv.hpp"
#include "standin/writer.hpp"

namespace standin {

using services::ErrMsg;

namespace {

constexpr services::RoutineTrace kTrace{"SFTOOL"};

// Table numbers count from 1 and equal the row's place in the table, so number 1 is element 0.
// There is no range check: the caller must hold a valid number.
const VariableRow& variableOf(const Manifest& m, std::int32_t vcno)
{
    return m.variables[static_cast<std::size_t>(vcno - 1)];
}
const EquationRow& equationOf(const Manifest& m, std::int32_t eqno)
{
    return m.equations[static_cast<std::size_t>(eqno - 1)];
}

// Whether set `a` is reached from set `b` through subsets (a within b).
bool within(const Manifest& m, std::int32_t a, std::int32_t b)
{
    // Walks upward from a through its supersets, direct and indirect. The seen set stops a loop
    // among the subset rows from running forever. Because a itself starts out seen, within(m, a,
    // a) is false.
    std::set<std::int32_t> seen{a};
    std::vector<std::int32_t> todo{a};
    while (!todo.empty()) {
        const std::int32_t s = todo.back();
        todo.pop_back();
        for (const SubsetRow& x : m.subsets)
            if (x.small == s && seen.insert(x.big).second) {
                if (x.big == b) return true;
                todo.push_back(x.big);
            }
    }
    return false;
}

// The per-model extras of the simulation tables the loader does not keep:
// each routine's entries (for the index hints) and the variable each
// equation of simple submatrices only defines.
struct Extras {
    std::map<std::int32_t, std::string> entries;   // by subm
    std::map<std::int32_t, std::int32_t> defines;  // by eqno
};

// Both tables, and the column wanted from each, are optional; what is absent just leaves its map
// without entries. Rows are added to x without clearing it, so the caller passes a fresh Extras.
// If a number occurs twice, the later row wins.
void readExtras(const std::string& dir, Extras& x, ErrMsg& err)
{
    TsvTable t;
    const std::string beqs = (std::filesystem::path(dir) / "beqs.tsv").string();
    if (std::filesystem::exists(beqs)) {
        readTsv(beqs, t, err);
        if (err.isError()) return kTrace.trace();
        if (t.column("entries") >= 0)
            for (const TsvRow& r : t.rows) {
                long long subm = 0;
                // A row without a whole number or with blank entries is passed over without an
                // error, so the submatrix simply gives no hints.
                if (parseInt(field(t, r, "subm"), subm) && !field(t, r, "entries").empty())
                    x.entries[static_cast<std::int32_t>(subm)] = field(t, r, "entries");
            }
    }
    const std::string eqs = (std::filesystem::path(dir) / "equations.tsv").string();
    if (std::filesystem::exists(eqs)) {
        readTsv(eqs, t, err);
        if (err.isError()) return kTrace.trace();
        if (t.column("defines") >= 0)
            for (const TsvRow& r : t.rows) {
                long long e = 0, v = 0;
                if (parseInt(field(t, r, "eqno"), e) && parseInt(field(t, r, "defines"), v))
                    x.defines[static_cast<std::int32_t>(e)] = static_cast<std::int32_t>(v);
            }
    }
}

// Shared state: routineHints reads the entries and deriveSigns the defined variables. Both take a
// missing item as "no hint" or "no defined variable", so deriving before readExtras has run gives
// weaker results rather than an error.
Extras gExtras;   // the extras of the manifest the tool runs on

// The row index (1-based, last equation argument first) that the routines
// of an equation give an argument over each set: from each term's column,
// where a place is a plain row-loop index.
std::map<std::int32_t, std::int32_t> routineHints(const Manifest& m, std::int32_t eqno)
{
    // Keyed by set number. emplace keeps the first index found for a set, so earlier submatrices
    // in the table, and earlier terms within one, take precedence over later ones.
    std::map<std::int32_t, std::int32_t> hint;
    for (const SubmatrixRow& b : m.submatrices) {
        if (b.equation != eqno || b.simple) continue;
        const auto at = gExtras.entries.find(b.subm);
        if (at == gExtras.entries.end()) continue;
        const std::string& text = at->second;
        // The row loops: "rows i in set 3, r in set 1; ..." outermost first.
        const std::size_t end = text.find(';');
        std::vector<std::string> rowNames;
        {
            // Cuts the text at the first ';', drops a leading "rows" and keeps the first word of
            // each comma-separated loop. "rows i in set 3, r in set 1; ..." gives the names i and
            // r, whose positions are 1 and 2.
            std::stringstream in(text.substr(0, end).substr(text.rfind("rows", 0) == 0 ? 4 : 0));
            std::string loop;
            while (std::getline(in, loop, ',')) {
                std::stringstream w(loop);
                std::string name;
                if (w >> name) rowNames.push_back(name);
            }
        }
        const VariableRow& v = variableOf(m, b.variable);
        // Each term's column: the text after ':' up to " =".
        std::size_t p = end;
        // Each turn handles one term and restarts at its " =", so the next ':' found belongs to a
        // later term. Without a ';' in the text, p starts at npos and no term is read.
        while (p != std::string::npos && (p = text.find(':', p)) != std::string::npos) {
            const std::size_t open = text.find('(', p), eq = text.find(" =", p);
            if (open == std::string::npos || eq == std::string::npos || open > eq) break;
            std::string column = text.substr(open + 1, eq - open - 1);
            // The cut runs from after the first '(' to " =", so it still ends in the variable's
            // own closing bracket; "(i, r) =" gives "i, r)". Removing it keeps the last place a
            // bare name that can match a row loop.
            if (!column.empty() && column.back() == ')') column.pop_back();
            std::vector<std::string> places;
            int depth = 0;
            std::string cur;
            for (char c : column) {
                if (c == '(') ++depth;
                if (c == ')') --depth;
                // Only commas outside brackets separate places, so a mapped index such as "f(i,j)"
                // stays one place. It then equals no loop name and gives no hint, as only plain
                // row indices should.
                if (c == ',' && depth == 0) {
                    places.push_back(cur);
                    cur.clear();
                } else if (!std::isspace(static_cast<unsigned char>(c))) {
                    cur += c;
                }
            }
            places.push_back(cur);
            for (std::size_t k = 0; k < places.size() && k < v.args.size(); ++k) {
                const auto it = std::find(rowNames.begin(), rowNames.end(), places[k]);
                // The variable's argument k supplies the set and the matching loop name the index.
                // With loops i, r and a column (r, c) of a variable over sets 1 and 5, set 1 gets
                // hint 2, while c is no row loop and set 5 gets none.
                if (it != rowNames.end()) hint.emplace(v.args[k], static_cast<std::int32_t>(it - rowNames.begin()) + 1);
            }
            p = eq;
        }
    }
    return hint;
}

}  // namespace

// Replaces the contents of out. The columns are checked first, so a missing one is reported
// against the header line; the first bad row stops the reading, and out then holds the rows before
// it.
void readRowsFile(const std::string& path, std::vector<RowsFileEntry>& out, ErrMsg& err)
{
    out.clear();
    TsvTable t;
    readTsv(path, t, err);
    if (err.isError()) return kTrace.trace();
    for (const char* c : {"base", "equation", "subm", "row", "variable", "component", "value"})
        if (t.column(c) < 0) return rowError(t, 1, std::string("no column ") + c, err);
    for (const TsvRow& r : t.rows) {
        RowsFileEntry e;
        long long eq = 0, subm = 0, row = 0, var = 0, comp = 0;
        if (!parseInt(field(t, r, "equation"), eq) || !parseInt(field(t, r, "subm"), subm) ||
            !parseInt(field(t, r, "row"), row) || !parseInt(field(t, r, "variable"), var) ||
            !parseInt(field(t, r, "component"), comp))
            return rowError(t, r.line, "not a whole number", err);
        const std::string& v = field(t, r, "value");
        char* stop = nullptr;
        e.value = std::strtof(v.c_str(), &stop);
        // strtof stops at the first character it cannot use, so a number followed by other text is
        // caught by comparing the stop position with the end of the text.
        if (v.empty() || stop != v.c_str() + v.size()) return rowError(t, r.line, "bad value \"" + v + "\"", err);
        e.base = field(t, r, "base");
        e.equation = static_cast<std::int32_t>(eq);
        e.subm = static_cast<std::int32_t>(subm);
        e.row = static_cast<std::int32_t>(row);
        e.variable = static_cast<std::int32_t>(var);
        e.component = comp;
        out.push_back(e);
    }
}

// Positions share one numbering: 1 to nrow are the equation's row indices, and higher numbers are
// the inner indices in the order they were added. With row sets (2, 1), a variable over sets (1,
// 2, 2) and no hints, the arguments get positions 2, 1 and 3, the last being a new inner index
// over set 2. The sign is left at '+' and "unconfirmed" for deriveSigns.
SfDerivation deriveSimple(const Manifest& m, const SubmatrixRow& b)
{
    SfDerivation d;
    SimpleRow& f = d.record;
    f.subm = b.subm;
    f.sign = '+';
    f.state = "auto";
    f.src.kind = Source::Kind::Invented;
    f.src.rule = "I16";
    d.signRule = "unconfirmed";
    const EquationRow& e = equationOf(m, b.equation);
    const VariableRow& v = variableOf(m, b.variable);
    f.rowSets = simpleRowSets(e.args);
    const auto nrow = static_cast<std::int32_t>(f.rowSets.size());
    // Only the first conflict gives the reason, but derivation goes on, so the record still comes
    // out with a full set of positions.
    auto conflict = [&](const std::string& why) {
        if (f.state != "conflict") d.why = why;
        f.state = "conflict";
    };
    // Row index p (1-based) runs over rowSets[p - 1].
    std::vector<bool> taken(static_cast<std::size_t>(nrow), false);
    // Hints matter when an equation has two arguments over one set: the set number alone cannot
    // tell which row index is meant, while the routines of the same equation show it.
    const auto hint = routineHints(m, b.equation);
    auto related = [&](std::int32_t s) {
        for (auto r : f.rowSets)
            if (r != s && (within(m, s, r) || within(m, r, s))) return true;
        return false;
    };
    for (std::size_t k = 0; k < v.args.size(); ++k) {
        const std::int32_t s = v.args[k];
        std::int32_t pos = 0;
        if (const auto h = hint.find(s); h != hint.end() && !taken[static_cast<std::size_t>(h->second - 1)])
            pos = h->second;
        // The equation's first argument of the set not yet taken: the row
        // indices run last argument first, so search from the last one.
        for (std::int32_t p = nrow; pos == 0 && p >= 1; --p)
            if (f.rowSets[static_cast<std::size_t>(p - 1)] == s && !taken[static_cast<std::size_t>(p - 1)]) pos = p;
        if (pos == 0) {
            // An argument finds no position either because its set is absent from the equation or
            // because each row index over it is taken. Only the first case can be a conflict, when
            // a subset or superset is present; in both cases the argument becomes an inner index.
            bool any = false;
            for (auto r : f.rowSets) any = any || r == s;
            if (!any && related(s))
                conflict("argument " + std::to_string(k + 1) + " of " + v.name + " (set " + std::to_string(s) +
                         ") is only a subset or superset of the equation's sets");
            f.innerSets.push_back(s);
            pos = nrow + static_cast<std::int32_t>(f.innerSets.size());
        } else {
            taken[static_cast<std::size_t>(pos - 1)] = true;
        }
        f.variablePositions.push_back(pos);
    }
    const std::int32_t nindex = nrow + static_cast<std::int32_t>(f.innerSets.size());
    auto setOf = [&](std::int32_t p) {
        return p <= nrow ? f.rowSets[static_cast<std::size_t>(p - 1)]
                         : f.innerSets[static_cast<std::size_t>(p - nrow - 1)];
    };
    // Without a coefficient the entry is the constant 1.0 and has no coefficient positions;
    // otherwise the first array passed is the factor.
    if (b.arrays.empty()) {
        f.kind = "ct";
        f.constant = "1.0";
    } else {
        f.kind = "cf";
        const CoefficientRow& c = m.coefficients[static_cast<std::size_t>(b.arrays[0] - 1)];
        // A factor runs along the variable: its argument k takes the
        // variable's argument k where both are over the same set, else the
        // variable's first argument over its set that the factor has not
        // taken yet (VIMS(i, r, s) beside tms(i, r, s)).
        std::vector<bool> used(v.args.size(), false);
        // used marks the variable's arguments this factor has already followed, so a repeated set
        // is not matched twice to one argument. With the variable at positions 2, 1, 3 over sets
        // (1, 2, 2), a factor over (2, 2) takes 1 and then 3.
        for (std::size_t k = 0; k < c.args.size(); ++k) {
            const std::int32_t s = c.args[k];
            std::int32_t pos = 0;
            if (k < v.args.size() && !used[k] && setOf(f.variablePositions[k]) == s) {
                pos = f.variablePositions[k];
                used[k] = true;
            }
            for (std::size_t j = 0; pos == 0 && j < v.args.size(); ++j)
                if (!used[j] && setOf(f.variablePositions[j]) == s) {
                    pos = f.variablePositions[j];
                    used[j] = true;
                }
            // Else the equation's first index of its set the factor has not
            // taken yet, then any of its set.
            for (int pass = 0; pos == 0 && pass < 2; ++pass)
                for (std::int32_t p = nrow; pos == 0 && p >= 1; --p)
                    if (f.rowSets[static_cast<std::size_t>(p - 1)] == s &&
                        (pass == 1 || std::find(f.coefficientPositions.begin(), f.coefficientPositions.end(), p) ==
                                          f.coefficientPositions.end()))
                        pos = p;
            if (pos == 0) {
                conflict("argument " + std::to_string(k + 1) + " of " + c.name + " (set " + std::to_string(s) +
                         ") meets no index of its set");
                // A stand-by position, so that the record keeps one position for each argument of
                // the factor; its state is already "conflict".
                pos = 1;
            } else if (std::find(f.variablePositions.begin(), f.variablePositions.end(), pos) ==
                       f.variablePositions.end()) {
                conflict("argument " + std::to_string(k + 1) + " of " + c.name +
                         " takes a row index the variable does not take: the record sums over it");
            }
            f.coefficientPositions.push_back(pos);
        }
    }
    if (nrow > 4 || f.innerSets.size() > 4) conflict("more than 4 row or 4 inner indices");
    (void)nindex;
    return d;
}

namespace {

// x_P and x_Q by class.
double testValue(char cls, bool prices)
{
    // The price vector moves prices and leaves quantities at rest, the quantity vector the
    // reverse. A value is price times quantity, so its percentage change is 1 under both. The
    // other classes give 0 and drop out of the test.
    if (cls == 'V') return 1.0;
    if (cls == 'P') return prices ? 1.0 : 0.0;
    if (cls == 'Q') return prices ? 0.0 : 1.0;
    return 0.0;
}

std::int64_t setSize(const Manifest& m, std::int32_t s)
{
    // An empty set counts as size 1, which keeps products of sizes from becoming zero.
    return std::max<std::int32_t>(m.sets[static_cast<std::size_t>(s - 1)].size, 1);
}

}  // namespace

// Tries the sign patterns of one equation's simple submatrices and keeps what homogeneity leaves
// open to one reading. Expects all to be indexed by submatrix number less one and already filled
// by deriveSimple. On each early return the signs stay '+' and "unconfirmed".
void deriveSigns(const Manifest& m, std::int32_t eqno, const std::vector<RowsFileEntry>& rows,
                 std::vector<SfDerivation>& all)
{
    std::vector<std::int32_t> simple;   // subm of the equation's simple submatrices
    bool routines = false;
    for (const SubmatrixRow& b : m.submatrices) {
        if (b.equation != eqno) continue;
        if (b.simple) simple.push_back(b.subm);
        routines = routines || !b.simple;
    }
    if (simple.empty()) return;
    const auto defines = gExtras.defines.find(eqno);
    const std::int32_t defined = defines == gExtras.defines.end() ? 0 : defines->second;
    // Step C sees a simple submatrix through the contribution of one row:
    // its sign times its entries' sum, one entry per inner combination of
    // the constant (a factor's values are not known to the tool).
    std::vector<double> weight(simple.size(), 0.0);
    std::vector<char> cls(simple.size());
    bool decidable = true;
    for (std::size_t k = 0; k < simple.size(); ++k) {
        SfDerivation& d = all[static_cast<std::size_t>(simple[k] - 1)];
        const SubmatrixRow& b = m.submatrices[static_cast<std::size_t>(simple[k] - 1)];
        cls[k] = variableOf(m, b.variable).cls;
        if (d.record.kind != "ct") {
            // The unknown factor does no harm for classes N, S and L, since their test value is 0
            // and the product vanishes; its weight can stay 0. For another class the row sum
            // cannot be known, so the equation is left undecided.
            decidable = decidable && (cls[k] == 'N' || cls[k] == 'S' || cls[k] == 'L');
            continue;
        }
        double w = std::strtod(d.record.constant.c_str(), nullptr);
        // A constant of 1.0 summed over an inner set of size 3 puts three equal entries in the
        // row, so its weight is 3.
        for (auto s : d.record.innerSets) w *= static_cast<double>(setSize(m, s));
        weight[k] = w;
    }
    // The routines' part of each row, per base, for both test vectors.
    std::map<std::pair<std::string, std::int32_t>, std::pair<double, double>> routineRows;
    double scale = 1.0;
    for (const RowsFileEntry& r : rows) {
        if (r.equation != eqno) continue;
        const char c = variableOf(m, r.variable).cls;
        auto& acc = routineRows[{r.base, r.row}];
        acc.first += r.value * testValue(c, true);
        acc.second += r.value * testValue(c, false);
        // The tolerance follows the largest entry but never falls below 1e-5: a largest value of
        // 2000 allows a row sum of 0.02.
        scale = std::max(scale, static_cast<double>(std::fabs(r.value)));
    }
    if (routines && routineRows.empty()) decidable = false;
    // An equation made only of simple submatrices has no routine entries, yet must still balance;
    // one row of zeros lets the loop below test it.
    if (routineRows.empty()) routineRows[{"", 1}] = {0.0, 0.0};
    // The number of patterns doubles with each submatrix, and 20 already means 1048576 of them.
    if (!decidable || simple.size() > 20) return;

    // Every sign pattern; the defined variable's sign fixed at +1. A
    // pattern is homogeneous when every row sums to 0 under both vectors.
    std::vector<std::uint32_t> good;
    const std::uint32_t n = static_cast<std::uint32_t>(simple.size());
    // Bit k set means a minus sign for simple[k]. For two price variables with weight 1, patterns
    // 1 (-, +) and 2 (+, -) both balance; if the equation defines the first variable, pattern 1 is
    // refused and only 2 remains.
    for (std::uint32_t pattern = 0; pattern < (1U << n); ++pattern) {
        bool ok = true;
        for (std::uint32_t k = 0; k < n && ok; ++k) {
            const SubmatrixRow& b = m.submatrices[static_cast<std::size_t>(simple[k] - 1)];
            if (b.variable == defined && (pattern >> k & 1U) != 0) ok = false;
        }
        for (const auto& [key, acc] : routineRows) {
            if (!ok) break;
            double sp = acc.first, sq = acc.second;
            for (std::uint32_t k = 0; k < n; ++k) {
                const double s = (pattern >> k & 1U) != 0 ? -1.0 : 1.0;
                sp += s * weight[k] * testValue(cls[k], true);
                sq += s * weight[k] * testValue(cls[k], false);
            }
            ok = std::fabs(sp) <= 1e-5 * scale && std::fabs(sq) <= 1e-5 * scale;
        }
        if (ok) good.push_back(pattern);
    }
    if (good.empty()) {
        for (auto subm : simple) all[static_cast<std::size_t>(subm - 1)].why = "no sign pattern is homogeneous";
        return;
    }
    // Patterns differing only in N, S and L variables are ties: settled by
    // role, a rise of the variable raises the one the equation defines (its
    // entry opposite in sign to the defined variable's +1).
    std::uint32_t free = 0;
    // Flipping one of these signs never changes a row sum, so good patterns come in pairs; masking
    // the bits folds each pair into one. Class X also has test value 0 but is not masked, so a
    // constant one that is not the defined variable leaves two patterns and the equation
    // unsettled.
    for (std::uint32_t k = 0; k < n; ++k)
        if (cls[k] == 'N' || cls[k] == 'S' || cls[k] == 'L') free |= 1U << k;
    std::set<std::uint32_t> fixedParts;
    for (auto g : good) fixedParts.insert(g & ~free);
    if (fixedParts.size() != 1) {
        for (auto subm : simple)
            all[static_cast<std::size_t>(subm - 1)].why = std::to_string(fixedParts.size()) + " homogeneous patterns";
        return;
    }
    const std::uint32_t pattern = *fixedParts.begin();
    for (std::uint32_t k = 0; k < n; ++k) {
        SfDerivation& d = all[static_cast<std::size_t>(simple[k] - 1)];
        const SubmatrixRow& b = m.submatrices[static_cast<std::size_t>(simple[k] - 1)];
        if ((free >> k & 1U) != 0) {
            if (defined == 0) continue;   // a tie Step C cannot settle without the variable defined
            d.record.sign = '-';
            d.signRule = "role";
        } else {
            d.record.sign = (pattern >> k & 1U) != 0 ? '-' : '+';
            d.signRule = b.variable == defined ? "defines" : "homogeneity";
        }
    }
}

namespace {

std::string joined(const std::vector<std::int32_t>& v)
{
    std::string s;
    for (std::size_t k = 0; k < v.size(); ++k) s += (k ? "," : "") + std::to_string(v[k]);
    return s;
}

}  // namespace

void runSfTool(const SfToolOptions& opt, ErrMsg& err)
{
    Manifest m;
    loadManifest(opt.manifest, m, err);
    if (kTrace.failed(err)) return;
    // readExtras only adds to the maps, so entries left from an earlier run in the same process
    // must be dropped first.
    gExtras = Extras{};
    readExtras(opt.manifest, gExtras, err);
    if (kTrace.failed(err)) return;
    std::vector<RowsFileEntry> rows;
    if (!opt.rows.empty()) {
        readRowsFile(opt.rows, rows, err);
        if (kTrace.failed(err)) return;
    }
    // Has a slot for every submatrix so that subm - 1 finds its place; the slots of routine
    // submatrices stay at their defaults and are not written out.
    std::vector<SfDerivation> all(m.submatrices.size());
    for (const SubmatrixRow& b : m.submatrices)
        if (b.simple) all[static_cast<std::size_t>(b.subm - 1)] = deriveSimple(m, b);
    // Runs with or without a rows file. Without one, equations that have routines stay undecided,
    // while those of simple submatrices alone can still be settled.
    for (const EquationRow& e : m.equations) deriveSigns(m, e.eqno, rows, all);

    // Step D: the reviewed records stand; the derivation is compared.
    std::map<std::int32_t, const SimpleRow*> reviewed;
    for (const SimpleRow& f : m.simple)
        if (f.state == "reviewed") reviewed[f.subm] = &f;

    std::string report = "Simple-submatrix records of " + m.model + "\n\n";
    std::map<std::string, int> states, rules;
    std::string lines, differences;
    std::ostringstream sf;
    sf << "# Simple-submatrix records: index maps, constants and signs derived by sftool (I16); a reviewed\n"
          "# record keeps its sign, constant and note. sftool's report gives each record's sign rule.\n"
          "subm\tsign\tkind\tconstant\trowsets\tinnersets\tvpos\tcpos\tstate\tnote\tsrc\n";
    for (const SubmatrixRow& b : m.submatrices) {
        if (!b.simple) continue;
        SfDerivation& d = all[static_cast<std::size_t>(b.subm - 1)];
        SimpleRow out = d.record;
        std::string rule = d.signRule;
        if (const auto r = reviewed.find(b.subm); r != reviewed.end()) {
            const SimpleRow& f = *r->second;
            // The comparison and its message use the derived record, so they must come before out
            // is overwritten by the reviewed one. A differing kind or constant is not reported.
            if (f.sign != out.sign || f.rowSets != out.rowSets || f.innerSets != out.innerSets ||
                f.variablePositions != out.variablePositions || f.coefficientPositions != out.coefficientPositions)
                differences += "  " + std::to_string(b.subm) + ": the review differs from the derivation (" +
                               std::string(1, out.sign) + " " + joined(out.variablePositions) + "/" +
                               joined(out.coefficientPositions) + ", " + out.state + ")\n";
            out = f;
            rule = "reviewed (derived: " + d.signRule + ")";
        } else if (!d.why.empty()) {
            // A derived record can carry a note and still be "auto", since deriveSigns gives a
            // reason without changing the state.
            out.note = d.why;
        }
        ++states[out.state];
        // Counts the rule of the derivation even where a review replaced the record, so the totals
        // tell how far the derivation itself got.
        ++rules[d.signRule];
        const VariableRow& v = variableOf(m, b.variable);
        lines += "  " + std::to_string(b.subm) + " " + b.driver + " " + equationOf(m, b.equation).name + " " + v.name +
                 " (" + std::string(1, v.cls) + "): " + out.state + ", sign " + std::string(1, out.sign) + " by " +
                 rule + (d.why.empty() ? "" : "; " + d.why) + "\n";
        // The fields must follow the column order of the heading written into sf above.
        sf << out.subm << '\t' << out.sign << '\t' << out.kind << '\t' << out.constant << '\t' << joined(out.rowSets)
           << '\t' << joined(out.innerSets) << '\t' << joined(out.variablePositions) << '\t'
           << joined(out.coefficientPositions) << '\t' << out.state << '\t' << out.note << '\t'
           << (out.src.kind == Source::Kind::Invented ? "invented:" + out.src.rule
                                                      : out.src.kind == Source::Kind::Derived ? "derived" : "given")
           << '\n';
    }
    report += "States:";
    for (const auto& [k, n] : states) report += " " + k + " " + std::to_string(n);
    report += "\nSign rules of the derivation:";
    for (const auto& [k, n] : rules) report += " " + k + " " + std::to_string(n);
    report += "\n\nRecords:\n" + lines;
    report += "\nReviews that differ from the derivation:\n" + (differences.empty() ? "  none\n" : differences);

    // K1: every routine entry of the rows file within its equation's rows
    // and its variable's columns, no cell twice; K4: every row of the
    // routines' entries and the simple records homogeneous is Step C's own
    // test, reported per equation where it ran.
    std::string k1;
    // The base is part of the key, since different bases may fill the same cell. A failed insert
    // means the cell was met before.
    std::set<std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t, std::int64_t>> cells;
    for (const RowsFileEntry& r : rows) {
        if (r.equation < 1 || r.equation > static_cast<std::int32_t>(m.equations.size()) || r.variable < 1 ||
            r.variable > static_cast<std::int32_t>(m.variables.size())) {
            k1 += "  " + r.base + " equation " + std::to_string(r.equation) + ": unknown equation or variable\n";
            continue;
        }
        // Rows and columns are counted as the product of the set sizes: an equation over sets of
        // sizes 3 and 4 has rows 1 to 12, and one without arguments has a single row. What K1
        // finds goes into the report only and does not set err.
        std::int64_t nrows = 1, ncols = 1;
        for (auto s : equationOf(m, r.equation).args) nrows *= setSize(m, s);
        for (auto s : variableOf(m, r.variable).args) ncols *= setSize(m, s);
        if (r.base == "micro" && (r.row < 1 || r.row > nrows || r.component < 1 || r.component > ncols))
            k1 += "  micro equation " + std::to_string(r.equation) + " row " + std::to_string(r.row) +
                  ": outside its rows or its variable's columns\n";
        if (!cells.insert({r.base, r.equation, r.row, r.variable, r.component}).second)
            k1 += "  " + r.base + " equation " + std::to_string(r.equation) + " row " + std::to_string(r.row) +
                  ": a cell of variable " + std::to_string(r.variable) + " twice\n";
    }
    report += "\nK1 (rows file):\n" + std::string(rows.empty() ? "  not run: no rows file\n" : k1.empty() ? "  pass\n" : k1);
    report += "K2: not run (needs a closure)\n";
    report += "K4: Step C's homogeneity test; a record whose sign it decided is marked \"homogeneity\"\n";

    // Writes beside the target and renames afterwards, so a failed write leaves the existing file
    // as it was. The inner block closes the stream before the rename. A return here leaves only
    // the lambda, which is why the caller checks err after writing the records and skips the
    // report on failure.
    auto write = [&](const std::string& path, const std::string& text) {
        const std::string tmp = path + ".tmp";
        {
            std::ofstream o(tmp, std::ios::binary);
            o << text;
            if (!o) return kTrace.fail("E-Cannot write " + tmp, err);
        }
        std::error_code ec;
        std::filesystem::rename(tmp, path, ec);
        if (ec) return kTrace.fail("E-Cannot rename " + tmp + " to " + path, err);
    };
    write(opt.out, sf.str());
    if (kTrace.failed(err)) return;
    if (!opt.report.empty()) write(opt.report, report);
}

}  // namespace standin
