#include "command/methods.hpp"

#include <array>
#include <string>
#include <vector>

#include "blocks/newtc.hpp"
#include "blocks/newti.hpp"
#include "blocks/newtl.hpp"
#include "blocks/niouf.hpp"
#include "blocks/pqpf1.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "command/prompts.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace services::switches;

using namespace services;
using namespace blocks;

namespace {

constexpr std::string_view kRoutine = "PQONDF";
constexpr RoutineTrace kTrace{kRoutine};
constexpr std::string_view kNonRecovery = "E-Unexpected input in non-recovery mode";
// A recovery-mode run asks for the step numbers to be worked out again at
// most this many times; the statements are taken by then.
constexpr int kMaxRounds = 3;

[[nodiscard]] bool print2i(std::string_view fmt, std::int32_t a, std::int32_t b, ErrMsg& err)
{
    zvto2i(fmt, R"(\x)", a, b, err);
    return !kTrace.failed(err);
}

// The steps of the run as worked out so far.
struct Plan {
    std::int32_t count = 1;
    std::array<std::int32_t, kMaxCalculations> steps{};
    std::int32_t statement = 0;   // the "steps =" statement, 0 when none
};

std::string methodWord() { return trimmed(tables::hsinc1().method); }

// Shows the "steps =" statement with its marker at its first character.
[[nodiscard]] bool showStepsStatement(const Plan& plan, ErrMsg& err)
{
    if (plan.statement == 0) return true;
    cmsep("sm", plan.statement, zvcm().start(plan.statement), err);
    return !kTrace.failed(err);
}

[[nodiscard]] bool refuseAtStatement(const Plan& plan, std::string_view fmt, std::string_view text, std::int32_t value,
                       std::string_view message, ErrMsg& err)
{
    if (!showStepsStatement(plan, err)) return false;
    if (!kTrace.print1(fmt, text, value, err)) return false;
    kTrace.fail(message, err);
    return false;
}

// A signed integer word of a Newton statement.
[[nodiscard]] bool signedValue(std::string_view keys, int& found, std::int32_t& value, ErrMsg& err)
{
    std::string word = blanks(kMaxStatementWord);
    std::int32_t integer = 0;
    float real = 0.0f;
    cmpsc(keys, "c", 4, found, word, integer, real, err);
    if (kTrace.failed(err) || !found) return !err.isError();
    int ok = 0;
    zvctai(trimmedView(word), ok, value, err);
    if (kTrace.failed(err)) return false;
    if (ok) return true;
    std::int32_t statement = 0;
    for (std::int32_t i = 1; i <= zvcm().ncm; ++i) {
        if (!zvcm().taken(i)) continue;
        std::string first = blanks(64);
        std::string second = blanks(64);
        std::int32_t end = 0;
        cmgnwc(first, i, 1, 0, end, err);
        if (!err.isError()) cmgnwc(second, i, end, 0, end, err);
        if (kTrace.failed(err)) return false;
        if (equalTrimmedNoCase(trimmed(first) + " " + trimmed(second), keys)) statement = i;
    }
    if (statement != 0) {
        cmsep("sm", statement, zvcm().start(statement) + static_cast<std::int32_t>(keys.size()) + 1, err);
        if (kTrace.failed(err)) return false;
    }
    if (!kTrace.print1(R"(Expected integer after \b"%t".)", keys, 0, err)) return false;
    kTrace.fail("E-Expected integer in Command file statement", err);
    return false;
}

// Newton statements (Newton's method counts as chosen only through
// "method = newton").
[[nodiscard]] bool newtonStatements(bool newtonChosen, ErrMsg& err)
{
    int found = 0;
    std::string word = blanks(kMaxStatementWord);
    std::int32_t integer = 0;
    float real = 0.0f;
    cmpsc("Newton shock", "c", 4, found, word, integer, real, err);
    if (kTrace.failed(err)) return false;
    if (found) {
        if (!newtonChosen) {
            if (!kTrace.print(R"(\n \%\% For Command file statement "newton shock =...")", err)) return false;
            if (!kTrace.print("     method must be newton.", err)) return false;
            kTrace.fail("E - wrong method for newton shock command", err);
            return false;
        }
        const char first = lowerAscii(word[0]);
        if (first == 'y') {
            newtc().shockKind = 'c';
            if (!kTrace.print("   (Newton correction added to shocks for each euler step.)", err)) return false;
        } else if (first == 'n') {
            newtc().shockKind = 'u';
            if (!kTrace.print("   (Usual shocks for each euler step.)", err)) return false;
        } else {
            if (!kTrace.print(R"(\n \%\% Expect yes or no after "newton shock =" )", err)) return false;
            kTrace.fail("E-Newton shock not = yes/no", err);
            return false;
        }
    }

    std::int32_t perEuler = 0;
    if (!signedValue("Newton steps-per-euler", found, perEuler, err)) return false;
    if (found) {
        if (!newtonChosen) {
            if (!kTrace.print1(R"(\n \%\% For Command file statement %s)", R"("newton steps-per-euler =...")", 0, err))
                return false;
            if (!kTrace.print("     method must be newton.", err)) return false;
            kTrace.fail("E - wrong method for newton step-per-euler command", err);
            return false;
        }
        newti()(1) = perEuler;
        if (perEuler < 0) {
            if (!kTrace.print(R"(\n \%\% Newton steps-per-euler must > or = 0.)", err)) return false;
            kTrace.fail("E-Unexpected Newton steps-per-euler", err);
            return false;
        }
        if (!kTrace.print1("   (Newton steps-per-euler set at %i.)", " ", perEuler, err)) return false;
    } else if (newtonChosen) {
        if (!kTrace.print1("   (Using default Newton steps-per-euler of %i.)", " ", newti()(1), err)) return false;
    }

    std::int32_t extra = 0;
    if (!signedValue("Newton extra-steps-at-end", found, extra, err)) return false;
    if (found) {
        if (!newtonChosen) {
            if (!kTrace.print(R"(\n \%\% For CMF statement "newton extra-steps-at-end =...")", err)) return false;
            if (!kTrace.print("     method must be newton.", err)) return false;
            kTrace.fail(R"(E - wrong method for "newton extra-steps-at-end" command)", err);
            return false;
        }
        newti()(2) = extra;
        if (extra + newti()(1) < 0) {
            if (!kTrace.print(R"(\n \%\% Newton steps after final step must be > or = 0.)", err)) return false;
            kTrace.fail("E-Unexpected Newton extra-steps-at-end", err);
            return false;
        }
        if (!kTrace.print1("   (Newton extra-steps-at-end set at %i.)", " ", extra, err)) return false;
    } else if (newtonChosen) {
        if (!kTrace.print1("   (Using default Newton extra-steps-at-end of %i.)", " ", newti()(2), err)) return false;
    }

    if ((newtl()(2) != 0 || newtl()(3) != 0) && newtonChosen) {
        if (!kTrace.print1(R"(\n \%\% NWT = yes ; or NWT option can not be used %s)", R"(with "method = newton" statement.)",
                    0, err))
            return false;
        kTrace.fail("E-NWT not needed with method=newton", err);
        return false;
    }
    return true;
}

// The "steps =" statement, or the default steps of automatic accuracy.
[[nodiscard]] bool stepsStatement(Plan& plan, bool automatic, ErrMsg& err)
{
    cmgnck("steps", plan.statement, err);
    if (kTrace.failed(err)) return false;
    if (plan.statement == 0) {
        if (automatic) {
            plan.count = 3;
            plan.steps = {2, 4, 6};
            return true;
        }
        zvtog("t", 0, R"(\n \%\% Number of steps has not been specified.)", R"(\n (Put a statement of the form)",
              R"(\n  "steps = ... ;"\n%s)", " in your Command file.)", " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return false;
        kTrace.fail("E-Number of steps not specified", err);
        return false;
    }
    std::string word = blanks(20);
    std::int32_t start = 1;
    std::int32_t skip = 2;
    std::int32_t count = 0;
    for (;;) {
        std::int32_t end = 0;
        cmgnwc(word, plan.statement, start, skip, end, err);
        if (kTrace.failed(err)) return false;
        start = end;
        skip = 0;
        const std::string_view w = trimmedView(word);
        if (w == ";") {
            if (count == 0)
                return refuseAtStatement(plan, R"( \%\% No step numbers present.)", " ", 0, "E-No step numbers",
                                         err);
            break;
        }
        ++count;
        if (count > kMaxCalculations)
            return refuseAtStatement(plan, R"( \%\% At most %i separate solutions are allowed.)", " ",
                                     kMaxCalculations, "E-Too many solutions requested", err);
        int ok = 0;
        std::int32_t value = -1;
        zvctip(w, ok, value, err);
        if (kTrace.failed(err)) return false;
        if (!ok)
            return refuseAtStatement(plan, R"( \%\% Integer number of steps expected but not found.)", " ", 0,
                                     "E-integer steps expected", err);
        if (value < 1)
            return refuseAtStatement(plan, R"( \%\% Each number of steps must be at least 1.)", " ", 0,
                                     "E-Number of steps less than 1", err);
        plan.steps[static_cast<std::size_t>(count - 1)] = value;
    }
    plan.count = count;
    return true;
}

// "-steps=" replaces the step numbers; otherwise "-msc=" selects among them.
[[nodiscard]] bool commandLineSteps(const MethodOverrides& o, Plan& plan, ErrMsg& err)
{
    if (o.stepsGiven) {
        std::array<std::int32_t, 40> values{};
        int count = 0;
        int ok = 0;
        const std::string_view text = trimmedView(o.steps);
        zvpli(text, static_cast<int>(values.size()), count, values, ok, err);
        if (kTrace.failed(err)) return false;
        if (!ok || count < 1 || count > kMaxCalculations) {
            kTrace.fail(R"(E-Expect up to 3 integers after "-steps=" on command line)", err);
            return false;
        }
        for (int k = 0; k < count; ++k) {
            if (values[static_cast<std::size_t>(k)] < 1) {
                kTrace.fail(R"(E-Step numbers after "-steps=" must be at least 1)", err);
                return false;
            }
        }
        if (!kTrace.print1(" [Steps set as %t (from command line).]", text, 0, err)) return false;
        plan.count = count;
        for (int k = 0; k < count; ++k) plan.steps[static_cast<std::size_t>(k)] = values[static_cast<std::size_t>(k)];
        return true;
    }
    if (!o.calculationsGiven) return true;

    std::string_view value = trimmedView(o.calculations);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (value.empty()) {
        kTrace.fail("E-No values after -msc= on command line", err);
        return false;
    }
    const auto refuse = [&]() {
        kTrace.fail(std::string(R"(E-Unexpected value after "msc=" on command line:)") + std::string(value), err);
        return false;
    };
    // A calculation can only be chosen when it was given.
    if (value.size() == 1) {
        const int k = value[0] - '0';
        if (k < 1 || k > plan.count) return refuse();
        plan.steps[0] = plan.steps[static_cast<std::size_t>(k - 1)];
        plan.count = 1;
        return kTrace.print1(" [Doing a single %i-step solution (from command line).]", " ", plan.steps[0], err);
    }
    if (value.size() != 2) return refuse();
    if (value == "12" && plan.count >= 2) {
        // the first two stay where they are
    } else if (value == "13" && plan.count >= 3) {
        plan.steps[1] = plan.steps[2];
    } else if (value == "23" && plan.count >= 3) {
        plan.steps[0] = plan.steps[1];
        plan.steps[1] = plan.steps[2];
    } else {
        return refuse();
    }
    plan.count = 2;
    return print2i(" [Doing %i and %i-step solutions (from command line).]", plan.steps[0], plan.steps[1], err);
}

[[nodiscard]] bool sameParity(const Plan& plan)
{
    for (std::int32_t k = 1; k < plan.count; ++k)
        if ((plan.steps[static_cast<std::size_t>(k)] - plan.steps[0]) % 2 != 0) return false;
    return true;
}

[[nodiscard]] bool increasing(const Plan& plan)
{
    for (std::int32_t k = 1; k < plan.count; ++k)
        if (plan.steps[static_cast<std::size_t>(k)] <= plan.steps[static_cast<std::size_t>(k - 1)]) return false;
    return true;
}

// The step numbers of a method with steps, and their rules.
[[nodiscard]] bool stepsAndRules(const MethodOverrides& o, MethodSettings& settings, Plan& plan, ErrMsg& err)
{
    const std::string method = methodWord();
    const bool path = method == "path";
    const bool newtonChosen = newtl()(4) != 0;
    const bool automatic = pqrcw1().automaticAccuracy != 0;
    const bool paritied = method == "gragg" || method == "midpt";

    plan = Plan{};
    if (path) {
        plan.count = 1;
        plan.steps[0] = 1;
    } else {
        if (!newtonStatements(newtonChosen, err)) return false;
        if (!stepsStatement(plan, automatic, err)) return false;
    }
    if (!commandLineSteps(o, plan, err)) return false;

    if (!path) {
        if (automatic && plan.count != kMaxCalculations) {
            if (!kTrace.print1(R"( \%\% Three different step numbers are required if \n%s)",
                        "  you specify step numbers and automatic accuracy.", 0, err))
                return false;
            kTrace.fail("E-Unexpected number of steps specified", err);
            return false;
        }
        std::int32_t second = 0;
        cmgnck("steps", second, err);
        if (kTrace.failed(err)) return false;
        if (second != 0) {
            if (!kTrace.print1(R"(\n \%\% Only one "steps = ... ;" statement is allowed %s)", "in a Command file.", 0, err))
                return false;
            kTrace.fail("E-Two 'STEPS =' statements", err);
            return false;
        }
    }

    settings.extrapolating = plan.count != 1 ? 1 : 0;
    if (newtonChosen) {
        if (!kTrace.print(R"(\n (Method is newton.)", err)) return false;
    } else if (!kTrace.print1(R"(\n (Method is %t.))", method, 0, err)) {
        return false;
    }
    if (newtonChosen && plan.count > 1)
        return refuseAtStatement(plan, R"( \%\% For Newton's method, only one number %s not %i.)",
                                 " after steps is allowed,", plan.count, "E-Newton's method and nmstsl > 1", err);
    if (!newtonChosen && plan.count > 1) {
        if (!increasing(plan))
            return refuseAtStatement(plan, R"( \%\% Numbers of steps must be in increasing order.)", " ", 0,
                                     "E-Step numbers not in increasing order", err);
        if (paritied && !sameParity(plan))
            return refuseAtStatement(plan, R"( \%\% For this method, all step numbers %s)",
                                     "must be even or all must be odd.", 0, "E-Step numbers inconsistent", err);
    }

    if (plan.count == 3) {
        zvtog("t", 0, R"( (Extrapolating from %s, %i and %i-step solutions.))", R"(\x)", R"(\x)",
              std::to_string(plan.steps[0]), " ", " ", plan.steps[1], plan.steps[2], 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return false;
    } else if (plan.count == 2) {
        if (!print2i(" (Extrapolating from %i and %i-step solutions.)", plan.steps[0], plan.steps[1], err))
            return false;
    } else if (!kTrace.print1(" (Doing a single %i-step %t solution.)", method, plan.steps[0], err)) {
        return false;
    }
    if (newtonChosen) {
        if (!kTrace.print1(" (Each euler step followed by %i newton corrections,", " ", newti()(1), err)) return false;
        if (!kTrace.print1("  with %i extra newton corrections after the last step.)", " ", newti()(2), err)) return false;
    }

    Pqpf1& pf = pqpf1();
    pf(7) = plan.count;
    tables::hsinc5().mstsl = plan.steps;
    return true;
}

// The number of subintervals, then the prompted-entry checks of the step
// numbers; redo is set when a recovery-mode run is to work them out again.
[[nodiscard]] bool subintervals(const MethodOverrides& o, const Plan& plan, int commandFile, bool& redo, ErrMsg& err)
{
    redo = false;
    const bool path = methodWord() == "path";
    const bool automatic = pqrcw1().automaticAccuracy != 0;
    int given = 0;
    std::int32_t value = -1;
    if (o.subintervalsGiven) {
        given = 1;
        value = o.subintervals;
        if (!kTrace.print1("[Using %i subintervals (command line)]", " ", value, err)) return false;
    } else if (commandFile) {
        std::string word = blanks(kMaxStatementWord);
        float real = 0.0f;
        cmpsc("subintervals =", "i", 3, given, word, value, real, err);
        if (kTrace.failed(err)) return false;
    }
    if (!given && automatic) {
        given = 1;
        value = 2;
        if (!kTrace.print("(Setting 2 subintervals initially, by default.)", err)) return false;
    }
    if (given) {
        if (value < 1) {
            zvto2(R"(\n \%\% Error in "subintervals =" statement in Command file:)",
                  R"(\n  Number of subintervals must be at least 1.)", " ", " ", 0, 0, err);
            if (kTrace.failed(err)) return false;
            kTrace.fail("E-Subinterval number problem", err);
            return false;
        }
        pqpf1()(2) = value;
        if (plan.count > 1 || path) {
            if (!kTrace.print1(R"(\n (Number of subintervals is %i.))", " ", value, err)) return false;
        } else if (value > 1) {
            if (!kTrace.print1(R"(\n \%\% You have specified %i subintervals but are only\n%s.)",
                        "    doing a single multi-step calculation", value, err))
                return false;
            if (!kTrace.print1(R"(\n  You must extrapolate from 2 or 3 multi-step \n%s.)",
                        "   calculations when you specify more than one subinterval", 0, err))
                return false;
            kTrace.fail("E-Subinterval/steps problem", err);
            return false;
        }
    }

    if (plan.count < 2) return true;
    const std::string method = methodWord();
    bool bad = false;
    for (std::int32_t k = 0; k < plan.count; ++k) {
        if (plan.steps[static_cast<std::size_t>(k)] < 1) {
            if (!kTrace.print(" Each answer must be at least one.", err)) return false;
            bad = true;
            break;
        }
    }
    if (!bad && (method == "gragg" || method == "midpt") && !sameParity(plan)) {
        if (!kTrace.print(" For this method, all must be even or all must be odd.", err)) return false;
        bad = true;
    }
    if (!bad && !increasing(plan)) {
        if (!kTrace.print(R"(\n Numbers of steps must be in increasing order.)", err)) return false;
        bad = true;
    }
    if (!bad) return true;
    int recovery = 0;
    zvrec(recovery, err);
    if (kTrace.failed(err)) return false;
    if (!recovery) {
        kTrace.fail(kNonRecovery, err);
        return false;
    }
    if (!kTrace.print("  Please enter the information again.", err)) return false;
    redo = true;
    return true;
}

void johansen(int commandFile, ErrMsg& err)
{
    pqpf1()(7) = 1;
    tables::hsinc5().mstsl = {1, 0, 0};
    assign(tables::hsinc1().method, "euler");
    if (commandFile && !kTrace.print(R"(\n (Using Johansen's method.))", err)) return;
    if (pqrcw1().automaticAccuracy != 0) {
        if (!kTrace.print1(R"( \%\% Automatic accuracy cannot be used %s)", "with Johansen's method", 0, err)) return;
        kTrace.fail("E-Johansen and auto accuracy inconsistent", err);
        return;
    }
}

}  // namespace

void readMethodStatements(const MethodOverrides& overrides, MethodSettings& settings, ErrMsg& err)
{
    int commandFile = 0;
    zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;

    // Without a Command file only a run without equations gets here, and it
    // can give no step numbers: Johansen's method is the one it can do.
    char letter = 'j';
    if (overrides.methodGiven) {
        letter = lowerAscii(overrides.method.empty() ? ' ' : overrides.method[0]);
        if (!kTrace.print1(R"([Method is "%t" (command line)])", overrides.method, 0, err)) return;
    } else if (commandFile) {
        int found = 0;
        std::string chosen = " ";
        cmpsoc("method", 3, "jemgpn", found, chosen, err);
        if (kTrace.failed(err)) return;
        letter = found ? chosen[0] : 'g';
    }
    std::string word;
    switch (letter) {
    case 'g':
    case ' ':
        word = "gragg";
        break;
    case 'e':
        word = "euler";
        break;
    case 'm':
        word = "midpt";
        break;
    case 'p':
        word = "path";
        break;
    case 'j':
        word = "j";
        break;
    case 'n':
        word = "euler";
        settings.newton = 1;
        newtl()(4) = 1;
        newtl()(1) = 0;
        break;
    default:
        break;
    }
    assign(tables::hsinc1().method, word);

    // Debug option 43 gives every pass the same compounded share of a
    // percentage shock, which adds up to the shock only over equal passes:
    // the midpoint and Gragg passes are not, so their results would not be
    // the shocks given, and the run is refused before it writes anything.
    if ((word == "gragg" || word == "midpt") && services::pqdebg()(kDebugCompoundShares) != 0) {
        if (!kTrace.print(R"(\n \%\% Debug option 43 compounds each percentage shock over equal passes,)", err) ||
            !kTrace.print("    which the midpoint and Gragg methods do not make.", err) ||
            !kTrace.print("    Use it with the Euler or Johansen method.", err))
            return;
        kTrace.fail("E-Debug option 43 needs equal passes", err);
        return;
    }

    if (word != "gragg" && word != "midpt" && word != "euler" && word != "path") {
        settings.extrapolating = 0;
        // Johansen's method reads neither the Newton statements nor
        // "steps =": they are left unread, as any statement no reader
        // takes, and the run goes on without them.
        johansen(commandFile, err);
        return;
    }
    for (int round = 1;; ++round) {
        Plan plan;
        if (!stepsAndRules(overrides, settings, plan, err)) return;
        bool redo = false;
        if (!subintervals(overrides, plan, commandFile, redo, err)) return;
        if (!redo) return;
        if (round >= kMaxRounds) {
            kTrace.fail(kNonRecovery, err);
            return;
        }
    }
}

void pqondfMethods(int equations, int simulating, const RunOverrides& overrides, MethodSettings& method,
                   AccuracySettings& accuracy, std::int32_t& dataWorkRecordLength, ErrMsg& err)
{
    niouf().count = 0;
    int recovery = 0;
    int commandFile = 0;
    zvrec(recovery, err);
    if (!err.isError()) zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;
    Pqpf1& pf = pqpf1();
    pf(8) = zvbnf1("mmrli", err);
    if (!err.isError()) pf(9) = zvbnf1("mmrlr", err);
    if (!err.isError()) pf(10) = zvbnf1("mmrlch", err);
    if (!err.isError()) dataWorkRecordLength = zvbnf1("mmrdr", err);
    if (kTrace.failed(err)) return;

    if (equations && !commandFile) {
        if (!kTrace.print1(R"( \%\% You must use a Command file when there\n%t)", "     are Equations in the ZQD file.", 0,
                    err))
            return;
        kTrace.fail("E-Must use Command file", err);
        return;
    }

    assign(tables::hsinc1().method, "");
    pf(7) = 1;
    method.extrapolating = 0;
    setAccuracyDefaults(accuracy);

    if (simulating) {
        if (commandFile) {
            readAccuracyStatements(overrides.accuracy, accuracy, err);
            if (err.isError()) return;
        }
        readMethodStatements(overrides.method, method, err);
        if (err.isError()) return;
    }
    readInitialValuesRangeTest(err);
    if (err.isError()) return;
    refuseBcvStatement(err);
}

void finishMethodAfterFiles(const MethodSettings& settings)
{
    if (!settings.extrapolating && methodWord() != "path") pqpf1()(2) = 1;
}

void pqnewt(const NewtonPass& state, int& thisPassNewton, char& shockKind, std::int32_t& corrections,
            std::int32_t& passes, ErrMsg& err)
{
    constexpr RoutineTrace kNewt{"PQNEWT"};
    thisPassNewton = 1;
    shockKind = ' ';
    corrections = 0;
    if (state.simulating && state.newton && trimmed(state.method) != "euler") {
        zvto2(R"(\n For Newton solution, you must select Newton's  method)", " or Euler's method.", " ", " ", 0, 0,
              err);
        if (!err.isError()) manref::manreftt("zkd3.7.5", "[See section 7.5 of ZKD-3.]", err);
        if (kNewt.failed(err)) return;
        kNewt.fail("E - Newton solution needs Euler method", err);
        return;
    }
    if (!state.simulating || !state.newton || state.preliminaryPass) {
        shockKind = 'u';
        return;
    }
    if (state.extrapolationPass || state.calculation > state.nmstsl || !state.equations) {
        thisPassNewton = 0;
        shockKind = 'n';
        return;
    }
    if (newtl()(1) != 0) {
        zvtog("t", 0, R"(\n Do you want to)", R"(\n    give the usual shocks                        [u] or)", R"(\x)",
              " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (!err.isError()) zvto("    add a Newton correction to the usual shocks  [c], or", err);
        std::string answer = " ";
        if (!err.isError()) ansck(answer, "uc", err);
        if (!err.isError()) zvto1(R"(\n How many (if any) %s)", "subsequent Newton corrections do you want?", 0, err);
        std::int32_t more = 0;
        if (!err.isError()) zvinnt(more, err);
        if (kNewt.failed(err)) return;
        shockKind = answer[0];
        corrections = more < 0 ? 0 : more;
        passes += corrections;
        return;
    }
    shockKind = newtc().shockKind;
    corrections = newti()(1);
    if (state.pass == passes) corrections += newti()(2);
    passes += corrections;
}

}  // namespace command
