#include "sets/setstatements.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpsi.hpp"
#include "harray/recordgroups.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "sets/due.hpp"
#include "sets/elementnames.hpp"
#include "sets/setexpr.hpp"
#include "blocks/pqbas1.hpp"
#include "tables/arraysize.hpp"
#include "tables/modelaccess.hpp"
#include "tables/productsets.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpcodes.hpp"
#include "tables/setexpstore.hpp"
#include "tables/statementrecords.hpp"
#include "tables/stores.hpp"

namespace sets {

using services::ErrMsg;
using services::RoutineTrace;
using tables::RecordReadReport;
using tables::SetRecord;

namespace {

constexpr RoutineTrace kPqst{"PQST"};
constexpr RoutineTrace kPqrsti{"PQRSTI"};

struct FArrayView {
    const float* data;
    std::int64_t size;
    std::int64_t start;
};

[[nodiscard]] bool say(std::string_view fmt, std::string_view text, std::int32_t value, ErrMsg& err)
{
    services::zvto1(fmt, text, value, err);
    return !kPqst.failed(err);
}

std::span<std::int32_t> icmemFrom(std::int64_t pos)
{
    auto& m = tables::hsinc4().icmem;
    return {m.data() + (pos - 1), static_cast<std::size_t>(m.size() - (pos - 1))};
}

// The value of integer coefficient cn for caller "hs": straight from the
// coefficient memory (or its post-simulation copy).
[[nodiscard]] bool coefficientForInterpreter(std::int32_t cn, std::string_view which, std::int32_t& value, ErrMsg& err)
{
    const auto& h1 = tables::hsinc1();
    const std::int32_t pos = h1.cspos(cn);
    if (h1.cspostsim(cn) == 'n') {
        if (pos < 1 || pos > tables::hsinc4().dicmem)
            return kPqst.internal("E-Unexpected CSWKST(" + std::string(which) + ")", err), false;
        value = tables::hsinc4().icmem(pos);
    } else {
        if (pos < 1 || pos > tables::psimmod2().dicmemps)
            return kPqst.internal("E-Unexpected CSWKST(" + std::string(which) + ")", err), false;
        value = tables::psimmod2().icmemps(pos);
    }
    return true;
}

// Step 5: the current values of the size, start and end coefficients into
// ICMEM(1) to ICMEM(3).
[[nodiscard]] bool copyCoefficients(const SetRecord& r, ErrMsg& err)
{
    tables::allicm("?", 3, err);
    if (kPqst.failed(err)) return false;
    const std::int32_t numbers[3] = {r.szcn, r.iscn, r.iecn};
    for (int k = 0; k < 3; ++k) {
        if (numbers[k] <= 0) continue;
        tables::modelAccessServices().ssctri(numbers[k], {}, icmemFrom(k + 1), err);
        if (kPqst.failed(err)) return false;
    }
    return true;
}

// The element store's consistency: the rooms of sets with names follow one
// another from position 1 in set order.
[[nodiscard]] bool storeConsistent(ErrMsg& err)
{
    const auto& t = tables::hsinc5();
    std::int64_t top = 0;
    for (std::int32_t i = 1; i <= t.numst; ++i) {
        if (t.stelst(i) != 'k' || (t.ssz(i) < 0 && t.elad(i) <= 0)) continue;
        if (t.elad(i) != top + 1) {
            ErrMsg print;
            services::zvtog("t", 0, R"(\n \%\% For set number %i, ELAD is %i but it should be %r.)", R"(\x)", R"(\x)",
                            "", "", "", i, t.elad(i), static_cast<float>(top + 1), 0.0f, print);
            kPqst.internal("E-ELAD,SSZ,STELST not consistent", err);
            return false;
        }
        top += t.ssz(i) >= 0 ? t.ssz(i) : t.szub(i);
    }
    return true;
}

// Step 11: room for the set's n names at the store's top, or in front of
// the first later set that has room, whose names (and those after) move up
// by n in one block.
[[nodiscard]] bool makeRoom(std::int32_t setno, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    auto& tp = blocks::pqtpei();
    const std::int32_t n = t.ssz(setno);
    if (n < 0) return kPqst.internal("E-SSZ(SETNO) problem", err), false;
    const std::int64_t oldTop = tp.namesInUse;
    const std::int64_t newTop = oldTop + n;
    if (newTop > 2147483647) return kPqst.noMemory(err), false;
    t.elad(setno) = static_cast<std::int32_t>(oldTop + 1);
    tp.namesInUse = static_cast<std::int32_t>(newTop);
    if (!growElementStore(newTop, err)) return false;
    std::int32_t j = 0;
    for (std::int32_t k = setno + 1; k <= t.numst; ++k) {
        if (t.elad(k) > 0) {
            j = k;
            break;
        }
    }
    if (j == 0) return true;
    std::int64_t end = 0;   // last position of the later rooms
    for (std::int32_t k = j; k <= t.numst; ++k)
        if (t.elad(k) > 0) end = std::max<std::int64_t>(end, static_cast<std::int64_t>(t.elad(k)) + t.szub(k) - 1);
    const std::int64_t from = t.elad(j);
    if (!growElementStore(end + n, err)) return false;
    if (n > 0 && end >= from) {
        auto& stel = tables::hsinc3().stel;
        std::string* base = stel.data();
        std::move_backward(base + (from - 1), base + end, base + end + n);
    }
    t.elad(setno) = static_cast<std::int32_t>(from);
    for (std::int32_t k = j; k <= t.numst; ++k)
        if (t.elad(k) > 0) t.elad(k) += n;
    return true;
}

[[nodiscard]] bool namesRoom(std::int32_t setno, std::int64_t count, ErrMsg& err)
{
    const std::int64_t elad = tables::hsinc5().elad(setno);
    if (count > 0 && elad < 1) return kPqst.internal("E-Set has no room in the element store", err), false;
    return growElementStore(elad + count - 1, err);
}

[[nodiscard]] bool productNames(const SetRecord& r, std::int32_t setno, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    if (!namesRoom(setno, t.ssz(setno), err)) return false;
    auto& stel = tables::hsinc3().stel;
    int done = 0;
    tables::ProductRepeat repeat;
    tables::pqelpr(0, std::span(stel.data(), static_cast<std::size_t>(stel.size())), t.stnm(r.opset1),
                   t.stnm(r.opset2), t.stnm(setno), t.elad(r.opset1), t.elad(r.opset2), t.elad(setno),
                   t.ssz(r.opset1), t.ssz(r.opset2), done, repeat, err);
    if (kPqst.failed(err)) return false;
    if (done == 1) return true;
    ErrMsg print;
    services::zvtog("t", 0, " Unable to allocate names for elements of Set product.",
                    R"(\n [Problem occurs with element "%t" (number %i) of first)",
                    R"(\n   set, and element "%t" (number %i) of second set.])", repeat.name1, repeat.name2, "",
                    repeat.i, repeat.j, 0.0f, 0.0f, print);
    kPqst.fail("E-Product not set up", err);
    return false;
}

[[nodiscard]] bool conditionNames(const SetRecord& r, std::int32_t setno, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    if (r.setcnd == 0) return kPqst.internal("E-Expect SETCND", err), false;
    if (!namesRoom(setno, t.ssz(setno), err)) return false;
    auto& stel = tables::hsinc3().stel;
    const auto& ssmp = tables::hsinc6().ssmp;
    const std::int64_t start = t.ssmpst(r.opset2);
    std::int64_t w = t.elad(setno);
    for (std::int32_t k = 0; k < t.ssz(r.opset1); ++k) {
        const std::int32_t p = ssmp(start + k);
        if (p <= 0) continue;
        if (!growElementStore(w, err)) return false;
        stel(w++) = stel(static_cast<std::int64_t>(t.elad(r.opset1)) + p - 1);
    }
    return true;
}

// The ranking values of caller "hs", straight from where the interpreter
// keeps them: a coefficient's in the coefficient memory of the pass (the
// post-simulation copy in a post-simulation pass), a variable's in the
// simulation results.
[[nodiscard]] bool interpreterRankingValues(const SetRecord& r, std::int32_t n, std::span<const float>& values, ErrMsg& err)
{
    const auto& h1 = tables::hsinc1();
    const FArrayView view = [&]() -> FArrayView {
        if (r.iein < 0) return {tables::simres0().simres.data(), tables::simres0().simres.size(), h1.vcwkst(-r.iein)};
        if (blocks::pqpostsim1().postsimStatements != 0)
            return {tables::psimmod2().rcmemps.data(), tables::psimmod2().rcmemps.size(), h1.cspos(r.iein)};
        return {tables::hsinc4().rcmem.data(), tables::hsinc4().rcmem.size(), h1.cspos(r.iein)};
    }();
    if (view.start < 1 || view.start + static_cast<std::int64_t>(n) - 1 > view.size)
        return kPqst.internal("E-Unexpected CSWKST(IEIN)", err), false;
    values = std::span<const float>(view.data + (view.start - 1), static_cast<std::size_t>(n));
    return true;
}

[[nodiscard]] bool rankedNames(std::string_view caller, const SetRecord& r, std::int32_t setno, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    const std::int32_t n = t.ssz(r.isin);
    if (!namesRoom(setno, n, err)) return false;
    if (r.iein == 0) return kPqst.internal("E-Unexpected IEIN value for ranked set", err), false;
    std::span<const float> values;
    if (caller == "pq") {
        tables::allrcm("?", std::max(1, n), err);
        if (kPqst.failed(err)) return false;
        auto& rc = tables::hsinc4().rcmem;
        const std::span<float> reals(rc.data(), static_cast<std::size_t>(rc.size()));
        if (r.iein > 0) tables::modelAccessServices().ssctri(r.iein, reals, {}, err);
        else tables::modelAccessServices().pqcuvtv("pq", "vc", -r.iein, reals, {}, err);
        if (kPqst.failed(err)) return false;
        values = reals.first(static_cast<std::size_t>(n));
    } else if (!interpreterRankingValues(r, n, values, err)) {
        return false;
    }
    const std::string order = services::trimmed(r.istem);
    if (order != "d" && order != "u")
        return kPqst.unexpected("ISTEM value for Set Ranked:", r.istem, err), false;
    auto& stel = tables::hsinc3().stel;
    tables::pqstrnk(n, order == "d" ? 1 : 0, t.elad(r.isin), t.elad(setno),
                    std::span(stel.data(), static_cast<std::size_t>(stel.size())), values, err);
    return !kPqst.failed(err);
}

// Step 8, a condition set: the selected elements' positions compacted in
// place at the start of the results, the rest zeroed; the mapping top
// advances.
[[nodiscard]] bool conditionSize(const SetRecord& r, std::int32_t setno, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    auto& ssmp = tables::hsinc6().ssmp;
    const std::int64_t start = t.ssmpst(r.opset2);
    const std::int64_t n = t.ssz(r.opset1);
    // The results must lie inside the mapping store before they are read.
    if (start < 1 || n < 0 || start + n - 1 > tables::hsinc6().dssmp)
        return kPqst.internal("E-Condition results outside SSMP", err), false;
    std::int32_t count = 0;
    for (std::int64_t j = 0; j < n; ++j) count += ssmp(start + j) == 1 ? 1 : 0;
    t.ssz(setno) = count;
    std::int64_t w = start;
    for (std::int64_t j = 1; j <= n; ++j)
        if (ssmp(start + j - 1) == 1) ssmp(w++) = static_cast<std::int32_t>(j);
    if (w - start != count) return kPqst.internal("E-ELPOS problem", err), false;
    for (; w <= start + n - 1; ++w) ssmp(w) = 0;
    const bool byActual = blocks::pqtpsi().advanceByActualSize != 0 &&
                          (blocks::pqprei().inPreliminaryPass != 0 || blocks::pqpostsim1().postsimStatements != 0);
    blocks::pqtpsi().nssmp += byActual ? count : r.szub0;
    return true;
}

// Step 10 for an expression: the size, from the sizes alone for a
// complement of a set without names, else by evaluating on the stacks.
[[nodiscard]] bool expressionSize(std::int32_t setno, ErrMsg& err)
{
    auto& t = tables::hsinc5();
    const auto& b = blocks::pqbas1();
    const std::int64_t first = tables::setExpCodesBefore(setno);
    if (b.nTermsSetExp(setno) == 3 && first + 3 <= b.dimSetExpArray) {
        const std::int32_t big = b.setExpArray(first + 1);
        const std::int32_t op = b.setExpArray(first + 2);
        const std::int32_t lit = b.setExpArray(first + 3);
        if (big > 0 && lit > 0 && op == tables::kComplement && t.stelst(lit) == 'u' && t.stelst(big) != 'u') {
            if (t.stelst(setno) != 'u') {
                ErrMsg print;
                services::zvto2("BIGSETNO=%i, LITSETNO=%i,", R"(\x)", "", "", big, lit, print);
                services::zvto2(R"(\n STELST(BIGSETNO)=%t, STELST(LITSETNO)=%t)", R"(\x)", std::string(1, t.stelst(big)),
                                std::string(1, t.stelst(lit)), 0, 0, print);
                services::zvto1("STELST(SETNO)=%t, SETNO=%i", std::string(1, t.stelst(setno)), setno, print);
                return kPqst.internal("E-Expect stelstUnknown", err), false;
            }
            if (t.sttp(big) != 'n' || t.sttp(lit) != 'n')
                return kPqst.internal("E-Expect Non-Intertemporal sets", err), false;
            t.ssz(setno) = t.ssz(big) - t.ssz(lit);
            return true;
        }
    }
    SetExpRequest rq;
    rq.caller = "pq";
    rq.setno = setno;
    bool doneOK = false;
    std::string errorType(20, ' ');
    std::int32_t size = 0;
    pqstexp(rq, doneOK, errorType, size, err);
    if (kPqst.failed(err)) return false;
    if (!doneOK) return kPqst.internal("E-Expect DoneOK true [1]", err), false;
    t.ssz(setno) = size;
    return true;
}

[[nodiscard]] bool expressionNames(std::int32_t setno, ErrMsg& err)
{
    SetExpRequest rq;
    rq.caller = "pq";
    rq.setno = setno;
    rq.doElements = true;
    bool doneOK = false;
    std::string errorType(20, ' ');
    std::int32_t size = 0;
    if (!namesRoom(setno, tables::hsinc5().ssz(setno), err)) return false;
    pqstexp(rq, doneOK, errorType, size, err);
    if (kPqst.failed(err)) return false;
    if (size != tables::hsinc5().ssz(setno)) return kPqst.internal("E-Unexpected ThisSetSize", err), false;
    if (!doneOK) return kPqst.internal("E-Expect DoneOK true [2]", err), false;
    return true;
}

void sizeRefused(const SetRecord& r, std::string_view line, std::int32_t size, ErrMsg& err)
{
    ErrMsg print;
    services::zvto1(R"(\n Error in specifying size of set '%t'.)", r.name, 0, print);
    services::zvto2(line, R"(\x)", "", "", size, r.szub0, print);
    kPqst.fail("E-Unexpected set size", err);
}

}  // namespace

void pqrsti(std::string_view caller, int axsun, std::int32_t& setno, std::int32_t& szcn, std::int32_t& iscn,
            std::int32_t& iecn, ErrMsg& err)
{
    int back = 0;
    if (caller == "pq") {
        tables::TypeRecord t;
        if (!tables::readStatementRecord(axsun, t, RecordReadReport::Stop, err)) return kPqrsti.trace();
        if (t.type != "st") return kPqrsti.internal("E-Expected ST", err);
        back = 2;
    } else if (caller == "hs") {
        back = 1;
    }
    SetRecord r;
    if (!tables::readStatementRecord(axsun, r, RecordReadReport::Stop, err)) return kPqrsti.trace();
    setno = r.n1;
    szcn = r.szcn;
    iscn = r.iscn;
    iecn = r.iecn;
    if (back == 0) return;
    harray::zvbsp(axsun, back, err);
    if (kPqrsti.failed(err)) return;
}

void pqst(std::string_view caller, int axsun, std::int32_t& setno, ErrMsg& err)
{
    const bool pq = caller == "pq";
    if (pq) {
        std::int32_t szcn = 0;
        std::int32_t iscn = 0;
        std::int32_t iecn = 0;
        pqrsti(caller, axsun, setno, szcn, iscn, iecn, err);
        if (kPqst.failed(err)) return;
        tables::TypeRecord type;
        if (!tables::readStatementRecord(axsun, type, RecordReadReport::Plain, err)) return kPqst.trace();
        if (type.type != "st") return kPqst.internal("E-Expected ST", err);
    }
    SetRecord r;
    if (!tables::readStatementRecord(axsun, r, RecordReadReport::Plain, err)) return kPqst.trace();
    if (!((r.iscomp == ' ' && r.setcnd == 0) || r.type == 'n' || r.iscomp == '='))
        return kPqst.internal("E-Unexpected ISCOMP/SETCND,TYPE", err);
    if (pq) {
        if (r.n1 != setno) return kPqst.internal("E-Unexpected N1", err);
    } else {
        setno = r.n1;
    }
    auto& t = tables::hsinc5();
    if (setno < 1 || setno > t.numst) return kPqst.internal("E-Unexpected N1", err);

    const std::int32_t sizeOnEntry = t.ssz(setno);
    if (!setStatementDue(r.postsim)) return;
    // The size, start and end values are taken whenever the statement is
    // due: a first pass that is not a preliminary pass would otherwise see
    // the values another set left in ICMEM.
    std::int32_t sizeValue = 0;
    std::int32_t startValue = 0;
    std::int32_t endValue = 0;
    if (pq) {
        if (!copyCoefficients(r, err)) return;
        const auto& ic = tables::hsinc4().icmem;
        sizeValue = ic(1);
        startValue = ic(2);
        endValue = ic(3);
    } else {
        if (r.szcn > 0 && r.type == 'n' && r.szst == 'c' && !coefficientForInterpreter(r.szcn, "SZCN", sizeValue, err))
            return;
        if (r.iscn > 0 && !coefficientForInterpreter(r.iscn, "ISCN", startValue, err)) return;
        if (r.iecn > 0 && !coefficientForInterpreter(r.iecn, "IECN", endValue, err)) return;
    }

    if (t.szub(setno) != r.szub0) {
        ErrMsg print;
        services::zvto2("SZUB0=%i, SZUB(SETNO)=%i", R"(\x)", "", "", r.szub0, t.szub(setno), print);
        return kPqst.internal("E-SZUB0 problem", err);
    }
    if (!say("Set '%t'", r.name, 0, err)) return;

    // Step 8: the size.
    std::int64_t first = 0;
    std::int32_t nf = 0;
    if (r.iscomp == 'r') {
        t.ssz(setno) = t.ssz(r.isin);
    } else if (r.iscomp == 'p') {
        // A product no 32-bit integer holds is refused, never wrapped.
        const std::int32_t factors[2] = {t.ssz(r.opset2), t.ssz(r.opset1)};
        std::int32_t product = 0;
        tables::pqtarsz(factors, "Set " + services::trimmed(t.stnm(setno)), product, err);
        if (kPqst.failed(err)) return;
        t.ssz(setno) = product;
    } else if (r.iscomp == '=' || r.iscomp == 'e') {
    } else if (r.setcnd != 0) {
        if (!conditionSize(r, setno, err)) return;
    } else if (r.type == 'n' && r.szst == 'f') {
        t.ssz(setno) = r.szub0;
    } else if (r.type == 'n' && r.szst == 'c') {
        if (r.szcn <= 0) return kPqst.internal("E-Unexpected SZCN", err);
        t.ssz(setno) = sizeValue;
    } else if (r.type == 'n' && r.szst == 'e') {
    } else if (r.type == 'i' && r.elst == 'f') {
        t.ssz(setno) = r.szub0;
    } else if (r.type == 'i' && r.elst == 'i') {
        first = static_cast<std::int64_t>(r.isin) + (r.iscn > 0 ? startValue : 0);
        const std::int64_t last = static_cast<std::int64_t>(r.iein) + (r.iecn > 0 ? endValue : 0);
        const std::int64_t size = std::max<std::int64_t>(0, last - first + 1);
        // Indices near both ends of the integers could give a size no
        // integer holds: refused like any other impossible size.
        if (size > 2147483647) return sizeRefused(r, " Specified set size is too large.", 0, err);
        t.ssz(setno) = static_cast<std::int32_t>(size);
        if (r.szst == 'f' && size != r.szub0) return kPqst.internal("E-Size and Max size expected equal", err);
    } else {
        ErrMsg print;
        services::zvtog("t", 0, R"(TYPE="%t", SZST="%t")", R"(ELST="%t")", R"(\x)", std::string(1, r.type),
                        std::string(1, r.szst), std::string(1, r.elst), 0, 0, 0.0f, 0.0f, print);
        return kPqst.internal("E-Unexpected TYPE, SZST and/or ELST", err);
    }

    // Step 9: names read from a file, and their number.
    if (r.type == 'n' && r.elst == 'r') {
        headerSize(r, setno, nf, err);
        if (err.isError()) return;
    }
    // Step 10: expressions and equal sets.
    if (r.iscomp == 'e') {
        if (!expressionSize(setno, err)) return;
    } else if (r.iscomp == '=') {
        t.ssz(setno) = t.ssz(r.opset1);
        const char to = t.sttp(setno);
        const char from = t.sttp(r.opset1);
        if (to == 'i' && from == 'n') {
            if (!say("  [Converting non-intertemporal set to intertemporal]", "", 0, err)) return;
        } else if (to == 'n' && from == 'i') {
            if (!say("  [Converting intertemporal set to non-intertemporal]", "", 0, err)) return;
        } else if (to != from) {
            return kPqst.internal("E-Unexpected STTP combination in Set Equality case", err);
        }
    }
    // A negative size is refused before anything is stored, whatever the
    // maximum switch says.
    if (t.ssz(setno) < 0) return sizeRefused(r, " Specified set size is negative.", t.ssz(setno), err);

    // Step 11: room in the element store.
    const bool prelim = blocks::pqprei().inPreliminaryPass != 0;
    const bool postsimNow = blocks::pqpostsim1().postsimStatements != 0;
    const bool storesNames = std::string_view("ripEF=R").find(r.elst) != std::string_view::npos;
    if ((prelim || postsimNow) && blocks::pqtpei().makeRoom != 0 && (prelim || (postsimNow && sizeOnEntry == -1)) &&
        storesNames) {
        if (!makeRoom(setno, err)) return;
    }

    // Step 12: the names.
    t.stist(setno) = 0;
    if (r.type == 'i' && r.elst == 'i') {
        generatedNames(r, setno, first, err);
        if (err.isError()) return;
    } else if (r.type == 'n' && r.elst == 'r') {
        namesRead(r, setno, nf, err);
        if (err.isError()) return;
    } else if (r.elst == 'E') {
        if (!expressionNames(setno, err)) return;
    } else if (r.elst == '=') {
        convertedCopy(r, setno, err);
        if (err.isError()) return;
    } else if (r.elst == 'p') {
        if (!productNames(r, setno, err)) return;
    } else if (r.elst == 'F') {
        if (!conditionNames(r, setno, err)) return;
    } else if (r.elst == 'R') {
        if (!rankedNames(caller, r, setno, err)) return;
    }

    // Step 13: the maximum, then the report.
    if (blocks::pqtpei().noFixedMaximum == 0 && t.ssz(setno) > r.szub0)
        return sizeRefused(r, " Specified size %i exceeds maximum size %i.", t.ssz(setno), err);
    if (t.elad(setno) > 0 && !growElementStore(t.elad(setno), err)) return;
    if (!say("  [Set has size %i.]", "", t.ssz(setno), err)) return;
    // Step 14, then the room becomes the size.
    if (!storeConsistent(err)) return;
    t.szub(setno) = t.ssz(setno);
}

}  // namespace sets
