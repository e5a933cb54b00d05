/*
 * Turns statement rows of a manifest into flat lists of typed tokens. A formula text is read by
 * recursive descent in Parser into a left object, a right-hand tree and an optional condition;
 * Emitter then walks these and appends tokens in reading order while tracking which indices are
 * bound. Rows without a text get a plain list built from the coefficients they name. Index tokens
 * are positions in a name list, so that list must already hold the formulas' index names, as
 * formulaIndexNames gathers them, when statementTokenList runs. Parsing and emitting report
 * failure as false plus a message in fault.
 */
#include "standin/tokenlist.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string_view>

#include "services/core/text.hpp"

namespace standin {

namespace {

// A formula text, as the model states it:
//   formula  := object "=" expr [ "where" expr relation expr ]
//               [ "loops" index { "," index } ]
//   relation := ">" | "<" | ">=" | "<=" | "=" | "<>"
//   object   := name [ "(" arg { "," arg } ")" ]
//   arg      := index | position | "map" N "(" arg ")"
//   expr     := term { ("+" | "-") term }
//   term     := factor { ("*" | "/") factor }
//   factor   := "-" factor | number | object | "(" expr ")"
//             | "SUM(" index "in set" N [ "|" index "=" index ] ":" expr ")"
// A name is a coefficient's name or "c" and its five-digit number; "mapN"
// applies subset N's mapping.  An index is a lower-case letter with at most
// one more character, or a longer name of its own ("XX01").  An index named twice on the left writes
// the diagonal.  "where" writes only the elements meeting the condition;
// "loops" gives the loop nest outermost first where it is not the usual
// one (last argument outermost): the token list does not show it.

struct Arg {
    bool element = false;
    // Filled only when element is false; for an element, position holds the value instead.
    std::string index;             // an index's name
    std::int32_t position = 0;     // a fixed element's position
    // "map2(map5(i))" gives {2, 5}, so the last entry is the mapping applied directly to the index
    // or position.
    std::vector<std::int32_t> maps;   // subsets, outermost first
};

// One tagged node for all kinds; kind decides which of the other fields carry a value, and the
// rest keep their defaults.
struct Node {
    enum class Kind { Number, Object, Negate, Binary, Bracket, Sum } kind = Kind::Number;
    std::string text;              // a number's text, a binary operator
    std::int32_t csno = 0;
    std::vector<Arg> args;
    // Binary has two children, left then right; Negate, Bracket and Sum have one; Number and
    // Object have none. Emitter::node indexes the children by kind without checking the count.
    std::vector<std::unique_ptr<Node>> sub;
    std::string index;             // a sum's index, set and condition
    std::int32_t set = 0;
    // Both empty when the sum has no "|" part; the emitter tests condLeft alone for this.
    std::string condLeft, condRight;
};

// A condition on the written element: its two sides and the relation's
// word in the token list.
struct Condition {
    // Null when the formula has no "where". The parser creates both together, so testing left is
    // enough.
    std::unique_ptr<Node> left, right;
    std::string relation;
};

class Parser {
public:
    // Manifest and text are held by reference and view, so both must outlive the parser.
    Parser(const Manifest& m, std::string_view text) : m_(m), s_(text) {}

    // Reads the whole text or fails; lhs, rhs and cond may be partly filled after a failure and
    // are then of no use.
    [[nodiscard]] bool formula(Node& lhs, Node& rhs, Condition& cond)
    {
        if (!object(lhs)) return false;
        if (!take('=')) return failAt("\"=\" expected after the object");
        if (!expr(rhs)) return false;
        // word() consumes what it reads, so the position is kept to step back when the next word
        // is not the keyword. After a "where" part it moves to the end of the condition, so that
        // "loops" is looked for there.
        std::size_t from = at_;
        if (word() == "where") {
            cond.left = std::make_unique<Node>();
            cond.right = std::make_unique<Node>();
            if (!expr(*cond.left)) return false;
            if (!relation(cond.relation)) return failAt("relation expected in the condition");
            if (!expr(*cond.right)) return false;
            from = at_;
        }
        at_ = from;
        if (word() == "loops") {
            std::vector<std::string> loops;
            do {
                const std::string w = word();
                // The loop names are checked against the left object's index arguments and then
                // dropped; nothing of them reaches the emitter.
                if (!isIndex(w) || !namedOnLeft(lhs, w)) return failAt("index of the object expected in loops");
                loops.push_back(w);
            } while (take(','));
        } else {
            at_ = from;
        }
        skip();
        // The grammar stops quietly at the first character it cannot continue with, so leftover
        // text such as a surplus ")" is caught here.
        if (at_ != s_.size()) return failAt("text after the formula");
        return true;
    }

    const std::string& fault() const { return fault_; }

private:
    static bool namedOnLeft(const Node& lhs, const std::string& w)
    {
        return std::any_of(lhs.args.begin(), lhs.args.end(), [&](const Arg& a) { return !a.element && a.index == w; });
    }
    // Takes the first character, then looks for a second: "<" followed by ">" gives NE, by "="
    // gives LE, by anything else LT. Since take() skips blanks, "> =" also reads as GE.
    [[nodiscard]] bool relation(std::string& word)
    {
        if (take('=')) word = "EQ";
        else if (take('>')) word = take('=') ? "GE" : "GT";
        else if (take('<')) word = take('>') ? "NE" : take('=') ? "LE" : "LT";
        else return false;
        return true;
    }
    void skip()
    {
        while (at_ < s_.size() && s_[at_] == ' ') ++at_;
    }
    // Moves past blanks even when the character does not match; nothing else is consumed.
    [[nodiscard]] bool peek(char c)
    {
        skip();
        return at_ < s_.size() && s_[at_] == c;
    }
    [[nodiscard]] bool take(char c)
    {
        if (!peek(c)) return false;
        ++at_;
        return true;
    }
    // Keeps the first fault, which is the innermost one, and returns false so that callers can
    // write "return failAt(...)". The column is one past the text consumed so far: after a
    // rejected word it points behind the word, not at its start.
    [[nodiscard]] bool failAt(const std::string& what)
    {
        // Column first: the writer's message holds 70 characters.
        if (fault_.empty()) fault_ = "col " + std::to_string(at_ + 1) + ": " + what;
        return false;
    }
    // Returns an empty string, consuming only blanks, when no letter, digit or underscore follows.
    // Callers therefore have to check the result.
    std::string word()
    {
        skip();
        const std::size_t from = at_;
        while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) != 0 || s_[at_] == '_')) ++at_;
        return std::string(s_.substr(from, at_ - from));
    }
    [[nodiscard]] bool number(const std::string& w, std::int32_t& n)
    {
        // Eight digits at most keep the value at or below 99999999, which fits std::int32_t, so
        // std::stoi cannot throw. On failure n is left as it was.
        if (w.empty() || w.size() > 8 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        n = std::stoi(w);
        return true;
    }
    [[nodiscard]] bool isIndex(const std::string& w)
    {
        // "i" and "i1" pass by the short form, "XX01" by the long one. The length limit keeps
        // keywords such as "where" from passing as an index.
        return (!w.empty() && w.size() <= 2 && std::islower(static_cast<unsigned char>(w[0])) != 0) || isLongIndex(w);
    }
    // The model compiler's own index names ("XX01"): an upper-case letter,
    // then letters and digits, three to eight characters.
    [[nodiscard]] static bool isLongIndex(const std::string& w)
    {
        return w.size() >= 3 && w.size() <= 8 && std::isupper(static_cast<unsigned char>(w[0])) != 0 &&
               std::all_of(w.begin(), w.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    }

    // Returns a coefficient number, or 0 when nothing matches. Object nodes use the result minus
    // one as a subscript into m_.coefficients, so a row's csno has to equal its place in that list
    // counted from 1.
    std::int32_t coefficient(const std::string& w)
    {
        std::int32_t n = 0;
        // "c00012" yields 12 if the manifest has at least 12 coefficients. A number out of range
        // is not an error yet: the text is still tried as a name below.
        if (w.size() == 6 && (w[0] == 'c' || w[0] == 'C') && number(w.substr(1), n) && n >= 1 &&
            n <= static_cast<std::int32_t>(m_.coefficients.size()))
            return n;
        for (const auto& c : m_.coefficients)
            if (services::equalTrimmedNoCase(c.name, w)) return c.csno;
        return 0;
    }

    // Calls itself for the inside of each "mapN(...)", so the innermost call stores the index or
    // position while the outer ones have already pushed their subsets.
    [[nodiscard]] bool arg(Arg& a)
    {
        const std::string w = word();
        std::int32_t n = 0;
        if (number(w, n)) {
            a.element = true;
            a.position = n;
            return true;
        }
        if (w.size() > 3 && w.starts_with("map") && number(w.substr(3), n)) {
            // The range is checked here because argumentSet later uses the number as a subscript
            // without a check.
            if (n < 1 || n > static_cast<std::int32_t>(m_.subsets.size())) return failAt("unknown subset " + w);
            a.maps.push_back(n);
            if (!take('(')) return failAt("\"(\" expected after " + w);
            if (!arg(a)) return false;
            if (!take(')')) return failAt("\")\" expected");
            return true;
        }
        if (!isIndex(w)) return failAt("index expected, not \"" + w + "\"");
        a.index = w;
        return true;
    }

    // Parentheses are optional, so a coefficient without arguments is written as its bare name;
    // "()" fails because an argument is expected after "(".
    [[nodiscard]] bool object(Node& n)
    {
        const std::string w = word();
        n.kind = Node::Kind::Object;
        n.csno = coefficient(w);
        if (n.csno == 0) return failAt("unknown coefficient \"" + w + "\"");
        if (take('(')) {
            do {
                Arg a;
                if (!arg(a)) return false;
                n.args.push_back(std::move(a));
            } while (take(','));
            if (!take(')')) return failAt("\")\" expected");
        }
        // Equal counts let the emitter use an argument's place k as a subscript into the
        // coefficient's args.
        if (n.args.size() != m_.coefficients[static_cast<std::size_t>(n.csno - 1)].args.size())
            return failAt("\"" + w + "\" wrong argument count");
        return true;
    }

    // Operands joined by the operators `ops`, grouped from the left.
    [[nodiscard]] bool chain(Node& n, std::string_view ops, bool (Parser::*operand)(Node&))
    {
        auto left = std::make_unique<Node>();
        if (!(this->*operand)(*left)) return false;
        for (;;) {
            skip();
            if (at_ >= s_.size() || ops.find(s_[at_]) == std::string_view::npos) break;
            const char op = s_[at_++];
            auto b = std::make_unique<Node>();
            b->kind = Node::Kind::Binary;
            // Plus and minus are stored as their token texts "R+" and "R-", while "*" and "/" stay
            // as they are; the emitter writes this text unchanged.
            b->text = op == '+' ? "R+" : op == '-' ? "R-" : std::string(1, op);
            b->sub.push_back(std::move(left));
            b->sub.push_back(std::make_unique<Node>());
            if (!(this->*operand)(*b->sub.back())) return false;
            left = std::move(b);
        }
        // The tree is built in separate nodes and moved into n only at the end, since the root is
        // not known until the last operator is read.
        n = std::move(*left);
        return true;
    }
    [[nodiscard]] bool expr(Node& n) { return chain(n, "+-", &Parser::term); }
    [[nodiscard]] bool term(Node& n) { return chain(n, "*/", &Parser::factor); }

    [[nodiscard]] bool factor(Node& n)
    {
        // The minus applies to the next factor only, so "-a*b" is read as (-a)*b, and "--a" nests
        // two Negate nodes.
        if (take('-')) {
            n.kind = Node::Kind::Negate;
            n.sub.push_back(std::make_unique<Node>());
            return factor(*n.sub.back());
        }
        if (take('(')) {
            n.kind = Node::Kind::Bracket;
            n.sub.push_back(std::make_unique<Node>());
            if (!expr(*n.sub.back())) return false;
            return take(')') || failAt("\")\" expected");
        }
        skip();
        if (at_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[at_])) != 0 || s_[at_] == '.')) {
            const std::size_t from = at_;
            // A sign belongs to the number only directly after E or e: "1.5E-3" is one number,
            // while "1.5-3" stops before the minus. Looking back one character stays inside the
            // text because the first character is a digit or a point. The text is kept as written
            // and not converted.
            while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) != 0 || s_[at_] == '.' ||
                                       ((s_[at_] == '-' || s_[at_] == '+') && (s_[at_ - 1] == 'E' || s_[at_ - 1] == 'e'))))
                ++at_;
            n.kind = Node::Kind::Number;
            n.text = std::string(s_.substr(from, at_ - from));
            return true;
        }
        // "SUM" opens a sum only when "(" follows. Otherwise the position is put back and the word
        // is read again as a coefficient name.
        const std::size_t from = at_;
        if (word() == "SUM" && take('(')) {
            n.kind = Node::Kind::Sum;
            n.index = word();
            if (!isIndex(n.index)) return failAt("sum index expected");
            // The operands of || run from left to right and each word() call consumes one word, so
            // their order is the order of the text: "in", "set", number.
            if (word() != "in" || word() != "set" || !number(word(), n.set) || n.set < 1 ||
                n.set > static_cast<std::int32_t>(m_.sets.size()))
                return failAt("\"in set\" and a set number expected");
            if (take('|')) {
                n.condLeft = word();
                if (!take('=')) return failAt("\"=\" expected in the condition");
                n.condRight = word();
                if (!isIndex(n.condLeft) || !isIndex(n.condRight)) return failAt("indices expected in the condition");
            }
            if (!take(':')) return failAt("\":\" expected");
            n.sub.push_back(std::make_unique<Node>());
            if (!expr(*n.sub.back())) return false;
            return take(')') || failAt("\")\" expected");
        }
        at_ = from;
        return object(n);
    }

    const Manifest& m_;
    std::string_view s_;
    // Offset of the next unread character; it never exceeds the length of the text.
    std::size_t at_ = 0;
    std::string fault_;
};

void collectIndices(const Node& n, std::vector<std::string>& names);

// Writes the tokens of a parsed formula.
class Emitter {
public:
    Emitter(const Manifest& m, const std::vector<std::string>& innm, std::vector<TokenSpec>& out)
        : m_(m), innm_(innm), out_(out)
    {
    }

    // With i over set 3 and first in the name list, "c00001(i) = c00002(i) + 1" gives BFM, ALL, in
    // 1, st 3, rv 1, in 1, :=, rv 2, in 1, R+, rc 1, EALL, EFM. When object is false, the left
    // side yields "rv" 0 and no quantifiers, so a condition is then refused.
    [[nodiscard]] bool statement(const Node& lhs, const Node& rhs, const Condition& cond, bool object)
    {
        // The written coefficient's indices are its quantifiers, each with
        // the set its positions run over.
        std::vector<std::string> quantified;
        if (object) {
            for (std::size_t k = 0; k < lhs.args.size(); ++k) {
                const Arg& a = lhs.args[k];
                if (a.element) continue;
                const std::int32_t set = argumentSet(lhs.csno, k, a);
                // A quantifier needs a set number for its "st" token, and a fixed extent has none.
                if (set < 1) return fail("index " + a.index + " over a fixed extent");
                // For a diagonal such as c(i,i) the index is quantified once, with the set of its
                // first place; operand still writes one index token per argument.
                if (sets_.contains(a.index)) continue;
                sets_[a.index] = set;
                quantified.push_back(a.index);
            }
        }
        // A condition goes with the last quantifier whose index it names
        // (the first when it names none), as the model writes it.
        std::size_t condAt = 0;
        if (cond.left) {
            if (quantified.empty()) return fail("a condition without a quantifier");
            std::vector<std::string> named;
            collectIndices(*cond.left, named);
            collectIndices(*cond.right, named);
            // Later matches overwrite earlier ones. With i and j quantified, a condition on i
            // alone gives 0 and is written before the ALL of j; one naming both gives 1, so both
            // indices are introduced before the condition uses them.
            for (std::size_t k = 0; k < quantified.size(); ++k)
                if (std::find(named.begin(), named.end(), quantified[k]) != named.end()) condAt = k;
        }
        put("op", 0, "BFM");
        for (std::size_t k = 0; k < quantified.size(); ++k) {
            const auto& q = quantified[k];
            put("op", 0, "ALL");
            if (!index(q)) return false;
            put("st", sets_[q], "");
            if (cond.left && k == condAt) {
                put("op", 0, "BCOND");
                if (!node(*cond.left)) return false;
                put("op", 0, cond.relation);
                if (!node(*cond.right)) return false;
                put("op", 0, "ECOND");
            }
        }
        if (object) {
            if (!operand(lhs)) return false;
        } else {
            put("rv", 0, "");
        }
        put("op", 0, ":=");
        if (!node(rhs)) return false;
        // One EALL per ALL written, which can be fewer than the number of arguments.
        for (std::size_t k = 0; k < quantified.size(); ++k) put("op", 0, "EALL");
        put("op", 0, "EFM");
        return true;
    }

    const std::string& fault() const { return fault_; }

private:
    [[nodiscard]] bool fail(const std::string& what)
    {
        if (fault_.empty()) fault_ = what;
        return false;
    }
    void put(std::string_view tktp, std::int32_t tkint, std::string_view text)
    {
        out_.push_back({std::string(tktp), tkint, std::string(text)});
    }
    // Writes the name's place in the list counted from 1: with {"i", "j"}, j becomes "in" 2.
    // Reordering that list changes the tokens.
    [[nodiscard]] bool index(const std::string& name)
    {
        const auto at = std::find(innm_.begin(), innm_.end(), name);
        if (at == innm_.end()) return fail("index " + name + " has no name in INNM");
        put("in", static_cast<std::int32_t>(at - innm_.begin()) + 1, "");
        return true;
    }
    // The set a position of argument k stands in: the small set of the
    // innermost mapping, else the coefficient's argument set.
    std::int32_t argumentSet(std::int32_t csno, std::size_t k, const Arg& a) const
    {
        // The last mapping is the innermost, as Parser::arg pushes the outer ones first.
        if (!a.maps.empty()) return m_.subsets[static_cast<std::size_t>(a.maps.back() - 1)].small;
        return m_.coefficients[static_cast<std::size_t>(csno - 1)].args[k];
    }

    // An index argument gives a single "in" token, while a fixed element gives "el" with its
    // position and then "st" with its set, and so fails where no set exists.
    [[nodiscard]] bool operand(const Node& n)
    {
        put("rv", n.csno, "");
        for (std::size_t k = 0; k < n.args.size(); ++k) {
            const Arg& a = n.args[k];
            if (a.element) {
                const std::int32_t set = argumentSet(n.csno, k, a);
                if (set < 1) return fail("element of a fixed extent");
                put("el", a.position, "");
                put("st", set, "");
            } else if (!index(a.index)) {
                return false;
            }
        }
        return true;
    }

    // Writes infix order by recursion. Grouping survives only through Bracket nodes: "a*(b+c)"
    // gives a, *, (, b, R+, c, ), and without them the list would read as a*b+c.
    [[nodiscard]] bool node(const Node& n)
    {
        switch (n.kind) {
        case Node::Kind::Number: put("rc", 0, n.text); return true;
        case Node::Kind::Object: return operand(n);
        case Node::Kind::Negate: put("op", 0, "RN"); return node(*n.sub[0]);
        case Node::Kind::Binary:
            if (!node(*n.sub[0])) return false;
            put("op", 0, n.text);
            return node(*n.sub[1]);
        case Node::Kind::Bracket:
            put("op", 0, "(");
            if (!node(*n.sub[0])) return false;
            put("op", 0, ")");
            return true;
        case Node::Kind::Sum: {
            const auto before = sets_.find(n.index);
            // An index may not be reused while it is bound, be it by a quantifier or an enclosing
            // sum.
            if (before != sets_.end()) return fail("sum index " + n.index + " already in use");
            // Bound before the condition and body are written, since both may name the sum's own
            // index.
            sets_[n.index] = n.set;
            put("op", 0, "RSUM");
            if (!index(n.index)) return false;
            put("st", n.set, "");
            if (!n.condLeft.empty()) {
                // The positions of the two indices compared.
                put("op", 0, "BCOND");
                for (const std::string* side : {&n.condLeft, &n.condRight}) {
                    if (!sets_.contains(*side)) return fail("index " + *side + " not bound in the condition");
                    put("$p", 0, "");
                    if (!index(*side)) return false;
                    put("st", sets_[*side], "");
                    // Compares addresses, not texts, so EQ is written exactly once, after the left
                    // side, even if both sides name the same index.
                    if (side == &n.condLeft) put("op", 0, "EQ");
                }
                put("op", 0, "ECOND");
            }
            if (!node(*n.sub[0])) return false;
            put("op", 0, "ESUM");
            // Releases the index, so sums that follow one another can share a name while nested
            // ones cannot.
            sets_.erase(n.index);
            return true;
        }
        }
        return false;
    }

    const Manifest& m_;
    const std::vector<std::string>& innm_;
    std::vector<TokenSpec>& out_;
    // Indices bound at this point, with their sets: quantifiers stay for the whole statement, a
    // sum's index until its ESUM.
    std::map<std::string, std::int32_t> sets_;
    std::string fault_;
};

// Appends names in order of first appearance and skips those already present. condLeft and
// condRight are left out, because the emitter accepts them only if a quantifier or sum binds them,
// and those names are collected anyway.
void collectIndices(const Node& n, std::vector<std::string>& names)
{
    auto add = [&](const std::string& w) {
        if (!w.empty() && std::find(names.begin(), names.end(), w) == names.end()) names.push_back(w);
    };
    for (const auto& a : n.args)
        if (!a.element) add(a.index);
    add(n.index);
    for (const auto& s : n.sub) collectIndices(*s, names);
}

// Lists coefficients in reading order with repeats; formulaReads removes them afterwards.
void collectReads(const Node& n, std::vector<std::int32_t>& reads)
{
    if (n.kind == Node::Kind::Object) reads.push_back(n.csno);
    for (const auto& s : n.sub) collectReads(*s, reads);
}

// The kinds whose left side is a written coefficient; for these, s.written is used as a
// coefficient number.
[[nodiscard]] bool isFormula(const StatementRow& s)
{
    return s.kind == StatementKind::Formula || s.kind == StatementKind::FormulaGuard;
}

// Adds the kinds that have a token list but write no coefficient; their left side becomes "rv" 0.
[[nodiscard]] bool carriesTokens(const StatementRow& s)
{
    return isFormula(s) || s.kind == StatementKind::SetFormula || s.kind == StatementKind::Assertion;
}

std::string where(const StatementRow& s)
{
    return "bcbc.tsv line " + std::to_string(s.line) + ": ";
}

[[nodiscard]] bool parse(const Manifest& m, const std::string& text, Node& lhs, Node& rhs, Condition& cond,
                         std::string& fault)
{
    Parser p(m, text);
    if (p.formula(lhs, rhs, cond)) return true;
    // Copied out because the parser ends with this call. On success fault is left untouched.
    fault = p.fault();
    return false;
}

void put(std::vector<TokenSpec>& out, std::string_view tktp, std::int32_t tkint, std::string_view text)
{
    out.push_back({std::string(tktp), tkint, std::string(text)});
}

// A coefficient with one index per argument: the report's walk reads as
// many argument tokens after it as the coefficient has arguments.
void operand(const Manifest& m, std::int32_t csno, std::vector<TokenSpec>& out)
{
    put(out, "rv", csno, "");
    const auto n = m.coefficients[static_cast<std::size_t>(csno - 1)].args.size();
    // Index tokens simply count 1 to n, with no name lookup, and fixed extents get one too. This
    // differs from Emitter::operand, which looks up the names in the formula.
    for (std::size_t k = 1; k <= n; ++k) put(out, "in", static_cast<std::int32_t>(k), "");
}

// The arrays of a statement joined by "R+", or the constant 0.
void arraySum(const Manifest& m, const StatementRow& s, std::vector<TokenSpec>& out)
{
    for (std::size_t k = 0; k < s.arrays.size(); ++k) {
        if (k > 0) put(out, "op", 0, "R+");
        operand(m, s.arrays[k], out);
    }
    if (s.arrays.empty()) put(out, "rc", 0, "0");
}

// Without a formula text: the coefficients read joined by "R+", each with
// one index per argument, the written coefficient's indices quantified.
void levelOne(const Manifest& m, const StatementRow& s, std::vector<TokenSpec>& out)
{
    auto put = [&](std::string_view tktp, std::int32_t tkint, std::string_view text) {
        // The qualification is needed: inside the lambda a bare put would name the lambda itself.
        standin::put(out, tktp, tkint, text);
    };
    put("op", 0, "BFM");
    std::int32_t quantifiers = 0;
    if (isFormula(s)) {
        const auto& sets = m.coefficients[static_cast<std::size_t>(s.written - 1)].args;
        for (std::size_t k = 0; k < sets.size(); ++k) {
            if (sets[k] < 1) continue;   // a fixed extent: its index runs unquantified
            ++quantifiers;
            put("op", 0, "ALL");
            put("in", static_cast<std::int32_t>(k + 1), "");
            put("st", sets[k], "");
        }
        operand(m, s.written, out);
    } else {
        put("rv", 0, "");
    }
    put("op", 0, ":=");
    arraySum(m, s, out);
    for (std::int32_t k = 0; k < quantifiers; ++k) put("op", 0, "EALL");
    put("op", 0, "EFM");
}

}  // namespace

// Adds to names without clearing it, so entries already there keep their places and thus their
// token numbers. It stops at the first formula that does not parse, and names then holds what was
// gathered before. Only parsing is checked here; unbound or reused indices show up in
// statementTokenList.
bool formulaIndexNames(const Manifest& m, std::vector<std::string>& names, std::string& fault)
{
    for (const auto& s : m.statements) {
        if (!carriesTokens(s) || s.formula.empty()) continue;
        Node lhs, rhs;
        Condition cond;
        if (!parse(m, s.formula, lhs, rhs, cond, fault)) {
            fault = where(s) + fault;
            return false;
        }
        collectIndices(lhs, names);
        collectIndices(rhs, names);
        if (cond.left) {
            collectIndices(*cond.left, names);
            collectIndices(*cond.right, names);
        }
    }
    return true;
}

// Replaces the content of tokens. If the emitter fails, the tokens written up to that point
// remain, so callers must go by the result and not by whether the list is empty.
bool statementTokenList(const Manifest& m, const std::vector<std::string>& innm, const StatementRow& s,
                        std::vector<TokenSpec>& tokens, std::string& fault)
{
    tokens.clear();
    if (s.formula.empty()) {
        levelOne(m, s, tokens);
        return true;
    }
    Node lhs, rhs;
    Condition cond;
    if (!parse(m, s.formula, lhs, rhs, cond, fault)) {
        fault = where(s) + fault;
        return false;
    }
    // Checked only where the left object is really written out; for other kinds it is parsed but
    // gives no token of its own.
    if (isFormula(s) && lhs.csno != s.written) {
        fault = where(s) + "writes another coefficient than the row";
        return false;
    }
    Emitter e(m, innm, tokens);
    if (!e.statement(lhs, rhs, cond, isFormula(s))) {
        fault = where(s) + e.fault();
        return false;
    }
    return true;
}

// A shorter form without BFM, EFM or quantifiers, built from the row's arrays even if it has a
// formula text. Only the Formula kind gets a left operand; a FormulaGuard starts at ":=".
void routineTokenList(const Manifest& m, const StatementRow& s, std::vector<TokenSpec>& tokens)
{
    tokens.clear();
    if (s.kind == StatementKind::Formula) operand(m, s.written, tokens);
    put(tokens, "op", 0, ":=");
    arraySum(m, s, tokens);
}

// Returns the coefficients read by the right side and the condition, ascending and without
// repeats; the left object is not counted unless it is also read. "c00001(i) = c00005(i) +
// c00002(i) * c00005(i)" gives {2, 5}. On a parse failure reads stays unchanged, and fault has no
// row prefix because no row is known here.
bool formulaReads(const Manifest& m, const std::string& formula, std::vector<std::int32_t>& reads,
                  std::string& fault)
{
    Node lhs, rhs;
    Condition cond;
    if (!parse(m, formula, lhs, rhs, cond, fault)) return false;
    reads.clear();
    collectReads(rhs, reads);
    if (cond.left) {
        collectReads(*cond.left, reads);
        collectReads(*cond.right, reads);
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(reads.begin(), reads.end());
    reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
    return true;
}

}  // namespace standin
