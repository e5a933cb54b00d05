#include "command/cmfreader.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "command/cmfstore.hpp"
#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/linereader.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"
#include "services/wordreader.hpp"

namespace command {

using namespace services::switches;

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"CMRDF"};

// The Command file as the run read it: its bytes and their lines.
struct HeldCommandFile {
    bool read = false;
    std::string bytes;
    std::vector<std::string> lines;
};

HeldCommandFile& held()
{
    static HeldCommandFile h;
    return h;
}

// A fresh run context has read no Command file (an in-process test starts
// many runs).
const bool kHeldReset = registerReset([] { held() = HeldCommandFile{}; });

// The lines of a text, as a text file's lines are read: ended by LF (the
// last need not be), one trailing CR dropped.
void splitLines(std::string_view bytes, std::vector<std::string>& lines)
{
    lines.clear();
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t lf = bytes.find('\n', at);
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        std::string line(bytes.substr(at, end - at));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = lf == std::string_view::npos ? bytes.size() : lf + 1;
    }
}

// Reads the whole file open on unit, from its first byte to its end,
// through the descriptor the run opened it on, into the held Command file.
// st tells a failure (an errno, or the unit's own code).
[[nodiscard]] bool readWhole(int unit, IoStatus& st)
{
    RecordFile* f = unitFile(unit);
    const int fd = f != nullptr ? f->descriptor() : -1;
    if (fd < 0) {
        st = ioStatusOf(kNotConnected);
        return false;
    }
    // Only a text file opened for reading gives lines.
    if (f->form() != FileForm::Formatted || f->access() != FileAccess::Sequential) {
        st = ioStatusOf(kWrongForm);
        return false;
    }
    held() = HeldCommandFile{};
    HeldCommandFile h;
    try {
        std::string chunk(std::size_t{1} << 16, '\0');
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                st = ioStatusOf(errno);
                return false;
            }
            if (got == 0) break;
            h.bytes.append(chunk.data(), static_cast<std::size_t>(got));
            at += got;
        }
        splitLines(h.bytes, h.lines);
    } catch (const std::bad_alloc&) {
        st = ioStatusOf(ENOMEM);
        return false;
    } catch (const std::length_error&) {
        st = ioStatusOf(ENOMEM);
        return false;
    }
    h.read = true;
    held() = std::move(h);
    return true;
}

// The reports of a character that stops the reading; both passes print them.
void reportControlZ(std::int32_t position, std::int32_t lineNo, ErrMsg& err)
{
    zvto(R"(\n \%\% Found a Control-Z character in the Command file)", err);
    if (!err.isError()) zvto2(R"(\n   at character position %i of line number %i.)", R"(\x)", " ", " ", position, lineNo, err);
    if (!err.isError()) zvto(R"(\n   Please remove this character and try again.\n)", err);
    if (!err.isError())
        zvtog("t", 0, R"([Having such a character before the end of the file will)",
              R"(  confuse some compilers and editors.]\n)", R"(\x)", " ", " ", " ", 0, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Control character in Command file", err);
}

void reportControlCharacter(std::int32_t position, std::int32_t lineNo, int code, ErrMsg& err)
{
    zvto(R"(\n \%\% Found a Control Character in the Command file)", err);
    if (!err.isError()) zvto2(R"(\n   at character position %i of line number %i.)", R"(\x)", " ", " ", position, lineNo, err);
    if (!err.isError()) zvto(R"(\n   Please remove this character and try again.\n)", err);
    if (!err.isError()) zvto1(R"(   [The offending character has ICHAR value %i.]\n)", " ", code, err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-Control character in Command file", err);
}

// The state of one pass and the few operations on it.  Every decision is
// made the same way in both passes; only `storing` decides whether the
// store is written and the listed errors printed.
struct Pass {
    Pass(const TemplateTable& t, bool s) : templates(t), storing(s) {}

    const TemplateTable& templates;
    bool storing;
    Zvcm& store = zvcm();
    char marker = '\x01';

    std::int32_t next = 1;            // next free position of CMCH
    int ok = 1;
    bool expectFirst = true;
    bool skipping = false;
    bool verbal = false;
    bool open = false;                // a statement's first word was accepted, its ";" not yet read
    int row = 0;                      // template row of the current statement
    int tpos = 0;                     // template word the next word must match
    std::string lastWord;

    // Stores one word, after one blank unless blankBefore is false.
    [[nodiscard]] bool storeWord(std::string_view word, bool blankBefore, ErrMsg& err)
    {
        if (blankBefore) {
            if (storing) {
                incpar(next, store.mmcmch, "MMCMCH", err);
                if (err.isError()) return false;
                store.cmch(next) = ' ';
            }
            ++next;
        }
        if (storing) {
            zvcsca(word, next - 1, err);
            if (err.isError()) return false;
        }
        next += static_cast<std::int32_t>(word.size());
        return true;
    }

    [[nodiscard]] bool storeMarker(ErrMsg& err)
    {
        if (storing) {
            incpar(next, store.mmcmch, "MMCMCH", err);
            if (err.isError()) return false;
            store.cmch(next) = marker;
        }
        ++next;
        return true;
    }

    void endStatement()
    {
        if (storing) store.cmen(store.ncm) = next - 1;
        expectFirst = true;
        verbal = false;
        open = false;
    }

    [[nodiscard]] bool listError(std::string_view message, std::string_view word, ErrMsg& err)
    {
        ok = 0;
        if (storing) {
            zvto2(R"( \%\% %t '%t')", R"(\x)", message, word, 0, 0, err);
            if (err.isError()) return false;
        }
        skipping = true;
        return true;
    }

    [[nodiscard]] bool templateWord(int n, std::string_view& word, ErrMsg& err)
    {
        const std::string& r = templates[static_cast<std::size_t>(row - 1)];
        int found = 0, first = 0, last = 0;
        cmsubw(r, n, found, first, last, err);
        if (err.isError()) return false;
        if (found == 0) {
            kTrace.internal("E-Word not found in prototype command", err);
            return false;
        }
        word = std::string_view(r).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
        return true;
    }

    // The first word of a statement against the first word of every row.
    [[nodiscard]] bool firstWord(std::string_view w, ErrMsg& err)
    {
        std::string result(kCommandLineBuffer, ' ');
        std::string chosen;
        int chosenRow = 0;
        int matches = 0;
        for (int r = 1; r <= kTemplateCount; ++r) {
            const std::string& t = templates[static_cast<std::size_t>(r - 1)];
            int found = 0, first = 0, last = 0;
            cmsubw(t, 1, found, first, last, err);
            if (err.isError()) return false;
            if (found == 0) {
                kTrace.internal("E-first word of a prototype command not found", err);
                return false;
            }
            int match = 0, length = 0;
            cmmat(w, std::string_view(t).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)),
                  match, result, length, err);
            if (err.isError()) return false;
            if (match == 0) continue;
            if (++matches == 2) break;
            chosenRow = r;
            chosen = result.substr(0, static_cast<std::size_t>(length));
        }
        if (matches == 0) return listError("Unknown keyword", w, err);
        if (matches >= 2) return listError("Ambiguous keyword", w, err);

        row = chosenRow;
        std::string_view first;
        tpos = 1;
        if (!templateWord(1, first, err)) return false;
        verbal = first == "verbal";
        ++store.ncm;
        if (storing) {
            incpar(store.ncm, store.mmcm, "MMCM", err);
            if (err.isError()) return false;
            store.setCmst(store.ncm, next);
        }
        open = true;
        expectFirst = false;
        if (!storeWord(chosen, false, err)) return false;
        if (first != "...") ++tpos;
        return true;
    }

    [[nodiscard]] bool laterWord(std::string_view w, ErrMsg& err)
    {
        std::string_view tw;
        if (!templateWord(tpos, tw, err)) return false;
        std::string result(kCommandLineBuffer, ' ');
        int match = 0, length = 0;
        cmmat(w, tw, match, result, length, err);
        if (err.isError()) return false;
        if (match == 0) return listError("Unexpected input", w, err);
        if (!storeWord(std::string_view(result).substr(0, static_cast<std::size_t>(length)), true, err)) return false;
        if (w == ";") {
            endStatement();
        } else if (tw != "...") {
            ++tpos;
        }
        return true;
    }

    [[nodiscard]] bool word(std::string_view w, ErrMsg& err)
    {
        lastWord = std::string(w);
        if (skipping) {
            if (w == ";") {
                skipping = false;
                verbal = false;
                expectFirst = true;
                open = false;
            }
            return true;
        }
        return expectFirst ? firstWord(w, err) : laterWord(w, err);
    }

    // A line of a verbal description after its "=": stored whole, broken
    // into display lines of at most 79 characters by the marker.
    [[nodiscard]] bool wholeLine(std::string_view line, ErrMsg& err)
    {
        std::string w(line.substr(0, sigLen(line)));
        if (w.empty()) w.assign(1, ' ');
        const int m = static_cast<int>(w.size());
        if (m > kVerbalLineWidth) {
            int k = 0;
            for (;;) {
                int c = 0;
                for (int p = k + kVerbalLineWidth; p >= k + 50; --p) {
                    if (w[static_cast<std::size_t>(p - 1)] == ' ') {
                        c = p;
                        break;
                    }
                }
                if (c == 0) c = k + 49;   // no blank to break at: that character gives way
                w[static_cast<std::size_t>(c - 1)] = marker;
                if (m - c > kVerbalLineWidth) {
                    k = c;
                } else {
                    break;
                }
            }
        }
        lastWord = w;
        if (!storeWord(w, false, err)) return false;
        if (w.back() == ';') {
            endStatement();
            return true;
        }
        return storeMarker(err);
    }
};

}  // namespace

void zvcsca(std::string_view word, std::int32_t after, ErrMsg& err)
{
    tstlei(0, after, "E 1 110", err);
    if (!err.isError()) tsteqi(static_cast<std::int64_t>(sizeof(char)), 1, "E 1 130", err);
    if (!err.isError()) incpar(after + static_cast<std::int32_t>(word.size()), zvcm().mmcmch, "MMCMCH", err);
    if (err.isError()) {
        RoutineTrace{"ZVCSCA"}.trace();
        return;
    }
    Zvcm& s = zvcm();
    for (std::size_t j = 0; j < word.size(); ++j) s.cmch(after + 1 + static_cast<std::int32_t>(j)) = word[j];
}

void cmrfpc(std::int32_t i, std::int32_t k, std::string& text, ErrMsg& /*err*/)
{
    const Zvcm& s = zvcm();
    const std::int32_t from = s.start(i) + k - 1;
    const std::int32_t to = s.cmen(i);
    if (k < 1 || from > to) {
        assign(text, "");
        return;
    }
    std::string piece;
    piece.reserve(static_cast<std::size_t>(to - from + 1));
    for (std::int32_t p = from; p <= to; ++p) piece.push_back(s.cmch(p));
    assign(text, piece);
}

void cmrdf(int unit, const TemplateTable& templates, int counting, int& ok, ErrMsg& err)
{
    const bool storing = counting == 0;
    const int tab = zvbnf1("tab", err);
    const int ctrlZ = zvbnf1("ctrlz", err);
    std::string npch = blanks(1);
    std::int32_t npchLength = 0;
    if (!err.isError()) zvbnfc("npch", npch, npchLength, err);
    if (storing && !err.isError()) zvto(R"(\n --> Reading the Command file.)", err);
    if (kTrace.failed(err)) return;
    // The counting pass reads the file; the storing pass takes the lines
    // it read.
    if (!storing || !held().read) {
        IoStatus st;
        if (!readWhole(unit, st)) {
            zvto1(R"(\n  **STOP since error during read from unit number %i.)", " ", unit, err);
            if (!err.isError()) zvto1(R"(\n     (IOSTAT value is %i.)", " ", st.code, err);
            if (kTrace.failed(err)) return;
            kTrace.fail("E--READ ERROR", err);
            return;
        }
    }

    Zvcm& s = zvcm();
    s.ncm = 0;
    Pass pass(templates, storing);
    pass.marker = npch[0];
    std::int32_t lineNo = 0;
    bool ctrlZSeen = false;
    std::int32_t ctrlZPosition = 0;
    std::int32_t ctrlZLine = 0;
    const std::string tabSet(1, static_cast<char>(tab));

    for (const std::string& raw : held().lines) {
        std::string line = padded(raw, kCommandLineBuffer);
        const int length = static_cast<int>(sigLen(line));

        // Nothing but blank lines may follow a Control-Z accepted at the end
        // of an earlier line.
        if (ctrlZSeen && !isBlank(line)) {
            reportControlZ(ctrlZPosition, ctrlZLine, err);
            return;
        }
        ++lineNo;

        std::string cleaned = blanks(kCommandLineBuffer);
        int found = 0, position = 0;
        zvrmcc(std::string_view(line).substr(0, static_cast<std::size_t>(length)), tabSet, "", cleaned, found, position, err);
        if (kTrace.failed(err)) return;
        if (found != 0) {
            const int code = static_cast<unsigned char>(line[static_cast<std::size_t>(position - 1)]);
            if (code == ctrlZ && position == length) {
                ctrlZSeen = true;
                ctrlZPosition = position;
                ctrlZLine = lineNo;
            } else if (code == ctrlZ) {
                reportControlZ(position, lineNo, err);
                return;
            } else {
                reportControlCharacter(position, lineNo, code, err);
                return;
            }
        }

        if (storing) {
            zvto1("%t", std::string_view(cleaned).substr(0, static_cast<std::size_t>(length)), 0, err);
            if (kTrace.failed(err)) return;
        }

        int n = length;
        zvisex(cleaned, n);
        if (n == 0) continue;   // a comment from the first column

        if (storing && n > kMaxCommandLine) {
            const std::string_view kept = std::string_view(cleaned).substr(0, static_cast<std::size_t>(n));
            zvto(R"(\n \%\% This line of the Command file is too long.)", err);
            if (!err.isError()) zvto1(R"(\n  At most %i characters are allowed in each line.)", " ", kMaxCommandLine, err);
            if (!err.isError()) zvto1(R"(\n The line in question ends with \n  '%t'.)", kept.substr(kept.size() - 41), 0, err);
            if (kTrace.failed(err)) return;
            kTrace.fail("E-Line too long", err);
            return;
        }

        const std::string_view text = std::string_view(cleaned).substr(0, static_cast<std::size_t>(n));
        if (pass.verbal && !pass.skipping && pass.tpos > 3) {
            if (!pass.wholeLine(text, err)) {
                kTrace.trace();
                return;
            }
            continue;
        }

        int start = 1;
        for (;;) {
            int wfound = 0, first = 0, last = 0;
            zvgnw3(text, start, 1, "=;", 1, wfound, first, last, err);
            if (kTrace.failed(err)) return;
            if (wfound == 0) break;
            start = last + 1;
            if (!pass.word(text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)), err)) {
                kTrace.trace();
                return;
            }
        }
    }

    // End of file.
    if (pass.open) {
        if (!pass.listError("Last command not complete", pass.lastWord, err)) {
            kTrace.trace();
            return;
        }
    }
    ok = pass.ok;
    if (!storing) {
        if (s.mmcm < 1) {
            incpar(1, s.mmcm, "MMCM", err);
            kTrace.trace();
            return;
        }
        s.setCmst(1, pass.next - 1);
        return;
    }
    zvto(R"(\n (Finished reading the command file.))", err);
    if (!err.isError()) clseq(unit, "keep", err);
    if (err.isError()) kTrace.trace();
}

const std::string& commandFileBytes() { return held().bytes; }

bool commandFileRead() { return held().read; }

const std::vector<std::string>& commandFileLines() { return held().lines; }

namespace {

// The reader reads the Command file whole from the file the run opened,
// as a file on the disk that holds its text (a pipe, "-cmf <(...)", holds
// none there): anything else is refused before it is read.
[[nodiscard]] bool onTheDisk(int unit, ErrMsg& err)
{
    const std::string name(trimmedView(zvbas1().cmdfil));
    const RecordFile* f = unitFile(unit);
    struct stat st {};
    if (f == nullptr || f->descriptor() < 0 || ::fstat(f->descriptor(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    zvto1(R"(\n \%\% The Command file %t)", name, 0, err);
    if (!err.isError())
        zvto(R"(    is not a file that can be read again (it is a pipe, say). A run takes)"
             R"(\n    its Command file from a file on the disk.)"
             R"(\n    Write the statements to a file whose name ends in ".cmf", and give)"
             R"(\n    that file's name: the files a run names from its Command file (the)"
             R"(\n    Display file, the .exs, .inx and .e2k work files) go beside it.)",
             err);
    if (err.isError()) RoutineTrace{"PQRCMF"}.trace();
    else RoutineTrace{"PQRCMF"}.fail("E-Command file cannot be read again", err);
    return false;
}

}  // namespace

void pqrcmf(int unit, int counting, const Pqdebg& debg, ErrMsg& err)
{
    if (counting != 0 && !onTheDisk(unit, err)) return;
    const TemplateTable templates = buildTemplateTable(debg(kDebugOfferPathMethod) != 0);
    int ok = 1;
    cmrdf(unit, templates, counting, ok, err);
    if (err.isError()) {
        RoutineTrace{"PQRCMF"}.trace();
        return;
    }
    if (counting != 0 || ok != 0) return;

    zvto(R"(\n There is at least one error in your Command file.)", err);
    std::string logSetting = blanks(1);
    int logUnit = 0;
    if (!err.isError()) zvlog(logSetting, logUnit, err);
    if (!err.isError() && logSetting != "n") {
        zviefn(0, logUnit, "To see the error(s), look at the LOG file", err);
        if (!err.isError()) zvto(R"((Search for \%\% in this LOG file.))", err);
    }
    if (err.isError()) {
        RoutineTrace{"PQRCMF"}.trace();
        return;
    }
    RoutineTrace{"PQRCMF"}.fail("E-Error in command file input", err);
}

void readCommandFile(int unit, ErrMsg& err)
{
    if (!zvcm().allocated()) {
        zvalcm("p", 1, 1, err);
    } else if (zvcm().mmcm < 1) {
        zvalcm("d", 1, 1, err);
    }
    if (!err.isError()) pqrcmf(unit, 1, pqdebg(), err);
    if (!err.isError()) zvalcm("d", zvcm().ncm, zvcm().cmst(1), err);
    if (!err.isError()) pqrcmf(unit, 0, pqdebg(), err);
    if (err.isError()) RoutineTrace{"RDCMF"}.trace();
}

}  // namespace command
