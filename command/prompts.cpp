/*
 * Reads answers and lists of numbers from the terminal or a text file, checks them, and either
 * asks again or ends with an error. Both number readers run through readNumbers, which takes lines
 * from services::zvinc2, has parseWord split a word into repeat count and value, and stores by
 * first position and stride. The single-value routines sit on top of it, and those with bounds
 * loop around the single-integer reader. What bad input leads to hangs on the recovery flag, which
 * is read before the first answer is taken. Failures travel in the ErrMsg argument, so it is
 * tested before results are used.
 */
#include "command/prompts.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "blocks/mslave.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/linereader.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace command {

using services::assign;
using services::blanks;
using services::RoutineTrace;

namespace {

// Shared by readNumbers and zvinim; ansck and zvbet end with texts of their own.
constexpr std::string_view kNonRecovery = "E-Unexpected input in non-recovery mode";

// Recovery mode as 0/1; false (with the trace line) when the flag cannot be read.
[[nodiscard]] bool recoveryMode(const RoutineTrace& trace, int& recovery, ErrMsg& err)
{
    // On failure recovery has no meaning, so callers leave at once when the result is false
    // instead of looking at the flag.
    services::zvrec(recovery, err);
    if (trace.failed(err)) return false;
    return true;
}

// What the number readers need to know of the kind of value they read.
template <class T>
struct NumberKind;

// The primary template has no body, so readNumbers for a type without a specialisation does not
// compile. The members hold the trace name and the wording in which the two readers differ.
template <>
struct NumberKind<std::int32_t> {
    static constexpr std::string_view routine = "ZVINI2";
    static constexpr std::string_view plural = " integers but found (at least) ";
    static constexpr std::string_view fromFile = R"(\n (Reading integer data from a text file.))";
    static constexpr std::string_view againOne = R"(\n Please input the integer again.)";
    // As a raw string it keeps \n and %i as typed, for the output routine to interpret;
    // readNumbers passes the count for %i and uses this form when the count is not 1.
    static constexpr std::string_view againMany = R"(\n Please input the %i integers again.)";
};

template <>
struct NumberKind<float> {
    static constexpr std::string_view routine = "ZVINRA";
    static constexpr std::string_view plural = " real numbers but found (at least) ";
    static constexpr std::string_view fromFile = R"(\n (Reading real data from a text file.))";
    static constexpr std::string_view againOne = R"(\n Please input the number again.)";
    static constexpr std::string_view againMany = R"(\n Please input the %i numbers again.)";
};

// One word of a number line split into its repeat count and value.  On
// failure `message` says why and `errorPos` (1-based in the line) points at
// the offending character.
struct ParsedWord {
    // Starts false, so a return that does not set it counts as a refusal. When the word could not
    // be handled at all, err is set and message stays empty, which is why callers test err first
    // and ok second.
    bool ok = false;
    std::int64_t repeat = 1;
    std::int32_t intValue = 0;
    float realValue = 0.0f;
    std::string message;
    int errorPos = 0;
};

// Splits at the first star. The word "3*7" starting in column 5 has its star at index 1, so the
// repeat text is "3", the value text is "7" and the value starts in column 5 + 1 + 1 = 7. Without
// a star the repeat stays 1 and the whole word is the value.
ParsedWord parseIntegerWord(std::string_view word, int wordStart, ErrMsg& err)
{
    ParsedWord p;
    std::string_view valueText = word;
    int valueStart = wordStart;
    const std::size_t star = word.find('*');
    if (star != std::string_view::npos) {
        if (star == 0) {
            p.message = "Expecting a (positive) integer.";
            p.errorPos = wordStart;
            return p;
        }
        // A star with nothing after it: for "3*" starting in column 5 the error position is 5 + 1
        // = 6, the star itself, because the word has no later character to point at.
        if (star + 1 == word.size()) {
            p.message = "Expecting an integer.";
            p.errorPos = wordStart + static_cast<int>(star);
            return p;
        }
        int ok = 0;
        std::int32_t repeat = 0;
        services::zvctip(word.substr(0, star), ok, repeat, err);
        if (err.isError()) return p;
        // A bad repeat count is marked at the start of the word, whichever of its characters was
        // refused; a bad value is marked at the first character after the star.
        if (ok == 0) {
            p.message = "Expecting a (positive) integer.";
            p.errorPos = wordStart;
            return p;
        }
        p.repeat = repeat;
        valueText = word.substr(star + 1);
        valueStart = wordStart + static_cast<int>(star) + 1;
    }
    int ok = 0;
    services::zvctai(valueText, ok, p.intValue, err);
    if (err.isError()) return p;
    if (ok == 0) {
        p.message = "Expecting an integer.";
        p.errorPos = valueStart;
        return p;
    }
    p.ok = true;
    return p;
}

// Unlike the integer parser, this one hands the whole word, repeat count included, to zvctmr and
// takes both parts from it.
ParsedWord parseRealWord(std::string_view word, int wordStart, ErrMsg& err)
{
    ParsedWord p;
    int ok = 0;
    std::int32_t repeat = 1;
    std::string reason;   // the reader gives its own, shorter message
    int position = 1;
    services::zvctmr(word, ok, repeat, p.realValue, reason, position, err);
    if (err.isError()) return p;
    if (ok == 0) {
        p.message = "Expecting one or more real numbers.";
        // position is 1-based within the word, so one is taken off: a word starting in column 5
        // with position 3 gives column 7 of the line.
        p.errorPos = wordStart + position - 1;
        return p;
    }
    p.repeat = repeat;
    p.ok = true;
    return p;
}

// The branch is chosen at compile time, so float goes to the real parser and the other
// instantiation to the integer parser, at no cost per word.
template <class T>
ParsedWord parseWord(std::string_view word, int wordStart, ErrMsg& err)
{
    if constexpr (std::is_same_v<T, float>)
        return parseRealWord(word, wordStart, err);
    else
        return parseIntegerWord(word, wordStart, err);
}

// Must be used with the same T as parseWord: that call filled only one of the two value members,
// and the other still holds 0.
template <class T>
T valueOf(const ParsedWord& p)
{
    if constexpr (std::is_same_v<T, float>)
        return p.realValue;
    else
        return p.intValue;
}

// The checks every number reader makes before reading; false after
// reporting the failed one.
[[nodiscard]] bool checkArguments(const RoutineTrace& trace, int unit, std::string_view style, std::int32_t arraySize,
                    std::size_t room, std::int32_t first, std::int32_t count, std::int32_t stride,
                    ErrMsg& err)
{
    const bool zv = style == "zv";
    if (!zv && style != "ft") {
        trace.internal("E-Unexpected STYLE", err);
        return false;
    }
    // Unit 0 is served only by the line-by-line reader, because the free-format read works on the
    // record file of a unit and has no way to ask again.
    if (unit == 0 && !zv) {
        trace.internal("E-Bad terminal STYLE", err);
        return false;
    }
    // Widened to 64 bits so that the sum and the product below cannot overflow before they are
    // compared with the array size.
    const std::int64_t f = first;
    const std::int64_t n = count;
    // A count of 0 is accepted, and first may then be one past the end: with arraySize 10, first
    // 11 and count 0 the sum is 11 + 0 - 1 = 10. The later tests are skipped in that case, as
    // nothing will be stored.
    services::tstlei(1, f, "E 1 110", err);
    if (!err.isError()) services::tstlei(0, n, "E 1 120", err);
    if (!err.isError()) services::tstlei(f + n - 1, arraySize, "E 1 130", err);
    // The positions really written: first, first + stride, ... must lie
    // inside the declared array, and the declared array inside the storage.
    if (!err.isError() && n > 1) {
        // With first 2, count 3 and stride 4 the last position is 2 + 2 * 4 = 10, although first +
        // count - 1 is only 4. A negative stride can bring it below 1, so both ends are tested.
        const std::int64_t last = f + (n - 1) * static_cast<std::int64_t>(stride);
        services::tstlei(1, last, "E 1 110", err);
        if (!err.isError()) services::tstlei(last, arraySize, "E 1 130", err);
    }
    if (!err.isError() && n > 0)
        services::tstlei(arraySize, static_cast<std::int64_t>(room), "E 1 130", err);
    if (trace.failed(err)) return false;
    return true;
}

// Shows the line (or, for a long text-file line, the offending word) with a
// "?" under the fault, then the message.
void reportProblem(int unit, std::string_view line, int wordFirst, int wordLast, int errorPos,
                   std::string_view message, ErrMsg& err)
{
    // significant receives the length of the line up to its last significant character, which
    // decides below whether the line fits on one output row.
    int significant = 0;
    services::qbsll(line, significant, err);
    const char tab = static_cast<char>(services::zvbnf1("tab", err));
    if (err.isError()) return;
    std::string pointer;
    // Terminal input is shown whole whatever its length. A text-file line is shown whole only if
    // it has at most 79 significant characters and the fault lies in column 78 or before.
    if (unit == 0 || (errorPos <= 78 && significant <= 79)) {
        services::zvto1(R"(\n%t)", line, 0, err);
        if (err.isError()) return;
        // Tabs of the line are copied into the pointer line, so that the question mark lands under
        // the fault however wide a tab is shown. Error position 5 gives four filler characters and
        // then the mark.
        for (int i = 1; i < errorPos; ++i) {
            const std::size_t k = static_cast<std::size_t>(i - 1);
            pointer += (k < line.size() && line[k] == tab) ? tab : ' ';
        }
        pointer += '?';
    } else {
        const std::string_view word =
            line.substr(static_cast<std::size_t>(wordFirst - 1), static_cast<std::size_t>(wordLast - wordFirst + 1));
        services::zvto1("%t", word, 0, err);
        if (err.isError()) return;
        // The mark goes under the last character of the word, not under errorPos: a word of four
        // characters gets three blanks and "?". The word has at least one character, because a
        // problem is only reported after a word was found.
        pointer = blanks(word.size() - 1) + '?';
    }
    services::zvto1("%t", pointer, 0, err);
    if (!err.isError()) services::zvto1("%t", message, 0, err);
}

// Fills values from a text file by one plain free-format read: blank-, tab-
// or comma-separated values, with count*value repeats, over as many lines as
// needed.  readError / endOfFile tell why it stopped early.
template <class T>
void freeFormatRead(int unit, std::span<T> values, std::int32_t first, std::int32_t count,
                    std::int32_t stride, bool& readError, bool& endOfFile, ErrMsg& err)
{
    readError = false;
    endOfFile = false;
    services::RecordFile* file = services::unitFile(unit);
    std::int64_t stored = 0;
    // With a count of 0 nothing is read and both flags stay false. A blank line merely leads to
    // the next one.
    while (stored < count) {
        std::string line;
        services::IoStatus st;
        if (file == nullptr || !file->readLine(line, st)) {
            // A unit without a record file counts as a read error, not as the end of the file.
            if (file != nullptr && st.endOfFile())
                endOfFile = true;
            else
                readError = true;
            return;
        }
        // Separators become blanks before the line is split, so "1,,2" gives the two values 1 and
        // 2; the line-by-line style treats a second comma differently.
        for (char& c : line)
            if (c == ',' || c == '\t') c = ' ';
        int pos = 1;
        while (stored < count) {
            int found = 0, wf = 0, wl = 0;
            services::zvgnwl(line, pos, found, wf, wl, err);
            if (err.isError() || found == 0) break;
            const std::string_view word =
                std::string_view(line).substr(static_cast<std::size_t>(wf - 1), static_cast<std::size_t>(wl - wf + 1));
            const ParsedWord p = parseWord<T>(word, wf, err);
            if (err.isError()) return;
            if (!p.ok) {
                readError = true;
                return;
            }
            // A repeat running past the wanted count is cut without complaint: "5*1" with three
            // values still wanted stores three. What is left of the line is dropped, as the next
            // call starts with a new line.
            const std::int64_t take = std::min<std::int64_t>(p.repeat, count - stored);
            for (std::int64_t j = 0; j < take; ++j, ++stored)
                values[static_cast<std::size_t>(first - 1 + stored * stride)] = valueOf<T>(p);
            pos = wl + 1;
        }
        if (err.isError()) return;
    }
}

template <class T>
void readNumbers(int unit, std::string_view style, std::int32_t arraySize, std::span<T> values,
                 std::int32_t first, std::int32_t count, std::int32_t stride, int& done, ErrMsg& err)
{
    using Kind = NumberKind<T>;
    const RoutineTrace trace{Kind::routine};
    // Has to come before either style stores anything, since the stores below do no bounds check
    // of their own.
    if (!checkArguments(trace, unit, style, arraySize, values.size(), first, count, stride, err)) return;

    if (style == "ft") {
        bool readError = false;
        bool endOfFile = false;
        freeFormatRead<T>(unit, values, first, count, stride, readError, endOfFile, err);
        if (trace.failed(err)) return;
        if (readError || endOfFile) {
            services::zvto1(readError ? R"(\n  There was an error reading %s)"
                                      : R"(\n  End of file reached unexpectedly while reading %s)",
                            "data from a text file.", 0, err);
            if (err.isError()) trace.trace();
            return;
        }
        done = 1;
        return;
    }

    int recovery = 0;
    if (!recoveryMode(trace, recovery, err)) return;

    // The buffer is longer than the permitted line, and the extra positions are what reveals a
    // line that is too long.
    std::string line = blanks(kNumberLineBuffer);
    // A new attempt starts again from the first value. What an earlier attempt stored is
    // overwritten, so the user types the whole list again, not just the faulty word.
    for (;;) {   // one attempt at all the values
        std::int64_t countRead = 0;
        int lastFirst = 0;
        int lastLast = 0;
        std::string message;
        int errorPos = 0;
        bool problem = false;   // a fault to show with the line (a line too long shows itself)

        for (;;) {   // one line
            // Tested before a line is asked for, so a count of 0 succeeds without reading one, and
            // a line that completes the list is the last one taken.
            if (countRead == count) {
                done = 1;
                return;
            }
            // With count 3 the line "2*1 3*4" makes countRead 2 and then 5. Three values are
            // stored, the message says 3 were expected and at least 5 found, and the mark goes to
            // the end of the last word.
            if (countRead > count) {
                message = "Expecting " + std::to_string(count) + std::string(Kind::plural) +
                          std::to_string(countRead) + ".";
                errorPos = lastLast;
                problem = true;
                break;
            }
            int lineDone = 0;
            services::zvinc2(unit, line, lineDone, err);
            if (trace.failed(err)) return;
            // No line to be had is not an error here: done 0 tells the caller, and on unit 0 the
            // callers zvinia and zvinrl turn it into an internal error.
            if (lineDone == 0) {
                done = 0;
                return;
            }
            // Looks at positions 501 to 510 of the buffer. Anything there other than blanks means
            // the line went past the limit, and none of its words is used.
            if (!services::isBlank(std::string_view(line).substr(kMaxNumberLineLength))) {
                if (unit != 0) services::zvto(Kind::fromFile, err);
                if (!err.isError())
                    services::zvto1(R"( \%\% Line is too long. Line length should not exceed %i.)", " ",
                                    kMaxNumberLineLength, err);
                if (!err.isError())
                    services::zvto1(R"( Positions 1 to 70 in this line are \n '%s'\x)",
                                    std::string_view(line).substr(0, 70), 0, err);
                // The substring starts at index 459 and has 51 characters, which are positions 460
                // to 510, the end of the buffer.
                if (!err.isError())
                    services::zvto2(R"( Positions %i to %i in this line are \n '%s')", R"(\x)",
                                    std::string_view(line).substr(459, 51), " ", 460, 510, err);
                if (trace.failed(err)) return;
                // Leaves with problem still false, so reportProblem is skipped, yet the decision
                // between failing, returning and asking again is the same as for other faults.
                break;
            }

            int pos = 1;
            bool afterValue = false;
            for (;;) {   // the words of the line
                int found = 0, wf = 0, wl = 0;
                // A comma comes back as a word of its own, which lets the test below tell a
                // separator from a misplaced comma.
                services::zvgnw2(line, pos, 1, ",", found, wf, wl, err);
                if (trace.failed(err)) return;
                if (found == 0) break;
                // One comma is allowed after a value. In "1,,2" the second comma finds afterValue
                // false and goes to the parser as a word; so does a comma that opens a line,
                // because the flag starts false on each line.
                if (afterValue && wf == wl && line[static_cast<std::size_t>(wf - 1)] == ',') {
                    // The comma that ends a value.
                    afterValue = false;
                    pos = wl + 1;
                    continue;
                }
                const std::string_view word = std::string_view(line).substr(
                    static_cast<std::size_t>(wf - 1), static_cast<std::size_t>(wl - wf + 1));
                const ParsedWord p = parseWord<T>(word, wf, err);
                if (trace.failed(err)) return;
                // Recorded before the test of p.ok, as reportProblem needs the limits of the
                // refused word as well.
                lastFirst = wf;
                lastLast = wl;
                if (!p.ok) {
                    message = p.message;
                    errorPos = p.errorPos;
                    problem = true;
                    break;
                }
                // Only the values wanted are stored; a repeat running past
                // them is counted whole and refused once the line is done.
                const std::int64_t take = std::max<std::int64_t>(0, std::min<std::int64_t>(p.repeat, count - countRead));
                for (std::int64_t j = 0; j < take; ++j) {
                    const std::int64_t k = first - 1 + (countRead + j) * static_cast<std::int64_t>(stride);
                    values[static_cast<std::size_t>(k)] = valueOf<T>(p);
                }
                countRead += p.repeat;
                afterValue = true;
                pos = wl + 1;
            }
            if (problem) break;
        }

        if (problem) {
            reportProblem(unit, line, lastFirst, lastLast, errorPos, message, err);
            if (trace.failed(err)) return;
        }
        // The two tests stand in this order so that a text file read outside recovery mode ends
        // the run, while in recovery mode the caller gets done 0 and decides. Only unit 0 goes
        // round again, since a text file cannot be corrected by typing.
        if (recovery == 0) {
            trace.fail(kNonRecovery, err);
            return;
        }
        if (unit != 0) {
            done = 0;
            return;
        }
        if (count == 1)
            services::zvto(Kind::againOne, err);
        else
            services::zvto1(Kind::againMany, " ", count, err);
        if (trace.failed(err)) return;
    }
}

}  // namespace

void zvincs(std::string& text, ErrMsg& err)
{
    // The size of text sets how much of the answer is kept, so callers make the string as long as
    // they need before the call.
    constexpr RoutineTrace kTrace{"ZVINCS"};
    int done = 0;
    services::zvinc2(0, text, done, err);
    if (kTrace.failed(err)) return;
    if (done == 0) kTrace.internal("E-DONEOK problem", err);
}

void debugPause(std::string_view prompt, std::size_t keep, ErrMsg& err)
{
    // The callers' traces name the pause that failed.
    services::zvto(prompt, err);
    if (err.isError()) return;
    if (blocks::mslave().isslave != 0) {
        services::zvto(" [A servant does not pause: it has no terminal. Going on.]", err);
        return;
    }
    // At least one character, so that a keep of 0 still gives the line reader a buffer. The answer
    // is thrown away; only the wait matters.
    std::string answer = blanks(std::max<std::size_t>(keep, 1));
    zvincs(answer, err);
}

// The exact character is looked for before the one in the other case, so choices holding both "a"
// and "A" stay distinct. With choices "yn" a typed "Y" is not found, its swapped form "y" is, and
// "y" is returned.
void ansck(std::string& answer, std::string_view choices, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ANSCK"};
    services::tsteqi(static_cast<std::int64_t>(answer.size()), 1, "E 1 130", err);
    if (kTrace.failed(err)) return;
    int recovery = 0;
    if (!recoveryMode(services::RoutineTrace{"ANSCK"}, recovery, err)) return;
    for (;;) {
        zvincs(answer, err);
        if (kTrace.failed(err)) return;
        if (choices.find(answer[0]) != std::string_view::npos) return;
        std::string swapped = blanks(1);
        services::chcs(answer, swapped, err);
        if (kTrace.failed(err)) return;
        if (choices.find(swapped[0]) != std::string_view::npos) {
            answer = swapped;
            return;
        }
        services::zvto1(" Your choice '%t' is not one of those expected.", answer, 0, err);
        // More than 20 choices are not listed. For "yn" the list reads as two blanks, y, two
        // blanks, n.
        if (!err.isError() && choices.size() <= 20) {
            services::zvto(" Your choice must be one of the following:", err);
            std::string list;
            for (char c : choices) {
                list += "  ";
                list += c;
            }
            if (!err.isError()) services::zvto1("%s", list, 0, err);
        }
        if (kTrace.failed(err)) return;
        // Tested after the explanation is written, so a batch run's output also shows which answer
        // was refused.
        if (recovery == 0) {
            kTrace.fail("E-Unexpected choice in batch", err);
            return;
        }
        services::zvto("Please enter your choice again.", err);
        if (kTrace.failed(err)) return;
    }
}

void zvini2(int unit, std::string_view style, std::int32_t arraySize, std::span<std::int32_t> values,
            std::int32_t first, std::int32_t count, std::int32_t stride, int& done, ErrMsg& err)
{
    readNumbers<std::int32_t>(unit, style, arraySize, values, first, count, stride, done, err);
}

void zvinra(int unit, std::string_view style, std::int32_t arraySize, std::span<float> values,
            std::int32_t first, std::int32_t count, std::int32_t stride, int& done, ErrMsg& err)
{
    readNumbers<float>(unit, style, arraySize, values, first, count, stride, done, err);
}

// Passes its own done, set to 0 beforehand, so that a return without all the values cannot be
// mistaken for success.
void zvinia(std::int32_t arraySize, std::span<std::int32_t> values, std::int32_t first,
            std::int32_t count, std::int32_t stride, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVINIA"};
    int done = 0;
    zvini2(0, "zv", arraySize, values, first, count, stride, done, err);
    if (kTrace.failed(err)) return;
    if (done == 0) kTrace.internal("E-DONEOK problem", err);
}

// Treats the caller's variable as an array of one: size, first position, count and stride are all
// 1. The readers therefore write straight into value.
void zvinnt(std::int32_t& value, ErrMsg& err)
{
    zvinia(1, std::span<std::int32_t>(&value, 1), 1, 1, 1, err);
    if (err.isError()) RoutineTrace{"ZVINNT"}.trace();
}

void zvinrl(float& value, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVINRL"};
    int done = 0;
    zvinra(0, "zv", 1, std::span<float>(&value, 1), 1, 1, 1, done, err);
    if (kTrace.failed(err)) return;
    if (done == 0) kTrace.internal("E-DONEOK error", err);
}

// Text that is not an integer is dealt with inside zvinnt, which has its own retries; this loop
// sees only well-formed integers and tests their size.
void zvinim(std::int32_t& value, std::int32_t minimum, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVINIM"};
    int recovery = 0;
    if (!recoveryMode(services::RoutineTrace{"ZVINIM"}, recovery, err)) return;
    for (;;) {
        zvinnt(value, err);
        if (kTrace.failed(err)) return;
        if (value >= minimum) return;
        services::zvto1(R"(\n Your response must be greater than or equal to %i.)", " ", minimum, err);
        if (kTrace.failed(err)) return;
        if (recovery == 0) {
            kTrace.fail(kNonRecovery, err);
            return;
        }
        services::zvto(" Please enter your response again.", err);
        if (kTrace.failed(err)) return;
    }
}

void zvbet(std::int32_t lower, std::int32_t upper, std::int32_t& value, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVBET"};
    // Bounds in the wrong order are refused before any question, as no answer could satisfy them.
    // Equal bounds are allowed and leave one acceptable value.
    services::tstlei(lower, upper, "E 1 110", err);
    if (kTrace.failed(err)) return;
    int recovery = 0;
    if (!recoveryMode(services::RoutineTrace{"ZVBET"}, recovery, err)) return;
    for (;;) {
        zvinnt(value, err);
        if (kTrace.failed(err)) return;
        if (value >= lower && value <= upper) return;
        // Either bound gets its own wording: for bounds 1 and 5 the input 0 is told it must be at
        // least 1, and 9 that it must not be more than 5.
        if (value < lower)
            services::zvto2(R"(\n Your input %i is lower than expected.)", R"(\n  It must be at least %i.)", " ",
                            " ", value, lower, err);
        else
            services::zvto2(R"(\n Your input %i is larger than expected.)", R"(\n  It must not be more than %i.)",
                            " ", " ", value, upper, err);
        if (kTrace.failed(err)) return;
        if (recovery == 0) {
            kTrace.fail("E-INVALID INPUT IN NON-RECOVERY MODE", err);
            return;
        }
        services::zvto(R"(\n Please input the integer again.)", err);
        if (!err.isError())
            services::zvto2(R"(\n  (It must be between %i and %i.))", R"(\x)", " ", " ", lower, upper, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace command
