/*
 * Reads the accuracy, scaling and range-test settings of a run, stores them and prints what was
 * chosen. Each setting goes through a small reader that takes a command-line value if there is
 * one, otherwise asks the Command file, then checks the value before storing it. The readers
 * return false once err is set, which ends the chain in readAccuracyStatements. Automatic accuracy
 * and the range tests are kept in the shared pqrcw1 and pqrcw2 blocks, the rest in the caller's
 * AccuracySettings. setAccuracyDefaults has to run first, and readInitialValuesRangeTest last,
 * because it looks at the automatic accuracy flag stored earlier.
 */
#include "command/accuracy.hpp"

#include <string>
#include <string_view>

#include "command/cmfaccess.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace command {

using namespace services;
using namespace blocks;

namespace {

constexpr std::string_view kRoutine = "PQONDF";
constexpr RoutineTrace kTrace{kRoutine};

// True means carry on; false means err is set, so callers can return the result directly as their
// own.
[[nodiscard]] bool printReal(std::string_view fmt, float value, ErrMsg& err)
{
    zvto2rb(fmt, R"(\x)", value, 0.0f, err);
    return !kTrace.failed(err);
}

// A word value in lower case, without trailing blanks.
[[nodiscard]] bool lowerWord(std::string_view keys, std::int32_t valueWord, int& found, std::string& value, ErrMsg& err)
{
    // The buffer gets its full width before the call because cmpsc fills a caller's string; the
    // padding is trimmed off again below.
    std::string word = blanks(kMaxStatementWord);
    std::int32_t integer = 0;
    float real = 0.0f;
    cmpsc(keys, "c", valueWord, found, word, integer, real, err);
    if (kTrace.failed(err)) return false;
    value = lowerAscii(trimmedView(word));
    return true;
}

[[nodiscard]] bool figures(const AccuracyOverrides& o, AccuracySettings& s, ErrMsg& err)
{
    int given = 0;
    std::int32_t value = -1;
    if (o.figuresGiven) {
        given = 1;
        value = o.figures;
        if (!kTrace.print1("[Automatic accuracy figures set to %i (command line).]", " ", value, err)) return false;
    } else if (!integerValue(kTrace, "accuracy figures =", 4, given, value, err)) {
        return false;
    }
    // With nothing given, the figures already in the settings stand and are not checked against
    // the limit.
    if (!given) return kTrace.print1("(Using default accuracy figures value of %i.)", " ", s.figures, err);
    // The upper limit is a system constant fetched at run time, so the accepted range follows that
    // constant and not a number written here.
    const std::int32_t most = zvbnf1("machf", err);
    if (kTrace.failed(err)) return false;
    if (value < 1 || value > most) {
        if (!kTrace.print1(R"(\n \%\% Accuracy figures must be between 1 and %i)", " ", most, err)) return false;
        kTrace.fail("E-Unexpected Accuracy figures", err);
        return false;
    }
    // Stored only after the check, so a refused value leaves the earlier setting untouched.
    s.figures = value;
    return kTrace.print1("(Accuracy figures set at %i.)", " ", value, err);
}

// Works like figures(), except that the value already in the settings is checked too when no
// statement or command-line word is given.
[[nodiscard]] bool percent(const AccuracyOverrides& o, AccuracySettings& s, ErrMsg& err)
{
    int given = 0;
    float value = -1.0f;
    if (o.percentGiven) {
        given = 1;
        value = o.percent;
        if (!printReal("[Automatic accuracy percent set to %r (command line).]", value, err)) return false;
    } else if (!realValue(kTrace, "accuracy percent =", 4, given, value, err)) {
        return false;
    }
    if (!given) {
        // A bad value here came from the program's own settings and not from the user, hence the
        // zvpger call that the user's error below does without.
        if (s.percent < 0.0f || s.percent > 100.0f) {
            zvpger(0);
            kTrace.fail("E-Unexpected accuracy percent", err);
            return false;
        }
        return printReal("(Using default accuracy percent value of %r.)", s.percent, err);
    }
    // Both ends are accepted: 0 and 100 pass, 100.5 is refused.
    if (value < 0.0f || value > 100.0f) {
        if (!kTrace.print1(R"(\n \%\% Accuracy percent must be positive and %s)", "not more than 100.", 0, err))
            return false;
        kTrace.fail("E-Unexpected Accuracy percent", err);
        return false;
    }
    s.percent = value;
    return printReal("(Accuracy percent set at %r.)", value, err);
}

[[nodiscard]] bool criterion(const AccuracyOverrides& o, AccuracySettings& s, ErrMsg& err)
{
    int given = 0;
    std::string value;
    if (o.criterionGiven) {
        given = 1;
        // The override is a blank-padded field, so it is trimmed and put in lower case to match
        // the words below, as lowerWord does for a statement.
        value = lowerAscii(trimmedView(o.criterion));
        if (!kTrace.print1("[Automatic accuracy criterion set to %t (command line).]", o.criterion, 0, err)) return false;
    } else if (!lowerWord("accuracy criterion", 4, given, value, err)) {
        return false;
    }
    // The message names DATA outright and s.criterion is not set here, so the two agree only while
    // the setting still holds the 'd' from setAccuracyDefaults.
    if (!given) return kTrace.print("(Using default accuracy criterion DATA.)", err);
    if (value == "data") {
        s.criterion = 'd';
        return kTrace.print("(Accuracy criterion is DATA.)", err);
    }
    if (value == "solution") {
        s.criterion = 's';
        return kTrace.print("(Accuracy criterion is the SOLUTION.)", err);
    }
    if (value == "both") {
        s.criterion = 'b';
        return kTrace.print("(Accuracy criterion is both DATA and the SOLUTION.)", err);
    }
    if (!kTrace.print1(R"( \%\% Unexpected accuracy criterion - expect %s.)", "'data', 'solution' or 'both'", 0, err))
        return false;
    kTrace.fail("E-Unexpected accuracy criterion", err);
    return false;
}

// No command-line word overrides this one. As in percent(), a value already in the settings is
// checked as well, and zero is accepted in both cases.
[[nodiscard]] bool minimumLength(AccuracySettings& s, ErrMsg& err)
{
    int given = 0;
    float value = -1.0f;
    if (!realValue(kTrace, "minimum subinterval length", 5, given, value, err)) return false;
    if (!given) {
        if (s.minSubintervalLength < 0.0f) {
            if (!kTrace.print(R"(\n \%\% Min subinterval length must be positive.)", err)) return false;
            zvpger(0);
            kTrace.fail("E-Unexpected Min subinterval length", err);
            return false;
        }
        return printReal("(Using default minimum subinterval length of %r.)", s.minSubintervalLength, err);
    }
    if (value < 0.0f) {
        if (!kTrace.print(R"(\n \%\% Minimum subinterval length must be positive.)", err)) return false;
        kTrace.fail("E-Unexpected Min subinterval length", err);
        return false;
    }
    s.minSubintervalLength = value;
    return printReal("(Minimum subinterval length set at %r.)", value, err);
}

// Unlike the other settings, a missing statement writes the default 's' here, so a 'c' left from
// before does not survive.
[[nodiscard]] bool minimumFails(AccuracySettings& s, ErrMsg& err)
{
    int given = 0;
    std::string value;
    if (!lowerWord("minimum subinterval fails", 5, given, value, err)) return false;
    if (!given) {
        s.minSubintervalFails = 's';
        return kTrace.print1("(Will STOP %s if minimum subinterval length fails.)", "- the default -", 0, err);
    }
    if (value == "stop") {
        s.minSubintervalFails = 's';
        return kTrace.print("(Will STOP if minimum subinterval length fails.)", err);
    }
    if (value == "continue") {
        s.minSubintervalFails = 'c';
        return kTrace.print("(Will CONTINUE if minimum subinterval length fails.)", err);
    }
    if (!kTrace.print1(R"( \%\% Unexpected "minimum subinterval fails =" value - %s.)", "expect 'stop' or 'continue'", 0,
                err))
        return false;
    kTrace.fail("E-Unexpected min subint fails value", err);
    return false;
}

[[nodiscard]] bool updatedValuesRangeTest(ErrMsg& err)
{
    Pqrcw2& tests = pqrcw2();
    const bool automatic = pqrcw1().automaticAccuracy != 0;
    // Done before the statement is read, so that 'w' is what remains when there is none. With
    // automatic accuracy the 'b' from setAccuracyDefaults remains instead. A valid statement
    // replaces either one.
    if (!automatic) tests.updatedValues = 'w';
    int given = 0;
    std::string value;
    if (!lowerWord("range test updated values", 6, given, value, err)) return false;
    constexpr std::string_view kWarn = "(Range test of updated or extrapolated values will %s.)";
    if (!given) {
        // This message relies on updatedValues still being 'b'; a different start value would need
        // a different text.
        if (automatic) return kTrace.print("(Will range test both updated and extrapolated values.)", err);
        return kTrace.print1(kWarn, "produce warnings", 0, err);
    }
    if (value == "updated") {
        tests.updatedValues = 'u';
        return kTrace.print("(Will only range test updated values.)", err);
    }
    if (value == "extrapolated") {
        tests.updatedValues = 'e';
        return kTrace.print("(Will only range test extrapolated updated values.)", err);
    }
    if (value == "both") {
        tests.updatedValues = 'b';
        return kTrace.print("(Will range test both updated and extrapolated values.)", err);
    }
    if (value == "no") {
        tests.updatedValues = 'n';
        return kTrace.print("(Will range test neither updated nor extrapolated values.)", err);
    }
    if (value == "warn") {
        tests.updatedValues = 'w';
        return kTrace.print1(kWarn, "produce warnings", 0, err);
    }
    zvto2(R"( \%\% Unexpected "range test updated values =" value.)", R"(\n   Expect 'updated', 'extrapolated', 'both', %s.)",
          "'none' or 'warn'", " ", 0, 0, err);
    if (kTrace.failed(err)) return false;
    kTrace.fail("E-Unexpected range test upd values", err);
    return false;
}

}  // namespace

// Resets the shared blocks as well as the caller's settings, so calling it after the readers would
// discard what they stored.
void setAccuracyDefaults(AccuracySettings& settings)
{
    settings = AccuracySettings{};
    pqrcw1().automaticAccuracy = 0;
    pqrcw2().updatedValues = 'b';
    pqrcw2().initialValues = 'y';
}

void readAccuracyStatements(const AccuracyOverrides& overrides, AccuracySettings& settings, ErrMsg& err)
{
    // cmpyn works on a copy that starts from the current setting; the setting itself changes only
    // when the call succeeds.
    int scale = settings.scale;
    cmpyn("scale equations", scale, "The equations will be scaled before solving",
          "The equations will not be scaled before solving", err);
    if (kTrace.failed(err)) return;
    settings.scale = scale != 0 ? 1 : 0;

    int automatic = pqrcw1().automaticAccuracy;
    // The command-line word skips the statement altogether, so an "automatic accuracy = no" in the
    // Command file has no effect then.
    if (overrides.automaticAccuracy) {
        automatic = 1;
        if (!kTrace.print("[Doing automatic accuracy (command line)]", err)) return;
    } else {
        cmpyn("automatic accuracy", automatic, "Automatic accuracy testing will be done",
              "Automatic accuracy testing will not be done", err);
        if (kTrace.failed(err)) return;
    }
    // Must be stored before updatedValuesRangeTest runs below, since that reads the flag from
    // pqrcw1 and not from this local variable.
    pqrcw1().automaticAccuracy = automatic != 0 ? 1 : 0;

    // Without automatic accuracy these five readers are skipped, so their settings keep their
    // values and overrides such as the figures are neither checked nor reported.
    if (automatic) {
        if (!figures(overrides, settings, err)) return;
        if (!percent(overrides, settings, err)) return;
        if (!criterion(overrides, settings, err)) return;
        if (!minimumLength(settings, err)) return;
        if (!minimumFails(settings, err)) return;
    }
    if (!updatedValuesRangeTest(err)) return;
}

// Needs the automatic accuracy flag to be final. The pattern is that of updatedValuesRangeTest:
// with the flag off and no statement the result is 'w', with it on the start value 'y' stays, and
// a statement of "no" gives 'n' in both cases.
void readInitialValuesRangeTest(ErrMsg& err)
{
    Pqrcw2& tests = pqrcw2();
    const bool automatic = pqrcw1().automaticAccuracy != 0;
    if (!automatic) tests.initialValues = 'w';
    int given = 0;
    std::string value;
    if (!lowerWord("range test initial values", 6, given, value, err)) return;
    constexpr std::string_view kWarn = "(Range test of initial values will produce warnings.)";
    if (!given) {
        if (!kTrace.print(automatic ? "(Will range test initial values.)" : kWarn, err)) return;
        return;
    }
    if (value == "yes") {
        tests.initialValues = 'y';
        if (!kTrace.print("(Will range test initial values.)", err)) return;
    } else if (value == "no") {
        tests.initialValues = 'n';
        if (!kTrace.print("(Will not range test initial values.)", err)) return;
    } else if (value == "warn") {
        tests.initialValues = 'w';
        if (!kTrace.print(kWarn, err)) return;
    } else {
        if (!kTrace.print1(R"( \%\% Unexpected "range test initial values =" value.\n %s.)", "   Expect 'yes' or 'no' or 'warn'",
                    0, err))
            return;
        // The refused word is not stored: initialValues keeps the default chosen at the top, and
        // the caller learns of the refusal through err alone.
        kTrace.fail("E-Unexpected range test initial values", err);
    }
}

// The statement number doubles as the found flag: it starts at 0, and if it is still 0 after the
// lookup the routine returns quietly. Any other number ends in an error, whatever value the
// statement gives.
void refuseBcvStatement(ErrMsg& err)
{
    std::int32_t statement = 0;
    cmgnck("BCV file", statement, err);
    if (kTrace.failed(err) || statement == 0) return;
    zvto2(R"(\%\% BCV files are no longer produced so "BCV file =")",
          R"(\n    statements are no lonber allowed on a Command file.\n%t)", "     Please delete that statement.", " ", 0,
          0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-BCV files no longer produced", err);
}

}  // namespace command
