/*
 * Fetches one answer line for a caller, either from a numbered unit or, for unit 0, from the
 * terminal or a stored-input file as zvsti decides. zvinc2 loops over readFrom, strips "!"
 * comments through zvisex, and returns once a length above zero is left; blank lines and lines
 * that are all comment are passed over. Lines read through unit 0 are also checked for control
 * characters, echoed and, when storing is on, copied to a file. zvstil holds the state that
 * outlives a call: a line count and the last noted control character, kept apart for terminal and
 * stored input, so that errors can name the line.
 */
#include "services/linereader.hpp"

#include <array>

#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace services {
namespace {

constexpr std::size_t kLineLength = 512;
// Checked for unit 0 alone, and against the length after comments are stripped, so a line of up to
// 512 characters passes if its comment brings it down to 500.
constexpr int kAnswerLimit = 500;

// The count goes up with each "i" call; the other three fields change together on "s" and tell
// which character was noted and where.
struct SourceRecord {
    std::int32_t counter = 0;
    char character = ' ';
    std::int32_t line = 0;
    std::int32_t position = 0;
};

struct LineCounters {
    SourceRecord terminal;
    SourceRecord stored;
};

// A function-local static is built on first use, so the reset registered below can reach it
// whatever the order of static initialisation.
LineCounters& counters()
{
    static LineCounters c;
    return c;
}

const bool countersRegistered = registerReset([] { counters() = LineCounters{}; });

// Null both for a unit outside kFirstUnit to kLastUnit and for one with no file open; the range
// test must come first, since the index is the unit less kFirstUnit. The pointer is borrowed from
// the unit table.
RecordFile* fileOn(int unit)
{
    if (unit < kFirstUnit || unit > kLastUnit) return nullptr;
    return zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file.get();
}

enum class ReadResult { Line, EndOfFile, Error };

// Unit 0 never gives Error: a terminal read that fails counts as the end of the input. A numbered
// unit with no file gives Error, not EndOfFile.
ReadResult readFrom(int unit, std::string& line)
{
    if (unit == 0) {
        if (!terminalRead(line)) return ReadResult::EndOfFile;
        // As a text file's lines are read: one trailing CR is the line's end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return ReadResult::Line;
    }
    RecordFile* f = fileOn(unit);
    if (f == nullptr) return ReadResult::Error;
    IoStatus st;
    if (f->readLine(line, st)) return ReadResult::Line;
    return st.endOfFile() ? ReadResult::EndOfFile : ReadResult::Error;
}

// The line as the fixed 512-character buffer holds it: cut beyond, blanks
// after.
std::string asBuffer(const std::string& raw, std::size_t length)
{
    return padded(raw, length);
}

// The messages go out with an ErrMsg of their own, so what happens while printing stays out of the
// caller's err; only the final fail sets that.
void refuseLine(std::string_view sourceWord, bool ctrlZ, bool earlierCtrlZ, std::int32_t position,
                std::int32_t lineNo, std::string_view cleaned, int code, ErrMsg& err)
{
    ErrMsg e;
    if (!ctrlZ) {
        zvto1(R"(\n \%\% Found a Control Character in the %t)", sourceWord, 0, e);
        zvto2(R"(\n   at character position %i in line %i\n%t)", R"(\x)", cleaned, " ", position, lineNo, e);
        zvto(R"(\n   Please remove this character and try again.\n)", e);
        zvto1(R"(   [The offending character has ICHAR value %i.]\n)", " ", code, e);
    } else {
        zvto1(R"(\n \%\% Found a Control-Z character in the %t)", sourceWord, 0, e);
        // Here position and line belong to the earlier line that ended in Control-Z, not to the
        // one just read, so the text is not shown beside them.
        if (earlierCtrlZ)
            zvto2(R"(\n   at character position %i in line %i.)", R"(\x)", " ", " ", position, lineNo, e);
        else
            zvto2(R"(\n   at character position %i in line %i \n%t)", R"(\x)", cleaned, " ", position, lineNo, e);
        zvto(R"(\n   Please remove this character and try again.\n)", e);
        zvto2(R"([Having such a character before the end of the file will)",
              R"(  confuse some compilers and editors.]\n)", " ", " ", 0, 0, e);
    }
    RoutineTrace{"ZVINC2"}.fail("E-Control character in Stored-input file/terminal input", err);
}

void nonRecoveryError(ErrMsg& err)
{
    RoutineTrace{"ZVINC2"}.fail("E-Unexpected input in non-recovery mode", err);
}

}  // namespace

void zvstil(std::string_view action, std::string_view source, char& character, std::int32_t& line,
            std::int32_t& position, std::int32_t& counter, ErrMsg& err)
{
    (void)countersRegistered;
    LineCounters& c = counters();
    // A source starting with "n" takes the terminal's record; everything else, the empty source
    // included, takes the stored one.
    SourceRecord& r = (!source.empty() && source[0] == 'n') ? c.terminal : c.stored;
    const char a = action.empty() ? ' ' : action[0];
    // One letter with nothing but blanks after it is accepted, so "b  " works while "beg" goes to
    // the error below, as does an empty action.
    if (action.size() <= 1 || isBlank(action.substr(1))) {
        switch (a) {
        // Clears both records, whatever the source.
        case 'b': c = LineCounters{}; return;
        // Raised before it is returned, so the first line after a "b" is number 1.
        case 'i': counter = ++r.counter; return;
        // The counter argument is left out: saving a character does not disturb the line count.
        case 's':
            r.character = character;
            r.line = line;
            r.position = position;
            return;
        case '?':
            character = r.character;
            line = r.line;
            position = r.position;
            counter = r.counter;
            return;
        case 'L': counter = r.counter; return;
        default: break;
        }
    }
    RoutineTrace{"ZVSTIL"}.unexpected("ACTION=", action, err);
}

// Strips the comment in place and keeps the buffer's size. "a!!b!c" with length 6 becomes "a!b!c "
// with 5 at the first mark; the mark at index 3 then starts the comment, which leaves "a!b" and
// length 3. The length must not exceed the line's size, as the characters are indexed unchecked.
void zvisex(std::string& line, int& length)
{
    int n = length;
    for (int i = 0; i < n; ++i) {
        if (line[static_cast<std::size_t>(i)] != '!') continue;
        // A mark in the last place has no partner to look at, so it is an empty comment: "ab!"
        // gives "ab" and length 2.
        if (i == n - 1) {
            line[static_cast<std::size_t>(i)] = ' ';
            n -= 1;
            break;
        }
        if (line[static_cast<std::size_t>(i + 1)] == '!') {
            // "!!" stands for one "!" of the answer.
            line.erase(static_cast<std::size_t>(i + 1), 1);
            // The blank makes up for the erased character. The loop then steps past the "!" that
            // was kept, so it is not taken for the start of a comment.
            line.push_back(' ');
            n -= 1;
            continue;
        }
        for (std::size_t k = static_cast<std::size_t>(i); k < line.size(); ++k) line[k] = ' ';
        n = i;
        break;
    }
    length = n;
}

// done is 1 only on the last line; every earlier return leaves it 0, with or without an error in
// err, so a caller has to look at both.
void zvinc2(int unit, std::string& answer, int& done, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVINC2"};
    done = 0;
    const char tab = static_cast<char>(zvbnf1("tab", err));
    const char ctrlZ = static_cast<char>(zvbnf1("ctrlz", err));
    if (kTrace.failed(err)) return;
    int recovery = 0;
    zvrec(recovery, err);
    if (kTrace.failed(err)) return;

    std::string line;
    int length = 0;
    for (;;) {
        if (unit != 0) {
            std::string raw;
            const ReadResult r = readFrom(unit, raw);
            // End of file and a read error are treated alike here. In recovery mode the caller
            // gets done 0 without the non-recovery error; otherwise err is set.
            if (r != ReadResult::Line) {
                zvto(R"(\n Error reading from file.)", err);
                if (kTrace.failed(err)) return;
                if (recovery != 0) return;
                nonRecoveryError(err);
                return;
            }
            line = asBuffer(raw, kLineLength);
        } else {
            zvcpmt(err);
            if (kTrace.failed(err)) return;
            std::string letter = blanks(1);
            int stiUnit = 0;
            zvsti(letter, stiUnit, err);
            if (kTrace.failed(err)) return;
            // The letters other than "n" share one record, so the stored-input line count runs on
            // when the letter changes between them.
            const std::string source = letter == "n" ? "n" : "s";
            char ch = ' ';
            std::int32_t li = 0, po = 0, lineNo = 0;
            // Counted before the read, so lineNo is already the number of the line that the
            // messages below may have to name.
            zvstil("i", source, ch, li, po, lineNo, err);
            if (kTrace.failed(err)) return;

            std::string raw;
            const ReadResult r = readFrom(letter == "n" ? 0 : stiUnit, raw);
            // Only a stored-input unit can bring this, as the terminal read has no Error result.
            // With recovery on, the loop prompts and reads again.
            if (r == ReadResult::Error) {
                zvto(R"(\n Error reading your input.)", err);
                if (kTrace.failed(err)) return;
                if (recovery == 0) { nonRecoveryError(err); return; }
                zvto(R"(\n Please input it again.)", err);
                if (kTrace.failed(err)) return;
                continue;
            }
            if (r == ReadResult::EndOfFile) {
                if (letter == "n") {
                    zvto1(R"(\n  **STOP since end of file reached during\n%s)",
                          "    a read statement from default input unit *.", 0, err);
                    kTrace.fail("E--END OF FILE DURING READ", err);
                    return;
                }
                if (letter == "u") {
                    zvto2(R"(\n  ** END OF FILE reached during a read from)",
                          R"(\n    the Stored-input file on unit number %i.)", " ", " ", stiUnit, 0, err);
                    kTrace.fail("E--END OF FILE DURING READ", err);
                    return;
                }
                if (letter == "a") {
                    // The incomplete Stored-input file has run out: carry on at the
                    // terminal and add the new answers to the end of the file.
                    zvssti("n", 0, err);
                    zvssif(1, stiUnit);
                    std::string logLetter = blanks(1);
                    int logUnit = 0;
                    zvlog(logLetter, logUnit, err);
                    if (kTrace.failed(err)) return;
                    if (logLetter != "n") {
                        zvslog(1, logUnit, "b", err);
                        if (kTrace.failed(err)) return;
                    }
                    int positioned = 0;
                    // endseq reports into its own ErrMsg, so its failure, or a file left
                    // unpositioned, reaches the caller as the one message below.
                    ErrMsg endErr;
                    endseq(stiUnit, "formatted", positioned, endErr);
                    if (endErr.isError() || positioned == 0) {
                        kTrace.fail("E-ENDSEQ failed", err);
                        return;
                    }
                    zviefn(0, stiUnit, "Finished reading incomplete Stored-input file", err);
                    if (kTrace.failed(err)) return;
                    zvto2(R"(\n  Please respond to the previous prompt )", R"(and to all that follow.\n%s)",
                          "  Your answers will be added to this Stored-input file.", " ", 0, 0, err);
                    if (kTrace.failed(err)) return;
                    // Starts over with the prompt and asks zvsti for the source again, since the
                    // file just ended gave no line.
                    continue;
                }
                kTrace.internal("E-Unexpected ISSTI", err);
                return;
            }

            line = asBuffer(raw, kLineLength);
            const std::string sourceWord = letter == "n" ? "terminal data (or input file)" : "Stored-input file";
            // Leaves out the padding, so that a Control-Z typed last sits exactly at len for the
            // test below.
            const int len = static_cast<int>(sigLen(line));
            // A Control-Z that ended an earlier line allows only blank lines after it.
            char recorded = ' ';
            std::int32_t recLine = 0, recPos = 0, count = 0;
            zvstil("?", source, recorded, recLine, recPos, count, err);
            if (kTrace.failed(err)) return;
            if (recorded == ctrlZ && !isBlank(line)) {
                refuseLine(sourceWord, true, true, recPos, recLine, line, ctrlZ, err);
                return;
            }
            // Tabs become blanks; any other control character is noted by its
            // first position and blanked in the cleaned copy.
            std::string cleaned = blanks(line.size());
            int anyFound = 0;
            int firstPos = 0;
            zvrmcc(std::string_view(line).substr(0, static_cast<std::size_t>(len)), std::string(1, tab), "",
                   cleaned, anyFound, firstPos, err);
            if (kTrace.failed(err)) return;
            // Taken from line, since cleaned already has a blank there; firstPos counts from 1,
            // and 0 means nothing was found.
            const char found = firstPos > 0 ? line[static_cast<std::size_t>(firstPos - 1)] : 0;
            if (firstPos != 0) {
                // A Control-Z is accepted only as the last significant character. "y" and
                // Control-Z give len 2 and position 2, which is noted for the lines to come; with
                // an "n" after it len is 3, and the line is refused.
                if (found == ctrlZ && firstPos == len) {
                    char z = ctrlZ;
                    std::int32_t p = firstPos;
                    zvstil("s", source, z, lineNo, p, count, err);
                    if (kTrace.failed(err)) return;
                } else {
                    refuseLine(sourceWord, found == ctrlZ, false, firstPos, lineNo, cleaned, found, err);
                    return;
                }
            }
            // Echo and stored copy are made from the cleaned line before zvisex runs, so both keep
            // the comments, and a line that is all comment is stored too.
            line = cleaned;
            zvto1("%t", line, 0, err);
            if (kTrace.failed(err)) return;
            int storing = 0;
            int storeUnit = 0;
            zvsif(storing, storeUnit, err);
            if (kTrace.failed(err)) return;
            if (storing != 0) {
                zvtog("f", storeUnit, "%t", R"(\x)", R"(\x)", line, " ", " ", 0, 0, 0.0f, 0.0f, err);
                if (kTrace.failed(err)) return;
            }
        }
        length = static_cast<int>(sigLen(line));
        // Must follow sigLen, which gives it the length to search; a blank line enters with 0 and
        // comes out with 0, so the loop goes on.
        zvisex(line, length);
        if (length > 0) break;
    }

    const std::string_view answerText = std::string_view(line).substr(0, static_cast<std::size_t>(length));
    assign(answer, answerText);
    // Exactly 500 passes and 501 fails. The answer has been assigned by then, but done stays 0.
    if (unit == 0 && length > kAnswerLimit) {
        zvto2(R"(\n \%\% Problem reading input from terminal (or STI file).)",
              R"(\n  Maximum number of characters accepted is %i but)", " ", " ", kAnswerLimit, 0, err);
        zvto1(R"(\n   input line has at least %i non-comment characters.\n)", " ", length, err);
        kTrace.fail("E-Terminal input too long", err);
        return;
    }
    done = 1;
}

}  // namespace services
