// pqscrs: the records of a read, write or display statement, the decision
// whether it is carried out on this pass, the choice of its file, the
// preparation of its values and the copy back into model storage.  The
// kinds themselves are carried out in pqscrs_read.cpp and
// pqscrs_write.cpp.
#include "modelaccess/pqscrs.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/pqchel.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/sharedblock.hpp"
#include "harray/statementfiles.hpp"
#include "modelaccess/copy.hpp"
#include "modelaccess/pqscrs_statement.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/worktables.hpp"

namespace modelaccess {

using namespace services::switches;

using namespace pqscrs_detail;
using services::blanks;
using tables::RecordReadReport;

// One shared instance for the program. pqscrsExtra copies these settings into the arguments of
// each call, so they have to be set for the current pass before it is called.
PqscrsPassSettings& pqscrsPassSettings() { return blocks::sharedBlock<PqscrsPassSettings>(); }

namespace {

// Fails with an internal error naming the record field when `ok` is false.
[[nodiscard]] bool fieldOk(bool ok, std::string_view field, ErrMsg& err)
{
    if (!ok) kPqscrs.internal("E-Record field " + std::string(field) + " out of range", err);
    return ok;
}

// Reads the next record from the unit and adds this routine's trace on failure. The records have
// no other guide than their order: head, mapping record of a "wm", arguments, long name of a
// write, then the index record for the kinds 'c' and 'S'.
template <class Record>
[[nodiscard]] bool readRecord(int unit, Record& rec, ErrMsg& err)
{
    if (tables::readStatementRecord(unit, rec, RecordReadReport::Plain, err)) return true;
    kPqscrs.report(err);
    return false;
}

// The subsets defined before statement ig: the number of "ss" statements
// in front of it.  Counted once per statement table (the table is filled
// once, from the head of the Auxiliary Statement file, before any pass),
// so that a walk of many statements does not scan the table for each.
struct SubsetCounts {
    // The address and length of the table the counts were made from. A change in either brings a
    // recount; new contents at the same address and length do not.
    const std::string* table = nullptr;
    std::int32_t entries = -1;
    std::vector<std::int32_t> before;   // before[ig - 1]
};

std::int32_t subsetsBefore(std::int32_t ig)
{
    auto& cache = blocks::sharedBlock<SubsetCounts>();
    const auto& t = tables::hsinc5();
    const std::int32_t entries = static_cast<std::int32_t>(t.igtp.size());
    if (cache.table != t.igtp.data() || cache.entries != entries || cache.before.empty()) {
        cache.table = t.igtp.data();
        cache.entries = entries;
        cache.before.assign(static_cast<std::size_t>(entries) + 1, 0);
        std::int32_t seen = 0;
        // The count is stored before statement k itself is looked at, so a subset statement does
        // not count itself. For the kinds rd, ss, wr, ss the vector becomes 0, 0, 1, 1, 2, and
        // statement 3 has one subset before it. The last element is the total.
        for (std::int32_t k = 1; k <= entries; ++k) {
            cache.before[static_cast<std::size_t>(k - 1)] = seen;
            if (t.igtp(k) == "ss") ++seen;
        }
        cache.before[static_cast<std::size_t>(entries)] = seen;
    }
    // ig must lie between 1 and the number of entries plus one; readHead checks it against mmnig
    // before calling.
    return cache.before[static_cast<std::size_t>(ig - 1)];
}

[[nodiscard]] bool setNumberOk(std::int32_t s) { return s >= 1 && s <= tables::hsinc5().numst; }

// The head record, and the mapping record of a "wm".
[[nodiscard]] bool readHead(const PqscrsArgs& args, Statement& st, ErrMsg& err)
{
    tables::WriteKindRecord head;
    if (!readRecord(args.statementUnit, head, err)) return false;
    st.igtype = head.kind;
    st.ig = head.statement;
    // Checked first because the number is used as an index straight below and again for doig in
    // carriedOut.
    if (!fieldOk(st.ig >= 1 && st.ig <= tables::hsinc5().mmnig, "IG", err)) return false;
    const auto& post = blocks::pqpostsim1();
    const bool prelim = blocks::pqprei().inPreliminaryPass != 0;
    // In the preliminary pass and in postsimPass1 the search stops at the subsets defined before
    // this statement; in the other passes it covers all numss of them.
    st.numSubsetsToSearch = (prelim || post.postsimPass1 != 0) ? subsetsBefore(st.ig) : tables::hsinc5().numss;
    st.notPostsim = post.postsimPass1 == 0 && post.postsimStatements == 0 && post.postsimPass3 == 0;
    // Cleared for each statement, so after a call that handles several statements the flag speaks
    // of the last one read.
    args.wrote = false;

    if (st.igtype == "wm") {
        tables::WriteMappingRecord map;
        if (!readRecord(args.statementUnit, map, err)) return false;
        st.isMapping = true;
        st.mapForm = map.form;
        st.mapName = map.name;
        st.fromSet = map.domain;
        st.toSet = map.codomain;
        if (!fieldOk(setNumberOk(st.fromSet), "FROMSET", err)) return false;
        if (!fieldOk(setNumberOk(st.toSet), "TOSET", err)) return false;
        // From here on a mapping goes through the same decisions as an ordinary write, and
        // isMapping alone leads it to its own writer in oneStatement.
        st.igtype = "wr";
    }
    if (st.igtype == "rd") {
        st.isRead = true;
    } else if (st.igtype == "wr") {
        st.isWrite = true;
        // Set as soon as the record is known to be a write, before carriedOut decides. It
        // therefore does not tell that anything was written on this pass.
        args.wrote = true;
        args.wroteStatement = st.ig;
    } else if (st.igtype == "ds") {
        st.isDisplay = true;
    } else {
        kPqscrs.unexpected("IGTYPE:", st.igtype, err);
        return false;
    }
    return true;
}

// The argument record: every field that later serves as an index is
// checked here, before any use.
[[nodiscard]] bool readArguments(const PqscrsArgs& args, Statement& st, ErrMsg& err)
{
    auto& o = st.obj;
    if (!readRecord(args.statementUnit, o, err)) return false;
    const auto& t5 = tables::hsinc5();
    const auto& t1 = tables::hsinc1();
    // The argument count bounds every later loop over the per-argument arrays, so it is checked
    // before the first of them.
    if (!fieldOk(o.nargs >= 0 && o.nargs <= 7, "NARG", err)) return false;
    if (!fieldOk(o.longNameLength <= 70, "LNAMELEN", err)) return false;
    if (o.csow != 0) return kPqscrs.internal("E-Expect CSOW false", err), false;
    if (services::pqdebg()(kDebugUpdateModeReport) != 0 && o.updateMode != 0) {
        if (!kPqscrs.print1(R"(PQSCRS. UPDMOD. ACTP="%t")", std::string(1, o.objectKind), 0, err)) return false;
        services::zvtog("t", 0, R"(PQSCRS. UPDMOD. CVNAME="%t", HEADER="%t")", R"(, FLNO=%i)", R"(\x)", o.name,
                        o.header, " ", o.file, 0, 0.0f, 0.0f, err);
        if (kPqscrs.failed(err)) return false;
    }
    st.narg = o.nargs;
    st.csno = o.object;
    st.isVariable = o.variableWrite != 0;
    // A display marks a variable by a negative object number: -12 becomes number 12 with
    // isVariable set. This must come before the table checks below, where a negative number can
    // mean a set.
    if (st.isDisplay && st.csno < 0) {
        st.csno = -st.csno;
        st.isVariable = true;
    }
    for (std::int32_t i = 1; i <= st.narg; ++i) {
        const std::int32_t s = o.sets[static_cast<std::size_t>(i - 1)];
        if (!fieldOk(setNumberOk(s), "ARGSET", err)) return false;
        st.argSets[static_cast<std::size_t>(i - 1)] = s;
    }
    // Reads go into coefficients only: a read naming a variable would put
    // the values into the coefficient of the same number.
    if (!fieldOk(!(st.isRead && st.isVariable), "ISVC", err)) return false;
    // The object, in the table of its kind.
    if (st.csno > 0) {
        // A positive number is looked up among variables or coefficients according to isVariable.
        // A negative one names a set when the object type is 's', so -4 stands for set 4.
        const std::int32_t top = st.isVariable ? t1.numvc : t1.numcs;
        if (!fieldOk(st.csno <= top, "CSNO", err)) return false;
    } else if (o.objectType == 's') {
        if (!fieldOk(setNumberOk(-st.csno), "CSNO", err)) return false;
    }
    // Update mode works on coefficients alone; later steps index the coefficient tables with csno
    // without another check.
    if (o.updateMode != 0 && !fieldOk(st.csno > 0 && !st.isVariable, "CSNO", err)) return false;
    // A second file number of 0 stands for the file just after the nfl ordinary ones: with nfl 20
    // it becomes 21. chooseFile insists on that same number for an update-mode write that is not
    // to a header array file of its own.
    st.nwflno = o.file2 == 0 ? args.nfl + 1 : o.file2;
    if (st.isRead || st.isWrite) {
        if (!fieldOk(o.file == -1 || (o.file >= 1 && o.file <= t5.mmnfl), "FLNO", err)) return false;
        // A write to the terminal names the terminal (-1) as its file of
        // updated data too; that number is used only by reads and by
        // update-mode writes, which need a real file there.
        const bool terminalWrite = st.isWrite && o.updateMode == 0 && o.file == -1 && o.file2 == -1;
        if (!fieldOk(terminalWrite || (o.file2 >= 0 && st.nwflno <= t5.mmnfl), "NWFLNO", err)) return false;
    }
    // Other statements may carry a read number outside the range, since it is not checked for
    // them.
    if (st.isRead || o.updateMode != 0) {
        if (!fieldOk(o.readNumber >= 1 && o.readNumber <= t1.mmnrd, "READNO", err)) return false;
    }
    st.flno = o.file;
    st.header = o.header;
    st.name12 = o.name.substr(0, 12);
    st.commentSeparator = (o.separator == ',' && (o.textOrder == "sso" || o.textOrder == "sse")) ? ':' : ',';
    return true;
}

[[nodiscard]] bool readLongName(const PqscrsArgs& args, Statement& st, ErrMsg& err)
{
    tables::LongNameRecord rec;
    // The length comes from the argument record and has to be set before the read. readArguments
    // must therefore have run, and it has limited the length to 70.
    rec.length = st.obj.longNameLength;
    if (!readRecord(args.statementUnit, rec, err)) return false;
    st.longName = services::padded(rec.text, 70);
    // The marker is replaced by blanks so that it never appears as a name, and blankMarker keeps
    // the difference from a long name that was simply blank.
    if (services::equalTrimmed(st.longName, kBlankLongNameMarker)) {
        st.blankMarker = true;
        st.longName = blanks(70);
    }
    return true;
}

// The fixed-element or subset record, and the mapping list made ready.
[[nodiscard]] bool readSelection(const PqscrsArgs& args, Statement& st, ErrMsg& err)
{
    const char actp = st.actp();
    // Each argument ranges over its full declared set unless the 'S' branch below puts a smaller
    // set in its place.
    for (std::int32_t i = 1; i <= st.narg; ++i) st.ranging[static_cast<std::size_t>(i - 1)] = st.argSets[static_cast<std::size_t>(i - 1)];
    // This kind has no index record in the file. Reading one here would take the head of the next
    // statement.
    if (actp == 's') return true;
    if (actp != 'c' && actp != 'S') return kPqscrs.internal("E-Unexpected ACTP", err), false;

    tables::WriteIndexRecord idx;
    // The reader needs the form and the argument count beforehand, so both are set before the
    // record is read.
    idx.maps = actp == 'S';
    idx.nargs = st.narg;
    if (!readRecord(args.statementUnit, idx, err)) return false;
    const auto& t5 = tables::hsinc5();
    for (std::int32_t i = 1; i <= st.narg; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::int32_t e = idx.elements[k];
        // Zero means that the argument is not fixed. The upper limit waits for workOutRanges,
        // because the set size may not be known on a pass that leaves the statement out.
        if (!fieldOk(e >= 0, "IEINT", err)) return false;
        st.fixed[k] = e;
    }
    if (actp == 'c') return true;

    for (std::int32_t i = 1; i <= st.narg; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        if (!fieldOk(setNumberOk(idx.smallSets[k]), "STMSET", err)) return false;
        st.ranging[k] = idx.smallSets[k];
        st.mapCounts[k] = idx.mapCounts[k];
    }
    if (idx.totalMaps > kMaxMappingEntries) return kPqscrs.internal("E-MXMPSK too small", err), false;
    if (!fieldOk(idx.totalMaps >= 0, "NMAP", err)) return false;
    std::int64_t sum = 0;
    for (std::int32_t i = 1; i <= st.narg; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        // A fixed argument takes no mappings. The loop that prepares the list relies on this when
        // it skips fixed arguments without moving its position.
        if (st.fixed[k] > 0 && st.mapCounts[k] != 0) return kPqscrs.internal("E-IEINT,NSSMAP error", err), false;
        // The sign of a count chooses the treatment below, while its size is the number of list
        // entries. Counts of 2, -1 and 0 therefore need totalMaps to be 3. The sum is 64-bit so
        // that neither the absolute value nor the additions overflow.
        sum += std::abs(static_cast<std::int64_t>(st.mapCounts[k]));
    }
    services::tsteqi(sum, idx.totalMaps, "E 1 123", err);
    if (kPqscrs.checkFailed(err)) return false;
    // Each entry is used as an index into ssmpst below, so the whole list is checked first.
    for (const std::int32_t entry : idx.chains)
        if (!fieldOk(entry >= 1 && entry <= t5.numss, "SUBSET LIST", err)) return false;
    // Two copies are kept: listAsRead holds the subset numbers of the record, while listPrepared
    // gets its entries replaced where the count is positive.
    st.listAsRead = idx.chains;
    st.listPrepared = idx.chains;
    std::int64_t pos = 0;
    for (std::int32_t i = 1; i <= st.narg; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        if (st.fixed[k] != 0) continue;
        const std::int32_t c = st.mapCounts[k];
        // Entries under a positive count become one less than their ssmpst value; those under a
        // negative count stay subset numbers. With counts 2 and -1, list 4, 7, 9, and ssmpst 101
        // for subset 4 and 151 for subset 7, the prepared list is 100, 150, 9.
        if (c > 0)
            for (std::int32_t j = 0; j < c; ++j) {
                auto& entry = st.listPrepared[static_cast<std::size_t>(pos + j)];
                entry = t5.ssmpst(entry) - 1;
            }
        pos += std::abs(static_cast<std::int64_t>(c));
    }
    services::tsteqi(pos, idx.totalMaps, "E 1 154", err);
    return !kPqscrs.checkFailed(err);
}

// The per-argument ranges and the full size, from the current set sizes.
// Worked out only for a statement carried out: on a pass that leaves it
// out, its sets may not have been worked out yet (a walk of the file
// with nothing selected), and their sizes are still unknown.
[[nodiscard]] bool workOutRanges(Statement& st, ErrMsg& err)
{
    const auto& t5 = tables::hsinc5();
    // The full size is the product of the declared set sizes, whatever is selected. For sizes 3
    // and 5 with the second argument fixed at element 4 it is 15, while first is 1 and 4 and count
    // is 3 and 1.
    st.fullSize = 1;
    for (std::int32_t i = 1; i <= st.narg; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::int32_t size = t5.ssz(st.argSets[k]);
        if (size < 0) return kPqscrs.internal("E-Unexpected SSZ", err), false;
        // An empty set still gets a declared dimension of 1, although its count and the full size
        // become 0.
        st.declared[k] = std::max(size, 1);
        st.fullSize *= size;
        st.first[k] = 1;
        st.count[k] = size;
        // This completes the check begun in readSelection. In an empty set any fixed element fails
        // here.
        if (!fieldOk(st.fixed[k] <= size, "IEINT", err)) return false;
        if (st.fixed[k] > 0) {
            st.first[k] = st.fixed[k];
            st.count[k] = 1;
        } else if (st.subsetMapped()) {
            // The loop runs over the smaller set, but declared and fullSize keep the size of the
            // argument's own set, because the values lie in the full array.
            const std::int32_t small = t5.ssz(st.ranging[k]);
            if (small < 0) return kPqscrs.internal("E-Unexpected SSZ", err), false;
            st.count[k] = small;
        }
    }
    return true;
}

[[nodiscard]] bool isFirstAttempt(const PqscrsArgs& a) { return a.firstPass && a.attempt == 1; }

// Whether the statement is carried out on this pass (rules 1 to 6).
[[nodiscard]] bool carriedOut(const Statement& st, const PqscrsArgs& a)
{
    const auto& post = blocks::pqpostsim1();
    const bool prelim = blocks::pqprei().inPreliminaryPass != 0;
    const bool postsimRuns = post.postsimPass1 != 0 || post.postsimStatements != 0 || post.postsimPass3 != 0;
    const char doig = tables::hsinc5().doig(st.ig);
    const char prelimrd = st.obj.readFlag;
    bool go = false;
    if (st.isRead) {
        if (prelim) {
            go = prelimrd == 'y';
        } else if (postsimRuns) {
            go = doig == 'y';
        } else {
            // After the first pass a read is repeated for coefficients marked csiufm 'y' alone.
            // Pass 1 of subinterval 1 is stricter: there the read flag decides, even when the
            // first condition holds.
            go = a.firstPass || st.obj.csiufm == 'y';
            if (go && a.pass == 1 && a.subinterval == 1) go = prelimrd == 'y';
        }
        // Comes after the other read rules so that an 'n' overrides them all, including a read
        // flag of 'y'.
        if (doig == 'n') go = false;
    } else if (st.isDisplay) {
        go = doig == 'y';
    } else if (st.updateMode()) {
        // doig is not asked for an update-mode write here; the coefficient's own post-simulation
        // flag decides together with writeNow.
        go = tables::hsinc1().cspostsim(st.csno) == 'n' && a.writeNow;
    } else if (st.cstp() == 'S') {
        go = a.writeNow && (isFirstAttempt(a) || post.postsimPass3 != 0);
    } else {
        go = doig == 'y';
    }
    // In these passes displays are dropped and a write survives if it goes to the terminal, and
    // not at all when postsimPass1 is the sole pass flag set. Reads keep the decision made above.
    // flno is still the number from the record, as chooseFile has not run yet.
    if (prelim || post.postsimPass1 != 0 || post.postsimStatements != 0) {
        if (st.isDisplay) go = false;
        else if (st.isWrite)
            go = go && (prelim || post.postsimStatements != 0) && st.flno == -1 && doig == 'y';
    }
    return go;
}

// Rules 7 and 8: a write still due may be left out once its file is known.
[[nodiscard]] bool writeLeftOut(const Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    if (st.updateMode()) {
        // On the last pass of the last subinterval the updated values are dropped if the read flag
        // is 'n' and saveInit is off.
        return st.obj.readFlag == 'n' && !a.saveInit && a.pass == a.passes && a.subinterval == a.subintervals;
    }
    const bool firstOrPass3 = isFirstAttempt(a) || blocks::pqpostsim1().postsimPass3 != 0;
    const auto& cp1 = blocks::cplog1();
    if (firstOrPass3) {
        // An accurate run is still to come, so header array output of this run is left out. The
        // error case returns true as well, and oneStatement tells the two apart by looking at err.
        if (cp1.keepIntermediate != 0 && blocks::cplog7().noAccurateRun == 0 && st.headerArray) {
            if (!a.writeAllSteps) return kPqscrs.internal("E-Expect WTALLS to be true", err), true;
            return true;
        }
        return false;
    }
    // On repeated passes output to a file is left out, but output to the terminal still appears.
    // While word1 is set and no accurate pass has been made, nothing is left out here. The test
    // needs headerArray, terminal and textUnit, so chooseFile must have run.
    if (cp1.word1 == 0 || blocks::cplog1a().firstAccuratePassMade != 0)
        return st.headerArray || (!st.terminal && st.textUnit != 0);
    return false;
}

// The file rule.
[[nodiscard]] bool chooseFile(Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    st.writeColumn = a.writeColumn;
    if (st.isDisplay) return true;
    const auto& t5 = tables::hsinc5();
    // The first matching branch wins, so a header array file named by the statement is used as it
    // stands, ahead of the update-mode and later-pass rules.
    if (st.fileKind() == 'h') {
        st.headerArray = true;
    } else if (st.updateMode()) {
        st.headerArray = true;
        if (st.nwflno != a.nfl + 1) return kPqscrs.internal("E-Unexpected NWFLNO", err), false;
        st.flno = a.nfl + 1;
        if (a.writeColumn == 2) st.writeColumn = 5;
    } else if (st.isRead && a.laterPass) {
        // On a later pass the values come from the file of updated data, under the second header.
        // They are read as a header array even when the statement itself names a text file or the
        // terminal.
        st.headerArray = true;
        st.header = st.obj.header2;
        st.flno = st.nwflno;
    } else if (st.flno == -1) {
        st.terminal = true;
        st.textUnit = 0;
        if (st.isRead) {
            const bool prelimDone = blocks::pqprei().layoutFixed != 0;
            // Values typed in the preliminary pass are kept through storeTerminalValues, and pass
            // 1 of subinterval 1 takes them from there, so they need not be typed again.
            if (a.pass == 1 && a.subinterval == 1 && prelimDone && blocks::pqprei().inPreliminaryPass == 0) {
                st.fromTerminalValues = true;
            } else {
                st.storeTerminalValues = blocks::pqprei().inPreliminaryPass != 0;
            }
        }
    } else if (services::isBlank(t5.afn(st.flno, 1))) {
        // A file without a name is treated as the terminal although flno stays positive. The text
        // unit of 0 then keeps attachFile from trying to open it.
        st.terminal = true;
        st.textUnit = 0;
    } else {
        st.textUnit = st.isRead ? a.readUnit : a.writeUnit;
    }
    return true;
}

// The copy rule: NOCOPY1, the buffers grown, the current values copied in.
[[nodiscard]] bool prepareValues(Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    const auto& post = blocks::pqpostsim1();
    const bool prelim = blocks::pqprei().inPreliminaryPass != 0;
    const bool postsimRuns = post.postsimPass1 != 0 || post.postsimStatements != 0 || post.postsimPass3 != 0;
    // Makes sure the transfer memory exists, even for sets, which leave this routine two steps
    // further down without growing it.
    if (!tables::hsinc7().ucmem.allocated()) {
        tables::allucm("?", 1, err);
        if (kPqscrs.failed(err)) return false;
    }
    if (st.csno <= 0) return true;
    std::int32_t size = 0;
    tables::pqcvsiz(st.isVariable ? "vc" : "cs", st.csno, size, err);
    if (kPqscrs.failed(err)) return false;
    // A coefficient without elements still gets room for one value, so the request for memory is
    // never zero.
    const std::int32_t room = std::max(size, 1);

    // noCopy means that real values bypass the transfer buffer: it is not grown here, no current
    // values are copied in, and oneStatement copies nothing back. Integer objects keep it false
    // and always use their buffer.
    st.noCopy = false;
    if (st.cstp() == 'r') {
        if (st.isWrite && !st.updateMode() && st.headerArray) st.noCopy = true;
        if (st.isRead) {
            // A header array read on a first, preliminary or post-simulation pass bypasses the
            // buffer, unless its values were typed earlier. On other passes csiufm 'y' decides.
            if ((prelim || a.firstPass || postsimRuns) && st.headerArray && !st.fromTerminalValues) st.noCopy = true;
            else if (!(prelim || a.firstPass || postsimRuns) && st.obj.csiufm == 'y') st.noCopy = true;
        }
        if (st.updateMode()) st.noCopy = true;
        if (!st.noCopy) {
            tables::allrcm("?", room, err);
            if (kPqscrs.failed(err)) return false;
        }
    } else if (st.cstp() == 'i') {
        tables::allicm("?", room, err);
        if (kPqscrs.failed(err)) return false;
    }
    // A read of part of a coefficient needs the current values first, because the whole buffer
    // goes back into storage afterwards. Reading 1 element of 15 without this step would replace
    // the other 14 with whatever the buffer held before.
    const bool copyIn = !st.updateMode() && (st.isWrite || st.isDisplay || (st.isRead && st.actp() != 's'));
    if (copyIn && !st.noCopy) {
        if (st.isVariable) {
            // Outside postsimPass3 the buffer is not filled here for a variable.
            if (post.postsimPass3 != 0) {
                pqcuvtv(a.callerKind, "vc", st.csno, 0, realBuffer(), 1, {}, 1, err);
                if (kPqscrs.failed(err)) return false;
            }
        } else if (tables::hsinc1().cspostsim(st.csno) != 'y' || post.postsimStatements != 0 ||
                   post.postsimPass3 != 0) {
            // One of the two spans is filled and the other left empty, according to the kind of
            // the values.
            ssctri(st.csno, st.cstp() == 'r' ? realBuffer() : std::span<float>{},
                   st.cstp() == 'i' ? intBuffer() : std::span<std::int32_t>{}, err);
            if (kPqscrs.failed(err)) return false;
        }
    }
    // Update mode is excluded from the copy above, so a coefficient that is not real gets its
    // values here, unless it is marked csiufm 'y'.
    if (st.updateMode() && st.isWrite && st.cstp() != 'r' && tables::hsinc1().csiufm(st.csno) != 'y') {
        ssctri(st.csno, {}, intBuffer(), err);
        if (kPqscrs.failed(err)) return false;
    }
    return true;
}

// Work arrays held for one statement, released on every way out, so that a
// failed statement does not leave them allocated for the next call.
class WorkArrays {
public:
    // Each mark is set once its allocation has succeeded. If the second allocation fails, the
    // destructor frees the first array and nothing else.
    [[nodiscard]] bool allocate(std::int64_t reals, std::int64_t ints, ErrMsg& err)
    {
        tables::zvarw(static_cast<std::int32_t>(reals), err);
        if (kPqscrs.failed(err)) return false;
        haveReals_ = true;
        tables::zvaiw(static_cast<std::int32_t>(ints), err);
        if (kPqscrs.failed(err)) return false;
        haveInts_ = true;
        return true;
    }
    [[nodiscard]] bool release(ErrMsg& err)
    {
        if (haveReals_) {
            // Cleared before the call, so that a failure while freeing does not make the
            // destructor free the same array again.
            haveReals_ = false;
            tables::zvdrw(err);
            if (kPqscrs.failed(err)) return false;
        }
        if (haveInts_) {
            haveInts_ = false;
            tables::zvdiw(err);
            if (kPqscrs.failed(err)) return false;
        }
        return true;
    }
    ~WorkArrays()
    {
        // The destructor may run while err already holds a failure; its own errors go into a
        // separate object and cannot replace that one.
        ErrMsg quiet;
        if (haveReals_) tables::zvdrw(quiet);
        if (haveInts_) tables::zvdiw(quiet);
    }

private:
    bool haveReals_ = false;
    bool haveInts_ = false;
};

// The attach rule.
[[nodiscard]] bool attachFile(Statement& st, const PqscrsArgs& a, ErrMsg& err)
{
    // Terminal statements and displays have neither a header array nor a text unit, so they leave
    // here without touching the attached files.
    if (st.flno <= 0 || !(st.headerArray || st.textUnit != 0)) return true;
    auto& t5 = tables::hsinc5();
    const char form = st.headerArray ? 'h' : 't';
    // A file that is already the current one is not opened again, so consecutive statements on the
    // same file share one opening. Reading and writing keep separate current files.
    if (st.isRead && st.flno != a.currentReadFile) {
        harray::pqcfn(st.flno, a.readColumn, err);
        if (kPqscrs.failed(err)) return false;
        harray::pqcofl(t5.afn(st.flno, a.readColumn), a.readUnit, a.currentReadFile, t5.rdfsno, ' ', 'r', form,
                       st.flno, a.readColumn, 0, err);
        if (kPqscrs.failed(err)) return false;
    } else if (st.isWrite && st.flno != a.currentWriteFile) {
        const std::int32_t recl = st.headerArray ? 0 : t5.flrls(st.flno);
        const std::int32_t column = (!st.headerArray && recl > 0) ? a.writeColumn : st.writeColumn;
        harray::pqcfn(st.flno, column, err);
        if (kPqscrs.failed(err)) return false;
        harray::pqcofl(t5.afn(st.flno, column), a.writeUnit, a.currentWriteFile, t5.wrfsno, a.currentWriteKind,
                       'w', form, st.flno, column, 0, err);
        if (kPqscrs.failed(err)) return false;
        // pqcofl is given the kind of the previously attached file, so the new kind is recorded
        // after the call and only if it succeeded.
        a.currentWriteKind = form;
    }
    return true;
}

[[nodiscard]] bool progressMessage(const Statement& st, ErrMsg& err)
{
    if (!tables::hsinc1().echo1 || st.updateMode()) return true;
    const std::string_view name = services::trimmedView(st.obj.name);
    if (st.isRead) return kPqscrs.print1(R"(Reading '%t')", name, 0, err);
    if (st.isDisplay) return kPqscrs.print1(R"(Displaying '%t')", name, 0, err);
    if (st.cstp() == 's') return kPqscrs.print1(R"(Writing elements of set '%t')", name, 0, err);
    if (st.csno > 0) return kPqscrs.print1(R"(Writing '%t')", name, 0, err);
    return true;
}

// The log switched to terminal and log for a read typed at the terminal
// while a Command file gives the input, and put back after it.
class LogSwitch {
public:
    [[nodiscard]] bool begin(const Statement& st, ErrMsg& err)
    {
        // The switch concerns values that are really typed now; values kept from the preliminary
        // pass need no change of the log.
        if (!(st.isRead && st.terminal && !st.fromTerminalValues)) return true;
        std::string letter;
        int unit = 0;
        services::zvlog(letter, unit, err);
        if (kPqscrs.failed(err)) return false;
        int cmdf = 0;
        services::zvcmdf(cmdf, err);
        if (kPqscrs.failed(err)) return false;
        std::string sti;
        int stiUnit = 0;
        services::zvsti(sti, stiUnit, err);
        if (kPqscrs.failed(err)) return false;
        // Nothing is changed when no log is kept, when no Command file is in use, or when sti
        // holds another letter than "n". saved_ then stays blank and end does nothing.
        if (letter == "n" || cmdf == 0 || sti != "n") return true;
        saved_ = letter.empty() ? 'n' : letter[0];
        unit_ = unit;
        services::zvslog(1, unit, "b", err);
        return !kPqscrs.failed(err);
    }
    [[nodiscard]] bool end(ErrMsg& err)
    {
        if (saved_ == ' ') return true;
        const char letter[2] = {saved_, '\0'};
        // Blanked before the setting is put back, so the destructor does not repeat the work after
        // a normal end.
        saved_ = ' ';
        services::zvslog(letter[0] == 'n' ? 0 : 1, unit_, letter, err);
        return !kPqscrs.failed(err);
    }
    ~LogSwitch()
    {
        // Puts the log back when the read failed and end was not reached; an error here is dropped
        // in favour of the one already reported.
        ErrMsg quiet;
        (void)end(quiet);
    }

private:
    char saved_ = ' ';   // the setting to put back; blank: none
    int unit_ = 0;
};

[[nodiscard]] bool oneStatement(const PqscrsArgs& a, ErrMsg& err)
{
    Statement st;
    // All records of the statement are read before carriedOut is asked. A statement that is left
    // out must still be read to its end, or the next call would start in the middle of it.
    if (!readHead(a, st, err)) return false;
    if (!readArguments(a, st, err)) return false;
    if (st.isWrite && !readLongName(a, st, err)) return false;
    if (!readSelection(a, st, err)) return false;
    if (!carriedOut(st, a)) return true;
    // Outside the first pass of subinterval 1 the letters are all 'n', whatever the shared block
    // holds.
    st.checkLetters = (a.subinterval == 1 && a.firstPass) ? services::padded(blocks::pqchel().chars, 4) : "nnnn";
    if (!workOutRanges(st, err)) return false;

    // A later pass of a calculation takes an updated coefficient's values
    // from its update and reads no file.
    const auto& post = blocks::pqpostsim1();
    const bool postsimRuns = post.postsimPass1 != 0 || post.postsimStatements != 0 || post.postsimPass3 != 0;
    if (st.isRead && !postsimRuns && !a.firstPass && blocks::pqprei().inPreliminaryPass == 0) {
        if (tables::hsinc1().echo1 && !kPqscrs.print1(R"(Reading '%t')", st.name12, 0, err)) return false;
        if (st.csno <= 0 || st.obj.csiufm != 'y') return true;
        pqutca(a.callerKind, st.csno, selection(st), err);
        return !kPqscrs.failed(err);
    }

    if (!chooseFile(st, a, err)) return false;
    if (st.updateMode() && !st.isWrite) return kPqscrs.internal("E-Expect wr or wm in UPDMOD", err), false;
    // A true answer covers both a write left out and an error inside the rule, hence the look at
    // err for the result.
    if (st.isWrite && writeLeftOut(st, a, err)) return !err.isError();
    if (!prepareValues(st, a, err)) return false;

    WorkArrays work;
    if (st.cstp() == 'r' || st.cstp() == 'i') {
        const std::int64_t full = std::max<std::int64_t>(st.fullSize, 1);
        // allocate narrows the size to 32 bits, so a larger product has to be refused before the
        // call.
        if (full > std::numeric_limits<std::int32_t>::max()) return kPqscrs.noMemory(err), false;
        // A real header array outside update mode needs no work array of full size. For a full
        // size of 15 a real text write gets 15 reals and 1 integer, a real header array 1 and 1,
        // and an integer object 1 and 15.
        const bool haDirect = st.cstp() == 'r' && st.headerArray && !st.updateMode();
        if (!work.allocate(st.cstp() == 'r' && !haDirect ? full : 1, st.cstp() == 'i' ? full : 1, err)) return false;
    }
    if (!attachFile(st, a, err)) return false;
    if (!progressMessage(st, err)) return false;

    bool readDone = false;
    if (st.isRead) {
        // Lives for the read alone. If the read fails, leaving this block still puts the log back.
        LogSwitch log;
        if (!log.begin(st, err)) return false;
        if (!carryOutRead(st, a, readDone, err)) return false;
        if (!log.end(err)) return false;
    } else if (st.cstp() == 's' || st.cstp() == 'S') {
        if (!carryOutSetWrite(st, a, err)) return false;
    } else if (st.isDisplay) {
        if (!carryOutDisplay(st, a, err)) return false;
    } else if (st.updateMode()) {
        if (!carryOutUpdateWrite(st, a, err)) return false;
    } else if (st.isMapping) {
        if (!carryOutMappingWrite(st, a, err)) return false;
    } else {
        if (!carryOutWrite(st, a, err)) return false;
    }
    // Released explicitly so that a failure is reported; the destructor would swallow it.
    if (!work.release(err)) return false;

    // The values a read put into the transfer buffer go into model storage.
    if (st.isRead && readDone && st.csno > 0 && !st.noCopy) {
        ssritc(st.csno, st.cstp() == 'r' ? realBuffer() : std::span<float>{},
               st.cstp() == 'i' ? intBuffer() : std::span<std::int32_t>{}, err);
        if (kPqscrs.failed(err)) return false;
    }
    return true;
}

}  // namespace

void pqscrs(const PqscrsArgs& args, ErrMsg& err)
{
    err.clear();
    if (args.callerKind != "pq") return kPqscrs.unexpected("CALLER: ", args.callerKind, err);
    if (args.ucshm) return kPqscrs.internal("E-Expect UCSHM to be false", err);
    // The statements follow one another on the same unit, so the first failure ends the walk: the
    // position in the file is no longer known to be the head of a statement.
    for (std::int32_t k = 1; k <= args.n; ++k)
        if (!oneStatement(args, err)) return;
}

void pqscrsExtra(std::string_view callerKind, int unit, bool& wrote, std::int32_t& writeNumber, ErrMsg& err)
{
    const auto& s = pqscrsPassSettings();
    auto& t5 = tables::hsinc5();
    // The current read file, write file and write kind are bound to the run's tables, and the last
    // two to the caller's variables. What pqscrs changes in them therefore outlasts this call, and
    // the next call knows which files are attached.
    PqscrsArgs a{t5.lfnord, t5.lfnowr, t5.lffowr, wrote, writeNumber};
    a.callerKind = std::string(callerKind);
    a.firstPass = s.firstPass;
    a.writeNow = s.writeNow;
    a.laterPass = s.laterPass;
    a.statementUnit = unit;
    a.readUnit = blocks::pqun1()(6);
    a.writeUnit = blocks::pqun1()(7);
    a.displayUnit = blocks::pqun1()(3);
    a.nfl = s.nfl;
    a.readColumn = s.readColumn;
    a.writeColumn = s.writeColumn;
    a.recordSizeLimit = blocks::pqpf1()(9);
    a.pass = s.pass;
    a.passes = s.passes;
    a.subinterval = s.subinterval;
    a.attempt = s.attempt;
    a.subintervals = s.subintervals;
    a.writeAllSteps = s.writeAllSteps;
    a.terminalLayout = s.terminalLayout;
    a.noLabels = s.noLabels;
    a.saveInit = s.saveInit;
    pqscrs(a, err);
}

}  // namespace modelaccess
