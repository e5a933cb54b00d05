/*
 * Keeps the run's table of units and reports on the files attached to them. Almost everything goes
 * through zvuni2, which compares the action text in a fixed order: "w?", "begin" and "new" need no
 * existing unit, while the rest first look up the entry by its number. zvunit wraps zvuni2 with a
 * throwaway description, and zvflatun leads to zvtun, which asks zvuni2 for the description. The
 * Header Array marks bypass zvuni2 and look directly for a handed-out entry.
 */
#include "services/units.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/linewriter.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace services {

namespace {

constexpr int kMaxWidth = 999;

std::string rightJustified6(int n)
{
    // Six is a minimum width: 51 becomes four blanks and "51", while a longer number widens the
    // text instead of being cut.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6d", n);
    return buf;
}

// The action as compared: lower case, trailing blanks removed.
std::string normalisedAction(std::string_view action)
{
    std::string a = lowerAscii(action);
    while (!a.empty() && a.back() == ' ') a.pop_back();
    return a;
}

// Keeps the letter case, unlike normalisedAction, so that messages quote the action as the caller
// wrote it.
std::string_view trimmedAction(std::string_view action)
{
    while (!action.empty() && action.back() == ' ') action.remove_suffix(1);
    return action;
}

// A file still attached when its unit is freed would keep its descriptor
// and its unwritten buffer past the unit's life; close it, deleting it only
// when it is a temporary converted copy.
void releaseFile(UnitEntry& e)
{
    if (!e.file) return;
    if (e.file->isOpen()) {
        IoStatus st;
        (void)e.file->close(e.tempCopy != 'y', st);   // no caller to tell: the unit is being reset
    }
    // The object is dropped even when the close failed, so the entry never stays attached to it.
    e.file.reset();
}

// Finds the table entry of a unit: index into zvbas1().units, or -1.
int findEntry(int unit, ErrMsg& err)
{
    Zvbas1& b = zvbas1();
    std::array<std::int32_t, kUnitCount> numbers{};
    for (int j = 0; j < kUnitCount; ++j) numbers[static_cast<std::size_t>(j)] = b.units[static_cast<std::size_t>(j)].number;
    std::int32_t found = 0;
    std::int32_t position = 0;
    iarfd(unit, kUnitCount, std::span<const std::int32_t>(numbers), 1, kUnitCount, found, position, err);
    // -2 means that err is set, which callers must tell apart from -1, a search that ran and found
    // no match.
    if (err.isError()) return -2;
    // iarfd counts positions from 1, so unit 51 at position 1 gives index 0.
    return found == 1 ? position - 1 : -1;
}

}  // namespace

void zvuni2(std::string_view action, int& unit, std::string& desc, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVUNI2"};
    const std::string act = normalisedAction(action);

    // Must come before the general "w<digits>" branch, which would otherwise hand "?" to the
    // number conversion.
    if (act == "w?") {
        zvtowe("t", 0, "x", " ZVUNI2 called with invalid action = (w?)");
        kTrace.internal("E - bad ZVUNIT action (w?)", err);
        return;
    }

    Zvbas1& b = zvbas1();
    // Entry and unit number never drift apart.
    for (int j = 0; j < kUnitCount; ++j) b.units[static_cast<std::size_t>(j)].number = kFirstUnit + j;

    if (act == "begin") {
        for (UnitEntry& e : b.units) {
            // Has to precede the reset of tempCopy: once the mark is '?', a temporary copy would
            // be kept on disk instead of deleted.
            releaseFile(e);
            e.alloc = 0;
            e.tempCopy = '?';
        }
        return;
    }

    if (act == "new") {
        for (UnitEntry& e : b.units) {
            if (e.alloc != 0) continue;
            // Done while the old tempCopy mark still stands, because that mark decides whether a
            // leftover file is deleted.
            releaseFile(e);
            e.alloc = 1;
            e.width = 80;
            e.desc = blanks(6);
            assign(e.desc, desc);
            e.tempCopy = 'n';
            e.haFile = 0;
            unit = e.number;
            return;
        }
        kTrace.fail("E - No unit numbers left", err);
        return;
    }

    const int j = findEntry(unit, err);
    if (j == -2) {
        kTrace.trace();
        return;
    }
    if (j < 0) {
        kTrace.fail("E - LUNIT does not exist", err);
        return;
    }
    UnitEntry& e = b.units[static_cast<std::size_t>(j)];

    if (act == "end") {
        // Lines the disk refuses at the close are a failed write, reported
        // while the unit still names its file; on an error path the error
        // already held stands.  The unit is free either way.
        IoStatus st;
        // No file, or one already closed, counts as closed. Otherwise the status is caught here,
        // since releaseFile discards its own.
        const bool closed = !e.file || !e.file->isOpen() || e.file->close(e.tempCopy != 'y', st);
        const bool report = !closed && !err.isError();
        if (report) zvwerr(unit, st.code, err);
        releaseFile(e);
        e.alloc = 0;
        e.tempCopy = '?';
        e.haFile = 0;
        if (report) kTrace.report(err);
    } else if (act == "width") {
        // The width replaces the unit number, so a caller that still needs the number passes a
        // copy: after "new", 51 comes back as 80.
        unit = e.width;
    } else if (act == "desc") {
        assign(desc, e.desc);
    } else if (act == "tempcopy") {
        e.tempCopy = 'y';
    } else if (act == "nottempc") {
        e.tempCopy = 'n';
    } else if (act == "tempc?") {
        // "begin" and "end" leave '?' here, so asking about a unit that was not handed out again
        // takes the error path below.
        if (e.tempCopy == 'y' || e.tempCopy == 'n') {
            assign(desc, std::string(1, e.tempCopy));
            return;
        }
        zvtowe("t", 0, "x", "");
        zvtowe("t", 0, "x", "ZVUNI2. ACTION=tempc?. UNIT=" + rightJustified6(unit) + ". UNDESC=" + e.desc);
        err.set(std::string("E-Unexpected value \"") + e.tempCopy + "\" in IsTempCopyOpen array");
        assign(desc, "z");
        zvpger(0);
        kTrace.report(err);
    } else if (!act.empty() && act.front() == 'w') {
        const std::size_t len = sigLen(action);
        // Drops the leading "w": "w132" leaves "132", and a bare "w" leaves an empty text for
        // zvchti to judge.
        const std::string_view digits = len > 1 ? action.substr(1, len - 1) : std::string_view{};
        std::int32_t value = 0;
        zvchti(digits, value, err);
        // Leaving here keeps the old width when the digits cannot be converted.
        if (kTrace.failed(err)) return;
        e.width = value >= 1000 ? kMaxWidth : value;
    } else {
        // Reached only when the unit number is in the table; with an unknown number the LUNIT
        // error comes first, whatever the action.
        kTrace.fail("E - Unexpected Action - " + std::string(trimmedAction(action)), err);
    }
}

void zvuni2(std::string_view action, int& unit, std::string_view desc, ErrMsg& err)
{
    // The copy is an lvalue std::string, which selects the other overload; whatever that one
    // writes into it is lost.
    std::string d(desc);
    zvuni2(action, unit, d, err);
}

void zvunit(std::string_view action, int& unit, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVUNIT"};
    const std::string act = normalisedAction(action);
    if (act == "desc" || act == "tempcopy" || act == "nottempc" || act == "tempc?") {
        kTrace.unexpected("ACTION:ZVUNIT", trimmedAction(action), err);
        return;
    }
    // A unit taken through this routine therefore has a blank description, which zvtun leaves out
    // of its output.
    std::string desc = blanks(6);
    zvuni2(action, unit, desc, err);
    if (err.isError()) kTrace.trace();
}

void zvtun(int unit)
{
    // A private error keeps a failed lookup away from the caller's error; it only costs the
    // description line, and the file name is still tried.
    ErrMsg own;
    std::string desc = blanks(6);
    int u = unit;
    zvuni2("desc", u, desc, own);
    if (!own.isError() && !isBlank(desc)) zvtowe("t", 0, "x", padded("  [Unit is " + desc + "]", 21));
    std::string name;
    std::string access;
    if (inquireUnit(unit, name, access)) {
        zvtowe("t", 0, "x", "  File is: " + name);
        zvtowe("t", 0, "x", "");
    }
}

void zvflatun(int unit, int report, std::string_view mode, int& connected, ErrMsg& err)
{
    const bool errorHeld = err.isError();
    connected = 0;
    std::string name;
    std::string access;
    if (inquireUnit(unit, name, access) && access != "UNDEFINED") {
        connected = 1;
        return;
    }
    if (report == 0) return;

    int stopping = 0;
    zvistp(stopping);
    const std::string number = rightJustified6(unit);
    // Here the message is printed but err stays as it was, so an earlier error is not overwritten;
    // the caller sees only connected = 0.
    if (errorHeld || stopping != 0) {
        zvtowe("t", 0, "x", " [ZVFLATUN. %% There is no file connected to unit " + number + "]");
        zvtun(unit);
        return;
    }
    zvtowe("t", 0, "x", "");
    zvtowe("t", 0, "x", " [ %% There is no file connected to unit " + number + "]");
    zvtun(unit);
    err.set("E-No file connected to unit");
    if (equalTrimmed(mode, "internal")) zvpger(0);
    RoutineTrace{"ZVFLATUN"}.report(err);
}

namespace {

UnitEntry* allocatedEntry(int unit)
{
    // Free entries carry a number too, so both tests are needed. The pointer leads into the
    // run-wide table, and writing through it changes the unit itself.
    for (UnitEntry& e : zvbas1().units) {
        if (e.alloc == 1 && e.number == unit) return &e;
    }
    return nullptr;
}

}  // namespace

void setzvishafile(int unit, int mark, ErrMsg& err)
{
    UnitEntry* e = allocatedEntry(unit);
    if (e == nullptr) {
        RoutineTrace{"SETZVISHAFILE"}.internal("E-Unit not allocated", err);
        return;
    }
    // Stored as 0 or 1 whatever the caller passes. "new" and "end" clear it, so the mark must be
    // set after the unit is handed out.
    e->haFile = mark != 0 ? 1 : 0;
}

void getzvishafile(int unit, int& mark, ErrMsg& err)
{
    // Set first, so a unit that is not allocated yields 0 along with the error.
    mark = 0;
    const UnitEntry* e = allocatedEntry(unit);
    if (e == nullptr) {
        RoutineTrace{"GETZVISHAFILE"}.internal("E-Unit not allocated", err);
        return;
    }
    mark = e->haFile;
}

}  // namespace services
