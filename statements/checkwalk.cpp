// The check walk and its operator and end steps.
#include "statements/checkwalk.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "statements/formulastacks.hpp"
#include "statements/parserstacks.hpp"
#include "statements/tokennav.hpp"
#include "statements/tokens.hpp"
#include "statements/units1.hpp"
#include "tables/runtables.hpp"

namespace statements {

using namespace services;

namespace {

// Rebuilds a statement's token list on VESK, above rq.outputStart, checking value types and
// nesting as it goes. qbrwov2 runs a state machine over the tokens: operands go on a value stack
// and operators on an operator stack, and an arriving operator first reduces the waiting ones that
// bind at least as tightly, through qbrwou and qbrwob. End operators go to qbrwoe and function
// calls to qbrwof. The steps share the global stacks, where VELSK and OELSK say how many records
// on VESK and OESK belong to a value or operator, so lengths and tops must change together.
constexpr RoutineTrace kWalk{"QBRWOV2"};
constexpr RoutineTrace kPrec{"QBPREC"};
constexpr RoutineTrace kBin{"QBRWOB"};
constexpr RoutineTrace kUn{"QBRWOU"};
constexpr RoutineTrace kFn{"QBRWOF"};
constexpr RoutineTrace kEnd{"QBRWOE"};
constexpr RoutineTrace kPsop{"QBPSOP"};
constexpr std::int32_t kStackRoom = 10000;

// One binding strength and the words that share it. Rows with fewer than six words leave empty
// views at the end, which qbprec has to skip.
struct Precedence {
    std::int32_t value;
    std::string_view words[6];
};
// A lower value binds tighter. An end operator ranks just below its opener, so its arrival reduces
// what stands inside and then stops at the opener: ")" is 100, which reduces OR at 78 but not "("
// at 102. A new word must keep that order. "," and "IN" have no row because their states handle
// them without asking for a precedence.
constexpr Precedence kPrecedences[] = {
    {5, {"^"}},
    {10, {"RN", "VN"}},
    {20, {"RP", "VP"}},
    {40, {"/", "*", "SM"}},
    {60, {"R-", "V-"}},
    {70, {"R+", "V+"}},
    {72, {"LT", "LE", "EQ", "NE", "GT", "GE"}},
    {74, {"NOT"}},
    {76, {"AND"}},
    {78, {"OR"}},
    {80, {"ECE", "ESUM", "EMAXS", "EMINS"}},
    {82, {"EPROD"}},
    {88, {"RPROD"}},
    {90, {"BCE", "RSUM", "VSUM", "VSU(", "MAXS", "MINS"}},
    {100, {")"}},
    {102, {"("}},
    {105, {"ECOND"}},
    {106, {"BCOND"}},
    {111, {"EFARG"}},
    {112, {"BFARG"}},
    {113, {":="}},
    {120, {"EALL"}},
    {130, {"ALL"}},
    {140, {"EEQ", "EFM", "EUD"}},
    {150, {"BEQ", "BFM", "BUD"}},
};

std::string word6(std::string_view w) { return padded(w, kOperatorWordLength); }
std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
// One record of an operator of at most 3 characters.
std::string opRecord(std::string_view w) { return "O" + padded(w, 3); }

// Makes sure VESK can hold `needed` records in total, not `needed` more. The preferred new size is
// twice the need, with the need itself as the minimum. Returns false with err set when growth
// fails, so callers stop before they touch a stack top.
[[nodiscard]] bool growVesk(std::int64_t needed, const RoutineTrace& trace, ErrMsg& err)
{
    Qbstack& q = qbstack();
    if (needed <= q.MMVESK) return true;
    // Doubling must still fit in 32 bits: 1073741823 doubles to 2147483646, while one more would
    // overflow.
    if (needed > INT32_MAX / 2) {
        trace.noMemory(err);
        return false;
    }
    qbavek("d", static_cast<std::int32_t>(2 * needed), static_cast<std::int32_t>(needed), err);
    return !trace.failed(err);
}

// Works as growVesk does, but for the operator records on OESK.
[[nodiscard]] bool growOesk(std::int64_t needed, const RoutineTrace& trace, ErrMsg& err)
{
    Qbstack& q = qbstack();
    if (needed <= q.MMOESK) return true;
    if (needed > INT32_MAX / 2) {
        trace.noMemory(err);
        return false;
    }
    qbaoek("d", static_cast<std::int32_t>(2 * needed), static_cast<std::int32_t>(needed), err);
    return !trace.failed(err);
}

// Makes room for one more value. It reads TPVTSK as the current top, so it has to run before the
// caller raises it.
[[nodiscard]] bool growValues(const RoutineTrace& trace, ErrMsg& err)
{
    Qbstack& q = qbstack();
    if (q.TPVTSK + 1 <= q.MMVTSK) return true;
    qbavtk("d", 2 * q.TPVTSK, q.TPVTSK + 1, err);
    return !trace.failed(err);
}

[[nodiscard]] bool growOperators(const RoutineTrace& trace, ErrMsg& err)
{
    Qbstack& q = qbstack();
    if (q.TPOPSK + 1 <= q.MMOPSK) return true;
    qbaopk("d", 2 * q.TPOPSK, q.TPOPSK + 1, err);
    return !trace.failed(err);
}

[[nodiscard]] bool growModes(ErrMsg& err)
{
    Qbstack& q = qbstack();
    if (q.TPMOSK + 1 <= q.MMMOSK) return true;
    qbamok("d", 2 * q.TPMOSK, q.TPMOSK + 1, err);
    return !kWalk.failed(err);
}

// Moves VESK(from .. from + n - 1) up to start at `to` (to >= from), the
// last record first.
void moveUp(std::int32_t from, std::int32_t n, std::int32_t to)
{
    Qbstack& q = qbstack();
    // Going downward keeps overlapping ranges intact: moving 11..13 to 12..14 writes 14 from 13
    // before 13 itself is overwritten.
    for (std::int32_t k = n - 1; k >= 0; --k) q.VESK(to + k) = q.VESK(from + k);
}

[[nodiscard]] bool isOneOf(std::string_view w, std::initializer_list<std::string_view> list)
{
    for (auto x : list)
        if (w == x) return true;
    return false;
}

}  // namespace

void freshStack(void (*allocator)(std::string_view, std::int32_t, const std::int32_t&, ErrMsg&), bool allocated,
                std::int32_t room, ErrMsg& err)
{
    // An earlier error turns the call into a no-op, so a row of calls needs one check at its end.
    if (err.isError()) return;
    allocator(allocated ? "d" : "p", room, room, err);
}

// Looks a word up by its text before the first blank. An unknown word, an empty one or one of full
// length sets err and gives -1000, which ranks below the whole table, so callers must test err
// before they compare the result.
std::int32_t qbprec(std::string_view word, ErrMsg& err)
{
    const std::string w = word6(word);
    const std::size_t blank = w.find(' ');
    const std::size_t len = blank == std::string::npos ? w.size() : blank;
    if (len == 0 || len == 6) {
        kPrec.internal("E-Length error for '" + w + "'", err);
        return -1000;
    }
    const std::string_view bare = std::string_view(w).substr(0, len);
    for (const auto& p : kPrecedences)
        for (auto x : p.words)
            if (!x.empty() && x == bare) return p.value;
    kPrec.internal("E-Unknown operator: " + w, err);
    return -1000;
}

// Joins the two topmost values and the topmost operator into one value, in place at the top of
// VESK. The left operand lies directly below the right one there. Types and complexity are checked
// before a record moves, so a refused operation leaves the stacks as they were.
void qbrwob(std::string_view opWord, std::int32_t /*zeroDivisor*/, std::int32_t& stop, ErrMsg& err)
{
    stop = 0;
    Qbstack& q = qbstack();
    const std::string_view op = trimmedView(opWord);
    static constexpr std::string_view kOps[] = {"*", "/", "R+", "R-", "V+", "V-", "LT", "LE", "GT",
                                                "GE", "EQ", "NE", "AND", "OR", "^", ":=", "SM"};
    bool known = false;
    for (auto x : kOps) known = known || x == op;
    if (!known) return kBin.internal("E-UNEXPECTED OPERATION [2]:" + word6(opWord), err);
    if (q.TPVTSK < 2 || q.TPOPSK < 1) return kBin.internal("E-TOO FEW VALUES ON STACK", err);
    const std::int32_t ia = q.TPVTSK - 1, ib = q.TPVTSK;
    const char vt1 = q.VTSK(ia), vt2 = q.VTSK(ib);
    // The complexity code decides on brackets: 't' stands alone, 's' comes from multiplying or
    // AND, and 'w' comes from adding, OR or a power. Brackets in the source are dropped for real
    // and vector values, so these codes are what brings the needed ones back.
    const char ec1 = q.ECSK(ia), ec2 = q.ECSK(ib);
    const std::int32_t lv1 = q.VELSK(ia), lv2 = q.VELSK(ib);
    const std::int32_t no = q.OELSK(q.TPOPSK);

    const bool relation = isOneOf(op, {"LT", "LE", "GT", "GE", "EQ", "NE"});
    bool typesOk = false;
    char resultType = 'r', resultEc = 'w';
    bool brA = false, brB = false;
    if (op == "*" || op == "/" || op == "R+" || op == "R-" || op == "^" || relation) {
        typesOk = vt1 == 'r' && vt2 == 'r';
        resultType = relation ? 'l' : 'r';
        // Brackets go only where regrouping would change the value. A sum is bracketed on either
        // side of "*", while "/" also brackets a product on its right: a/(b*c) keeps them, a*b/c
        // needs none.
        if (op == "*") { brA = ec1 == 'w'; brB = ec2 == 'w'; resultEc = 's'; }
        else if (op == "/") { brA = ec1 == 'w'; brB = ec2 == 's' || ec2 == 'w'; resultEc = q.DivisionECSKChar; }
        else if (op == "R+") resultEc = 'w';
        else if (op == "R-") { brB = ec2 == 'w'; resultEc = 'w'; }
        else if (op == "^") { brA = brB = true; resultEc = 'w'; }
        else resultEc = 't';
    } else if (op == "SM") {
        // A real on the left scales a vector on the right; the reverse order is refused.
        typesOk = vt1 == 'r' && vt2 == 'v';
        resultType = 'v';
        brA = ec1 == 'w';
        brB = ec2 == 'w';
        resultEc = 's';
    } else if (op == "V+" || op == "V-") {
        typesOk = vt1 == 'v' && vt2 == 'v';
        resultType = 'v';
        // Only the right side of a subtraction needs brackets: a-(b+c) differs from a-b+c, but
        // (a+b)-c equals a+b-c.
        brB = op == "V-" && ec2 == 'w';
        resultEc = 'w';
    } else if (op == "AND" || op == "OR") {
        typesOk = vt1 == 'l' && vt2 == 'l';
        resultType = 'l';
        resultEc = op == "AND" ? 's' : 'w';
    } else {   // ":="
        // A vector target accepts a real or a vector, while a real target accepts only a real.
        typesOk = vt1 == 'r' ? vt2 == 'r' : vt1 == 'v' ? (vt2 == 'r' || vt2 == 'v') : true;
        resultType = vt1;
        resultEc = 'w';
    }
    if (!typesOk) {
        // The dump of the operand records uses its own ErrMsg, so printing cannot disturb the err
        // that is reported afterwards.
        ErrMsg out;
        zvto2i("LV1=%i, LV2=%i", R"(\x)", lv1, lv2, out);
        const std::int32_t start = q.TPVESK - lv1 - lv2 + 1;
        for (std::int32_t p = start; p <= q.TPVESK; ++p) zvto1("VESK(%i)=" + quoted(q.VESK(p)), " ", p, out);
        zvto1(" QBRWOB. OP=" + quoted(word6(opWord)), " ", 0, out);
        zvto2(" QBRWOB. VT1=" + quoted(std::string(1, vt1)), ", VT2=" + quoted(std::string(1, vt2)), " ", " ", 0, 0,
              out);
        return kBin.internal("E-Unexpected value types", err);
    }
    auto ecOk = [](char c) { return c == 's' || c == 't' || c == 'w'; };
    if (!ecOk(ec1) || !ecOk(ec2)) return kBin.internal("E-unexpected expression complexity", err);
    // An OR result is 'w', and joining it to AND without brackets would regroup it. A bracketed OR
    // passes, because qbrwoe keeps logical brackets and marks the result 't'.
    if (op == "AND" && (ec1 == 'w' || ec2 == 'w')) return kBin.internal("E-Unexpected EC for AND", err);
    if (lv1 < 0 || lv2 < 0) return kBin.internal("E-LV error", err);

    // Scaling a product vector is written with a plain "*" record in place of the SM records held
    // on OESK.
    const bool singleStar = op == "SM" && ec2 == 's';
    const std::int32_t nop = singleStar ? 1 : no;
    // Each bracketed operand costs two records, one on either side, besides the operator's own.
    const std::int32_t added = (brA ? 2 : 0) + (brB ? 2 : 0) + nop;
    if (!growVesk(static_cast<std::int64_t>(q.TPVESK) + added, kBin, err)) return;
    // Suppose the left operand is a sum at 11..13, the right one a single term at 14, and "*" has
    // one record. Then newA is 12, opStart is 16 and newB is 17, giving "(" at 11, the sum at
    // 12..14, ")" at 15, "*" at 16 and the term at 17. The top rises by 3, from 14 to 17.
    const std::int32_t sA = q.TPVESK - lv1 - lv2 + 1;
    const std::int32_t sB = sA + lv1;
    const std::int32_t newA = sA + (brA ? 1 : 0);
    std::int32_t p = newA + lv1 + (brA ? 1 : 0);
    const std::int32_t opStart = p;
    const std::int32_t newB = opStart + nop + (brB ? 1 : 0);
    // The right operand must move first. It makes room for the operator and for the left operand's
    // shift; moving the left one first could overwrite the start of the right.
    moveUp(sB, lv2, newB);
    if (brB) {
        q.VESK(newB - 1) = opRecord("(");
        q.VESK(newB + lv2) = opRecord(")");
    }
    for (std::int32_t k = 0; k < nop; ++k)
        q.VESK(opStart + k) = singleStar ? opRecord("*") : q.OESK(q.TPOESK - no + 1 + k);
    moveUp(sA, lv1, newA);
    if (brA) {
        q.VESK(sA) = opRecord("(");
        q.VESK(newA + lv1) = opRecord(")");
    }
    const std::int32_t lv = lv1 + lv2 + added;
    if (lv < 0) return kBin.internal("E-New LV error", err);
    // The result takes over the left operand's slot, and lowering TPVTSK drops the right one.
    q.VELSK(ia) = lv;
    q.VTSK(ia) = resultType;
    q.ECSK(ia) = resultEc;
    q.TPVTSK -= 1;
    q.TPVESK += added;
    // The operator leaves OESK with its full stored count, even when a single "*" was written for
    // it.
    q.TPOESK -= no;
    q.TPOPSK -= 1;
}

// Applies the topmost prefix operator to the topmost value. RP and VP write nothing and are just
// taken off the stack; RN, VN and NOT put their records in front of the value, with brackets when
// a signed value is a sum.
void qbrwou(std::string_view opWord, ErrMsg& err)
{
    Qbstack& q = qbstack();
    const std::string_view op = trimmedView(opWord);
    auto fail = [&](std::string_view message) {
        ErrMsg out;
        if (q.TPVTSK >= 1)
            for (std::int32_t p = q.TPVESK - q.VELSK(q.TPVTSK) + 1; p <= q.TPVESK; ++p)
                zvto1("VESK(%i)=" + quoted(q.VESK(p)), " ", p, out);
        kUn.internal(message, err);
    };
    if (!isOneOf(op, {"RP", "RN", "VP", "VN", "NOT"})) return fail("E-UNEXPECTED OPERATION [2]:" + word6(opWord));
    if (q.TPVTSK < 1 || q.TPOPSK < 1) return fail("E-TOO FEW VALUES ON STACK");
    const std::int32_t ix = q.TPVTSK;
    const char vt = q.VTSK(ix), ec = q.ECSK(ix);
    const std::int32_t lv = q.VELSK(ix), no = q.OELSK(q.TPOPSK);
    if ((op == "RP" || op == "RN") && vt != 'r') {
        ErrMsg out;
        zvtol("AreFixing", qbrw().areFixing, out);
        zvto2("VT=" + quoted(std::string(1, vt)), ", OP=" + quoted(word6(opWord)), " ", " ", 0, 0, out);
        return fail("E-UNEXPECTED VALUE TYPE FOR REAL OPERATION [2]:" + std::string(1, vt));
    }
    if ((op == "VP" || op == "VN") && vt != 'v')
        return fail("E-UNEXPECTED VALUE TYPE FOR VECTOR OPERATION:" + std::string(1, vt));
    if (op == "NOT" && vt != 'l') return fail("E-UNEXPECTED VALUE TYPE FOR LOGICAL OPERATION:" + std::string(1, vt));
    if (ec != 's' && ec != 't' && ec != 'w') return fail("E-Unexpected expression complexity");
    // A relation or a bracketed logical value is 't' and passes. NOT ranks at 74, after the
    // relations at 72, so NOT a EQ b has already joined a EQ b by the time it gets here.
    if (op == "NOT" && ec != 't') return fail("E-NOT only applies to t");
    if (op == "RN" || op == "VN" || op == "NOT") {
        // A vector product is negated with an RN record in place of the VN records, matching the
        // plain "*" that qbrwob writes in the same case.
        const bool singleRn = op == "VN" && ec == 's';
        const std::int32_t nop = singleRn ? 1 : no;
        const bool br = ec == 'w' && op != "NOT";
        const std::int32_t added = nop + (br ? 2 : 0);
        if (!growVesk(static_cast<std::int64_t>(q.TPVESK) + added, kUn, err)) return;
        const std::int32_t sX = q.TPVESK - lv + 1;
        // With a sum at 11..13 and a one-record RN, the sum moves to 13..15, RN goes to 11, "(" to
        // 12 and ")" to 16.
        moveUp(sX, lv, sX + nop + (br ? 1 : 0));
        for (std::int32_t k = 0; k < nop; ++k) q.VESK(sX + k) = singleRn ? opRecord("RN") : q.OESK(q.TPOESK - no + 1 + k);
        if (br) {
            q.VESK(sX + nop) = opRecord("(");
            q.VESK(sX + nop + 1 + lv) = opRecord(")");
        }
        q.VELSK(ix) = lv + added;
        q.TPVESK += added;
        // The brackets just written make the sum a unit, so a later operator must not bracket it
        // again. A product stays 's'.
        if (op != "NOT" && ec == 'w') q.ECSK(ix) = 't';
        if (op == "RN") q.VTSK(ix) = 'r';
        if (op == "VN") q.VTSK(ix) = 'v';
    }
    q.TPOESK -= no;
    q.TPOPSK -= 1;
}

// Handles the tokens of a function call, one per call, and moves the caller's state on: 1 takes
// the name, 6 the "(", 7 a BFARG, and 8 the "," or ")" after an argument. The argument between
// BFARG and EFARG is walked by the caller as an ordinary expression.
void qbrwof(std::int32_t& state, std::string_view tktp, std::string_view tkopWord, std::string_view name, ErrMsg& err)
{
    Qbstack& q = qbstack();
    const std::string_view tkop = trimmedView(tkopWord);
    // Lengthens the topmost value by one operator record. The value's last record is at TPVESK, so
    // the new one belongs to it once both counts are raised.
    auto appendToTop = [&](std::string_view w) -> bool {
        if (!growVesk(static_cast<std::int64_t>(q.TPVESK) + 1, kFn, err)) return false;
        q.VESK(++q.TPVESK) = opRecord(w);
        q.VELSK(q.TPVTSK) += 1;
        return true;
    };
    if (state == 1) {
        if (tktp != "fn") return kFn.internal("E-Expected function", err);
        if (!growValues(kFn, err)) return;
        std::int32_t nrec = 0;
        TokenRecords unused;
        qbttk(0, q.MMVESK, "MMVESK", unused, q.TPVESK + 1, "fn", 0, name, nrec, err);
        if (kFn.failed(err)) return;
        ++q.TPVTSK;
        // Type 'f' marks a call still being built. No operator accepts it as a real or vector
        // operand until the closing ")" turns it into 'r'.
        q.VTSK(q.TPVTSK) = 'f';
        q.ECSK(q.TPVTSK) = ' ';
        q.VELSK(q.TPVTSK) = nrec;
        q.TPVESK += nrec;
        state = 6;
        return;
    }
    if (state != 6 && state != 7 && state != 8) return kFn.internal("E-Unexpected state", err);
    if (tktp != "op") {
        ErrMsg out;
        zvto1("STATE=%i, TKTP=" + quoted(tktp), " ", state, out);
        return kFn.internal("E-Expected operator", err);
    }
    if (state == 6 && tkop == "(") {
        if (q.TPVTSK < 1) return kFn.internal("E-Expected TPVTSK at least 1", err);
        if (!appendToTop("(")) return;
        state = 7;
        return;
    }
    if (state == 7 && tkop == "BFARG") {
        if (!growOperators(kFn, err)) return;
        std::int32_t nrec = 0;
        TokenRecords unused;
        qbttk(0, q.MMOESK, "MMOESK", unused, q.TPOESK + 1, "op", 0, "BFARG", nrec, err);
        if (kFn.failed(err)) return;
        ++q.TPOPSK;
        q.OPSK(q.TPOPSK) = word6("BFARG");
        q.OELSK(q.TPOPSK) = nrec;
        q.TPOESK += nrec;
        // Back in state 1, the argument is read like any operand, and BFARG waits on the operator
        // stack for its EFARG.
        state = 1;
        return;
    }
    if (state == 8 && (tkop == "," || tkop == ")")) {
        if (q.TPVTSK < 2) return kFn.internal("E-Expected TPVTSK at least 2", err);
        if (!appendToTop(tkop)) return;
        // The argument lies right above the call on VESK, so merging them moves no records and
        // only adds lengths. A call of 2 records, name and "(", plus an argument of 3 and its ","
        // becomes one value of 6.
        q.VELSK(q.TPVTSK - 1) += q.VELSK(q.TPVTSK);
        --q.TPVTSK;
        if (tkop == ",") {
            state = 7;
        } else {
            // A finished call counts as a real unit, so it needs no brackets in what follows.
            q.VTSK(q.TPVTSK) = 'r';
            q.ECSK(q.TPVTSK) = 't';
            state = 2;
        }
        return;
    }
    ErrMsg out;
    zvto1("STATE=%i, TKOP=" + quoted(word6(tkopWord)), " ", state, out);
    kFn.internal("E-Unexpected operator for this state", err);
}

// Closes the construct whose opener is on top of the operator stack. Usually it wraps the topmost
// value between the opener's records and the end operator's, leaving one value of complexity 't'.
// A condition and a pair of real or vector brackets are treated differently. `start` and `next`
// bound the end operator's records on VESK.
void qbrwoe(std::string_view topWord, std::string_view endWord, std::int32_t start, std::int32_t next,
            std::int32_t& bodyStart, ErrMsg& err)
{
    Qbstack& q = qbstack();
    const std::string_view top = trimmedView(topWord), end = trimmedView(endWord);
    struct Pair {
        std::string_view begin, end, types;
    };
    // The allowed pairs, with the value types each may enclose. ESUM closes RSUM, VSUM or BCE, so
    // the opener decides which type is accepted.
    static constexpr Pair kPairs[] = {
        {"BEQ", "EEQ", "rv"}, {"BUD", "EUD", "r"},   {"BFM", "EFM", "r"},   {"ALL", "EALL", "rv"},
        {"RSUM", "ESUM", "r"}, {"VSUM", "ESUM", "v"}, {"RPROD", "EPROD", "r"}, {"MAXS", "EMAXS", "r"},
        {"MINS", "EMINS", "r"}, {"BCE", "ECE", "rv"},  {"BCE", "ESUM", "rv"},  {"BFARG", "EFARG", "r"},
        {"(", ")", "rvl"},     {"BCOND", "ECOND", "l"},
    };
    const Pair* pair = nullptr;
    for (const auto& p : kPairs)
        if (p.begin == top && p.end == end) pair = &p;
    if (pair == nullptr) return kEnd.internal("E-UNEXPECTED OPERATIONS", err);
    if (q.TPVTSK < 1 || q.TPOPSK < 1) return kEnd.internal("E-TOO FEW VALUES", err);
    const char vt = q.VTSK(q.TPVTSK), ec = q.ECSK(q.TPVTSK);
    const std::int32_t lv = q.VELSK(q.TPVTSK), no = q.OELSK(q.TPOPSK);
    const bool eceForEsum = top == "BCE" && end == "ESUM";
    const std::int32_t ne = eceForEsum ? 1 : next - start;
    if (pair->types.find(vt) == std::string_view::npos) {
        ErrMsg out;
        zvto1("QBRWOE. VT=" + quoted(std::string(1, vt)), " ", 0, out);
        zvto2("QBRWOE. TOPOP=" + quoted(word6(topWord)), ", TKOP=" + quoted(word6(endWord)), " ", " ", 0, 0, out);
        return kEnd.internal("E-UNEXPECTED VALUE TYPE", err);
    }
    if (ec != 's' && ec != 't' && ec != 'w') return kEnd.internal("E-Unexpected expression complexity", err);

    if (end == "ECOND") {
        // A condition has to sit directly on the quantifier, sum or similar operator it restricts,
        // because its records are about to be joined to that operator.
        if (q.TPOPSK < 2 || !isOneOf(trimmedView(q.OPSK(q.TPOPSK - 1)), {"ALL", "VSUM", "RSUM", "RPROD", "MAXS", "MINS", "BCE"}))
            return kEnd.internal("E-Unexp OPSK at ECOND", err);
        if (!growOesk(static_cast<std::int64_t>(q.TPOESK) + lv + ne, kEnd, err)) return;
        // The condition leaves VESK and is filed on OESK behind its BCOND, as part of the operator
        // below. If RSUM has 2 records, BCOND 1, the condition 5 and ECOND 1, RSUM ends up with 9.
        // They come back to VESK in front of the body when RSUM is closed.
        const std::int32_t sBody = q.TPVESK - lv + 1;
        for (std::int32_t k = 0; k < lv; ++k) q.OESK(q.TPOESK + 1 + k) = q.VESK(sBody + k);
        for (std::int32_t k = 0; k < ne; ++k) q.OESK(q.TPOESK + lv + 1 + k) = q.VESK(start + k);
        q.TPOESK += lv + ne;
        --q.TPOPSK;
        q.OELSK(q.TPOPSK) += no + lv + ne;
        --q.TPVTSK;
        q.TPVESK -= lv;
        return;
    }
    // Real and vector brackets are dropped and the value keeps its complexity; qbrwob and qbrwou
    // write new ones where a neighbour needs them. So (a+b)*c regains its brackets and (a)*c does
    // not.
    if (end == ")" && vt != 'l') {
        --q.TPOPSK;
        q.TPOESK -= no;
        return;
    }
    // The end operator's records, taken before anything on VESK moves.
    std::array<std::string, 2> endRecords;
    if (!eceForEsum) {
        // endRecords has two places, so a longer end operator must be refused before the copy.
        if (ne < 1 || ne > 2) return kEnd.internal("E-UNEXPECTED OPERATIONS", err);
        for (std::int32_t k = 0; k < ne; ++k) endRecords[static_cast<std::size_t>(k)] = q.VESK(start + k);
    }
    if (!growVesk(static_cast<std::int64_t>(q.TPVESK) + no + ne, kEnd, err)) return;
    const std::int32_t sBody = q.TPVESK - lv + 1;
    // The body shifts up by the opener's length, which frees the gap that the next line fills from
    // OESK.
    moveUp(sBody, lv, sBody + no);
    for (std::int32_t k = 0; k < no; ++k) q.VESK(sBody + k) = q.OESK(q.TPOESK - no + 1 + k);
    if (eceForEsum) {
        std::int32_t nrec = 0;
        TokenRecords unused;
        qbttk(0, q.MMVESK, "MMVESK", unused, sBody + no + lv, "op", 0, "ECE", nrec, err);
        if (kEnd.failed(err)) return;
        // Space and the new length were reckoned with one ECE record, so a different count would
        // put VELSK and TPVESK out of step with the records.
        tsteqi(nrec, 1, "E 1 210", err);
        if (kEnd.checkFailed(err)) return;
    } else {
        for (std::int32_t k = 0; k < ne; ++k) q.VESK(sBody + no + lv + k) = endRecords[static_cast<std::size_t>(k)];
    }
    q.VELSK(q.TPVTSK) = no + lv + ne;
    q.ECSK(q.TPVTSK) = 't';
    q.TPVESK += no + ne;
    if (end == "EEQ" || end == "EUD" || end == "EALL") bodyStart += no;
    q.TPOESK -= no;
    --q.TPOPSK;
}

namespace {

// Copies an operator's records from the list onto OESK (its word is on OPSK).
[[nodiscard]] bool qbpsop(std::int32_t start, std::int32_t next, ErrMsg& err)
{
    Qbstack& q = qbstack();
    const std::int32_t count = next - start;
    if (!growOesk(static_cast<std::int64_t>(q.TPOESK) + count, kPsop, err)) return false;
    for (std::int32_t k = 1; k <= count; ++k) q.OESK(q.TPOESK + k) = padded(q.VESK(start + k - 1), kTokenRecordLength);
    q.TPOESK += count;
    // Belongs to the operator slot that the caller has already opened; calling this before raising
    // TPOPSK would overwrite the length of the operator below.
    q.OELSK(q.TPOPSK) = count;
    return true;
}

}  // namespace

// Walks tokens rq.first..rq.last. State -1 wants the begin operator, 0 quantifiers, 1 an operand,
// 2 an operator after an operand, 6 to 8 the parts of a function call, 16 a BCOND, and 26 and 27
// the "IN" and set of a membership condition. A return without error and with result.found unset
// means that the counted operation was not reached.
void qbrwov2(const WalkRequest& rq, WalkResult& result, ErrMsg& err)
{
    Qbstack& q = qbstack();
    Qbhsim& h = qbhsim();
    qbrw().areFixing = 0;
    result = WalkResult{};
    // Every walk starts on fresh stacks; a group that an earlier walk left
    // allocated is sized again, since the allocators refuse a second "p".
    freshStack(qbaopk, q.OPSK.allocated(), kStackRoom, err);
    // VESK is not among the stacks sized here, because it already holds the tokens to be read.
    freshStack(qbavtk, q.VTSK.allocated(), kStackRoom, err);
    freshStack(qbamok, q.MOSK.allocated(), kStackRoom, err);
    freshStack(qbaink, q.INNISK.allocated(), kStackRoom, err);
    freshStack(qbaoek, q.OESK.allocated(), kStackRoom, err);
    freshStack(qbafsk, h.FNSK.allocated(), kStackRoom, err);
    if (kWalk.failed(err)) return;
    h.TPFSK = 0;

    std::string_view begin;
    if (rq.kind == "fm") begin = "BFM";
    else if (rq.kind == "ud") begin = "BUD";
    else if (rq.kind == "bs" || rq.kind == "sm") begin = "BEQ";
    const bool hasLhs = rq.kind == "fm" || rq.kind == "ud" || rq.kind == "bs";
    const bool allConditions = rq.kind == "fm" || rq.kind == "ud";

    // Output begins one record above this mark. Source tokens and output share VESK, and both are
    // addressed by position.
    q.TPVESK = rq.outputStart;
    q.TPVTSK = q.TPOPSK = q.TPOESK = q.TPMOSK = 0;
    std::array<std::int32_t, 7> counters{};
    std::int32_t openVsum = 0, nquant = 0, neall = 0, bodyStart = 0;
    bool lhs = false, afterLhs = false;
    const std::int32_t indexBase = 1;
    std::int32_t state = -1, prev = -1;
    std::int32_t pos = rq.first;
    std::int32_t ieStart = 0;

    const tables::Hsinc1& t1 = tables::hsinc1();
    const tables::Hsinc5& t5 = tables::hsinc5();
    const ItemTables itemTables{
        {t1.csnind.data(), static_cast<std::size_t>(t1.csnind.size())},
        {t1.vcnind.data(), static_cast<std::size_t>(t1.vcnind.size())},
        t5.numst,
        {t5.stelst.data(), static_cast<std::size_t>(t5.stelst.size())},
        {t5.ssz.data(), static_cast<std::size_t>(t5.ssz.size())},
        {t5.stnm.data(), static_cast<std::size_t>(t5.stnm.size())},
    };
    std::int32_t mapInts[50]{}, mapOffsets[50]{};
    const MappingRoom maps{mapInts, mapOffsets, "MXMAP"};
    static constexpr std::string_view kFunctions[] = {"", "", "SQRT", "LOGE", "LOG10", "LOGNORMAL", "CUMLOGNORMAL"};
    const auto type = static_cast<std::size_t>(rq.errorType);

    // The word is stacked before its records, since qbpsop files the record count under the
    // current TPOPSK.
    auto pushOperator = [&](const std::string& w, std::int32_t start, std::int32_t next) -> bool {
        if (!growOperators(kWalk, err)) return false;
        ++q.TPOPSK;
        q.OPSK(q.TPOPSK) = w;
        if (!qbpsop(start, next, err)) {
            kWalk.trace();
            return false;
        }
        return true;
    };
    auto copyRecords = [&](std::int32_t start, std::int32_t next) -> bool {
        const std::int32_t n = next - start;
        if (!growVesk(static_cast<std::int64_t>(q.TPVESK) + n, kWalk, err)) return false;
        for (std::int32_t k = 0; k < n; ++k) q.VESK(q.TPVESK + 1 + k) = q.VESK(start + k);
        q.TPVESK += n;
        return true;
    };
    auto pushValue = [&](char vt, std::int32_t start, std::int32_t next) -> bool {
        if (!growValues(kWalk, err)) return false;
        ++q.TPVTSK;
        q.ECSK(q.TPVTSK) = 't';
        q.VTSK(q.TPVTSK) = vt;
        q.VELSK(q.TPVTSK) = next - start;
        return copyRecords(start, next);
    };
    auto pushMode = [&](char m) -> bool {
        if (!growModes(err)) return false;
        q.MOSK(++q.TPMOSK) = m;
        return true;
    };
    // Reports the operands as they lie at the top of VESK, not yet joined. The first operand ends
    // where the second begins: with top 40 and lengths 3 and 5, they are at 33..35 and 36..40.
    auto found = [&](std::int32_t len1, std::int32_t len2) {
        result.found = 1;
        result.top = q.TPVESK;
        result.firstLength = len1;
        result.secondLength = len2;
    };

    Item item;
    bool reread = false;
    while (true) {
        // State 0 sets reread when a token is not a quantifier, so that state 1 handles the same
        // token without advancing.
        if (!reread) {
            item.tkcha2.assign(kMaxTokenText, ' ');
            qbnxt3(TokenCaller::Pqhs, 0, q.VESK, pos, rq.last, item, maps, itemTables, err);
            if (kWalk.failed(err)) return;
            // From here on both token types are treated alike, including as the target of an
            // update or formula.
            if (item.tktp == "rc") item.tktp = "rv";
        }
        reread = false;
        const std::int32_t start = pos;
        const std::int32_t next = item.next;
        const std::string tkop = item.tktp == "op" ? item.tkcha : blanks(kOperatorWordLength);
        const std::string_view w = trimmedView(tkop);
        const std::int32_t before = state;
        switch (state) {
        case -1:
            if (item.tktp != "op") return kWalk.fail("E-BEQ operator expected", err);
            if (begin.empty() || w != begin) return kWalk.internal("E-Begin operator expected. TKOP=" + tkop, err);
            if (!pushOperator(tkop, start, next)) return;
            nquant = neall = openVsum = 0;
            bodyStart = rq.outputStart + 1;
            state = 0;
            break;
        case 0:
            if (item.tktp == "op" && w == "ALL") {
                if (!pushOperator(tkop, start, next)) return;
                ++nquant;
                if (indexBase + nquant > q.MMINSK) {
                    qbaink("d", 2 * (indexBase + nquant), indexBase + nquant, err);
                    if (kWalk.failed(err)) return;
                }
                // The first quantifier uses slot 2, since indexBase is 1 and nquant has just been
                // raised.
                q.INNISK(indexBase + nquant) = item.index;
                q.STNISK(indexBase + nquant) = item.set;
                if (item.condition) {
                    if (!allConditions) return kWalk.internal("E-ALL condition not allowed in eq/bs", err);
                    if (!pushMode('a')) return;
                    state = 16;
                }
            } else {
                // Set only on leaving the quantifiers, so operands inside an ALL condition are not
                // mistaken for the left-hand side.
                if (hasLhs) lhs = true;
                state = 1;
                reread = true;
                prev = before;
                continue;
            }
            break;
        case 1:
            if (lhs) {
                if ((rq.kind == "ud" || rq.kind == "fm") && item.tktp != "rv")
                    return kWalk.internal("E-Expected LHS of update/formula", err);
                if (rq.kind == "bs" && item.tktp != "vv") return kWalk.internal("E-Expected LHS of backsolve", err);
            }
            if (item.tktp == "op") {
                if (!isOneOf(w, {"(", "RN", "RP", "VN", "VP", "NOT", "RSUM", "VSUM", "BCE", "RPROD", "MAXS", "MINS"}))
                    return kWalk.fail("E-Invalid operator for state 1: " + tkop, err);
                if (!pushOperator(tkop, start, next)) return;
                // Remembers which construct is open, so that its end operator and a possible
                // condition can be matched later. Brackets and signs get no mark.
                char mode = 0;
                if (w == "RSUM" || w == "VSUM") mode = 's';
                else if (w == "BCE") mode = 'e';
                else if (w == "RPROD") mode = 'p';
                else if (w == "MAXS") mode = 'x';
                else if (w == "MINS") mode = 'n';
                if (mode != 0 && !pushMode(mode)) return;
                if (w == "VSUM") {
                    ++openVsum;
                    // Open VSUM indexes are stacked above the quantifiers'. With 2 quantifiers and
                    // one VSUM already open, the next gets slot 1+2+2 = 5, and slots 1 to 4 are
                    // searched for the same index. Closing a VSUM lowers openVsum, which frees its
                    // slot for reuse.
                    const std::int32_t at = indexBase + nquant + openVsum;
                    if (at > q.MMINSK) {
                        qbaink("d", 2 * at, at, err);
                        if (kWalk.failed(err)) return;
                    }
                    std::int32_t inStack = 0, where = 0;
                    iarfd(item.index, static_cast<std::int32_t>(q.INNISK.size()),
                          {q.INNISK.data(), static_cast<std::size_t>(q.INNISK.size())}, 1, at - 1, inStack, where, err);
                    if (kWalk.failed(err)) return;
                    if (inStack) return kWalk.internal("E-Index is already on index stack", err);
                    q.INNISK(at) = item.index;
                    q.STNISK(at) = item.set;
                }
                // A condition comes before the body, so BCOND must be the next token; otherwise
                // the body starts at once.
                state = (mode != 0 && item.condition) ? 16 : 1;
            } else if (item.tktp == "rv" || item.tktp == "vv" || item.tktp == "$p") {
                // Vector tokens count as vectors only in an "sm" walk. In the other kinds they are
                // handled as reals, so they pair with the real operators.
                const char vt = item.tktp == "vv" && rq.kind == "sm" ? 'v' : 'r';
                if (!pushValue(vt, start, next)) return;
                if (lhs) {
                    lhs = false;
                    afterLhs = true;
                }
                state = 2;
            } else if (item.tktp == "fn") {
                const std::string fname = padded(item.tkcha2.substr(0, static_cast<std::size_t>(item.length)), 12);
                if (h.TPFSK + 1 > h.MMFSK) {
                    qbafsk("d", 2 * h.TPFSK, h.TPFSK + 1, err);
                    if (kWalk.failed(err)) return;
                }
                h.FNSK(++h.TPFSK) = fname;
                // This function ends the walk at once, with no error and result.found still unset.
                if (trimmedView(fname) == "RAS_MATRIX") return;
                qbrwof(state, item.tktp, tkop, item.tkcha2.substr(0, static_cast<std::size_t>(item.length)), err);
                if (kWalk.failed(err)) return;
            } else if (item.tktp == "ie") {
                // Membership is accepted only as the first token in a BCE's condition: the token
                // before was BCOND, and below its 'c' mark lies the BCE's 'e'.
                if (!(prev == 16 && q.TPMOSK >= 2 && q.MOSK(q.TPMOSK - 1) == 'e'))
                    return kWalk.internal("E-IE not allowed here", err);
                // The three parts are copied to VESK without a value entry until the set arrives,
                // so the start is kept to work out their joint length.
                ieStart = q.TPVESK + 1;
                if (!copyRecords(start, next)) return;
                state = 26;
            } else {
                return kWalk.fail("E-Invalid token type", err);
            }
            break;
        case 2: {
            if (item.tktp != "op") return kWalk.internal("E-Expected OP in state 2", err);
            // A membership condition stands alone; it cannot be combined with AND, OR or another
            // operator.
            if (prev == 27 && w != "ECOND") return kWalk.internal("E-Expect ECOND", err);
            if (afterLhs) {
                const bool assign = w == ":=";
                afterLhs = false;
                if (!assign) return kWalk.internal("E-Expected :=", err);
            }
            const std::int32_t arriving = qbprec(tkop, err);
            if (kWalk.failed(err)) return;
            // Reduces until the waiting operator binds more loosely than the arriving one. Equal
            // strength reduces too, so a R- b R- c groups from the left. In a R+ b * c, "*" at 40
            // does not reduce R+ at 70; when EEQ arrives at 140, "*" is joined first, then R+, and
            // BEQ at 150 stops the loop.
            for (;;) {
                if (q.TPOPSK < 1) return kWalk.fail("E- No operators in stack", err);
                const std::string topWord = q.OPSK(q.TPOPSK);
                const std::int32_t tp = qbprec(topWord, err);
                if (kWalk.failed(err)) return;
                if (arriving < tp) break;
                const std::string_view t = trimmedView(topWord);
                if (isOneOf(t, {"RP", "RN", "NOT", "VP", "VN"})) {
                    qbrwou(topWord, err);
                    if (kWalk.failed(err)) return;
                } else if (isOneOf(t, {"*", "/", "R+", "R-", "V+", "V-", "LT", "LE", "GT", "GE", "EQ", "NE", "AND",
                                       "OR", "^", ":=", "SM"})) {
                    std::size_t counter = 7;
                    if (rq.errorType == ArithErrorType::Divz && t == "/") counter = 0;
                    if (rq.errorType == ArithErrorType::Power && t == "^") counter = 1;
                    // Operations are counted in the order they reduce, not the order they are
                    // written: in a/(b/c) the inner division is number 1. The test comes before
                    // qbrwob, while both operands are still separate values.
                    if (counter < 7 && ++counters[counter] == rq.reported[counter]) {
                        found(q.VELSK(q.TPVTSK - 1), q.VELSK(q.TPVTSK));
                        return;
                    }
                    std::int32_t stop = 0;
                    qbrwob(topWord, 0, stop, err);
                    if (kWalk.failed(err)) return;
                    if (stop) return;
                } else {
                    // Reached when an end operator outranks an opener that is still waiting, such
                    // as EEQ at 140 meeting an unclosed "(" at 102.
                    ErrMsg out;
                    zvto1(R"(\n [TOPOP=)" + quoted(topWord) + "]", " ", 0, out);
                    return kWalk.fail("E-Invalid use of an operation", err);
                }
            }
            const bool endOp = isOneOf(w, {")", "ESUM", "EALL", "EEQ", "EUD", "EFM", "ECE", "EPROD", "EMAXS", "EMINS",
                                           "ECOND", "EFARG"});
            if (!endOp) {
                if (!pushOperator(tkop, start, next)) return;
                state = 1;
                break;
            }
            if (w == "EALL") ++neall;
            const std::string topWord = q.TPOPSK >= 1 ? q.OPSK(q.TPOPSK) : blanks(kOperatorWordLength);
            qbrwoe(topWord, tkop, start, next, bodyStart, err);
            if (kWalk.failed(err)) return;
            state = 2;
            if (w == "ESUM" && trimmedView(topWord) == "VSUM") --openVsum;
            if (w == "EEQ" || w == "EUD" || w == "EFM") {
                // The one complete ending: no operator is left open, each quantifier has been
                // closed, the end operator is the last token, and a single value holds the whole
                // statement.
                if (q.TPOPSK == 0 && neall == nquant && next == rq.last + 1 && q.TPVTSK == 1) return;
                ErrMsg out;
                zvto2i("TPOPSK=%i, TPVTSK=%i", R"(\x)", q.TPOPSK, q.TPVTSK, out);
                zvto2i("NEALL=%i, NQUANT=%i", R"(\x)", neall, nquant, out);
                zvto2i("NXTPOS=%i, RDEND=%i", R"(\x)", next, rq.last, out);
                return kWalk.internal("E-problem at EEQ", err);
            }
            if (isOneOf(w, {"ESUM", "ECE", "EPROD", "EMAXS", "EMINS"})) {
                char want = w == "ESUM" ? 's' : w == "ECE" ? 'e' : w == "EPROD" ? 'p' : w == "EMAXS" ? 'x' : 'n';
                // A BCE may be closed by ESUM: its mark is the BCE's.
                if (w == "ESUM" && trimmedView(topWord) == "BCE") want = 'e';
                if (q.TPMOSK < 1 || q.MOSK(q.TPMOSK) != want) return kWalk.internal("E-Expect s/e/p/x/n on MOSK", err);
                --q.TPMOSK;
            } else if (w == "ECOND") {
                if (q.TPMOSK < 2) return kWalk.internal("E-TPMOSK too small at ECOND", err);
                const char below = q.MOSK(q.TPMOSK - 1);
                if (q.MOSK(q.TPMOSK) != 'c' || std::string_view("asepxn").find(below) == std::string_view::npos)
                    return kWalk.internal("E-Expect 'c' and 's/a/e' on MOSK", err);
                // An ALL needs no mark beyond its condition, so both marks go and further
                // quantifiers may follow. Other constructs keep theirs until their end operator,
                // and their body comes next.
                if (below == 'a') {
                    q.TPMOSK -= 2;
                    state = 0;
                } else {
                    --q.TPMOSK;
                    state = 1;
                }
            } else if (w == "EFARG") {
                state = 8;
            }
            break;
        }
        case 6:
        case 7:
        case 8:
            // This ")" ends a function call and has no "(" on the operator stack, so it goes to
            // qbrwof rather than qbrwoe. The name is taken off here to pair with the push in state
            // 1.
            if (state == 8 && item.tktp == "op" && w == ")") {
                if (h.TPFSK < 1) return kWalk.internal("E-Expect TPFSK>=1", err);
                const std::string fname = h.FNSK(h.TPFSK--);
                // Only calls of the function sought are counted, and at their closing bracket: in
                // SQRT(SQRT(x)) the inner call is number 1. The last argument is still a value of
                // its own then, so its length can be reported.
                if (type >= 2 && equalTrimmed(fname, kFunctions[type]) && ++counters[type] == rq.reported[type]) {
                    found(0, q.VELSK(q.TPVTSK));
                    return;
                }
            }
            qbrwof(state, item.tktp, tkop, item.tkcha2.substr(0, static_cast<std::size_t>(item.length)), err);
            if (kWalk.failed(err)) return;
            break;
        case 16:
            if (item.tktp != "op" || w != "BCOND") return kWalk.internal("E-Expected BCOND", err);
            if (!pushOperator(tkop, start, next) || !pushMode('c')) return;
            state = 1;
            break;
        case 26:
            if (item.tktp != "op" || w != "IN") return kWalk.internal("E-Expected IN", err);
            if (!copyRecords(start, next)) return;
            state = 27;
            break;
        case 27:
            if (item.tktp != "st") return kWalk.internal("E-Expected set", err);
            if (!copyRecords(start, next)) return;
            if (!growValues(kWalk, err)) return;
            ++q.TPVTSK;
            q.VTSK(q.TPVTSK) = 'l';
            q.ECSK(q.TPVTSK) = 's';
            // Covers the element, "IN" and the set as one logical value. If they begin at 21 and
            // the top is 23, the length is 3.
            q.VELSK(q.TPVTSK) = q.TPVESK - ieStart + 1;
            state = 2;
            break;
        default:
            return kWalk.internal("E-Unexpected state", err);
        }
        prev = before;
        pos = item.next;
        // A complete statement has already returned from state 2, so running past the last token
        // is an error whatever the state.
        if (pos > rq.last) {
            // The list ended without the statement's end operator.
            return kWalk.internal("E-problem at EEQ", err);
        }
    }
}

}  // namespace statements
