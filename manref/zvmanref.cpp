/*
 * Builds a reference to the manual's section on a topic, laid out on one or two lines, and prints
 * it or returns it to the caller. All state sits in one process-wide object. On the first
 * reference of a run, zvimanrefs fills the built-in table and then tries to read a topic block
 * from a local manual file. For each topic, zvwhichmanref picks the section number and title from
 * those two tables and writes a note when they may disagree; zvfmtmrtts then fits the text to the
 * line width. The table must be filled before a topic is looked up, which is why both entry points
 * call ensureInitialised first.
 */
#include "manref/zvmanref.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "manref/zvref1.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/jobs.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/sysconst.hpp"

namespace manref {

using services::assign;
using services::blanks;
using services::equalTrimmed;
using services::isBlank;
using services::padded;
using services::sigLen;

namespace {

// The NUL fill acts as a marker for "never filled": zvimanrefs tests the first character of the
// last expected row against '\0' to see whether a column really arrived. Blank-filled cells would
// defeat that test.
std::vector<std::string> nulColumn(std::size_t width)
{
    return std::vector<std::string>(kMaxManRefRows, std::string(width, '\0'));
}

std::int32_t sig32(std::string_view s) { return static_cast<std::int32_t>(sigLen(s)); }

// The text up to its significant length, as "%t" and the trace print it.
std::string_view upToSig(std::string_view s) { return s.substr(0, sigLen(s)); }

// The byte 0x96 (an en dash in the Windows-1252 code page) of one title is
// shown as a plain hyphen: terminals and logs here are not Windows-1252.
std::string printable(std::string_view s)
{
    std::string out(s);
    std::replace(out.begin(), out.end(), '\x96', '-');
    return out;
}

constexpr std::string_view kMonths[12] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};

// The two failures are kept apart so that zvmrcdps can report each with its own message, while
// readTopicBlock merely tests for None.
enum class DateProblem { None, NotEightDigits, BadMonth };

// "10 October 2011" from 20111010.
DateProblem dateText(std::int32_t date, std::string& text)
{
    // The range test guarantees exactly eight digits with no sign, which the fixed substring
    // offsets below depend on. On either failure text is left untouched.
    if (date < 10000000 || date > 99999999) return DateProblem::NotEightDigits;
    const std::string digits = std::to_string(date);
    const int month = std::stoi(digits.substr(4, 2));
    if (month < 1 || month > 12) return DateProblem::BadMonth;
    // The day keeps its leading zero, so 20110905 gives "05 September 2011". That is also the
    // longest form, 2 + 1 + 9 + 1 + 4 = 17 characters, which is the value of MMLenPString.
    text = digits.substr(6, 2) + " " + std::string(kMonths[month - 1]) + " " + digits.substr(0, 4);
    return DateProblem::None;
}

// Row (1-based) of a topic among the first n rows of a column, 0 when absent.
std::int32_t findRow(std::string_view topic, const std::vector<std::string>& ids, std::int32_t n)
{
    // Limiting n to the column's size keeps the loop inside the vector, and a zero or negative n
    // yields 0, the "absent" result.
    const std::int32_t rows = std::min<std::int32_t>(n, static_cast<std::int32_t>(ids.size()));
    for (std::int32_t k = 1; k <= rows; ++k)
        if (equalTrimmed(topic, ids[static_cast<std::size_t>(k - 1)])) return k;
    return 0;
}

// A decimal field of fixed columns: blanks are ignored, an all-blank field
// is 0, a sign may come first; anything else is a read error.
[[nodiscard]] bool readField(std::string_view line, std::size_t first, std::size_t last, std::int32_t& value)
{
    // Columns are 1-based and inclusive, and the line must reach column last; nextLine pads for
    // that. The widest field read here has 8 columns, so the value also fits 32 bits. Since blanks
    // are skipped wherever they stand, "  12" gives 12 and "1 2 " gives 12 as well. On a bad
    // character value keeps its old content.
    std::int64_t v = 0;
    bool negative = false, signSeen = false, digitSeen = false;
    for (std::size_t k = first; k <= last; ++k) {
        const char c = line[k - 1];
        if (c == ' ') continue;
        if ((c == '+' || c == '-') && !signSeen && !digitSeen) {
            signSeen = true;
            negative = c == '-';
            continue;
        }
        if (c < '0' || c > '9') return false;
        digitSeen = true;
        v = v * 10 + (c - '0');
    }
    value = static_cast<std::int32_t>(negative ? -v : v);
    return true;
}

// Padding to kHtmLineWidth lets the callers index fixed columns without checking the length of
// each line. False covers the end of the file as well as a read failure.
[[nodiscard]] bool nextLine(services::RecordFile& file, std::string& line)
{
    services::IoStatus st;
    std::string raw;
    if (!file.readLine(raw, st)) return false;
    line = padded(raw, kHtmLineWidth);
    return true;
}

// Reads the topic block into the module's file table.  False when the block
// is incomplete or cannot be trusted.
[[nodiscard]] bool readTopicBlock(services::RecordFile& file, Zvmanref& m)
{
    std::string line;
    // Whatever precedes the marker is skipped. A file without the marker runs to its end and so
    // counts as incomplete.
    do {
        if (!nextLine(file, line)) return false;
    } while (line.find("BeginHelpIDs") == std::string::npos);

    // The line after the marker is the header: row count in columns 1-4, creation date in 7-14,
    // then three widths. Values go straight into the module, so a block rejected later leaves
    // partial data behind; zvwhichmanref tests havehtmmanrefs before it looks at any of it.
    if (!nextLine(file, line)) return false;
    if (!readField(line, 1, 4, m.htm_nmanref) || !readField(line, 7, 14, m.htm_manref_creation_date) ||
        !readField(line, 17, 18, m.htm_manref_id_fwidth) ||
        !readField(line, 21, 22, m.htm_manref_sectionno_fwidth) ||
        !readField(line, 25, 26, m.htm_manref_text_fwidth))
        return false;
    // The columns hold kMaxManRefRows rows and are never enlarged, so a larger count would make
    // the loop below write past their end.
    if (m.htm_nmanref > kMaxManRefRows) return false;

    for (std::int32_t k = 1; k <= m.htm_nmanref; ++k) {
        if (!nextLine(file, line)) return false;
        const std::size_t len = sigLen(line);
        // Columns 1-20 hold the ID, 21-32 the section number and 33-102 the title. A significant
        // length of 32 or less means the row has no title, and it would also make the subtraction
        // in the title's length wrap around.
        if (len <= 32) return false;
        const auto row = static_cast<std::size_t>(k - 1);
        m.htm_manref_id[row] = line.substr(0, 20);
        m.htm_manref_sectionno[row] = line.substr(20, 12);
        m.htm_manref_text[row] = padded(std::string_view(line).substr(32, std::min<std::size_t>(len, 102) - 32), 70);
    }
    // The end marker must follow directly after the announced number of rows, which catches a
    // count that does not match the rows present.
    if (!nextLine(file, line) || line.find("EndHelpIDs") == std::string::npos) return false;

    // A date that cannot be shown makes the whole block useless.
    std::string text;
    if (dateText(m.htm_manref_creation_date, text) != DateProblem::None) return false;
    // A block of the table's own date is used row by row at the table's
    // positions, so it must list the table's topics in the table's order.
    if (m.htm_manref_creation_date == m.manref_creation_date) {
        // More rows than the table has are accepted, because just the first nmanref positions are
        // compared; fewer would leave table rows without a partner.
        if (m.htm_nmanref < m.nmanref) return false;
        for (std::int32_t k = 1; k <= m.nmanref; ++k) {
            const auto row = static_cast<std::size_t>(k - 1);
            if (!equalTrimmed(m.htm_manref_id[row], m.manref_id[row])) return false;
        }
    }
    return true;
}

void warnCorrupt(const Zvmanref& m, ErrMsg& err)
{
    // The raw string literals pass \n and %t on as typed, for the output engine to interpret. The
    // second call is skipped after a failure so that the first error is the one that stays in err.
    services::zvto1(R"(\n %t Corrupt ZVMANUAL.HTM file. An error occurred reading)", "%%WARNING.  ", 0, err);
    if (err.isError()) return;
    services::zvto2(R"(    %t.)",
                    R"(  To fix this please re-install the manual.\n  You can download the VARNOCK manual from\n    %t.\n)",
                    upToSig(m.fullnamezvhtmmanfile), kManualArchiveAddress, 0, 0, err);
}

void warnLongPath(std::string_view full, ErrMsg& err)
{
    services::zvto1(R"(\n %t The path of the local manual file is too long:)", "%%WARNING.  ", 0, err);
    if (err.isError()) return;
    services::zvto2(R"(    %t)", R"(\n  A path of at most 260 characters is needed to read it.\n)", full, "", 0, 0, err);
}

void warnMissingTopic(std::string_view topic, ErrMsg& err)
{
    services::zvto2(R"(\n %t The local manual file does not list the topic "%t".)", R"(\x)", "%%WARNING.  ",
                    upToSig(topic), 0, 0, err);
}

// Initialises the module on the first reference of a run (and again after a
// failed initialisation).
[[nodiscard]] bool ensureInitialised(const services::RoutineTrace& trace, ErrMsg& err)
{
    // The flag is set only after zvimanrefs succeeds. A failure leaves it false, so the next
    // reference repeats the whole initialisation instead of working with a half-filled table.
    Zvmanref& m = zvmanref();
    if (m.zvrefinitialised) return true;
    zvimanrefs(err);
    if (trace.failed(err)) return false;
    m.zvrefinitialised = true;
    return true;
}

// Cuts a continuation line that is longer than L: it ends in "...", the
// closing double quote, "." and "]" at L - 1 characters.
void cutContinuation(std::string& line, std::size_t L)
{
    // Keeping L - 7 characters and adding the 6 of the ending gives L - 1; for L = 79 that is 72 +
    // 6 = 78. L must be at least 7, and zvfmtmrtts guarantees 48.
    if (sigLen(line) > L) line = line.substr(0, L - 7) + "...\".]";
}

}  // namespace

Zvmanref::Zvmanref()
    : manref_id(nulColumn(20)),
      manref_sectionno(nulColumn(12)),
      manref_text(nulColumn(70)),
      htm_manref_id(nulColumn(20)),
      htm_manref_sectionno(nulColumn(12)),
      htm_manref_text(nulColumn(70))
{
}

Zvmanref& zvmanref()
{
    // The object is built on the first call, so it is ready even when another static initialiser
    // asks for it early.
    static Zvmanref module;
    return module;
}

namespace {
// The initialiser exists for its side effect, registering the reset. Assigning a fresh object in
// place keeps references to the module valid and clears zvrefinitialised, so the next reference
// fills the table and reads the file again. It also puts the two public switches back to true.
const bool registered = services::registerReset([] { zvmanref() = Zvmanref{}; });
}  // namespace

void zvmrcdps(std::int32_t DateInt, std::string& PString, std::int32_t& lenPString, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVMRCDPS"};
    // PString is blanked before anything is checked, so a failed call leaves blanks rather than an
    // old date. lenPString is written only on success.
    std::fill(PString.begin(), PString.end(), ' ');
    if (PString.size() < static_cast<std::size_t>(MMLenPString)) {
        services::zvto("  Date string not long enough", err);
        if (kTrace.failed(err)) return;
        kTrace.internal("E-Length PString must be at least MMLenPString", err);
        return;
    }
    std::string text;
    switch (dateText(DateInt, text)) {
    case DateProblem::NotEightDigits:
        kTrace.internal("E-DateInt must be exactly 8 digits", err);
        return;
    case DateProblem::BadMonth:
        kTrace.internal("E-Month identifier must be one of 01,...,12", err);
        return;
    case DateProblem::None:
        break;
    }
    // For 20111010 this stores "10 October 2011" and the length 15; the rest of PString stays
    // outside the significant length.
    assign(PString, text);
    lenPString = sig32(PString);
}

void zvimanrefs(ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVIZVMANREFS"};
    Zvmanref& m = zvmanref();
    // The count is checked before it is used, because last below indexes the columns with nmanref
    // - 1: zero would wrap around and more than kMaxManRefRows would run past the end.
    getnhelpid(m.nmanref);
    if (m.nmanref < 1 || m.nmanref > kMaxManRefRows) {
        kTrace.internal("E-Bad NManRef value: " + std::to_string(m.nmanref), err);
        return;
    }
    gethelpdate(m.manref_creation_date);
    if (m.manref_creation_date < 20110101 || m.manref_creation_date > 21110101) {
        kTrace.internal("E-Bad ManRef_Creation_Date value: " + std::to_string(m.manref_creation_date), err);
        return;
    }
    const auto last = static_cast<std::size_t>(m.nmanref - 1);
    const std::string count = std::to_string(m.nmanref);
    // Each setter is followed by a look at the last expected row. If its first character is still
    // NUL, the column was not filled as far as nmanref says, and the initialisation stops with an
    // internal error.
    setmanref_id(m.manref_id, m.nmanref);
    if (m.manref_id[last][0] == '\0') {
        kTrace.internal("E-ManRef_ID(" + count + ") is NULL", err);
        return;
    }
    setmanref_sectionno(m.manref_sectionno, m.nmanref);
    if (m.manref_sectionno[last][0] == '\0') {
        kTrace.internal("E-ManRef_SectionNo(" + count + ") is NULL", err);
        return;
    }
    setmanref_text(m.manref_text, m.nmanref);
    if (m.manref_text[last][0] == '\0') {
        kTrace.internal("E-ManRef_Text(" + count + ") is NULL", err);
        return;
    }
    // The printable date is made here once, since zvwhichmanref quotes it in every note it writes.
    zvmrcdps(m.manref_creation_date, m.mr_cd_pstring, m.len_mr_cd_pstring, err);
    if (kTrace.failed(err)) return;
    // The file is read last because readTopicBlock compares its block with the table's date, count
    // and IDs. The flag is cleared first so that a missing or rejected file leaves the module on
    // the built-in table alone.
    m.havehtmmanrefs = false;
    bool found = false;
    zvreadhtmmanrefs(found, err);
    if (kTrace.failed(err)) return;
    if (found) {
        m.havehtmmanrefs = true;
        zvmrcdps(m.htm_manref_creation_date, m.htm_mr_cd_pstring, m.len_htm_mr_cd_pstring, err);
        if (kTrace.failed(err)) return;
    }
}

void zvreadhtmmanrefs(bool& found, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVReadHTMManRefs"};
    Zvmanref& m = zvmanref();
    // The placeholder stands until the path is known to fit, so the name field does not keep a
    // path from an earlier attempt.
    assign(m.fullnamezvhtmmanfile, "???");
    found = false;

    // The installation directory; when ZVDIR is unset or blank, the
    // current directory.
    std::string directory = blanks(512);
    std::int32_t length = 0;
    services::getzvdir(directory, length, err);
    if (kTrace.failed(err)) return;
    std::string full(kManualFileName);
    if (!isBlank(directory)) {
        // The directory is not blank here, so its trimmed text has a last character to test.
        // "/opt/lib" and "/opt/lib/" both lead to "/opt/lib/zvmanual.htm".
        std::string dir(upToSig(directory));
        if (dir.back() != '/') dir += '/';
        full = dir + full;
    }
    // A path that does not fit the fixed-width name field is reported and treated as "no local
    // manual": found stays false, and err is set only if printing the warning itself fails.
    if (full.size() > kFullNameWidth) {
        warnLongPath(full, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    assign(m.fullnamezvhtmmanfile, full);

    int known = 0, exists = 0;
    services::zvfileexists(full, known, exists, err);
    if (kTrace.failed(err)) return;
    // A missing file is an ordinary situation, so it returns without a message; zvwhichmanref
    // later tells the user in its note. A failed open below is handled the same way.
    if (known == 0 || exists == 0) return;

    services::OpenRequest request;
    request.path = full;
    request.access = services::FileAccess::Sequential;
    request.form = services::FileForm::Formatted;
    request.status = services::FileStatus::Old;
    request.action = services::FileAction::Read;
    services::IoStatus st;
    std::unique_ptr<services::RecordFile> file = services::RecordFile::open(request, st);
    if (!file) return;
    // zvwhichmanref cuts the file name in its note with this length, so it has to be set before a
    // successful return.
    m.lenfullnamezvhtm = sig32(m.fullnamezvhtmmanfile);

    // The result is kept until the file has been closed, so the file is released on the corrupt
    // path too.
    const bool complete = readTopicBlock(*file, m);
    services::IoStatus closeStatus;
    (void)file->close(true, closeStatus);   // only read: a failed close loses nothing
    if (!complete) {
        warnCorrupt(m, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    found = true;
}

void zvfindmanrefid(std::string_view TopicID, std::int32_t& row, ErrMsg& err)
{
    const Zvmanref& m = zvmanref();
    // The row is 1-based, so callers subtract 1 before indexing. A topic absent from the built-in
    // table is an internal error, because references are expected to name known topics.
    row = findRow(TopicID, m.manref_id, m.nmanref);
    if (row == 0) services::RoutineTrace{"ZVFindManRefID"}.internal("E-ManRef identifier not found:" + std::string(TopicID), err);
}

void zvfindhtmmanrefid(std::string_view TopicID, std::int32_t& row, ErrMsg& err)
{
    const Zvmanref& m = zvmanref();
    // Absence is an error here as well, which is why zvwhichmanref calls findRow directly for the
    // file's table: there a missing topic must lead to a warning and a note.
    row = findRow(TopicID, m.htm_manref_id, m.htm_nmanref);
    if (row == 0)
        services::RoutineTrace{"ZVFindHTMManRefID"}.internal("E-HTM_ManRef identifier not found:" + std::string(TopicID), err);
}

void zvwhichmanref(std::string_view TopicID, std::string& SectionNo, std::string& Title, bool& HaveNote,
                   std::int32_t NNoteLines, std::vector<std::string>& NoteLines, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVWhichManRef"};
    const Zvmanref& m = zvmanref();
    if (!m.use_zvmanref) {
        kTrace.internal("E-USE_ZVMANREF is FALSE", err);
        return;
    }
    HaveNote = false;
    // A negative NNoteLines counts as 0, and the vector's real size is the upper bound, so the
    // lambda below cannot write past the caller's lines.
    const std::size_t nNotes = std::min<std::size_t>(static_cast<std::size_t>(std::max(NNoteLines, 0)),
                                                     NoteLines.size());
    for (std::size_t k = 0; k < nNotes; ++k) std::fill(NoteLines[k].begin(), NoteLines[k].end(), ' ');
    auto note = [&](std::size_t k, const std::string& text) {
        // Note lines the caller has no room for are dropped, and longer text is cut at kNoteWidth
        // characters. A caller with fewer lines thus gets the beginning of the note.
        if (k < nNotes) assign(NoteLines[k], std::string_view(text).substr(0, std::min(text.size(), kNoteWidth)));
    };
    const std::string dated = "  The reference given above is for the version of ZVMANUAL.HTM dated";
    const std::string address = "    " + std::string(kManualArchiveAddress) + ".";
    const std::string tableDate(std::string_view(m.mr_cd_pstring).substr(0, sigLen(m.mr_cd_pstring)));

    std::int32_t r = 0;
    zvfindmanrefid(TopicID, r, err);
    if (kTrace.failed(err)) return;
    const auto row = static_cast<std::size_t>(r - 1);
    // The table's section and title are stored first as the default; the branches below replace
    // them only when the local file offers something better.
    assign(SectionNo, m.manref_sectionno[row]);
    assign(Title, m.manref_text[row]);

    if (!m.havehtmmanrefs) {
        HaveNote = true;
        note(0, dated);
        note(1, "  " + tableDate + ". A local copy of ZVMANUAL.HTM was not found. Download");
        note(2, "  the appropriate version at:");
        note(3, address);
        return;
    }

    // A file row is used only when its topic is the one asked for.
    if (m.htm_manref_creation_date == m.manref_creation_date && r <= m.htm_nmanref &&
        equalTrimmed(m.htm_manref_id[row], TopicID)) {
        assign(SectionNo, m.htm_manref_sectionno[row]);
        assign(Title, m.htm_manref_text[row]);
        return;
    }

    // The dates differ, so positions may have shifted and the topic is searched for by its ID.
    const std::int32_t r2 = findRow(TopicID, m.htm_manref_id, m.htm_nmanref);
    if (r2 > 0) {
        const auto row2 = static_cast<std::size_t>(r2 - 1);
        // The same title, ignoring case, is taken as a sign that the section still covers the same
        // subject. The file's section number is then used with the table's title, and no note is
        // written. If the titles differ, the table's reference stays and control falls through to
        // the note.
        if (services::equalTrimmedNoCase(m.manref_text[row], m.htm_manref_text[row2]) &&
            sigLen(m.manref_text[row]) == sigLen(m.htm_manref_text[row2])) {
            assign(SectionNo, m.htm_manref_sectionno[row2]);
            return;
        }
    } else {
        // The local manual lacks the topic: the table's reference stands,
        // with a warning and the note that the local manual differs.
        warnMissingTopic(TopicID, err);
        if (kTrace.failed(err)) return;
    }
    HaveNote = true;
    note(0, dated);
    note(1, "  " + tableDate + ". The local file");
    // After the four leading blanks 76 characters remain, so a longer path is shown cut.
    note(2, "    " + std::string(std::string_view(m.fullnamezvhtmmanfile).substr(
                         0, static_cast<std::size_t>(std::max(m.lenfullnamezvhtm, 0)))));
    note(3, "  is dated " + std::string(upToSig(m.htm_mr_cd_pstring)) +
                " and may be significantly different at the");
    note(4, "  given reference. Download the appropriate version at:");
    note(5, address);
}

void zvfmtmrtts(std::string_view TopicID, std::string_view SectionNo, std::string_view Title, bool WriteTopicID,
                std::int32_t ReqMaxLL, std::int32_t indent1, std::string& ManRefMess1,
                std::int32_t& lenManRefMess1, std::int32_t indent2, std::string& ManRefMess2,
                std::int32_t& lenManRefMess2, bool& TwoLines, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVFMTMRTTS"};
    // The range is checked before any output is touched; later code needs at least 48 so that
    // subtractions such as L - 7 cannot wrap around.
    const std::int32_t maxLL = ReqMaxLL == 0 ? defaultMaxLL : ReqMaxLL;
    if (maxLL < kMinMaxLL || maxLL > defaultMaxLL) {
        services::zvto1("ZVFMTMRTTS: ReqMaxLL=%i", "", maxLL, err);
        if (kTrace.failed(err)) return;
        kTrace.internal("E-ReqMaxLL out of allowed range", err);
        return;
    }
    const auto L = static_cast<std::size_t>(maxLL);
    TwoLines = false;
    std::fill(ManRefMess1.begin(), ManRefMess1.end(), ' ');
    std::fill(ManRefMess2.begin(), ManRefMess2.end(), ' ');
    lenManRefMess1 = 0;
    lenManRefMess2 = 0;
    // Both buffers must hold a full line of L characters, even if the second turns out not to be
    // needed. By now they are blank and the lengths are 0, which is what the caller sees on this
    // error.
    if (ManRefMess1.size() < L || ManRefMess2.size() < L) {
        kTrace.internal("E-length of ManRefMess1/2 too small", err);
        return;
    }

    const std::string_view section = upToSig(SectionNo);
    const std::string_view title = upToSig(Title);
    const std::size_t lt = title.size();
    const std::string ind1 = blanks(static_cast<std::size_t>(std::max(indent1, 0)));
    const std::string ind2 = blanks(static_cast<std::size_t>(std::max(indent2, 0)));
    // "34.2" is called a Section and "34", which has no dot, a Chapter.
    const std::string_view kind = section.find('.') != std::string_view::npos ? "Section" : "Chapter";
    const std::string closing = "\".]";

    std::string line1 = ind1 + "[See " + std::string(kind) + " " + std::string(section) +
                        " of the VARNOCK Manual, \"";
    std::string line2;
    // p is the length of everything before the title. With an indent of 2 and section "34.2" it is
    // 2 + 42 = 44, which leaves 79 - 44 = 35 columns at the default width.
    const std::size_t p = line1.size();
    // Width left for the title on line 1, and the last blank within it.
    const std::size_t w = std::min(lt, L > p ? L - p : 0);
    const std::size_t lastBlank = title.substr(0, w).rfind(' ');
    const std::size_t b = lastBlank == std::string_view::npos ? 0 : lastBlank + 1;   // 1-based, 0 none

    if (!WriteTopicID) {
        // The 3 stands for the closing quote, full stop and bracket. With p = 44, a title of 30
        // characters needs 77 columns and fits in 79; one of 33 needs 80 and is split.
        if (p + lt + 3 <= L) {
            line1 += std::string(title) + closing;
        } else {
            TwoLines = true;
            if (b == 0) {
                line1.resize(p - 3);
                line2 = ind2 + "\"" + std::string(title) + closing;
            } else {
                line1 += title.substr(0, b - 1);
                line2 = ind2 + std::string(title.substr(b)) + closing;
            }
            cutContinuation(line2, L);
        }
    } else {
        std::string tag = "[TopicID:" + std::string(TopicID.substr(0, sigLen(TopicID))) + "]";
        // Thirty characters are just enough for "[TopicID:", an ID of 20 characters and "]". The
        // length is measured again afterwards because the cut may leave a blank at the end.
        if (tag.size() > 30) tag.resize(30);
        const std::size_t g = sigLen(tag);
        tag.resize(g);
        const std::size_t s = p + lt + 3;
        if (s + g <= L) {
            line1 += std::string(title) + closing + tag;
        } else if (s <= L) {
            TwoLines = true;
            line1 += std::string(title) + closing;
            line2 = ind1 + tag;
        } else {
            TwoLines = true;
            if (b == 0) {
                line1.resize(p - 1);
                const std::size_t t = ind2.size() + lt + 4;
                line2 = ind2 + "\"" + std::string(title) + closing;
                if (t + g <= L) line2 += tag;
                else cutContinuation(line2, L);
            } else {
                const std::size_t t = ind2.size() + (lt - b) + 3;
                if (t + g <= L) {
                    line1 += title.substr(0, b - 1);
                    line2 = ind2 + std::string(title.substr(b)) + closing + tag;
                } else if (p + lt + 3 + g + ind2.size() <= 2 * L) {
                    // Filling line 1 to exactly L characters leaves room for
                    // the rest of the title, the closing and the tag.
                    const std::size_t k = L - p;
                    line1 += title.substr(0, k);
                    line2 = ind2 + std::string(title.substr(k)) + closing + tag;
                } else {
                    line1 += title.substr(0, b - 1);
                    line2 = ind2 + std::string(title.substr(b)) + closing;
                    cutContinuation(line2, L);
                }
            }
        }
    }

    assign(ManRefMess1, line1);
    assign(ManRefMess2, line2);
    lenManRefMess1 = sig32(ManRefMess1);
    lenManRefMess2 = sig32(ManRefMess2);
    // The lengths are measured on the buffers after assign, so the sizes of the built lines are
    // compared with the buffers as well. Large indents are one way to get here, because they are
    // not limited on entry.
    if (static_cast<std::size_t>(lenManRefMess1) > L || static_cast<std::size_t>(lenManRefMess2) > L ||
        line1.size() > ManRefMess1.size() || line2.size() > ManRefMess2.size()) {
        services::zvto1(R"(lenManRefMess1=%i\nManRefMess1=%t)",
                        std::string_view(ManRefMess1).substr(0, static_cast<std::size_t>(lenManRefMess1)),
                        lenManRefMess1, err);
        if (!err.isError())
            services::zvto1(R"(lenManRefMess2=%i\nManRefMess2=%t)",
                            std::string_view(ManRefMess2).substr(0, static_cast<std::size_t>(lenManRefMess2)),
                            lenManRefMess2, err);
        if (kTrace.failed(err)) return;
        kTrace.internal("E-lenManReffMess1/2 too big, something went wrong", err);
    }
}

void manreftt(std::string_view TopicID, std::string_view OldManRef, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"MANREFTT"};
    const Zvmanref& m = zvmanref();
    std::string mess1 = blanks(kMessWidth);
    std::string mess2 = blanks(kMessWidth);
    std::int32_t len1 = 0, len2 = 0;
    bool twoLines = false;
    bool haveNote = false;
    std::vector<std::string> notes(kNoteLines, blanks(kNoteWidth));

    if (m.use_zvmanref) {
        // This may print warnings about the local file, so they appear before the reference. The
        // const reference m sees the newly filled data, because it names the same static object.
        if (!ensureInitialised(kTrace, err)) return;
        std::string section = blanks(12);
        std::string title = blanks(70);
        zvwhichmanref(TopicID, section, title, haveNote, kNoteLines, notes, err);
        if (kTrace.failed(err)) return;
        zvfmtmrtts(TopicID, section, title, m.zvmanref_writetopicid, defaultMaxLL, Indent1, mess1, len1,
                   Indent2, mess2, len2, twoLines, err);
        if (kTrace.failed(err)) return;
    } else {
        const std::size_t n = sigLen(OldManRef);
        // At most 79 characters are accepted; with the two leading blanks that makes 81, well
        // within kMessWidth.
        if (n >= 80) {
            kTrace.internal("E-Old manual reference string too long", err);
            return;
        }
        assign(mess1, "  " + std::string(OldManRef.substr(0, n)));
        len1 = static_cast<std::int32_t>(n + 2);
    }

    auto print = [&](std::string_view text) {
        // The text is passed as an argument to "%t" rather than as the format itself, so
        // characters in a title are not taken for format codes. A false result makes the caller
        // stop at the first failed line.
        services::zvto1("%t", printable(text), 0, err);
        if (err.isError()) kTrace.trace();
        return !err.isError();
    };
    if (!print(std::string_view(mess1).substr(0, static_cast<std::size_t>(len1)))) return;
    if (twoLines && !print(std::string_view(mess2).substr(0, static_cast<std::size_t>(len2)))) return;
    if (m.use_zvmanref && haveNote) {
        // The note uses at most six of the ten lines; the blank ones are skipped so that no empty
        // lines are printed.
        for (const std::string& line : notes)
            if (!isBlank(line) && !print(line)) return;
    }
}

void manrefr2l(std::string_view TopicID, std::string_view OldManRef, std::int32_t ReqMaxLL, std::int32_t indent1,
               std::string& ManRefMess1, std::int32_t& lenManRefMess1, std::int32_t indent2,
               std::string& ManRefMess2, std::int32_t& lenManRefMess2, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"MANREFR2L"};
    const Zvmanref& m = zvmanref();
    // The outputs are cleared first, so a caller that goes on after an error finds blank lines and
    // zero lengths, not the text of an earlier call.
    std::fill(ManRefMess1.begin(), ManRefMess1.end(), ' ');
    std::fill(ManRefMess2.begin(), ManRefMess2.end(), ' ');
    lenManRefMess1 = 0;
    lenManRefMess2 = 0;

    if (m.use_zvmanref) {
        if (!ensureInitialised(kTrace, err)) return;
        std::string section = blanks(12);
        std::string title = blanks(70);
        bool haveNote = false;
        // zvwhichmanref needs somewhere to write its note, but this function has no output for it,
        // so the lines are discarded on return.
        std::vector<std::string> notes(kNoteLines, blanks(kNoteWidth));
        zvwhichmanref(TopicID, section, title, haveNote, kNoteLines, notes, err);
        if (kTrace.failed(err)) return;
        bool twoLines = false;
        zvfmtmrtts(TopicID, section, title, m.zvmanref_writetopicid, ReqMaxLL, indent1, ManRefMess1,
                   lenManRefMess1, indent2, ManRefMess2, lenManRefMess2, twoLines, err);
        if (kTrace.failed(err)) return;
        // The replacement is one character for one, so the lengths set by zvfmtmrtts remain
        // correct.
        ManRefMess1 = printable(ManRefMess1);
        ManRefMess2 = printable(ManRefMess2);
    } else {
        const std::size_t n = sigLen(OldManRef);
        // The sum is formed in 64 bits, so a very large indent cannot overflow before the
        // comparison. With an indent of 2, up to 77 characters are accepted. The limit is
        // defaultMaxLL; ReqMaxLL plays no part in this branch.
        if (std::max(indent1, 0) + static_cast<std::int64_t>(n) > defaultMaxLL) {
            kTrace.internal("E-Old manual ref string longer than defaultMaxLL", err);
            return;
        }
        assign(ManRefMess1, blanks(static_cast<std::size_t>(std::max(indent1, 0))) + std::string(OldManRef.substr(0, n)));
        // The old reference takes one line, so the second stays blank with its length at 0.
        lenManRefMess1 = sig32(ManRefMess1);
    }
}

}  // namespace manref
