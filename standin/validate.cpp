#include "standin/validate.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "blocks/identities.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/textutil.hpp"
#include "standin/writer.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"AXVALIDATE"};

void violation(const Manifest& m, std::string_view rule, const std::string& what, ErrMsg& err)
{
    kTrace.fail("E-" + std::string(rule) + " " + m.model + ": " + what, err);
}

// The statement row of a set's "st" statement, or -1.
int setStatementRow(const Manifest& m, const SetRow& s)
{
    for (std::size_t r = 0; r < m.statements.size(); ++r)
        if (m.statements[r].kind == StatementKind::Set && m.statements[r].ref == s.name) return static_cast<int>(r);
    return -1;
}

[[nodiscard]] bool isCoefficient(const Manifest& m, std::int32_t c) { return c >= 1 && c <= static_cast<std::int32_t>(m.coefficients.size()); }

[[nodiscard]] bool updatedByAnUpdate(const Manifest& m, std::int32_t csno)
{
    for (const auto& u : m.updates)
        if (u.coefficient == csno) return true;
    return false;
}

}  // namespace

void validateHead(const Manifest& m, const Derived& d, ErrMsg& err)
{
    const HeadCounts h = headCounts(m, d);
    const ProgramInfo& p = m.program;

    // C1: the head's counts recounted from the manifest's own rows.
    std::int32_t formulas = 0, assertions = 0, displays = 0, writes = 0, reads = 0, entries = 0;
    for (const auto& s : m.statements) {
        if (s.kind == StatementKind::Formula || s.kind == StatementKind::FormulaGuard ||
            s.kind == StatementKind::SetFormula)
            ++formulas;
        if (s.kind == StatementKind::Assertion) ++assertions;
        if (s.kind != StatementKind::Data) continue;
        const int r = dataRowOf(m, s);
        if (r < 0) continue;
        const auto role = m.data[static_cast<std::size_t>(r)].role;
        (role == DataRole::Read ? reads : role == DataRole::Write ? writes : displays) += 1;
    }
    for (const auto& e : d.statements) entries += static_cast<std::int32_t>(e.csri.size());
    if (h.statements[0] != static_cast<std::int32_t>(d.statements.size()) || h.statements[1] != entries ||
        h.statements[2] != static_cast<std::int32_t>(simulationTables(m).csmvc.size()))
        return violation(m, "C1", "record 3 does not add up the statement table", err);
    if (h.numfm != formulas) return violation(m, "C1", "NUMFM is not the number of formulas", err);
    if (h.counts[6] != reads || h.counts[7] != writes || h.counts[8] != displays || h.counts[12] != assertions)
        return violation(m, "C1", "read, write, display or assertion counts differ", err);
    if (h.counts[0] != static_cast<std::int32_t>(m.coefficients.size()) ||
        h.counts[4] != static_cast<std::int32_t>(m.sets.size()) ||
        h.counts[5] != static_cast<std::int32_t>(m.subsets.size()) ||
        h.counts[11] != static_cast<std::int32_t>(d.cstn.size()))
        return violation(m, "C1", "table sizes differ from the head", err);
    if (p.tpcr != 0) return violation(m, "C1", "TPCR must be 0: no range-restriction table is written", err);

    // C3: one creation text for record 12, DTXT and XXTT, and for the four
    // programs the compiled one.
    if (services::isBlank(p.creation)) return violation(m, "C3", "blank creation text", err);
    for (char c : p.creation)
        if (c < ' ' || c > '~') return violation(m, "C3", "creation text not plain ASCII", err);
    if (const auto* id = blocks::findProgramIdentity(p.name);
        id != nullptr && services::padded(p.creation, 40) != id->creation)
        return violation(m, "C3", "creation text differs from the compiled one of " + p.name, err);

    // C4: the switch rules the main programs apply before reading tables,
    // and the counts of what a run without simulation can do.
    auto on = [&](int k) { return p.switches[static_cast<std::size_t>(k - 1)]; };
    if (on(7)) return violation(m, "C4", "switch7 (low memory) is refused by every program", err);
    if (on(2) && (!on(4) || !on(14) || on(6) || on(9) || on(13)))
        return violation(m, "C4", "switch2 needs switches 4 and 14 on and 6, 9, 13 off", err);
    if (p.pgcn[10] != 0) return violation(m, "C4", "PGCN(11) is the update statements' count: leave it 0", err);
    if (p.counts[1] != displays || p.counts[2] != writes)
        return violation(m, "C4", "count2, count3 must be displays (" + std::to_string(displays) + "), writes (" +
                                      std::to_string(writes) + ")",
                         err);
    // A data program of the four with nothing to display or write would be
    // stopped at once ("E-No actions to carry out"); toys are reader
    // fixtures that never get that far.
    if (!on(2) && blocks::findProgramIdentity(p.name) != nullptr && displays + writes == 0)
        return violation(m, "C4", "a data program without displays or writes has nothing to do", err);
}

void validateStatements(const Manifest& m, const Derived& d, ErrMsg& err)
{
    // C5: each statement with compiled code has the kind its code expects.
    for (std::size_t r = 0; r < m.statements.size(); ++r) {
        const auto& s = m.statements[r];
        const std::int32_t ig = d.igOfRow[r];
        if (ig == 0) continue;
        const auto& e = d.statements[static_cast<std::size_t>(ig - 1)];
        const std::string at = "IG " + std::to_string(ig) + " (bcbc.tsv line " + std::to_string(s.line) + ")";
        std::int32_t first = 0;
        switch (s.kind) {
        case StatementKind::Formula:
        case StatementKind::FormulaGuard: first = s.written; break;
        case StatementKind::Assertion: first = -100; break;
        case StatementKind::SetFormula: first = -1; break;
        case StatementKind::Data: {
            const auto role = m.data[static_cast<std::size_t>(dataRowOf(m, s))].role;
            const char* kind = role == DataRole::Read ? "rd" : role == DataRole::Write ? "wr" : "ds";
            if (e.igtp != kind) return violation(m, "C5", at + " is not of kind " + kind, err);
            continue;
        }
        default: continue;
        }
        if (e.igtp != "fm" || e.csri.empty() || e.csri[0] != first)
            return violation(m, "C5", at + " is not a formula with entry 1 " + std::to_string(first), err);
    }

    // C6: the read and write statements in number order are the read and
    // write tables.
    std::size_t nr = 0, nw = 0;
    for (std::size_t i = 0; i < d.statements.size(); ++i) {
        const auto& e = d.statements[i];
        if (e.igtp != "rd" && e.igtp != "wr") continue;
        const bool read = e.igtp == "rd";
        const auto& table = read ? d.reads : d.writes;
        std::size_t& k = read ? nr : nw;
        const std::string at = std::string(read ? "read " : "write ") + std::to_string(k + 1);
        if (k >= table.size()) return violation(m, "C6", at + " missing from its table", err);
        const auto& t = table[k++];
        const auto& row = m.data[static_cast<std::size_t>(t.dataRow)];
        if (t.ig != static_cast<std::int32_t>(i + 1) || e.csri.empty() || e.csri[0] != row.csno ||
            t.flno != row.flno || t.header != row.header || (read && t.readno != static_cast<std::int32_t>(k)))
            return violation(m, "C6", at + " differs from statement " + std::to_string(i + 1), err);
        if (!read && t.readno == 0 && services::isBlank(row.longName))
            return violation(m, "C6", at + " of a coefficient never read needs a long name", err);
        if ((t.flno < 1 || t.flno > static_cast<std::int32_t>(m.files.size())) && !(read && isReadBack(row)))
            return violation(m, "C6", at + " names no file of the model", err);
    }
    if (nr != d.reads.size() || nw != d.writes.size())
        return violation(m, "C6", "read or write table longer than its statements", err);
}

void validateSets(const Manifest& m, const Derived& d, ErrMsg& err)
{
    const auto numst = static_cast<std::int32_t>(m.sets.size());
    const auto numfl = static_cast<std::int32_t>(m.files.size());
    auto earlier = [&](std::int32_t set, std::int32_t than) { return set >= 1 && set < than; };
    std::int64_t fixedNames = 0;
    std::vector<int> definedAt(m.sets.size(), -1);
    for (std::size_t k = 0; k < m.sets.size(); ++k) {
        const SetRow& s = m.sets[k];
        const std::string at = "set " + s.name;
        // C10: the record carries its own number and the room of the tables.
        const tables::SetRecord r = setRecordOf(m, d, k);
        if (r.n1 != static_cast<std::int32_t>(k + 1) || r.szub0 != d.sets.szub[k])
            return violation(m, "C10", at + " record and table differ", err);
        if (s.kind == SetKind::Fixed) fixedNames += d.sets.szub[k];
        const int row = setStatementRow(m, s);
        if (row < 0) return violation(m, "C11", at + " has no set statement", err);
        definedAt[k] = row;
        // C11: only the combinations the set statement accepts.
        switch (s.kind) {
        case SetKind::Read:
            if (setHeader(s).starts_with("XX") || services::isBlank(setHeader(s)) || setNamesFile(m, s) < 1 ||
                setNamesFile(m, s) > numfl)
                return violation(m, "C11", at + " needs its names' file and header", err);
            break;
        case SetKind::Condition: {
            if (!earlier(s.opset1, s.setno)) return violation(m, "C11", at + " selects from no earlier set", err);
            const bool subset = s.opset2 >= 1 && s.opset2 <= static_cast<std::int32_t>(m.subsets.size()) &&
                                m.subsets[static_cast<std::size_t>(s.opset2 - 1)].small == s.setno &&
                                m.subsets[static_cast<std::size_t>(s.opset2 - 1)].big == s.opset1;
            if (!subset) return violation(m, "C11", at + " needs OPSET2 its subset of OPSET1", err);
            break;
        }
        case SetKind::Equal:
            if (!earlier(s.opset1, s.setno)) return violation(m, "C11", at + " equals no earlier set", err);
            break;
        case SetKind::Product:
            if (!earlier(s.opset1, s.setno) || !earlier(s.opset2, s.setno))
                return violation(m, "C11", at + " is a product of sets not defined before it", err);
            break;
        case SetKind::Ranked:
            if (!earlier(s.isin, s.setno) || (s.iein > 0 && !isCoefficient(m, s.iein)) || s.iein == 0 ||
                (s.istem != "u" && s.istem != "d"))
                return violation(m, "C11", at + " needs the set ranked, its values and u or d", err);
            break;
        case SetKind::SizeOnly:
            if (!isCoefficient(m, s.szcn) || m.coefficients[static_cast<std::size_t>(s.szcn - 1)].type != "i" ||
                !m.coefficients[static_cast<std::size_t>(s.szcn - 1)].args.empty())
                return violation(m, "C11", at + " needs a scalar integer size coefficient", err);
            break;
        case SetKind::Intertemporal:
            if (s.iein < s.isin) return violation(m, "C11", at + " has an empty index range", err);
            break;
        default: break;
        }
    }
    if (fixedNames != static_cast<std::int64_t>(d.sets.stel.size()))
        return violation(m, "C10", "fixed names do not fill the element table", err);

    // C12: subsets agree with their sets, which are defined before them.
    for (const auto& ss : m.subsets) {
        const std::string at = "subset " + std::to_string(ss.ssno);
        int row = -1;
        for (std::size_t r = 0; r < m.statements.size(); ++r)
            if (m.statements[r].kind == StatementKind::Subset && m.statements[r].ref == std::to_string(ss.ssno))
                row = static_cast<int>(r);
        if (row < 0) return violation(m, "C12", at + " has no subset statement", err);
        if (ss.small < 1 || ss.small > numst || ss.big < 1 || ss.big > numst || ss.small == ss.big)
            return violation(m, "C12", at + " needs two different sets", err);
        const auto& small = m.sets[static_cast<std::size_t>(ss.small - 1)];
        const auto& big = m.sets[static_cast<std::size_t>(ss.big - 1)];
        if (definedAt[static_cast<std::size_t>(ss.small - 1)] > row || definedAt[static_cast<std::size_t>(ss.big - 1)] > row)
            return violation(m, "C12", at + " comes before its sets", err);
        if ((small.kind == SetKind::Intertemporal) != (big.kind == SetKind::Intertemporal))
            return violation(m, "C12", at + " joins an intertemporal and another set", err);
        if (small.kind == SetKind::Intertemporal && (small.isin < big.isin || small.iein > big.iein))
            return violation(m, "C12", at + ": index range outside its big set", err);
        if (small.kind == SetKind::Condition && ss.sstp != 'f')
            return violation(m, "C12", at + " of a condition set must be of kind f", err);
        if (ss.sstp == 'n' && (ss.flno < 1 || ss.flno > numfl || ss.header.size() != kHeaderWidth))
            return violation(m, "C12", at + " by numbers needs its file and header", err);
        // A subset read only at its element 1 needs that element whatever
        // the data: only a fixed small set with names guarantees it.
        if (ss.elementOne && (small.kind != SetKind::Fixed || small.size < 1))
            return violation(m, "C12", at + " at element 1 only: empty or not fixed", err);
        if (small.kind == SetKind::Fixed && big.kind == SetKind::Fixed) {
            for (const auto& e : m.elements) {
                if (e.setno != small.setno) continue;
                bool found = false;
                for (const auto& b : m.elements)
                    found = found || (b.setno == big.setno && services::equalTrimmedNoCase(b.name, e.name));
                if (!found) return violation(m, "C12", at + ": " + e.name + " not in " + big.name, err);
            }
        }
        // A subset whose equations compare an element's position in the
        // small set with its image's position in the big set as numbers
        // (spfactprice2's "l equals t") makes their rows vanish, and the
        // system singular, where the two agree: only fixed sets with names
        // keep every element off its own position whatever the data.
        if (ss.offPosition) {
            if (small.kind != SetKind::Fixed || big.kind != SetKind::Fixed)
                return violation(m, "C12", at + " offpos needs fixed sets", err);
            std::vector<std::string> bigNames;
            for (const auto& b : m.elements)
                if (b.setno == big.setno) bigNames.push_back(b.name);
            // Each row joins the big set's positions t and M(t): rows that
            // join positions already joined (a cycle, such as t -> 2,
            // 2 -> t) add up to zero on the big set's columns, and the
            // system is singular too.
            std::vector<std::size_t> root(bigNames.size() + 1);
            for (std::size_t k = 0; k < root.size(); ++k) root[k] = k;
            auto rootOf = [&](std::size_t k) {
                while (root[k] != k) k = root[k] = root[root[k]];
                return k;
            };
            std::size_t position = 0;
            for (const auto& e : m.elements) {
                if (e.setno != small.setno) continue;
                ++position;
                if (position <= bigNames.size() && services::equalTrimmedNoCase(bigNames[position - 1], e.name))
                    return violation(m, "C12", at + ": " + e.name + " at its own position " + std::to_string(position),
                                     err);
                std::size_t image = 0;
                for (std::size_t k = 0; k < bigNames.size() && image == 0; ++k)
                    if (services::equalTrimmedNoCase(bigNames[k], e.name)) image = k + 1;
                if (position > bigNames.size() || image == 0) continue;
                const std::size_t a = rootOf(position), b = rootOf(image);
                if (a == b) return violation(m, "C12", at + ": " + e.name + " closes a cycle of positions", err);
                root[a] = b;
            }
        }
    }
}

void validateChains(const Manifest& m, ErrMsg& err)
{
    // C13: the subsets compose one way only: no pair of sets twice, and no
    // chain leading from a set back to itself (the chain search would take
    // whichever it met first).
    const std::size_t n = m.sets.size();
    for (std::size_t a = 0; a < m.subsets.size(); ++a)
        for (std::size_t b = a + 1; b < m.subsets.size(); ++b)
            if (m.subsets[a].small == m.subsets[b].small && m.subsets[a].big == m.subsets[b].big)
                return violation(m, "C13", "subsets " + std::to_string(a + 1) + " and " + std::to_string(b + 1) +
                                               " join the same sets",
                                 err);
    // reach[s][t]: a chain leads from set s+1 to set t+1.
    std::vector<std::vector<bool>> reach(n, std::vector<bool>(n, false));
    for (const auto& ss : m.subsets)
        if (ss.small >= 1 && ss.big >= 1 && static_cast<std::size_t>(ss.small) <= n && static_cast<std::size_t>(ss.big) <= n)
            reach[static_cast<std::size_t>(ss.small - 1)][static_cast<std::size_t>(ss.big - 1)] = true;
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < n; ++i)
            if (reach[i][k])
                for (std::size_t j = 0; j < n; ++j)
                    if (reach[k][j]) reach[i][j] = true;
    for (std::size_t i = 0; i < n; ++i)
        if (reach[i][i]) return violation(m, "C13", "subsets lead from " + m.sets[i].name + " back to itself", err);
}

namespace {

// C21 levels: a variable's levels are a real coefficient over the
// variable's own sets, or a real constant declared with it.
void validateLevels(const Manifest& m, ErrMsg& err)
{
    for (const auto& v : m.variables) {
        const VariableLevels levels = variableLevels(m, v);
        if (levels.vclv > 0) {
            const CoefficientRow& c = m.coefficients[static_cast<std::size_t>(levels.vclv - 1)];
            if (c.type != "r" || c.args != v.args)
                return violation(m, "C21", "levels of " + v.name + ": " + c.name + " is not real over its sets", err);
        } else if (levels.vclv < 0) {
            int ok = 0;
            float value = 0.0f;
            ErrMsg ignore;
            services::zvchtr(levels.vclc, ok, value, ignore);
            if (ok == 0)
                return violation(m, "C21", "levels of " + v.name + ": " + levels.vclc + " is neither a coefficient nor a real",
                                 err);
        }
    }
}

}  // namespace

void validate(const Manifest& m, const Derived& d, ErrMsg& err)
{
    validateArguments(m, d, err);
    if (err.isError()) return;
    validateHead(m, d, err);
    if (err.isError()) return;
    validateStatements(m, d, err);
    if (err.isError()) return;
    validateSets(m, d, err);
    if (err.isError()) return;
    validateChains(m, err);
    if (err.isError()) return;
    validateSimulation(m, d, err);
    if (err.isError()) return;
    validateComplementarities(m, err);
    if (err.isError()) return;
    validateLevels(m, err);
}

void validateComplementarities(const Manifest& m, ErrMsg& err)
{
    if (m.complementarities.empty()) return;
    // The tables are read with the variables and equations only.
    if (!m.simulates() || !m.program.switches[1])
        return violation(m, "C20", "complementarities need equations and switch2", err);
    auto variable = [&](std::int32_t v) -> const VariableRow& { return m.variables[static_cast<std::size_t>(v - 1)]; };
    auto coefficient = [&](std::int32_t c) -> const CoefficientRow& {
        return m.coefficients[static_cast<std::size_t>(c - 1)];
    };
    // Closure start: "$del_Comp" is set exogenous, so it must be condensed.
    bool switchVariable = false;
    for (const auto& v : m.variables) switchVariable = switchVariable || (v.name == "$del_Comp" && v.status == 'c');
    if (!switchVariable) return violation(m, "C20", "no condensed variable $del_Comp", err);
    for (const auto& c : m.complementarities) {
        const std::string at = c.name;
        for (const auto& o : m.complementarities)
            if (o.cpno < c.cpno && services::equalTrimmedNoCase(o.name, c.name))
                return violation(m, "C20", at + " named twice", err);
        // The levels coefficients hold the levels of their variables, and
        // the expression's arguments are the complementarity's.
        if (coefficient(c.levels).levelsOf != c.variable || coefficient(c.expression).levelsOf != c.expressionVariable)
            return violation(m, "C20", at + ": levels coefficients not of its variables", err);
        if (coefficient(c.levels).args != coefficient(c.expression).args)
            return violation(m, "C20", at + ": variable and expression over different sets", err);
        // The variables the closure start sets must stay condensed.
        for (const std::int32_t v : {c.expressionVariable, c.dummy, c.lowerDifference, c.upperDifference})
            if (v != 0 && variable(v).status != 'c')
                return violation(m, "C20", at + ": variable " + variable(v).name + " not condensed", err);
        // Each bound the kind asks for is a coefficient or a real constant,
        // and no other bound (or its difference variable) is given.
        auto bound = [&](bool wanted, const std::string& text, std::int32_t coef, std::int32_t difference) {
            if (!wanted) return text.empty() && coef == 0 && difference == 0;
            if (coef != 0) return text.empty();
            char* end = nullptr;
            const std::string t = services::trimmed(text);
            (void)std::strtod(t.c_str(), &end);
            return !t.empty() && end == t.c_str() + t.size();
        };
        if (!bound(c.bounds != 'U', c.lowerText, c.lowerCoefficient, c.lowerDifference) ||
            !bound(c.bounds != 'L', c.upperText, c.upperCoefficient, c.upperDifference))
            return violation(m, "C20", at + ": bounds do not fit kind " + std::string(1, c.bounds), err);
    }
}

void validateSimulation(const Manifest& m, const Derived& d, ErrMsg& err)
{
    if (!m.simulates()) return;
    // The switch rules of a simulating model: switch 2 on (C4 then asks
    // for 4 and 14 on and 6, 9, 13 off).
    if (!m.program.switches[1]) return violation(m, "C4", "a model with equations needs switch2 on", err);
    // C9: every coefficient a backsolve or an update is passed is needed on
    // every pass (CSMV is derived from the submatrices, complete by
    // construction); an override may not take that away.
    for (const auto& c : m.coefficients) {
        bool passed = false;
        for (const auto& b : m.backsolves)
            for (auto a : b.arrays) passed = passed || a == c.csno;
        for (const auto& u : m.updates) passed = passed || u.coefficient == c.csno;
        if (passed && c.csnu == 'n')
            return violation(m, "C9", c.name + " is passed to a backsolve or update but CSNU n", err);
    }
    // The switch rules of a model that updates data: the updated-value
    // memory exists only with switch 3, and a run updates only when it
    // simulates (switch 5, PGDSIM).
    if (!m.updates.empty() && (!m.program.switches[2] || !m.program.switches[4]))
        return violation(m, "C4", "UPDATE statements need switch3 and switch5 on", err);
    // C15 statuses: a condensed equation owns submatrices, a backsolve
    // equation gives its "b" variable and owns none, an "e" equation owns
    // none and gives none; a variable owning a submatrix is condensed.
    for (const auto& e : m.equations) {
        bool owns = false;
        for (const auto& b : m.submatrices) owns = owns || b.equation == e.eqno;
        if (e.status == 'c' && !owns) return violation(m, "C15", "equation " + e.name + " has no submatrix", err);
        // An equation left out of the system ("e") has no rows: nothing
        // may be written for it, and it gives no variable.
        if (e.status == 'e' && owns) return violation(m, "C15", "equation " + e.name + " of status e owns submatrices", err);
        if (e.status == 'e' && e.backsolved != 0)
            return violation(m, "C15", "equation " + e.name + " of status e names a variable", err);
        if (e.status == 'b') {
            if (owns) return violation(m, "C15", "backsolve equation " + e.name + " owns submatrices", err);
            if (e.backsolved == 0)
                return violation(m, "C15", "backsolve equation " + e.name + " names no variable", err);
            const VariableRow& v = m.variables[static_cast<std::size_t>(e.backsolved - 1)];
            if (v.status != 'b')
                return violation(m, "C15", "variable " + v.name + " backsolved but not b", err);
            // D11: a backsolve equation has a row per component of the
            // variable it gives.
            if (e.args != v.args)
                return violation(m, "C15", "backsolve equation " + e.name + " is not over " + v.name + "'s sets", err);
        }
    }
    for (const auto& b : m.submatrices) {
        const VariableRow& v = m.variables[static_cast<std::size_t>(b.variable - 1)];
        if (v.status != 'c') return violation(m, "C15", "variable " + v.name + " owns a submatrix but is not c", err);
    }
    // C16 and the row order of every "sf": a description for each simple
    // submatrix and no other, its rows those of its equation in reverse
    // argument order, its arguments within the loop indices.
    for (const auto& f : m.simple) {
        const SubmatrixRow& b = m.submatrices[static_cast<std::size_t>(f.subm - 1)];
        const std::string what = "sf of submatrix " + std::to_string(f.subm);
        if (!b.simple) return violation(m, "C16", what + " is a routine's", err);
        if (f.state == "conflict") return violation(m, "C16", what + " is a conflict: " + f.note, err);
        const EquationRow& e = m.equations[static_cast<std::size_t>(b.equation - 1)];
        if (f.rowSets != simpleRowSets(e.args))
            return violation(m, "C15", what + ": rows not " + e.name + "'s in reverse order", err);
        const VariableRow& v = m.variables[static_cast<std::size_t>(b.variable - 1)];
        const auto nindex = static_cast<std::int32_t>(f.rowSets.size() + f.innerSets.size());
        auto positionsFit = [&](const std::vector<std::int32_t>& pos, std::size_t nargs) {
            if (pos.size() != nargs) return false;
            for (auto p : pos)
                if (p == 0 || p > nindex) return false;
            return true;
        };
        if (!positionsFit(f.variablePositions, v.args.size()))
            return violation(m, "C16", what + ": variable positions do not fit", err);
        const std::size_t factorArgs =
            b.arrays.empty() ? 0 : m.coefficients[static_cast<std::size_t>(b.arrays[0] - 1)].args.size();
        if ((f.kind == "cf") != !b.arrays.empty())
            return violation(m, "C16", what + ": kind cf needs exactly a factor", err);
        // A constant entry is converted by the program's own reader of
        // reals on every pass; a text it refuses stops the run there.
        if (f.kind != "cf") {
            int ok = 0;
            float value = 0.0F;
            services::zvchtr(f.constant, ok, value, err);
            if (err.isError()) return kTrace.trace();
            if (ok == 0) return violation(m, "C16", what + ": constant " + f.constant + " is no number", err);
        }
        if (!positionsFit(f.coefficientPositions, factorArgs))
            return violation(m, "C16", what + ": factor positions do not fit", err);
        // The loop has no subset maps: an argument that takes a loop index
        // runs over that index's own set, else its components are wrong
        // (or beyond the array where the sets differ in size).
        std::vector<std::int32_t> loopSets = f.rowSets;
        loopSets.insert(loopSets.end(), f.innerSets.begin(), f.innerSets.end());
        auto setsAgree = [&](const std::vector<std::int32_t>& pos, const std::vector<std::int32_t>& args) {
            for (std::size_t k = 0; k < pos.size(); ++k)
                if (pos[k] > 0 && loopSets[static_cast<std::size_t>(pos[k] - 1)] != args[k]) return false;
            return true;
        };
        // An argument fixed to an element of a fixed set stays within it.
        auto elementsWithin = [&](const std::vector<std::int32_t>& pos, const std::vector<std::int32_t>& args) {
            for (std::size_t k = 0; k < pos.size(); ++k)
                if (pos[k] < 0 && args[k] > 0) {
                    const SetRow& set = m.sets[static_cast<std::size_t>(args[k] - 1)];
                    if (set.kind == SetKind::Fixed && -pos[k] > set.size) return false;
                }
            return true;
        };
        const std::vector<std::int32_t> noFactor;
        const std::vector<std::int32_t>& factorSets =
            b.arrays.empty() ? noFactor : m.coefficients[static_cast<std::size_t>(b.arrays[0] - 1)].args;
        if (!elementsWithin(f.variablePositions, v.args) || !elementsWithin(f.coefficientPositions, factorSets))
            return violation(m, "C16", what + ": a fixed element beyond its set", err);
        if (!setsAgree(f.variablePositions, v.args))
            return violation(m, "C16", what + ": a variable argument's set differs", err);
        if (!setsAgree(f.coefficientPositions, factorSets))
            return violation(m, "C16", what + ": a factor argument's set differs", err);
        // A factor index the variable never takes adds the factor's
        // entries over that index into one entry of the matrix: never so
        // derived, so only a reviewer may accept it.
        for (auto p : f.coefficientPositions)
            if (p > 0 && std::find(f.variablePositions.begin(), f.variablePositions.end(), p) ==
                             f.variablePositions.end()) {
                if (f.state == "auto") return violation(m, "C16", what + ": factor index unused by the variable", err);
                // The reviewer says what the index does to the entries.
                if (f.note.empty())
                    return violation(m, "C16", what + ": an unused factor index, no note", err);
            }
        // A review is recorded with what it checked.
        if (f.state == "reviewed" && f.note.empty()) return violation(m, "C16", what + ": reviewed without a note", err);
    }
    for (const auto& b : m.submatrices) {
        if (!b.simple) continue;
        bool described = false;
        for (const auto& f : m.simple) described = described || f.subm == b.subm;
        if (!described) return violation(m, "C16", "simple submatrix " + std::to_string(b.subm) + " has no sf", err);
    }
    // C18: an updated coefficient has one UPDATE statement, or several in
    // consecutive rows of one routine (the later overwriting the earlier
    // where they meet), and one read, the target of its update-mode write;
    // only the last of a routine's statements has the write's followers
    // and the range check.
    for (const auto& c : m.coefficients) {
        std::int32_t updates = 0, reads = 0, routines = 0;
        for (std::size_t k = 0; k < m.updates.size(); ++k) {
            const UpdateRow& u = m.updates[k];
            if (u.coefficient != c.csno) continue;
            ++updates;
            const bool continued = updateContinues(m, k);
            routines += continued ? 0 : 1;
            if (continued && (u.rangeChecked || !u.writes.empty()))
                return violation(m, "C18", c.name + ": check or writes before its last UPDATE", err);
        }
        for (const auto& r : d.reads) reads += r.csno == c.csno ? 1 : 0;
        if (routines > 1) return violation(m, "C18", c.name + " updated " + std::to_string(updates) + " times", err);
        if (updates == 1 && reads != 1)
            return violation(m, "C18", c.name + " updated but read " + std::to_string(reads) + " times", err);
        if (c.updated && updates == 0) return violation(m, "C18", c.name + " marked updated without an UPDATE", err);
    }
    // C19: "BUDX" lists each updated coefficient exactly once, in the block
    // of a file with an updated version ("FLUS" "y": a data file, or the
    // extra-data file for a read-back), "cv" before it exactly when its
    // UPDATE is range-checked.
    const std::vector<ExtrapolationBlock> blocks = extrapolationBlocks(m, d);
    for (std::size_t k = 0; k < m.updates.size(); ++k) {
        // A routine's coefficient once, by its last statement.
        if (updateContinues(m, k)) continue;
        const UpdateRow& u = m.updates[k];
        const std::string& name = m.coefficients[static_cast<std::size_t>(u.coefficient - 1)].name;
        std::int32_t listed = 0;
        for (const auto& b : blocks)
            for (const auto& item : b.items) {
                if (d.reads[item.read].csno != u.coefficient) continue;
                ++listed;
                if (item.rangeChecked != u.rangeChecked)
                    return violation(m, "C19", name + ": cv in BUDX differs from its UPDATE", err);
            }
        if (listed == 0) return violation(m, "C19", name + " updated but read from a file that is not updated", err);
        if (listed > 1) return violation(m, "C19", name + " listed " + std::to_string(listed) + " times in BUDX", err);
    }
    // C18, I6: a read-back directly follows the first-pass formula of an
    // updated coefficient it reads back, and such a formula has one.
    for (std::size_t r = 0; r < m.statements.size(); ++r) {
        const StatementRow& s = m.statements[r];
        const int row = s.kind == StatementKind::Data ? dataRowOf(m, s) : -1;
        const bool readBack = row >= 0 && isReadBack(m.data[static_cast<std::size_t>(row)]);
        const bool guard = s.kind == StatementKind::FormulaGuard &&
                           updatedByAnUpdate(m, s.written);
        const StatementRow* next = r + 1 < m.statements.size() ? &m.statements[r + 1] : nullptr;
        const int nextRow = next != nullptr && next->kind == StatementKind::Data ? dataRowOf(m, *next) : -1;
        if (guard && (nextRow < 0 || !isReadBack(m.data[static_cast<std::size_t>(nextRow)]) ||
                      m.data[static_cast<std::size_t>(nextRow)].csno != s.written))
            return violation(m, "C18",
                             m.coefficients[static_cast<std::size_t>(s.written - 1)].name +
                                 ": no read-back after its first-pass formula",
                             err);
        if (!readBack) continue;
        const std::int32_t c = m.data[static_cast<std::size_t>(row)].csno;
        const StatementRow* before = r > 0 ? &m.statements[r - 1] : nullptr;
        if (before == nullptr || before->kind != StatementKind::FormulaGuard || before->written != c ||
            !updatedByAnUpdate(m, c))
            return violation(m, "C18",
                             m.coefficients[static_cast<std::size_t>(c - 1)].name +
                                 ": read-back not after an updated first-pass formula",
                             err);
    }
    // C18, I7: each update-mode write targets where the next subinterval
    // reads: the read's own Header Array file and header, or for a
    // read-back the extra-data file under its HDUPD.
    for (const auto& u : m.updates)
        for (const auto& read : d.reads) {
            if (read.csno != u.coefficient) continue;
            const DataRow& row = m.data[static_cast<std::size_t>(read.dataRow)];
            const tables::WriteObjectRecord w = updateModeRecordOf(m, d, read);
            const bool target = isReadBack(row)
                                    ? w.fileForm == 't' && w.file2 == 0 &&
                                          services::trimmed(w.header) == updatedHeader(row) && w.readFlag == 'n'
                                    : w.fileForm == 'h' && w.file == row.flno &&
                                          services::trimmed(w.header) == row.header;
            if (!target || w.readNumber != read.readno)
                return violation(m, "C18",
                                 m.coefficients[static_cast<std::size_t>(u.coefficient - 1)].name +
                                     ": the update-mode write misses its read's file",
                                 err);
        }
}

void validateArguments(const Manifest& m, const Derived& d, ErrMsg& err)
{
    const auto numcs = static_cast<std::int32_t>(m.coefficients.size());
    const auto numst = static_cast<std::int32_t>(m.sets.size());

    // C2
    std::size_t total = 0;
    for (std::size_t c = 0; c < d.cnin.size(); ++c) {
        if (d.cnin[c] < 0 || d.cnin[c] > 7) return violation(m, "C2", m.coefficients[c].name + " arguments", err);
        total += static_cast<std::size_t>(d.cnin[c]);
    }
    if (total != d.cstn.size()) return violation(m, "C2", "argument counts do not add up", err);
    for (auto s : d.cstn)
        if (s == 0 || s > numst) return violation(m, "C2", "argument set " + std::to_string(s), err);

    // C7
    std::int32_t last = 0;
    for (std::size_t r = 0; r < m.statements.size(); ++r) {
        if (d.igOfRow[r] == 0) continue;
        if (d.igOfRow[r] <= last)
            return violation(m, "C7", "bcbc.tsv line " + std::to_string(m.statements[r].line), err);
        last = d.igOfRow[r];
    }

    // C8
    for (std::size_t i = 0; i < d.statements.size(); ++i) {
        const auto& e = d.statements[i];
        const std::string at = "IG " + std::to_string(i + 1);
        if ((e.igtp == "rd" || e.igtp == "wr" || e.igtp == "ds") && e.csri.size() != 1)
            return violation(m, "C8", at + " needs one coefficient", err);
        if (e.igtp == "zd" && e.csri.size() > 1) return violation(m, "C8", at + " has too many entries", err);
        for (std::size_t k = 0; k < e.csri.size(); ++k) {
            const auto c = e.csri[k];
            const bool marker = k == 0 && (c == -100 || c == -1) && e.igtp == "fm";
            if (!marker && (c < 1 || c > numcs)) return violation(m, "C8", at + " entry out of range", err);
        }
    }

    // C17
    for (std::int32_t c = 1; c <= numcs; ++c) {
        bool written = false;
        std::int32_t firstUse = 0, reads = 0, readIg = 0;
        for (std::size_t i = 0; i < d.statements.size(); ++i) {
            const auto& e = d.statements[i];
            const auto ig = static_cast<std::int32_t>(i + 1);
            if (e.igtp == "rd") {
                if (e.csri[0] == c) {
                    ++reads;
                    readIg = ig;
                }
                continue;
            }
            const bool formula = e.igtp == "fm" && e.csri[0] > 0;
            if (formula && e.csri[0] == c) written = true;
            for (std::size_t k = formula ? 1 : 0; k < e.csri.size(); ++k)
                if (e.csri[k] == c && firstUse == 0) firstUse = ig;
        }
        const auto& name = m.coefficients[static_cast<std::size_t>(c - 1)].name;
        if (written || firstUse == 0) continue;
        if (reads != 1) return violation(m, "C17", name + " read " + std::to_string(reads) + " times", err);
        if (readIg > firstUse) return violation(m, "C17", name + " read after its first use", err);
        // I5: the read follows the declaration and the SETs of the arguments.
        const int readRow = d.statements[static_cast<std::size_t>(readIg - 1)].row;
        for (std::size_t r = static_cast<std::size_t>(readRow) + 1; r < m.statements.size(); ++r)
            if (m.statements[r].kind == StatementKind::DeclRun && m.statements[r].ref == name)
                return violation(m, "C17", name + " read before its declaration", err);
        for (auto a : m.coefficients[static_cast<std::size_t>(c - 1)].args)
            if (a > 0 && setStatementRow(m, m.sets[static_cast<std::size_t>(a - 1)]) > readRow)
                return violation(m, "C17", name + " read before the set " + m.sets[static_cast<std::size_t>(a - 1)].name,
                                 err);
    }

    // I11: the headers of reads and writes are unique per file.
    for (std::size_t a = 0; a < m.data.size(); ++a)
        for (std::size_t b = a + 1; b < m.data.size(); ++b)
            if (m.data[a].role != DataRole::Display && m.data[b].role != DataRole::Display &&
                m.data[a].flno == m.data[b].flno && m.data[a].header == m.data[b].header)
                return violation(m, "I11", "header " + m.data[a].header + " twice on file " +
                                               std::to_string(m.data[a].flno),
                                 err);
}

}  // namespace standin
