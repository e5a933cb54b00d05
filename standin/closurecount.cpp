/*
 * Reads a closure text, which says which variables are exogenous, and tests it against a
 * manifest's condensed system. parseClosure turns the text into items in the order written,
 * countClosure sets their components against columns less rows, and closureReport puts the result
 * in words. closureColumns marks the single columns, and calls countClosure first so that bad
 * names and selections are already refused. RowMatching stands apart: it pairs rows with allowed
 * columns and keeps its pairing from call to call.
 */
#include "standin/closurecount.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <limits>
#include <set>
#include <sstream>

#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace standin {

using services::ErrMsg;

namespace {

constexpr services::RoutineTrace kTrace{"CLOSURECOUNT"};

// The cast matters: std::isalnum is undefined for a negative char, which a byte above 127 can be.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }

// The words of a statement: names, "(", ")", "," and ";".
std::vector<std::string> words(const std::string& text)
{
    // Quotes stay part of a word, and characters that are neither punctuation nor part of a name
    // only separate words.
    std::vector<std::string> out;
    for (std::size_t k = 0; k < text.size();) {
        const char c = text[k];
        if (c == '(' || c == ')' || c == ',' || c == ';') {
            out.emplace_back(1, c);
            ++k;
        } else if (isNameChar(c) || c == '"') {
            std::size_t e = k + 1;
            while (e < text.size() && (isNameChar(text[e]) || text[e] == '"')) ++e;
            out.push_back(text.substr(k, e - k));
            k = e;
        } else {
            ++k;
        }
    }
    return out;
}

}  // namespace

// Gathers lines from a keyword to the first semicolon, then splits them into items. An empty
// statement string means none is open, and only then are keywords looked for. Exogenous and
// endogenous items share the list out.exogenous, told apart by their flag. On an error the items
// read so far are returned.
ClosureText parseClosure(const std::vector<std::string>& lines, ErrMsg& err)
{
    ClosureText out;
    std::string statement;
    std::size_t first = 0;
    bool exogenous = true;   // the statement's kind
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // Lower case serves only to find keywords; the statement is built from lines[n], so names
        // keep their case in messages.
        const std::string line = services::lowerAscii(lines[n]);
        if (statement.empty()) {
            const std::size_t at = line.find_first_not_of(' ');
            if (at == std::string::npos) continue;
            if (line.compare(at, 15, "rest endogenous") == 0) {
                out.restEndogenous = true;
                continue;
            }
            // The keyword must end the line or be followed by a blank, so a line starting with
            // exogenous_x opens no statement.
            const bool exo = line.compare(at, 9, "exogenous") == 0 && (at + 9 == line.size() || line[at + 9] == ' ');
            const bool endo = line.compare(at, 10, "endogenous") == 0 && (at + 10 == line.size() || line[at + 10] == ' ');
            if (!exo && !endo) continue;
            first = n + 1;
            exogenous = exo;
            // The added blank keeps statement from being empty when the keyword stands alone on
            // its line; without it the next line would not be taken as a continuation.
            statement = lines[n].substr(at + (exo ? 9 : 10)) + " ";
        } else {
            statement += " " + lines[n];
        }
        if (statement.find(';') == std::string::npos) continue;
        const std::vector<std::string> w = words(statement.substr(0, statement.find(';') + 1));
        statement.clear();
        // Takes one name per turn and, if a bracket follows, its selection. "x(REG,TRD) y;" gives
        // x with REG and TRD, then y with an empty selection, meaning the whole variable.
        for (std::size_t k = 0; k < w.size() && w[k] != ";";) {
            if (w[k] == "(" || w[k] == ")" || w[k] == ",") {
                kTrace.fail("E-Closure line " + std::to_string(first) + ": a name expected, not " + w[k], err);
                return out;
            }
            ClosureItem item{w[k++], {}, exogenous};
            if (k < w.size() && w[k] == "(") {
                for (++k; k < w.size() && w[k] != ")"; ++k)
                    if (w[k] != ",") item.selection.push_back(w[k]);
                // Without a closing bracket the loop has run over the semicolon to the end of the
                // words.
                if (k == w.size()) {
                    kTrace.fail("E-Closure line " + std::to_string(first) + ": " + item.variable + " has no \")\"", err);
                    return out;
                }
                ++k;
            }
            out.exogenous.push_back(std::move(item));
        }
    }
    if (!statement.empty())
        kTrace.fail("E-Closure line " + std::to_string(first) + ": the statement has no \";\"", err);
    return out;
}

// Counts components, not variables, with set sizes taken from ssz by set number. The first bad
// item ends the count, and the result then holds only what was added before it.
ClosureCount countClosure(const Manifest& m, const std::vector<std::int32_t>& ssz, const ClosureText& closure,
                          ErrMsg& err)
{
    ClosureCount c;
    // A positive argument is a set number; otherwise it is a fixed extent stored negated. With
    // ssz[2] = 5, arguments {2, -3} give 5 * 3 = 15, and an empty list gives 1.
    auto size = [&](const std::vector<std::int32_t>& args) {
        std::int64_t n = 1;
        for (const std::int32_t a : args) n *= a > 0 ? ssz.at(static_cast<std::size_t>(a)) : -a;
        return n;
    };
    for (const VariableRow& v : m.variables)
        if (v.status == 'c') {
            c.columns += size(v.args);
            c.byClass[v.cls].columns += size(v.args);
        }
    for (const EquationRow& e : m.equations)
        if (e.status == 'c') c.rows += size(e.args);

    // The sets a selection may name for an argument: its own set and the
    // sets that are subsets of it, through any chain of subsets.
    auto within = [&](std::int32_t small, std::int32_t big) {
        // seen keeps a set from being queued twice, so the search ends even if subsets lead round
        // in a circle.
        std::set<std::int32_t> seen{small};
        std::deque<std::int32_t> todo{small};
        while (!todo.empty()) {
            const std::int32_t s = todo.front();
            todo.pop_front();
            if (s == big) return true;
            for (const SubsetRow& x : m.subsets)
                if (x.small == s && seen.insert(x.big).second) todo.push_back(x.big);
        }
        return false;
    };
    std::map<std::string, std::vector<std::string>> named;   // variable: its selections so far
    for (const ClosureItem& item : closure.exogenous) {
        const auto v = std::find_if(m.variables.begin(), m.variables.end(), [&](const VariableRow& r) {
            return services::lowerAscii(r.name) == services::lowerAscii(item.variable);
        });
        if (v == m.variables.end() || v->status != 'c') {
            kTrace.fail("E-Closure: " + item.variable + " is no condensed variable", err);
            return c;
        }
        std::int64_t n = size(v->args);
        if (!item.selection.empty()) {
            if (item.selection.size() != v->args.size()) {
                kTrace.fail("E-Closure: " + item.variable + " takes " + std::to_string(v->args.size()) + " arguments",
                            err);
                return c;
            }
            // Starts again at 1 with one factor per argument: where the arguments have 5 and 4
            // elements, a subset of 2 and a single element give 2 components, not 20.
            n = 1;
            for (std::size_t k = 0; k < item.selection.size(); ++k) {
                const auto s = std::find_if(m.sets.begin(), m.sets.end(), [&](const SetRow& r) {
                    return services::lowerAscii(r.name) == services::lowerAscii(item.selection[k]);
                });
                if (s == m.sets.end()) continue;   // an element: one component along it
                if (!within(s->setno, v->args[k])) {
                    kTrace.fail("E-Closure: " + item.variable + " argument " + std::to_string(k + 1) + ": " +
                                    s->name + " is not within its set",
                                err);
                    return c;
                }
                n *= ssz.at(static_cast<std::size_t>(s->setno));
            }
        }
        // An endogenous item takes components back out and skips the test for repeats: 8 of 20
        // made endogenous leave 12.
        if (!item.exogenous) {
            c.exogenous -= n;
            c.byClass[v->cls].exogenous -= n;
            continue;
        }
        std::string key;
        for (const std::string& s : item.selection) key += services::lowerAscii(s) + ",";
        auto& before = named[services::lowerAscii(v->name)];
        // An empty key is the whole variable, which may not stand beside another exogenous item of
        // that variable. Looking at the front is enough, since an empty key is accepted only while
        // the list is empty.
        if (std::find(before.begin(), before.end(), key) != before.end() ||
            (!before.empty() && (key.empty() || before.front().empty()))) {
            kTrace.fail("E-Closure: " + item.variable + " named twice", err);
            return c;
        }
        before.push_back(key);
        c.exogenous += n;
        c.byClass[v->cls].exogenous += n;
    }
    return c;
}

std::vector<bool> closureColumns(const Manifest& m, const std::vector<std::int32_t>& ssz,
                                 const std::vector<std::vector<std::int32_t>>& maps, const ClosureText& closure,
                                 ErrMsg& err)
{
    // The lookups below lean on this call: v is used without a test for the end, and positions
    // expects a chain of subsets to exist.
    const ClosureCount count = countClosure(m, ssz, closure, err);
    if (err.isError()) return {};
    std::vector<bool> out(static_cast<std::size_t>(count.columns), false);
    // Columns count from 0, with condensed variables in manifest order: sizes 20 and 5 put the
    // third one's first column at 25.
    std::map<std::string, std::int64_t> first;   // variable: its first column
    std::int64_t at = 0;
    for (const VariableRow& v : m.variables)
        if (v.status == 'c') {
            first[services::lowerAscii(v.name)] = at;
            std::int64_t n = 1;
            for (const std::int32_t a : v.args) n *= a > 0 ? ssz.at(static_cast<std::size_t>(a)) : -a;
            at += n;
        }
    // The positions in set `big` of the elements of set `small`, through
    // the chain of subsets between them.
    auto positions = [&](std::int32_t small, std::int32_t big) {
        // Serves both as the visited list and as the way back; the null entry for small marks
        // where that way ends.
        std::map<std::int32_t, const SubsetRow*> via;   // set: the subset that reached it
        std::deque<std::int32_t> todo{small};
        via[small] = nullptr;
        while (!todo.empty() && via.count(big) == 0) {
            const std::int32_t s = todo.front();
            todo.pop_front();
            for (const SubsetRow& x : m.subsets)
                if (x.small == s && via.emplace(x.big, &x).second) todo.push_back(x.big);
        }
        std::vector<std::int32_t> pos(static_cast<std::size_t>(ssz.at(static_cast<std::size_t>(small))));
        for (std::size_t k = 0; k < pos.size(); ++k) pos[k] = static_cast<std::int32_t>(k + 1);
        std::vector<const SubsetRow*> chain;
        // Collected from big down to small and applied in reverse, because a map leads from the
        // smaller set to the larger. A map {3, 5} turns positions 1 and 2 into 3 and 5, where the
        // next map is looked up.
        for (std::int32_t s = big; via.at(s) != nullptr; s = via.at(s)->small) chain.push_back(via.at(s));
        for (auto x = chain.rbegin(); x != chain.rend(); ++x)
            for (std::int32_t& p : pos) p = maps.at(static_cast<std::size_t>((*x)->ssno)).at(static_cast<std::size_t>(p - 1));
        return pos;
    };
    for (const ClosureItem& item : closure.exogenous) {
        const auto v = std::find_if(m.variables.begin(), m.variables.end(), [&](const VariableRow& r) {
            return services::lowerAscii(r.name) == services::lowerAscii(item.variable);
        });
        // Per argument the positions the selection takes along it.
        std::vector<std::vector<std::int32_t>> along;
        // A stride is the product of the extents before it. Extents 5 and 4 give strides 1 and 5,
        // so positions 3 and 2 land 2 * 1 + 1 * 5 = 7 columns after the variable's first.
        std::vector<std::int64_t> stride;
        std::int64_t step = 1;
        for (std::size_t k = 0; k < v->args.size(); ++k) {
            const std::int32_t a = v->args[k];
            const std::int32_t n = a > 0 ? ssz.at(static_cast<std::size_t>(a)) : -a;
            std::vector<std::int32_t> pos;
            if (item.selection.empty()) {
                for (std::int32_t p = 1; p <= n; ++p) pos.push_back(p);
            } else {
                const auto s = std::find_if(m.sets.begin(), m.sets.end(), [&](const SetRow& r) {
                    return services::lowerAscii(r.name) == services::lowerAscii(item.selection[k]);
                });
                // countClosure accepts an element, needing only a factor of 1, so a closure that
                // counts without error can still fail here.
                if (s == m.sets.end()) {
                    kTrace.fail("E-Closure: " + item.variable + " argument " + std::to_string(k + 1) + ": element " +
                                    item.selection[k] + " cannot be placed without the elements' names",
                                err);
                    return {};
                }
                pos = positions(s->setno, a);
            }
            along.push_back(std::move(pos));
            stride.push_back(step);
            step *= n;
        }
        // Every combination of the selected positions, the first argument fastest.
        std::vector<std::size_t> k(along.size(), 0);
        // An argument without positions leaves no combination, and the loop would read past its
        // list. A variable without arguments still gets one pass, which marks its single column.
        const bool none = std::any_of(along.begin(), along.end(), [](const auto& p) { return p.empty(); });
        for (bool more = !none; more;) {
            std::int64_t col = first.at(services::lowerAscii(v->name));
            for (std::size_t d = 0; d < along.size(); ++d) col += (along[d][k[d]] - 1) * stride[d];
            // Items are applied in the order written, so a later endogenous item clears columns an
            // earlier exogenous one set.
            out[static_cast<std::size_t>(col)] = item.exogenous;
            more = false;
            // Steps like an odometer: an argument that runs out returns to 0 and carries to the
            // next, and when the last runs out the loop ends.
            for (std::size_t d = 0; d < along.size() && !more; ++d) {
                if (++k[d] < along[d].size()) more = true;
                else k[d] = 0;
            }
        }
    }
    return out;
}

std::string closureReport(const ClosureCount& c)
{
    std::ostringstream out;
    if (c.fits()) {
        out << "exogenous " << c.exogenous << " = columns " << c.columns << " - rows " << c.rows << "\n";
        return out.str();
    }
    // With 100 columns, 80 rows and 23 exogenous, 20 are needed and the text says too many by 3.
    out << "exogenous " << c.exogenous << " named, columns " << c.columns << " - rows " << c.rows << " = "
        << c.needed() << " needed (" << (c.exogenous > c.needed() ? "too many by " : "too few by ")
        << std::abs(c.exogenous - c.needed()) << ")\n";
    out << "class  columns  exogenous\n";
    for (const auto& [cls, n] : c.byClass) out << "  " << cls << "  " << n.columns << "  " << n.exogenous << "\n";
    return out.str();
}

// The parameter has been moved from, so the other members take their size from rows_, which must
// be initialised ahead of them. -1 means unpaired, for rows and columns alike.
RowMatching::RowMatching(std::vector<std::vector<std::int64_t>> rows, std::int64_t columns)
    : rows_(std::move(rows)),
      columnOfRow_(rows_.size(), -1),
      rowOfColumn_(static_cast<std::size_t>(columns), -1),
      depth_(rows_.size(), 0),
      next_(rows_.size(), 0)
{
}

// Breadth first from the free rows along unmatched edges to columns and
// back along matched ones; true when a free allowed column is reachable.
bool RowMatching::layers(const std::vector<bool>& allowed)
{
    constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max();
    std::deque<std::int64_t> queue;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        depth_[r] = columnOfRow_[r] < 0 ? 0 : kFar;
        if (columnOfRow_[r] < 0) queue.push_back(static_cast<std::int64_t>(r));
    }
    bool found = false;
    while (!queue.empty()) {
        const auto r = static_cast<std::size_t>(queue.front());
        queue.pop_front();
        for (const std::int64_t col : rows_[r]) {
            if (!allowed[static_cast<std::size_t>(col)]) continue;
            const std::int64_t owner = rowOfColumn_[static_cast<std::size_t>(col)];
            // The search goes on after a free column is found, so all reachable rows have their
            // layer before augment runs.
            if (owner < 0) {
                found = true;
            } else if (depth_[static_cast<std::size_t>(owner)] == kFar) {
                depth_[static_cast<std::size_t>(owner)] = depth_[r] + 1;
                queue.push_back(owner);
            }
        }
    }
    return found;
}

// Gives row a column, moving its present owner on if needed. If row 0 holds column 0 but could
// take 1, and row 1 can take only 0, augment(1) moves row 0 to column 1 and then takes column 0.
// Depth rises by one per call, so a path cannot return to a row, but recursion goes as deep as the
// path is long.
bool RowMatching::augment(std::int64_t row, const std::vector<bool>& allowed)
{
    const auto r = static_cast<std::size_t>(row);
    // next_ outlives the call, so an edge already tried is not tried again until extend resets it.
    for (; next_[r] < rows_[r].size(); ++next_[r]) {
        const std::int64_t col = rows_[r][next_[r]];
        if (!allowed[static_cast<std::size_t>(col)]) continue;
        const std::int64_t owner = rowOfColumn_[static_cast<std::size_t>(col)];
        if (owner < 0 || (depth_[static_cast<std::size_t>(owner)] == depth_[r] + 1 && augment(owner, allowed))) {
            // The column is free by now, or its owner has already taken another, so no row loses
            // its pairing.
            columnOfRow_[r] = col;
            rowOfColumn_[static_cast<std::size_t>(col)] = row;
            ++next_[r];
            return true;
        }
    }
    // Marks a dead end, so that no other row tries to pass through this one in the same phase.
    depth_[r] = std::numeric_limits<std::int64_t>::max();
    return false;
}

// Works in phases until no free allowed column can be reached. Pairs from earlier calls stay and
// matched_ counts on, so a call with more columns allowed continues from there. allowed needs an
// entry for every column the rows name.
std::int64_t RowMatching::extend(const std::vector<bool>& allowed)
{
    while (layers(allowed)) {
        std::fill(next_.begin(), next_.end(), 0);
        for (std::size_t r = 0; r < rows_.size(); ++r)
            if (columnOfRow_[r] < 0 && augment(static_cast<std::int64_t>(r), allowed)) ++matched_;
    }
    return matched_;
}

}  // namespace standin
