/*
 * Fills the caller's table of debug switches, either from a Command file statement or from a
 * dialogue at the terminal. Both routes take numbers that start at 1 and store number n in element
 * n - 1 of the span, so the span must hold at least size elements. Errors are left in err and
 * tested after the service calls, and switches turned on before an error stay on.
 */
#include "command/debugopts.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "command/prompts.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/textutil.hpp"

namespace command {

using namespace services;

namespace {

// The equals sign is part of the key and is the third word of the statement, so cmdbop() passes
// over three words to reach the first number.
constexpr std::string_view kKeys = "debug options =";

// The error window (marker at the statement's second character), the
// line, then the message.
void refuse(std::int32_t statement, std::string_view line, std::int32_t value, std::string_view message,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMDBOP"};
    cmsep("sm", statement, zvcm().start(statement) + 1, err);
    if (!err.isError()) zvto1(line, " ", value, err);
    if (kTrace.failed(err)) return;
    kTrace.fail(message, err);
}

}  // namespace

void cmdbop(std::int32_t size, std::span<std::int32_t> debg, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMDBOP"};
    if (size < 0 || static_cast<std::size_t>(size) > debg.size()) {
        kTrace.internal("E-Debug table smaller than its size", err);
        return;
    }
    std::int32_t statement = 0;
    cmgnck(kKeys, statement, err);
    if (kTrace.failed(err)) return;
    if (statement != 0) {
        std::string word(kMaxStatementWord, ' ');
        std::int32_t end = 0;
        std::int32_t count = 0;
        cmgnwc(word, statement, 1, 3, end, err);
        // Words are taken until the closing semicolon, with end carrying the position from one
        // call to the next. "debug options = 3 7 ;" sets debg[2] and debg[6] and leaves count at
        // 2. A repeated number is counted again.
        while (!err.isError() && trimmedView(word) != ";") {
            ++count;
            int ok = 0;
            std::int32_t value = 0;
            zvctip(trimmedView(word), ok, value, err);
            if (err.isError()) break;
            if (ok == 0 || value == 0) {
                refuse(statement, R"( \%\% Positive integer debug options expected but not found.)", 0,
                       "E-integer debug options expected", err);
                return;
            }
            // With size 400, the value 400 sets debg[399] and 401 is refused.
            if (value > size) {
                refuse(statement, R"( \%\% Debug options cannot exceed %i.)", size, "E-debug option too large", err);
                return;
            }
            debg[static_cast<std::size_t>(value - 1)] = 1;
            cmgnwc(word, statement, end, 0, end, err);
        }
        if (kTrace.failed(err)) return;
        if (count == 0) {
            refuse(statement, R"( \%\% No debug options listed.)", 0, "E-No debug options listed", err);
            return;
        }
        zvto1("(%i debug options set.)", " ", count, err);
        if (kTrace.failed(err)) return;
    }
    // The same key is searched again to find a second statement; the search also runs when the
    // first one found nothing.
    std::int32_t second = 0;
    cmgnck(kKeys, second, err);
    if (kTrace.failed(err)) return;
    if (second == 0) return;
    zvto1(R"(\n \%\% Only one "debug options = ... ;" statement is %s)", "allowed in a Command file.", 0, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Two 'DEBUG OPTIONS =' statements", err);
}

void zvdbsl(std::int32_t size, std::span<std::int32_t> debg, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVDBSL"};
    zvto(R"(\n Setting DEBUG options)", err);
    if (kTrace.failed(err)) return;
    // The range to clear is held within the span and a negative size counts as zero, because this
    // runs before the size is checked.
    const std::size_t used = std::min(debg.size(), static_cast<std::size_t>(std::max(size, 0)));
    std::fill(debg.begin(), debg.begin() + static_cast<std::ptrdiff_t>(used), 0);
    // A negative size fails the second test, since its unsigned form is larger than a span's
    // length.
    if (size > kMaxDebugChoices || static_cast<std::size_t>(size) > debg.size()) {
        kTrace.internal("E-Must increase DDNO", err);
        return;
    }
    zvto(R"(\n Enter the total number of DEBUG options:)", err);
    std::int32_t count = 0;
    if (!err.isError()) zvbet(0, std::min(size, kMaxDebugChoices), count, err);
    if (!err.isError()) zvto(R"(\n Enter the list of DEBUG numbers:)", err);
    // The buffer has the fixed maximum length; count cannot outgrow it because zvbet() is given
    // that maximum, or size if smaller, as its upper limit.
    std::vector<std::int32_t> numbers(static_cast<std::size_t>(kMaxDebugChoices), 0);
    if (!err.isError()) zvinia(kMaxDebugChoices, numbers, 1, count, 1, err);
    if (kTrace.failed(err)) return;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t n = numbers[static_cast<std::size_t>(k)];
        if (n >= 1 && n <= size) {
            debg[static_cast<std::size_t>(n - 1)] = 1;
            continue;
        }
        // With size 400, number 450 is reported and skipped if zvrec() allows recovery; otherwise
        // the whole call fails.
        zvto1(" DEBUG option number %i is %s", "invalid and has been ignored.", n, err);
        int recovery = 0;
        if (!err.isError()) zvrec(recovery, err);
        if (kTrace.failed(err)) return;
        if (recovery == 0) {
            kTrace.fail("E-Unexpected input in non-recovery mode", err);
            return;
        }
    }
}

}  // namespace command
