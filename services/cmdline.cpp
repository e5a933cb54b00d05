/*
 * Splits the command line into words, stores what they say in the shared zvbas1 fields, and turns
 * those fields into the start-up options of the run. zvpcml comes first: it clears the key flags,
 * takes the words from left to right and stops at the first error. zvcbop then reads the flags,
 * applies the options they imply through the installed Command-file services, and asks for more on
 * the screen unless the command line has settled them. Its last steps are zvsbop, which passes
 * batch and brief on to the run state, and, in most cases, zvtlg for the log. Errors travel in
 * ErrMsg, and each step returns as soon as one is set.
 */
#include "services/cmdline.hpp"

#include <string>
#include <vector>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/fsys.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"
#include "services/textutil.hpp"
#include "services/wordreader.hpp"

namespace services {
namespace {

// File names are held blank-padded to this width, so a reader has to trim them before use.
constexpr std::size_t kNameWidth = 512;

// Every routine of the command line reports as the one routine the user knows.
constexpr RoutineTrace kZvpcml{"ZVPCML"};

// The name after a key or "=": enclosing double quotes removed, as typed.
std::string unquoted(std::string_view word, ErrMsg& err)
{
    std::string name = padded(word, kNameWidth);
    zvomq(name, err);
    return name;
}

// State of one pass over the command line. pos is 1-based and points at the next character to
// read, while line is indexed from 0, which is why the code subtracts 1 at each substr.
struct Parse {
    Zvbas1& b = zvbas1();
    bool silent = false;
    std::string_view line;
    int pos = 1;
};

// A derived log name ("%sti", "#sti", "%cmf", "#cmf") resolved from the file
// it names; false on failure (message set).
[[nodiscard]] bool resolveDerivedLog(Parse& p, ErrMsg& err)
{
    const std::string head = lowerAscii(std::string_view(p.b.logfil).substr(0, 4));
    const bool fromSti = head == "%sti" || head == "#sti";
    const bool fromCmf = head == "%cmf" || head == "#cmf";
    // An ordinary log name is already final and stays as typed.
    if (!fromSti && !fromCmf) return true;
    // The base name is read from a field that an earlier word filled, so the key it refers to must
    // stand to the left of the log key.
    const bool seen = fromSti ? p.b.sticml : p.b.cmfcml;
    if (!seen) {
        const std::string key = fromSti ? "-sti" : "-cmf";
        zvto2(R"(\n \%\% "-log %t" can only appear after ")" + key + R"(" part of )", "%t",
              trimmedView(p.b.logfil), "the command line.", 0, 0, err);
        if (kZvpcml.failed(err)) return false;
        return kZvpcml.failFalse(fromSti ? R"(E-Need "-sti" first)" : R"(E-Need "-cmf" first)", err);
    }
    const std::string& base = fromSti ? p.b.stifil : p.b.cmdfil;
    std::string suffix = ".log";
    // With "%" the suffix stays ".log". With "#" whatever follows the four characters becomes the
    // suffix, so "#sti_a.log" gives "_a.log".
    if (head[0] == '#') {
        suffix = std::string(trimmedView(std::string_view(p.b.logfil).substr(4)));
        if (suffix.size() > 508) suffix.resize(508);
    }
    std::string derived = blanks(kNameWidth);
    zvcfe(trimmedView(base), suffix, derived, err);
    if (kZvpcml.failed(err)) return false;
    p.b.logfil = derived;
    return true;
}

// Reads the name that follows a key, checks the key against those already seen, and only then
// stores it. The flags are set after the checks, so a rejected key leaves them as they were.
[[nodiscard]] bool keyWithName(Parse& p, std::string key, std::string_view typedKey, ErrMsg& err)
{
    // "-los" is "-lon" plus the silent flag. From here on both share loncml, so using one after
    // the other counts as a repeat.
    if (key == "-los") {
        p.silent = true;
        key = "-lon";
    }
    int found = 0, first = 0, last = 0;
    zvgnw3(p.line, p.pos, 0, " ", 1, found, first, last, err);
    if (kZvpcml.failed(err)) return false;
    if (found == 0) {
        zvto2(R"(\n \%\% Expected a file name to follow '%t' %s.)", R"(\x)", typedKey, "on the command line", 0, 0, err);
        if (kZvpcml.failed(err)) return false;
        return kZvpcml.failFalse("E-File name missing on command line", err);
    }
    // first and last are 1-based and inclusive: with 6 and 12 the name is substr(5, 7) and the
    // next search starts at 13.
    p.pos = last + 1;
    const std::string name = unquoted(p.line.substr(static_cast<std::size_t>(first - 1),
                                                    static_cast<std::size_t>(last - first + 1)), err);
    if (kZvpcml.failed(err)) return false;

    const auto repeated = [&]() {
        zvto1(R"(\n \%\% "-%t" appears twice on the command line.)", key.substr(1), 0, err);
        if (kZvpcml.failed(err)) return false;
        return kZvpcml.failFalse("E-Repeated key on command line", err);
    };
    const auto both = [&](std::string_view text, std::string_view message) {
        zvto(text, err);
        if (kZvpcml.failed(err)) return false;
        return kZvpcml.failFalse(message, err);
    };

    if (key == "-sti") {
        if (p.b.sticml) return repeated();
        if (p.b.cmfcml)
            return both(R"(\n \%\% Both "-sti" and "-cmf" appear on the command line.)", "E-sti and cmf both on command line");
        p.b.sticml = true;
        p.b.stifil = name;
        return true;
    }
    if (key == "-cmf") {
        if (p.b.cmfcml) return repeated();
        if (p.b.sticml)
            return both(R"(\n \%\% Both "-sti" and "-cmf" appear on the command line.)", "E-sti and cmf both on command line");
        // Nothing is stored for this key yet: parseWords reads the same word again and sets cmfcml
        // and cmdfil itself.
        return true;
    }
    // "-log" and "-lon"
    if (key == "-log") {
        if (p.b.logcml) return repeated();
        if (p.b.loncml)
            return both(R"(\n \%\% Both "-log" and "-lon" appear on the command line.)", "E-log and lon both on command line");
        p.b.logcml = true;
    } else {
        if (p.b.logcml)
            return both(R"(\n \%\% Both "-log" and "-lon" appear on the command line.)", "E-log and lon both on command line");
        if (p.b.loncml) return repeated();
        p.b.loncml = true;
    }
    // Stored before it is resolved, because resolveDerivedLog reads the typed name from this field
    // and writes the derived one back to it.
    p.b.logfil = name;
    return resolveDerivedLog(p, err);
}

// Stores the name after "=" of an input or output word. The caller has already matched the "-in="
// or "-out=" prefix, so the search for "=" always succeeds.
[[nodiscard]] bool inOutWord(Parse& p, std::string_view typed, bool input, ErrMsg& err)
{
    const std::size_t eq = typed.find('=');
    const std::string name = unquoted(typed.substr(eq + 1), err);
    if (kZvpcml.failed(err)) return false;
    std::int32_t& count = input ? p.b.pgnuminfiles : p.b.pgnumoutfiles;
    const std::int32_t most = input ? p.b.pgmaxallowedinfiles : p.b.pgmaxallowedoutfiles;
    // Counted before the limit is tested: with a limit of 2 the third word raises the count to 3,
    // is not stored, and ends the parse with an error.
    ++count;
    if (count <= most) {
        (input ? p.b.pginfiles : p.b.pgoutfiles).push_back(name);
        return true;
    }
    zvto1(R"( \%\% Found %t on the Command line)", typed, 0, err);
    if (kZvpcml.failed(err)) return false;
    const std::string kind = input ? "-in=" : "-out=";
    // A limit of zero means that the program takes no such names at all, and this gets a message
    // of its own.
    return kZvpcml.failFalse(most == 0 ? "E-No " + kind + "<filename> allowed on the Command line here"
                          : "E-Too many " + kind + "<filename> on the Command line",
                err);
}

// Takes a word that is no known key. The list gets the word without its quotes, while the messages
// show it as it was typed.
[[nodiscard]] bool otherWord(Parse& p, std::string_view typed, ErrMsg& err)
{
    const std::string word = unquoted(typed, err);
    if (kZvpcml.failed(err)) return false;
    ++p.b.pgnumotherwordscommandline;
    if (p.b.pgnumotherwordscommandline <= p.b.pgmaxotherwordscommandline) {
        p.b.pgotherwordscommandline.push_back(word);
        return true;
    }
    if (p.b.pgmaxotherwordscommandline == 0) {
        zvto1(R"( \%\% Found unexpected word %t on the Command line.)", typed, 0, err);
        if (kZvpcml.failed(err)) return false;
        return kZvpcml.failFalse("E-No extra words allowed on the Command line", err);
    }
    zvto1(R"( \%\% Found %t on the Command line)", typed, 0, err);
    if (kZvpcml.failed(err)) return false;
    return kZvpcml.failFalse("E-Too many extra words on the Command line", err);
}

}  // namespace

namespace {
void parseWords(Parse& p, std::string_view programKind, ErrMsg& err);
}  // namespace

void zvpcml(std::string_view programKind, ErrMsg& err)
{
    Parse p;
    parseWords(p, programKind, err);
    // The silent flag is set on every way out, a failed parse included: the
    // stop that follows reads it.
    zvssil(p.silent ? 1 : 0);
}

namespace {
void parseWords(Parse& p, std::string_view programKind, ErrMsg& err)
{
    Zvbas1& b = p.b;
    // The tests for repeated and conflicting keys rest on these flags, so they must be false
    // before the first word is read.
    b.logcml = b.loncml = b.sticml = b.cmfcml = false;
    b.cmdfil = blanks(kNameWidth);
    b.stifil = blanks(kNameWidth);
    b.logfil = blanks(kNameWidth);
    std::string commandLine = blanks(1024);
    zvcml(commandLine, err);
    if (kZvpcml.failed(err)) return;
    b.zvcommandline = padded(commandLine, 2048);
    // The full line has been stored by now, so a program that handles its own words still finds
    // it, with the key flags false and the names blank.
    if (b.donozvparsecommandline) return;

    // This is a view into the stored field, not a copy: zvcommandline must not be assigned again
    // while the words are being read.
    p.line = std::string_view(b.zvcommandline).substr(0, 1024);
    // The line itself does not change in the loop, so this test only catches an entirely blank
    // one. After the last word the loop ends at the break below.
    while (!isBlank(p.line)) {
        int found = 0, first = 0, last = 0;
        zvgnw3(p.line, p.pos, 0, " ", 1, found, first, last, err);
        if (kZvpcml.failed(err)) return;
        if (found == 0) {
            // The word reader gives up at a quote without its partner (and
            // has shown where): the rest of the line is not silently dropped.
            if (p.pos <= static_cast<int>(p.line.size()) &&
                !isBlank(p.line.substr(static_cast<std::size_t>(std::max(p.pos, 1) - 1)))) {
                kZvpcml.fail("E-No matching quote on command line", err);
                return;
            }
            break;
        }
        std::string_view typed = p.line.substr(static_cast<std::size_t>(first - 1),
                                               static_cast<std::size_t>(last - first + 1));
        p.pos = last + 1;

        // -in="a name with blanks": the word runs to the closing quote.
        const std::size_t eqQuote = typed.find("=\"");
        // For -in="a b" the word found may be just -in="a, with first 1 and last 6. The "=" is at
        // index 3, so the search for the closing quote starts at 5 and finds it at 8. The word
        // then becomes the nine characters from index 0, and reading goes on at position 10.
        if (typed.starts_with("-") && eqQuote != std::string_view::npos &&
            typed.find('"', eqQuote + 2) == std::string_view::npos) {
            const std::size_t close = p.line.find('"', static_cast<std::size_t>(first - 1) + eqQuote + 2);
            if (close == std::string_view::npos || close < static_cast<std::size_t>(last)) {
                zvto2(R"(\n \%\% Processing command line. Did %t " after %t.)", R"(\x)", "not find matching", typed, 0, 0, err);
                if (kZvpcml.failed(err)) return;
                kZvpcml.fail("E-Did not find matching \" after " + std::string(typed), err);
                return;
            }
            typed = p.line.substr(static_cast<std::size_t>(first - 1), close - static_cast<std::size_t>(first - 1) + 1);
            p.pos = static_cast<int>(close) + 2;
        }

        // An argument holding a blank comes whole between double quotes: an
        // input or output name with a blank ("-in=my data.har") is still
        // one, under the rules of such names.
        if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"') {
            // Only input and output words are unwrapped. Any other quoted word keeps its quotes in
            // the comparisons below, so "-log" typed between quotes is taken as an ordinary word
            // and not as a key.
            const std::string_view inner = typed.substr(1, typed.size() - 2);
            const std::string innerLower = lowerAscii(inner);
            if (innerLower.starts_with("-in=") || innerLower.starts_with("-out=")) {
                if (!inOutWord(p, inner, innerLower.starts_with("-in="), err)) return;
                continue;
            }
        }
        // Keys are compared in lower case, but the typed form is passed on, so file names keep
        // their case.
        const std::string lower = lowerAscii(typed);
        bool ok = true;
        if (lower == "-log" || lower == "-lon" || lower == "-los" || lower == "-sti") {
            ok = keyWithName(p, lower, typed, err);
        } else if (lower == "-cmf") {
            const std::string kind(trimmedView(programKind));
            // The program kind matters only while neither key has been seen. Otherwise keyWithName
            // reports the repeat or the conflict, which tells the user more.
            if (!b.cmfcml && !b.sticml && kind != "HESKET" && kind != "PLORIS" && kind != "PQPROG") {
                zvto1(R"(\n \%\% "-cmf" cannot appear on the command line %s.)", "with this program", 0, err);
                if (kZvpcml.failed(err)) return;
                kZvpcml.fail(R"(E-"-cmf" not allowed here on command line)", err);
                return;
            }
            // Kept because keyWithName moves the position past the name, and that name is read
            // once more below.
            const int before = p.pos;
            ok = keyWithName(p, lower, typed, err);
            if (ok) {
                int found2 = 0, f2 = 0, l2 = 0;
                ErrMsg quiet;
                zvgnw3(p.line, before, 0, " ", 1, found2, f2, l2, quiet);
                // Set only after keyWithName has succeeded. Set any earlier, its own test would
                // report the first "-cmf" as a repeat.
                b.cmfcml = true;
                b.cmdfil = unquoted(p.line.substr(static_cast<std::size_t>(f2 - 1), static_cast<std::size_t>(l2 - f2 + 1)), err);
            }
        } else if (lower.starts_with("-in=")) {
            ok = inOutWord(p, typed, true, err);
        } else if (lower.starts_with("-out=")) {
            ok = inOutWord(p, typed, false, err);
        } else {
            ok = otherWord(p, typed, err);
        }
        if (!ok) return;
    }

    // Reached only when every word was accepted. The log state must be "b" at this point; any
    // other letter is an internal error, not a mistake of the user.
    if (p.silent) {
        std::string letter = blanks(1);
        int unit = 0;
        zvlog(letter, unit, err);
        if (kZvpcml.failed(err)) return;
        if (letter != "b") {
            kZvpcml.internal("E-Unexpected TLOGCH", err);
            return;
        }
        zvslog(1, unit, "l", err);
        if (kZvpcml.failed(err)) return;
    }
}
}  // namespace

void zvcbop(std::string_view identity, int commandLineMode, int stopAfterCommandLine, ErrMsg& err)
{
    constexpr RoutineTrace kZvcbop{"ZVCBOP"};
    // The options, their screen and the answer reader belong to the
    // Command-file subsystem.
    const CommandFileServices& svc = commandFileServices();
    // All three services are called further down, so a missing one is reported before anything has
    // been shown or changed.
    if (!svc.zvpbop || !svc.zvdbop || !svc.zvincs) {
        kZvcbop.internal("E-Command-file services not installed", err);
        return;
    }
    const Zvbas1& b = zvbas1();
    int batch = 0;
    int brief = 0;
    std::string mode = "n";
    int storing = 0;
    int log = 0;
    int report = 0;
    int keepTempLog = 0;
    int tempLogInUse = 1;
    std::string description = blanks(70);

    const bool logKey = b.logcml || b.loncml;
    // The choices the command line implies, applied in this order before
    // anything is shown.
    std::vector<std::string> automatic;
    bool fromCommandLine = false;
    // With mode 0 the keys have no effect here, and the choice is left entirely to the screen.
    if (commandLineMode != 0 && (b.sticml || b.cmfcml || logKey)) {
        zvto(R"(\n (Processing command line options.)\n)", err);
        if (kZvcbop.failed(err)) return;
        // "-cmf" implies batch only and adds no option code, whereas "-sti" does both. When a log
        // key is present, its code is applied before "sti".
        if (b.sticml || b.cmfcml) batch = 1;
        if (logKey) automatic.push_back("log");
        if (b.sticml) automatic.push_back("sti");
        fromCommandLine = true;
    }

    // Runs one option through the service on the shared local settings and shows its description.
    // It adds no trace of its own, so the callers do that when it returns false.
    const auto apply = [&](std::string_view sign, std::string_view code) {
        svc.zvpbop(sign, code, batch, brief, mode, storing, log, description, identity, tempLogInUse, report,
                   keepTempLog, err);
        if (err.isError()) return false;
        zvto1(R"(%t\n)", description, 0, err);
        return !err.isError();
    };
    const auto showScreen = [&]() {
        svc.zvdbop("VARNOCK", "top", batch, brief, mode, storing, log, err);
        if (!err.isError()) svc.zvdbop(" ", "bot", batch, brief, mode, storing, log, err);
        return !err.isError();
    };

    for (const std::string& code : automatic) {
        if (!apply("+", code)) { kZvcbop.trace(); return; }
    }
    // True only if the command line implied something and the caller wants to stop there; the
    // screen and the prompt are then skipped altogether.
    bool finished = fromCommandLine && stopAfterCommandLine != 0;
    bool show = true;
    while (!finished) {
        if (show && !showScreen()) { kZvcbop.trace(); return; }
        // The screen is drawn before the first prompt and again after "/", but not after each
        // answer.
        show = false;
        zvto("Your selection >", err);
        if (kZvcbop.failed(err)) return;
        std::string answer = blanks(70);
        svc.zvincs(answer, err);
        if (kZvcbop.failed(err)) return;
        answer = lowerAscii(answer);
        // A blank answer leaves by break, so finished stays false, and the log step at the end
        // relies on that.
        if (isBlank(answer)) break;
        if (answer[0] == '/') {
            show = true;
            continue;
        }
        if (answer[0] == '?') {
            std::string option = blanks(3);
            zvhop(std::string_view(answer).substr(1), 3, option, err);
            if (kZvcbop.failed(err)) return;
            continue;
        }
        // A leading "-" switches an option off: "-abc" gives sign "-" and code "abc", while "abc"
        // gives "+" and the same code. Only three characters are used.
        const bool off = answer[0] == '-';
        if (!apply(off ? "-" : "+", std::string_view(answer).substr(off ? 1 : 0, 3))) {
            kZvcbop.trace();
            return;
        }
    }

    zvsbop(batch, brief, err);
    if (kZvcbop.failed(err)) return;
    // The log step is left out in one case only: the command line settled the options and named no
    // log. Choices made on the screen always reach it.
    if (!(finished && !logKey)) {
        zvtlg(tempLogInUse, keepTempLog, err);
        if (err.isError()) kZvcbop.trace();
    }
}

void zvsbop(int batch, int brief, ErrMsg& err)
{
    constexpr RoutineTrace kZvsbop{"ZVSBOP"};
    // Zero means not chosen, and the run state then keeps what it had; neither option is switched
    // back here.
    if (batch != 0) zvsrec(0);
    if (brief != 0) zvsfpr(0);
    pqdebg() = Pqdebg{};
    int on = 0;
    int unit = 0;
    zvrpt(on, unit, err);
    if (kZvsbop.failed(err)) return;
    if (on != 0) {
        // The text is made 70 characters wide beforehand, and the line written starts at its 19th
        // character.
        std::string release = blanks(70);
        relinf(release, err);
        zvtog("f", unit, "Release = %t", R"(\x)", R"(\x)", release.substr(18), " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kZvsbop.failed(err)) return;
    }
    std::string letter = blanks(1);
    int stiUnit = 0;
    zvsti(letter, stiUnit, err);
    if (kZvsbop.failed(err)) return;
    // Only the letters "u" and "a" have a file to show; with any other letter nothing is written.
    if (letter == "u") zvfnrp("STI file", stiUnit, err);
    else if (letter == "a") zvfnrp("ASI file", stiUnit, err);
    if (err.isError()) kZvsbop.trace();
}

}  // namespace services
