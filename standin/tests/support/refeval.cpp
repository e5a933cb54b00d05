/*
 * Works out formula results and matrix entries from the text of a model's manifest tables, as
 * reference values for the routines under comparison. RefEvaluator reads the tables, has Parser
 * turn a formula into a tree of nodes, and lets Evaluation walk that tree over the arrays of a
 * RefModel. RefRowsEvaluator does the same for submatrix rows through EntriesParser and
 * RowExpansion. Loading has to come first, because names, subsets and argument sets are resolved
 * while parsing. Tables are indexed by number less one, but the model's sizes, mappings and arrays
 * by the number itself. Problems are kept as fault text, the first one found winning.
 */
#include "standin/tests/support/refeval.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include "services/core/errmsg.hpp"
#include "standin/tsv.hpp"

namespace standin::testing {

namespace {

// An index place: a fixed position, or an index letter, seen through the
// subset mappings `maps` (outermost first: map9(map3(c)) is {9, 3}).
struct IndexExpr {
    // Subset numbers as written, outermost first. Evaluation applies them from the back, so the
    // innermost mapping sees the index value and each outer one sees the result of the one inside
    // it.
    std::vector<std::int32_t> maps;
    char var = 0;                // 0 for a fixed position
    std::int32_t position = 0;
};

// Decides which fields of a Node are filled: neg and sum use only l, the four binary operators use
// l and r, ref uses csno and args, number uses value.
enum class Kind { number, ref, neg, add, sub, mul, div, sum };

}  // namespace

// One node of a formula's expression tree, owning its operands. Fields that do not belong to its
// kind keep their defaults, so code must look at kind before it reads them.
struct Node {
    Kind kind = Kind::number;
    bool grouped = false;        // written in parentheses: one summand
    float value = 0.0f;
    std::int32_t csno = 0;       // ref: the coefficient, or the variable when `variable`
    bool variable = false;
    std::vector<IndexExpr> args;
    std::unique_ptr<Node> l, r;
    char var = 0;                // SUM
    std::string name;            // SUM: its index as written
    std::int32_t set = 0;
    // Set when the sum is written with a bar, as in SUM(i in set 4 | i = map2(j): ...). A term
    // then counts only where condLeft and condRight come to the same position after their
    // mappings.
    bool conditional = false;
    IndexExpr condLeft, condRight;
    int division = 0;            // div: its number in the formula, from 1 in reading order
};

// A condition on the written element: left relation right, tested as an
// exact single-precision comparison (every relation but "<>" fails for a
// NaN; "<>" fails only for equal values).
enum class Relation { gt, lt, ge, le, eq, ne };


// A formula as Parser::formula leaves it, completed by parse(), which fills in loops where the
// text names none and works out condLevel. A null rhs marks a formula that the manifest does not
// state; evaluate() relies on that to refuse it.
struct ParsedFormula {
    std::int32_t written = 0;
    bool writesVariable = false;         // a backsolve: `written` is a variable
    std::vector<IndexExpr> lhs;
    std::unique_ptr<Node> rhs;
    std::vector<RefIndex> quantifiers;   // in the written coefficient's argument order
    std::string loops;                   // outermost to innermost
    std::unique_ptr<Node> condLeft, condRight;   // "where": null without a condition
    Relation relation = Relation::gt;
    std::string condIndices;             // the quantifiers the condition names
    std::size_t condLevel = 0;           // the loop depth at which all of them are bound
    int divisions = 0;
    std::vector<std::int32_t> reads;     // coefficients on the right, in order of appearance
    std::vector<std::int32_t> variableReads;   // variables on the right, likewise
    // Index names longer than a letter (the model compiler's "XX01"), each
    // bound under a stand-in upper-case letter, in order of first use.
    std::vector<std::string> longNames;
};

namespace {

// A long index name: an upper-case letter, then letters and digits, three
// characters at least ("XX01"); never a coefficient's place.
bool isLongIndex(const std::string& w)
{
    if (w.size() < 3 || w.size() > 8 || !std::isupper(static_cast<unsigned char>(w[0]))) return false;
    for (char c : w)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// The environment slot of an index letter or stand-in.
std::size_t envSlot(char var) { return static_cast<unsigned char>(var) & 0x7f; }

}  // namespace

namespace {

// "c00064", "s00111".
std::string numbered(char letter, std::int32_t n)
{
    // Zeros are added up to five digits: 64 becomes "c00064" with the letter c. A number of more
    // than five digits is written in full, because the padding count would otherwise go below zero
    // and wrap round.
    std::string digits = std::to_string(n);
    return std::string(1, letter) + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}
std::string tag(std::int32_t routine) { return numbered('s', routine); }

// ---- Reading the tables ------------------------------------------------

bool intList(const std::string& text, std::vector<std::int32_t>& out)
{
    // The old contents go first, since callers may hand in a list that was used before. "3,5"
    // gives {3, 5}; on an item that is no integer the result is false and the items before it
    // remain in the list.
    out.clear();
    // An empty field is a valid empty list: it stands for an object without arguments, which has
    // exactly one element.
    if (text.empty()) return true;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        long long v = 0;
        if (!standin::parseInt(item, v)) return false;
        out.push_back(static_cast<std::int32_t>(v));
    }
    return true;
}

// Reads one integer column of a row. On failure `out` keeps its earlier value, so callers must
// test the result before using it.
bool intField(const standin::TsvTable& t, const standin::TsvRow& r, const char* column, std::int32_t& out)
{
    long long v = 0;
    if (!standin::parseInt(standin::field(t, r, column), v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// Reads a table and insists on the columns the caller depends on. Optional columns, such as
// "stated", "passed" and "entries", are left out of the list and asked for through t.column()
// where they are used.
bool readTable(const std::string& path, std::initializer_list<const char*> columns, standin::TsvTable& t,
               std::string& fault)
{
    services::ErrMsg err;
    standin::readTsv(path, t, err);
    if (err.isError()) {
        fault = err.trimmed();
        return false;
    }
    for (const char* c : columns) {
        if (t.column(c) < 0) {
            fault = path + ": no column " + c;
            return false;
        }
    }
    return true;
}

// ---- The formula language ------------------------------------------------

struct Token {
    // The closing `end` token lets the parsers look at t_[p_] without a length check. They step
    // over a token only after recognising it as something else, so the position stays at or before
    // the end.
    enum Type { ident, number, punct, end } type = end;
    std::string text;
};

// Splits a text into words, numbers and single punctuation characters. A good text yields at least
// the `end` token, even when it is blank, so an empty result means a fault; parse() depends on
// this.
std::vector<Token> tokenize(const std::string& s, std::string& fault)
{
    std::vector<Token> out;
    std::size_t k = 0;
    while (k < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        if (std::isspace(c)) {
            ++k;
        } else if (std::isalpha(c) || c == '_') {
            // An underscore or digits may follow the first letter, so "c00064", "map3" and "SUM"
            // each come out as one word; the parsers tell them apart later.
            std::size_t e = k;
            while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) ++e;
            out.push_back({Token::ident, s.substr(k, e - k)});
            k = e;
        } else if (std::isdigit(c)) {
            std::size_t e = k;
            while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
            // A constant with a decimal part (0.01) is a single-precision
            // literal; whole numbers also serve as positions.
            if (e + 1 < s.size() && s[e] == '.' && std::isdigit(static_cast<unsigned char>(s[e + 1]))) {
                // The point is taken only with a digit behind it. "0.01" is therefore one token,
                // while in "3." the number ends at 3 and the point is then refused as an
                // unexpected character.
                ++e;
                while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
            }
            out.push_back({Token::number, s.substr(k, e - k)});
            k = e;
        } else if (std::string_view("()+-*/=:|,<>;").find(static_cast<char>(c)) != std::string_view::npos) {
            // Relations of two characters are split here: "<=" gives "<" and "=". readRelation
            // joins them again, so blanks between the two make no difference.
            out.push_back({Token::punct, std::string(1, static_cast<char>(c))});
            ++k;
        } else {
            fault = "unexpected character '" + std::string(1, static_cast<char>(c)) + "'";
            return {};
        }
    }
    out.push_back({Token::end, ""});
    return out;
}

// A relation at position p ("=", "<>", "<", "<=", ">", ">="), p moved past
// it; false when none stands there.
bool readRelation(const std::vector<Token>& t, std::size_t& p, Relation& r)
{
    // Works on single-character tokens, so a relation takes up one or two of them. The position is
    // left alone when neither "=", "<" nor ">" stands there, which lets the caller report the
    // token it expected to be a relation.
    auto is = [&](const char* punct) { return t[p].type == Token::punct && t[p].text == punct; };
    const bool lt = is("<"), gt = is(">");
    if (is("=")) {
        ++p;
        r = Relation::eq;
        return true;
    }
    if (!lt && !gt) return false;
    ++p;
    // The second character settles the case: "<" then ">" is unequal, "<" or ">" then "=" includes
    // equality, and anything else belongs to the expression that follows and stays unread.
    if (lt && is(">")) {
        ++p;
        r = Relation::ne;
    } else if (is("=")) {
        ++p;
        r = lt ? Relation::le : Relation::ge;
    } else {
        r = lt ? Relation::lt : Relation::gt;
    }
    return true;
}

// Reads one formula by recursive descent: expr() for sums, term() for products, unary() for minus
// signs, primary() for operands. Text that does not read ends the parse with a fault, whereas an
// index over the wrong set is merely listed in `mismatches` and the formula is still built.
class Parser {
public:
    // Keeps references to the evaluator and the result, so both must outlive the parser. The
    // evaluator's coefficient, subset and set tables must be filled already, because names and
    // argument sets are looked up while reading.
    Parser(std::vector<Token> tokens, const RefEvaluator& ev, ParsedFormula& f)
        : t_(std::move(tokens)), ev_(ev), f_(f)
    {
    }

    // The whole formula; false with fault() set when it does not read.
    bool formula()
    {
        // The order is fixed: written object, "=", right side, then optionally "where" with a
        // comparison and "loops" with a list of indices. The left side comes first because it
        // binds the indices that everything after it may use.
        std::int32_t csno = 0;
        bool variable = false;
        if (!object(csno, variable)) return false;
        f_.written = csno;
        f_.writesVariable = variable;
        // A single value is written without an argument list.
        if (is("(") && (++p_, !indexList(f_.lhs))) return false;
        if (!expect("=")) return false;
        // The written object's index letters take the sets of its
        // arguments, or the small set of the innermost mapping.
        const auto& args = argsOf(csno, variable);
        // Must stand before the loop below, which takes args[d] for each written index without a
        // check of its own.
        if (f_.lhs.size() != args.size()) return fail("written with a wrong number of indices");
        for (std::size_t d = 0; d < f_.lhs.size(); ++d) {
            const IndexExpr& x = f_.lhs[d];
            if (x.var == 0) continue;
            // For a left side such as c00005(map3(i)) the index i runs over the small set of
            // subset 3, and the mapping carries it into the coefficient's own set. Without a
            // mapping it runs over the argument's set.
            const std::int32_t set =
                x.maps.empty() ? args[d] : ev_.subsets()[static_cast<std::size_t>(x.maps.back() - 1)].small;
            // An index named twice on the left writes the diagonal: it
            // quantifies once.
            if (setOf(x.var) != 0) {
                if (setOf(x.var) != set) return fail(std::string("index ") + x.var + " over two sets on the left");
                continue;
            }
            // The index goes into two lists: bound_ is the scope, which sums extend and shrink
            // again, while quantifiers holds just the left side's indices and becomes the loops of
            // the evaluation.
            bound_.push_back({std::string(1, x.var), set, 0});
            f_.quantifiers.push_back({std::string(1, x.var), set, 0});
        }
        // Has to follow the binding above, since it compares places with the sets their indices
        // were bound to.
        checkPlaces(csno, variable, f_.lhs);
        f_.rhs = expr();
        if (!f_.rhs) return false;
        if (word("where")) {
            // The condition is read by the same expr() as the right side, so its coefficients also
            // land in `reads` and its divisions carry on the same numbering.
            f_.condLeft = expr();
            if (!f_.condLeft || !relation(f_.relation)) return false;
            f_.condRight = expr();
            if (!f_.condRight) return false;
            // Collected so that parse() can tell at which loop depth the condition can first be
            // tested.
            names(*f_.condLeft, f_.condIndices);
            names(*f_.condRight, f_.condIndices);
        }
        if (word("loops")) {
            do {
                if (t_[p_].type != Token::ident || t_[p_].text.size() != 1 || setOf(t_[p_].text[0]) == 0)
                    return fail("expected a quantified index");
                f_.loops += t_[p_++].text;
            } while (is(",") && ++p_);
            // With as many letters as quantifiers, and each quantifier found among them, the list
            // must be a permutation. A letter named twice would push another one out, which the
            // search below then notices.
            if (f_.loops.size() != f_.quantifiers.size()) return fail("loops name every quantifier once");
            for (const RefIndex& q : f_.quantifiers)
                if (f_.loops.find(q.name) == std::string::npos) return fail("loops name every quantifier once");
        }
        // Leftover text is refused, so that a formula is not evaluated on the strength of its
        // first half.
        if (t_[p_].type != Token::end) return fail("text after the formula");
        return true;
    }
    const std::string& fault() const { return fault_; }

    // Places where an index stands for another set than its argument's.
    std::vector<std::string> mismatches;

private:
    // Returns false so that callers can write "return fail(...)"; functions giving a pointer add
    // ", nullptr". The first message is kept, because outer levels may call this again while the
    // parse unwinds.
    bool fail(const std::string& what)
    {
        if (fault_.empty()) fault_ = what + " at token " + std::to_string(p_) + " '" + t_[p_].text + "'";
        return false;
    }
    // The letter an index token binds under: itself, or the stand-in of a
    // long name; 0 when the token names no index.
    char indexLetter(const Token& t)
    {
        // Lower-case letters stand for themselves and long names for 'A', 'B' and so on in order
        // of first use. If "XX01" comes first and "XX02" second, they bind as 'A' and 'B'
        // throughout the formula. The two ranges cannot collide, so one character is enough to
        // identify an index. A 27th long name gets 0, which callers treat as no index.
        if (t.type != Token::ident) return 0;
        if (t.text.size() == 1 && std::islower(static_cast<unsigned char>(t.text[0]))) return t.text[0];
        if (!isLongIndex(t.text)) return 0;
        auto& names = f_.longNames;
        const auto at = std::find(names.begin(), names.end(), t.text);
        if (at != names.end()) return static_cast<char>('A' + (at - names.begin()));
        if (names.size() >= 26) return 0;
        names.push_back(t.text);
        return static_cast<char>('A' + names.size() - 1);
    }
    bool is(const char* punct) const { return t_[p_].type == Token::punct && t_[p_].text == punct; }
    // Moves on only when the word matches, so it can be used to try for an optional part such as
    // "where".
    bool word(const char* w)
    {
        if (t_[p_].type != Token::ident || t_[p_].text != w) return false;
        ++p_;
        return true;
    }
    bool relation(Relation& r) { return readRelation(t_, p_, r) || fail("expected a relation"); }
    // The quantifier letters an expression names, each once.
    void names(const Node& n, std::string& out) const
    {
        // Indices bound by a sum inside the expression are passed over: they get their values
        // within that sum and have no say in when the condition can be tested.
        auto add = [&](const IndexExpr& x) {
            if (x.var == 0 || out.find(x.var) != std::string::npos) return;
            for (const RefIndex& q : f_.quantifiers)
                if (q.name[0] == x.var) out += x.var;
        };
        for (const IndexExpr& x : n.args) add(x);
        if (n.conditional) {
            add(n.condLeft);
            add(n.condRight);
        }
        if (n.l) names(*n.l, out);
        if (n.r) names(*n.r, out);
    }
    bool expect(const char* punct)
    {
        if (!is(punct)) return fail(std::string("expected '") + punct + "'");
        ++p_;
        return true;
    }
    bool number(std::int32_t& v)
    {
        // For places that need a whole number, such as positions and set numbers. The tokenizer
        // gives constants like 0.01 the same token type, hence the search for a point.
        if (t_[p_].type != Token::number) return fail("expected a number");
        if (t_[p_].text.find('.') != std::string::npos) return fail("expected a whole number");
        v = std::atoi(t_[p_++].text.c_str());
        return true;
    }

    std::int32_t setOf(char var) const
    {
        // Zero means unbound, which works because sets are numbered from 1. A letter stands in
        // bound_ at most once: the left side skips repeats and a sum refuses a letter already in
        // use.
        for (const RefIndex& b : bound_)
            if (b.name[0] == var) return b.set;
        return 0;
    }

    // A coefficient or, where the evaluator has read the variables, a
    // variable: by its name or its storage name (c00064, v00005).
    bool object(std::int32_t& number, bool& variable)
    {
        if (t_[p_].type != Token::ident) return fail("expected a coefficient");
        const std::string& name = t_[p_].text;
        // Recognises a storage name by its length of six, its letter and a digit after it:
        // "c00064" gives 64. Zero means that the name has another form, and the name column is
        // searched instead.
        const auto storage = [&](char letter) {
            return name.size() == 6 && name[0] == letter && std::isdigit(static_cast<unsigned char>(name[1]))
                       ? std::atoi(name.c_str() + 1)
                       : 0;
        };
        const auto named = [&](const std::vector<RefCoefficient>& table) {
            for (const RefCoefficient& c : table)
                if (c.name == name) return c.csno;
            return 0;
        };
        number = storage('c');
        if (number == 0) number = named(ev_.coefficients());
        // Variables are considered only when the evaluator holds a variable table. After load()
        // that table is empty, so a name like v00005 is then looked for among the coefficients
        // alone.
        const std::int32_t vcno = ev_.variables().empty() ? 0 : std::max(storage('v'), named(ev_.variables()));
        // Coefficients and variables are separate tables with separate numbers. A name found in
        // both cannot be resolved, so it is refused instead of one being preferred.
        if (number != 0 && vcno != 0) return fail("coefficient and variable both named " + name);
        variable = vcno != 0;
        if (variable) {
            // The range tests here and below are what allows argsOf() and the evaluation to index
            // the tables with number less one.
            number = vcno;
            if (number > static_cast<std::int32_t>(ev_.variables().size())) return fail("unknown variable " + name);
        } else if (number < 1 || number > static_cast<std::int32_t>(ev_.coefficients().size())) {
            return fail("unknown coefficient " + name);
        }
        ++p_;
        return true;
    }
    // The number must have passed object(), which checks it against the right table.
    const std::vector<std::int32_t>& argsOf(std::int32_t number, bool variable) const
    {
        return (variable ? ev_.variables() : ev_.coefficients())[static_cast<std::size_t>(number - 1)].args;
    }

    bool index(IndexExpr& x)
    {
        // Each "mapN(" adds a level and leaves a parenthesis to be closed at the end.
        // map9(map3(c)) gives the maps {9, 3} and the index c, then takes two closing parentheses.
        // A word starting with "map" without a number behind it comes out as subset 0 and is
        // refused.
        while (t_[p_].type == Token::ident && t_[p_].text.rfind("map", 0) == 0 && t_[p_].text.size() > 3) {
            const std::int32_t s = std::atoi(t_[p_].text.c_str() + 3);
            if (s < 1 || s > static_cast<std::int32_t>(ev_.subsets().size())) return fail("unknown subset");
            x.maps.push_back(s);
            ++p_;
            if (!expect("(")) return false;
        }
        if (t_[p_].type == Token::number) {
            if (!number(x.position)) return false;
        } else if (const char v = indexLetter(t_[p_]); v != 0) {
            x.var = v;
            ++p_;
        } else {
            return fail("expected an index");
        }
        for (std::size_t k = 0; k < x.maps.size(); ++k)
            if (!expect(")")) return false;
        return true;
    }

    // The opening parenthesis has been read by the caller; the closing one is read here. At least
    // one index is needed, so "()" does not pass.
    bool indexList(std::vector<IndexExpr>& out)
    {
        do {
            IndexExpr x;
            if (!index(x)) return false;
            out.push_back(x);
        } while (is(",") && ++p_);
        return expect(")");
    }

    // The set an index place ranges over: the small set's positions mapped
    // into the outermost mapping's big set.
    std::int32_t rangeOf(const IndexExpr& x) const
    {
        // The outermost mapping decides, since its big set is where the final position lies. Zero
        // is returned for a bare fixed position, which has no set of its own and is tested
        // separately in checkPlaces().
        if (!x.maps.empty()) return ev_.subsets()[static_cast<std::size_t>(x.maps.front() - 1)].big;
        return x.var != 0 ? setOf(x.var) : 0;
    }

    // Each mapping takes a position of its small set; each argument
    // receives a position of its own set (a fixed position is taken as it
    // stands).
    void checkPlaces(std::int32_t number, bool variable, const std::vector<IndexExpr>& args)
    {
        // Compares each place with the set of the argument it fills and writes differences to
        // `mismatches`. Nothing here stops the parse, so a test can list every odd place of a
        // model at once.
        const auto& sets = argsOf(number, variable);
        const std::string what = numbered(variable ? 'v' : 'c', number);
        for (std::size_t d = 0; d < args.size() && d < sets.size(); ++d) {
            const IndexExpr& x = args[d];
            // In map9(map3(c)) the positions that map3 delivers lie in the big set of subset 3,
            // and that must be the small set that map9 takes. Each neighbouring pair of the chain
            // is compared in this way.
            for (std::size_t k = 0; k + 1 < x.maps.size(); ++k) {
                const auto& outer = ev_.subsets()[static_cast<std::size_t>(x.maps[k] - 1)];
                const auto& inner = ev_.subsets()[static_cast<std::size_t>(x.maps[k + 1] - 1)];
                if (outer.small != inner.big)
                    mismatches.push_back("map" + std::to_string(outer.ssno) + " of map" + std::to_string(inner.ssno));
            }
            // The index itself enters the innermost mapping, so it must run over that subset's
            // small set.
            if (!x.maps.empty() && x.var != 0 &&
                ev_.subsets()[static_cast<std::size_t>(x.maps.back() - 1)].small != setOf(x.var))
                mismatches.push_back(std::string("index ") + x.var + " in map" + std::to_string(x.maps.back()));
            // A literal position makes sense only in a set whose members are known beforehand. It
            // is accepted for a set of kind "fixed" and within the size the manifest gives, and
            // listed otherwise.
            if (x.maps.empty() && x.var == 0) {
                const std::size_t set = static_cast<std::size_t>(sets[d] - 1);
                if (!ev_.fixedSets()[set] || x.position < 1 || x.position > ev_.manifestSetSizes()[set])
                    mismatches.push_back("fixed position " + std::to_string(x.position) + " at argument " +
                                         std::to_string(d + 1) + " of " + what);
            }
            // The last comparison is between the set the whole place ends up in and the argument's
            // set. Zero, from a bare fixed position, is skipped as that case was handled above.
            const std::int32_t range = rangeOf(x);
            if (range != 0 && range != sets[d])
                mismatches.push_back(std::string("index ") + (x.var ? std::string(1, x.var) : "map") + " (set " +
                                     std::to_string(range) + ") at argument " + std::to_string(d + 1) + " of " +
                                     what + " (set " + std::to_string(sets[d]) + ")");
        }
    }

    // Sums are built from products and products from signed operands, which gives * and / their
    // precedence. A minus binds tighter still: -a*b is read as (-a)*b, and leadingMinus() counts
    // on that shape.
    std::unique_ptr<Node> expr() { return chain(&Parser::term, '+', Kind::add, '-', Kind::sub); }
    std::unique_ptr<Node> term() { return chain(&Parser::unary, '*', Kind::mul, '/', Kind::div); }

    // Operands read by `next`, joined left to right by either operator.
    std::unique_ptr<Node> chain(std::unique_ptr<Node> (Parser::*next)(), char op1, Kind k1, char op2, Kind k2)
    {
        // Each new operator takes the tree so far as its left operand, so a-b-c becomes (a-b)-c.
        // This order is part of the result, because single-precision operations round at each
        // step.
        auto left = (this->*next)();
        while (left && t_[p_].type == Token::punct && (t_[p_].text[0] == op1 || t_[p_].text[0] == op2)) {
            auto n = std::make_unique<Node>();
            n->kind = t_[p_++].text[0] == op1 ? k1 : k2;
            // The number is given when the "/" is read, before the right operand is. In a/(b/c)
            // the outer division is therefore 1 and the inner one 2, matching the order of the
            // signs in the text.
            if (n->kind == Kind::div) n->division = ++f_.divisions;
            n->l = std::move(left);
            n->r = (this->*next)();
            if (!n->r) return nullptr;
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> unary()
    {
        if (is("-")) {
            ++p_;
            auto n = std::make_unique<Node>();
            n->kind = Kind::neg;
            // Calls itself, so several minus signs in a row each get a node of their own.
            n->l = unary();
            return n->l ? std::move(n) : nullptr;
        }
        return primary();
    }

    std::unique_ptr<Node> primary()
    {
        // The operand may be a number, a bracketed expression, a sum or a reference, tried in that
        // order. "SUM" must be tested before references, as it would otherwise be looked up as a
        // coefficient name.
        auto n = std::make_unique<Node>();
        if (t_[p_].type == Token::number) {
            n->kind = Kind::number;
            // Converts straight to single precision. Going through double first could round twice
            // and give another last bit.
            n->value = std::strtof(t_[p_++].text.c_str(), nullptr);
            return n;
        }
        if (is("(")) {
            ++p_;
            n = expr();
            if (!n || !expect(")")) return nullptr;
            // The brackets leave no node of their own, merely this mark. Evaluation::apply() needs
            // it to tell total+(a+b) from total+a+b, which can round differently.
            n->grouped = true;
            return n;
        }
        if (t_[p_].type == Token::ident && t_[p_].text == "SUM") {
            ++p_;
            n->kind = Kind::sum;
            if (!expect("(")) return nullptr;
            n->var = indexLetter(t_[p_]);
            if (n->var == 0) return fail("expected a sum index"), nullptr;
            ++p_;
            // At the `end` token the first comparison already fails, so the token after it is not
            // looked at.
            if (t_[p_].text != "in" || t_[p_ + 1].text != "set") return fail("expected 'in set'"), nullptr;
            p_ += 2;
            if (!number(n->set)) return nullptr;
            // Shadowing is not allowed, because an index is known by its letter alone, both in the
            // scope and in the evaluation's environment.
            if (setOf(n->var) != 0) return fail("sum index already bound"), nullptr;
            // Bound before the condition and the body are read, as both may name the index, and
            // removed after the closing parenthesis. Two sums side by side can thus use the same
            // letter.
            bound_.push_back({std::string(1, n->var), n->set, 0});
            n->name = n->var >= 'A' && n->var <= 'Z' ? f_.longNames[static_cast<std::size_t>(n->var - 'A')]
                                                      : std::string(1, n->var);
            if (is("|")) {
                ++p_;
                n->conditional = true;
                if (!index(n->condLeft) || !expect("=") || !index(n->condRight)) return nullptr;
            }
            if (!expect(":")) return nullptr;
            n->l = expr();
            if (!n->l || !expect(")")) return nullptr;
            bound_.pop_back();
            return n;
        }
        n->kind = Kind::ref;
        if (!object(n->csno, n->variable)) return nullptr;
        const auto& sets = argsOf(n->csno, n->variable);
        // An object without arguments may be named without parentheses. One with arguments must
        // have its list, and the count is compared on the next line.
        if (!(sets.empty() && !is("(")) && (!expect("(") || !indexList(n->args))) return nullptr;
        if (n->args.size() != sets.size()) return fail("wrong number of indices"), nullptr;
        // Each index must come from the left side or from a sum that is still open at this point;
        // otherwise the evaluation would read a slot that no loop sets.
        for (const IndexExpr& x : n->args)
            if (x.var != 0 && setOf(x.var) == 0) return fail(std::string("unbound index ") + x.var), nullptr;
        checkPlaces(n->csno, n->variable, n->args);
        (n->variable ? f_.variableReads : f_.reads).push_back(n->csno);
        return n;
    }

    std::vector<Token> t_;
    std::size_t p_ = 0;
    const RefEvaluator& ev_;
    ParsedFormula& f_;
    // Indices in scope: first the quantifiers, which stay, then those of the sums being read,
    // innermost last.
    std::vector<RefIndex> bound_;
    std::string fault_;
};

// ---- Evaluation ----------------------------------------------------------

class Evaluation {
public:
    // `target`: where the written object's values go (m.arrays for a
    // formula, m.variables for a backsolve, m.updates for an update's change).
    Evaluation(const RefEvaluator& ev, const ParsedFormula& f, DivisionRule rule, bool sumIndices, RefModel& m,
               std::vector<std::vector<float>>& target, float zdzval, float ndzval, RefOutcome& out)
        : ev_(ev), f_(f), rule_(rule), sumIndices_(sumIndices), m_(m), target_(target), zdzval_(zdzval),
          ndzval_(ndzval), out_(out)
    {
    }

    // Starts the walk over all quantifiers. loop() goes one level deeper per index, eval()
    // computes the right side at the innermost level, and the value is stored into the target at
    // once. One object serves one run, since it keeps the environment and the open sums.
    void run() { loop(0); }

private:
    std::int64_t size(std::int32_t set) const
    {
        // An unknown set or a negative size counts as empty, so that loops over it do nothing and
        // an index into it is out of range.
        if (set < 1 || static_cast<std::size_t>(set) >= m_.ssz.size()) return 0;
        const std::int32_t n = m_.ssz[static_cast<std::size_t>(set)];
        return n < 0 ? 0 : n;
    }

    void fault(const std::string& what)
    {
        // Evaluation goes on after a fault, with 0 in place of what could not be read. The caller
        // has to look at the outcome's fault before using any value.
        if (out_.fault.empty()) out_.fault = what;
    }

    std::int32_t position(const IndexExpr& x)
    {
        // Starts from the index value or the fixed position and applies the mappings from the
        // innermost outwards. With c = 2, map3 = {4, 6} and map9 delivering 11 at place 6,
        // map9(map3(c)) goes from 2 to 6 to 11. Each mapping checks its input first. On a fault 0
        // is returned, which is no valid position, and offset() then refuses it without replacing
        // the first message.
        std::int32_t v = x.var != 0 ? env_[envSlot(x.var)] : x.position;
        for (auto it = x.maps.rbegin(); it != x.maps.rend(); ++it) {
            if (static_cast<std::size_t>(*it) >= m_.maps.size()) {
                fault("no mapping for subset " + std::to_string(*it));
                return 0;
            }
            const auto& map = m_.maps[static_cast<std::size_t>(*it)];
            if (v < 1 || v > static_cast<std::int32_t>(map.size())) {
                fault("map" + std::to_string(*it) + "(" + std::to_string(v) + ") outside its small set");
                return 0;
            }
            v = map[static_cast<std::size_t>(v - 1)];
        }
        return v;
    }

    // Offset of an element of coefficient (or variable) `csno` in `arrays`,
    // -1 when an index is out of range.
    std::int64_t offset(std::int32_t csno, bool variable, const std::vector<IndexExpr>& args,
                        const std::vector<std::vector<float>>& arrays)
    {
        const char* what = variable ? " of variable " : " of coefficient ";
        const auto& sets = (variable ? ev_.variables() : ev_.coefficients())[static_cast<std::size_t>(csno - 1)].args;
        // The first argument varies fastest. For sets of 3 and 4 elements the indices (2, 3) give
        // (2-1)*1 + (3-1)*3 = 7, counted from zero.
        std::int64_t off = 0, stride = 1;
        for (std::size_t d = 0; d < args.size(); ++d) {
            const std::int32_t v = position(args[d]);
            const std::int64_t n = size(sets[d]);
            if (v < 1 || v > n) {
                fault("index " + std::to_string(v) + " outside argument " + std::to_string(d + 1) + what +
                      std::to_string(csno));
                return -1;
            }
            off += (v - 1) * stride;
            stride *= n;
        }
        // The positions fit the set sizes, but the array itself may have been given a different
        // length by the test, so its real size is compared before anything reads or writes there.
        if (static_cast<std::size_t>(csno) >= arrays.size() ||
            off >= static_cast<std::int64_t>(arrays[static_cast<std::size_t>(csno)].size())) {
            // The first four characters of `what` are " of ", so skipping them leaves "variable "
            // or "coefficient " to start the message.
            fault(std::string(what + 4) + std::to_string(csno) + " smaller than its sets");
            return -1;
        }
        return off;
    }

    void loop(std::size_t level)
    {
        // The condition is tested as soon as the loops of the indices it
        // names have run: once per value of those indices.
        if (f_.condLeft && level == f_.condLevel && !holds()) return;
        // All indices are bound here. For a formula the target is the same storage that eval()
        // reads, so a formula that refers to the coefficient it writes sees the elements stored so
        // far. The loop order can therefore change the result.
        if (level == f_.loops.size()) {
            const float v = eval(*f_.rhs);
            const std::int64_t off = offset(f_.written, f_.writesVariable, f_.lhs, target_);
            if (off >= 0) target_[static_cast<std::size_t>(f_.written)][static_cast<std::size_t>(off)] = v;
            return;
        }
        const char var = f_.loops[level];
        std::int32_t set = 0;
        // A loop carries just a letter; its set is found among the quantifiers, which were given
        // theirs when the left side was read.
        for (const RefIndex& q : f_.quantifiers)
            if (q.name[0] == var) set = q.set;
        const std::int64_t n = size(set);
        for (std::int32_t k = 1; k <= n; ++k) {
            // Writes the index into the slot that position() reads; the deeper levels find it
            // there.
            env_[envSlot(var)] = k;
            loop(level + 1);
        }
    }

    // Quiet comparisons: a NaN fails the test without raising the invalid
    // flag, which the routine under comparison would find set.
    bool holds()
    {
        // Both sides are always computed, left first, so a zero divisor inside a condition is
        // recorded or counted just like one on the right side.
        const float a = eval(*f_.condLeft);
        const float b = eval(*f_.condRight);
        switch (f_.relation) {
        case Relation::gt: return std::isgreater(a, b);
        case Relation::lt: return std::isless(a, b);
        case Relation::ge: return std::isgreaterequal(a, b);
        case Relation::le: return std::islessequal(a, b);
        case Relation::eq: return a == b;
        case Relation::ne: return !(a == b);
        }
        return false;
    }

    // Takes the quotient or what the formula's rule puts in its place when the divisor is zero.
    // Minus zero compares equal to zero and is treated the same. Error codes are 2 for a rule that
    // refuses any zero divisor, 3 for zero by zero and 4 for nonzero by zero.
    float divide(float a, float b, int number)
    {
        if (b != 0.0f || rule_ == DivisionRule::plain) return a / b;   // a NaN divisor is not zero
        // Kept for failed(), which writes it into the outcome. It is set after both operands were
        // computed, so a division inside an operand has already finished with it.
        division_ = number;
        const bool zero = a == 0.0f;   // a NaN numerator is not zero
        switch (rule_) {
        case DivisionRule::zeroByZeroTakesValue:
            // Neither case is an error under this rule: both are counted, and the quotient becomes
            // zdzval_ for zero by zero and ndzval_ for the rest.
            ++(zero ? out_.zeroByZero : out_.nonzeroByZero);
            return zero ? zdzval_ : ndzval_;
        case DivisionRule::zeroByZeroIsError:
            // Only zero by zero fails here; a nonzero numerator is counted and takes ndzval_. The
            // next rule has the two cases the other way round.
            if (!zero) {
                ++out_.nonzeroByZero;
                return ndzval_;
            }
            return failed(3, a, b);
        case DivisionRule::nonzeroByZeroIsError:
            if (zero) {
                ++out_.zeroByZero;
                return zdzval_;
            }
            return failed(4, a, b);
        case DivisionRule::anyZeroIsError:
        case DivisionRule::none:
        case DivisionRule::plain:
            break;
        }
        return failed(2, a, b);
    }

    // The first failing division of the evaluation is recorded; every
    // failing one takes 1.
    float failed(std::int32_t code, float a, float b)
    {
        // Later failures change nothing but still yield 1, so the whole formula is computed to the
        // end while the record describes the first failure.
        if (out_.errorCode == 0) {
            out_.errorCode = code;
            out_.zeroByZeroError = code == 3;
            out_.numerator = a;
            out_.divisor = b;
            out_.division = division_;
            out_.indices = f_.quantifiers;
            // The index values are taken from the environment at this moment, before any loop
            // moves on. Enclosing sums follow the quantifiers when their indices are to be
            // recorded.
            for (RefIndex& q : out_.indices) q.value = env_[envSlot(q.name[0])];
            if (sumIndices_) out_.indices.insert(out_.indices.end(), sums_.begin(), sums_.end());
        }
        return 1.0f;
    }

    // A summand applied to the running total: the terms of an unbracketed
    // chain of + and - one at a time, left to right.
    float apply(float total, const Node& n)
    {
        // With a body a+b-c the total grows as ((total+a)+b)-c and not as total+((a+b)-c). In
        // single precision the two can differ in the last bits. The recursion descends the left
        // side of the chain and stops at a bracketed part, which is then added as one value.
        if ((n.kind == Kind::add || n.kind == Kind::sub) && !n.grouped) {
            total = apply(total, *n.l);
            const float r = eval(*n.r);
            return n.kind == Kind::add ? total + r : total - r;
        }
        // A summand with a leading minus is subtracted whole: the sign of
        // a NaN result is the one the subtraction gives.
        if (leadingMinus(n)) return total - unsignedValue(n);
        return total + eval(n);
    }

    // Whether a term starts with a minus that negates all of it: -t, or a
    // product chain whose first factor is -t.  A quotient keeps its minus in
    // the dividend: a refused division's quotient 1 replaces the whole
    // quotient, whatever sign the dividend had.
    static bool leadingMinus(const Node& n)
    {
        // The parser reads -a*b as a product whose left factor is the minus, so the search goes
        // down the left factors. A bracketed left factor ends it: in (-a*b)*c the minus belongs to
        // the bracket.
        if (n.kind == Kind::neg) return true;
        return n.kind == Kind::mul && !n.l->grouped && leadingMinus(*n.l);
    }

    // The value of such a term without its leading minus.
    float unsignedValue(const Node& n)
    {
        // Meant for terms that leadingMinus() has accepted, so following the left factors is sure
        // to end at a minus node. For -a*b it returns a*b, which apply() then subtracts.
        if (n.kind == Kind::neg) return eval(*n.l);
        const float a = unsignedValue(*n.l);
        const float b = eval(*n.r);
        return n.kind == Kind::mul ? a * b : divide(a, b, n.division);
    }

    float eval(const Node& n)
    {
        switch (n.kind) {
        case Kind::number:
            return n.value;
        case Kind::ref: {
            // Variables and coefficients have separate numbering and separate storage, and the
            // flag set by the parser picks between them.
            const auto& arrays = n.variable ? m_.variables : m_.arrays;
            const std::int64_t off = offset(n.csno, n.variable, n.args, arrays);
            // A place that cannot be read counts as 0; the fault has been recorded by offset().
            return off < 0 ? 0.0f : arrays[static_cast<std::size_t>(n.csno)][static_cast<std::size_t>(off)];
        }
        case Kind::neg:
            return -eval(*n.l);
        case Kind::add: {
            // The left operand gets a statement of its own because C++ does not fix the order in
            // which the operands of + are computed. The order matters: the first failing division
            // is the one recorded.
            const float a = eval(*n.l);
            return a + eval(*n.r);
        }
        case Kind::sub: {
            const float a = eval(*n.l);
            return a - eval(*n.r);
        }
        case Kind::mul: {
            const float a = eval(*n.l);
            return a * eval(*n.r);
        }
        case Kind::div: {
            const float a = eval(*n.l);
            return divide(a, eval(*n.r), n.division);
        }
        case Kind::sum: {
            // Starts at plus zero, which is also the value of a sum over an empty set.
            float total = 0.0f;
            auto& slot = env_[envSlot(n.var)];
            const std::int32_t saved = slot;
            const std::int64_t count = size(n.set);
            // Entered in sums_ so that a failing division inside the body can name this index and
            // its value. It must be removed after the loop, or later failures would list a sum
            // they are not in.
            sums_.push_back({n.name, n.set, 0});
            for (std::int32_t k = 1; k <= count; ++k) {
                slot = k;
                sums_.back().value = k;
                // Tested once the index has its new value, since either side may depend on it.
                // Skipped elements do not touch the total at all, not even by adding zero.
                if (n.conditional && position(n.condLeft) != position(n.condRight)) continue;
                total = apply(total, *n.l);
            }
            sums_.pop_back();
            // Puts back the value the slot held before the sum, leaving the environment as it was
            // found.
            slot = saved;
            return total;
        }
        }
        return 0.0f;
    }

    const RefEvaluator& ev_;
    const ParsedFormula& f_;
    DivisionRule rule_;
    bool sumIndices_;
    std::vector<RefIndex> sums_;   // the sums around the present term, outermost first
    int division_ = 0;             // the number of the division being taken
    RefModel& m_;
    std::vector<std::vector<float>>& target_;
    float zdzval_, ndzval_;
    RefOutcome& out_;
    std::array<std::int32_t, 128> env_{};
};

}  // namespace

// Defined here instead of in the class because the parsed formulas are held by unique_ptr, whose
// deletion needs the complete ParsedFormula.
RefEvaluator::RefEvaluator() = default;
RefEvaluator::~RefEvaluator() = default;

namespace {

// Returns false so that a loader can report the row and leave in a single statement.
bool rowFault(const standin::TsvTable& t, const standin::TsvRow& r, const std::string& what, std::string& fault)
{
    fault = t.file + " line " + std::to_string(r.line) + ": " + what;
    return false;
}

// A formula text parsed, its loops nested as the text or the model's rules
// say (else the written object's last argument outermost) and its
// condition placed at the depth where the indices it names are bound.
bool parse(const std::string& text, const RefEvaluator& ev, ParsedFormula& p, std::vector<std::string>& mismatches,
           const std::string& givenLoops, std::string& fault)
{
    // An empty token list means that tokenize() has already written the fault.
    auto tokens = tokenize(text, fault);
    if (tokens.empty()) return false;
    Parser parser(std::move(tokens), ev, p);
    if (!parser.formula()) {
        fault = parser.fault();
        return false;
    }
    mismatches = parser.mismatches;
    // Loops written in the text win over those from the rules. Without either, the quantifiers are
    // taken backwards: writing c(i,j) gives "ji", so j is outermost and i, the fastest index in
    // storage, is innermost.
    if (p.loops.empty()) p.loops = givenLoops;
    if (p.loops.empty())
        for (auto it = p.quantifiers.rbegin(); it != p.quantifiers.rend(); ++it) p.loops += it->name;
    // Raises the depth until each index the condition names lies outside it. With loops "kji" and
    // a condition on j the depth becomes 2, so the test runs after k and j are set and before i
    // starts. A condition that names no quantifier stays at depth 0 and is tested once for the
    // whole formula.
    while (p.condLeft && p.condLevel < p.loops.size() &&
           std::any_of(p.condIndices.begin(), p.condIndices.end(),
                       [&](char c) { return p.loops.find(c, 0) >= p.condLevel; }))
        ++p.condLevel;
    return true;
}

}  // namespace

// Fills the coefficient, subset, set and, where asked for, variable tables. Rows are appended and
// must be numbered on from the current table size, so an evaluator is meant to be loaded once: a
// second load would meet number 1 again and report a bad row.
bool RefEvaluator::loadModelTables(const std::string& dir, bool withVariables, std::string& fault)
{
    standin::TsvTable coef, subs, sets, vars;
    if (!readTable(dir + "/coefficients.tsv", {"csno", "name", "args"}, coef, fault) ||
        !readTable(dir + "/subsets.tsv", {"ssno", "small", "big"}, subs, fault) ||
        !readTable(dir + "/sets.tsv", {"setno", "kind", "size"}, sets, fault) ||
        (withVariables && !readTable(dir + "/variables.tsv", {"vcno", "name", "args"}, vars, fault)))
        return false;
    // Shared by both tables of objects. When variables are not wanted their table is unread and
    // has no rows, so variables_ stays empty, and the parser takes that as a sign to know
    // coefficients only.
    const auto objects = [&](const standin::TsvTable& t, const char* number, std::vector<RefCoefficient>& out) {
        for (const auto& r : t.rows) {
            RefCoefficient c;
            // Numbers must run 1, 2, 3 without gaps, because everything else finds an entry at
            // number less one.
            if (!intField(t, r, number, c.csno) || c.csno != static_cast<std::int32_t>(out.size()) + 1 ||
                !intList(standin::field(t, r, "args"), c.args))
                return rowFault(t, r, std::string("bad ") + (number[0] == 'c' ? "coefficient" : "variable") + " row",
                                fault);
            c.name = standin::field(t, r, "name");
            out.push_back(c);
        }
        return true;
    };
    if (!objects(coef, "csno", coefficients_) || !objects(vars, "vcno", variables_)) return false;
    for (const auto& r : subs.rows) {
        RefSubset s;
        if (!intField(subs, r, "ssno", s.ssno) || !intField(subs, r, "small", s.small) ||
            !intField(subs, r, "big", s.big) || s.ssno != static_cast<std::int32_t>(subsets_.size()) + 1)
            return rowFault(subs, r, "bad subset row", fault);
        subsets_.push_back(s);
    }
    for (const auto& r : sets.rows) {
        std::int32_t n = 0, size = 0;
        if (!intField(sets, r, "setno", n) || !intField(sets, r, "size", size) ||
            n != static_cast<std::int32_t>(setSizes_.size()) + 1)
            return rowFault(sets, r, "bad set row", fault);
        setSizes_.push_back(size);
        // Kept in step with the sizes, one entry per set; Parser::checkPlaces() uses both to judge
        // fixed positions.
        fixedSets_.push_back(standin::field(sets, r, "kind") == "fixed");
    }
    return true;
}

namespace {

// The text of a row in the form asked for: its "stated" form, where it has
// one and that is asked for, else the column `built`.
std::string formOf(const standin::TsvTable& t, const standin::TsvRow& r, const char* built, RefForm form)
{
    // "stated" is optional, both as a column and in a single row. Where it is missing or empty the
    // built text is used even if the stated form was asked for; if that column is missing too, the
    // result is empty and the row counts as not stated.
    if (t.column("stated") >= 0 && form == RefForm::stated && !standin::field(t, r, "stated").empty())
        return standin::field(t, r, "stated");
    return t.column(built) >= 0 ? standin::field(t, r, built) : std::string();
}

bool departsIn(const standin::TsvTable& t, const standin::TsvRow& r)
{
    // Does not depend on the form that was asked for: it tells whether the row has a stated text
    // of its own at all.
    return t.column("stated") >= 0 && !standin::field(t, r, "stated").empty();
}

}  // namespace

// Reads a model's formulas and parses them in row order. formulas_ and parsed_ grow together, one
// entry each per formula, and slot() relies on the same position being valid in both.
bool RefEvaluator::load(const std::string& dir, const RefRules& rules, std::string& fault, RefForm form)
{
    sumIndicesRecorded_ = rules.sumIndicesRecorded;
    standin::TsvTable bcbc;
    if (!loadModelTables(dir, false, fault) ||
        !readTable(dir + "/bcbc.tsv", {"kind", "ref", "ig", "line", "arrays", "written", "formula"}, bcbc, fault))
        return false;
    const auto rowFault = [&](const standin::TsvTable& t, const standin::TsvRow& r, const std::string& what) {
        // Qualified because the plain name means the lambda being defined here.
        return testing::rowFault(t, r, what, fault);
    };
    std::int32_t routine = 0;
    for (const auto& r : bcbc.rows) {
        // Formulas, those carried out only in the first pass among them;
        // assertions and set formulas have routines of their own, which
        // count in the routine numbers.
        const std::string kind = standin::field(bcbc, r, "kind");
        // Counting must take in kinds that are not evaluated. With the rows fm, assert, fmguard
        // the formulas get the routine numbers 1 and 3, the assertion having used up 2.
        if (kind == "assert" || kind == "setfm") ++routine;
        if (kind != "fm" && kind != "fmguard") continue;
        RefFormula f;
        f.routine = ++routine;
        // Formulas the model compiler introduced have no line of the model file.
        const bool noLine = standin::field(bcbc, r, "line").empty();
        // "line" may be blank, but if something stands there it must be a number. "passed" is
        // looked at only in tables that have that column.
        if (!intField(bcbc, r, "ig", f.ig) || (!noLine && !intField(bcbc, r, "line", f.line)) ||
            !intField(bcbc, r, "written", f.written) || !intList(standin::field(bcbc, r, "arrays"), f.read) ||
            (bcbc.column("passed") >= 0 && !intList(standin::field(bcbc, r, "passed"), f.passed)))
            return rowFault(bcbc, r, "bad formula row");
        f.name = standin::field(bcbc, r, "ref");
        f.text = formOf(bcbc, r, "formula", form);
        f.departs = departsIn(bcbc, r);
        // The rule is asked for by routine number, so this has to follow the counting. Without a
        // rule function a formula is taken to have no divisions, which is verified below.
        f.rule = rules.division ? rules.division(f.routine) : DivisionRule::none;
        auto p = std::make_unique<ParsedFormula>();
        if (f.text.empty()) {
            // A formula the manifest does not state: kept in its place, not
            // evaluated.
            formulas_.push_back(std::move(f));
            // The entry has a null rhs, which evaluate() reports as not stated. Leaving it out
            // would shift parsed_ against formulas_.
            parsed_.push_back(std::move(p));
            continue;
        }
        std::string what;
        std::vector<std::string> mismatches;
        if (!parse(f.text, *this, *p, mismatches, rules.loops ? rules.loops(f.routine) : std::string(), what))
            return rowFault(bcbc, r, what);
        // Cross-check of the text against the table: the coefficient on the left side must be the
        // one in the "written" column.
        if (p->written != f.written) return rowFault(bcbc, r, "formula writes another coefficient than its row");
        // Either both or neither: a formula with a division needs a rule for zero divisors, and a
        // rule for a formula without any suggests that the routine numbers have slipped.
        if ((p->divisions == 0) != (f.rule == DivisionRule::none))
            return rowFault(bcbc, r, "divisions differ from the formula's zero-divide variant");
        for (const std::string& m : mismatches) mismatches_.push_back(tag(f.routine) + ": " + m);
        formulas_.push_back(std::move(f));
        parsed_.push_back(std::move(p));
    }
    return true;
}

// Finds a routine's position in formulas_ and parsed_, or their length when it is not there. Only
// evaluate() tests for that; reads() and quantifiers() need a routine that was loaded.
std::size_t RefEvaluator::slot(std::int32_t routine) const
{
    for (std::size_t k = 0; k < formulas_.size(); ++k)
        if (formulas_[k].routine == routine) return k;
    return formulas_.size();
}

// The number of elements the coefficient must have for the model's set sizes. One without
// arguments has 1, and any empty or negative set makes it 0.
std::int64_t RefEvaluator::arraySize(const RefModel& m, std::int32_t csno) const
{
    std::int64_t n = 1;
    for (std::int32_t set : coefficients_[static_cast<std::size_t>(csno - 1)].args) {
        const std::int32_t s = m.ssz[static_cast<std::size_t>(set)];
        n *= s < 0 ? 0 : s;
    }
    return n;
}

std::vector<std::int32_t> RefEvaluator::reads(std::int32_t routine) const
{
    // Works on a sorted copy without repeats; the parsed formula itself keeps every reference in
    // the order of appearance.
    std::vector<std::int32_t> r = parsed_[slot(routine)]->reads;
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

std::vector<RefIndex> RefEvaluator::quantifiers(std::int32_t routine) const
{
    return parsed_[slot(routine)]->quantifiers;
}

// Carries out one formula and stores its values in m.arrays, so a later call for another formula
// works with them. A routine that is unknown or not stated gives a fault and leaves the model as
// it was.
RefOutcome RefEvaluator::evaluate(std::int32_t routine, RefModel& m, float zdzval, float ndzval) const
{
    RefOutcome out;
    const std::size_t k = slot(routine);
    if (k >= parsed_.size() || !parsed_[k]->rhs) {
        out.fault = "no formula stated for " + tag(routine);
        return out;
    }
    Evaluation(*this, *parsed_[k], formulas_[k].rule, sumIndicesRecorded_, m, m.arrays, zdzval, ndzval, out).run();
    return out;
}

// ---- Backsolves and updates --------------------------------------------------

bool RefEvaluator::loadPhases(const std::string& dir, const RefRules& rules, std::string& fault)
{
    // The counterpart of load() for backsolves and updates. Variables are read as well, since a
    // backsolve writes one and formulas of either sort may refer to them.
    sumIndicesRecorded_ = rules.sumIndicesRecorded;
    standin::TsvTable bbsl, bupd;
    if (!loadModelTables(dir, true, fault) ||
        !readTable(dir + "/bbsl.tsv", {"driver", "tag", "arrays", "formula"}, bbsl, fault) ||
        !readTable(dir + "/bupd.tsv", {"driver", "tag", "coefficient", "kind", "variables", "formula"}, bupd, fault))
        return false;
    // Common end of both tables. The statement arrives with what its own table provides, is parsed
    // and checked, and joins phases_ and phaseParsed_, which must stay parallel.
    const auto add = [&](const standin::TsvTable& t, const standin::TsvRow& r, RefPhaseStatement st) {
        st.driver = standin::field(t, r, "driver");
        st.tag = standin::field(t, r, "tag");
        st.text = standin::field(t, r, "formula");
        if (st.text.empty()) return rowFault(t, r, "no formula", fault);
        auto p = std::make_unique<ParsedFormula>();
        std::string what;
        std::vector<std::string> mismatches;
        if (!parse(st.text, *this, *p, mismatches, std::string(), what)) return rowFault(t, r, what, fault);
        const bool backsolve = st.kind == 'b';
        // The left side has to be of the right sort, because it decides whether the values go to
        // the variables or to the updates.
        if (p->writesVariable != backsolve)
            return rowFault(t, r, backsolve ? "a backsolve writes a variable" : "an update writes a coefficient",
                            fault);
        if (backsolve) {
            // The table of backsolves has no column for the written variable, so it is taken from
            // the formula. For updates there is one, and the two are compared further down.
            st.written = p->written;
            st.rule = rules.backsolveDivision ? rules.backsolveDivision(st.tag) : DivisionRule::none;
            if ((p->divisions == 0) != (st.rule == DivisionRule::none))
                return rowFault(t, r, "divisions differ from the backsolve's zero-divide rule", fault);
        } else {
            if (p->written != st.written) return rowFault(t, r, "formula updates another coefficient than its row", fault);
            // An update divides by constants only.
            st.rule = DivisionRule::plain;
        }
        for (const std::string& m : mismatches) mismatches_.push_back(st.tag + ": " + m);
        phases_.push_back(std::move(st));
        phaseParsed_.push_back(std::move(p));
        return true;
    };
    // Backsolves come first and updates after them, each in row order; phaseReads() counts its
    // positions in that joint list.
    for (const auto& r : bbsl.rows) {
        RefPhaseStatement st;
        if (!intList(standin::field(bbsl, r, "arrays"), st.arrays)) return rowFault(bbsl, r, "bad arrays", fault);
        if (!add(bbsl, r, std::move(st))) return false;
    }
    for (const auto& r : bupd.rows) {
        RefPhaseStatement st;
        const std::string& kind = standin::field(bupd, r, "kind");
        // The kind matters in update(): under the debug switch only 'p' has its low values
        // replaced.
        if (kind != "p" && kind != "c") return rowFault(bupd, r, "bad kind", fault);
        st.kind = kind[0];
        if (!intField(bupd, r, "coefficient", st.written) ||
            !intList(standin::field(bupd, r, "variables"), st.arrays))
            return rowFault(bupd, r, "bad update row", fault);
        if (!add(bupd, r, std::move(st))) return false;
    }
    return true;
}

std::vector<std::int32_t> RefEvaluator::phaseReads(std::size_t k, bool variables) const
{
    // `k` is a position in the list of phase statements and must lie within it. The flag chooses
    // between the variables and the coefficients that the formula reads.
    std::vector<std::int32_t> r = variables ? phaseParsed_[k]->variableReads : phaseParsed_[k]->reads;
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

// Carries out the first backsolve with this tag and writes into m.variables. The two zero-divide
// values are 0, so that is what a rule allowing replacement puts in.
RefOutcome RefEvaluator::backsolve(const std::string& tag, RefModel& m) const
{
    RefOutcome out;
    for (std::size_t k = 0; k < phases_.size(); ++k) {
        if (phases_[k].kind != 'b' || phases_[k].tag != tag) continue;
        Evaluation(*this, *phaseParsed_[k], phases_[k].rule, sumIndicesRecorded_, m, m.variables, 0.0f, 0.0f, out)
            .run();
        return out;
    }
    out.fault = "no backsolve " + tag;
    return out;
}

// Computes the changes of all statements with this tag into m.updates and then turns them into
// updated values. The current values in m.arrays are read but left alone.
RefOutcome RefEvaluator::update(const std::string& tag, RefModel& m, bool debug11) const
{
    RefOutcome out;
    std::int32_t csno = 0;
    char kind = 'p';
    for (std::size_t k = 0; k < phases_.size(); ++k) {
        const RefPhaseStatement& st = phases_[k];
        if (st.kind == 'b' || st.tag != tag) continue;
        const auto c = static_cast<std::size_t>(st.written);
        // Done once, at the first matching statement, which also settles the coefficient and the
        // kind for the closing step.
        if (csno == 0) {
            // The change is 0 wherever none of the routine's statements
            // reaches.
            csno = st.written;
            kind = st.kind;
            if (m.updates.size() <= c) m.updates.resize(c + 1);
            if (m.arrays.size() <= c) {
                out.fault = "no array for coefficient " + std::to_string(csno);
                return out;
            }
            // Cleared to the length of the current array, so the closing loop can go through both
            // with one subscript, and results of an earlier call do not linger.
            m.updates[c].assign(m.arrays[c].size(), 0.0f);
        }
        // All statements of the tag add to the same cleared array by storing; where two of them
        // write the same element, the later one stays.
        Evaluation(*this, *phaseParsed_[k], st.rule, sumIndicesRecorded_, m, m.updates, 0.0f, 0.0f, out).run();
    }
    if (csno == 0) {
        out.fault = "no update " + tag;
        return out;
    }
    // The first step's rule: updated = change + current; under debug switch
    // 11 a product update's value below zero, or not a number, is replaced by
    // the current value divided by 100 (a quiet test: no flag for a NaN).
    const auto& current = m.arrays[static_cast<std::size_t>(csno)];
    auto& u = m.updates[static_cast<std::size_t>(csno)];
    for (std::size_t e = 0; e < u.size(); ++e) {
        float x = u[e] + current[e];
        // With a current value of 50 and a change of -60 the sum is -10, and a product update
        // under the switch gives 50/100 = 0.5 instead. Any other kind, or the switch being off,
        // keeps -10.
        if (debug11 && kind == 'p' && (std::isless(x, 0.0f) || std::isnan(x))) x = current[e] / 100.0f;
        u[e] = x;
    }
    return out;
}

}  // namespace standin::testing

// ---- The rows form ---------------------------------------------------------

namespace standin::testing {

namespace {

// A place of a column or a coefficient element: a loop index (slot), a
// fixed position, an index less one, the first element of a subset's small
// set ("e" N), each seen through subset mappings (outermost first).
struct RowPlace {
    std::vector<std::int32_t> maps;
    int slot = -1;                 // the loop index, -1 for a fixed position
    std::int32_t position = 0;
    // The one is taken off before any mapping is applied: map2(i-1) is the entry of map2 ahead of
    // that for i.
    bool minusOne = false;
    std::int32_t element = 0;      // e N: subset N
};

enum class RowOp { number, ref, neg, add, sub, mul, div, sum, choice, logarithm, integer };

// An integer expression of INT(...), formed in 64 bits.
struct RowInt {
    // There is no product or quotient, only whole numbers, references and signs. References take
    // their values from the model's integers, not from its single-precision arrays.
    enum class Op { number, ref, neg, add, sub } op = Op::number;
    std::int64_t value = 0;
    std::int32_t csno = 0;
    std::vector<RowPlace> args;
    std::unique_ptr<RowInt> l, r;
};

// The counterpart of Node for matrix entries. Indices are held as slot numbers instead of letters,
// so different terms may use one name for different loops.
struct RowNode {
    RowOp op = RowOp::number;
    float value = 0.0f;
    std::int32_t csno = 0;
    std::vector<RowPlace> args;
    std::unique_ptr<RowNode> l, r;
    // Filled after the whole term was read, from the annotations at its end.
    std::int32_t ordinal = 0;      // div: the equation's division number, 0 a plain division; logarithm: its number
    std::vector<int> active;       // div, logarithm: the slots a failure records, outermost first
    std::unique_ptr<RowInt> integer;   // integer: the expression converted
    int slot = -1;                 // sum: its index
    struct Test;
    std::vector<Test> tests;       // choice: all must hold for l, else r
};


struct RowNode::Test {
    RowPlace left, right;
    Relation relation = Relation::eq;
};

// One "term" of a routine: for each combination of its own loops it yields a column and a value in
// the present row.
struct RowTerm {
    std::vector<int> loops;        // slots, outermost first
    // A merging term adds its value to the entry that the row already has for that column, where
    // there is one, instead of making another.
    bool merge = false;
    std::vector<RowPlace> column;
    std::unique_ptr<RowNode> value;
};

struct RowLoop {
    std::string name;
    std::int32_t set = 0;
};

// A parsed routine. The row loops take up the first rowLoops slots; loops of terms and sums follow
// in the order they were read, and each gets a new slot even if its name occurred before.
struct RowRoutine {
    std::vector<RowLoop> slots;    // every loop index: the rows' first, then each term's
    std::size_t rowLoops = 0;
    std::vector<RowTerm> terms;
    // True if at least one term merges. The non-merging terms must then leave markers too, so that
    // a merging one can find their entries.
    bool merging = false;
};

// A submatrix described by a table row instead of a text. In vpos and cpos a positive p means the
// p-th index, counted from 1 through rowSets and then innerSets; any other value means the fixed
// position -p.
struct RowSimple {
    char sign = '+';
    bool factor = false;
    float constant = 0.0f;
    std::vector<std::int32_t> rowSets, innerSets, vpos, cpos;
};

// Reads the text of a submatrix: "rows" with its loops, then for each term, after a semicolon,
// optional loops, an optional "merge", the column in parentheses, the value, and at the end the
// annotations of its divisions and logarithms.
class EntriesParser {
public:
    // The lookup function is held by reference, so it must live as long as the parser. Handing in
    // a bare lambda would leave a reference to a temporary, which is why load() gives its function
    // a std::function variable.
    EntriesParser(const std::string& text, std::int32_t subsets,
                  const std::function<std::int32_t(const std::string&)>& coefficient)
        : subsets_(subsets), coefficient_(coefficient)
    {
        std::string fault;
        t_ = tokenize(text, fault);
        if (!fault.empty()) fault_ = fault;
    }

    bool parse(RowRoutine& out)
    {
        // After a tokenizer fault the token list is empty, so this has to come before the first
        // look at t_[p_].
        if (!fault_.empty()) return false;
        // Sums deep inside an expression add their index to the same list, and reach it through
        // this pointer.
        slots_ = &out.slots;
        if (!word("rows")) return fail("expected \"rows\"");
        // An equation without arguments has no row loops: the text goes straight from "rows" to
        // the first term, and the routine has a single row.
        if (t_[p_].type != Token::end && !is(";") && !loops(out, out.slots)) return false;
        out.rowLoops = out.slots.size();
        while (is(";")) {
            ++p_;
            RowTerm term;
            if (!this->term(out, term)) return false;
            out.merging = out.merging || term.merge;
            out.terms.push_back(std::move(term));
        }
        if (t_[p_].type != Token::end) return fail("text after the entries");
        return true;
    }
    const std::string& fault() const { return fault_; }

private:
    bool fail(const std::string& what)
    {
        if (fault_.empty()) fault_ = what + " at '" + t_[p_].text + "'";
        return false;
    }
    bool is(const char* punct) const { return t_[p_].type == Token::punct && t_[p_].text == punct; }
    bool word(const char* w)
    {
        if (t_[p_].type != Token::ident || t_[p_].text != w) return false;
        ++p_;
        return true;
    }
    bool expect(const char* punct)
    {
        if (!is(punct)) return fail(std::string("expected '") + punct + "'");
        ++p_;
        return true;
    }
    bool whole(std::int32_t& v)
    {
        if (t_[p_].type != Token::number || t_[p_].text.find('.') != std::string::npos)
            return fail("expected a whole number");
        v = std::atoi(t_[p_++].text.c_str());
        return true;
    }
    int slotOf(const std::string& name) const
    {
        // Searched from the end, so that an index of a term or a sum hides an earlier one of the
        // same name.
        for (std::size_t k = scope_.size(); k-- > 0;)
            if (scope_[k].first == name) return scope_[k].second;
        return -1;
    }

    // index "in set" N { "," ... }, each bound in scope.
    bool loops(RowRoutine& out, std::vector<RowLoop>& slots)
    {
        do {
            if (is(",")) ++p_;
            if (t_[p_].type != Token::ident) return fail("expected a loop index");
            RowLoop l;
            l.name = t_[p_++].text;
            if (!word("in") || !word("set")) return fail("expected \"in set\"");
            if (!whole(l.set)) return false;
            // The slot number is the list's length before the index is added, so it points at the
            // entry made on the next line.
            scope_.emplace_back(l.name, static_cast<int>(slots.size()));
            slots.push_back(l);
            lastLoops_.push_back(static_cast<int>(slots.size()) - 1);
        } while (is(","));
        (void)out;
        return true;
    }

    bool term(RowRoutine& out, RowTerm& t)
    {
        if (!word("term")) return fail("expected \"term\"");
        const std::size_t scope = scope_.size();
        lastLoops_.clear();
        // Two words with "in" as the second mean a loop. This tells an index apart from "merge",
        // which is followed by a colon.
        if (t_[p_].type == Token::ident && t_[p_ + 1].type == Token::ident && t_[p_ + 1].text == "in") {
            if (!loops(out, out.slots)) return false;
            t.loops = lastLoops_;
        }
        if (word("merge")) t.merge = true;
        if (!expect(":") || !expect("(")) return false;
        // A variable without arguments has the empty column "()".
        if (!is(")")) {
            do {
                if (is(",")) ++p_;
                RowPlace x;
                if (!place(x)) return false;
                t.column.push_back(x);
            } while (is(","));
        }
        if (!expect(")") || !expect("=")) return false;
        // The lists hold plain pointers to nodes of this term's tree. Those nodes stay where they
        // are while the tree grows, since only the unique_ptrs owning them are moved.
        divisions_.clear();
        logarithms_.clear();
        t.value = expr();
        if (!t.value) return false;
        // Division annotations, in reading order of the term's divisions.
        std::size_t k = 0;
        // "div 3 i j" gives a division the number 3 and makes a failure record i and j. Each
        // division needs an annotation; "div 0" marks one that is carried out plainly, without a
        // test for zero.
        while (word("div")) {
            if (k >= divisions_.size()) return fail("more annotations than divisions");
            RowNode* d = divisions_[k++];
            if (!whole(d->ordinal)) return false;
            if (is("@")) return fail("unexpected '@'");
            // Takes names as long as they are indices in scope. Sums have closed theirs by now, so
            // just the indices of the rows and of this term can be listed.
            while (t_[p_].type == Token::ident && slotOf(t_[p_].text) >= 0 && t_[p_].text != "div" &&
                   t_[p_].text != "term") {
                d->active.push_back(slotOf(t_[p_++].text));
            }
        }
        if (k != divisions_.size()) return fail("a division without its annotation");
        std::size_t g = 0;
        while (word("log")) {
            if (g >= logarithms_.size()) return fail("more annotations than logarithms");
            RowNode* d = logarithms_[g++];
            if (!whole(d->ordinal)) return false;
            while (t_[p_].type == Token::ident && slotOf(t_[p_].text) >= 0 && t_[p_].text != "log" &&
                   t_[p_].text != "term") {
                d->active.push_back(slotOf(t_[p_++].text));
            }
        }
        if (g != logarithms_.size()) return fail("a logarithm without its annotation");
        // Forgets the term's own loops and keeps the rows', so the next term starts from the same
        // scope.
        scope_.resize(scope);
        return true;
    }

    bool relation(Relation& r) { return readRelation(t_, p_, r) || fail("expected a relation"); }

    bool place(RowPlace& x)
    {
        // Same scheme as Parser::index(): one opened parenthesis per mapping, all of them closed
        // at the end of the place.
        while (t_[p_].type == Token::ident && t_[p_].text.rfind("map", 0) == 0 && t_[p_].text.size() > 3) {
            const std::int32_t s = std::atoi(t_[p_].text.c_str() + 3);
            if (s < 1 || s > subsets_) return fail("unknown subset");
            x.maps.push_back(s);
            ++p_;
            if (!expect("(")) return false;
        }
        const Token& t = t_[p_];
        if (t.type == Token::number) {
            if (!whole(x.position)) return false;
        } else if (t.type == Token::ident && t.text.size() > 1 && t.text[0] == 'e' &&
                   std::isdigit(static_cast<unsigned char>(t.text[1])) && slotOf(t.text) < 0) {
            // Reached only if no loop index has this name, so an index called e3 takes precedence
            // over the first element of subset 3.
            x.element = std::atoi(t.text.c_str() + 1);
            if (x.element < 1 || x.element > subsets_) return fail("unknown subset");
            ++p_;
        } else if (t.type == Token::ident && slotOf(t.text) >= 0) {
            x.slot = slotOf(t.text);
            ++p_;
            // Just the literal 1 can be subtracted from an index; any other number is left unread
            // and then fails as an unexpected token.
            if (is("-") && t_[p_ + 1].type == Token::number && t_[p_ + 1].text == "1") {
                x.minusOne = true;
                p_ += 2;
            }
        } else {
            return fail("expected an index");
        }
        for (std::size_t k = 0; k < x.maps.size(); ++k)
            if (!expect(")")) return false;
        return true;
    }

    std::unique_ptr<RowNode> expr()
    {
        // Joined left to right as in the formula parser. Brackets leave no mark here, because a
        // sum in the rows form adds the value of its body as a whole.
        auto l = term2();
        while (l && (is("+") || is("-"))) {
            auto n = std::make_unique<RowNode>();
            n->op = is("+") ? RowOp::add : RowOp::sub;
            ++p_;
            n->l = std::move(l);
            n->r = term2();
            if (!n->r) return nullptr;
            l = std::move(n);
        }
        return l;
    }
    std::unique_ptr<RowNode> term2()
    {
        auto l = unary();
        while (l && (is("*") || is("/"))) {
            auto n = std::make_unique<RowNode>();
            const bool div = is("/");
            n->op = div ? RowOp::div : RowOp::mul;
            ++p_;
            n->l = std::move(l);
            n->r = unary();
            if (!n->r) return nullptr;
            // Noted after the right operand was read. In a/(b/c) the division in the brackets is
            // thus listed first and takes the first annotation, the outer one the second.
            if (div) divisions_.push_back(n.get());
            l = std::move(n);
        }
        return l;
    }
    std::unique_ptr<RowNode> unary()
    {
        auto n = std::make_unique<RowNode>();
        if (is("-")) {
            ++p_;
            n->op = RowOp::neg;
            n->l = unary();
            return n->l ? std::move(n) : nullptr;
        }
        if (is("(")) {
            ++p_;
            auto e = expr();
            if (!e || !expect(")")) return nullptr;
            return e;
        }
        // SUM, LOG, INT and IF act as keywords only with "(" behind them; on their own they are
        // looked up as coefficient names. Looking one token ahead is in range, because a word is
        // followed at least by the end token.
        const Token& t = t_[p_];
        if (t.type == Token::number) {
            n->value = std::strtof(t.text.c_str(), nullptr);
            ++p_;
            return n;
        }
        if (t.type != Token::ident) {
            fail("expected an operand");
            return nullptr;
        }
        // SUM(g in set N: body): from +0.0, g increasing, each body added.
        if (t.text == "SUM" && t_[p_ + 1].type == Token::punct && t_[p_ + 1].text == "(") {
            p_ += 2;
            if (t_[p_].type != Token::ident) return fail("expected a sum index"), nullptr;
            RowLoop l;
            l.name = t_[p_++].text;
            if (!word("in") || !word("set") || !whole(l.set) || !expect(":")) return nullptr;
            n->op = RowOp::sum;
            // The index gets a slot behind all those made so far, which the expansion later allots
            // storage for. Its name goes out of scope right after the body.
            n->slot = static_cast<int>(slots_->size());
            slots_->push_back(l);
            scope_.emplace_back(l.name, n->slot);
            n->l = expr();
            scope_.pop_back();
            if (!n->l || !expect(")")) return nullptr;
            return n;
        }
        // LOG(expr): its ordinal and recorded indices are annotated after the term.
        if (t.text == "LOG" && t_[p_ + 1].type == Token::punct && t_[p_ + 1].text == "(") {
            p_ += 2;
            n->op = RowOp::logarithm;
            n->l = expr();
            if (!n->l || !expect(")")) return nullptr;
            // Noted once the argument is complete, so a logarithm inside another one comes first
            // in the annotations.
            logarithms_.push_back(n.get());
            return n;
        }
        // INT(iexpr): an integer expression, converted once formed.
        if (t.text == "INT" && t_[p_ + 1].type == Token::punct && t_[p_ + 1].text == "(") {
            p_ += 2;
            n->op = RowOp::integer;
            n->integer = intExpr();
            if (!n->integer || !expect(")")) return nullptr;
            return n;
        }
        // IF(test {and test}, then, else): positions compared exactly.
        if (t.text == "IF" && t_[p_ + 1].type == Token::punct && t_[p_ + 1].text == "(") {
            p_ += 2;
            n->op = RowOp::choice;
            do {
                // Tests joined by "and" must all hold. They compare positions, not coefficient
                // values, which is why place() is used on both sides.
                RowNode::Test test;
                if (!place(test.left) || !relation(test.relation) || !place(test.right)) return nullptr;
                n->tests.push_back(test);
            } while (word("and"));
            if (!expect(",")) return nullptr;
            n->l = expr();
            if (!n->l || !expect(",")) return nullptr;
            n->r = expr();
            if (!n->r || !expect(")")) return nullptr;
            return n;
        }
        n->op = RowOp::ref;
        // Zero stands for an unknown name. The number of arguments is not looked at here: a wrong
        // one is listed by checkNode() when loading and becomes a fault when the element is
        // needed.
        n->csno = coefficient_(t.text);
        if (n->csno == 0) {
            fail("unknown coefficient " + t.text);
            return nullptr;
        }
        ++p_;
        if (is("(")) {
            ++p_;
            do {
                if (is(",")) ++p_;
                RowPlace x;
                if (!place(x)) return nullptr;
                n->args.push_back(x);
            } while (is(","));
            if (!expect(")")) return nullptr;
        }
        return n;
    }

    std::unique_ptr<RowInt> intExpr()
    {
        // The integer grammar mirrors expr(), with + and - joined left to right, but builds RowInt
        // nodes that are computed without rounding.
        auto l = intTerm();
        while (l && (is("+") || is("-"))) {
            auto n = std::make_unique<RowInt>();
            n->op = is("+") ? RowInt::Op::add : RowInt::Op::sub;
            ++p_;
            n->l = std::move(l);
            n->r = intTerm();
            if (!n->r) return nullptr;
            l = std::move(n);
        }
        return l;
    }
    std::unique_ptr<RowInt> intTerm()
    {
        auto n = std::make_unique<RowInt>();
        if (is("-")) {
            ++p_;
            n->op = RowInt::Op::neg;
            n->l = intTerm();
            return n->l ? std::move(n) : nullptr;
        }
        if (is("(")) {
            ++p_;
            auto e = intExpr();
            if (!e || !expect(")")) return nullptr;
            return e;
        }
        const Token& t = t_[p_];
        if (t.type == Token::number) {
            std::int32_t v = 0;
            if (!whole(v)) return nullptr;
            n->value = v;
            return n;
        }
        if (t.type != Token::ident) return fail("expected an integer operand"), nullptr;
        n->op = RowInt::Op::ref;
        n->csno = coefficient_(t.text);
        if (n->csno == 0) return fail("unknown coefficient " + t.text), nullptr;
        ++p_;
        if (is("(")) {
            ++p_;
            do {
                if (is(",")) ++p_;
                RowPlace x;
                if (!place(x)) return nullptr;
                n->args.push_back(x);
            } while (is(","));
            if (!expect(")")) return nullptr;
        }
        return n;
    }

    std::vector<Token> t_;
    std::size_t p_ = 0;
    std::string fault_;
    std::int32_t subsets_ = 0;
    const std::function<std::int32_t(const std::string&)>& coefficient_;
    // Names in scope with their slots: the rows' first, then the present term's, then those of
    // open sums.
    std::vector<std::pair<std::string, int>> scope_;
    std::vector<int> lastLoops_;
    std::vector<RowNode*> divisions_;
    std::vector<RowNode*> logarithms_;
    std::vector<RowLoop>* slots_ = nullptr;
};

}  // namespace

// Everything load() reads. The last lists run parallel to the submatrices, with a null or 0 entry
// where something does not apply, so that one subscript, the number less one, serves for all.
struct RefRowsEvaluator::Tables {
    std::vector<RefCoefficient> coefficients;
    std::vector<RefSubset> subsets;
    std::vector<std::vector<std::int32_t>> variableArgs, equationArgs;   // [n - 1]
    std::vector<std::unique_ptr<RowRoutine>> routines;                   // [subm - 1], null for none
    std::vector<std::unique_ptr<RowSimple>> simple;                      // [subm - 1]
    std::vector<std::int32_t> factors;                                   // [subm - 1], 0 for none
    std::vector<std::string> mismatches;
};

namespace {

// The set a place of a routine's entries stands for, 0 when it cannot be
// told (a fixed position); a chain applied to a position of another set
// than its subset's small set is reported through `bad`.
std::int32_t placeSet(const RowPlace& x, const RowRoutine& r, const std::vector<RefSubset>& subsets,
                      const std::function<void(const std::string&)>& bad)
{
    // Follows a place from the inside out. An index over the small set of subset 3 seen through
    // map3 ends in the big set of subset 3. The first element of a subset is already a position in
    // its big set.
    std::int32_t set = 0;
    if (x.element != 0)
        set = subsets.at(static_cast<std::size_t>(x.element - 1)).big;
    else if (x.slot >= 0)
        set = r.slots.at(static_cast<std::size_t>(x.slot)).set;
    for (std::size_t k = x.maps.size(); k-- > 0;) {
        const RefSubset& s = subsets.at(static_cast<std::size_t>(x.maps[k] - 1));
        // A fixed position has set 0 and passes unexamined into its first mapping; from there on
        // the set is known and the chain is checked.
        if (set != 0 && set != s.small)
            bad("map" + std::to_string(x.maps[k]) + " applied to a position of set " + std::to_string(set));
        set = s.big;
    }
    return set;
}

void checkPlaces(const std::vector<RowPlace>& places, const std::vector<std::int32_t>& sets, const std::string& what,
                 const RowRoutine& r, const std::vector<RefSubset>& subsets,
                 const std::function<void(const std::string&)>& bad)
{
    // Without matching counts the pairwise comparison below would run past one of the lists.
    if (places.size() != sets.size()) return bad(what + " with " + std::to_string(places.size()) + " arguments");
    for (std::size_t k = 0; k < places.size(); ++k) {
        const std::int32_t set = placeSet(places[k], r, subsets, bad);
        if (set != 0 && set != sets[k])
            bad("argument " + std::to_string(k + 1) + " of " + what + " over set " + std::to_string(set) +
                ", not set " + std::to_string(sets[k]));
    }
}

void checkNode(const RowNode& n, const RowRoutine& r, const std::vector<RefCoefficient>& coefficients,
               const std::vector<RefSubset>& subsets, const std::function<void(const std::string&)>& bad)
{
    if (n.op == RowOp::ref) {
        const RefCoefficient& c = coefficients.at(static_cast<std::size_t>(n.csno - 1));
        checkPlaces(n.args, c.args, c.name, r, subsets, bad);
    }
    if (n.integer) {
        // A std::function, because a lambda has no name of its own by which it could call itself.
        std::function<void(const RowInt&)> walk = [&](const RowInt& i) {
            if (i.op == RowInt::Op::ref) {
                const RefCoefficient& c = coefficients.at(static_cast<std::size_t>(i.csno - 1));
                checkPlaces(i.args, c.args, c.name, r, subsets, bad);
            }
            if (i.l) walk(*i.l);
            if (i.r) walk(*i.r);
        };
        walk(*n.integer);
    }
    if (n.l) checkNode(*n.l, r, coefficients, subsets, bad);
    if (n.r) checkNode(*n.r, r, coefficients, subsets, bad);
}

}  // namespace

// Filled by load(), each line starting with the submatrix's tag. An entry does not make load()
// fail.
const std::vector<std::string>& RefRowsEvaluator::mismatches() const { return t_->mismatches; }

RefRowsEvaluator::RefRowsEvaluator() : t_(std::make_unique<Tables>()) {}
RefRowsEvaluator::~RefRowsEvaluator() = default;

bool RefRowsEvaluator::load(const std::string& dir, std::string& fault, RefForm form)
{
    *t_ = Tables{};
    // Along with the tables this drops what an earlier call read, so the evaluator can be loaded
    // again for another form or folder.
    submatrices_.clear();
    standin::TsvTable t;
    if (!readTable(dir + "/coefficients.tsv", {"csno", "name", "args"}, t, fault)) return false;
    for (const auto& r : t.rows) {
        // Later look-ups go by number less one, so the rows are expected in number order, starting
        // from 1.
        RefCoefficient c;
        if (!intField(t, r, "csno", c.csno) || !intList(standin::field(t, r, "args"), c.args))
            return fault = "coefficients.tsv line " + std::to_string(r.line), false;
        c.name = standin::field(t, r, "name");
        t_->coefficients.push_back(c);
    }
    if (!readTable(dir + "/subsets.tsv", {"ssno", "small", "big"}, t, fault)) return false;
    for (const auto& r : t.rows) {
        RefSubset s;
        if (!intField(t, r, "ssno", s.ssno) || !intField(t, r, "small", s.small) || !intField(t, r, "big", s.big))
            return fault = "subsets.tsv line " + std::to_string(r.line), false;
        t_->subsets.push_back(s);
    }
    // The position of a row stands for the number of the variable or equation, as no number column
    // is read here.
    auto argTable = [&](const char* file, std::vector<std::vector<std::int32_t>>& out) {
        if (!readTable(dir + "/" + file, {"args"}, t, fault)) return false;
        for (const auto& r : t.rows) {
            std::vector<std::int32_t> a;
            if (!intList(standin::field(t, r, "args"), a))
                return fault = std::string(file) + " line " + std::to_string(r.line), false;
            out.push_back(a);
        }
        return true;
    };
    if (!argTable("variables.tsv", t_->variableArgs) || !argTable("equations.tsv", t_->equationArgs)) return false;

    const std::function<std::int32_t(const std::string&)> coefficient = [this](const std::string& name) {
        if (name.size() == 6 && name[0] == 'c' && std::isdigit(static_cast<unsigned char>(name[1]))) {
            const std::int32_t n = std::atoi(name.c_str() + 1);
            // A name shaped like a storage name is taken by its number alone. If that is out of
            // range the answer is "unknown", without a search through the names.
            return n >= 1 && n <= static_cast<std::int32_t>(t_->coefficients.size()) ? n : 0;
        }
        for (const RefCoefficient& c : t_->coefficients)
            if (c.name == name) return c.csno;
        return 0;
    };
    if (!readTable(dir + "/beqs.tsv", {"subm", "equation", "variable", "form", "tag", "arrays"}, t, fault))
        return false;
    // Tables without this column are accepted; their submatrices then have no text, and those that
    // are not simple count as not stated.
    const bool hasEntries = t.column("entries") >= 0;
    for (const auto& r : t.rows) {
        RefSubmatrixInfo b;
        if (!intField(t, r, "subm", b.subm) || !intField(t, r, "equation", b.equation) ||
            !intField(t, r, "variable", b.variable))
            return fault = "beqs.tsv line " + std::to_string(r.line), false;
        b.simple = standin::field(t, r, "form") == "simple";
        b.tag = standin::field(t, r, "tag");
        if (hasEntries) b.entries = formOf(t, r, "entries", form);
        b.departs = departsIn(t, r);
        std::unique_ptr<RowRoutine> routine;
        // Only a submatrix that is not simple and has a text gets a routine. The null pointer in
        // other cases is what stated() and submatrix() go by.
        if (!b.simple && !b.entries.empty()) {
            routine = std::make_unique<RowRoutine>();
            EntriesParser parser(b.entries, static_cast<std::int32_t>(t_->subsets.size()), coefficient);
            if (!parser.parse(*routine))
                return fault = "beqs.tsv line " + std::to_string(r.line) + " (" + b.tag + "): " + parser.fault(), false;
        }
        std::vector<std::int32_t> arrays;
        if (!intList(standin::field(t, r, "arrays"), arrays))
            return fault = "beqs.tsv line " + std::to_string(r.line), false;
        // For a simple submatrix the first array listed is the coefficient that may supply its
        // factor. Zero, for none, is refused later if the record asks for a factor.
        t_->factors.push_back(b.simple && !arrays.empty() ? arrays[0] : 0);
        submatrices_.push_back(b);
        t_->routines.push_back(std::move(routine));
        // Reserves the place that the records of sf.tsv fill below.
        t_->simple.push_back(nullptr);
    }
    if (!readTable(dir + "/sf.tsv", {"subm", "sign", "kind", "constant", "rowsets", "innersets", "vpos", "cpos"}, t,
                   fault))
        return false;
    for (const auto& r : t.rows) {
        auto f = std::make_unique<RowSimple>();
        std::int32_t subm = 0;
        if (!intField(t, r, "subm", subm) || subm < 1 || subm > static_cast<std::int32_t>(submatrices_.size()) ||
            !intList(standin::field(t, r, "rowsets"), f->rowSets) ||
            !intList(standin::field(t, r, "innersets"), f->innerSets) ||
            !intList(standin::field(t, r, "vpos"), f->vpos) || !intList(standin::field(t, r, "cpos"), f->cpos))
            return fault = "sf.tsv line " + std::to_string(r.line), false;
        f->sign = standin::field(t, r, "sign") == "-" ? '-' : '+';
        // With kind "cf" the entries come from the coefficient noted above; with any other kind
        // the constant is used.
        f->factor = standin::field(t, r, "kind") == "cf";
        f->constant = std::strtof(standin::field(t, r, "constant").c_str(), nullptr);
        t_->simple[static_cast<std::size_t>(subm - 1)] = std::move(f);
    }
    // Consistency checks, made when all tables are present. They compare the entries with the
    // argument lists of equation and variable and report differences without rejecting the model.
    for (const RefSubmatrixInfo& b : submatrices_) {
        const RowRoutine* r = t_->routines[static_cast<std::size_t>(b.subm - 1)].get();
        if (r == nullptr) continue;
        const auto bad = [&](const std::string& what) { t_->mismatches.push_back(b.tag + ": " + what); };
        // The rows run over the equation's arguments, the last outermost.
        const auto& eargs = equationArgs(b.equation);
        bool rowsMatch = r->rowLoops == eargs.size();
        // An equation over the sets {2, 5} must have its rows written as a loop over set 5 with a
        // loop over set 2 inside, so that the first argument varies fastest.
        for (std::size_t k = 0; rowsMatch && k < r->rowLoops; ++k)
            rowsMatch = r->slots[k].set == eargs[eargs.size() - 1 - k];
        if (!rowsMatch) bad("rows not over the equation's arguments, the last first");
        for (const RowTerm& term : r->terms) {
            checkPlaces(term.column, variableArgs(b.variable), "the column", *r, t_->subsets, bad);
            checkNode(*term.value, *r, t_->coefficients, t_->subsets, bad);
        }
    }
    return true;
}

std::vector<std::int32_t> RefRowsEvaluator::submatricesOf(std::int32_t eqno) const
{
    // In table order, which is also the order in which equation() joins the entries.
    std::vector<std::int32_t> out;
    for (const RefSubmatrixInfo& b : submatrices_)
        if (b.equation == eqno) out.push_back(b.subm);
    return out;
}

const std::vector<std::int32_t>& RefRowsEvaluator::equationArgs(std::int32_t eqno) const
{
    // Throws std::out_of_range for an equation number that is not in the table.
    return t_->equationArgs.at(static_cast<std::size_t>(eqno - 1));
}
const std::vector<std::int32_t>& RefRowsEvaluator::variableArgs(std::int32_t vcno) const
{
    return t_->variableArgs.at(static_cast<std::size_t>(vcno - 1));
}

namespace {

std::int64_t product(const RefModel& m, const std::vector<std::int32_t>& sets)
{
    // Starts from 1, the count for an object without arguments; a negative size is taken as empty
    // and makes the product 0.
    std::int64_t n = 1;
    for (auto s : sets) n *= std::max<std::int32_t>(m.ssz.at(static_cast<std::size_t>(s)), 0);
    return n;
}

// One routine's expansion: the loops, the collection rule, the merge
// markers and the first zero divisor.
class RowExpansion {
public:
    // Carries out one routine: rowLoop() runs the row indices, termLoop() each term's own, and
    // collect() computes and files a value. at_ is given its size from the routine's slots, so the
    // routine must be fully parsed by now. The other arguments are kept by reference for the
    // length of run().
    RowExpansion(const RowRoutine& r, const RefModel& m, const std::vector<RefCoefficient>& coefficients,
                 const std::vector<std::int32_t>& variableArgs, const RefSubmatrixInfo& b, const RefRowSwitches& sw,
                 RefRowsOutcome& out)
        : r_(r), m_(m), coefficients_(coefficients), vargs_(variableArgs), b_(b), sw_(sw), out_(out),
          at_(r.slots.size(), 0)
    {
    }

    void run()
    {
        row_ = 0;
        rowLoop(0);
    }

private:
    bool faulted() const { return !out_.fault.empty(); }
    // The first fault stays. Unlike in Evaluation, all loops test for it and stop early.
    void fault(const std::string& what)
    {
        if (out_.fault.empty()) out_.fault = b_.tag + ": " + what;
    }

    void rowLoop(std::size_t k)
    {
        if (faulted() || stopped_) return;
        if (k == r_.rowLoops) {
            // Counted before any term is looked at, so a row without entries still has its number
            // and later rows do not move up.
            ++row_;
            // Marks where this row begins, so that its entries can be taken back if a logarithm
            // fails in it.
            rowStart_ = out_.entries.size();
            for (const RowTerm& t : r_.terms) termLoop(t, 0);
            // A failed logarithm ends the submatrix before this row is handed on.
            if (stopped_) out_.entries.resize(rowStart_);
            return;
        }
        // A set that is empty or negative in size gives no pass through the loop, and therefore no
        // rows.
        const std::int32_t n = m_.ssz.at(static_cast<std::size_t>(r_.slots[k].set));
        for (std::int32_t v = 1; v <= n && !faulted(); ++v) {
            at_[k] = v;
            rowLoop(k + 1);
        }
    }

    void termLoop(const RowTerm& t, std::size_t k)
    {
        if (faulted() || stopped_) return;
        if (k == t.loops.size()) return collect(t);
        const auto slot = static_cast<std::size_t>(t.loops[k]);
        const std::int32_t n = m_.ssz.at(static_cast<std::size_t>(r_.slots[slot].set));
        for (std::int32_t v = 1; v <= n && !faulted(); ++v) {
            // The slot belongs to this loop alone, so nothing has to be restored afterwards.
            at_[slot] = v;
            termLoop(t, k + 1);
        }
    }

    std::int64_t position(const RowPlace& x)
    {
        std::int64_t p = 0;
        if (x.element != 0) {
            const auto& map = m_.maps.at(static_cast<std::size_t>(x.element));
            // After a fault the functions here return 1, a harmless-looking position that keeps
            // the arithmetic going; the callers test faulted() before they use an element.
            if (map.empty()) return fault("subset " + std::to_string(x.element) + " has no first element"), 1;
            p = map[0];
        } else if (x.slot >= 0) {
            // For an index at 1 this gives 0. That is allowed in a test such as i-1 = 0, but is
            // refused as soon as it is used for a mapping or an element.
            p = at_[static_cast<std::size_t>(x.slot)] - (x.minusOne ? 1 : 0);
        } else {
            p = x.position;
        }
        for (std::size_t k = x.maps.size(); k-- > 0;) {
            const auto& map = m_.maps.at(static_cast<std::size_t>(x.maps[k]));
            if (p < 1 || p > static_cast<std::int64_t>(map.size()))
                return fault("position " + std::to_string(p) + " outside subset " + std::to_string(x.maps[k])), 1;
            p = map[static_cast<std::size_t>(p - 1)];
        }
        return p;
    }

    // The 1-based number of an element over `sets`, first argument fastest.
    std::int64_t number(const std::vector<RowPlace>& places, const std::vector<std::int32_t>& sets,
                        const std::string& what)
    {
        if (places.size() != sets.size()) return fault(what + " with a wrong number of arguments"), 1;
        // For sets of 3 and 4 elements the places (2, 3) give (2-1)*1 + (3-1)*3 = 7, and 8 once
        // the one is added at the end. Entries carry this count from 1, while array access takes
        // the one off again.
        std::int64_t n = 0, stride = 1;
        for (std::size_t k = 0; k < places.size(); ++k) {
            const std::int64_t p = position(places[k]);
            const std::int32_t size = m_.ssz.at(static_cast<std::size_t>(sets[k]));
            if (p < 1 || p > size)
                return fault(what + " argument " + std::to_string(k + 1) + " at " + std::to_string(p) +
                             " outside set " + std::to_string(sets[k])),
                       1;
            n += (p - 1) * stride;
            stride *= size;
        }
        return n + 1;
    }

    float eval(const RowNode& n)
    {
        switch (n.op) {
        case RowOp::number:
            return n.value;
        case RowOp::ref: {
            const RefCoefficient& c = coefficients_.at(static_cast<std::size_t>(n.csno - 1));
            const std::int64_t k = number(n.args, c.args, c.name);
            // The number is meaningless after a fault, so the array must not be touched.
            if (faulted()) return 0.0f;
            const auto& a = m_.arrays.at(static_cast<std::size_t>(n.csno));
            // The number fits the sets, yet the array handed in by the test may be shorter than
            // they demand.
            if (k > static_cast<std::int64_t>(a.size())) return fault(c.name + " shorter than its sets"), 0.0f;
            return a[static_cast<std::size_t>(k - 1)];
        }
        case RowOp::neg:
            return -eval(*n.l);
        case RowOp::add: {
            // As in Evaluation, the left operand is computed in a statement of its own so that the
            // first failure recorded is the leftmost.
            const float a = eval(*n.l);
            return a + eval(*n.r);
        }
        case RowOp::sub: {
            const float a = eval(*n.l);
            return a - eval(*n.r);
        }
        case RowOp::mul: {
            const float a = eval(*n.l);
            return a * eval(*n.r);
        }
        case RowOp::choice: {
            bool all = true;
            for (const RowNode::Test& t : n.tests) all = all && holds(t);
            // Only the chosen branch is computed. This allows IF(i > 1, c(i-1), 0): for i = 1 the
            // element before the first is not looked up, and a division in the other branch cannot
            // fail.
            return eval(all ? *n.l : *n.r);
        }
        case RowOp::sum: {
            const auto slot = static_cast<std::size_t>(n.slot);
            const std::int32_t size = m_.ssz.at(static_cast<std::size_t>(r_.slots[slot].set));
            float total = 0.0f;
            for (std::int32_t v = 1; v <= size && !faulted(); ++v) {
                at_[slot] = v;
                // The body's value is added whole, even if it is a sum itself; this differs from
                // Evaluation::apply(), which adds the parts one at a time.
                total = total + eval(*n.l);
            }
            return total;
        }
        case RowOp::logarithm: {
            const float a = eval(*n.l);
            // A quiet comparison: a NaN argument goes on to the logarithm and
            // raises no flag that a later check would find.
            if (!std::islessequal(a, 0.0f)) return std::log(a);
            // Only the first failing logarithm is recorded. Clearing the outcome drops a zero
            // divisor noted earlier, so the logarithm takes precedence, and with its code in place
            // later divisions no longer record themselves.
            if (!stopped_) {
                RefOutcome& o = out_.division;
                o = RefOutcome{};
                o.errorCode = 32;
                o.logarithm = n.ordinal;
                o.numerator = a;
                for (int s : n.active)
                    o.indices.push_back({r_.slots[static_cast<std::size_t>(s)].name,
                                         r_.slots[static_cast<std::size_t>(s)].set, at_[static_cast<std::size_t>(s)]});
                // Ends the remaining loops. The value being formed is still finished with 0, but
                // rowLoop() removes this row's entries again.
                stopped_ = true;
            }
            return 0.0f;
        }
        case RowOp::integer:
            // The expression is exact in integers and rounded once, here, when it becomes single
            // precision.
            return static_cast<float>(integer(*n.integer));
        case RowOp::div: {
            const float a = eval(*n.l);
            const float d = eval(*n.r);
            // A NaN divisor compares unequal to zero and goes through the normal division, as does
            // any division annotated with 0.
            if (n.ordinal == 0 || d != 0.0f) return a / d;
            if (out_.division.errorCode == 0) {
                RefOutcome& o = out_.division;
                o.errorCode = 2;
                o.division = n.ordinal;
                o.numerator = a;
                o.divisor = d;
                for (int s : n.active)
                    o.indices.push_back({r_.slots[static_cast<std::size_t>(s)].name,
                                         r_.slots[static_cast<std::size_t>(s)].set, at_[static_cast<std::size_t>(s)]});
            }
            // Replaces the quotient at each zero divisor, not just the recorded one. The expansion
            // goes on, in contrast to a failed logarithm.
            return 1.0f;
        }
        }
        return 0.0f;
    }

    // An integer expression in 64 bits; a sum or difference outside +-1e9
    // goes through the library's rule: 1 on leaving 32 bits or while the
    // overflow flag stands, which it then raises.
    std::int64_t integer(const RowInt& n)
    {
        switch (n.op) {
        case RowInt::Op::number:
            return n.value;
        case RowInt::Op::ref: {
            const RefCoefficient& c = coefficients_.at(static_cast<std::size_t>(n.csno - 1));
            const std::int64_t k = number(n.args, c.args, c.name);
            if (faulted()) return 0;
            // Integer values are stored apart from the single-precision ones, and a model need not
            // have them for each coefficient, so both the slot and its length are checked.
            if (static_cast<std::size_t>(n.csno) >= m_.integers.size() ||
                k > static_cast<std::int64_t>(m_.integers[static_cast<std::size_t>(n.csno)].size()))
                return fault(c.name + " has no integer values"), 0;
            return m_.integers[static_cast<std::size_t>(n.csno)][static_cast<std::size_t>(k - 1)];
        }
        case RowInt::Op::neg:
            return -integer(*n.l);
        case RowInt::Op::add:
        case RowInt::Op::sub: {
            const std::int64_t a = integer(*n.l);
            const std::int64_t b = integer(*n.r);
            const std::int64_t v = n.op == RowInt::Op::add ? a + b : a - b;
            constexpr std::int64_t direct = 1000000000;
            // Two operands within 1e9 give at most 2e9 in size, which is below the 32-bit limit of
            // 2147483647. Such results are exact and are returned even while the overflow flag
            // stands.
            if (a >= -direct && a <= direct && b >= -direct && b <= direct) return v;
            // 1500000000 + 1000000000 = 2500000000 leaves 32 bits, so the result is 1 and the flag
            // is raised. After that 1500000000 + 1 also gives 1, although 1500000001 would fit,
            // because one operand is beyond 1e9 and the flag stands.
            if (overflow_ || v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max()) {
                overflow_ = true;
                out_.integerOverflow = true;
                return 1;
            }
            return v;
        }
        }
        return 0;
    }

    bool holds(const RowNode::Test& t)
    {
        const std::int64_t a = position(t.left), b = position(t.right);
        switch (t.relation) {
        case Relation::gt: return a > b;
        case Relation::lt: return a < b;
        case Relation::ge: return a >= b;
        case Relation::le: return a <= b;
        case Relation::eq: return a == b;
        case Relation::ne: return a != b;
        }
        return false;
    }

    void collect(const RowTerm& t)
    {
        // Every value is computed, also one the rules then drop.
        const float v = eval(*t.value);
        // Computed after the value, so when both go wrong it is the value's fault that is
        // reported.
        const std::int64_t c = number(t.column, vargs_, "the column");
        if (faulted()) return;
        // Zeros, of either sign, are dropped unless the switch keeps them. This comes before
        // merging, so a dropped zero neither changes an entry nor leaves a marker.
        if (!sw_.kzc && v == 0.0f) return;
        // Applies only when the switch is on and a test function was given; that function receives
        // the variable and the component counted from 1.
        if (sw_.fmrhsc && sw_.excluded && sw_.excluded(b_.variable, c)) return;
        if (t.merge) {
            const auto at = marker_.find(c);
            // Markers of earlier rows stay in the map and are told apart by their row number,
            // which saves clearing it for each row. If the present row has 3 in column 5 and a
            // merging term brings 4, the entry becomes 7 and none is added.
            if (at != marker_.end() && at->second.first == row_) {
                out_.entries[at->second.second].value += v;
                return;
            }
        }
        // Points at the entry about to be added, so it must come before the push. Non-merging
        // terms pass here too, and a later merging term then adds to the latest entry of that
        // column.
        if (r_.merging) marker_[c] = {row_, out_.entries.size()};
        out_.entries.push_back({b_.subm, row_, b_.variable, c, v});
    }

    const RowRoutine& r_;
    const RefModel& m_;
    const std::vector<RefCoefficient>& coefficients_;
    const std::vector<std::int32_t>& vargs_;
    const RefSubmatrixInfo& b_;
    const RefRowSwitches& sw_;
    RefRowsOutcome& out_;
    // The present value of each loop and sum index, by slot.
    std::vector<std::int32_t> at_;
    std::int32_t row_ = 0;
    std::size_t rowStart_ = 0;
    bool stopped_ = false;                 // a logarithm failed
    // Takes its start from the switches, so a flag raised before the expansion already counts. sw_
    // has to stay declared above it, because members are initialised in the order of declaration.
    bool overflow_ = sw_.integerOverflowRaised;
    std::map<std::int64_t, std::pair<std::int32_t, std::size_t>> marker_;   // component: row, entry
};

}  // namespace

std::int64_t RefRowsEvaluator::rowCount(const RefModel& m, std::int32_t eqno) const
{
    // The product of the equation's set sizes, or 1 for an equation without arguments.
    return product(m, equationArgs(eqno));
}
std::int64_t RefRowsEvaluator::componentCount(const RefModel& m, std::int32_t vcno) const
{
    return product(m, variableArgs(vcno));
}
bool RefRowsEvaluator::stated(std::int32_t subm) const
{
    // True only for a submatrix with a parsed text. The simple ones give false as well, although
    // submatrix() can expand them from their record.
    return t_->routines.at(static_cast<std::size_t>(subm - 1)) != nullptr;
}

// Expands one submatrix, either through its routine or, for the simple form, through the loops
// described by its sf record. Problems are returned in the outcome's fault, and the model is not
// changed.
RefRowsOutcome RefRowsEvaluator::submatrix(std::int32_t subm, const RefModel& m, const RefRowSwitches& sw) const
{
    RefRowsOutcome out;
    if (subm < 1 || subm > static_cast<std::int32_t>(submatrices_.size())) {
        out.fault = "no submatrix " + std::to_string(subm);
        return out;
    }
    const RefSubmatrixInfo& b = submatrices_[static_cast<std::size_t>(subm - 1)];
    const auto& vargs = variableArgs(b.variable);
    if (!b.simple) {
        const RowRoutine* r = t_->routines[static_cast<std::size_t>(subm - 1)].get();
        if (r == nullptr) {
            out.fault = b.tag + ": no entries stated";
            return out;
        }
        RowExpansion(*r, m, t_->coefficients, vargs, b, sw, out).run();
        // Covers logarithms too, whose failures are recorded in the same field.
        if (out.division.errorCode != 0) out.failedSubm = subm;
        return out;
    }
    const RowSimple* f = t_->simple[static_cast<std::size_t>(subm - 1)].get();
    if (f == nullptr) {
        out.fault = "submatrix " + std::to_string(subm) + ": no sf record";
        return out;
    }
    // The description's loops: the row indices in record order, the first
    // outermost, a row per combination; the inner indices inside each row.
    std::vector<std::int32_t> sets = f->rowSets;
    // Joined into one list so that a single recursion runs all loops, and so that vpos and cpos
    // can refer to either kind of index by one number.
    sets.insert(sets.end(), f->innerSets.begin(), f->innerSets.end());
    std::vector<std::int32_t> at(sets.size(), 1);
    std::int32_t row = 0;
    const std::size_t nrow = f->rowSets.size();
    std::function<void(std::size_t)> loop = [&](std::size_t k) {
        if (!out.fault.empty()) return;
        // Reached once for each combination of the row indices, before any inner loop starts. It
        // comes ahead of the test below because with no inner sets both depths are the same, and
        // the row must be counted before its entry is made.
        if (k == nrow) ++row;
        if (k == sets.size()) {
            float x = f->constant;
            if (f->factor) {
                const std::int32_t csno = t_->factors[static_cast<std::size_t>(subm - 1)];
                if (csno < 1 || csno > static_cast<std::int32_t>(t_->coefficients.size())) {
                    out.fault = "submatrix " + std::to_string(subm) + ": no factor";
                    return;
                }
                const RefCoefficient& c = t_->coefficients.at(static_cast<std::size_t>(csno - 1));
                std::int64_t n = 0, stride = 1;
                for (std::size_t j = 0; j < f->cpos.size() && j < c.args.size(); ++j) {
                    // With cpos {2, -3} and the indices at {1, 4} the positions are 4 and 3. If
                    // the coefficient's first set has 5 elements, the offset is (4-1)*1 + (3-1)*5
                    // = 13.
                    const std::int32_t p = f->cpos[j] > 0 ? at[static_cast<std::size_t>(f->cpos[j] - 1)] : -f->cpos[j];
                    n += (p - 1) * stride;
                    stride *= m.ssz.at(static_cast<std::size_t>(c.args[j]));
                }
                const auto& a = m.arrays.at(static_cast<std::size_t>(csno));
                if (n >= static_cast<std::int64_t>(a.size())) {
                    out.fault = "submatrix " + std::to_string(subm) + ": factor outside " + c.name;
                    return;
                }
                x = a[static_cast<std::size_t>(n)];
            }
            // The sign applies to the constant and the coefficient's value alike. Turning a zero
            // round gives minus zero, which the next line still treats as zero.
            if (f->sign == '-') x = -x;
            if (x == 0.0f && !sw.kzc) return;
            std::int64_t comp = 0, stride = 1;
            for (std::size_t j = 0; j < f->vpos.size() && j < vargs.size(); ++j) {
                const std::int32_t p = f->vpos[j] > 0 ? at[static_cast<std::size_t>(f->vpos[j] - 1)] : -f->vpos[j];
                // Formed like the coefficient's offset, but over the variable's sets. It counts
                // from zero here and is raised by one where it is handed on.
                comp += (p - 1) * stride;
                stride *= m.ssz.at(static_cast<std::size_t>(vargs[j]));
            }
            if (sw.fmrhsc && sw.excluded && sw.excluded(b.variable, comp + 1)) return;
            out.entries.push_back({subm, row, b.variable, comp + 1, x});
            return;
        }
        const std::int32_t n = m.ssz.at(static_cast<std::size_t>(sets[k]));
        // The loop counter is the shared index itself, so the deeper levels and the position
        // look-ups read the present value directly.
        for (at[k] = 1; at[k] <= n; ++at[k]) loop(k + 1);
    };
    loop(0);
    return out;
}

RefRowsOutcome RefRowsEvaluator::equation(std::int32_t eqno, const RefModel& m, const RefRowSwitches& sw) const
{
    RefRowsOutcome out;
    // The submatrices are expanded one after another in table order and their entries strung
    // together; row numbers start again at 1 in each.
    for (std::int32_t subm : submatricesOf(eqno)) {
        RefRowsOutcome one = submatrix(subm, m, sw);
        // Done before the checks, so entries made ahead of a fault or a failure are part of the
        // result. The submatrices after it are not expanded.
        out.entries.insert(out.entries.end(), one.entries.begin(), one.entries.end());
        if (!one.fault.empty()) {
            out.fault = one.fault;
            return out;
        }
        if (one.division.errorCode != 0) {
            out.division = one.division;
            out.failedSubm = subm;
            return out;
        }
    }
    return out;
}

}  // namespace standin::testing
