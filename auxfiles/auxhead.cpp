/*
 * Reads the head of the Auxiliary Statement file record by record into an AuxStatementHead, and
 * later copies its counts into the run tables. pqraxs first settles the layout version, then finds
 * the groups BENF, HSEN and BPNF by tag and takes their fields in file order through a HeadReader.
 * Each record follows the cycle next, fields, whole, and a false answer at any point ends the read
 * with err set. storeHeadCounts is a separate step that relies on a head already filled by pqraxs.
 */
#include "auxfiles/auxhead.hpp"

#include <initializer_list>
#include <string_view>

#include "harray/recordgroups.hpp"
#include "harray/recordread.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace auxfiles {

namespace {

constexpr services::RoutineTrace kTrace{"PQRAXS"};

// The next record of the head: its 4-character label is read and ignored.
// A record too short for the fields asked of it is a read error.
class HeadReader {
public:
    explicit HeadReader(int unit) : unit_(unit) {}

    // Replaces the record held in rec_, so the fields of the previous record must have been taken
    // and checked with whole before this is called again.
    [[nodiscard]] bool next(ErrMsg& err)
    {
        if (!harray::readNextRecord(unit_, rec_, kTrace, err)) return false;
        rec_.restart();
        rec_.skip(4);
        return true;
    }
    std::int32_t i32() { return rec_.i32(); }
    // Any nonzero integer counts as true, so 1 and -1 both switch a flag on.
    [[nodiscard]] bool logical() { return rec_.i32() != 0; }
    std::string text(std::size_t n) { return rec_.text(n); }
    // Reports a record that ended before its fields.
    [[nodiscard]] bool whole(ErrMsg& err) { return !harray::reportShort(unit_, rec_, kTrace, err); }

private:
    int unit_;
    harray::InRecord rec_;
};

// Moves the file to the group's tag so that the following next reads its first record. The text
// placed in buffer is not used.
[[nodiscard]] bool findTag(int unit, std::string_view tag, ErrMsg& err)
{
    std::string buffer(4, ' ');
    harray::posfil(unit, tag, buffer, err);
    return !kTrace.failed(err);
}

void incompatible(std::int32_t required, std::int32_t found, ErrMsg& err)
{
    // The messages go through their own ErrMsg, so a printing failure can be told apart from the
    // incompatibility. Each message is skipped once one has failed, and that failure then becomes
    // the caller's error instead.
    ErrMsg print;
    services::zvto2i(R"( [RQVNO=%i but version number on AXS/HSS file is %i.])", R"(\x)", required, found, print);
    if (!print.isError())
        services::zvto2(R"(\n \%\% This AXS/HSS file must have been written by %s)", R"(\x)",
                        "a different version of QUENDIL", "", 0, 0, print);
    if (!print.isError())
        services::zvto2(R"(\n   It is not compatible with the program you are %s)", R"(\x)", "running", "", 0, 0,
                        print);
    if (!print.isError()) services::zvto(R"(\n You need to rerun the current version of QUENDIL first.)", print);
    if (print.isError()) {
        err = print;
        kTrace.trace();
        return;
    }
    kTrace.fail("E-Incompatible Auxiliary files", err);
}

}  // namespace

void pqraxs(int unit, std::int32_t required, AuxStatementHead& h, bool& approxFirstRun, ErrMsg& err)
{
    HeadReader r(unit);
    std::string buffer(4, ' ');
    std::int32_t found = 0;
    // psfils reports absence through found, so a file without XSVN reaches the incompatibility
    // message with version 0 instead of ending as a failed search.
    harray::psfils(unit, "XSVN", buffer, found, err);
    if (kTrace.failed(err)) return;
    std::int32_t version = 0;   // shown when the file has no version at all
    if (found != 0) {
        if (!r.next(err)) return;
        version = r.i32();
        if (!r.whole(err)) return;
    }
    // The test of found is needed beside the comparison: if required were 0, a file with no
    // version would match the initial 0. Nothing in h has been changed when this returns.
    if (found == 0 || version != required) return incompatible(required, version, err);

    // From here on the order of the assignments is the layout of the file. Swapping two of them,
    // or moving one past a whole or next, gives counts the wrong values without any error.
    if (!findTag(unit, "BENF", err) || !r.next(err)) return;
    h.numcvc = r.i32();
    h.cvcstnSize = r.i32();
    h.numbvc = r.i32();
    h.bvcstnSize = r.i32();
    if (!r.whole(err) || !r.next(err)) return;
    h.numig = r.i32();
    h.csrigCount = r.i32();
    h.csmvcSize = r.i32();
    if (!r.whole(err) || !r.next(err)) return;
    h.numin = r.i32();
    if (!r.whole(err) || !r.next(err)) return;
    h.numfm = r.i32();
    if (!r.whole(err) || !r.next(err)) return;
    h.topeqoccinfo = r.i32();
    h.topvcoccinfo = r.i32();
    if (!r.whole(err)) return;

    if (!findTag(unit, "HSEN", err) || !r.next(err)) return;
    // The limits go straight into hsinc1, so they are already replaced if a later record fails.
    // The order of the pointers in the list is the order of the integers in the record.
    auto& m = tables::hsinc1();
    for (std::int32_t* limit : {&m.mxhsrs, &m.mxhsis, &m.mxhslg, &m.mxhsop, &m.mxhsin, &m.mxhsrc, &m.mxhsic,
                                &m.mxhsns})
        *limit = r.i32();
    if (!r.whole(err)) return;

    if (!findTag(unit, "BPNF", err) || !r.next(err)) return;
    // Each switch takes one integer. The first goes to switches[0], which switchOn(1) returns.
    for (bool& s : h.switches) s = r.logical();
    if (!r.whole(err) || !r.next(err)) return;
    for (std::int32_t* count : {&h.numcs, &h.numvc, &h.numeq, &h.numfl, &h.numst, &h.numss, &h.numrd, &h.numwr,
                                &h.count9, &h.nvcstn, &h.neqstn, &h.ncsstn, &h.count13, &h.numtr, &h.numcp})
        *count = r.i32();
    if (!r.whole(err) || !r.next(err)) return;
    for (std::int32_t& c : h.counts) c = r.i32();
    if (!r.whole(err) || !r.next(err)) return;
    h.infoFile = r.text(512);
    if (!r.whole(err) || !r.next(err)) return;
    h.creation = r.text(40);
    if (!r.whole(err)) return;

    // Every table is sized from these counts: a negative one would size a
    // table wrongly or let an index run outside it, so it is refused here.
    for (std::int32_t c : {h.numcvc, h.cvcstnSize, h.numbvc, h.bvcstnSize, h.numig, h.csrigCount, h.csmvcSize,
                           h.numin, h.numfm, h.topeqoccinfo, h.topvcoccinfo, m.mxhsrs, m.mxhsis, m.mxhslg, m.mxhsop,
                           m.mxhsin, m.mxhsrc, m.mxhsic, m.mxhsns, h.numcs, h.numvc, h.numeq, h.numfl, h.numst,
                           h.numss, h.numrd, h.numwr, h.count9, h.nvcstn, h.neqstn, h.ncsstn, h.count13, h.numtr,
                           h.numcp})
        if (c < 0) return kTrace.internal("E-Negative count in the Auxiliary Statement file head", err);

    // Taken after the sign check, while the working counts still equal the values on the file.
    // Both copies of count13 start out the same.
    h.modelNumig = h.numig;
    h.modelNumwr = h.numwr;
    h.modelNumtr = h.numtr;
    h.modelNumfl = h.numfl;
    h.modelCount9 = h.count9;
    h.modelCount13 = h.count13;
    h.modelCount13b = h.count13;
    h.modelSwitch1 = h.switchOn(1);
    h.modelSwitch8 = h.switchOn(8);
    h.modelSwitch16 = h.switchOn(16);
    // The flag is only ever cleared here. With numcp above 0 the caller's value stays as it was,
    // true or false.
    if (h.numcp == 0) approxFirstRun = false;
}

// Spreads the counts over three tables: hsinc1, hsinc5 and hscomp. The argument-set sizes, count9
// and count13 are not stored here and stay available in the head alone.
void storeHeadCounts(const AuxStatementHead& h)
{
    auto& mt = tables::hsinc1();
    mt.numvc = h.numvc;
    mt.numcs = h.numcs;
    mt.numeq = h.numeq;
    mt.numrd = h.numrd;
    mt.numcvc = h.numcvc;
    mt.numbvc = h.numbvc;
    mt.nvcstn = h.nvcstn;
    mt.ncsstn = h.ncsstn;
    mt.neqstn = h.neqstn;
    auto& rt = tables::hsinc5();
    rt.numst = h.numst;
    rt.numss = h.numss;
    rt.numfl = h.numfl;
    rt.numig = h.numig;
    rt.numfm = h.numfm;
    rt.numin = h.numin;
    rt.numwr = h.numwr;
    rt.numtr = h.numtr;
    tables::hscomp().numcp = h.numcp;
}

}  // namespace auxfiles
