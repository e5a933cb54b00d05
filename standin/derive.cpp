/*
 * Turns the rows of a manifest into the numbered tables held in Derived. Statement numbers come
 * first: numberStatements fills d.statements, one entry per IG, and statementEntries and
 * transferTables then walk those entries by number. The set, coefficient and index tables are
 * built from the manifest alone. deriveAll runs the steps in the order they depend on each other
 * and stops at the first one that reports through err. extrapolationBlocks reads the finished
 * d.reads, while assignDataReads works on the manifest alone and proposes data rows for
 * coefficients that are used but get no value.
 */
#include "standin/derive.hpp"

#include <algorithm>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "standin/tokenlist.hpp"
#include "standin/tsv.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"DERIVE"};

// These kinds carry their IG in the manifest row. They are the fixed points between which
// numberStatements fits the other rows.
[[nodiscard]] bool hasKnownNumber(StatementKind k)
{
    return k == StatementKind::Formula || k == StatementKind::FormulaGuard || k == StatementKind::SetFormula ||
           k == StatementKind::Assertion;
}

// A DeclRun row keeps its place in file order but uses up no IG, so its igOfRow stays 0.
[[nodiscard]] bool takesNumber(StatementKind k) { return k != StatementKind::DeclRun; }

std::string kindLetters(const Manifest& m, const StatementRow& s)
{
    switch (s.kind) {
    case StatementKind::Set: return "st";
    case StatementKind::Subset: return "ss";
    case StatementKind::ZeroDivide: return "zd";
    case StatementKind::Restriction: return "cv";
    case StatementKind::Data: {
        const int r = dataRowOf(m, s);
        if (r < 0) return "??";
        const auto role = m.data[static_cast<std::size_t>(r)].role;
        return role == DataRole::Read ? "rd" : role == DataRole::Write ? "wr" : "ds";
    }
    case StatementKind::DeclRun: return "  ";
    default: return "fm";
    }
}

std::string where(const StatementRow& s) { return "bcbc.tsv line " + std::to_string(s.line); }

}  // namespace

// The reference is compared as text with the slot written in decimal, so "07" does not find slot
// 7. The first match wins and -1 means none.
int dataRowOf(const Manifest& m, const StatementRow& s)
{
    for (std::size_t k = 0; k < m.data.size(); ++k)
        if (std::to_string(m.data[k].slot) == s.ref) return static_cast<int>(k);
    return -1;
}

// The reference may be the coefficient's name or its number in decimal. The result 0 means not
// found, which works because coefficient numbers start at 1.
std::int32_t restrictedCoefficient(const Manifest& m, const StatementRow& s)
{
    for (const auto& c : m.coefficients)
        if (c.name == s.ref || std::to_string(c.csno) == s.ref) return c.csno;
    return 0;
}

// Works in three passes: check the known numbers, fill the gaps between them, then build one entry
// per number and give each a source line. Rows are matched to numbers purely by file order.
void numberStatements(const Manifest& m, Derived& d, ErrMsg& err)
{
    const auto& rows = m.statements;
    d.igOfRow.assign(rows.size(), 0);
    // Known numbers strictly increase in file order.
    std::int32_t last = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!hasKnownNumber(rows[k].kind)) continue;
        // As last starts at 0, a known number is at least 1. That keeps 0 free to mean "no number"
        // in igOfRow and makes the index IG - 1 valid further down.
        if (rows[k].ig <= last)
            return kTrace.fail("E-" + where(rows[k]) + ": IG " + std::to_string(rows[k].ig) + " not above " +
                                   std::to_string(last),
                               err);
        last = rows[k].ig;
        d.igOfRow[k] = rows[k].ig;
    }
    // Each run of rows without a known number between known numbers a < b.
    std::size_t k = 0;
    std::int32_t a = 0;
    while (k < rows.size()) {
        if (hasKnownNumber(rows[k].kind)) {
            a = rows[k].ig;
            ++k;
            continue;
        }
        // Counts the whole run before numbering any of it, so a gap that is too small is reported
        // with what it holds and what it needs. Between 3 and 6 there is room for 6 - 3 - 1 = 2
        // statements, and a third is an error.
        std::size_t end = k;
        std::int32_t need = 0;
        while (end < rows.size() && !hasKnownNumber(rows[end].kind)) {
            need += takesNumber(rows[end].kind) ? 1 : 0;
            ++end;
        }
        // A run at the end of the file has no upper bound, so it continues counting from the last
        // known number without a check.
        if (end < rows.size()) {
            const std::int32_t b = rows[end].ig;
            if (need > b - a - 1)
                return kTrace.fail("E-Gap " + std::to_string(a) + ".." + std::to_string(b) + " holds " +
                                       std::to_string(b - a - 1) + ", needs " + std::to_string(need) + " (" +
                                       where(rows[k]) + ")",
                                   err);
        }
        // Numbers are handed out from the low end of the gap. With a = 3, b = 7 and two rows they
        // become 4 and 5, and 6 stays without a row.
        std::int32_t next = a + 1;
        for (; k < end; ++k)
            if (takesNumber(rows[k].kind)) d.igOfRow[k] = next++;
    }
    // The table reaches the highest number in use, or numigFloor if that is larger. Numbers that
    // no row claims keep the "cd" entry with row -1, which is how statementEntries knows to skip
    // the manifest lookup.
    std::int32_t numig = m.program.numigFloor;
    for (auto ig : d.igOfRow) numig = std::max(numig, ig);
    d.statements.assign(static_cast<std::size_t>(numig), StatementEntry{"cd", 0, {}, 0, "n", -1});
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (d.igOfRow[r] == 0) continue;
        auto& e = d.statements[static_cast<std::size_t>(d.igOfRow[r] - 1)];
        e.igtp = kindLetters(m, rows[r]);
        // Stopping here is what lets statementEntries and transferTables use the result of
        // dataRowOf as an index without testing it for -1.
        if (e.igtp == "??") return kTrace.fail("E-" + where(rows[r]) + ": data slot " + rows[r].ref + " unknown", err);
        e.row = static_cast<int>(r);
        e.igln = rows[r].igLine;
        e.igps = rows[r].postsim ? "y" : "n";
    }
    // Lines: known kept; the others interpolated between the known ones.
    std::int32_t prevIg = 0, prevLine = 0;
    for (std::size_t i = 0; i < d.statements.size(); ++i) {
        if (d.statements[i].igln > 0) {
            // Known lines may repeat but not go down. Only known lines are compared, since
            // prevLine is not moved by an interpolated one.
            if (d.statements[i].igln < prevLine)
                return kTrace.fail("E-IG " + std::to_string(i + 1) + ": line " +
                                       std::to_string(d.statements[i].igln) + " below an earlier one",
                                   err);
            prevIg = static_cast<std::int32_t>(i + 1);
            prevLine = d.statements[i].igln;
            continue;
        }
        // Looks ahead for the next known line. Entries after i have not been filled in yet, so a 0
        // there still means unknown.
        std::size_t j = i + 1;
        while (j < d.statements.size() && d.statements[j].igln == 0) ++j;
        const auto ig = static_cast<std::int64_t>(i + 1);
        if (j < d.statements.size()) {
            const std::int64_t nextIg = static_cast<std::int64_t>(j + 1), nextLine = d.statements[j].igln;
            d.statements[i].igln = static_cast<std::int32_t>(
                prevLine + (nextLine - prevLine) * (ig - prevIg) / (nextIg - prevIg));
        } else {
            d.statements[i].igln = static_cast<std::int32_t>(prevLine + (ig - prevIg));
        }
        if (d.statements[i].igln < 1) d.statements[i].igln = 1;
    }
}

// Builds csri, the coefficient list of each statement, whose first place depends on the kind: the
// coefficient written, a negative marker, or the coefficient transferred. It also sets numfm and
// the running number within each type. Needs the igtp and row that numberStatements stored.
void statementEntries(const Manifest& m, Derived& d, ErrMsg& err)
{
    d.numfm = 0;
    std::vector<std::pair<std::string, std::int32_t>> counts;
    for (auto& e : d.statements) {
        e.csri.clear();
        if (e.row >= 0) {
            const auto& s = m.statements[static_cast<std::size_t>(e.row)];
            switch (s.kind) {
            case StatementKind::Formula:
            case StatementKind::FormulaGuard:
                e.csri.push_back(s.written);
                e.csri.insert(e.csri.end(), s.arrays.begin(), s.arrays.end());
                ++d.numfm;
                break;
            case StatementKind::Assertion:
                // An assertion writes no coefficient, so a marker takes the first place and the
                // arrays still begin at the second. It does not count in numfm although its
                // letters are "fm", so the highest igtn of "fm" can exceed numfm.
                e.csri.push_back(-100);
                e.csri.insert(e.csri.end(), s.arrays.begin(), s.arrays.end());
                break;
            case StatementKind::SetFormula:
                // A set formula is a formula of the model too: it has its
                // place in the formula tables.
                e.csri.push_back(-1);
                e.csri.insert(e.csri.end(), s.arrays.begin(), s.arrays.end());
                ++d.numfm;
                break;
            case StatementKind::Data:
                e.csri.push_back(m.data[static_cast<std::size_t>(dataRowOf(m, s))].csno);
                if (!s.arrays.empty())
                    return kTrace.fail("E-" + where(s) + ": a data statement passes no arrays", err);
                break;
            case StatementKind::Set: {
                const SetRow* set = nullptr;
                for (const auto& x : m.sets)
                    if (x.name == s.ref) set = &x;
                if (set == nullptr) return kTrace.fail("E-" + where(s) + ": set " + s.ref + " unknown", err);
                // Sets of these three kinds must come without arrays. For the other kinds the
                // arrays are taken as they stand, with no leading marker.
                const bool reads = !(set->kind == SetKind::Read || set->kind == SetKind::Fixed ||
                                     set->kind == SetKind::Condition);
                if (!reads && !s.arrays.empty())
                    return kTrace.fail("E-" + where(s) + ": set " + s.ref + " reads no coefficient", err);
                e.csri = s.arrays;
                break;
            }
            default:
                if (!s.arrays.empty())
                    return kTrace.fail("E-" + where(s) + ": this statement passes no arrays", err);
                break;
            }
        }
        // igtn counts within one type in IG order, so the types fm, rd, fm get 1, 1, 2. Entries
        // without a row are counted too, under "cd".
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == e.igtp; });
        if (it == counts.end()) it = counts.insert(counts.end(), {e.igtp, 0});
        e.igtn = ++it->second;
    }
}

// cstn holds the argument sets of all coefficients end to end, and cnin says how many belong to
// each. Arguments (2,5), none and (3) give cnin 2, 0, 1 and cstn 2, 5, 3, so the start of one
// coefficient's part is the sum of the counts before it.
void coefficientArguments(const Manifest& m, Derived& d)
{
    d.cnin.clear();
    d.cstn.clear();
    for (const auto& c : m.coefficients) {
        d.cnin.push_back(static_cast<std::int32_t>(c.args.size()));
        d.cstn.insert(d.cstn.end(), c.args.begin(), c.args.end());
    }
}

// Splits the "rd" and "wr" statements into two lists in IG order. Data statements of the remaining
// type, "ds", move nothing and are passed over.
void transferTables(const Manifest& m, Derived& d, ErrMsg& err)
{
    d.reads.clear();
    d.writes.clear();
    d.readnoOfRow.assign(m.statements.size(), 0);
    for (std::size_t i = 0; i < d.statements.size(); ++i) {
        const auto& e = d.statements[i];
        if (e.igtp != "rd" && e.igtp != "wr") continue;
        const auto& s = m.statements[static_cast<std::size_t>(e.row)];
        const int r = dataRowOf(m, s);
        const auto& row = m.data[static_cast<std::size_t>(r)];
        // A row with no file number is accepted only when isReadBack says it is a read-back.
        if (row.flno < 1 && !isReadBack(row))
            return kTrace.fail("E-data.tsv line " + std::to_string(row.line) + ": needs a file", err);
        DataTransfer t{static_cast<std::int32_t>(i + 1), row.csno, row.flno, row.header, row.longName, r, 0};
        if (e.igtp == "rd") {
            // Read numbers start at 1 and follow the order of d.reads, so read n is d.reads[n -
            // 1]. In readnoOfRow, 0 marks a row that is no read.
            t.readno = static_cast<std::int32_t>(d.reads.size()) + 1;
            d.reads.push_back(t);
            d.readnoOfRow[static_cast<std::size_t>(e.row)] = t.readno;
        } else {
            // readno is still 0 here, because the read of the coefficient may come later in the
            // statements; the loop below fills it in once all reads are known. If a coefficient is
            // read more than once, its last read wins.
            d.writes.push_back(t);
        }
    }
    // A write carries the number of the read of its coefficient, 0 when the
    // coefficient is never read.
    for (auto& w : d.writes)
        for (const auto& r : d.reads)
            if (r.csno == w.csno) w.readno = r.readno;
}

// Gives one 'h' block per data file in the order of m.files, then one 't' block for the
// read-backs. A file without reads still gets its empty block, and reads from files of another
// role land in none of the 'h' blocks. Items refer to d.reads by position, so transferTables must
// have run.
std::vector<ExtrapolationBlock> extrapolationBlocks(const Manifest& m, const Derived& d)
{
    auto checked = [&](std::int32_t csno) {
        for (const auto& u : m.updates)
            if (u.coefficient == csno && u.rangeChecked) return true;
        return false;
    };
    auto block = [&](std::int32_t file, char form) {
        ExtrapolationBlock b{file, form, {}};
        for (std::size_t k = 0; k < d.reads.size(); ++k) {
            const DataRow& row = m.data[static_cast<std::size_t>(d.reads[k].dataRow)];
            // File 0 is not a real file number here but selects the read-backs, whatever file
            // number their rows carry.
            if (file == 0 ? isReadBack(row) : row.flno == file) b.items.push_back({k, checked(row.csno)});
        }
        return b;
    };
    std::vector<ExtrapolationBlock> blocks;
    for (const auto& f : m.files)
        if (f.role == FileRole::Data) blocks.push_back(block(f.flno, 'h'));
    blocks.push_back(block(0, 't'));
    return blocks;
}

// Every set adds one entry to each per-set table, so these tables stay parallel and are indexed by
// the set's place in m.sets. Element names, expression codes and singletons go into shared lists
// (stel, sxpa, ssga), where a set's part is found by its address or by adding up the counts before
// it.
void setTables(const Manifest& m, Derived& d, ErrMsg& err)
{
    auto& t = d.sets;
    t = SetTables{};
    std::int32_t nextName = 1;
    for (const auto& s : m.sets) {
        std::vector<std::string> names;
        for (const auto& e : m.elements)
            if (e.setno == s.setno) names.push_back(e.name);
        const std::string at = "E-sets.tsv line " + std::to_string(s.line) + ": ";
        if (s.kind != SetKind::Fixed && !names.empty()) return kTrace.fail(at + "only a fixed set lists elements", err);
        std::int32_t elad = 0;
        const char* elst = "f";
        switch (s.kind) {
        case SetKind::Fixed:
            // The count must equal the size because nextName advances by the size while stel grows
            // by the names; otherwise later addresses would point at the wrong names.
            if (static_cast<std::int32_t>(names.size()) != s.size)
                return kTrace.fail(at + std::to_string(names.size()) + " elements, size " + std::to_string(s.size),
                                   err);
            // An empty set's room starts where the next names would: the
            // program checks that the rooms of the sets with known names
            // follow one another, empty ones included.
            elad = nextName;
            // Addresses count from 1. Fixed sets of sizes 3, 0 and 2 get 1, 4 and 4, and the next
            // one would start at 6. Sets of other kinds keep address 0.
            nextName += s.size;
            t.stel.insert(t.stel.end(), names.begin(), names.end());
            break;
        case SetKind::Read: elst = "r"; break;
        case SetKind::Condition: elst = "F"; break;
        case SetKind::Equal: elst = "="; break;
        case SetKind::Product: elst = "p"; break;
        case SetKind::Expression: {
            elst = "E";
            std::vector<std::int32_t> codes;
            std::vector<std::string> singletons;
            encodeSetExpression(m, s, codes, singletons, err);
            // encodeSetExpression reports only through err, so this test must come before its
            // half-filled lists could be added to the tables.
            if (kTrace.failed(err)) return;
            t.ntse.push_back(static_cast<std::int32_t>(codes.size()));
            t.nssg.push_back(static_cast<std::int32_t>(singletons.size()));
            t.sxpa.insert(t.sxpa.end(), codes.begin(), codes.end());
            t.ssga.insert(t.ssga.end(), singletons.begin(), singletons.end());
            break;
        }
        case SetKind::Ranked: elst = "R"; break;
        case SetKind::Intertemporal: elst = "i"; break;
        case SetKind::SizeOnly: elst = "u"; break;
        }
        if (s.kind != SetKind::Expression) {
            // The zero counts keep ntse and nssg in step with the other tables, as an expression
            // set has already added its own.
            if (!s.expr.empty()) return kTrace.fail(at + "only an expression set has an expression", err);
            t.ntse.push_back(0);
            t.nssg.push_back(0);
        }
        const bool intertemporal = s.kind == SetKind::Intertemporal;
        if (intertemporal && s.istem.empty()) return kTrace.fail(at + "an intertemporal set needs its stem", err);
        t.elst.push_back(elst);
        t.elad.push_back(elad);
        t.szub.push_back(s.size);
        t.szub0.push_back(s.size);
        t.sttp.push_back(intertemporal ? "i" : "n");
        t.stps.push_back(s.postsim ? "y" : "n");
        t.stsi.push_back(intertemporal ? s.isin : 0);
        t.stei.push_back(intertemporal ? s.iein : 0);
        t.sttm.push_back(intertemporal ? s.istem : "");
    }
}

void encodeSetExpression(const Manifest& m, const SetRow& set, std::vector<std::int32_t>& codes,
                         std::vector<std::string>& singletons, ErrMsg& err)
{
    codes.clear();
    singletons.clear();
    const std::string at = "E-sets.tsv line " + std::to_string(set.line) + ": ";
    static constexpr std::pair<std::string_view, std::int32_t> kOperators[] = {
        {"(", -1}, {")", -2}, {"u", -3}, {"i", -4}, {"+", -5}, {"-", -6}, {"\\", -7}};
    std::string_view rest = set.expr;
    while (!rest.empty()) {
        const auto blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
        // Two blanks in a row or a leading blank give an empty word, which is skipped.
        if (word.empty()) continue;
        std::int32_t code = 0;
        for (const auto& [text, value] : kOperators)
            if (word == text) code = value;
        // At least three characters means at least one between the quotes. An empty pair falls
        // through to the set lookup and ends as an error.
        if (code == 0 && word.size() >= 3 && word.front() == '\'' && word.back() == '\'') {
            const std::string name(word.substr(1, word.size() - 2));
            if (name.size() > kElementNameWidth) return kTrace.fail(at + "element " + name + " too long", err);
            singletons.push_back(name);
            // The name is added first, so the first singleton gives -20 - 1 = -21. The code thus
            // tells the name's 1-based position, and it cannot meet the operators, which stop at
            // -7.
            code = -20 - static_cast<std::int32_t>(singletons.size());
        }
        if (code == 0)
            for (const auto& o : m.sets)
                if (o.setno < set.setno && o.name == word) code = o.setno;
        // Only sets with a lower number qualify, so an expression cannot refer to itself or form a
        // circle.
        if (code == 0) return kTrace.fail(at + "\"" + std::string(word) + "\" is no earlier set", err);
        codes.push_back(code);
    }
    if (codes.empty()) return kTrace.fail(at + "an expression set needs its expression", err);
}

// Three layers, later ones winning: "n" for all, "y" where a Restriction statement names the
// coefficient, then the coefficient's own csrc unless it is blank. The order matters, since an
// explicit entry must be able to replace the "y".
void rangeChecked(const Manifest& m, Derived& d, ErrMsg& err)
{
    d.csrc.assign(m.coefficients.size(), "n");
    for (const auto& s : m.statements) {
        if (s.kind != StatementKind::Restriction) continue;
        const std::int32_t c = restrictedCoefficient(m, s);
        if (c == 0) return kTrace.fail("E-" + where(s) + ": range check of unknown coefficient " + s.ref, err);
        d.csrc[static_cast<std::size_t>(c - 1)] = "y";   // range checks test initial values (when "s")
    }
    for (const auto& c : m.coefficients)
        if (c.csrc != ' ') d.csrc[static_cast<std::size_t>(c.csno - 1)] = std::string(1, c.csrc);
}

namespace {

// I11: a header of 4 characters for a coefficient's data on a file, unique
// on that file and never beginning "XX": its name's first letters, else a
// numbered one.
std::string inventedHeader(const Manifest& m, const std::vector<DataRow>& more, std::int32_t flno,
                           const std::string& name)
{
    // Compares without regard to case and looks at both the manifest's rows and those invented so
    // far. The same header on another file is no clash.
    auto taken = [&](const std::string& h) {
        for (const auto* list : {&m.data, &more})
            for (const auto& x : *list)
                if (x.flno == flno && services::equalTrimmedNoCase(x.header, h)) return true;
        return false;
    };
    // Short names are padded, so "qo" gives "QO__". If that is taken on the file, H001, H002 and
    // so on are tried.
    std::string h = services::upperAscii(name.substr(0, 4));
    while (h.size() < 4) h += '_';
    for (int k = 1; h.starts_with("XX") || taken(h); ++k) h = "H" + std::string(k < 10 ? "00" : k < 100 ? "0" : "") + std::to_string(k);
    return h;
}

}  // namespace

// Works as a small scheduling problem: each coefficient that is used but neither written by a
// formula nor read needs a free data slot after its declaration and argument sets and before its
// first use. Read-backs take their slots first, and the needs then share out what is left.
void assignDataReads(const Manifest& m, std::vector<DataRow>& reads, ErrMsg& err)
{
    reads.clear();
    const auto& rows = m.statements;
    auto slotTaken = [&](const std::string& ref) {
        for (const auto& x : m.data)
            if (std::to_string(x.slot) == ref) return true;
        return false;
    };
    auto fileOf = [&](FileRole role) -> std::int32_t {
        for (const auto& f : m.files)
            if (f.role == role) return f.flno;
        return 0;
    };
    const bool simulating = m.program.switches[1];
    struct Need {
        std::int32_t csno;
        std::size_t release, deadline;   // the slot's row must lie strictly between
    };
    std::vector<Need> needs;
    for (const auto& c : m.coefficients) {
        bool written = false, hasRead = false;
        std::size_t firstUse = rows.size(), release = 0;
        bool released = false;
        for (const auto& x : m.data)
            if (x.csno == c.csno && x.role == DataRole::Read) hasRead = true;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& s = rows[r];
            if ((s.kind == StatementKind::Formula || s.kind == StatementKind::FormulaGuard) && s.written == c.csno)
                written = true;
            bool uses = std::find(s.arrays.begin(), s.arrays.end(), c.csno) != s.arrays.end();
            if (s.kind == StatementKind::Data) {
                const int d = dataRowOf(m, s);
                // A data statement that is not a read also needs the value to be there, so it
                // counts as a use just like a formula's arrays.
                uses = uses || (d >= 0 && m.data[static_cast<std::size_t>(d)].csno == c.csno &&
                                m.data[static_cast<std::size_t>(d)].role != DataRole::Read);
            }
            if (uses) firstUse = std::min(firstUse, r);
            const bool declares = s.kind == StatementKind::DeclRun && s.ref == c.name;
            bool defines = false;
            for (auto a : c.args)
                defines = defines || (a > 0 && s.kind == StatementKind::Set &&
                                      s.ref == m.sets[static_cast<std::size_t>(a - 1)].name);
            // The last such row counts. If the coefficient is declared in row 2, its set is
            // defined in row 4 and its first use is row 9, the slot may be in rows 5 to 8.
            if (declares || defines) {
                release = r;
                released = true;
            }
        }
        if (written || hasRead || firstUse == rows.size()) continue;
        needs.push_back({c.csno, released ? release : 0, firstUse});
        // Row 0 is a valid release, so "no release at all" needs a value of its own; the search
        // below then starts at row 0 instead of row 1.
        if (!released) needs.back().release = static_cast<std::size_t>(-1);   // before every row
    }
    // The tightest deadline chooses first and takes the earliest free slot it can. Later slots are
    // left to needs whose deadlines are no earlier, so an early choice does not block a fit that
    // was possible.
    std::stable_sort(needs.begin(), needs.end(), [](const Need& a, const Need& b) { return a.deadline < b.deadline; });
    std::vector<bool> used(rows.size(), false);
    auto slotOf = [&](const StatementRow& s) {
        long long slot = 0;
        return parseInt(s.ref, slot) ? static_cast<std::int32_t>(slot) : 0;
    };
    // I6 first: a free slot right after the first-pass formula of a
    // coefficient some UPDATE updates is that coefficient's read-back.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        const StatementRow& guard = rows[r];
        const StatementRow& next = rows[r + 1];
        if (guard.kind != StatementKind::FormulaGuard || next.kind != StatementKind::Data || slotTaken(next.ref))
            continue;
        bool updated = false;
        for (const auto& u : m.updates) updated = updated || u.coefficient == guard.written;
        if (!updated) continue;
        const auto& c = m.coefficients[static_cast<std::size_t>(guard.written - 1)];
        // Marking the slot keeps the second loop from giving it away. The coefficient itself is
        // not among the needs, because its guard formula counts as writing it.
        used[r + 1] = true;
        DataRow d;
        d.line = next.line;
        d.slot = slotOf(next);
        d.role = DataRole::Read;
        d.csno = c.csno;
        d.flno = -1;
        d.longName = c.label.substr(0, kLongNameWidth);
        d.header = inventedHeader(m, reads, -1, c.name);
        d.src = {Source::Kind::Invented, "I6"};
        reads.push_back(std::move(d));
    }
    std::string missing;
    for (const auto& n : needs) {
        const auto& c = m.coefficients[static_cast<std::size_t>(n.csno - 1)];
        std::size_t r = n.release == static_cast<std::size_t>(-1) ? 0 : n.release + 1;
        for (; r < n.deadline; ++r)
            if (!used[r] && rows[r].kind == StatementKind::Data && !slotTaken(rows[r].ref)) break;
        if (r >= n.deadline) {
            // Collects the names instead of stopping, so that one error lists every coefficient
            // left without a slot.
            missing += (missing.empty() ? "" : ", ") + c.name;
            continue;
        }
        used[r] = true;
        DataRow d;
        d.line = rows[r].line;
        d.slot = slotOf(rows[r]);
        d.role = DataRole::Read;
        d.csno = c.csno;
        // The parameters file is used only if switch 1 is on, the coefficient is not updated and
        // such a file exists; otherwise it is the first data file. fileOf gives 0 when no file has
        // the role.
        d.flno = simulating && !c.updated && fileOf(FileRole::Parameters) > 0 ? fileOf(FileRole::Parameters)
                                                                             : fileOf(FileRole::Data);
        d.longName = c.label.substr(0, kLongNameWidth);
        d.header = inventedHeader(m, reads, d.flno, c.name);
        d.src = {Source::Kind::Invented, "I5"};
        reads.push_back(std::move(d));
    }
    if (!missing.empty())
        return kTrace.fail("E-I5 " + m.model + ": no free data slot for " + missing, err);
    // The rows were made in order of deadline, with the read-backs first, so they are put back
    // into slot order for the caller.
    std::sort(reads.begin(), reads.end(), [](const DataRow& a, const DataRow& b) { return a.slot < b.slot; });
}

// Positions count from 1. The first seven are the letters i to o, then numbered names follow: 8
// gives XX01 and 17 gives XX10.
std::string indexName(std::int32_t position)
{
    constexpr std::string_view kLetters = "ijklmno";
    if (position <= static_cast<std::int32_t>(kLetters.size()))
        return std::string(1, kLetters[static_cast<std::size_t>(position - 1)]);
    const std::int32_t k = position - static_cast<std::int32_t>(kLetters.size());
    return (k < 10 ? "XX0" : "XX") + std::to_string(k);
}

// The positional names cover the coefficient with the most arguments, so the name of position k is
// at innm[k - 1]. The formulas' names must come after them to keep those places.
void indexNames(const Manifest& m, Derived& d, ErrMsg& err)
{
    std::size_t deepest = 0;
    for (const auto& c : m.coefficients) deepest = std::max(deepest, c.args.size());
    d.innm.clear();
    for (std::size_t k = 1; k <= deepest; ++k) d.innm.push_back(indexName(static_cast<std::int32_t>(k)));
    // The formulas' own index names follow, so that a token list names
    // its indices as the formula does.
    std::string fault;
    if (!formulaIndexNames(m, d.innm, fault)) return kTrace.fail("E-" + fault, err);
}

// numberStatements must be first, since the statement and transfer tables are built on its
// entries. Each step that can fail is followed by a test of err, so no step works on tables left
// incomplete; the last one leaves its error for the caller.
void deriveAll(const Manifest& m, Derived& d, ErrMsg& err)
{
    numberStatements(m, d, err);
    if (kTrace.failed(err)) return;
    statementEntries(m, d, err);
    if (kTrace.failed(err)) return;
    coefficientArguments(m, d);
    transferTables(m, d, err);
    if (kTrace.failed(err)) return;
    setTables(m, d, err);
    if (kTrace.failed(err)) return;
    rangeChecked(m, d, err);
    if (kTrace.failed(err)) return;
    indexNames(m, d, err);
}

}  // namespace standin
