/*
 * Builds the records of extra statements from two sources, the hsinc5 tables read at a set, subset
 * or transfer number and the facts passed by the caller, and writes them to exsUnit. Each function
 * writes a two-letter type record first and then any records that belong to it, in a fixed order.
 * The internal checks come before the first write, so a refused statement leaves nothing in the
 * file, whereas a failed write can leave a statement incomplete.
 */
#include "statements/exsrecords.hpp"

#include <vector>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "statements/nssbfi.hpp"
#include "statements/subsetsearch.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kSt{"QBCDST"};
constexpr services::RoutineTrace kSs{"QBCDSS"};
constexpr services::RoutineTrace kTr{"QBCDTR"};
constexpr services::RoutineTrace kDn{"QBCDDN"};

// The room of a complement's chain search.
constexpr std::int32_t kChainRoom = 200;

}  // namespace

void qbcdst(int exsUnit, std::int32_t setno, char postsim, const SetStatementFacts& facts, ErrMsg& err)
{
    const tables::Hsinc5& t = tables::hsinc5();
    tables::SetRecord r;
    r.n1 = setno;
    r.name = services::padded(t.stnm(setno), 12);
    r.szub0 = t.szub(setno);
    r.type = t.sttp(setno);
    r.szst = facts.szst;
    r.elst = t.stelst(setno);
    r.elfn = facts.elementFile;
    r.elhd = services::padded(facts.elementHeader, 4);
    r.isin = facts.isin;
    r.iein = facts.iein;
    r.szcn = facts.szcn;
    r.iscn = facts.iscn;
    r.iecn = facts.iecn;
    r.istem = services::padded(facts.istem, 6);
    r.postsim = postsim;
    // Only an equal pair of codes is looked up: -130 in both gives iscomp '=' with isin and iein
    // as the two operand sets, and -200 gives the same operands with setcnd 1. An unequal pair, or
    // a code not listed, leaves these fields at the record's defaults.
    if (facts.iscn == facts.iecn) {
        switch (facts.iscn) {
        case -130: r.iscomp = '='; r.opset1 = facts.isin; r.opset2 = facts.iein; break;
        case -140: r.iscomp = 'p'; r.opset1 = facts.isin; r.opset2 = facts.iein; break;
        case -200: r.opset1 = facts.isin; r.opset2 = facts.iein; r.setcnd = 1; break;
        case -210: r.iscomp = 'r'; break;
        case -150: r.iscomp = 'e'; break;
        case -100:
            // Only a set of unknown elements is the complement of one set
            // in another without a set expression.
            if (t.stelst(setno) != 'u' || t.sttp(setno) != 'n')
                return kSt.internal("E-Expected simple KU set complement", err);
            r.iscomp = 'e';
            break;
        default: break;
        }
    }
    if (!tables::writeTypeRecord(exsUnit, "st", err)) return kSt.trace();
    if (!tables::writeStatementRecord(exsUnit, r, err)) return kSt.trace();
}

// Writes one of three forms after a common head record: a complement (kind 'C'), a subset between
// ordinary sets (type 'n'), or one between intertemporal sets.
void qbcdss(int exsUnit, std::int32_t q, char postsim, const SubsetStatementFacts& facts, ErrMsg& err)
{
    const tables::Hsinc5& t = tables::hsinc5();
    const std::int32_t lt = t.ssltsn(q);
    const std::int32_t bt = t.ssbgsn(q);
    const char ltType = t.sttp(lt);
    const char btType = t.sttp(bt);
    // Between an intertemporal and an ordinary set there is no form: a head
    // record alone would be taken for the next statement by the readers.
    if (facts.kind != 'C' && ltType != btType)
        return kSs.internal("E-Subset between intertemporal and other set", err);

    tables::SubsetHeaderRecord head;
    head.ssno = q;
    head.settp = ltType;
    head.smallSet = lt;
    head.kind = facts.kind;

    if (facts.kind == 'C') {
        // Both sets must be ordinary, and only the small one may have unknown elements ('u').
        if (ltType != 'n' || btType != 'n' || t.stelst(lt) != 'u' || t.stelst(bt) == 'u')
            return kSs.internal("E-Expected special KUSimpleComplement case", err);
        if (facts.iscn != -100 || facts.iecn != -100) return kSs.internal("E-Unexpected STISECN values", err);
        // The small set is isin without iein, so isin must be the big set itself, and iein is the
        // set left out.
        services::tsteqi(facts.isin, bt, "E 1 765", err);
        if (kSs.checkFailed(err)) return;
        const std::int32_t x = facts.iein;
        std::vector<std::int32_t> path;
        bool found = false;
        std::int32_t depth = 0;
        // The set left out must lie in the big set. The chain of subset relations that shows this
        // is stored, with its depth, in the complement record.
        if (!runTableChain(x, bt, nssbfi().subsetsBefore, postsim == 'n', kChainRoom, "MSSDE2", found, depth, &path,
                           err))
            return kSs.trace();
        if (!found) return kSs.internal("E-Not subset", err);
        tables::ComplementRecord c;
        c.bigSet = bt;
        c.outSet = x;
        c.nchain = depth;
        c.chain = path;
        c.smallName = services::padded(t.stnm(lt), 12);
        c.bigName = services::padded(t.stnm(bt), 12);
        c.postsim = postsim;
        if (!tables::writeTypeRecord(exsUnit, "ss", err)) return kSs.trace();
        if (!tables::writeStatementRecord(exsUnit, head, err)) return kSs.trace();
        if (!tables::writeStatementRecord(exsUnit, c, err)) return kSs.trace();
        return;
    }
    // Both types are equal from here on, so testing that of the small set is enough.
    if (ltType == 'n') {
        tables::SubsetRecord r;
        r.ssno = q;
        r.smallSet = lt;
        r.bigSet = bt;
        r.sstp = facts.kind;
        // Other kinds leave the file number and header at the record's defaults.
        if (facts.kind == 'n') {
            r.fileNo = facts.elementFile;
            r.header = services::padded(facts.elementHeader, 4);
        }
        r.smallName = services::padded(t.stnm(lt), 12);
        r.bigName = services::padded(t.stnm(bt), 12);
        r.postsim = postsim;
        if (!tables::writeTypeRecord(exsUnit, "ss", err)) return kSs.trace();
        if (!tables::writeStatementRecord(exsUnit, head, err)) return kSs.trace();
        if (!tables::writeStatementRecord(exsUnit, r, err)) return kSs.trace();
        return;
    }
    // Both sets must share one elst value, because the record has room for a single one.
    if (t.stelst(lt) != t.stelst(bt)) return kSs.internal("E-Expected ELST equal", err);
    tables::IntertemporalSubsetRecord r;
    r.ssno = q;
    r.smallSet = lt;
    r.bigSet = bt;
    r.elst = t.stelst(lt);
    r.smallName = services::padded(t.stnm(lt), 12);
    r.bigName = services::padded(t.stnm(bt), 12);
    r.postsim = postsim;
    if (!tables::writeTypeRecord(exsUnit, "ss", err)) return kSs.trace();
    if (!tables::writeStatementRecord(exsUnit, head, err)) return kSs.trace();
    if (!tables::writeStatementRecord(exsUnit, r, err)) return kSs.trace();
}

// Copies one transfer from the tables. A failed write goes through report here, not through trace
// as for sets and subsets.
void qbcdtr(int exsUnit, std::int32_t entry, ErrMsg& err)
{
    const tables::Hsinc5& t = tables::hsinc5();
    tables::TransferRecord r;
    r.header = services::padded(t.trhd(entry), 4);
    r.fromFile = t.trfln1(entry);
    r.toFile = t.trfln2(entry);
    r.ifHeaderExists = t.trifheaderexists(entry);
    if (!tables::writeTypeRecord(exsUnit, "tr", err)) return kTr.report(err);
    if (!tables::writeStatementRecord(exsUnit, r, err)) return kTr.report(err);
}

// The type record stands alone: no statement record follows "dn".
void qbcddn(int exsUnit, ErrMsg& err)
{
    if (!tables::writeTypeRecord(exsUnit, "dn", err)) kDn.trace();
}

}  // namespace statements
