#include "sets/subsets.hpp"

#include <string>
#include <vector>

#include "blocks/pqtpsi.hpp"
#include "harray/recordgroups.hpp"
#include "harray/typedio.hpp"
#include "manref/zvmanref.hpp"
#include "services/arrayutil.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "sets/datafile.hpp"
#include "sets/due.hpp"
#include "tables/namehash.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"
#include "tables/stores.hpp"

namespace sets {

using services::ErrMsg;
using services::RoutineTrace;
using tables::RecordReadReport;

namespace {

constexpr RoutineTrace kPqrssi{"PQRSSI"};
constexpr RoutineTrace kPqniss{"PQNISS"};
constexpr RoutineTrace kPqiss{"PQISS"};
constexpr RoutineTrace kPqssc{"PQSSC"};
constexpr RoutineTrace kPqssel{"PQSSEL"};
constexpr RoutineTrace kPqssen{"PQSSEN"};
constexpr RoutineTrace kReserve{"PQSSRM"};

// Caller "pq" reads the type record, which must be "ss"; "hs" has read it.
[[nodiscard]] bool readTypeRecord(const RoutineTrace& trace, std::string_view caller, int unit, ErrMsg& err)
{
    if (caller == "hs") return true;
    if (caller != "pq") {
        trace.internal("E-Unexpected CALLER", err);
        return false;
    }
    tables::TypeRecord t;
    if (!tables::readStatementRecord(unit, t, RecordReadReport::Stop, err)) {
        trace.trace();
        return false;
    }
    if (t.type != "ss") {
        trace.internal("E-Expected SS", err);
        return false;
    }
    return true;
}

[[nodiscard]] bool announce(const RoutineTrace& trace, std::string_view small, std::string_view big, ErrMsg& err)
{
    services::zvto2("'%t' as a subset of '%t'", R"(\x)", small, big, 0, 0, err);
    return !trace.failed(err);
}

// The mapping of subset ssno: SSZ(small) entries of SSMP from SSMPST(ssno).
std::span<std::int32_t> mappingOf(std::int32_t ssno, std::int32_t smallSet)
{
    auto& ssmp = tables::hsinc6().ssmp;
    const std::int64_t start = tables::hsinc5().ssmpst(ssno);
    const std::int64_t n = tables::hsinc5().ssz(smallSet);
    return {ssmp.data() + (start - 1), static_cast<std::size_t>(n)};
}

std::int64_t positionInSet(std::int32_t set, std::string_view name)
{
    const auto& t = tables::hsinc5();
    const auto& stel = tables::hsinc3().stel;
    for (std::int32_t k = 0; k < t.ssz(set); ++k)
        if (services::equalTrimmedNoCase(stel(static_cast<std::int64_t>(t.elad(set)) + k), name)) return k + 1;
    return 0;
}

}  // namespace

void pqrssi(int unit, int stepBack, std::int32_t& ssno, char& settp, std::int32_t& smallSet, char& kind, ErrMsg& err)
{
    tables::SubsetHeaderRecord h;
    if (!tables::readStatementRecord(unit, h, RecordReadReport::Stop, err)) return kPqrssi.trace();
    ssno = h.ssno;
    settp = h.settp;
    smallSet = h.smallSet;
    kind = h.kind;
    if (stepBack != 0) {
        harray::zvbsp(unit, 1, err);
        if (kPqrssi.failed(err)) return;
    }
}

void pqniss(std::string_view caller, int axsun, std::int32_t expectedSsno, ErrMsg& err)
{
    if (!readTypeRecord(kPqniss, caller, axsun, err)) return;
    tables::SubsetRecord r;
    if (!tables::readStatementRecord(axsun, r, RecordReadReport::Stop, err)) return kPqniss.trace();
    if (!subsetStatementDue(r.postsim)) return;
    if (!announce(kPqniss, r.smallName, r.bigName, err)) return;
    if (r.ssno != expectedSsno) return kPqniss.internal("E-Unexpected N1", err);
    const auto& t = tables::hsinc5();
    const std::int32_t ss = r.ssno;
    services::incpar(t.ssmpst(ss) + t.ssz(r.smallSet) - 1, tables::hsinc6().dssmp, "DSSMP", err);
    if (kPqniss.checkFailed(err)) return;
    if (r.sstp == 'f') return;
    if (r.sstp != 'e' && r.sstp != 'n') return kPqniss.internal("E-Unexpected SSTP", err);
    if (t.ssmpst(ss) <= 0) return kPqniss.internal("E-Expect SSMPST(SSNO) > 0", err);
    const std::int32_t n = t.ssz(r.smallSet);
    const auto dest = mappingOf(ss, r.smallSet);
    if (r.sstp == 'e') pqssel(r.smallSet, r.bigSet, n, dest, err);
    else pqssen(r.fileNo, r.header, n, t.ssz(r.bigSet), n, dest, err);
    if (kPqniss.failed(err)) return;
}

void pqssel(std::int32_t smallSet, std::int32_t bigSet, std::int32_t room, std::span<std::int32_t> dest, ErrMsg& err)
{
    const auto& t = tables::hsinc5();
    const auto& stel = tables::hsinc3().stel;
    const std::int32_t ns = t.ssz(smallSet);
    const std::int32_t nb = t.ssz(bigSet);
    if (room < ns) return kPqssel.fail("E-DIMMAP is too small", err);
    const std::int64_t sa = t.elad(smallSet);
    const std::int64_t ba = t.elad(bigSet);
    tables::FoldedNameIndex big;
    if (!big.reset(nb)) return kPqssel.noMemory(err);
    auto nameAt = [&](std::int64_t p) { return std::string_view(stel(ba + p - 1)); };
    for (std::int32_t k = 1; k <= nb; ++k) big.insertFirst(stel(ba + k - 1), k, nameAt);
    for (std::int32_t i = 1; i <= ns; ++i) {
        const std::string& element = stel(sa + i - 1);
        const std::int64_t p = big.find(element, nameAt);
        if (p != 0) {
            dest[static_cast<std::size_t>(i - 1)] = static_cast<std::int32_t>(p);
            continue;
        }
        const std::string& sname = t.stnm(smallSet);
        const std::string& bname = t.stnm(bigSet);
        ErrMsg print;
        services::zvto1(R"(\n Must stop because set '%t' is not)", sname, 0, print);
        services::zvto1(R"(  a subset of the set '%t'. This is because\x)", bname, 0, print);
        services::zvto2("   element '%t' of set '%t' is not", R"(\x)", element, sname, 0, 0, print);
        services::zvto1("    an element of set '%t'.", bname, 0, print);
        const std::string_view trimmedName = services::trimmedView(sname);
        if (ns == 1 && trimmedName.size() >= 3 && services::upperAscii(trimmedName.substr(0, 2)) == "S@") {
            services::zvtog("t", 0, " Please note that the set '%t' is probably a set",
                            R"(\n  introduced by QUENDIL to handle the quoted element)",
                            R"(\n  "%t" in a statement in your QUENDIL Input file.)", sname, element, "", 0, 0,
                            0.0f, 0.0f, print);
            manref::manreftt("zkd2.4.2.4", "[See section 4.2.4 of ZKD-2.]", print);
        }
        return kPqssel.fail("E-Subset declaration not satisfied", err);
    }
}

void pqssen(std::int32_t fileNo, std::string_view header, std::int32_t count, std::int32_t bound,
            std::int32_t room, std::span<std::int32_t> dest, ErrMsg& err)
{
    attachReadFile(fileNo, err);
    if (kPqssen.failed(err)) return;
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::string longName(70, ' ');
    if (!harray::dataArrayIs(readUnit(), header, "2I", kPqssen, err)) return;
    harray::getivn(readUnit(), header, dest.first(static_cast<std::size_t>(std::max(room, 0))), 1, rows, cols,
                   longName, err);
    if (kPqssen.failed(err)) return;
    ErrMsg print;
    if (rows != 1 && cols != 1) {
        services::zvto2(R"(\n  At header '%s' expected vector of %i integers but\x)", R"(\x)", header, "", count, 0,
                        print);
        services::zvto2("   found a matrix of size %i by %i.", R"(\x)", "", "", rows, cols, print);
        return kPqssen.fail("E-Matrix found when vector expected", err);
    }
    if (!((rows == count && cols == 1) || (rows == 1 && cols == count))) {
        services::zvtog("t", 0, R"(\n  At header '%s' expected %i integers but found %i.)", R"(\x)", R"(\x)", header,
                        "", "", count, std::max(rows, cols), 0.0f, 0.0f, print);
        return kPqssen.fail("E-Size mismatch", err);
    }
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t v = dest[static_cast<std::size_t>(k)];
        if (v < 1 || v > bound) {
            services::zvtog("t", 0, R"(\n  At header '%s' expected numbers between one and %i)",
                            R"(\n    but one is equal to %i.)", R"(\x)", header, "", "", bound, v, 0.0f, 0.0f, print);
            return kPqssen.fail("E-Value out of range", err);
        }
    }
    bool increasing = true;
    for (std::int32_t k = 1; k < count && increasing; ++k)
        increasing = dest[static_cast<std::size_t>(k)] > dest[static_cast<std::size_t>(k - 1)];
    if (increasing) return;
    // The first pair, by its first number, of equal numbers: the first number
    // whose value occurs again anywhere.
    std::vector<std::int32_t> seen;
    if (!services::tryAllocate(seen, static_cast<std::int64_t>(bound) + 1, 0)) return kPqssen.noMemory(err);
    for (std::int32_t k = 0; k < count; ++k) ++seen[static_cast<std::size_t>(dest[static_cast<std::size_t>(k)])];
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t v = dest[static_cast<std::size_t>(k)];
        if (seen[static_cast<std::size_t>(v)] < 2) continue;
        services::zvtog("t", 0, R"(\n  At header '%s' expected numbers to be distinct,but)",
                        R"(\n   found two equal to %i.)", R"(\x)", header, "", "", v, 0, 0.0f, 0.0f, print);
        return kPqssen.fail("E-Values not distinct", err);
    }
}

void pqiss(std::string_view caller, int axsun, std::int32_t expectedSsno, ErrMsg& err)
{
    if (!readTypeRecord(kPqiss, caller, axsun, err)) return;
    tables::IntertemporalSubsetRecord r;
    if (!tables::readStatementRecord(axsun, r, RecordReadReport::Stop, err)) return kPqiss.trace();
    if (!subsetStatementDue(r.postsim)) return;
    if (!announce(kPqiss, r.smallName, r.bigName, err)) return;
    if (r.ssno != expectedSsno) return kPqiss.internal("E-N1 unexpected value", err);
    auto& t = tables::hsinc5();
    const std::int32_t ss = r.ssno;
    if (r.elst == '=' || r.elst == 'f') {
        // Only the first element is looked for: the elements of an
        // intertemporal set follow one another.
        if (t.ssz(r.smallSet) < 1) {
            t.ssios(ss) = 0;
            return;
        }
        const std::int64_t p = positionInSet(r.bigSet, tables::hsinc3().stel(t.elad(r.smallSet)));
        if (p == 0) return kPqiss.internal("E-Element not found", err);
        t.ssios(ss) = static_cast<std::int32_t>(p - 1);
        return;
    }
    if (r.elst != 'i') return kPqiss.unexpected("ELST:", std::string(1, r.elst), err);
    const std::int64_t offset = static_cast<std::int64_t>(t.stist(r.smallSet)) - t.stist(r.bigSet);
    t.ssios(ss) = static_cast<std::int32_t>(offset);
    ErrMsg print;
    if (offset < 0) {
        services::zvto2(R"(\n The first element of '%t' is not in '%t'.)", R"(\x)", r.smallName, r.bigName, 0, 0, print);
        return kPqiss.fail("E-Not a subset", err);
    }
    if (offset + t.ssz(r.smallSet) > t.ssz(r.bigSet)) {
        services::zvto2(R"(\n The last element of '%t' is not in '%t'.)", R"(\x)", r.smallName, r.bigName, 0, 0, print);
        return kPqiss.fail("E-Not a subset", err);
    }
}

void pqssc(std::string_view caller, int axsun, std::int32_t ssno, std::int32_t smallSet, ErrMsg& err)
{
    if (!readTypeRecord(kPqssc, caller, axsun, err)) return;
    tables::ComplementRecord r;
    if (!tables::readStatementRecord(axsun, r, RecordReadReport::Stop, err)) return kPqssc.trace();
    if (static_cast<std::int64_t>(r.chain.size()) != r.nchain) return kPqssc.internal("E-NSSMAP problem", err);
    if (!subsetStatementDue('n')) return;
    if (!announce(kPqssc, r.smallName, r.bigName, err)) return;
    const auto& t = tables::hsinc5();
    const auto& ssmp = tables::hsinc6().ssmp;
    const std::int32_t dssmp = tables::hsinc6().dssmp;
    services::incpar(t.ssmpst(ssno) + t.ssz(smallSet) - 1, dssmp, "DSSMP", err);
    if (kPqssc.checkFailed(err)) return;
    if (t.ssmpst(ssno) <= 0) return kPqssc.internal("E-Expect SSMPST(SSNO) > 0", err);

    // Where the chain carries each element of X in Y.  Every chain member
    // must have its mapping inside SSMP and every index carried must lie in
    // the set it stands for.
    const std::int32_t ny = t.ssz(r.bigSet);
    const std::int32_t nx = t.ssz(r.outSet);
    for (std::int32_t c : r.chain) {
        if (c < 1 || c > t.numss || t.ssmpst(c) < 1 ||
            static_cast<std::int64_t>(t.ssmpst(c)) + t.ssz(t.ssltsn(c)) - 1 > dssmp)
            return kPqssc.internal("E-Chain subset has no mapping", err);
    }
    std::vector<char> covered;
    if (ny < 0 || nx < 0 || !services::tryAllocate(covered, static_cast<std::int64_t>(ny) + 1, char{0}))
        return ny < 0 || nx < 0 ? kPqssc.internal("E-Unexpected SSZ", err) : kPqssc.noMemory(err);
    for (std::int32_t k = 1; k <= nx; ++k) {
        std::int32_t idx = k;
        for (std::int32_t c : r.chain) {
            if (idx < 1 || idx > t.ssz(t.ssltsn(c))) return kPqssc.internal("E-Chain index outside its set", err);
            idx = ssmp(t.ssmpst(c) + idx - 1);
        }
        if (idx < 1 || idx > ny) return kPqssc.internal("E-Chain index outside its set", err);
        covered[static_cast<std::size_t>(idx)] = 1;
    }
    std::int32_t count = 0;
    for (std::int32_t j = 1; j <= ny; ++j) count += covered[static_cast<std::size_t>(j)] == 0 ? 1 : 0;
    // The count is checked before anything is written: a wrong count would
    // write past the subset's room.
    services::tsteqi(count, t.ssz(smallSet), "E 1 100", err);
    if (kPqssc.checkFailed(err)) return;
    auto& out = tables::hsinc6().ssmp;
    std::int64_t w = t.ssmpst(ssno);
    for (std::int32_t j = 1; j <= ny; ++j)
        if (covered[static_cast<std::size_t>(j)] == 0) out(w++) = j;
}

void reserveSubsetRoom(std::int32_t ssno, std::int32_t smallSet, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    if (t.ssmpst(ssno) > 0) return;
    const std::int32_t n = t.ssz(smallSet);
    if (n < 0) return kReserve.internal("E-Subset's small set has no size", err);
    auto& top = blocks::pqtpsi().nssmp;
    const std::int64_t need = static_cast<std::int64_t>(top) + std::max(n, 1);
    if (need > 2147483647) return kReserve.noMemory(err);
    t.ssmpst(ssno) = top + 1;
    top += n;
    tables::pqincp(static_cast<std::int32_t>(need), tables::hsinc6().dssmp, "DSSMP", err);
    if (kReserve.failed(err)) return;
}

}  // namespace sets
