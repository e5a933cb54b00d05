#include "harray/creation.hpp"

#include <array>
#include <string>

#include "harray/core/records.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"

namespace harray {

using detail::ReadStatus;
using detail::RecIn;
using detail::RecOut;

namespace {

constexpr services::RoutineTrace kWrcref{"WRCREF"};
constexpr services::RoutineTrace kRcrepw{"RCREPW"};
constexpr std::size_t kText = 70;
constexpr std::string_view kCreationLongName = "CREATION INFORMATION";

enum class Kind { Header, Formatted, Unformatted, Print, Other };

// The word must have exactly the kind's length; letter case does not count.
Kind kindOf(std::string_view word)
{
    for (auto [name, kind] : {std::pair{std::string_view("header"), Kind::Header},
                              std::pair{std::string_view("formatted"), Kind::Formatted},
                              std::pair{std::string_view("unformatted"), Kind::Unformatted},
                              std::pair{std::string_view("print"), Kind::Print}}) {
        if (word.size() == name.size() && services::lowerAscii(word) == name) return kind;
    }
    return Kind::Other;
}

// The three texts of a creation record: creation text, release, time stamp.
struct Texts {
    std::string creation = services::blanks(kText);
    std::string release = services::blanks(kText);
    std::string stamp = services::blanks(kText);
};

[[nodiscard]] bool currentTexts(std::string_view creationText, Texts& t, ErrMsg& err)
{
    services::assign(t.creation, creationText);
    services::relinf(t.release, err);
    if (!err.isError()) services::zvtdc(t.stamp, err);
    return !err.isError();
}

bool writeLine(int unit, std::string_view line, ErrMsg& err)
{
    services::RecordFile* f = detail::fileOn(unit);
    services::IoStatus st;
    if (f != nullptr && f->writeLine(line, st)) return true;
    services::zvwerr(unit, f == nullptr ? detail::kNoFileStatus : st.code, err);
    return false;
}

// Reads the creation arrays of a Header Array file into t; found is the
// number of texts read (0, 2 or 3).
void readHeaderCreation(int unit, Texts& t, int& found, ErrMsg& err)
{
    found = 0;
    std::string type(2, ' ');
    std::string longName = services::blanks(kText);
    std::int32_t n = 0;
    std::int32_t w = 0;
    bool present = false;
    fndarr(unit, "XXCR", type, n, w, longName, present, err);
    if (err.isError() || !present) return;
    std::array<std::string, 2> two{services::blanks(kText), services::blanks(kText)};
    getcvc(unit, "XXCR", two, static_cast<std::int32_t>(kText), 1, 2, static_cast<std::int32_t>(kText), longName,
           err);
    if (err.isError()) return;
    t.creation = two[0];
    t.release = two[1];
    found = 2;
    fndarr(unit, "XXCD", type, n, w, longName, present, err);
    if (err.isError() || !present) return;
    std::array<std::string, 1> one{services::blanks(kText)};
    getcvc(unit, "XXCD", one, static_cast<std::int32_t>(kText), 1, 1, static_cast<std::int32_t>(kText), longName,
           err);
    if (err.isError()) return;
    t.stamp = one[0];
    found = 3;
}

void readFailedReport(std::string_view kind, int status, ErrMsg& err)
{
    detail::say(R"(\n **ERROR reading Creation Information from this file.)");
    detail::say("    (FILE TYPE IS '%t'.)", {}, kind);
    detail::say(" (IOSTAT value is %i.)", {}, {}, {}, status);
    kRcrepw.fail("E--ERROR READING CREATION INFORMATION", err);
}

[[nodiscard]] bool isCrei(std::span<const std::byte> four)
{
    return four.size() == 4 && four[0] == std::byte{'C'} && four[1] == std::byte{'R'} && four[2] == std::byte{'E'} &&
           four[3] == std::byte{'I'};
}

[[nodiscard]] bool isXxcr(std::span<const std::byte> four)
{
    return four.size() == 4 && four[0] == std::byte{'X'} && four[1] == std::byte{'X'} && four[2] == std::byte{'C'} &&
           four[3] == std::byte{'R'};
}

// Result of looking at the first record of an unformatted file.
enum class First { Nothing, Crei, Xxcr };

First firstRecord(int unit)
{
    std::array<std::byte, 4> four{};
    int code = 0;
    if (detail::readPrefix(unit, four, code) != ReadStatus::Ok) return First::Nothing;
    if (isCrei(four)) return First::Crei;
    if (isXxcr(four)) return First::Xxcr;
    return First::Nothing;
}

// The record after "CREI": 4 blanks and `texts` texts of 70 characters.
// Returns the read status; short is true when the record holds less.
ReadStatus creationBody(int unit, int texts, Texts& t, bool& shortRecord, int& code, ErrMsg& err)
{
    RecIn rec;
    const ReadStatus st = detail::readRec(unit, rec, code);
    shortRecord = false;
    if (st != ReadStatus::Ok) return st;
    if (rec.left() < 4 + kText * static_cast<std::size_t>(texts)) {
        shortRecord = true;
        code = services::kShortRecord;
        return ReadStatus::Error;
    }
    const std::string label = rec.text(4);
    t.creation = rec.text(kText);
    t.release = rec.text(kText);
    if (texts == 3) t.stamp = rec.text(kText);
    services::tsteqc(label, "    ", "E 3 210", err);
    return ReadStatus::Ok;
}

void unformattedCreation(int unit, bool print, Texts& t, int& found, bool& asHeader, ErrMsg& err)
{
    found = 0;
    asHeader = false;
    const First first = firstRecord(unit);
    if (first == First::Xxcr) {
        // A Header Array file opened as a plain binary file.
        asHeader = true;
        services::zvrew(unit, err);
        if (err.isError() || !print) return;
        readHeaderCreation(unit, t, found, err);
        return;
    }
    if (first != First::Crei) return;
    bool shortRecord = false;
    int code = 0;
    ReadStatus st = creationBody(unit, 3, t, shortRecord, code, err);
    if (err.isError()) return;
    if (st == ReadStatus::Ok) {
        found = 3;
        return;
    }
    if (st == ReadStatus::EndOfFile) {
        readFailedReport("unformatted", code, err);
        return;
    }
    // The older record holds no time stamp: read it again as two texts.
    services::zvrew(unit, err);
    if (err.isError()) return;
    const First again = firstRecord(unit);
    if (again == First::Nothing) return;
    if (again != First::Crei) {
        kRcrepw.internal("E-Expected CREI", err);
        return;
    }
    t = Texts{};
    st = creationBody(unit, 2, t, shortRecord, code, err);
    if (err.isError()) return;
    if (st != ReadStatus::Ok) {
        readFailedReport("unformatted", code, err);
        return;
    }
    found = 2;
}

void formattedCreation(int unit, Texts& t, int& found, ErrMsg& err)
{
    found = 0;
    services::RecordFile* f = detail::fileOn(unit);
    if (f == nullptr) return;
    services::IoStatus st;
    std::string line;
    if (!f->readLine(line, st) || !services::equalTrimmed(line, "CREI")) return;
    for (std::string* text : {&t.creation, &t.release}) {
        if (!f->readLine(line, st)) {
            readFailedReport("formatted", st.code, err);
            return;
        }
        services::assign(*text, line);
    }
    found = 2;
}

void show(std::string_view dest, int unit, std::string_view fmt1, std::string_view fmt2, std::string_view fmt3,
          std::string_view t1, std::string_view t2, std::string_view t3, ErrMsg& err)
{
    // An empty format part is refused by the output engine; "\x" prints nothing.
    const auto part = [](std::string_view f) { return f.empty() ? std::string_view(R"(\x)") : f; };
    services::zvtog(dest, unit, part(fmt1), part(fmt2), part(fmt3), t1, t2, t3, 0, 0, 0.0f, 0.0f, err);
}

}  // namespace

void wrcref(int unit, std::string_view creationText, std::string_view kind, ErrMsg& err)
{
    const Kind k = kindOf(kind);
    if (k == Kind::Other) {
        kWrcref.internal("E-UNEXPECTED FILE TYPE", err);
        return;
    }
    Texts t;
    if (!currentTexts(creationText, t, err)) {
        kWrcref.trace();
        return;
    }
    switch (k) {
    case Kind::Header: {
        const std::array<std::string, 2> two{t.creation, t.release};
        putcv(unit, "XXCR", two, static_cast<std::int32_t>(kText), 1, 2, static_cast<std::int32_t>(kText),
              kCreationLongName, err);
        if (kWrcref.failed(err)) return;
        const std::array<std::string, 1> one{t.stamp};
        putcv(unit, "XXCD", one, static_cast<std::int32_t>(kText), 1, 1, static_cast<std::int32_t>(kText),
              kCreationLongName, err);
        if (kWrcref.failed(err)) return;
        std::array<std::string, 1> code{services::blanks(6)};
        services::zvccmp(code[0], err);
        if (kWrcref.failed(err)) return;
        putcv(unit, "XXCP", code, 6, 1, 1, 6, kCompilerLongName, err);
        if (err.isError()) kWrcref.trace();
        return;
    }
    case Kind::Unformatted: {
        RecOut rec;
        rec.text("CREI");
        if (!detail::writeRec(unit, rec, err)) { kWrcref.trace(); return; }
        rec.clear();
        rec.text("    ").text(t.creation, kText).text(t.release, kText).text(t.stamp, kText);
        if (!detail::writeRec(unit, rec, err)) kWrcref.trace();
        return;
    }
    case Kind::Formatted:
        if (!writeLine(unit, "CREI", err) || !writeLine(unit, t.creation, err) || !writeLine(unit, t.release, err))
            kWrcref.trace();
        return;
    case Kind::Print:
        show("u", unit, R"(\n ! This file was created %t by the program)",
             R"(\n !  %t\n ! which accesses some of the routines in)", R"( the VARNOCK software release\n !  %t\n)",
             services::trimmedView(t.stamp), services::trimmedView(t.creation), services::trimmedView(t.release),
             err);
        if (err.isError()) kWrcref.trace();
        return;
    case Kind::Other:
        return;
    }
}

void rcrepw(int unit, std::string_view kind, int print, int destUnit, ErrMsg& err)
{
    const Kind k = kindOf(kind);
    if (k == Kind::Print) {
        kRcrepw.internal("E-Print file creation read error", err);
        return;
    }
    if (k == Kind::Other) {
        kRcrepw.fail("E-UNEXPECTED FILE TYPE", err);
        return;
    }
    services::zvrew(unit, err);
    if (kRcrepw.failed(err)) return;
    Texts t;
    int found = 0;
    bool headerFile = k == Kind::Header;
    if (k == Kind::Header) {
        if (print != 0) readHeaderCreation(unit, t, found, err);
    } else if (k == Kind::Unformatted) {
        unformattedCreation(unit, print != 0, t, found, headerFile, err);
    } else {
        formattedCreation(unit, t, found, err);
    }
    if (kRcrepw.failed(err)) return;
    if (found == 0) {
        services::zvrew(unit, err);
        if (kRcrepw.failed(err)) return;
    }
    if (print == 0) return;
    const std::string_view dest = destUnit == 0 ? "t" : "u";
    if (found == 0) {
        show(dest, destUnit, R"(\n !  (There is no CREATION information on this file.)\n)", {}, {}, {}, {}, {}, err);
        if (err.isError()) kRcrepw.trace();
        return;
    }
    show(dest, destUnit, R"(\n !  This file was created %t by the program\n !    %t)",
         R"(\n !  which accesses some of the routines in the )", R"(VARNOCK software release\n !    %t)",
         services::trimmedView(t.stamp), services::trimmedView(t.creation), services::trimmedView(t.release), err);
    if (kRcrepw.failed(err)) return;
    bool compilerShown = false;
    if (headerFile) {
        std::string type(2, ' ');
        std::string longName = services::blanks(kText);
        std::int32_t n = 0;
        std::int32_t w = 0;
        bool present = false;
        fndarr(unit, "XXCP", type, n, w, longName, present, err);
        if (kRcrepw.failed(err)) return;
        if (present) {
            std::array<std::string, 1> code{services::blanks(6)};
            getcvc(unit, "XXCP", code, 6, 1, 1, 6, longName, err);
            if (kRcrepw.failed(err)) return;
            show(dest, destUnit, R"( !  [The program which created this file was %t %t.]\n)", {}, {}, "compiled with",
                 services::trimmedView(code[0]), {}, err);
            if (kRcrepw.failed(err)) return;
            compilerShown = true;
        }
    }
    if (!compilerShown) {
        show(dest, destUnit, " ", {}, {}, {}, {}, {}, err);
        if (err.isError()) kRcrepw.trace();
    }
}

}  // namespace harray
