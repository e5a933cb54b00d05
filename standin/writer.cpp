/*
 * Turns a checked manifest and the tables derived from it into two files: a Statement file written
 * record by record, and a table file of headed arrays. The head, the statement phase and the
 * simulation phases each append to the same unit, and a reader meets them in that order, so the
 * calls must follow it. Records are built from manifest rows by small functions shared between
 * phases, then pass through one output class that writes them and notes offset and length in a
 * record map. Token groups are written by a library routine instead, and their map entries are
 * worked out afterwards. Errors travel in the shared ErrMsg: once it is set, later writes are
 * skipped and the callers return.
 */
#include "standin/writer.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "harray/core/records.hpp"
#include "harray/splitarrays.hpp"
#include "blocks/pqbas1.hpp"
#include "sets/setexpr.hpp"
#include "tables/setexpstore.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"
#include "standin/tokenlist.hpp"

namespace standin {

using harray::detail::RecOut;
using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"AXWRITER"};

// Sizes go to the file as 32-bit integers. The cast checks nothing, so it is for counts already
// known to fit that range. Several functions below have a parameter or local named count, which
// hides this function inside their scope.
std::int32_t count(std::size_t n) { return static_cast<std::int32_t>(n); }

// The creation text of a damaged variant: another time on the same day.
constexpr std::string_view kOtherCreation = "at 00:00:01 on 20-MAY-2014";

// CSIU, "y" for a coefficient that an UPDATE statement updates.
std::string updatedByUpdate(const Manifest& m, std::int32_t csno)
{
    // One letter is returned as a string because the table of these flags takes strings; callers
    // that need a character take element 0, which exists for both results.
    for (const auto& u : m.updates)
        if (u.coefficient == csno) return "y";
    return "n";
}

// CSNU: "y" for a coefficient that every ordinary pass of a simulation
// needs: one marked updated, and every coefficient passed to a backsolve
// routine or an UPDATE statement, so that the per-pass selection never
// skips the formula that gives it.
[[nodiscard]] bool neededEveryPass(const Manifest& m, const CoefficientRow& c)
{
    if (c.updated) return true;
    for (const auto& b : m.backsolves)
        if (std::find(b.arrays.begin(), b.arrays.end(), c.csno) != b.arrays.end()) return true;
    for (const auto& u : m.updates)
        if (u.coefficient == c.csno) return true;
    return false;
}

// "a" when a statement of the model gives the coefficient values (a read,
// or a formula, backsolve or update that writes it), else "n": the extra
// statements of a Command file may write or display only a coefficient
// that has values.
std::string assignedFlag(const Manifest& m, const CoefficientRow& c)
{
    // Only the Read role counts here: a row that writes or displays the coefficient uses its
    // values and gives it none.
    for (const auto& d : m.data)
        if (d.role == DataRole::Read && d.csno == c.csno) return "a";
    for (const auto& s : m.statements)
        if (s.written == c.csno) return "a";
    for (const auto& u : m.updates)
        if (u.coefficient == c.csno) return "a";
    return "n";
}

// The subset row a subset statement names by its number.
const SubsetRow* subsetOf(const Manifest& m, const StatementRow& s)
{
    // The reference is text, so the number is turned into decimal text and compared exactly:
    // subset 3 matches "3" but not "03". With no match the result is null, which the statement
    // phase reports as an unknown subset.
    for (const auto& x : m.subsets)
        if (std::to_string(x.ssno) == s.ref) return &x;
    return nullptr;
}

// The fields every subset record has.
template <class Record>
Record subsetRecordFields(const Manifest& m, const SubsetRow& ss)
{
    // Set numbers start at 1 and the vector at 0, hence the minus one in both name lookups. Both
    // numbers must lie in 1..number of sets, since the index is not checked here.
    Record r;
    r.ssno = ss.ssno;
    r.smallSet = ss.small;
    r.bigSet = ss.big;
    r.smallName = services::padded(m.sets[static_cast<std::size_t>(ss.small - 1)].name, kSetNameWidth);
    r.bigName = services::padded(m.sets[static_cast<std::size_t>(ss.big - 1)].name, kSetNameWidth);
    r.postsim = ss.postsim ? 'y' : 'n';
    return r;
}

// Between intertemporal sets the subset is known by its index ranges.
tables::IntertemporalSubsetRecord intertemporalSubsetRecordOf(const Manifest& m, const SubsetRow& ss)
{
    auto r = subsetRecordFields<tables::IntertemporalSubsetRecord>(m, ss);
    r.elst = 'i';
    // Nothing beyond the shared fields and this letter is filled in: such a subset has no file or
    // header to name, unlike the record built by subsetRecordOf.
    return r;
}

tables::SubsetRecord subsetRecordOf(const Manifest& m, const SubsetRow& ss)
{
    auto r = subsetRecordFields<tables::SubsetRecord>(m, ss);
    r.sstp = ss.sstp;
    r.fileNo = ss.flno;
    r.header = services::padded(ss.header, kHeaderWidth);
    return r;
}

}  // namespace

// The comparison is exact. Each named variant changes one thing: version61, version63, nobenf and
// creation-axs act in writeStatementHead, creation-axt, 90cd-n and cnin in writeTableFile. A new
// variant needs its name here and a test at the place it changes, because neither writer complains
// about a name it does not know.
bool knownVariant(std::string_view v)
{
    for (std::string_view k : {"", "version61", "version63", "nobenf", "creation-axt", "creation-axs", "90cd-n", "cnin"})
        if (v == k) return true;
    return false;
}

// Builds the tables from the manifest alone, with no stored state, so the head counts and the
// table file can each call it and get the same lengths. Variables, equations and submatrices are
// taken in manifest order, and that order fixes where every slice starts.
SimulationTables simulationTables(const Manifest& m)
{
    SimulationTables t;
    // D6: per variable the coefficients its submatrices use, in increasing order.
    for (const auto& v : m.variables) {
        std::vector<std::int32_t> used;
        for (const auto& b : m.submatrices)
            if (b.variable == v.vcno) used.insert(used.end(), b.arrays.begin(), b.arrays.end());
        // Sorting has to come first, because unique drops only neighbouring duplicates.
        // Submatrices of one variable with arrays {4, 2} and {4} give 4, 2, 4, then 2, 4, 4, then
        // 2, 4, so the variable's count is 2.
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        t.ncsmvc.push_back(count(used.size()));
        t.csmvc.insert(t.csmvc.end(), used.begin(), used.end());
    }
    // D14: per equation, per submatrix (variable, occurrences, start in
    // VOIN), then per occurrence and variable argument its index number and
    // set: the equation's first argument of the same set not yet taken,
    // else a new inner index numbered after the equation's arguments.
    for (const auto& e : m.equations) {
        for (const auto& b : m.submatrices) {
            if (b.equation != e.eqno) continue;
            const VariableRow& v = m.variables[static_cast<std::size_t>(b.variable - 1)];
            // The start is counted from 1 and must be taken before this submatrix adds its
            // arguments to VOIN. With five entries already there the start is 6. A variable
            // without arguments adds none, so the next submatrix gets the same start.
            t.eoin.insert(t.eoin.end(), {v.vcno, 1, count(t.voin.size()) + 1});
            // Both the marks and the inner counter start afresh for each submatrix, so an equation
            // argument used by one submatrix is free again for the next, and inner numbers restart
            // after the equation's arguments.
            std::vector<bool> taken(e.args.size(), false);
            std::int32_t inner = count(e.args.size());
            // For equation arguments over sets 3, 3 and a variable over sets 3, 5, 3: the first 3
            // takes index 1, set 5 has no match and becomes inner index 3, the second 3 finds
            // argument 1 taken and gets index 2. VOIN receives 1, 3, 2 and VOSI 3, 5, 3.
            for (const std::int32_t set : v.args) {
                std::int32_t index = 0;
                for (std::size_t k = 0; k < e.args.size() && index == 0; ++k)
                    if (!taken[k] && e.args[k] == set) {
                        taken[k] = true;
                        index = count(k) + 1;
                    }
                // Index 0 stands for no match, which works because real positions start at 1. VOIN
                // and VOSI grow together, one entry each per variable argument, and must stay the
                // same length.
                t.voin.push_back(index != 0 ? index : ++inner);
                t.vosi.push_back(set);
            }
        }
    }
    return t;
}

// Counts are taken from the rows and derived tables, so they agree with the arrays written later
// from the same data. The simulation tables are built here only for their lengths.
HeadCounts headCounts(const Manifest& m, const Derived& d)
{
    HeadCounts h;
    std::int32_t entries = 0, displays = 0, assertions = 0;
    for (const auto& e : d.statements) {
        entries += count(e.csri.size());
        if (e.igtp == "ds") ++displays;
        // A negative row marks a statement with no manifest row behind it; the test must come
        // first, as the row is then used as an index.
        if (e.row >= 0 && m.statements[static_cast<std::size_t>(e.row)].kind == StatementKind::Assertion) ++assertions;
    }
    // The third number is a placeholder until the simulation tables exist further down, where it
    // becomes the length of CSMV.
    h.statements = {count(d.statements.size()), entries, 0};
    h.numfm = d.numfm;
    h.numin = count(d.innm.size());
    std::int32_t nvcstn = 0, neqstn = 0;
    for (const auto& v : m.variables) {
        nvcstn += count(v.args.size());
        // Status c adds to all four numbers, status b only to the last two. A c variable with two
        // arguments, a b with one and an s with one give 1, 2, 2, 3, while nvcstn counts the
        // arguments of the three together, 4.
        if (v.status == 'c') {
            h.benf[0] += 1;
            h.benf[1] += count(v.args.size());
        }
        // Variables with results: condensed and backsolved ones; "B" is
        // substituted out like "s".
        if (v.status == 'c' || v.status == 'b') {
            h.benf[2] += 1;
            h.benf[3] += count(v.args.size());
        }
    }
    for (const auto& e : m.equations) neqstn += count(e.args.size());
    const SimulationTables sim = simulationTables(m);
    h.statements[2] = count(sim.csmvc.size());
    h.occurrences = {count(sim.eoin.size()), count(sim.voin.size())};
    // The head writer sends these out as a plain run of integers, so a count is known only by its
    // place. The constant 0 before the complementarities holds the fourteenth place; leaving it
    // out would shift the last count.
    h.counts = {count(m.coefficients.size()), count(m.variables.size()), count(m.equations.size()),
                count(m.files.size()), count(m.sets.size()), count(m.subsets.size()),
                count(d.reads.size()), count(d.writes.size()), displays, nvcstn, neqstn, count(d.cstn.size()),
                assertions, 0, count(m.complementarities.size())};
    return h;
}

namespace {

// Writes records on the Statement file and lists each in the map.
class StatementOut {
public:
    // The map and the error state are held by reference and belong to the caller, so both must
    // outlive the object. Token groups are added to the same map from outside the class, which
    // keeps the map in file order.
    StatementOut(int unit, RecordMap& map, ErrMsg& err) : unit_(unit), map_(map), err_(err) {}

    // Where the next record of the file starts.
    std::int64_t position() const
    {
        // A unit with no file behind it gives offset 0 rather than an error; the write that
        // follows is the step that reports failure.
        const services::RecordFile* f = services::unitFile(unit_);
        return f == nullptr ? 0 : f->position();
    }
    // Tags, typed records and plain records end up here. An earlier error stops the write at once,
    // which lets callers chain calls and look at the result once. The offset is read before
    // writing, since the write moves the position, and the map entry is added only after success,
    // so the map lists no record that failed.
    [[nodiscard]] bool body(std::span<const std::byte> b, const MapEntry& entry)
    {
        if (err_.isError()) return false;
        MapEntry e = entry;
        e.offset = position();
        e.length = static_cast<std::int64_t>(b.size());
        if (!harray::detail::writeRec(unit_, b, err_)) return false;
        map_.push_back(std::move(e));
        return true;
    }
    [[nodiscard]] bool tag(std::string_view name, std::string_view phase)
    {
        // The name is written as four characters with no leading blanks, unlike the data records
        // of the head. The entry's driver and ordinal stay at their defaults, because a tag
        // belongs to a phase and not to a statement.
        RecOut t;
        t.text(name, 4);
        MapEntry e;
        e.phase = phase;
        e.kind = "tag";
        e.what = name;
        return body(t.body(), e);
    }
    // The encoding is chosen by the record's type through encodeRecord, so a new kind of record
    // needs an encoder there and no change here.
    template <class Record>
    [[nodiscard]] bool record(const Record& r, const MapEntry& entry)
    {
        return body(tables::encodeRecord(r), entry);
    }
    // Writes the two-letter record that announces what follows. It gets its own map entry with the
    // same description as its successor, so one typed object shows up as two lines in the map.
    // Callers must write the type first and then the object.
    [[nodiscard]] bool type(std::string_view letters, const MapEntry& entry)
    {
        tables::TypeRecord t;
        t.type = services::padded(letters, 2);
        return record(t, entry);
    }

private:
    int unit_;
    RecordMap& map_;
    ErrMsg& err_;
};

std::string blankPadded(std::string_view s, std::size_t n) { return services::padded(s, n); }

}  // namespace

// Column titles and row values are matched only by their order, so a new field has to be added in
// the same place in both. Rows come out in the order the records were written; an empty map gives
// the title line alone.
std::string recordMapText(const RecordMap& map)
{
    std::string out = "offset\tlength\tphase\tdriver\tordinal\tkind\twhat\tleft\n";
    for (const auto& e : map)
        out += std::to_string(e.offset) + "\t" + std::to_string(e.length) + "\t" + e.phase + "\t" + e.driver + "\t" +
               std::to_string(e.ordinal) + "\t" + e.kind + "\t" + e.what + "\t" + std::to_string(e.left) + "\n";
    return out;
}

// The records are built first and then written in one chain, so a failed write ends the head at
// that point. Variants alter the version number, drop one tag or replace the creation text; the
// rest of the head is the same for each of them.
void writeStatementHead(int unit, const Manifest& m, const Derived& d, std::string_view variant, RecordMap& map,
                        ErrMsg& err)
{
    const HeadCounts h = headCounts(m, d);
    StatementOut out(unit, map, err);
    MapEntry head;
    head.phase = "head";
    head.kind = "head";
    // Each data record of the head starts with four blanks, so the builders below begin from this
    // and append their values.
    auto data = [] {
        RecOut r;
        r.text("    ", 4);
        return r;
    };
    std::int32_t number = 0;
    // Numbers the data records for the map as they are written, 1 to 12; tags are not counted.
    // Under nobenf only the tag goes missing: its data record is still written and is still number
    // 2.
    auto put = [&](const RecOut& r) {
        MapEntry e = head;
        e.what = std::to_string(++number);
        return out.body(r.body(), e);
    };
    RecOut r1 = data(), r2 = data(), r3 = data(), r4 = data(), r5 = data(), r6 = data(), r7 = data();
    // The two version variants replace the ordinary 62 by 61 or 63, and nothing else in the head
    // depends on the number.
    r1.i32(variant == "version61" ? 61 : variant == "version63" ? 63 : 62);
    r2.i32s(h.benf.data(), h.benf.size());
    r3.i32s(h.statements.data(), h.statements.size());
    r4.i32(h.numin);
    r5.i32(h.numfm);
    r6.i32s(h.occurrences.data(), h.occurrences.size());
    for (int k = 0; k < 8; ++k) r7.i32(100);
    RecOut r8 = data(), r9 = data(), r10 = data(), r11 = data(), r12 = data();
    for (bool b : m.program.switches) r8.i32(b ? 1 : 0);
    r9.i32s(h.counts.data(), h.counts.size());
    r10.i32s(m.program.counts.data(), m.program.counts.size());
    r11.text(m.program.name + ".inf", 512);
    // Under creation-axs this text differs from the one writeTableFile stores, which still comes
    // from the manifest, so the two files no longer carry the same creation text. The creation-axt
    // variant does it from the other side.
    r12.text(variant == "creation-axs" ? kOtherCreation : std::string_view(m.program.creation), 40);
    // The chain fixes the order of the file: each operand is evaluated only after the one before
    // it succeeded. Moving an operand moves the record, and also changes the number that put gives
    // it in the map.
    const bool ok = out.tag("XSVN", "head") && put(r1) && (variant == "nobenf" || out.tag("BENF", "head")) &&
                    put(r2) && put(r3) && put(r4) && put(r5) && put(r6) && out.tag("HSEN", "head") && put(r7) &&
                    out.tag("BPNF", "head") && put(r8) && put(r9) && put(r10) && put(r11) && put(r12);
    if (!ok) kTrace.trace();
}

// The index k counts from 0 and selects the same set in the manifest and in the derived columns,
// which run parallel to it. Fields common to the kinds are set first, then the switch adds or
// replaces what the kind needs; the others keep the record's defaults.
tables::SetRecord setRecordOf(const Manifest& m, const Derived& d, std::size_t k)
{
    const SetRow& s = m.sets[k];
    tables::SetRecord r;
    r.n1 = s.setno;
    r.name = blankPadded(s.name, kSetNameWidth);
    r.szub0 = d.sets.szub0[k];
    r.type = d.sets.sttp[k][0];
    // Starting value for the kinds that leave it alone; a set read from a file replaces it by e
    // and a size-only set by c.
    r.szst = 'f';
    r.elst = d.sets.elst[k][0];
    r.postsim = s.postsim ? 'y' : 'n';
    switch (s.kind) {
    case SetKind::Read:
        r.szst = 'e';
        r.elfn = setNamesFile(m, s);
        r.elhd = setHeader(s);
        break;
    case SetKind::Condition:
        r.setcnd = 1;
        r.opset1 = s.opset1;
        r.opset2 = s.opset2;
        break;
    case SetKind::Equal:
        r.iscomp = '=';
        r.opset1 = s.opset1;
        break;
    case SetKind::Product:
        r.iscomp = 'p';
        r.opset1 = s.opset1;
        r.opset2 = s.opset2;
        break;
    // The operands of an expression do not fit this record; they are written to the table file by
    // writeSetExpressions.
    case SetKind::Expression: r.iscomp = 'e'; break;
    case SetKind::Ranked:
        r.iscomp = 'r';
        r.isin = s.isin;
        r.iein = s.iein;
        r.istem = blankPadded(s.istem, 6);
        break;
    // Takes the same three fields as a ranked set but leaves iscomp at its default, which is what
    // tells the two apart in the record.
    case SetKind::Intertemporal:
        r.isin = s.isin;
        r.iein = s.iein;
        r.istem = blankPadded(s.istem, 6);
        break;
    case SetKind::SizeOnly:
        r.szst = 'c';
        r.szcn = s.szcn;
        break;
    case SetKind::Fixed: break;
    }
    return r;
}

// Describes one data row as an object record. The statement phase, the update-mode writes and the
// extrapolation data start from it, and the latter two then change header or long-name fields, so
// a change here reaches three places in the file. The derived tables are not used; the read number
// comes from the caller.
tables::WriteObjectRecord argumentRecordOf(const Manifest& m, const Derived&, const DataRow& row, std::int32_t readno)
{
    const CoefficientRow& c = m.coefficients[static_cast<std::size_t>(row.csno - 1)];
    tables::WriteObjectRecord r;
    r.objectKind = row.actp;
    r.object = row.csno;
    r.nargs = static_cast<std::int32_t>(c.args.size());
    r.sets = c.args;
    // A display has no data file, so its file is 0 and its form blank. Other rows start as form h,
    // which a read-back replaces below.
    r.file = row.role == DataRole::Display ? 0 : row.flno;
    r.file2 = row.nwflno;
    r.fileForm = row.role == DataRole::Display ? ' ' : 'h';
    r.header = blankPadded(row.header, kHeaderWidth);
    r.header2 = blankPadded(row.hdupd, kHeaderWidth);
    // Only a write announces a long name here. The statement phase copies this length into the
    // long-name record that follows, so the two agree; the extrapolation data set their own
    // length.
    r.longNameLength = row.role == DataRole::Write ? static_cast<std::int32_t>(row.longName.size()) : 0;
    r.objectType = c.type[0];
    r.csow = 0;
    r.name = blankPadded(c.name, 15);
    r.updateMode = 0;
    r.readFlag = row.prelimrd;
    r.textOrder = "row";
    r.separator = ',';
    r.readNumber = readno;
    r.csiufm = updatedByUpdate(m, row.csno)[0];
    r.label = blankPadded(row.descr, kLabelWidth);
    r.postsim = ' ';   // spare
    r.variableWrite = 0;
    r.headerExists = row.ifhdex;
    // Has to come after the general fields, since it overwrites five of them. The field header
    // keeps the row's own header; callers that need the place where the values are stored copy
    // header2 into it.
    if (isReadBack(row)) {
        // I6: a text read that no pass of the first subinterval carries
        // out; later subintervals find the values on the extra-data file
        // (NWFLNO 0) under HDUPD.
        r.fileForm = 't';
        r.file = -1;
        r.file2 = 0;
        r.header2 = blankPadded(updatedHeader(row), kHeaderWidth);
        r.readFlag = 'n';
    }
    return r;
}

tables::WriteObjectRecord updateModeRecordOf(const Manifest& m, const Derived& d, const DataTransfer& read)
{
    // The read carries the index of its manifest row, counted from 0, so the record is built from
    // the same row as the read statement and the two describe the same object.
    const DataRow& row = m.data[static_cast<std::size_t>(read.dataRow)];
    // I7: data read from a Header Array file are written back to their
    // own file and header; a read-back's data go to the extra-data file
    // under the header the read-back finds them at, and are left out of
    // the last pass unless the run saves formula-initial data.
    tables::WriteObjectRecord r = argumentRecordOf(m, d, row, read.readno);
    r.updateMode = 1;
    r.longNameLength = 0;   // the long name is the read's
    // For a read-back header2 already holds the updated header, put there by argumentRecordOf, so
    // the copy must follow that call. Other rows keep the header they were read under.
    if (isReadBack(row)) r.header = r.header2;
    return r;
}

// Works in two passes over the tokens with the same routine: the first, with its counting argument
// true, adds up the records each token takes; the second fills them in. On success count is the
// number of records filled; after an error it must not be used.
void tokenRecords(const std::vector<TokenSpec>& tokens, statements::TokenRecords& records, std::int32_t& count,
                  ErrMsg& err)
{
    count = 0;
    // Counted first, so that the records are allocated once.
    std::int64_t room = 0;
    for (const auto& t : tokens) {
        std::int32_t n = 0;
        statements::qbttk0(0, 0, "MMREC", records, 1, t.tktp, t.tkint, t.text, n, true, err);
        if (kTrace.failed(err)) return;
        room += n;
    }
    // The sum is kept in 64 bits so that this test sees a total beyond the 32-bit range instead of
    // a wrapped one. An empty token list gives 0 and is refused here, before anything is
    // allocated.
    if (room < 1 || room > INT32_MAX) return kTrace.internal("E-Token list without records", err);
    if (!records.allocate({room}, services::blanks(4))) return kTrace.noMemory(err);
    for (const auto& t : tokens) {
        std::int32_t n = 0;
        // Each token starts at the record after the last one filled, counted from 1. Tokens taking
        // 1, 3 and 2 records need room 6 and start at records 1, 2 and 5.
        statements::qbttk0(0, static_cast<std::int32_t>(room), "MMREC", records, count + 1, t.tktp, t.tkint, t.text,
                           n, false, err);
        if (kTrace.failed(err)) return;
        count += n;
    }
}

void statementTokens(const Manifest& m, const Derived& d, const StatementRow& s, statements::TokenRecords& records,
                     std::int32_t& count, ErrMsg& err)
{
    std::vector<TokenSpec> tokens;
    std::string fault;
    // The list builder explains a failure in fault, which becomes the error text. No records are
    // made then, so callers must look at err before using records or count.
    if (!statementTokenList(m, d.innm, s, tokens, fault)) return kTrace.fail("E-" + fault, err);
    tokenRecords(tokens, records, count, err);
}

// Differs from statementTokens in that building the list reports no fault; what can fail is
// turning it into records.
void routineTokens(const Manifest& m, const StatementRow& s, statements::TokenRecords& records, std::int32_t& count,
                   ErrMsg& err)
{
    std::vector<TokenSpec> tokens;
    routineTokenList(m, s, tokens);
    tokenRecords(tokens, records, count, err);
}

// The library routine splits a long group into several file records by itself, so the map entries
// cannot be made one write at a time. They are computed from the position before and after, which
// needs this group to be the only thing written in between.
void writeTokenGroup(int unit, const statements::TokenRecords& records, std::int32_t count, MapEntry entry,
                     RecordMap& map, ErrMsg& err)
{
    const services::RecordFile* f = services::unitFile(unit);
    if (f == nullptr || count < 1) return kTrace.internal("E-Token group without records", err);
    if (count > records.size()) return kTrace.internal("E-Token group longer than its records", err);
    const std::int64_t before = f->position();
    // Records of 4 characters: the label, the records left, the total and
    // the count take 16 bytes, so a record limit of 4 + 4 x 7499 bytes
    // gives 7499 tokens a record.
    constexpr std::int32_t kRecordLimit = 4 + 4 * kTokensPerRecord;
    // Passing the limit built from kTokensPerRecord keeps the split in step with the arithmetic
    // below. If the two differed, the file would still be written but the map would list wrong
    // offsets and lengths.
    harray::wr1c1b(unit, std::span<const std::string>(records.data(), static_cast<std::size_t>(count)), 4, 1, count,
                   kRecordLimit, "    ", err);
    if (kTrace.failed(err)) return;
    // Each record of the group in the map: bodies of 16 + 4 m bytes, the
    // framing the same for every record.
    const std::int32_t n = (count - 1) / kTokensPerRecord + 1;
    const std::int64_t bodies = 16LL * n + 4LL * count;
    // For 10000 tokens there are 2 records and 16 x 2 + 4 x 10000 = 40032 body bytes; what the
    // position moved beyond that, halved, is the framing of one record. The first record then has
    // 7499 tokens and length 30012, the second 2501 tokens and length 10020.
    const std::int64_t framing = (f->position() - before - bodies) / n;
    std::int64_t offset = before;
    std::int32_t remaining = count;
    // Counts down because each record carries the number of records left including itself: a group
    // of two is listed with 2, then 1.
    for (std::int32_t left = n; left >= 1; --left) {
        const std::int32_t inRecord = std::min(remaining, kTokensPerRecord);
        MapEntry e = entry;
        e.offset = offset;
        e.length = 16 + 4LL * inRecord;
        e.left = left;
        offset += e.length + framing;
        remaining -= inRecord;
        map.push_back(e);
    }
}

// Goes through the manifest rows in file order and writes what the kind of statement needs. The
// lookups by name or number come before the first record of a statement, so an unknown set or
// subset leaves no half-written statement behind.
void writeStatementRecords(int unit, const Manifest& m, const Derived& d, RecordMap& map, ErrMsg& err)
{
    StatementOut out(unit, map, err);
    if (!out.tag("BCBC", "BCBC")) return kTrace.trace();
    for (std::size_t r = 0; r < m.statements.size(); ++r) {
        const StatementRow& s = m.statements[r];
        // Statement numbers start at 1 and 0 means the row has none, so the test below must come
        // before the number is used as an index.
        const std::int32_t ig = d.igOfRow[r];
        if (ig == 0 || s.kind == StatementKind::ZeroDivide) continue;   // declarations, zero-divide defaults
        MapEntry e;
        e.phase = "BCBC";
        e.driver = s.driver;
        e.ordinal = s.ordinal;
        e.kind = d.statements[static_cast<std::size_t>(ig - 1)].igtp;
        e.what = std::to_string(ig);
        bool ok = true;
        switch (s.kind) {
        case StatementKind::Set: {
            std::size_t k = 0;
            while (k < m.sets.size() && m.sets[k].name != s.ref) ++k;
            if (k == m.sets.size()) return kTrace.fail("E-bcbc.tsv line " + std::to_string(s.line) + ": set unknown", err);
            ok = out.type("st", e) && out.record(setRecordOf(m, d, k), e);
            break;
        }
        case StatementKind::Subset: {
            const SubsetRow* ss = subsetOf(m, s);
            if (ss == nullptr) return kTrace.fail("E-bcbc.tsv line " + std::to_string(s.line) + ": subset unknown", err);
            // The small set alone decides which of the two record forms is written; both follow
            // the same type letters ss.
            const bool intertemporal = m.sets[static_cast<std::size_t>(ss->small - 1)].kind == SetKind::Intertemporal;
            ok = out.type("ss", e) && (intertemporal ? out.record(intertemporalSubsetRecordOf(m, *ss), e)
                                                     : out.record(subsetRecordOf(m, *ss), e));
            break;
        }
        case StatementKind::Data: {
            const DataRow& row = m.data[static_cast<std::size_t>(dataRowOf(m, s))];
            tables::WriteKindRecord head;
            head.kind = e.kind;
            head.statement = ig;
            std::int32_t readno = 0;
            // The number is looked up in both transfer tables by statement number. A statement
            // found in neither keeps 0.
            for (const auto* table : {&d.reads, &d.writes})
                for (const auto& t : *table)
                    if (t.ig == ig) readno = t.readno;
            const tables::WriteObjectRecord arg = argumentRecordOf(m, d, row, readno);
            // A set mapping is written with its own head: the reader takes
            // the sets it maps between before the object.
            const CoefficientRow& coef = m.coefficients[static_cast<std::size_t>(row.csno - 1)];
            const bool mapping = row.role == DataRole::Write && coef.mapFrom > 0;
            // Only the head in the file changes to wm; the map entry keeps the derived statement
            // kind.
            if (mapping) head.kind = "wm";
            ok = out.record(head, e);
            if (ok && mapping) {
                tables::WriteMappingRecord map;
                map.form = row.mapForm;
                map.coefficient = row.csno;
                map.name = blankPadded(coef.name, 12);
                map.domain = coef.mapFrom;
                map.codomain = coef.mapTo;
                map.longNameLength = arg.longNameLength;
                ok = out.record(map, e);
            }
            // The order is head, mapping if there is one, object, long name for a write, then the
            // index record. Each step is tried only if the one before succeeded.
            ok = ok && out.record(arg, e);
            // Written for a write even when the long name is empty: the length is then 0, but the
            // record is still there.
            if (ok && row.role == DataRole::Write) {
                tables::LongNameRecord name;
                name.length = arg.longNameLength;
                name.text = row.longName;
                ok = out.record(name, e);
            }
            // Kind s has no index record. For the others the record is written, and its maps flag
            // is true for capital S only, so the case of the letter matters.
            if (ok && row.actp != 's') {
                tables::WriteIndexRecord index;
                index.maps = row.actp == 'S';
                index.nargs = arg.nargs;
                index.elements = row.ieint;
                index.smallSets = row.stmset;
                index.mapCounts = row.nssmap;
                index.totalMaps = static_cast<std::int32_t>(row.maps.size());
                index.chains = row.maps;
                ok = out.record(index, e);
            }
            break;
        }
        case StatementKind::Restriction: {
            const std::int32_t c = restrictedCoefficient(m, s);
            const CoefficientRow& coef = m.coefficients[static_cast<std::size_t>(c - 1)];
            tables::RangeRestrictionRecord rec;
            // The letter s marks a restriction stated by a statement; the update phase writes the
            // same record with u for values checked after an update. Both ask for at least 0.0.
            rec.when = 's';
            rec.relation = "GE";
            rec.bound = blankPadded("0.0", 20);
            rec.coefficient = c;
            rec.nargs = static_cast<std::int32_t>(coef.args.size());
            rec.sets = coef.args;
            rec.name = blankPadded(coef.name, kCoefficientNameWidth);
            rec.exempt = 0;
            ok = out.type("cv", e) && out.record(rec, e);
            break;
        }
        // The remaining kinds go out as a token group. The group is written past the output class
        // but to the same unit and map, so the entries stay in order; the map kind becomes tk in
        // place of the statement's own.
        default: {
            statements::TokenRecords records;
            std::int32_t count = 0;
            statementTokens(m, d, s, records, count, err);
            if (kTrace.failed(err)) return;
            e.kind = "tk";
            writeTokenGroup(unit, records, count, e, map, err);
            ok = !err.isError();
            break;
        }
        }
        if (!ok) return kTrace.trace();
    }
}

std::vector<std::int32_t> simpleRowSets(const std::vector<std::int32_t>& equationArgs)
{
    // Row sets are the equation's argument sets from last to first: 2, 5, 7 becomes 7, 5, 2. An
    // equation without arguments gives an empty list.
    return {equationArgs.rbegin(), equationArgs.rend()};
}

// Submatrix and variable numbers count from 1, hence the minus one. The row sets come from the
// manifest row as they stand and must already be in reverse argument order, as simpleRowSets gives
// them.
tables::SimpleSubmatrixRecord simpleSubmatrixRecordOf(const Manifest& m, const SimpleRow& f)
{
    const SubmatrixRow& b = m.submatrices[static_cast<std::size_t>(f.subm - 1)];
    const VariableRow& v = m.variables[static_cast<std::size_t>(b.variable - 1)];
    tables::SimpleSubmatrixRecord r;
    r.sign = f.sign;
    r.kind = f.kind;
    // The length is that of the text before padding, so the reader can tell the constant from the
    // blanks that fill the field to 20.
    r.constantLength = count(f.constant.size());
    r.constant = blankPadded(f.constant, 20);
    r.nrow = count(f.rowSets.size());
    r.ninner = count(f.innerSets.size());
    // The index list is the row sets followed by the inner sets, and nindex is its length. Row
    // sets 7, 5 and inner set 3 give nrow 2, ninner 1, nindex 3 and the list 7, 5, 3; the order of
    // the two insertions must match that split.
    r.nindex = r.nrow + r.ninner;
    r.indexSets = f.rowSets;
    r.indexSets.insert(r.indexSets.end(), f.innerSets.begin(), f.innerSets.end());
    r.variable = v.vcno;
    r.variableName = blankPadded(v.name, kVariableNameWidth);
    r.nv = count(v.args.size());
    r.variablePositions = f.variablePositions;
    r.variableSets = v.args;
    // A submatrix that is only a constant has no array, and the coefficient fields then keep the
    // record's defaults. Otherwise the first array is the coefficient described.
    if (!b.arrays.empty()) {
        const CoefficientRow& c = m.coefficients[static_cast<std::size_t>(b.arrays[0] - 1)];
        r.nc = count(c.args.size());
        r.coefficientPositions = f.coefficientPositions;
        r.coefficientSets = c.args;
    }
    return r;
}

namespace {

// The token group of a routine (a submatrix, a backsolve: the arrays it is
// passed, from ":=") or of an UPDATE statement (its coefficient := its
// coefficient), with its map entry.
void writeRoutineGroup(int unit, const Manifest& m, StatementKind kind, std::int32_t written,
                       const std::vector<std::int32_t>& arrays, const MapEntry& e, RecordMap& map, ErrMsg& err)
{
    // Builds a statement row that is not in the manifest, so that routines and UPDATE statements
    // go through the same token code as ordinary statements. Only kind, written coefficient and
    // arrays are filled in.
    StatementRow row;
    row.kind = kind;
    row.written = written;
    row.arrays = arrays;
    statements::TokenRecords records;
    std::int32_t n = 0;
    routineTokens(m, row, records, n, err);
    if (kTrace.failed(err)) return;
    // Works on a copy, so the caller's entry keeps its own kind for the records that follow.
    MapEntry tk = e;
    tk.kind = "tk";
    writeTokenGroup(unit, records, n, tk, map, err);
}

// The read of a coefficient, or null.
const DataTransfer* readOf(const Derived& d, std::int32_t csno)
{
    // Takes the first read of the coefficient in table order; callers must deal with null, which
    // means that no statement reads it.
    for (const auto& r : d.reads)
        if (r.csno == csno) return &r;
    return nullptr;
}

}  // namespace

// Appends four phases, BEQS, BBSL, BUPD and BUDX, each opened by its tag even when it has no
// entries. For a model that does not simulate it writes nothing, not even the tags.
void writeSimulationPhases(int unit, const Manifest& m, const Derived& d, RecordMap& map, ErrMsg& err)
{
    if (!m.simulates()) return;
    StatementOut out(unit, map, err);

    // Equations: per submatrix a token group, or "sf" and its description.
    if (!out.tag("BEQS", "BEQS")) return kTrace.trace();
    for (const auto& b : m.submatrices) {
        MapEntry e;
        e.phase = "BEQS";
        e.driver = b.driver;
        e.ordinal = b.subm;
        e.what = std::to_string(b.subm);
        if (!b.simple) {
            writeRoutineGroup(unit, m, StatementKind::Assertion, 0, b.arrays, e, map, err);
            if (kTrace.failed(err)) return;
            continue;
        }
        // The description is looked up before the type record is written, so a missing row ends in
        // an error and not in an sf with nothing behind it.
        const SimpleRow* f = nullptr;
        for (const auto& x : m.simple)
            if (x.subm == b.subm) f = &x;
        if (f == nullptr)
            return kTrace.fail("E-beqs.tsv line " + std::to_string(b.line) + ": simple without its sf row", err);
        e.kind = "sf";
        if (!out.type("sf", e) || !out.record(simpleSubmatrixRecordOf(m, *f), e)) return kTrace.trace();
    }

    // Backsolves: a token group per routine.
    if (!out.tag("BBSL", "BBSL")) return kTrace.trace();
    // The map ordinal counts routines within the phase; it is set back to 0 for the updates.
    // Submatrices use their own number instead.
    std::int32_t ordinal = 0;
    for (const auto& b : m.backsolves) {
        MapEntry e;
        e.phase = "BBSL";
        e.driver = b.driver;
        e.ordinal = ++ordinal;
        e.what = b.tag;
        writeRoutineGroup(unit, m, StatementKind::Assertion, 0, b.arrays, e, map, err);
        if (kTrace.failed(err)) return;
    }

    // Updates: per UPDATE statement its token group, its update-mode
    // write (carrying the statement's number) and, where the driver tests
    // the updated values, "cv" and the restriction.  A routine with two
    // statements of one coefficient has both groups, then the write (and
    // the check) of the last.
    if (!out.tag("BUPD", "BUPD")) return kTrace.trace();
    ordinal = 0;
    for (std::size_t k0 = 0; k0 < m.updates.size(); ++k0) {
        const UpdateRow& u = m.updates[k0];
        MapEntry e;
        e.phase = "BUPD";
        e.driver = u.driver;
        e.ordinal = ++ordinal;
        e.what = std::to_string(u.ig);
        writeRoutineGroup(unit, m, StatementKind::Formula, u.coefficient, {u.coefficient}, e, map, err);
        if (kTrace.failed(err)) return;
        // The token group above has been written by now; only the write and the check are left to
        // a later statement of the same routine. Testing any earlier would lose this statement's
        // tokens.
        if (updateContinues(m, k0)) continue;
        // The statement's own update-mode write, then those of the
        // coefficients the row names that are read but never updated.
        std::vector<std::int32_t> written{u.coefficient};
        written.insert(written.end(), u.writes.begin(), u.writes.end());
        for (std::size_t k = 0; k < written.size(); ++k) {
            const DataTransfer* read = readOf(d, written[k]);
            if (read == nullptr)
                return kTrace.fail("E-bupd.tsv line " + std::to_string(u.line) +
                                       (k == 0 ? ": update of a coefficient never read"
                                               : ": writes names a coefficient never read"),
                                   err);
            if (k > 0 && updatedByUpdate(m, written[k])[0] == 'y')
                return kTrace.fail("E-bupd.tsv line " + std::to_string(u.line) +
                                       ": writes names an updated coefficient",
                                   err);
            // A write in update mode is a write: the reader takes its
            // long-name record too (empty: the long name is the read's).
            tables::WriteKindRecord head;
            head.kind = "wr";
            head.statement = u.ig;
            const tables::WriteObjectRecord arg = updateModeRecordOf(m, d, *read);
            tables::LongNameRecord name;
            name.length = 0;
            name.text.clear();
            // The kinds ud and uw exist in the map only, to tell the statement's own write from
            // the extra ones; in the file both have a head of kind wr.
            e.kind = k == 0 ? "ud" : "uw";
            if (!out.record(head, e) || !out.record(arg, e) || !out.record(name, e)) return kTrace.trace();
        }
        // Stands after the loop, so the restriction is written once for the statement's own
        // coefficient, however many extra writes the row names.
        if (u.rangeChecked) {
            const CoefficientRow& c = m.coefficients[static_cast<std::size_t>(u.coefficient - 1)];
            tables::RangeRestrictionRecord rec;
            rec.when = 'u';
            rec.relation = "GE";
            rec.bound = blankPadded("0.0", 20);
            rec.coefficient = u.coefficient;
            rec.nargs = count(c.args.size());
            rec.sets = c.args;
            rec.name = blankPadded(c.name, kCoefficientNameWidth);
            e.kind = "cv";
            if (!out.type("cv", e) || !out.record(rec, e)) return kTrace.trace();
        }
    }

    // Extrapolation data: per data file every read from it in read order
    // (updated or not, the updated file holds them all), a checked one
    // preceded by "cv"; then the extra-data file's block; "dn" last.
    if (!out.tag("BUDX", "BUDX")) return kTrace.trace();
    MapEntry e;
    e.phase = "BUDX";
    e.kind = "st";
    if (!out.type("st", e)) return kTrace.trace();
    // Grouping and order come from extrapolationBlocks; here each block is opened by sf and closed
    // by ef, and the same file number serves for reading and writing.
    for (const ExtrapolationBlock& b : extrapolationBlocks(m, d)) {
        e.kind = "sf";
        e.what = std::to_string(b.file);
        tables::UpdateFileRecord start;
        start.readFile = b.file;
        start.writeFile = b.file;
        start.form = b.form;
        if (!out.type("sf", e) || !out.record(start, e)) return kTrace.trace();
        for (const ExtrapolationItem& item : b.items) {
            const DataTransfer& r = d.reads[item.read];
            const DataRow& row = m.data[static_cast<std::size_t>(r.dataRow)];
            e.what = std::to_string(r.ig);
            if (item.rangeChecked) {
                tables::UpdateRangeRecord range;
                range.relation = "GE";
                range.bound = blankPadded("0.0", 20);
                e.kind = "cv";
                if (!out.type("cv", e) || !out.record(range, e)) return kTrace.trace();
            }
            // The read's own object record: the per-calculation files hold
            // the values under the header the update-mode write used.
            tables::WriteObjectRecord wr = argumentRecordOf(m, d, row, r.readno);
            // Needs argumentRecordOf to have run, since that is where header2 of a read-back
            // receives the updated header.
            if (isReadBack(row)) wr.header = wr.header2;
            // A read has length 0 from argumentRecordOf, so the real length is put back here. It
            // is the length before padding, while the name record that follows has length 70: a
            // name of 5 characters gives 5 here and 70 there.
            wr.longNameLength = count(row.longName.size());
            tables::LongNameRecord name;
            name.length = 70;
            name.text = blankPadded(row.longName, 70);
            e.kind = "wr";
            if (!out.type("wr", e) || !out.record(wr, e) || !out.record(name, e)) return kTrace.trace();
            // The same rule for s and S as in the statement phase, but a different record type
            // with its own field names; a change to one must be carried over to the other by hand.
            if (row.actp != 's') {
                tables::UpdateIndexRecord index;
                index.maps = row.actp == 'S';
                index.nind = wr.nargs;
                index.ieint = row.ieint;
                index.subsets = row.stmset;
                index.nssmap = row.nssmap;
                index.totalMaps = count(row.maps.size());
                index.mapList = row.maps;
                if (!out.record(index, e)) return kTrace.trace();
            }
        }
        tables::UpdateFileEndRecord end;
        // "d": the per-calculation files are work files, deleted at the end
        // of the run unless the run's own setting keeps them ("k" would
        // keep them whatever the user asked for).
        end.action = 'd';
        e.kind = "ef";
        e.what = std::to_string(b.file);
        if (!out.type("ef", e) || !out.record(end, e)) return kTrace.trace();
    }
    // Closes the phase once, after the last block, and is written even when there are no blocks.
    // The text is cleared because the entry still holds the number of the last file.
    e.kind = "dn";
    e.what = "";
    if (!out.type("dn", e)) return kTrace.trace();
}

// Copies the derived set tables into the store shared through blocks::pqbas1, lets the library
// write it, and empties it again. Since the store is shared, whatever it held before the call is
// lost.
void writeSetExpressions(int unit, const SetTables& t, ErrMsg& err)
{
    if (err.isError()) return;
    // Through the set-expression store and its own writer, so that the
    // headers are those its reader takes.
    const auto numst = static_cast<std::int32_t>(t.ntse.size());
    auto& b = blocks::pqbas1();
    // The writer runs outside any program's run: it takes the store empty
    // and leaves it empty, as a program's start-up expects to find it.
    struct Release {
        blocks::Pqbas1& b;
        void operator()() const
        {
            b.nTermsSetExp.deallocate();
            b.numSetSingleton.deallocate();
            b.setExpArray.deallocate();
            b.setSingletonArray.deallocate();
            b.dimNTermsSetExp = b.dimNumSetSingleton = b.dimSetExpArray = b.dimSetSingletonArray = 0;
        }
        ~Release() { (*this)(); }
    } release{b};
    // Called once by hand to empty the store before allocating; the destructor does the same on
    // each way out, errors included.
    release();
    // Room for at least one entry is asked for in each array, so a model without sets or
    // expressions does not allocate size 0. Each allocation is tried only if the one before
    // succeeded.
    tables::pqantermnsing(std::max(numst, 1), err);
    if (!err.isError()) tables::pqasetexparray(std::max(count(t.sxpa.size()), 1), err);
    if (!err.isError()) tables::pqasetsingletonarray(std::max(count(t.ssga.size()), 1), err);
    if (kTrace.failed(err)) return;
    // The store counts from 1 and the derived vectors from 0. The number of sets comes from ntse,
    // so nssg must be at least as long.
    for (std::int32_t s = 1; s <= numst; ++s) {
        b.nTermsSetExp(s) = t.ntse[static_cast<std::size_t>(s - 1)];
        b.numSetSingleton(s) = t.nssg[static_cast<std::size_t>(s - 1)];
    }
    for (std::size_t k = 0; k < t.sxpa.size(); ++k) b.setExpArray(static_cast<std::int64_t>(k + 1)) = t.sxpa[k];
    for (std::size_t k = 0; k < t.ssga.size(); ++k)
        b.setSingletonArray(static_cast<std::int64_t>(k + 1)) = services::padded(t.ssga[k], kElementNameWidth);
    sets::pqwrsetexpinfo(numst, unit, err);
    if (err.isError()) kTrace.trace();
}

// Writes the arrays one after another through the small helpers below, which do nothing once an
// error is set; that is why most calls are not followed by a test. Some groups are left out when
// they have no entries, others are written empty, and the difference is part of what a reader
// finds.
void writeTableFile(int unit, const Manifest& m, const Derived& d, std::string_view variant, ErrMsg& err)
{
    // Strings of a declared length; an empty array is written with room for one.
    auto strings = [&](std::string_view header, std::vector<std::string> v, std::int32_t length) {
        if (err.isError()) return;
        for (auto& x : v) x = services::padded(x, static_cast<std::size_t>(length));
        const auto n = count(v.size());
        if (v.empty()) v.emplace_back(static_cast<std::size_t>(length), ' ');
        harray::putcv(unit, header, v, length, 1, n, length, header, err);
    };
    // Rows and columns are passed as given, so an empty array keeps its 0 extent while one spare
    // element supplies the storage.
    auto ints = [&](std::string_view header, const std::vector<std::int32_t>& v, std::int32_t rows,
                    std::int32_t cols) {
        if (err.isError()) return;
        const std::vector<std::int32_t> room = v.empty() ? std::vector<std::int32_t>{0} : v;
        harray::putiv(unit, header, room, 1, rows, cols, header, err);
    };
    auto list = [&](std::string_view header, const std::vector<std::int32_t>& v) { ints(header, v, count(v.size()), 1); };
    auto fill = [](std::size_t n, std::string value) { return std::vector<std::string>(n, value); };
    auto zeros = [](std::size_t n) { return std::vector<std::int32_t>(n, 0); };

    const std::size_t nig = d.statements.size(), ncs = m.coefficients.size(), nst = m.sets.size();
    const std::size_t nfl = m.files.size(), nrd = d.reads.size();

    const std::string creation = services::padded(m.program.creation, 40);
    strings("DTXT", {variant == "creation-axt" ? std::string(kOtherCreation) : creation}, 40);
    // The creation text here is the manifest's even under creation-axt, which changes only the
    // DTXT array above.
    if (!err.isError()) harray::wrtmdt(unit, "unformatted", creation, "XXTT", "Creation time of these tables", err);
    strings("90CD", {variant == "90cd-n" ? "n" : "y"}, 1);
    // The release and compiler this library records: the ones it compares.
    ints("XXPR", {0, services::kReleaseInteger}, 2, 1);
    std::string compiler = services::blanks(6);
    if (!err.isError()) services::zvccmp(compiler, err);
    strings("XXCP", {compiler}, 6);
    strings("TSFN", {m.program.name + ".zqd", ""}, 256);
    {
        // One line per statement: the model-description lines are not
        // part of a manifest, so each names the statement it stands for.
        std::vector<std::string> lines;
        // Starts at 1 so that a model without statements still has a line width that can be
        // written.
        std::size_t longest = 1;
        for (std::size_t i = 0; i < nig; ++i) {
            const auto& e = d.statements[i];
            std::string line = "! " + std::to_string(i + 1) + " " + e.igtp;
            // Statements with no manifest row get just their number and kind; the others add
            // driver, ordinal and reference, as in "! 4 st main 2 REG".
            if (e.row >= 0) {
                const auto& s = m.statements[static_cast<std::size_t>(e.row)];
                line += " " + s.driver + " " + std::to_string(s.ordinal) + " " + s.ref;
            }
            longest = std::max(longest, line.size());
            lines.push_back(std::move(line));
        }
        if (!err.isError()) {
            const auto width = static_cast<std::int32_t>(longest);
            for (auto& l : lines) l = services::padded(l, longest);
            if (lines.empty()) lines.emplace_back(longest, ' ');
            harray::putcv(unit, "QBFL", lines, width, 1, count(nig), width, "Lines of the QUENDIL Input file", err);
        }
    }
    ints("TPCR", {m.program.tpcr}, 1, 1);
    strings("CSRT", {}, 1);
    {
        // Entry 11 is the number of update statements.
        std::vector<std::int32_t> pgcn(m.program.pgcn.begin(), m.program.pgcn.end());
        // Overwrites whatever the manifest holds in that entry, so the number agrees with the
        // update tables written next. The index is 10 because the vector counts from 0.
        pgcn[10] = count(m.updates.size());
        pgcn.push_back(0);
        list("PGCN", pgcn);
    }
    if (!m.updates.empty()) {
        // D15: per UPDATE statement its kind, the number of its entries,
        // where they start, and the entries: the updated coefficient, then
        // minus each variable its change formula reads.
        std::vector<std::string> udtp;
        std::vector<std::int32_t> udnc, udcp, udcv;
        for (const auto& u : m.updates) {
            udtp.push_back(std::string(1, u.kind));
            // The start is taken before the entries are added. Coefficient 4 with variables 2 and
            // 6, then coefficient 9 with none, give UDNC 3, 1, UDCP 1, 4 and UDCV 4, -2, -6, 9;
            // the minus sign is what separates variables from coefficients.
            udcp.push_back(count(udcv.size()) + 1);
            udcv.push_back(u.coefficient);
            for (auto v : u.variables) udcv.push_back(-v);
            udnc.push_back(count(1 + u.variables.size()));
        }
        strings("UDTP", udtp, 1);
        list("UDNC", udnc);
        list("UDCP", udcp);
        list("UDCV", udcv);
    }
    std::vector<std::string> igtp, igps;
    std::vector<std::int32_t> igln, ncsr, csri, igtn;
    for (const auto& e : d.statements) {
        igtp.push_back(e.igtp);
        igps.push_back(e.igps);
        igln.push_back(e.igln);
        // CSRI holds the entries of the statements end to end, and NCSR says how many belong to
        // each. Both must be filled in the same loop order or the slices shift.
        ncsr.push_back(count(e.csri.size()));
        csri.insert(csri.end(), e.csri.begin(), e.csri.end());
        igtn.push_back(e.igtn);
    }
    strings("IGTP", igtp, 2);
    list("IGLN", igln);
    list("NCSR", ncsr);
    list("CSRI", csri);
    strings("IGPS", igps, 1);
    list("IGTN", igtn);
    if (ncs >= 1) {
        std::vector<std::string> names, types, labels, updated, csiu, postsim;
        for (const auto& c : m.coefficients) {
            csiu.push_back(updatedByUpdate(m, c.csno));
            names.push_back(c.name);
            types.push_back(c.type);
            labels.push_back(c.label);
            // A letter given in the manifest wins; only a blank leaves the decision to
            // neededEveryPass.
            updated.push_back(c.csnu != ' ' ? std::string(1, c.csnu) : neededEveryPass(m, c) ? "y" : "n");
            postsim.push_back(c.postsim ? "y" : "n");
        }
        strings("CSNM", names, 12);
        std::vector<std::int32_t> cnin = d.cnin;
        // Changes a copy, so the derived table stays as it was, and only the first coefficient's
        // count goes up by one while CSTN keeps its length.
        if (variant == "cnin") cnin[0] += 1;   // argument counts no longer add up
        list("CNIN", cnin);
        list("CSTN", d.cstn);
        strings("CSOW", fill(ncs, "n"), 1);
        strings("CSSM", fill(ncs, "n"), 1);
        strings("CSTP", types, 1);
        std::vector<std::string> assigned;
        for (const auto& c : m.coefficients) assigned.push_back(assignedFlag(m, c));
        strings("CSAS", assigned, 1);
        strings("CSNU", updated, 1);
        std::vector<std::int32_t> csmd, csmc;
        for (const auto& c : m.coefficients) {
            csmd.push_back(c.mapFrom);
            csmc.push_back(c.mapTo);
        }
        list("CSMD", csmd);
        list("CSMC", csmc);
        strings("CSIU", csiu, 1);
        std::vector<std::int32_t> csdi;
        for (const auto& c : m.coefficients) csdi.push_back(c.levelsOf);
        list("CSDI", csdi);
        strings("CSLB", labels, 80);
        list("CSRP", zeros(ncs));
        ints("NUCS", {count(ncs)}, 1, 1);
        strings("CSPI", postsim, 1);
        strings("CSMT", fill(ncs, "  "), 2);
        strings("CSRC", d.csrc, 1);
    }
    if (nst >= 1) {
        std::vector<std::string> names, labels;
        for (const auto& s : m.sets) {
            names.push_back(s.name);
            labels.push_back(s.label);
        }
        strings("STNM", names, 12);
        list("SZUB", d.sets.szub);
        list("ELAD", d.sets.elad);
        // The names the start-up parks for the fixed sets, at their ELAD positions.
        strings("STEL", d.sets.stel, 12);
        strings("STLB", labels, 80);
        strings("STEH", fill(nst, ""), 4);
        list("STEF", zeros(nst));
        strings("ELST", d.sets.elst, 1);
        strings("STTP", d.sets.sttp, 1);
        list("STIS", zeros(nst));
        list("STIE", zeros(nst));
        list("STSI", d.sets.stsi);
        list("STEI", d.sets.stei);
        strings("STTM", d.sets.sttm, 6);
        strings("STPS", d.sets.stps, 1);
    }
    {
        std::vector<std::int32_t> small, big, files;
        std::vector<std::string> headers, post;
        for (const auto& ss : m.subsets) {
            small.push_back(ss.small);
            big.push_back(ss.big);
            // Only subsets of kind n name a file and a header; for the others the file is 0 and
            // the header blank, even if the row holds something there.
            files.push_back(ss.sstp == 'n' ? ss.flno : 0);
            headers.push_back(ss.sstp == 'n' ? ss.header : "");
            post.push_back(ss.postsim ? "y" : "n");
        }
        list("SSLS", small);
        list("SSBS", big);
        list("SSEF", files);
        strings("SSEH", headers, 4);
        strings("SSPS", post, 1);
    }
    if (nfl >= 1) {
        std::vector<std::string> names, types, forms, actual;
        for (const auto& f : m.files) {
            names.push_back(f.name);
            types.push_back(f.type);
            forms.push_back(f.form);
            // The actual name is made from the logical one: form h gets .har, any other form .txt.
            actual.push_back(f.name + (f.form == "h" ? ".har" : ".txt"));
        }
        strings("FLSM", fill(nfl, "y"), 1);
        strings("FLTP", types, 3);
        strings("FLST", fill(nfl, "?"), 1);
        strings("FLFM", forms, 1);
        strings("FLLN", names, 20);
        strings("FLAN", actual, 40);
        strings("FLTO", fill(nfl, "row"), 3);
        strings("FLSP", fill(nfl, ","), 1);
    }
    {
        // I10: a simulating model updates its data files, and the last
        // entry (the extra-data file) is "y" too.
        std::vector<std::string> flus;
        // FLUS has one entry more than there are files, so two data files of a simulating model
        // give y, y, y. It is written outside the block above, hence also for a model without
        // files.
        for (const auto& f : m.files) flus.push_back(m.simulates() && f.role == FileRole::Data ? "y" : "n");
        flus.push_back(m.simulates() ? "y" : "n");
        strings("FLUS", flus, 1);
    }
    if (nrd >= 1) {
        std::vector<std::int32_t> rdfn;
        std::vector<std::string> rdhd, rdln;
        for (const auto& r : d.reads) {
            rdfn.push_back(r.flno);
            rdhd.push_back(r.header);
            rdln.push_back(r.longName);
        }
        list("RDFN", rdfn);
        // One row of seven zeros per read, so the vector must hold exactly seven times the number
        // of reads.
        ints("RDAG", zeros(nrd * 7), count(nrd), 7);
        // RDIN "f" marks the read-back of formula-initial data (I6).
        std::vector<std::string> rdin;
        for (const auto& r : d.reads)
            rdin.push_back(isReadBack(m.data[static_cast<std::size_t>(r.dataRow)]) ? "f" : "y");
        strings("RDIN", rdin, 1);
        strings("RDHD", rdhd, 4);
        strings("RDLN", rdln, 70);
    }
    if (!d.writes.empty()) {
        std::vector<std::int32_t> wrfn;
        std::vector<std::string> wrhd;
        for (const auto& w : d.writes) {
            wrfn.push_back(w.flno);
            wrhd.push_back(w.header);
        }
        list("WRFN", wrfn);
        strings("WRHD", wrhd, 4);
        strings("WRVL", fill(d.writes.size(), "c"), 1);
    }
    strings("FMHR", fill(static_cast<std::size_t>(d.numfm), "n"), 1);
    strings("INNM", d.innm, 12);
    writeSetExpressions(unit, d.sets, err);
    // The variable tables need both the switch and at least one variable; the equation tables
    // below have the same kind of test on their own list.
    if (m.program.switches[1] && !m.variables.empty()) {
        std::vector<std::string> names, status, labels, vctp, cvtp, bvtp, vclc;
        std::vector<std::int32_t> nind, stn, vclv;
        for (const auto& v : m.variables) {
            const VariableLevels levels = variableLevels(m, v);
            vclv.push_back(levels.vclv);
            vclc.push_back(levels.vclc);
            names.push_back(v.name);
            status.push_back(std::string(1, v.status));
            labels.push_back(v.label);
            vctp.push_back(std::string(1, v.change));
            nind.push_back(count(v.args.size()));
            stn.insert(stn.end(), v.args.begin(), v.args.end());
            // The same tests on status as in headCounts, so CVTP has as many entries as the first
            // BENF number and BVTP as many as the third. Changing the statuses in one place means
            // changing them in the other.
            if (v.status == 'c') cvtp.push_back(vctp.back());
            if (v.status == 'c' || v.status == 'b') bvtp.push_back(vctp.back());
        }
        const SimulationTables sim = simulationTables(m);
        strings("VCNM", names, 15);
        strings("VCST", status, 1);
        list("VNIN", nind);
        list("VSTN", stn);
        // Every variable and equation of a model that simulates counts in
        // the columns and rows of its linear system (marked "n" they
        // would be sized 0).
        strings("VCPG", fill(names.size(), m.simulates() ? "y" : "n"), 1);
        strings("VCLB", labels, 80);
        list("NCSV", sim.ncsmvc);
        list("CSMV", sim.csmvc);
        list("VCLV", vclv);
        strings("VCLC", vclc, kVariableLevelsWidth);
        strings("VCTP", vctp, 1);
        if (m.program.switches[4]) {
            strings("CVTP", cvtp, 1);
            strings("BVTP", bvtp, 1);
        }
    }
    if (m.program.switches[1] && !m.equations.empty()) {
        std::vector<std::string> names, labels, status;
        std::vector<std::int32_t> nind, stn, ensb;
        for (const auto& e : m.equations) {
            names.push_back(e.name);
            labels.push_back(e.label);
            status.push_back(std::string(1, e.status));
            nind.push_back(count(e.args.size()));
            stn.insert(stn.end(), e.args.begin(), e.args.end());
            // Counts the submatrices of the equation, which is how EOIN can be divided: it has
            // three numbers for each, in equation order. Equations with 2 and 1 submatrices give
            // ENSB 2, 1 and nine numbers in EOIN.
            std::int32_t owned = 0;
            for (const auto& b : m.submatrices) owned += b.equation == e.eqno ? 1 : 0;
            ensb.push_back(owned);
        }
        const SimulationTables sim = simulationTables(m);
        strings("EQNM", names, 20);
        strings("EQLB", labels, 80);
        strings("EQST", status, 1);
        list("ENIN", nind);
        list("ESTN", stn);
        strings("EQPG", fill(names.size(), m.simulates() ? "y" : "n"), 1);
        list("ENSB", ensb);
        list("EOIN", sim.eoin);
        list("VOIN", sim.voin);
        list("VOSI", sim.vosi);
    }
    {
        // Per complementarity (a column of 11): its levels coefficients,
        // its variable and expression variable, the bound coefficients,
        // the dummy, 0, the lower-bound difference, 0, the upper-bound
        // difference; and its text: bound kinds, name, constant bounds.
        std::vector<std::int32_t> cpin;
        std::vector<std::string> cpch;
        for (const auto& c : m.complementarities) {
            // Eleven numbers must be added per complementarity, in this order, zeros included,
            // because the array is written with 11 rows and an entry is known only by its place.
            cpin.insert(cpin.end(), {c.levels, c.expression, c.variable, c.expressionVariable, c.lowerCoefficient,
                                     c.upperCoefficient, c.dummy, 0, c.lowerDifference, 0, c.upperDifference});
            // Three letters and three fields of 20 make the 63 characters declared below. The
            // second and third letters are a where the lower or upper bound is a coefficient and s
            // where its number is 0.
            std::string text(1, c.bounds);
            text += c.lowerCoefficient != 0 ? 'a' : 's';
            text += c.upperCoefficient != 0 ? 'a' : 's';
            text += blankPadded(c.name, 20) + blankPadded(c.lowerText, 20) + blankPadded(c.upperText, 20);
            cpch.push_back(std::move(text));
        }
        ints("CPIN", cpin, 11, count(m.complementarities.size()));
        strings("CPCH", cpch, 63);
    }
    if (err.isError()) kTrace.trace();
}

}  // namespace standin
