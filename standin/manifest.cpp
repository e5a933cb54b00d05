#include "standin/manifest.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "standin/tsv.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"LOADMANIFEST"};

// Checks the columns a table must have.
[[nodiscard]] bool needColumns(const TsvTable& t, std::initializer_list<std::string_view> names, ErrMsg& err)
{
    for (auto n : names)
        if (t.column(n) < 0) {
            rowError(t, 1, "no column " + std::string(n), err);
            return false;
        }
    return true;
}

// The field of an optional column; blank when the table has no such column.
const std::string& optionalField(const TsvTable& t, const TsvRow& r, std::string_view col)
{
    static const std::string none;
    return t.column(col) < 0 ? none : field(t, r, col);
}

[[nodiscard]] bool integer(const TsvTable& t, const TsvRow& r, std::string_view col, long long lo, long long hi,
             std::int32_t& out, ErrMsg& err)
{
    long long v = 0;
    const auto& text = field(t, r, col);
    if (!parseInt(text, v) || v < lo || v > hi) {
        rowError(t, r.line, "bad " + std::string(col) + " \"" + text + "\"", err);
        return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
}

// Letters, digits and "_", starting with a letter, at most width long.  A
// variable the model compiler initiates itself (systemInitiated) begins
// with "$" instead.
[[nodiscard]] bool name(const TsvTable& t, const TsvRow& r, std::string_view col, std::size_t width, std::string& out,
          ErrMsg& err, bool systemInitiated = false)
{
    const auto& text = field(t, r, col);
    const std::size_t first = systemInitiated && text.starts_with('$') ? 1 : 0;
    bool ok = text.size() > first && text.size() <= width &&
              ((text[first] >= 'A' && text[first] <= 'Z') || (text[first] >= 'a' && text[first] <= 'z'));
    for (std::size_t k = first; k < text.size(); ++k) {
        const char c = text[k];
        ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    }
    if (!ok) {
        rowError(t, r.line, "bad " + std::string(col) + " \"" + text + "\"", err);
        return false;
    }
    out = text;
    return true;
}

[[nodiscard]] bool text(const TsvTable& t, const TsvRow& r, std::string_view col, std::size_t width, std::string& out,
          ErrMsg& err)
{
    const auto& v = field(t, r, col);
    if (v.size() > width) {
        rowError(t, r.line, std::string(col) + " longer than " + std::to_string(width), err);
        return false;
    }
    out = v;
    return true;
}

[[nodiscard]] bool yesNo(const TsvTable& t, const TsvRow& r, std::string_view col, bool& out, ErrMsg& err)
{
    const auto& v = field(t, r, col);
    if (v != "y" && v != "n") {
        rowError(t, r.line, std::string(col) + " must be y or n", err);
        return false;
    }
    out = v == "y";
    return true;
}

[[nodiscard]] bool source(const TsvTable& t, const TsvRow& r, Source& out, ErrMsg& err)
{
    const auto& v = field(t, r, "src");
    if (v == "given") {
        out = {Source::Kind::Given, {}};
    } else if (v == "derived") {
        out = {Source::Kind::Derived, {}};
    } else if (v.starts_with("invented:") && v.size() > 9) {
        out = {Source::Kind::Invented, v.substr(9)};
    } else {
        rowError(t, r.line, "bad src \"" + v + "\"", err);
        return false;
    }
    return true;
}

// A comma-separated list of integers; blank is an empty list.
[[nodiscard]] bool intList(const TsvTable& t, const TsvRow& r, std::string_view col, std::vector<std::int32_t>& out,
             ErrMsg& err)
{
    out.clear();
    std::string_view v = field(t, r, col);
    if (v.empty()) return true;
    while (true) {
        const auto comma = v.find(',');
        long long x = 0;
        if (!parseInt(v.substr(0, comma), x) || x < -1000000 || x > 1000000) {
            rowError(t, r.line, "bad " + std::string(col) + " list", err);
            return false;
        }
        out.push_back(static_cast<std::int32_t>(x));
        if (comma == std::string_view::npos) return true;
        v.remove_prefix(comma + 1);
    }
}

// The model's stated form of a row where the program departs from it
// (column "stated") stands beside the form built, in column `built`: a
// stated form without a built one, or equal to it, records no departure.
[[nodiscard]] bool departs(const TsvTable& t, const TsvRow& r, std::string_view built, const std::string& stated,
                           ErrMsg& err)
{
    if (stated.empty()) return true;
    const std::string& form = optionalField(t, r, built);
    if (form.empty()) rowError(t, r.line, "a stated form needs the " + std::string(built) + " built", err);
    else if (form == stated) rowError(t, r.line, "the stated form is the " + std::string(built) + " built", err);
    else return true;
    return false;
}

// An optional integer column: blank (or absent) keeps the default.
[[nodiscard]] bool optionalInteger(const TsvTable& t, const TsvRow& r, std::string_view col, long long lo, long long hi,
                     std::int32_t& out, ErrMsg& err)
{
    return optionalField(t, r, col).empty() || integer(t, r, col, lo, hi, out, err);
}

// An optional one-letter column among the letters allowed.
[[nodiscard]] bool optionalLetter(const TsvTable& t, const TsvRow& r, std::string_view col, std::string_view allowed, char& out,
                    ErrMsg& err)
{
    const auto& v = optionalField(t, r, col);
    if (v.empty()) return true;
    if (v.size() != 1 || allowed.find(v[0]) == std::string_view::npos) {
        rowError(t, r.line, "bad " + std::string(col) + " \"" + v + "\"", err);
        return false;
    }
    out = v[0];
    return true;
}

[[nodiscard]] bool optionalList(const TsvTable& t, const TsvRow& r, std::string_view col, std::vector<std::int32_t>& out,
                  ErrMsg& err)
{
    return t.column(col) < 0 || intList(t, r, col, out, err);
}

[[nodiscard]] bool optionalText(const TsvTable& t, const TsvRow& r, std::string_view col, std::size_t width, std::string& out,
                  ErrMsg& err)
{
    return t.column(col) < 0 || text(t, r, col, width, out, err);
}

template <typename E>
[[nodiscard]] bool keyword(const TsvTable& t, const TsvRow& r, std::string_view col,
             std::initializer_list<std::pair<std::string_view, E>> choices, E& out, ErrMsg& err)
{
    const auto& v = field(t, r, col);
    for (const auto& [word, value] : choices)
        if (v == word) {
            out = value;
            return true;
        }
    rowError(t, r.line, "bad " + std::string(col) + " \"" + v + "\"", err);
    return false;
}

// A one-letter column among the letters allowed.
[[nodiscard]] bool letter(const TsvTable& t, const TsvRow& r, std::string_view col, std::string_view allowed, char& out,
            ErrMsg& err)
{
    const auto& v = field(t, r, col);
    if (v.size() != 1 || allowed.find(v[0]) == std::string_view::npos) {
        rowError(t, r.line, "bad " + std::string(col) + " \"" + v + "\"", err);
        return false;
    }
    out = v[0];
    return true;
}

// Every entry of a list within 1..n.
[[nodiscard]] bool within(const TsvTable& t, const TsvRow& r, std::string_view what, const std::vector<std::int32_t>& list,
            std::int32_t n, ErrMsg& err)
{
    for (auto a : list)
        if (a < 1 || a > n) {
            rowError(t, r.line, std::string(what) + " " + std::to_string(a) + " unknown", err);
            return false;
        }
    return true;
}

// Reads a table, or leaves it empty when the file is optional and absent.
[[nodiscard]] bool open(const std::string& dir, const char* file, bool optional, TsvTable& t, ErrMsg& err)
{
    const std::string path = dir + "/" + file;
    std::error_code ec;
    if (optional && !std::filesystem::exists(path, ec)) {
        t = TsvTable{};
        t.file = file;
        return true;
    }
    readTsv(path, t, err);
    return !kTrace.failed(err);
}

void loadProgram(const TsvTable& t, ProgramInfo& p, ErrMsg& err)
{
    if (!needColumns(t, {"key", "value", "reason"}, err)) return;
    std::array<bool, 17> seenSwitch{};
    for (const auto& r : t.rows) {
        const auto& key = field(t, r, "key");
        const auto& value = field(t, r, "value");
        auto number = [&](std::int32_t& out) {
            long long v = 0;
            if (!parseInt(value, v) || v < 0 || v > 100000000) {
                rowError(t, r.line, "bad value of " + key, err);
                return false;
            }
            out = static_cast<std::int32_t>(v);
            return true;
        };
        long long k = 0;
        if (key == "name") p.name = value;
        else if (key == "identity") p.identity = value;
        else if (key == "creation") p.creation = value;
        else if (key == "modelfile") p.modelFile = value;
        else if (key == "infofile") p.infoFile = value;
        else if (key == "synthcore") p.synthCore = value;
        else if (key == "command") p.commandLines.push_back(value);
        else if (key.starts_with("count") && parseInt(std::string_view(key).substr(5), k) && k >= 1 && k <= 5) {
            if (!number(p.counts[static_cast<std::size_t>(k - 1)])) return;
        }
        else if (key == "TPCR") { if (!number(p.tpcr)) return; }
        else if (key == "NUMIG") { if (!number(p.numigFloor)) return; }
        else if (key.starts_with("switch") && parseInt(std::string_view(key).substr(6), k) && k >= 1 && k <= 17) {
            if (value != "y" && value != "n") return rowError(t, r.line, key + " must be y or n", err);
            if (field(t, r, "reason").empty()) return rowError(t, r.line, key + " has no reason", err);
            p.switches[static_cast<std::size_t>(k - 1)] = value == "y";
            p.switchReasons[static_cast<std::size_t>(k - 1)] = field(t, r, "reason");
            seenSwitch[static_cast<std::size_t>(k - 1)] = true;
        } else if (key.starts_with("PGCN") && parseInt(std::string_view(key).substr(4), k) && k >= 1 && k <= 12 &&
                   k != 11) {
            if (!number(p.pgcn[static_cast<std::size_t>(k - 1)])) return;
        } else {
            return rowError(t, r.line, "unknown key \"" + key + "\"", err);
        }
    }
    for (std::size_t k = 0; k < 17; ++k)
        if (!seenSwitch[k]) return kTrace.fail("E-program.tsv: switch" + std::to_string(k + 1) + " missing", err);
    if (p.name.empty() || p.identity.empty() || p.creation.empty())
        return kTrace.fail("E-program.tsv: name, identity and creation are needed", err);
    if (p.identity.size() > 70 || p.creation.size() > 40)
        return kTrace.fail("E-program.tsv: identity over 70 or creation over 40", err);
    if (p.infoFile.empty()) p.infoFile = p.name + ".inf";
}

// The simulation tables, each optional; numbers checked against the tables
// loaded before them.
void loadSimulation(const std::string& dir, Manifest& m, ErrMsg& err)
{
    TsvTable t;
    const auto nsets = static_cast<std::int32_t>(m.sets.size());
    const auto ncs = static_cast<std::int32_t>(m.coefficients.size());
    auto argSets = [&](const TsvRow& r, std::vector<std::int32_t>& args) {
        if (!intList(t, r, "args", args, err) || !within(t, r, "set", args, nsets, err)) return false;
        if (args.size() > 7) {
            rowError(t, r.line, "more than 7 arguments", err);
            return false;
        }
        return true;
    };

    if (!open(dir, "variables.tsv", true, t, err)) return;
    if (!t.columns.empty() &&
        !needColumns(t, {"vcno", "name", "args", "status", "change", "class", "label", "src"}, err))
        return;
    for (const auto& r : t.rows) {
        VariableRow v;
        v.line = r.line;
        if (!integer(t, r, "vcno", 1, 100000000, v.vcno, err) ||
            !name(t, r, "name", kVariableNameWidth, v.name, err, true) || !argSets(r, v.args) ||
            !letter(t, r, "status", "cbBso", v.status, err) || !letter(t, r, "change", "pcnx", v.change, err) ||
            !letter(t, r, "class", "PQVNSLX", v.cls, err) || !text(t, r, "label", kLabelWidth, v.label, err) ||
            !optionalText(t, r, "levels", kVariableLevelsWidth, v.levels, err) || !source(t, r, v.src, err))
            return kTrace.trace();
        if (v.vcno != static_cast<std::int32_t>(m.variables.size()) + 1)
            return rowError(t, r.line, "vcno out of order", err);
        m.variables.push_back(std::move(v));
    }
    const auto nvc = static_cast<std::int32_t>(m.variables.size());

    if (!open(dir, "equations.tsv", true, t, err)) return;
    if (!t.columns.empty() &&
        !needColumns(t, {"eqno", "name", "args", "status", "ig", "backsolved", "label", "src"}, err))
        return;
    for (const auto& r : t.rows) {
        EquationRow e;
        e.line = r.line;
        if (!integer(t, r, "eqno", 1, 100000000, e.eqno, err) ||
            !name(t, r, "name", kEquationNameWidth, e.name, err) || !argSets(r, e.args) ||
            !letter(t, r, "status", "cbe", e.status, err) || !integer(t, r, "ig", 1, 100000000, e.ig, err) ||
            !text(t, r, "label", kLabelWidth, e.label, err) ||
            !optionalText(t, r, "k4exempt", kLabelWidth, e.k4exempt, err) || !source(t, r, e.src, err))
            return kTrace.trace();
        if (!field(t, r, "backsolved").empty() && !integer(t, r, "backsolved", 1, nvc, e.backsolved, err))
            return kTrace.trace();
        if (e.eqno != static_cast<std::int32_t>(m.equations.size()) + 1)
            return rowError(t, r.line, "eqno out of order", err);
        m.equations.push_back(std::move(e));
    }
    const auto neq = static_cast<std::int32_t>(m.equations.size());

    if (!open(dir, "beqs.tsv", true, t, err)) return;
    if (!t.columns.empty() &&
        !needColumns(t, {"driver", "subm", "equation", "variable", "form", "tag", "arrays", "src"}, err))
        return;
    for (const auto& r : t.rows) {
        SubmatrixRow b;
        b.line = r.line;
        if (!integer(t, r, "subm", 1, 100000000, b.subm, err) ||
            !integer(t, r, "equation", 1, neq, b.equation, err) ||
            !integer(t, r, "variable", 1, nvc, b.variable, err) ||
            !keyword<bool>(t, r, "form", {{"routine", false}, {"simple", true}}, b.simple, err) ||
            !intList(t, r, "arrays", b.arrays, err) || !within(t, r, "coefficient", b.arrays, ncs, err) ||
            !source(t, r, b.src, err))
            return kTrace.trace();
        if (b.subm != static_cast<std::int32_t>(m.submatrices.size()) + 1)
            return rowError(t, r.line, "subm out of order", err);
        if (b.simple && b.arrays.size() > 1) return rowError(t, r.line, "a simple submatrix has one factor", err);
        b.driver = field(t, r, "driver");
        b.tag = field(t, r, "tag");
        b.stated = optionalField(t, r, "stated");
        if (!departs(t, r, "entries", b.stated, err)) return kTrace.trace();
        m.submatrices.push_back(std::move(b));
    }

    if (!open(dir, "sf.tsv", true, t, err)) return;
    if (!t.columns.empty() && !needColumns(t, {"subm", "sign", "kind", "constant", "rowsets", "innersets", "vpos",
                                               "cpos", "state", "note", "src"},
                                           err))
        return;
    for (const auto& r : t.rows) {
        SimpleRow f;
        f.line = r.line;
        if (!integer(t, r, "subm", 1, static_cast<long long>(m.submatrices.size()), f.subm, err) ||
            !letter(t, r, "sign", "+-", f.sign, err) ||
            !keyword<std::string>(t, r, "kind", {{"cf", "cf"}, {"ct", "ct"}}, f.kind, err) ||
            !text(t, r, "constant", 20, f.constant, err) || !intList(t, r, "rowsets", f.rowSets, err) ||
            !within(t, r, "set", f.rowSets, nsets, err) || !intList(t, r, "innersets", f.innerSets, err) ||
            !within(t, r, "set", f.innerSets, nsets, err) || !intList(t, r, "vpos", f.variablePositions, err) ||
            !intList(t, r, "cpos", f.coefficientPositions, err) ||
            !keyword<std::string>(t, r, "state", {{"auto", "auto"}, {"reviewed", "reviewed"}, {"conflict", "conflict"}},
                                  f.state, err) ||
            !source(t, r, f.src, err))
            return kTrace.trace();
        if (f.rowSets.size() > 4 || f.innerSets.size() > 4)
            return rowError(t, r.line, "more than 4 row or 4 inner indices", err);
        if (f.variablePositions.size() > 7 || f.coefficientPositions.size() > 7)
            return rowError(t, r.line, "more than 7 argument positions", err);
        f.note = field(t, r, "note");
        m.simple.push_back(std::move(f));
    }

    if (!open(dir, "bbsl.tsv", true, t, err)) return;
    if (!t.columns.empty() && !needColumns(t, {"driver", "tag", "arrays", "src"}, err)) return;
    for (const auto& r : t.rows) {
        BacksolveRow b;
        b.line = r.line;
        if (!intList(t, r, "arrays", b.arrays, err) || !within(t, r, "coefficient", b.arrays, ncs, err) ||
            !source(t, r, b.src, err))
            return kTrace.trace();
        b.driver = field(t, r, "driver");
        b.tag = field(t, r, "tag");
        b.formula = optionalField(t, r, "formula");
        m.backsolves.push_back(std::move(b));
    }

    if (!open(dir, "bupd.tsv", true, t, err)) return;
    if (!t.columns.empty() &&
        !needColumns(t, {"driver", "tag", "coefficient", "ig", "line", "kind", "variables", "range", "src"}, err))
        return;
    for (const auto& r : t.rows) {
        UpdateRow u;
        u.line = r.line;
        if (!integer(t, r, "coefficient", 1, ncs, u.coefficient, err) ||
            !integer(t, r, "ig", 1, 100000000, u.ig, err) || !integer(t, r, "line", 1, 100000000, u.igLine, err) ||
            !letter(t, r, "kind", "pc", u.kind, err) || !intList(t, r, "variables", u.variables, err) ||
            !within(t, r, "variable", u.variables, nvc, err) || !yesNo(t, r, "range", u.rangeChecked, err) ||
            !optionalList(t, r, "writes", u.writes, err) || !within(t, r, "coefficient", u.writes, ncs, err) ||
            !source(t, r, u.src, err))
            return kTrace.trace();
        u.driver = field(t, r, "driver");
        u.tag = field(t, r, "tag");
        u.formula = optionalField(t, r, "formula");
        m.updates.push_back(std::move(u));
    }

    if (!open(dir, "complementarities.tsv", true, t, err)) return;
    if (!t.columns.empty() &&
        !needColumns(t, {"cpno", "name", "bounds", "lower", "upper", "levels", "expression", "variable", "exprvar",
                         "dummy", "lbdiff", "ubdiff", "src"},
                     err))
        return;
    for (const auto& r : t.rows) {
        ComplementarityRow c;
        c.line = r.line;
        if (!integer(t, r, "cpno", 1, 100000000, c.cpno, err) || !name(t, r, "name", 20, c.name, err) ||
            !letter(t, r, "bounds", "LUB", c.bounds, err) || !integer(t, r, "levels", 1, ncs, c.levels, err) ||
            !integer(t, r, "expression", 1, ncs, c.expression, err) ||
            !integer(t, r, "variable", 1, nvc, c.variable, err) ||
            !integer(t, r, "exprvar", 1, nvc, c.expressionVariable, err) ||
            !integer(t, r, "dummy", 1, nvc, c.dummy, err) || !integer(t, r, "lbdiff", 0, nvc, c.lowerDifference, err) ||
            !integer(t, r, "ubdiff", 0, nvc, c.upperDifference, err) || !source(t, r, c.src, err))
            return kTrace.trace();
        if (c.cpno != static_cast<std::int32_t>(m.complementarities.size()) + 1)
            return rowError(t, r.line, "cpno out of order", err);
        // A bound names a coefficient (kind "a") or is a constant (kind
        // "s"), kept as its text; blank when the bound kind has none.
        auto bound = [&](std::string_view col, std::string& text, std::int32_t& coefficient) {
            const std::string& v = field(t, r, col);
            if (!v.empty() && ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z'))) {
                for (const auto& x : m.coefficients)
                    if (services::equalTrimmedNoCase(x.name, v)) coefficient = x.csno;
                if (coefficient == 0) {
                    rowError(t, r.line, std::string(col) + " names no coefficient", err);
                    return false;
                }
                return true;
            }
            if (v.size() > 20) {
                rowError(t, r.line, std::string(col) + " longer than 20", err);
                return false;
            }
            text = v;
            return true;
        };
        if (!bound("lower", c.lowerText, c.lowerCoefficient) || !bound("upper", c.upperText, c.upperCoefficient))
            return kTrace.trace();
        m.complementarities.push_back(std::move(c));
    }
}


}  // namespace

std::string setHeader(const SetRow& set)
{
    return services::padded(set.elhd.empty() ? services::upperAscii(set.name.substr(0, 4)) : set.elhd, kHeaderWidth);
}

bool updateContinues(const Manifest& m, std::size_t k)
{
    if (k + 1 >= m.updates.size()) return false;
    const UpdateRow& a = m.updates[k];
    const UpdateRow& b = m.updates[k + 1];
    return a.driver == b.driver && a.tag == b.tag && a.coefficient == b.coefficient;
}

std::int32_t setNamesFile(const Manifest& m, const SetRow& set)
{
    if (set.elfn != 0) return set.elfn;
    for (const auto& f : m.files)
        if (f.role == FileRole::Sets) return f.flno;
    return 0;
}

void loadManifest(const std::string& dir, Manifest& m, ErrMsg& err)
{
    m = Manifest{};
    {
        std::filesystem::path d(dir);
        m.model = d.filename().empty() ? d.parent_path().filename().string() : d.filename().string();
    }
    TsvTable t;
    if (!open(dir, "program.tsv", false, t, err)) return;
    loadProgram(t, m.program, err);
    if (kTrace.failed(err)) return;

    if (!open(dir, "sets.tsv", false, t, err)) return;
    if (!needColumns(t, {"setno", "name", "label", "kind", "size", "role", "src"}, err)) return;
    for (const auto& r : t.rows) {
        SetRow s;
        s.line = r.line;
        if (!integer(t, r, "setno", 1, 100000, s.setno, err) || !name(t, r, "name", kSetNameWidth, s.name, err) ||
            !text(t, r, "label", kLabelWidth, s.label, err) ||
            !keyword<SetKind>(t, r, "kind",
                              {{"fixed", SetKind::Fixed}, {"read", SetKind::Read}, {"condition", SetKind::Condition},
                               {"equal", SetKind::Equal}, {"product", SetKind::Product},
                               {"expression", SetKind::Expression}, {"ranked", SetKind::Ranked},
                               {"intertemporal", SetKind::Intertemporal}, {"sizeonly", SetKind::SizeOnly}},
                              s.kind, err) ||
            !integer(t, r, "size", 0, 100000000, s.size, err) || !source(t, r, s.src, err))
            return kTrace.trace();
        s.role = field(t, r, "role");
        const long long maxSet = 100000;
        char post = 'n';
        if (!optionalInteger(t, r, "elfn", 0, 100000, s.elfn, err) ||
            !optionalText(t, r, "elhd", kHeaderWidth, s.elhd, err) ||
            !optionalInteger(t, r, "opset1", 0, maxSet, s.opset1, err) ||
            !optionalInteger(t, r, "opset2", 0, maxSet, s.opset2, err) ||
            !optionalInteger(t, r, "isin", -100000000, 100000000, s.isin, err) ||
            !optionalInteger(t, r, "iein", -100000000, 100000000, s.iein, err) ||
            !optionalInteger(t, r, "szcn", 0, 1000000, s.szcn, err) ||
            !optionalText(t, r, "istem", 6, s.istem, err) || !optionalText(t, r, "expr", 1000, s.expr, err) ||
            !optionalLetter(t, r, "postsim", "yn", post, err))
            return kTrace.trace();
        s.postsim = post == 'y';
        if (s.setno != static_cast<std::int32_t>(m.sets.size()) + 1)
            return rowError(t, r.line, "setno out of order", err);
        for (const auto& o : m.sets)
            if (services::equalTrimmedNoCase(o.name, s.name)) return rowError(t, r.line, "set name twice", err);
        m.sets.push_back(std::move(s));
    }

    if (!open(dir, "elements.tsv", true, t, err)) return;
    if (!t.columns.empty() && !needColumns(t, {"setno", "element", "src"}, err)) return;
    for (const auto& r : t.rows) {
        ElementRow e;
        e.line = r.line;
        if (!integer(t, r, "setno", 1, static_cast<long long>(m.sets.size()), e.setno, err) ||
            !name(t, r, "element", kElementNameWidth, e.name, err) || !source(t, r, e.src, err))
            return kTrace.trace();
        for (const auto& o : m.elements)
            if (o.setno == e.setno && services::equalTrimmedNoCase(o.name, e.name))
                return rowError(t, r.line, "element twice in its set", err);
        m.elements.push_back(std::move(e));
    }

    if (!open(dir, "subsets.tsv", true, t, err)) return;
    if (!t.columns.empty() && !needColumns(t, {"ssno", "small", "big", "sstp", "src"}, err)) return;
    for (const auto& r : t.rows) {
        SubsetRow s;
        s.line = r.line;
        const auto nst = static_cast<long long>(m.sets.size());
        char post = 'n', one = 'n', off = 'n';
        if (!integer(t, r, "ssno", 1, 100000, s.ssno, err) || !integer(t, r, "small", 1, nst, s.small, err) ||
            !integer(t, r, "big", 1, nst, s.big, err) || !optionalLetter(t, r, "sstp", "enf", s.sstp, err) ||
            !optionalInteger(t, r, "flno", 0, 100000, s.flno, err) ||
            !optionalText(t, r, "header", kHeaderWidth, s.header, err) ||
            !optionalLetter(t, r, "postsim", "yn", post, err) || !optionalLetter(t, r, "elem1", "yn", one, err) ||
            !optionalLetter(t, r, "offpos", "yn", off, err) || !source(t, r, s.src, err))
            return kTrace.trace();
        s.postsim = post == 'y';
        s.elementOne = one == 'y';
        s.offPosition = off == 'y';
        if (s.ssno != static_cast<std::int32_t>(m.subsets.size()) + 1)
            return rowError(t, r.line, "ssno out of order", err);
        m.subsets.push_back(std::move(s));
    }

    if (!open(dir, "files.tsv", true, t, err)) return;
    if (!t.columns.empty() && !needColumns(t, {"flno", "name", "type", "form", "role", "src"}, err)) return;
    for (const auto& r : t.rows) {
        FileRow f;
        f.line = r.line;
        if (!integer(t, r, "flno", 1, 100000, f.flno, err) || !name(t, r, "name", 20, f.name, err) ||
            !keyword<FileRole>(t, r, "role",
                               {{"sets", FileRole::Sets}, {"data", FileRole::Data},
                                {"parameters", FileRole::Parameters}, {"output", FileRole::Output}},
                               f.role, err) ||
            !source(t, r, f.src, err))
            return kTrace.trace();
        f.type = field(t, r, "type");
        f.form = field(t, r, "form");
        if (f.type != "old" && f.type != "new") return rowError(t, r.line, "type must be old or new", err);
        if (f.form != "h" && f.form != "t") return rowError(t, r.line, "form must be h or t", err);
        if (f.flno != static_cast<std::int32_t>(m.files.size()) + 1)
            return rowError(t, r.line, "flno out of order", err);
        m.files.push_back(std::move(f));
    }

    if (!open(dir, "coefficients.tsv", false, t, err)) return;
    if (!needColumns(t, {"csno", "name", "type", "args", "label", "updated", "postsim", "driver", "role", "src"}, err))
        return;
    for (const auto& r : t.rows) {
        CoefficientRow c;
        c.line = r.line;
        if (!integer(t, r, "csno", 1, 1000000, c.csno, err) ||
            !name(t, r, "name", kCoefficientNameWidth, c.name, err) || !intList(t, r, "args", c.args, err) ||
            !text(t, r, "label", kLabelWidth, c.label, err) || !yesNo(t, r, "updated", c.updated, err) ||
            !yesNo(t, r, "postsim", c.postsim, err) || !source(t, r, c.src, err))
            return kTrace.trace();
        c.type = field(t, r, "type");
        c.driver = field(t, r, "driver");
        c.role = field(t, r, "role");
        if (t.column("datarole") >= 0) c.dataRole = field(t, r, "datarole");
        if (t.column("flagvalues") >= 0) c.flagValues = field(t, r, "flagvalues");
        const auto nst = static_cast<long long>(m.sets.size());
        if (!optionalLetter(t, r, "CSNU", "yn", c.csnu, err) || !optionalLetter(t, r, "CSRC", "yn", c.csrc, err) ||
            !optionalInteger(t, r, "mapfrom", 0, nst, c.mapFrom, err) ||
            !optionalInteger(t, r, "mapto", 0, nst, c.mapTo, err) ||
            !optionalInteger(t, r, "levelsof", 0, 100000000, c.levelsOf, err))
            return kTrace.trace();
        if ((c.mapFrom == 0) != (c.mapTo == 0)) return rowError(t, r.line, "a mapping needs both its sets", err);
        if (c.type != "r" && c.type != "i") return rowError(t, r.line, "type must be r or i", err);
        if (c.args.size() > 7) return rowError(t, r.line, "more than 7 arguments", err);
        for (auto a : c.args)
            if (a == 0 || a > static_cast<std::int32_t>(m.sets.size()))
                return rowError(t, r.line, "argument set " + std::to_string(a) + " unknown", err);
        if (c.csno != static_cast<std::int32_t>(m.coefficients.size()) + 1)
            return rowError(t, r.line, "csno out of order", err);
        for (const auto& o : m.coefficients)
            if (services::equalTrimmedNoCase(o.name, c.name)) return rowError(t, r.line, "coefficient name twice", err);
        m.coefficients.push_back(std::move(c));
    }

    if (!open(dir, "bcbc.tsv", false, t, err)) return;
    if (!needColumns(t, {"driver", "ordinal", "kind", "ref", "ig", "line", "arrays", "written", "src"}, err)) return;
    const auto ncs = static_cast<std::int32_t>(m.coefficients.size());
    for (const auto& r : t.rows) {
        StatementRow s;
        s.line = r.line;
        if (!integer(t, r, "ordinal", 1, 100000000, s.ordinal, err) ||
            !keyword<StatementKind>(
                t, r, "kind",
                {{"declrun", StatementKind::DeclRun}, {"set", StatementKind::Set}, {"subset", StatementKind::Subset},
                 {"data", StatementKind::Data}, {"zd", StatementKind::ZeroDivide}, {"fm", StatementKind::Formula},
                 {"fmguard", StatementKind::FormulaGuard}, {"setfm", StatementKind::SetFormula},
                 {"assert", StatementKind::Assertion}, {"cv", StatementKind::Restriction}},
                s.kind, err) ||
            !intList(t, r, "arrays", s.arrays, err) || !source(t, r, s.src, err))
            return kTrace.trace();
        s.driver = field(t, r, "driver");
        s.ref = field(t, r, "ref");
        if (t.column("formula") >= 0) s.formula = field(t, r, "formula");
        s.stated = optionalField(t, r, "stated");
        if (!departs(t, r, "formula", s.stated, err)) return kTrace.trace();
        char post = 'n';
        if (!optionalLetter(t, r, "postsim", "yn", post, err)) return kTrace.trace();
        s.postsim = post == 'y';
        if (!field(t, r, "ig").empty() && !integer(t, r, "ig", 1, 100000000, s.ig, err)) return kTrace.trace();
        if (!field(t, r, "line").empty() && !integer(t, r, "line", 1, 100000000, s.igLine, err))
            return kTrace.trace();
        if (!field(t, r, "written").empty() && !integer(t, r, "written", 1, ncs, s.written, err))
            return kTrace.trace();
        for (auto a : s.arrays)
            if (a < 1 || a > ncs) return rowError(t, r.line, "array " + std::to_string(a) + " unknown", err);
        const bool known = s.kind == StatementKind::Formula || s.kind == StatementKind::FormulaGuard ||
                           s.kind == StatementKind::SetFormula || s.kind == StatementKind::Assertion;
        if (known && s.ig == 0) return rowError(t, r.line, "a formula needs its ig", err);
        if (!known && s.ig != 0) return rowError(t, r.line, "ig given for a derived number", err);
        if ((s.kind == StatementKind::Formula || s.kind == StatementKind::FormulaGuard) && s.written == 0)
            return rowError(t, r.line, "a formula needs its written coefficient", err);
        m.statements.push_back(std::move(s));
    }

    if (!open(dir, "data.tsv", true, t, err)) return;
    if (!t.columns.empty() && !needColumns(t, {"slot", "role", "csno", "flno", "header", "longname", "src"}, err))
        return;
    for (const auto& r : t.rows) {
        DataRow d;
        d.line = r.line;
        if (!integer(t, r, "slot", 1, 100000000, d.slot, err) ||
            !keyword<DataRole>(t, r, "role",
                               {{"read", DataRole::Read}, {"write", DataRole::Write}, {"display", DataRole::Display}},
                               d.role, err) ||
            !integer(t, r, "csno", 1, ncs, d.csno, err) ||
            !integer(t, r, "flno", -1, static_cast<long long>(m.files.size()), d.flno, err) ||
            !text(t, r, "longname", kLongNameWidth, d.longName, err) || !source(t, r, d.src, err))
            return kTrace.trace();
        d.header = field(t, r, "header");
        if (!optionalLetter(t, r, "actp", "scS", d.actp, err) || !optionalList(t, r, "ieint", d.ieint, err) ||
            !optionalList(t, r, "stmset", d.stmset, err) || !optionalList(t, r, "nssmap", d.nssmap, err) ||
            !optionalList(t, r, "maps", d.maps, err) || !optionalLetter(t, r, "prelimrd", "yn", d.prelimrd, err) ||
            !optionalLetter(t, r, "ifhdex", "yn", d.ifhdex, err) ||
            !optionalInteger(t, r, "nwflno", 0, static_cast<long long>(m.files.size()) + 1, d.nwflno, err) ||
            !optionalText(t, r, "hdupd", kHeaderWidth, d.hdupd, err) ||
            !optionalText(t, r, "descr", kLabelWidth, d.descr, err) ||
            !optionalLetter(t, r, "mapform", "ic", d.mapForm, err))
            return kTrace.trace();
        if (d.role != DataRole::Display && (d.header.size() != kHeaderWidth || d.header.starts_with("XX")))
            return rowError(t, r.line, "header must be 4 characters, not XX..", err);
        // The terminal (-1) is only read from: a read-back of data a
        // first-pass formula sets.
        if (d.flno == -1 && d.role != DataRole::Read) return rowError(t, r.line, "only a read has flno -1", err);
        m.data.push_back(std::move(d));
    }
    loadSimulation(dir, m, err);
}

VariableLevels variableLevels(const Manifest& m, const VariableRow& v)
{
    if (v.levels.empty()) return {};
    for (const auto& c : m.coefficients)
        if (services::equalTrimmedNoCase(c.name, v.levels)) return {c.csno, ""};
    return {-1, v.levels};
}

}  // namespace standin
