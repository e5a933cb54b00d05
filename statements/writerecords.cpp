/*
 * Replays the tokens that qbsrwd stored for one write or display statement and writes them to
 * exsUnit as a group of records headed "3t". A state machine first collects the object,
 * quantifiers, arguments, file, header and long name. Then arguments that run over a subset are
 * given chains of subset mappings, and the whole is checked against the tables. The records come
 * last and in fixed order, so a statement that fails a check leaves nothing on the unit. The
 * WriteStatement supplies the token range, the labelling text and the mark of WRITE(ALLSETS).
 */
#include "statements/writerecords.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "statements/arguments.hpp"
#include "statements/nssbfi.hpp"
#include "statements/subsetsearch.hpp"
#include "statements/tokennav.hpp"
#include "statements/units1.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace k3t{"QBCD3T"};
// Differs from the terminal's -1, from 0 and from the positive rows of the file table, so it can
// stand for a file that has not been set.
constexpr std::int32_t kNoFile = -2456;
// The limit covers the quantifiers of the statement together with those added below for
// single-element arguments.
constexpr std::int32_t kMaxQuantifiers = 7;
constexpr std::int32_t kMaxChains = 60;   // MXSSDN
constexpr std::int32_t kElementChainRoom = 200;

[[nodiscard]] bool opIs(const Token& tok, std::string_view word)
{
    return tok.tktp == "op" && services::equalTrimmed(tok.tkcha, word);
}

}  // namespace

void qbcd3t(std::int32_t statement, int exsUnit, std::string_view igtype, const StatementTokens& tokens,
            const WriteStatement& result, char postsim, ErrMsg& err)
{
    const tables::Hsinc1& c = tables::hsinc1();
    const tables::Hsinc5& t = tables::hsinc5();
    // Both kinds share this routine. The difference is that a write has type and mapping markers,
    // a file and perhaps a header, while a display goes from its object to the end token.
    if (igtype != "wr" && igtype != "ds") return k3t.internal("E-Unexpected type", err);
    const bool write = igtype == "wr";

    // The token reader's view of the tables.
    ItemTables tables;
    // Each span is built only when its table has rows, since element 1 does not exist otherwise.
    // The tables count from 1 and the spans from 0, so row 1 is at index 0 of the span.
    if (c.numcs > 0) tables.csnind = std::span<const std::int32_t>(&c.csnind(1), static_cast<std::size_t>(c.numcs));
    if (c.numvc > 0) tables.vcnind = std::span<const std::int32_t>(&c.vcnind(1), static_cast<std::size_t>(c.numvc));
    tables.numst = t.numst;
    if (t.numst > 0) {
        tables.stelst = std::span<const char>(&t.stelst(1), static_cast<std::size_t>(t.numst));
        tables.ssz = std::span<const std::int32_t>(&t.szub(1), static_cast<std::size_t>(t.numst));
        tables.stnm = std::span<const std::string>(&t.stnm(1), static_cast<std::size_t>(t.numst));
    }
    std::array<std::int32_t, 1> mapInts{}, mapOffsets{};
    const MappingRoom maps{mapInts, mapOffsets, "DSTMAP declared locally in QBCD3T"};

    // States: 0 begin token, 1 choice between simple and indexed form, 2 whole object, 3
    // quantifiers and indexed object, 4 closing of quantifiers, 5 file, 6 header, 7 long name, 8
    // end token.
    int state = 0;
    char objectKind = ' ';
    bool typeSeen = false, mapSeen = false, variableWrite = false, variableDisplay = false;
    char wrmapc = 'i';
    // nq is the number of quantifiers kept for the records; pending counts those still to be
    // closed and falls back to 0 in state 4.
    std::int32_t nq = 0, pending = 0;
    std::array<std::int32_t, kMaxQuantifiers> qIndex{}, qSet{};
    std::int32_t csno = 0, nargs = 0;
    std::array<char, kMaxArguments> inel{};
    std::array<std::int32_t, kMaxArguments> inValue{}, inSet{};
    std::int32_t file = kNoFile;
    char fileForm = '?';
    std::string header(4, ' '), longName(70, ' ');
    std::int32_t longNameLength = 1;

    Item item;
    std::int32_t pos = result.tkfirst;
    auto read = [&] {
        qbnxt2(units1().tokenRecords, tokens.records, pos, result.tklast, item, maps, tables, err);
        return !k3t.failed(err);
    };
    // The write-type and mapping-form operators of a write.
    auto writeMarker = [&](bool& handled) {
        // Takes the first marker as the type and the second as the mapping form. handled tells the
        // caller that the token is used up; a false return means an error has been set. "ALL" is
        // let through because quantifiers may stand before the markers.
        handled = false;
        if (!write || item.tktp != "op" || opIs(item, "ALL")) return true;
        if (!typeSeen) {
            const std::string w = services::trimmed(item.tkcha);
            if (w == "vv") variableWrite = true;
            else if (w != "rv" && w != "st" && w != "as")
                return k3t.unexpected("TKOP for type of write: ", item.tkcha, err), false;
            typeSeen = handled = true;
            return true;
        }
        if (!mapSeen) {
            const std::string w = services::trimmed(item.tkcha);
            if (w == "el") wrmapc = 'c';
            else if (w != "in") return k3t.unexpected("TKOP for WRMAPC: ", item.tkcha, err), false;
            mapSeen = handled = true;
        }
        return true;
    };
    auto takeArguments = [&] {
        nargs = item.nargs;
        // The copy is bounded by the array size, but nargs itself is not. It is checked against
        // kMaxArguments after the loop, before the arrays are used.
        for (std::int32_t k = 0; k < std::min(nargs, kMaxArguments); ++k) {
            const auto a = static_cast<std::size_t>(k);
            inel[a] = item.argKind[a];
            inValue[a] = item.argInt[a];
            inSet[a] = item.argSet[a];
        }
    };

    bool complete = false;
    while (!complete) {
        // The start of the token is kept so that state 1 can look at it, pick a form and let state
        // 2 or 3 read the same token again.
        const std::int32_t at = pos;
        if (!read()) return;
        pos = item.next;
        switch (state) {
        case 0:
            if (!opIs(item, write ? "BWRIT" : "BDISP")) return k3t.internal("E-Expected begin operator", err);
            state = 1;
            break;
        case 1: {
            if (item.tktp == "ar") {
                objectKind = 's';
                pos = at;
                state = 2;
                break;
            }
            // In a write a "vv" token is valid here only after the type marker. A display has no
            // markers, so it may begin with one.
            if (item.tktp == "vv" && !(write && typeSeen) && write)
                return k3t.internal("E-Unexpected XIGTP/WRTYPEREC", err);
            if (opIs(item, "ALL") || item.tktp == "rv" || item.tktp == "vv") {
                objectKind = 'c';
                pos = at;
                state = 3;
                break;
            }
            bool handled = false;
            if (!writeMarker(handled)) return;
            if (handled) break;
            ErrMsg print;
            services::zvto1(R"(TKTP="%t")", item.tktp, 0, print);
            return k3t.fail("E-Expected AR, CS or ALL", err);
        }
        case 2:
            if (item.tktp != "ar") return k3t.fail("E-Expecting an array name", err);
            csno = item.tkint;
            // A negative number means a variable in a display but a set in a write, so the sign is
            // removed for the display alone and variableDisplay remembers it.
            if (csno < 0 && !write) {
                csno = -csno;
                variableDisplay = true;
            }
            // The whole object has no argument tokens, so each argument is entered as an index of
            // value 0. These are placeholders: kind 's' skips the steps below that look indices
            // up.
            if (csno > 0) {
                nargs = variableWrite || variableDisplay ? c.vcnind(csno) : c.csnind(csno);
                for (std::int32_t k = 0; k < std::min(nargs, kMaxArguments); ++k) {
                    inel[static_cast<std::size_t>(k)] = 'i';
                    inValue[static_cast<std::size_t>(k)] = 0;
                }
            }
            state = write ? 5 : 8;
            break;
        case 3: {
            if (opIs(item, "ALL")) {
                // An index may be bound by one quantifier at a time; a second binding would make
                // it unclear which set an argument runs over.
                for (std::int32_t k = 0; k < nq; ++k)
                    if (qIndex[static_cast<std::size_t>(k)] == item.index) return k3t.fail("E-Index is already active", err);
                if (nq >= kMaxQuantifiers) return k3t.internal("E-TPINSK too large", err);
                qIndex[static_cast<std::size_t>(nq)] = item.index;
                qSet[static_cast<std::size_t>(nq)] = item.set;
                ++nq;
                ++pending;
                break;
            }
            bool handled = false;
            if (!writeMarker(handled)) return;
            if (handled) break;
            const bool object = item.tktp == "rv" || (item.tktp == "vv" && (!write || variableWrite));
            // Tokens that are neither quantifier, marker nor object are passed over until the
            // object itself arrives.
            if (!object) break;
            if (item.tktp == "vv" && !write) variableDisplay = true;
            csno = item.tkint;
            if (write && !(typeSeen && mapSeen))
                return k3t.internal("E-Expect WRTYPEREC and WRMPACREC true for complicated write", err);
            if (csno <= 0) return k3t.internal("E-Expect CSNO > 0", err);
            takeArguments();
            // An object with arguments but no quantifiers has nothing to close, so state 4 is
            // skipped.
            state = pending > 0 ? 4 : write ? 5 : 8;
            break;
        }
        case 4:
            if (pending <= 0) return k3t.fail("E-No operators on the stack", err);
            // With two quantifiers pending goes from 2 to 1 and the state stays; the next token
            // brings it to 0 and the state moves on.
            if (--pending > 0) break;
            if (write) {
                state = 5;
            } else {
                file = 0;
                fileForm = ' ';
                state = 8;
            }
            break;
        case 5:
            if (item.tktp != "ln") return k3t.internal("E-Expecting a logical file name", err);
            file = item.tkint;
            // Only a header array file is followed by header and long name tokens. Otherwise the
            // end token comes next, and a file number that is not positive gets form 't'.
            if (file != -1 && file > 0 && t.flfm(file) == 'h') {
                fileForm = 'h';
                state = 6;
            } else {
                fileForm = file > 0 ? t.flfm(file) : 't';
                state = 8;
            }
            break;
        case 6:
            if (item.tktp != "hd") return k3t.internal("E-Expecting a header", err);
            // The length is held between 0 and 4 before the cut, so neither a negative nor a long
            // value reaches substr. The long name is treated the same way with 70.
            header = services::padded(std::string_view(item.tkcha2).substr(0, std::min<std::size_t>(4, static_cast<std::size_t>(std::max(item.length, 0)))), 4);
            state = 7;
            break;
        case 7:
            if (item.tktp != "lg") return k3t.internal("E-Expecting long name", err);
            longName = services::padded(std::string_view(item.tkcha2).substr(0, std::min<std::size_t>(70, static_cast<std::size_t>(std::max(item.length, 0)))), 70);
            // A blank long name counts as length 1, which agrees with the single blank that qbsrwd
            // stores for it.
            longNameLength = std::max<std::int32_t>(1, static_cast<std::int32_t>(services::sigLen(longName)));
            state = 8;
            break;
        case 8:
            if (!opIs(item, write ? "EWRIT" : "EDISP")) return k3t.internal("E-Expected end operator", err);
            complete = true;
            break;
        default: return k3t.internal("E-UNEXPECTED STATE", err);
        }
    }
    // WRITE(ALLSETS) has its header from the statement, not a token.
    if (write && result.wrvt == 'S') header = "xXaS";

    const bool variable = variableWrite || variableDisplay;
    // After the display case has lost its sign, a negative number can only be a set: -4 is set 4,
    // and -1 with header "xXaS" stands for all sets.
    const bool setWrite = csno < 0;
    std::vector<std::int32_t> argSets;
    if (csno > 0) {
        // The number of arguments is taken again from the tables and tested here. The loops below
        // index arrays of kMaxArguments entries by it.
        nargs = variable ? c.vcnind(csno) : c.csnind(csno);
        if (nargs > kMaxArguments) return k3t.internal("E-Cannot handle more than 7 arguments", err);
        for (std::int32_t k = 0; k < nargs; ++k)
            argSets.push_back(variable ? c.vcstn(c.vcstnp(csno) + k) : c.csstn(c.csstnp(csno) + k));
    } else {
        nargs = 0;
    }

    // Subset chains, excluding those of the post-simulation part in an
    // ordinary statement.
    auto chain = [&](std::int32_t small, std::int32_t big, std::vector<std::int32_t>* buffer, std::int32_t room,
                     std::string_view name, bool& found, std::int32_t& depth) {
        if (!runTableChain(small, big, nssbfi().subsetsBefore, postsim == 'n', room, name, found, depth, buffer, err))
            return k3t.trace(), false;
        return true;
    };

    std::vector<std::int32_t> smallSets(static_cast<std::size_t>(nargs), 0), mapCounts(static_cast<std::size_t>(nargs), 0);
    std::vector<std::int32_t> chains;
    std::int32_t totalMaps = 0;
    if (objectKind == 'c') {
        for (std::int32_t k = 0; k < nargs; ++k) {
            const auto a = static_cast<std::size_t>(k);
            // An element of the argument's own set stays as it is. One from another set must be
            // the sole element of a fixed set that is a subset of the argument's set, and is
            // replaced by a quantifier over that set. This has to come before the test for
            // subsets, which looks at indices alone.
            if (inel[a] != 'e' || inSet[a] == argSets[a]) continue;
            const std::int32_t es = inSet[a];
            if (es < 1 || t.stelst(es) != 'f' || t.szub(es) != 1 || inValue[a] != 1)
                return k3t.internal("E - QBSCEN check failed", err);
            bool found = false;
            std::int32_t depth = 0;
            if (!chain(es, argSets[a], nullptr, kElementChainRoom, "MSSDE2 decared locally in QBCD3T", found, depth))
                return;
            if (!found) return k3t.internal("E - QBSCEN check - not a subset", err);
            std::int32_t top = 0;
            for (std::int32_t j = 0; j < nq; ++j) top = std::max(top, qIndex[static_cast<std::size_t>(j)]);
            if (nq >= kMaxQuantifiers) return k3t.internal("E-TPINSK too large", err);
            // The new index is one above the highest in use so that it cannot clash. With indices
            // 1 and 2 over two sets and an element of set 9, index 3 over set 9 is added and the
            // argument becomes index 3.
            qIndex[static_cast<std::size_t>(nq)] = top + 1;
            qSet[static_cast<std::size_t>(nq)] = es;
            ++nq;
            inel[a] = 'i';
            inValue[a] = top + 1;
        }
        // Gives 0 for an index that no quantifier binds, which cannot be a real set as sets count
        // from 1.
        auto quantifierSet = [&](std::int32_t index) {
            for (std::int32_t j = 0; j < nq; ++j)
                if (qIndex[static_cast<std::size_t>(j)] == index) return qSet[static_cast<std::size_t>(j)];
            return std::int32_t{0};
        };
        for (std::int32_t k = 0; k < nargs; ++k) {
            const auto a = static_cast<std::size_t>(k);
            if (inel[a] == 'i') {
                const std::int32_t qs = quantifierSet(inValue[a]);
                if (qs == 0) return k3t.internal("E-Index not active", err);
                // One argument whose index runs over another set than its own is enough to make
                // the whole object kind 'S', and then mapping data is worked out for each
                // argument.
                if (qs != argSets[a]) objectKind = 'S';
            } else if (inel[a] != 'e') {
                return k3t.internal("E-Unexpected value of INEL(I)", err);
            }
        }
        if (objectKind == 'S') {
            for (std::int32_t k = 0; k < nargs; ++k) {
                const auto a = static_cast<std::size_t>(k);
                if (inel[a] == 'i') {
                    const std::int32_t qs = quantifierSet(inValue[a]);
                    bool found = false;
                    std::int32_t depth = 0;
                    // The chains share one buffer of kMaxChains entries.
                    const auto room = kMaxChains - static_cast<std::int32_t>(chains.size());
                    if (!chain(qs, argSets[a], &chains, room, "MXSSDN", found, depth)) return;
                    if (!found) return k3t.internal("E-Expect subset", err);
                    smallSets[a] = qs;
                    // The sign of the count tells the two set types apart, while totalMaps adds
                    // depths without sign. Depth 2 for type 'n' and depth 1 for type 'i' give
                    // counts 2 and -1 and a total of 3.
                    if (t.sttp(qs) == 'n') mapCounts[a] = depth;
                    else if (t.sttp(qs) == 'i') mapCounts[a] = -depth;
                    else return k3t.internal("E-Unexpected STTP", err);
                    totalMaps += depth;
                } else {
                    // An argument given as an element needs no mapping, so its small set is its
                    // own set.
                    smallSets[a] = argSets[a];
                    mapCounts[a] = 0;
                }
            }
        }
    }

    // Checks before writing.
    if (csno > 0 && !variable && c.cstp(csno) == 'i' && c.csnind(csno) > 2 && write && objectKind != 's')
        return k3t.internal("E-Only simple write of int coeff of dim 3 plus allowed", err);
    // WRITE(ALLSETS) is exempt since its token list goes straight to the "ar" token without
    // markers.
    if (write && header != "xXaS" && !(typeSeen && mapSeen))
        return k3t.internal("E-Expect WRTYPEREC,WRMAPCREC for write", err);
    // A written coefficient with a domain set is a mapping, with or without BY_ELEMENTS. Form 'c'
    // on something else is an internal error.
    const bool mapping = write && csno > 0 && !variable && c.csmpdm(csno) > 0;
    if (wrmapc == 'c' && !mapping) return k3t.internal("E-WRMAP problem", err);
    // Values exist only for a variable whose status is 'c' or 'b'. For another status the message
    // goes to the terminal and the call fails before a record is written.
    if (variable && c.vcstat(csno) != 'c' && c.vcstat(csno) != 'b') {
        ErrMsg print;
        services::zvtog("t", 0, R"(\n \%\% Sorry, cannot write or display values of variable "%t")",
                        R"(\n  since it has been substituted out of the model.\n)", R"(\x)",
                        services::trimmed(c.vcnam(csno)), "", "", 0, 0, 0.0f, 0.0f, print);
        return k3t.fail("E-Cannot write subbed out variable", err);
    }

    // The records.
    tables::TypeRecord type;
    type.type = "3t";
    if (!tables::writeStatementRecord(exsUnit, type, err)) return k3t.trace();
    tables::WriteKindRecord kindRecord;
    // Kind "wm" announces the mapping record that follows next, so the same flag decides both.
    kindRecord.kind = mapping ? "wm" : write ? "wr" : "ds";
    kindRecord.statement = statement;
    if (!tables::writeStatementRecord(exsUnit, kindRecord, err)) return k3t.trace();
    if (mapping) {
        tables::WriteMappingRecord m;
        m.form = wrmapc;
        m.coefficient = csno;
        m.name = services::padded(c.csnam(csno), 12);
        m.domain = c.csmpdm(csno);
        m.codomain = c.csmpcd(csno);
        m.longNameLength = longNameLength;
        if (!tables::writeStatementRecord(exsUnit, m, err)) return k3t.trace();
    }
    tables::WriteObjectRecord o;
    o.objectKind = objectKind;
    // The sign is put back for a displayed variable. A written one stays positive and is marked by
    // variableWrite.
    o.object = variableDisplay ? -csno : csno;
    o.nargs = nargs;
    o.sets = argSets;
    if (write) {
        o.file = file;
        // A file number one past the table is stored as 0 in the second field: with numfl 4, file
        // 5 gives file 5 and file2 0.
        o.file2 = file == t.numfl + 1 ? 0 : file;
        o.fileForm = fileForm;
    } else {
        o.file = 0;
        // nq includes the quantifiers added for single-element arguments, so such a display is
        // recorded like one with quantifiers of its own.
        o.file2 = nq > 0 ? 0 : kNoFile;
        o.fileForm = nq > 0 ? ' ' : '?';
    }
    o.header = o.header2 = header;
    o.longNameLength = longNameLength;
    if (setWrite) {
        o.objectType = header == "xXaS" ? 'S' : 's';
        // For all sets the name is left blank, because -csno would be 1 and would name the first
        // set.
        o.name = services::padded(header == "xXaS" ? "" : t.stnm(-csno), 15);
        o.csiufm = 'n';
    } else if (variable) {
        o.objectType = 'r';
        o.name = services::padded(c.vcnam(csno), 15);
    } else {
        o.objectType = c.cstp(csno);
        o.csow = c.csow(csno) != 0 ? 1 : 0;
        o.name = services::padded(c.csnam(csno), 15);
    }
    // The text order and separator come from the row of the file table, which the terminal does
    // not have.
    if (write && file > 0) {
        o.textOrder = services::padded(t.fltoo(file), 3);
        o.separator = t.flspsp(file);
    }
    o.label = services::padded(write ? result.wrinfo : result.dsinfo, 80);
    o.postsim = postsim;
    o.variableWrite = variableWrite ? 1 : 0;
    if (!tables::writeStatementRecord(exsUnit, o, err)) return k3t.trace();
    if (write) {
        // A write gets this record even without a long name; it then holds one blank with length
        // 1, so the length agrees with the text.
        tables::LongNameRecord l;
        l.length = longNameLength;
        l.text = longName.substr(0, static_cast<std::size_t>(longNameLength));
        if (!tables::writeStatementRecord(exsUnit, l, err)) return k3t.trace();
    }
    // A whole object of kind 's' has no index record. For kind 'c' the small sets and map counts
    // are zeros and the chain list is empty, since they are filled for kind 'S' alone.
    if (objectKind == 'c' || objectKind == 'S') {
        tables::WriteIndexRecord x;
        x.maps = objectKind == 'S';
        x.nargs = nargs;
        // A fixed element is stored by its number and an index as 0, so elements 3 and 5 around an
        // index give 3, 0, 5.
        for (std::int32_t k = 0; k < nargs; ++k)
            x.elements.push_back(inel[static_cast<std::size_t>(k)] == 'e' ? inValue[static_cast<std::size_t>(k)] : 0);
        x.smallSets = smallSets;
        x.mapCounts = mapCounts;
        x.totalMaps = totalMaps;
        x.chains = chains;
        if (!tables::writeStatementRecord(exsUnit, x, err)) return k3t.trace();
    }
}

}  // namespace statements
