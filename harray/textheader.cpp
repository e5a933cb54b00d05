/*
 * Reads and writes the statement that tells how much data follows in a text file, and the comment
 * lines around it. txhmdf takes a statement word by word: Words cuts the words, and an Expect
 * state that outlives the line says what must come next. txphmd works out the effective shape of
 * an array, then either has txhmdf read the statement and compares the sizes, or writes the
 * statement itself. Writer and reader share rules such as the doubled "!", so a change to one side
 * must be matched in the other. txsmhd describes one matrix of a larger array.
 */
#include "harray/textheader.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "harray/checkedread.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"

namespace harray {
namespace {

using services::RoutineTrace;

// Lines are read into a buffer of this width; text outside a comment may
// not pass kTextColumns.
constexpr std::size_t kLineWidth = 512;
constexpr std::size_t kTextColumns = 500;

// A tab parts words just as a space does, though txhmdf also counts it among the control
// characters it warns about.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// An empty word is not a number, and a sign or a decimal point makes the answer false as well.
[[nodiscard]] bool allDigits(std::string_view w)
{
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A size or a length: digits only, and within what a size word holds.
[[nodiscard]] bool unsignedValue(std::string_view w, std::int32_t& value)
{
    // The digits are tested first because from_chars would accept a leading minus. It then refuses
    // what a 32-bit integer cannot hold, such as 2147483648.
    if (!allDigits(w)) return false;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), value);
    return r.ec == std::errc{} && r.ptr == w.data() + w.size();
}

// Compares whole words without regard to case. The size test comes first because the comparison
// ignores blanks at the ends.
[[nodiscard]] bool keyword(std::string_view w, std::string_view k)
{
    return w.size() == k.size() && services::equalTrimmedNoCase(w, k);
}

// The words of one line of a statement.  ";" and "," are words of their
// own; "(" (and after the coefficient name ")") too when asked.
class Words {
public:
    // Keeps a reference to the text, which must outlive this object and stay unchanged while words
    // are taken. txhmdf makes a new one for each line.
    explicit Words(const std::string& text) : s_(text) {}
    // Gives the next word as the half-open range b to e, or false at the end of the line. The
    // flags are given anew for each call, so the meaning of brackets can change in mid-line. "7;"
    // gives "7" and then ";", while "a(b" is one word unless "(" separates.
    [[nodiscard]] bool next(bool openSeparates, bool closeSeparates, std::size_t& b, std::size_t& e)
    {
        while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
        if (pos_ >= s_.size()) return false;
        auto single = [&](char c) {
            return c == ';' || c == ',' || (openSeparates && c == '(') || (closeSeparates && c == ')');
        };
        b = pos_;
        if (single(s_[pos_])) {
            e = ++pos_;
            return true;
        }
        while (pos_ < s_.size() && !isBlank(s_[pos_]) && !single(s_[pos_])) ++pos_;
        e = pos_;
        return true;
    }
    // Lets the caller skip past quoted or bracketed text, which may itself hold blanks, commas and
    // semicolons.
    void resumeAt(std::size_t p) { pos_ = p; }

private:
    const std::string& s_;
    std::size_t pos_ = 0;
};

// A character that a spreadsheet's statement may write after its sizes
// as the separator of its values.
bool separatorCharacter(char c) { return c != ' ' && c != '\t' && !numberCharacter(c); }

// Sizes each followed directly by one separator character, as a
// spreadsheet's statement writes them ("7|5|"): the sizes and the
// separator.  False for any other word.
bool separatedSizes(std::string_view w, std::vector<std::int32_t>& sizes, char& separator)
{
    // For "7|5|" the last character makes "|" the separator; the first piece gives 7, the second
    // 5, and b reaches the end. "7|5" fails because it ends in a digit, and "|7|" because its
    // first piece is empty. After a failure the sizes may be partly filled, so they count only
    // when the result is true.
    sizes.clear();
    if (w.size() < 2 || !separatorCharacter(w.back())) return false;
    separator = w.back();
    std::size_t b = 0;
    while (b < w.size()) {
        const std::size_t e = w.find(separator, b);
        std::int32_t n = 0;
        if (e == std::string_view::npos || !unsignedValue(w.substr(b, e - b), n)) return false;
        sizes.push_back(n);
        b = e + 1;
    }
    return true;
}

// What the next word of the statement must be. Item is the free state, in which keywords, sizes
// and ";" may come; the others are entered after a keyword that needs something to follow it, and
// lead back to Item.
enum class Expect { Item, HeaderText, LongText, Length, LengthValue, CoefName };

// Prints the accepted formats and then the problem. Type 'c' leaves out the numeric format and 'r'
// or 'i' the character one; a blank type, when none is known yet, shows both.
void printHelp(char helpType, std::string_view problem, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TXHMDF"};
    if (helpType != 'c') {
        services::zvto2(" For real or integer data, the expected format is",
                        R"(\n   <sizes>  <type>  <order>  <header>  <longname> ; \n %s)",
                        " where <sizes> is a list of 1 to 7 positive integers,", " ", 0, 0, err);
        if (kTrace.failed(err)) return;
        services::zvto2("        <type> is either 'real' or 'integer', and", R"(\n        <order> is either 'row_order', %s)",
                        "'col_order' or 'spreadsheet'.", " ", 0, 0, err);
        if (kTrace.failed(err)) return;
    }
    if (helpType != 'r' && helpType != 'i') {
        services::zvto2(" For character string data, the expected format is",
                        R"(\n   <n1>  strings length <n2>  <header> <longname> ; \n %s %s)",
                        "      where <n1> and <n2> are positive integers specifying", "respectively", 0, 0, err);
        if (kTrace.failed(err)) return;
        if (!kTrace.print("     the number of strings and the length of each string.", err)) return;
    }
    services::zvto2("  <header> and <longname> are optional.", R"(\n They take the form HEADER "...." and %s.)",
                    R"(LONGNAME "....." respectively)", " ", 0, 0, err);
    if (kTrace.failed(err)) return;
    if (!kTrace.print(" In all cases a semicolon ';' is required at the end.", err)) return;
    if (!kTrace.print(" The documentation has syntax details and examples.", err)) return;
    manref::manreftt("zkd4.6", "See chapter 6 of VARNOCK document ZKD-4.", err);
    if (kTrace.failed(err)) return;
    services::zvto2(R"(\n  When reading "amount of data" information from a )", R"(text file,\n  %t.)", problem, " ", 0,
                    0, err);
    if (kTrace.failed(err)) return;
}

}  // namespace

// The characters a number may hold, with E and D in either case for exponents. None of them can
// serve as a separator, since it could not be told from the value beside it.
bool numberCharacter(char c)
{
    return (c >= '0' && c <= '9') || std::string_view(".+-EeDd").find(c) != std::string_view::npos;
}

std::string separatorAfterSizes(char separator)
{
    // A semicolon here would end the statement, and a tab is a blank to the reader, so both are
    // written as a space.
    if (separator == '\t' || separator == ';') return " ";
    // A single "!" would start a comment. Sizes 7 and 5 are written "7!!5!!", which the reader
    // turns back into "7!5!".
    if (separator == '!') return "!!";
    return std::string(1, separator);
}

// There are three outcomes besides an error in err. first = 1 means that the file ended before any
// word of a statement; ok = 0 means that a statement was found but not accepted, in recovery mode;
// otherwise the fields hold the statement. With checkType set, type must come in as the expected
// type and not be empty.
void txhmdf(int unit, std::int32_t checkType, HowMuchData& hmd, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TXHMDF"};
    if (unit == 0) return kTrace.internal("E-Unexpected ACTUN", err);
    hmd.sizes = kOnes7;
    hmd.nsizes = 0;
    hmd.first = 1;
    hmd.ok = 1;
    // The three names are blanked but keep their lengths, because those lengths are the widths the
    // caller allows; a longer quoted text is refused below.
    std::fill(hmd.header.begin(), hmd.header.end(), ' ');
    std::fill(hmd.longName.begin(), hmd.longName.end(), ' ');
    std::fill(hmd.coefficient.begin(), hmd.coefficient.end(), ' ');
    hmd.haveHeader = 0;
    hmd.haveLong = 0;
    hmd.haveCoef = 0;
    hmd.separator = ' ';
    // Kept apart because type is also an output and may be overwritten.
    const std::string expected = hmd.type;
    std::vector<std::int32_t> separated;

    bool typeGiven = false;
    char typeFound = ' ';
    bool orderGiven = false;
    bool afterItem = false;   // a type, order, header or long name was given
    // Tells that the keyword was seen; haveCoef tells that its name was read as well. A statement
    // that ends between the two is refused.
    bool coefKeyword = false;
    Expect expect = Expect::Item;
    std::string raw;
    std::string line;   // the line without its comment

    // The failure exit: the line, the codes of a statement not read, and the
    // end of the run unless recovery mode lets the caller decide.
    auto failureExit = [&]() {
        services::zvto1(R"(Line: %t \n)", services::padded(raw, kLineWidth), 0, err);
        if (kTrace.failed(err)) return;
        hmd.ok = 0;
        if (checkType == 0) hmd.type = "x";
        hmd.order = "xxx";
        int recovery = 0;
        // In recovery mode the return leaves ok = 0 without raising an error, so the caller has to
        // look at ok.
        services::zvrec(recovery, err);
        if (kTrace.failed(err)) return;
        if (recovery != 0) return;
        kTrace.fail("E-Unexpected input in non-recovery mode", err);
    };
    auto problem = [&](std::string_view text) {
        // The help is for the expected type when there is one, otherwise for the type found so
        // far, which may still be blank.
        const char helpType = checkType != 0 ? expected[0] : typeFound;
        printHelp(helpType, text, err);
        if (err.isError()) return kTrace.trace();
        failureExit();
    };
    // The type found against the one expected; false (after the failure exit)
    // when they differ or the comparison failed.
    auto typeAgrees = [&](char found) {
        // With no type to check against, the one found is simply recorded and accepted.
        if (checkType == 0) {
            hmd.type = std::string(1, found);
            return true;
        }
        std::int32_t same = 0;
        // The comparison has its own message, which is copied over on an error only, so a warning
        // already held in err is not disturbed by it.
        services::ErrMsg e;
        zvcdt(expected, std::string(1, found), same, e);
        if (e.isError()) {
            err = e;
            kTrace.trace();
            return false;
        }
        if (same == 0) {
            failureExit();
            return false;
        }
        return true;
    };

    services::RecordFile* file = services::unitFile(unit);
    for (;;) {
        services::IoStatus st;
        if (file == nullptr || !file->readLine(raw, st)) {
            const bool eof = file != nullptr && st.endOfFile();
            // The end of the file before any word is the normal sign that there are no more
            // arrays. Once a word has been read, the same end is a failure.
            if (eof && hmd.first == 1) return;
            // Nothing was read, so the failure exit must not show the previous line as the faulty
            // one.
            raw.clear();
            services::zvto1(eof ? R"(\n  End of file reached unexpectedly while reading %s)"
                                : R"(\n  There was an error reading %s)",
                            "data from a text file.", 0, err);
            if (kTrace.failed(err)) return;
            return failureExit();
        }
        if (raw.size() > kLineWidth) raw.resize(kLineWidth);
        // Cut the comment; "!!" is one "!" of the text.
        line.clear();
        // The last column in use outside the comment, counted in the line as read. A doubled "!"
        // therefore counts as two columns though it adds one character to the text.
        std::size_t lastColumn = 0;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '!') {
                if (i + 1 < raw.size() && raw[i + 1] == '!') {
                    line += '!';
                    lastColumn = ++i + 1;
                    continue;
                }
                break;
            }
            line += raw[i];
            if (raw[i] != ' ') lastColumn = i + 1;
        }
        // Counts characters outside the comment alone. This gives a warning and reading goes on,
        // since the words may still make sense.
        const auto controls = std::count_if(line.begin(), line.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 32 || u == 127;
        });
        if (controls > 0) {
            services::zvto2(R"(\n ?? The "how much data" line contains %i control characters.)",
                            R"(\n %t Is this really a text file (or perhaps a binary file)?\n)", "%%WARNING.", " ",
                            static_cast<std::int32_t>(controls), 0, err);
            if (kTrace.failed(err)) return;
            services::zvwrnAdd();
            err.set("W-Is this really a text file?");
        }
        // The line may be wider than this in its comment, but text past the limit is refused
        // rather than read in part.
        if (lastColumn > kTextColumns) {
            services::zvto1(R"(\n %s)", raw, 0, err);
            if (kTrace.failed(err)) return;
            services::zvto2(R"(\n \%\% Unable to read the file since the \n%s)",
                            R"(\n  Please modify the file to break this line %s)",
                            " above line from the file has more than 500 characters.", "into shorter lines.", 0, 0,
                            err);
            if (kTrace.failed(err)) return;
            return failureExit();
        }
        // A "!" in the first column makes the whole line a comment, even when it is doubled.
        if (!raw.empty() && raw[0] == '!') continue;

        // expect and the flags are declared outside the line loop, so a statement can run over
        // several lines and break off between a keyword and what belongs to it.
        Words words(line);
        std::size_t b = 0;
        std::size_t e = 0;
        // Brackets become words once the coefficient name is awaited, so that the name stops at
        // "("; before that they are part of the word.
        while (words.next(expect == Expect::CoefName || hmd.haveCoef != 0, hmd.haveCoef != 0, b, e)) {
            // From here on a statement has begun, even if this word is just a comma, and the end
            // of the file becomes an error.
            hmd.first = 0;
            const std::string_view w(line.data() + b, e - b);
            // Commas are optional and are skipped in every state.
            if (w == ",") continue;
            if (expect == Expect::HeaderText || expect == Expect::LongText) {
                if (w[0] != '"') return problem(R"(was expecting ")");
                // The closing quote is sought in the line and not in the word, because a blank in
                // the text ends the word early. It must be on the same line; an empty text is
                // refused.
                const std::size_t close = line.find('"', b + 1);
                if (close == std::string::npos) return problem(R"(was expecting closing ")");
                if (close == b + 1) return problem(R"(did not expect two adjacent ")");
                const std::string_view text(line.data() + b + 1, close - b - 1);
                std::string& field = expect == Expect::HeaderText ? hmd.header : hmd.longName;
                if (text.size() > field.size())
                    return problem(expect == Expect::HeaderText ? "found header name with more than 4 characters"
                                                                 : "found a long name with more than 70 characters");
                services::assign(field, text);
                (expect == Expect::HeaderText ? hmd.haveHeader : hmd.haveLong) = 1;
                expect = Expect::Item;
                // Without this the rest of the quoted text would be read as words of the
                // statement.
                words.resumeAt(close + 1);
                continue;
            }
            if (expect == Expect::Length) {
                if (!keyword(w, "length")) return problem("expecting 'length'");
                expect = Expect::LengthValue;
                continue;
            }
            if (expect == Expect::LengthValue) {
                std::int32_t n = 0;
                if (!unsignedValue(w, n)) return problem("expecting integer to indicate length of each string");
                // The length of the strings becomes the second size: "12 strings length 8" ends
                // with sizes 12 and 8 and nsizes = 2.
                hmd.sizes[1] = n;
                hmd.nsizes = 2;
                expect = Expect::Item;
                continue;
            }
            // Tested before the coefficient name, so that ";" cannot be taken for that name. What
            // follows it on the line is not read.
            if (w == ";") {
                // A statement without a type means real data, and this default must agree with the
                // expected type like a written one.
                if (!typeGiven) {
                    if (!typeAgrees('r')) return;
                    typeFound = 'r';
                }
                if (!orderGiven) hmd.order = "row";
                if (hmd.nsizes == 0) return problem("no sizes were specified");
                if (typeFound == 'i' && hmd.nsizes > 2)
                    return problem("more than 2 sizes were specified for integer data");
                if (coefKeyword && hmd.haveCoef == 0) return problem("no coefficient name was specified");
                return;
            }
            if (expect == Expect::CoefName) {
                services::assign(hmd.coefficient, w);
                hmd.haveCoef = 1;
                expect = Expect::Item;
                continue;
            }
            if (keyword(w, "strings") || keyword(w, "string")) {
                if (typeGiven) return problem("Type already specified in character case");
                if (!typeAgrees('c')) return;
                typeGiven = true;
                typeFound = 'c';
                afterItem = true;
                // The number of strings must come before this word, and just one size may do so,
                // because the second place is filled by the length.
                if (hmd.nsizes == 0) return problem("no sizes were specified");
                if (hmd.nsizes > 1) return problem("more than one size was given before the word 'strings'");
                expect = Expect::Length;
                continue;
            }
            if (allDigits(w)) {
                std::int32_t n = 0;
                // Sizes have to stand together at the front, so a number after a type, order or
                // name is refused.
                if (afterItem) return problem("found an integer after one of order, type etc was specified");
                if (hmd.nsizes == 7) return problem("found more than 7 sizes");
                // The word is all digits, so this fails when the number is too large, as with
                // 3000000000.
                if (!unsignedValue(w, n)) return problem("encoutered unexpected word '" + std::string(w) + "'");
                hmd.sizes[static_cast<std::size_t>(hmd.nsizes++)] = n;
                continue;
            }
            char separator = ' ';
            // Sizes may come joined, as in "7|5|", or as separate words "7|" and "5|", but one
            // statement must keep to one separator. The coefficient keyword turns this form off,
            // since its name might look the same.
            if (hmd.haveCoef == 0 && !coefKeyword && separatedSizes(w, separated, separator) &&
                (hmd.separator == ' ' || hmd.separator == separator)) {
                if (afterItem) return problem("found an integer after one of order, type etc was specified");
                for (const std::int32_t n : separated) {
                    if (hmd.nsizes == 7) return problem("found more than 7 sizes");
                    hmd.sizes[static_cast<std::size_t>(hmd.nsizes++)] = n;
                }
                hmd.separator = separator;
                continue;
            }
            if (keyword(w, "real") || keyword(w, "integer")) {
                if (typeGiven) return problem("type was specified twice");
                const char t = keyword(w, "real") ? 'r' : 'i';
                if (!typeAgrees(t)) return;
                typeGiven = true;
                typeFound = t;
                afterItem = true;
                continue;
            }
            if (keyword(w, "col_order") || keyword(w, "row_order") || keyword(w, "spreadsheet")) {
                if (orderGiven) return problem("order found specified twice");
                // "spreadsheet" becomes "sso", the layout of bare values; the labelled sheet has
                // no statement and so cannot be found here.
                hmd.order = keyword(w, "col_order") ? "col" : keyword(w, "row_order") ? "row" : "sso";
                orderGiven = true;
                afterItem = true;
                continue;
            }
            if (keyword(w, "header") || keyword(w, "longname")) {
                expect = keyword(w, "header") ? Expect::HeaderText : Expect::LongText;
                afterItem = true;
                continue;
            }
            if (keyword(w, "coefficient")) {
                coefKeyword = true;
                expect = Expect::CoefName;
                continue;
            }
            // Before a coefficient name an unknown word is an error. After one it is passed over,
            // apart from an opening bracket.
            if (hmd.haveCoef == 0) return problem("encoutered unexpected word '" + std::string(w) + "'");
            if (w == "(") {
                const std::size_t close = line.find(')', b + 1);
                if (close == std::string::npos) {
                    if (!kTrace.print(" Expecting closing )", err)) return;
                    return failureExit();
                }
                if (close == b + 1) {
                    if (!kTrace.print(" Did not expect adjacent brackets ()", err)) return;
                    return failureExit();
                }
                // The bracketed arguments are shown to the user but not kept, and are cut to 100
                // characters for the message.
                const std::string_view args(line.data() + b, std::min<std::size_t>(close - b + 1, 100));
                services::zvto2(R"(\n Coefficient = %t %t.)", R"(\x)", hmd.coefficient, args, 0, 0, err);
                if (kTrace.failed(err)) return;
                words.resumeAt(close + 1);
            }
            // Other words after the coefficient name are not read.
        }
    }
}

// A strict form of txhmdf for callers that want just type and sizes. The names are read into wide
// scratch fields and dropped, and both a missing and a refused statement become an error, even in
// recovery mode.
void txhmd2(int unit, std::int32_t checkType, std::string& type, std::int32_t& nsizes, Sizes7& sizes, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TXHMD2"};
    HowMuchData hmd;
    hmd.type = type;
    hmd.header = services::blanks(80);
    hmd.longName = services::blanks(80);
    hmd.coefficient = services::blanks(80);
    txhmdf(unit, checkType, hmd, err);
    if (err.isError()) return kTrace.trace();
    type = hmd.type;
    nsizes = hmd.nsizes;
    sizes = hmd.sizes;
    if (hmd.first != 0 || hmd.ok != 1) kTrace.fail("E-Error reading how much data is on text file", err);
}

// Settles the effective shape first, since the comment lines, the statement and the caller's later
// steps all use it. For a read, ok = 0 without an error means that no usable statement was found
// or that its sizes differ from the known ones.
void txphmd(std::string_view acttp, int unit, std::string_view rqdtp, std::int32_t knowsz, std::int32_t keepones,
            std::string& order, char separator, std::int32_t solution, std::int32_t showshape, Sizes7& sizes,
            std::int32_t labels, TextArrayShape& shape, std::int32_t& ok, std::int32_t& haveHeader,
            std::string& header, std::string& longName, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TXPHMD"};
    ok = 1;
    // Starts from a fresh shape, so that nothing of an earlier array is left in it.
    shape = TextArrayShape{};
    if (acttp == "r") shape.read = true;
    else if (acttp == "w") shape.write = true;
    else return kTrace.internal("E-Unexpected ACTTP", err);
    shape.terminal = unit == 0;
    if (rqdtp != "r" && rqdtp != "i" && rqdtp != "c") return kTrace.internal("E-Unexpected RQDTP", err);

    // Unknown sizes can come only from a statement on a file. A write and a terminal read have
    // none, so they must bring their sizes with them.
    if (knowsz == 0) {
        if (!shape.read || shape.terminal) return kTrace.internal("E-Unexpected KNOWSZ", err);
    } else if (keepones != 0) {
        shape.newSizes = sizes;
        shape.ndim = 1;
        for (std::int32_t k = 1; k <= 7; ++k) {
            shape.dimmap[static_cast<std::size_t>(k - 1)] = k;
            if (sizes[static_cast<std::size_t>(k - 1)] != 1) shape.ndim = k;
        }
    } else {
        // Drops every dimension of size 1 and notes where the others came from: sizes 1, 5, 1, 3
        // followed by ones give a 5 x 3 shape with dimmap 2, 4. A size of 0 is kept, so an empty
        // array stays empty.
        std::int32_t n = 0;
        for (std::int32_t k = 1; k <= 7; ++k) {
            if (sizes[static_cast<std::size_t>(k - 1)] == 1) continue;
            shape.newSizes[static_cast<std::size_t>(n)] = sizes[static_cast<std::size_t>(k - 1)];
            shape.dimmap[static_cast<std::size_t>(n++)] = k;
        }
        // An array with nothing but ones still counts as one dimension.
        shape.ndim = std::max(n, 1);
    }

    // The shape line.
    if ((shape.read && shape.terminal) || (shape.write && showshape != 0)) {
        std::string text(120, ' ');
        std::int32_t used = 0;
        zvcxsz(shape.ndim, shape.newSizes, text, used, err);
        if (kTrace.failed(err)) return;
        const std::string lead = shape.read ? " Expecting input of an array of size "
                                            : " ! Showing this as an array of size ";
        services::zvtog(shape.read ? "t" : "u", unit, R"(\n%s)", R"(\x)", R"(\x)", lead + text.substr(0, used), " ",
                        " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }

    if (shape.read) {
        // The terminal gives no statement. The order stays open, and the caller settles it with
        // txortr.
        if (shape.terminal) return;
        HowMuchData hmd;
        hmd.type = std::string(rqdtp);
        txhmdf(unit, 1, hmd, err);
        if (err.isError()) return kTrace.trace();
        if (hmd.first == 1) {
            if (!kTrace.print(R"(\n There is no "how much data" information on the file.)", err)) return;
            ok = 0;
            return;
        }
        if (hmd.ok == 0) {
            ok = 0;
            return;
        }
        // The caller's order and names are replaced only now that the statement has been accepted,
        // so the two exits above leave them as they were.
        order = hmd.order;
        shape.separator = hmd.separator;
        haveHeader = hmd.haveHeader;
        services::assign(header, hmd.header);
        services::assign(longName, hmd.longName);
        // The file's own sizes take over from the shape worked out above, ones included, because
        // the values are laid out as the statement says.
        shape.newSizes = hmd.sizes;
        shape.ndim = std::max(hmd.nsizes, 1);
        if (knowsz == 0) return;
        bool same = false;
        Sizes7 found = hmd.sizes;
        zvchmd(sizes, hmd.nsizes, found, same, shape.exact, err);
        if (kTrace.failed(err)) return;
        // Differing sizes are not an error here: ok is cleared and the caller decides what to do.
        if (!same) ok = 0;
        return;
    }

    // Writing: the layout comment, the matrices comment and the statement.
    const std::string perLine = (rqdtp == "r" && labels != 0) ? "4" : "5";
    std::string layout;
    // With one dimension there are no rows or columns to tell apart, so no layout comment is
    // written.
    if (shape.ndim > 1) {
        if (order == "col") {
            layout = solution != 0
                         ? " ! Solutions in rows, each column is a different component (max of " + perLine + "/line),"
                         : R"( ! (Entries are written one "column" at a time - maximum of )" + perLine + " per line.)";
        } else if (order == "row") {
            layout = solution != 0 ? " ! Solutions in columns (max of " + perLine +
                                         "/line) - each row is a different component"
                                   : R"( ! (Entries are written one "row" at a time - maximum of )" + perLine +
                                         " per line.)";
        } else if (order == "sso" && solution != 0) {
            layout = " ! Solutions in columns - each row is a different component";
        }
    }
    if (!layout.empty()) {
        services::zvtog("u", unit, R"(\n%t)", R"(\x)", R"(\x)", layout, " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    // Covers the layouts whose values come without matrix headers, where the reader of the file
    // needs to be told beforehand. The others get such a line from rwr7tx.
    if ((order == "sso" || (order == "sse" && labels == 0)) && shape.ndim > 2 && solution == 0) {
        std::int64_t m = 1;
        for (std::int32_t k = 3; k <= shape.ndim; ++k) m *= shape.newSizes[static_cast<std::size_t>(k - 1)];
        std::string text(40, ' ');
        std::int32_t used = 0;
        zvcxsz(2, shape.newSizes, text, used, err);
        if (kTrace.failed(err)) return;
        const std::string comment =
            " ! (The next array is shown as " + std::to_string(m) + " matrices - each of size " + text.substr(0, used) + ".)";
        services::zvtog("u", unit, R"(\n%t)", R"(\x)", R"(\x)", comment, " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    // The labelled sheet is written without a statement, so it ends here.
    if (order == "sse") return;

    // A 3 x 4 real array by rows gives " 3 4  real row_order;", and as a spreadsheet with commas "
    // 3,4, real spreadsheet;".
    std::string stmt = " ";
    for (std::int32_t k = 1; k <= shape.ndim; ++k) {
        stmt += std::to_string(shape.newSizes[static_cast<std::size_t>(k - 1)]);
        stmt += order == "sso" ? separatorAfterSizes(separator) : std::string(" ");
    }
    stmt += ' ';
    if (rqdtp == "r") stmt += "real ";
    else if (rqdtp == "i") stmt += "integer ";
    if (order == "sso") stmt += "spreadsheet";
    else if (order == "col" || order == "row") {
        // One dimension needs no order; a reader then takes "row" by default.
        if (shape.ndim > 1) stmt += order == "col" ? "col_order" : "row_order";
    } else {
        return kTrace.internal("E-Unexpected DFTOPT", err);
    }
    constexpr std::size_t kStatementWidth = 128;
    if (haveHeader == 0) {
        stmt += ';';
        if (stmt.size() > kStatementWidth) stmt.resize(kStatementWidth);
        services::zvtog("u", unit, R"(\n)", R"(%t\n)", R"(\x)", stmt, " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
        return;
    }
    // The statement is broken after the word longname, which the reader allows because it keeps
    // its state from line to line. The quoted text itself must stay on one line.
    stmt += R"( header ")" + header + R"(" longname)";
    if (stmt.size() > kStatementWidth) stmt.resize(kStatementWidth);
    services::zvtog("u", unit, R"(\n%t)", R"(\x)", R"(\x)", stmt, " ", " ", 0, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
    // Trailing blanks of the long name are dropped, so that the closing quote follows the text.
    std::string second = R"( ")" + std::string(services::trimmedView(longName)) + R"(" ;)";
    if (second.size() > kStatementWidth) second.resize(kStatementWidth);
    services::zvtog("u", unit, R"(%t\n)", R"(\x)", R"(\x)", second, " ", " ", 0, 0, 0.0f, 0.0f, err);
    if (kTrace.failed(err)) return;
}

void txortr(std::int32_t ndim, std::string& order, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TXORTR"};
    // The two orders are the same for one dimension, so the user is not asked.
    if (ndim <= 1) {
        order = "col";
        return;
    }
    services::zvto2(R"(\n Are you going to input the data in row order [R] %s)",
                    "                       or in column order     [c] ?", "  (the default)", " ", 0, 0, err);
    if (kTrace.failed(err)) return;
    const auto& svc = services::commandFileServices();
    // The question is put through a function that has to be installed beforehand; calling an empty
    // one would throw.
    if (!svc.ansck) return kTrace.internal("E-ANSCK not installed", err);
    std::string answer = " ";
    svc.ansck(answer, "rc ", err);
    if (kTrace.failed(err)) return;
    // An answer other than c counts as row order, the default that the question announces.
    order = (answer == "c" || answer == "C") ? "col" : "row";
}

// Does two separate jobs: doHead asks for the comment line that describes the matrix, and
// haveNames for its name in csexp. With haveNames at 0, csexp and length are left as they came, so
// callers must set them beforehand. Both free dimensions must be at least 1, as they are used as
// 1-based positions.
void txsmhd(std::int32_t doHead, int unit, std::int32_t acdim, std::int32_t haveNames, std::string_view coefficient,
            char sep, std::span<const std::int32_t> sets, std::span<std::int32_t> elts,
            const std::array<std::int32_t, 2>& free, const std::array<std::int32_t, 2>& freeSizes,
            const MatrixSetTables& tables, std::string& csexp, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"TXSMHD"};
    constexpr std::size_t kLine = 78;
    constexpr std::size_t kParts = 72;
    auto at = [](std::int32_t pos) { return static_cast<std::size_t>(pos - 1); };
    auto setName = [&](std::int32_t arg) {
        const std::int32_t s = sets[at(arg)];
        return std::string(s >= 1 ? services::trimmedView(tables.stnm(s)) : std::string_view(" "));
    };
    auto writeComment = [&](std::string text) {
        // The comment is followed by a blank and filled with plus signs to 78 characters; a longer
        // text is written as it is.
        text += ' ';
        if (text.size() < kLine) text.append(kLine - text.size(), '+');
        services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", text, " ", " ", 0, 0, 0.0f, 0.0f, err);
        return !kTrace.failed(err);
    };
    if (doHead != 0) {
        // Overwrites the caller's entries for the two free dimensions: -1 while the comment is
        // built and 0 for csexp further down. A caller that needs them later passes a copy.
        elts[at(free[0])] = -1;
        elts[at(free[1])] = -1;
        if (haveNames != 0) {
            std::string sech(256, ' ');
            std::int32_t used = 0;
            zvses2(acdim, sep, sets, elts, tables, sech, used, err);
            if (kTrace.failed(err)) return;
            const std::string first =
                " ! The matrix " + std::string(services::trimmedView(coefficient)) + sech.substr(0, at(used + 1));
            const std::string second =
                " with %1 in " + setName(free[0]) + " and %2 in " + setName(free[1]) + ".";
            // The two parts share a line if they come to 72 characters or less. Otherwise the
            // second gets its own line with its own "!", so that it too is read as a comment.
            if (first.size() + second.size() > kParts) {
                if (!writeComment(first)) return;
                if (!writeComment(" ! " + second)) return;
            } else if (!writeComment(first + second)) {
                return;
            }
        } else {
            std::vector<std::int32_t> counts(static_cast<std::size_t>(acdim), 1);
            std::string sub(200, ' ');
            std::int32_t used = 0;
            zvcpsz(acdim, elts, counts, sub, used, err);
            if (kTrace.failed(err)) return;
            const std::string text = " ! The " + sub.substr(0, at(used + 1)) + " submatrix with %1=1-" +
                                     std::to_string(freeSizes[0]) + ", %2=1-" + std::to_string(freeSizes[1]) + ".";
            // The limit allows for the blank that writeComment adds.
            if (text.size() + 1 > kParts) return kTrace.internal("E-Line too long", err);
            if (!writeComment(text)) return;
        }
    }
    if (haveNames != 0) {
        elts[at(free[0])] = 0;
        elts[at(free[1])] = 0;
        std::string sech(256, ' ');
        std::int32_t used = 0;
        zvses2(acdim, sep, sets, elts, tables, sech, used, err);
        if (kTrace.failed(err)) return;
        const std::string text = std::string(services::trimmedView(coefficient)) + sech.substr(0, at(used + 1));
        // The length of csexp is the room the caller gives, so a name that does not fit is an
        // error and is not cut short.
        if (text.size() > csexp.size()) return kTrace.internal("E-CSEXP too short", err);
        services::assign(csexp, text);
        length = static_cast<std::int32_t>(text.size());
    }
}

}  // namespace harray
