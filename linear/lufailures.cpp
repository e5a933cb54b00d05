/*
 * Turns the flag handed back by an MA28 or MA48 routine into printed advice for the user and a
 * status in err for the driver. xqiflg picks the flag by routine name and tests for a singular
 * matrix first, then for arrays that are too small, then for what remains. Singular matrices,
 * other failures, warnings and success return on the spot, while the two shortage cases choose a
 * message and run on to shared closing advice. The bool helpers return false once an output call
 * has failed, with the trace already written, so a caller has nothing left to do but return.
 * Besides err, a call can set the singular flag of pqsin1 and raise the warning count.
 */
#include "linear/lufailures.hpp"

#include <string>

#include "blocks/pqsin1.hpp"
#include "linear/codes.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"XQIFLG"};

// Kept as two separate formats because the output calls take them as separate arguments;
// sizesTooSmall passes both again, together with a third line, in a single zvtog call.
constexpr std::string_view kMemory1 = R"(\n  \%\% Not enough memory has been allocated to carry out)";
constexpr std::string_view kMemory2 = R"(\n    the LU decomposition of the left-hand-side matrix.)";

// The lines a size shortage prints; each returns false (trace written) when
// the output failed.
[[nodiscard]] bool memoryLines(ErrMsg& err)
{
    services::zvto2(kMemory1, kMemory2, " ", " ", 0, 0, err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool oneParameter(std::string_view name, std::int32_t now, std::int32_t need, ErrMsg& err)
{
    services::zvto2(R"(\n  The parameter %t must be increased)", R"(\n   from its present value of %i to %i.)", name, " ",
                    now, need, err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool twoParameters(std::string_view first, std::string_view second, std::int32_t need, ErrMsg& err)
{
    services::zvto2(R"(\n  The parameters %t and %t)", R"(\n   must be increased from their present value to %i.)", first,
                    second, need, 0, err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool mayNotBeEnough(std::int32_t need, ErrMsg& err)
{
    services::zvto1("  However the value %i may not be large enough to %s", "ensure completion of", need, err);
    // The sentence is spread over two calls, and the second is skipped after an error so that the
    // first failure is the one reported.
    if (!err.isError()) services::zvto1("   the LU decomposition, so we suggest using a larger %s", "value if possible.", 0, err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool say(std::string_view fmt, std::string_view text, std::int32_t value, ErrMsg& err)
{
    services::zvto1(fmt, text, value, err);
    return !kTrace.failed(err);
}

// Case C: one size to increase.
[[nodiscard]] bool oneSizeTooSmall(const LuFailure& f, bool ma28, std::int32_t info1, std::int32_t info4, ErrMsg& err)
{
    if (!memoryLines(err)) return false;
    if (ma28) {
        if (!say("    (IFLAG returned from MA28A has the value %i.)", " ", f.iflag, err)) return false;
        if (!oneParameter(f.name1, f.val1, f.minv1, err)) return false;
    } else {
        // MA48B gives the size it needs in INFO(4), whereas the MA48A shortage handled by
        // sizesTooSmall takes it from INFO(3).
        if (!say("    (INFO(1) returned from MA48B has the value %i.)", " ", info1, err)) return false;
        if (!twoParameters(f.name2, f.name1, info4, err)) return false;
    }
    // The size comes from the matrix of the current step only, so a multi-step run gets the
    // warning that later steps may need more; for calctp "1" nothing is added.
    if (f.calctp == "m") {
        if (!say("  (Increasing to this value will ensure completion of %s", "the LU decomposition", 0, err)) return false;
        services::zvto2("   for the current step of your multi-step ", R"(calculation, but it may need to \n%s)",
                        "   be more for subsequent steps.)", " ", 0, 0, err);
        if (kTrace.failed(err)) return false;
    }
    return true;
}

// Case D: one or both sizes to increase, with the advice to go beyond.
[[nodiscard]] bool sizesTooSmall(const LuFailure& f, bool ma28, std::int32_t info1, std::int32_t info3, ErrMsg& err)
{
    // An MA48 shortage always comes through here and names both parameters with one common size.
    // For MA28 the two sizes are judged separately: with val1 = 1000, minv1 = 1500, val2 = 800 and
    // minv2 = 700, only name1 is reported, as going from 1000 to 1500.
    if (!ma28 || f.val1 < f.minv1) {
        if (!memoryLines(err)) return false;
        const std::int32_t need = ma28 ? f.minv1 : info3;
        if (ma28) {
            if (!say("   (IFLAG returned from MA28A has the value %i.)", " ", f.iflag, err)) return false;
            if (!oneParameter(f.name1, f.val1, need, err)) return false;
        } else {
            if (!say("   (INFO(1) returned from MA48A has the value %i.)", " ", info1, err)) return false;
            if (!twoParameters(f.name2, f.name1, need, err)) return false;
        }
        if (!mayNotBeEnough(need, err)) return false;
    }
    // Not an else branch: when both MA28 sizes are short, both reports appear, each with its own
    // target value.
    if (ma28 && f.val2 < f.minv2) {
        services::zvtog("t", 0, kMemory1, kMemory2, R"(\n   (IFLAG returned from MA28A has the value %i.))", " ", " ",
                        " ", f.iflag, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return false;
        if (!oneParameter(f.name2, f.val2, f.minv2, err)) return false;
        if (!mayNotBeEnough(f.minv2, err)) return false;
    }
    return true;
}

void singular(ErrMsg& err, std::string_view message)
{
    // The flag goes up before the error is set, so whoever sees the failure can also tell that
    // singularity caused it.
    blocks::pqsin1().singular = 1;
    kTrace.fail(message, err);
}

}  // namespace

void xqiflg(const LuFailure& f, ErrMsg& err)
{
    const bool ma28 = f.whichr == "ma28a";
    const bool ma48a = f.whichr == "ma48a";
    const bool ma48b = f.whichr == "ma48b";
    const bool ma48c = f.whichr == "ma48c";
    if (!ma28 && !ma48a && !ma48b && !ma48c) return kTrace.internal("E-Unexpected WHICHR", err);
    // For ma48c neither calctp nor caller is looked at, here or later, since its branches at the
    // end all return before the advice that depends on caller.
    if (!ma48c) {
        if (f.calctp != "1" && f.calctp != "m") return kTrace.internal("E-Unexpected CALCTP", err);
        if (f.caller != "pq" && f.caller != "hs" && f.caller != "xq") return kTrace.internal("E-Unexpected CALLER", err);
    }
    // A null info, as in the MA28 case, reads as zeros, so the values below can be passed on
    // without further tests.
    const std::int32_t info1 = f.info != nullptr ? (*f.info)(1) : 0;
    const std::int32_t info3 = f.info != nullptr ? (*f.info)(3) : 0;
    const std::int32_t info4 = f.info != nullptr ? (*f.info)(4) : 0;
    const std::int32_t info5 = f.info != nullptr ? (*f.info)(5) : 0;
    const std::int32_t info10 = f.info != nullptr ? (*f.info)(10) : 0;
    const std::int32_t flag = ma28 ? f.iflag : info1;

    // A: structurally singular.
    if ((ma28 && flag == kMa28StructurallySingular) || (ma48a && flag == kMa48StructurallySingular)) {
        if (!say(R"(\n  \%\% Left-hand-side matrix is STRUCTURALLY singular.)", " ", 0, err)) return;
        if (!say("   This indicates that either the exogenous/endogenous %s", "split is not", 0, err)) return;
        if (!say("    appropriate or else there is an error in %s", "the model implementation.", 0, err)) return;
        // The structural rank comes from INFO(10) of MA48A; MA28A has no such figure here, so its
        // report ends without one.
        if (ma48a && !say("   (Structural rank is %i.)", " ", info10, err)) return;
        return singular(err, "E-LHS structurally singular");
    }
    // B: numerically singular.
    if ((ma28 && flag == kMa28NumericallySingular) || ((ma48a || ma48b) && flag == kMa48WarnRankDeficient)) {
        if (!say(R"(\n  \%\% Left-hand-side matrix is NUMERICALLY singular.)", " ", 0, err)) return;
        // The numerical rank, INFO(5), is printed for both MA48A and MA48B, which share this flag
        // value.
        if (!ma28 && !say("  (Numerical rank seems to be %i.)", " ", info5, err)) return;
        return singular(err, "E-LHS numerically singular");
    }
    std::string message;
    if ((ma28 && flag == kMa28LicnTooSmall) || (ma48b && flag == kInfoArraysTooSmall)) {
        if (!oneSizeTooSmall(f, ma28, info1, info4, err)) return;
        // Trimming keeps padding in the parameter name out of the error text.
        message = "E-Must increase " + services::trimmed(f.name1);
    } else if ((ma28 && (flag == kMa28LirnTooSmall || flag == kMa28OtherShortage || flag == kMa28BothTooSmall)) ||
               (ma48a && flag == kInfoArraysTooSmall)) {
        if (!sizesTooSmall(f, ma28, info1, info3, err)) return;
        message = "E-Must increase " + services::trimmed(f.name1) + " and/or " + services::trimmed(f.name2);
    } else if (ma28) {
        // The singular and shortage flags have been dealt with above, so zero means success and
        // err stays as it came in; any other value is a plain failure.
        if (flag == 0) return;
        if (!say(R"(\n  After call to MA28A, IFLAG = %i.)", " ", flag, err)) return;
        return kTrace.fail("E--Problem detected in MA28A", err);
    } else if (ma48a && flag == kMa48WarnFullProcessing) {
        // Only a note: unless the printing itself fails, err is left alone and the caller carries
        // on with the factors.
        services::zvto2("  [After call to %t, INFO(1) = %i.]", R"(\x)", f.whichr, " ", flag, 0, err);
        if (kTrace.failed(err)) return;
        return;
    } else if (ma48a || ma48b) {
        if (flag == kInfoOk) return;
        services::zvto2(R"(\n  After call to %t, INFO(1) = %i.)", R"(\x)", f.whichr, " ", flag, 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E--Problem detected in MA48A/MA48B", err);
    } else if (flag == kMa48NoRefinement) {
        services::zvto2(R"(\n \%\%WARNING. Iterative refinement in MA48C %s)", R"(\n   The LHS matrix may be very ill-conditioned.)",
                        "has not converged.", " ", 0, 0, err);
        if (kTrace.failed(err)) return;
        // Counted as a warning and passed back with a W message rather than through kTrace.fail,
        // so the caller can keep the solution it has.
        services::zvwrnAdd(1);
        err.set("W-Iterative refinement in MA48C did not converge");
        return;
    } else {
        if (flag == kInfoOk) return;
        if (!say(R"(\n  After call to MA48C, INFO(1) = %i.)", " ", flag, err)) return;
        return kTrace.fail("E--Problem detected in MA48C", err);
    }

    // C or D: the advice to rebuild a generated program, then the message.
    if (f.caller == "pq") {
        // Only the shortage cases get this far. The advice concerns array sizes fixed in a
        // generated program, hence the restriction to the "pq" caller.
        services::zvto2(R"(\n  You should edit this QUENDIL-generated program to %s)",
                        R"(\n   rerun QUENDIL and choose Code option CDM to set %s)", "make this change or",
                        "the desired values.", 0, 0, err);
        if (kTrace.failed(err)) return;
        if (!say(R"(  In either case you must then recompile and relink\n%s)", "   the program before running it again.", 0, err))
            return;
    }
    // Guards the rule that each branch which does not return has set message; an empty text would
    // otherwise be raised as an error that says nothing.
    if (services::trimmed(message).empty()) return kTrace.internal("E-Unexpected XERRM", err);
    kTrace.fail(message, err);
}

}  // namespace linear
