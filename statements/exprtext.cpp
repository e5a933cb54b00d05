// Expression text of a failing statement.
#include "statements/exprtext.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "statements/aritherror.hpp"
#include "statements/parserstacks.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace statements {

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"QBCNDM2"};
// Columns count from 1. Text runs from column 6 to column 75, so a single text can have at most 70
// characters.
constexpr std::int32_t kLineWidth = 75;
constexpr std::int32_t kFirstColumn = 6;
constexpr std::int32_t kMappingRoom = 50;

std::string name(std::string_view s) { return std::string(trimmedView(s)); }

// Two digits with a leading zero, "**" above 99.
std::string pointerNumber(std::int32_t n)
{
    if (n > 99 || n < 0) return "**";
    return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// Collects texts in a line buffer and prints the line when the next text does not fit. next_ is
// the column where the next text starts, so the line's content ends at next_ - 1; add moves it on
// and flush sets it back to column 6. Whatever is still in the buffer after the last add needs one
// more flush.
class Printer {
public:
    [[nodiscard]] bool add(const std::string& text, ErrMsg& err)
    {
        const auto len = static_cast<std::int32_t>(text.size());
        if (!fits(len) && !flush(err)) return false;
        if (!placeable(len)) {
            kTrace.internal("E-NUMADD too long", err);
            return false;
        }
        line_.replace(static_cast<std::size_t>(next_ - 1), text.size(), text);
        next_ += len;
        return true;
    }
    // An operand's text, added after each argument: a long piece or one
    // that does not fit starts a new line.
    [[nodiscard]] bool addPiece(std::string& text, ErrMsg& err)
    {
        const auto len = static_cast<std::int32_t>(text.size());
        if ((len >= 38 || !fits(len)) && !flush(err)) return false;
        const bool ok = add(text, err);
        // Cleared even on failure: the next argument starts from an empty text, and after the last
        // one qbcndm2 finds nothing left to add.
        text.clear();
        return ok;
    }
    [[nodiscard]] bool flush(ErrMsg& err)
    {
        zvtog("t", 0, R"( %s\n)", R"(\x)", R"(\x)", std::string_view(line_).substr(0, static_cast<std::size_t>(next_ - 1)),
              " ", " ", 0, 0, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return false;
        line_.assign(kLineWidth, ' ');
        next_ = kFirstColumn;
        return true;
    }
    [[nodiscard]] bool holdsText() const { return next_ > kFirstColumn; }
    // A text that would reach column 75 starts a fresh line first; there
    // it may end at column 75 at most.
    [[nodiscard]] bool fits(std::int32_t len) const { return next_ + len <= kLineWidth; }
    [[nodiscard]] bool placeable(std::int32_t len) const { return next_ + len - 1 <= kLineWidth; }

private:
    std::string line_ = std::string(kLineWidth, ' ');
    std::int32_t next_ = kFirstColumn;
};

// Remembers which construct with a condition is open, so that ECOND can choose its text: 'a' for
// ALL, 's' for SUM, PROD, MAXS and MINS, 'e' for IF. The stack counts from 1, and room is made
// before TPMOSK moves.
[[nodiscard]] bool pushMode(char mode, ErrMsg& err)
{
    Qbstack& q = qbstack();
    if (q.TPMOSK + 1 > q.MMMOSK) {
        qbamok("d", q.TPMOSK + 1, q.TPMOSK + 1, err);
        if (kTrace.failed(err)) return false;
    }
    q.MOSK(++q.TPMOSK) = mode;
    return true;
}

}  // namespace

// Walks the list item by item: qbnxt3 decodes the item at pos into its type (tktp) and fields, the
// chain of tests below turns it into text, and the Printer breaks the text into lines. An item
// without a known text is skipped with a warning, while an inconsistent one ends the report with
// an internal error and leaves the line in progress unprinted.
void qbcndm2(TokenCaller caller, int unit, const TokenRecords& records, std::int32_t first, std::int32_t last,
             ErrMsg& err)
{
    Qbstack& q = qbstack();
    if (!q.MOSK.allocated()) {
        qbamok("p", 50, 50, err);
        if (kTrace.failed(err)) return;
    }
    // The stack outlives the call, so entries left by a call that ended early are dropped here.
    q.TPMOSK = 0;
    const tables::Hsinc1& t1 = tables::hsinc1();
    const tables::Hsinc5& t5 = tables::hsinc5();
    const tables::Hsinc3& t3 = tables::hsinc3();
    const ItemTables itemTables{
        {t1.csnind.data(), static_cast<std::size_t>(t1.csnind.size())},
        {t1.vcnind.data(), static_cast<std::size_t>(t1.vcnind.size())},
        t5.numst,
        {t5.stelst.data(), static_cast<std::size_t>(t5.stelst.size())},
        {t5.ssz.data(), static_cast<std::size_t>(t5.ssz.size())},
        {t5.stnm.data(), static_cast<std::size_t>(t5.stnm.size())},
    };
    std::int32_t mapInts[kMappingRoom]{}, mapOffsets[kMappingRoom]{};
    const MappingRoom maps{mapInts, mapOffsets, "DSTMAP declared locally in QBCNDM2"};
    // A number outside its table shows as "?", so the rest of the expression can still be printed.
    auto csName = [&](std::int32_t c) { return c >= 1 && c <= t1.csnam.size() ? name(t1.csnam(c)) : std::string("?"); };
    auto setName = [&](std::int32_t s) { return s >= 1 && s <= t5.stnm.size() ? name(t5.stnm(s)) : std::string("?"); };
    auto indexName = [&](std::int32_t i) { return i >= 1 && i <= t5.innam.size() ? name(t5.innam(i)) : std::string("?"); };

    Printer out;
    // Position in the cycle { [ ( from 1 to 3. An opening bracket takes the current sign and moves
    // on, a closing one moves back: three nested pairs print as {[()]}, and a fourth level starts
    // again with {.
    int brackets = 1;
    bool ignored = false;
    std::int32_t pos = first;
    Item item;
    while (pos <= last) {
        item.tkcha2.assign(24, ' ');
        qbnxt3(caller, unit, records, pos, last, item, maps, itemTables, err);
        if (kTrace.failed(err)) return;
        const std::string_view w = trimmedView(item.tkcha);
        std::string text;
        bool known = true;
        if (item.tktp == "op") {
            if (w == "(") {
                static constexpr const char* open[] = {"{", "[", "("};
                text = open[brackets - 1];
                brackets = brackets % 3 + 1;
            } else if (w == ")") {
                // Shifted by one against the opening table, because brackets already points past
                // the innermost open bracket: after "{[" it is 3, which gives "]", and then 2
                // gives "}".
                static constexpr const char* close[] = {")", "}", "]"};
                text = close[brackets - 1];
                brackets = brackets == 1 ? 3 : brackets - 1;
            } else if (w == "SM" || w == "*") text = " * ";
            else if (w == "R+" || w == "V+") text = " + ";
            else if (w == "R-" || w == "V-") text = " - ";
            else if (w == "RN" || w == "VN") text = "-";
            else if (w == "RP") text = " ";
            else if (w == ":=") text = " = ";
            else if (w == "/") text = " / ";
            else if (w == "^") text = "^";
            else if (w == "LE" || w == "LT" || w == "GE" || w == "GT" || w == "EQ" || w == "NE")
                text = " " + std::string(w) + " ";
            else if (w == "NOT" || w == "AND" || w == "OR") text = " " + padded(w, 3) + " ";
            else if (w == "ALL") {
                // A negative index is a pointer number: -7 shows as *07.
                const std::string index = item.index < 0 ? "*" + pointerNumber(-item.index) : indexName(item.index);
                // For index i and set COM this gives "(ALL,i,COM) " without a condition. With one
                // it gives "(ALL,i,COM: ", and the closing bracket comes later from ECOND because
                // of the 'a' pushed here.
                text = "(ALL," + index + "," + setName(item.set) + (item.condition ? ":" : ")") + " ";
                if (item.condition && !pushMode('a', err)) return;
            } else if (w == "IN") text = "IN ";
            else if (w == "RSUM" || w == "VSUM" || w == "RPROD" || w == "MAXS" || w == "MINS") {
                // RSUM with index i and set COM gives "SUM(i,COM,", or "SUM(i,COM:" when a
                // condition follows; the pushed 's' then makes ECOND print the comma. The final
                // bracket comes from the matching end token, such as ESUM.
                text = w == "RPROD" ? "PROD(" : (w == "MAXS" || w == "MINS") ? std::string(w) + "(" : "SUM(";
                if (item.index < 0) {
                    // An index pointer shows as SUM(* whatever the word.
                    text = "SUM(*" + pointerNumber(-item.index);
                } else {
                    text += indexName(item.index);
                }
                text += "," + setName(item.set) + (item.condition ? ":" : ",");
                if (item.condition && !pushMode('s', err)) return;
            } else if (w == "BCE") {
                // The pushed 'e' makes ECOND print a comma after the condition; ECE closes the
                // bracket.
                text = " IF(";
                if (!pushMode('e', err)) return;
            } else if (w == "BCOND") {
                if (q.TPMOSK < 1) return kTrace.internal("E-Expect TPMOSK > 0", err);
                text = " ";
            } else if (w == "ECOND") {
                // An empty stack reads as a blank, which matches no letter and so ends in the
                // internal error too.
                const char top = q.TPMOSK >= 1 ? q.MOSK(q.TPMOSK) : ' ';
                if (top == 'a') text = " ) ";
                else if (top == 's' || top == 'e') text = " , ";
                else return kTrace.internal("E-MOSK problem", err);
                --q.TPMOSK;
            } else if (w == "ESUM" || w == "ECE" || w == "EPROD" || w == "EMAXS" || w == "EMINS") text = ")";
            else if (w == "BEQ" || w == "EEQ" || w == "BFM" || w == "EFM" || w == "BUD" || w == "EUD" ||
                     w == "BFARG" || w == "EFARG" || w == "EALL") text.clear();
            else if (w == ",") text = " , ";
            else if (w == ";;") text = " ; ";
            else if (w == "!!") text = " ! ";
            else known = false;
        } else if (item.tktp == "st") {
            text = setName(item.tkint) + " ";
        } else if (item.tktp == "rc") {
            text = item.tkcha2.substr(0, static_cast<std::size_t>(item.length));
        } else if (item.tktp == "fn") {
            text = name(item.tkcha2.substr(0, static_cast<std::size_t>(item.length)));
        } else if (item.tktp == "rv" || item.tktp == "vv" || item.tktp == "$p" || item.tktp == "ie") {
            const bool var = item.tktp == "vv";
            if (var) {
                // The number one above mmnvc shows as Zero. Any other number outside vcnam leaves
                // the name empty, and only the arguments are printed.
                if (item.tkint == t1.mmnvc + 1) text = "Zero";
                else if (item.tkint >= 1 && item.tkint <= t1.vcnam.size()) text = name(t1.vcnam(item.tkint));
            } else if (item.tktp == "rv") {
                // Without a positive number there is no coefficient name to look up, so the word
                // comes from the kind of the current statement.
                if (item.tkint > 0) text = csName(item.tkint);
                else if (trimmedView(aritherror().currentIGTP) == "as") text = "Assertion";
                else if (trimmedView(aritherror().currentIGTP) == "st") text = "Data dependent set";
                else return kTrace.internal("E-unexpected currentIGTP with tkint<0", err);
            } else if (item.tktp == "$p") {
                text = "$POS";
            }
            if ((item.tktp == "$p" || item.tktp == "ie") && item.nargs != 1) return kTrace.internal("E-Expect 1", err);
            if (item.nargs > 0) {
                if (item.tktp != "ie") text += "(";
                // Runs on through all the arguments, since mapInts and mapOffsets hold their
                // mappings one after the other; firstMap marks where those of the present argument
                // begin.
                std::int32_t map = 0;
                for (std::int32_t a = 0; a < item.nargs; ++a) {
                    const auto k = static_cast<std::size_t>(a);
                    const std::int32_t firstMap = map;
                    for (std::int32_t m = 0; m < item.argMappings[k]; ++m, ++map) text += csName(mapInts[map]) + "(";
                    const char kind = item.argKind[k];
                    if (kind == 'i') {
                        text += indexName(item.argInt[k]);
                    } else if (kind == 'e') {
                        const std::int32_t set = item.argSet[k];
                        // elad gives the place of the set's first element in stel: with elad 101,
                        // element 3 is at 103. The sum is made in 64 bits and checked before stel
                        // is read.
                        const std::int64_t p = static_cast<std::int64_t>(t5.elad(set)) + item.argInt[k] - 1;
                        if (p < 1 || p > t3.mmel || p > t3.stel.size()) return kTrace.internal("E-Unexpected eltpos", err);
                        text += "\"" + name(t3.stel(p)) + "\"";
                    } else if (kind == '*') {
                        text += "*" + pointerNumber(item.argInt[k]);
                    } else {
                        return kTrace.fail("E-Invalid ISINEL value", err);
                    }
                    if (item.argOffset[k] != 0) {
                        if (kind == 'e') return kTrace.internal("E-No offset with element", err);
                        std::string sign = blanks(12);
                        std::int32_t len = 0;
                        zvistc(item.argOffset[k], sign, len, err);
                        if (kTrace.failed(err)) return;
                        text += sign.substr(0, static_cast<std::size_t>(len));
                    }
                    // Brackets close from the innermost mapping outwards, and each offset follows
                    // the bracket of its own mapping: in M1(M2(i)) the offset of M2 stands between
                    // the two closing brackets and that of M1 after the last.
                    for (std::int32_t m = map - 1; m >= firstMap; --m) {
                        text += ")";
                        if (mapOffsets[m] != 0) {
                            std::string sign = blanks(12);
                            std::int32_t len = 0;
                            zvistc(mapOffsets[m], sign, len, err);
                            if (kTrace.failed(err)) return;
                            text += sign.substr(0, static_cast<std::size_t>(len));
                        }
                    }
                    // X(i,j) goes to the printer as "X(i," and "j)", so a long reference can break
                    // between arguments. The special forms end as in "$POS(i , COM )" or, for
                    // "ie", with a blank.
                    if (a + 1 < item.nargs) text += ",";
                    else if (item.tktp == "$p") text += " , " + setName(item.set) + " )";
                    else if (item.tktp == "ie") text += " ";
                    else text += ")";
                    if (!out.addPiece(text, err)) return;
                }
            }
        } else {
            known = false;
        }
        if (!known) {
            // A separate error message, so that a failed print of this warning neither stops the
            // report nor reaches the caller.
            ErrMsg o;
            zvtog("t", 0, R"(\n \%\%W Record number %i ignored. TKTP is '%t'.)", R"(\x)", R"(\x)", item.tktp, " ", " ",
                  pos, 0, 0.0f, 0.0f, o);
            if (item.tktp == "op") zvto1(R"(  [TKOP="%t"])", item.tkcha, 0, o);
            std::int32_t one = 1;
            zvwrn("in", one);
            ignored = true;
        } else if (!text.empty() && !out.add(text, err)) {
            return;
        }
        pos = item.next;
    }
    if (out.holdsText() && !out.flush(err)) return;
    // Set only after the whole text is printed, so the warning does not cut the report short.
    if (ignored) err.set("W-Unexpected token encountered in QBCNDM2");
}

}  // namespace statements
