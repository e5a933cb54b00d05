// The token lists the writer gives formulas, set formulas and assertions:
// every list of every manifest reads item by item, walks to its end and
// prints, and each dividing formula's division is the one the walk finds.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/tokenlist.hpp"
#include "standin/writer.hpp"
#include "statements/aritherror.hpp"
#include "statements/checkwalk.hpp"
#include "statements/exprtext.hpp"
#include "statements/parserstacks.hpp"
#include "statements/tokennav.hpp"
#include "statements/tokens.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using namespace standin;
using services::ErrMsg;

// Sizes two things at once: the element room asked of allel and the ssz of each set. A formula
// that names a ninth fixed element would need this raised.
constexpr std::int32_t kSetSize = 8;   // room for every fixed element the formulas name

// A failed load is recorded with the model's name and the manifest still returned, because an
// ASSERT macro compiles only in a function returning void.
Manifest loaded(const std::string& model)
{
    Manifest m;
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/" + model, m, err);
    EXPECT_FALSE(err.isError()) << model << ": " << err.trimmed();
    return m;
}

// Picks the rows whose token list the tests ask for; other kinds of statement are passed over
// before statementTokens is called.
bool carriesTokens(const StatementRow& s)
{
    return s.kind == StatementKind::Formula || s.kind == StatementKind::FormulaGuard ||
           s.kind == StatementKind::SetFormula || s.kind == StatementKind::Assertion;
}

// Gives the two-letter kind that the shared error state holds during a walk. Callers filter with
// carriesTokens first, so the last return stands for Formula and FormulaGuard alike.
std::string kindOf(const StatementRow& s)
{
    if (s.kind == StatementKind::SetFormula) return "st";
    if (s.kind == StatementKind::Assertion) return "as";
    return "fm";
}

// Holds the shared set-up for tests that read token lists against the run's global tables and work
// stack. For each model the order is load, deriveAll, tablesOf, then the item reads and walks,
// since those look up what tablesOf has filled in.
class TokenLists : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }

    // The run's model tables as a program built on the manifest holds
    // them: every set with known elements, named e1, e2, ...
    void tablesOf(const Manifest& m, const Derived& d)
    {
        // The three stores are global and one test goes through many models, so they are emptied
        // first. Otherwise a small model after a large one would still see the earlier names and
        // counts.
        tables::hsinc1() = tables::Hsinc1{};
        tables::hsinc5() = tables::Hsinc5{};
        tables::hsinc3() = tables::Hsinc3{};
        ErrMsg err;
        const auto ncs = static_cast<std::int32_t>(m.coefficients.size());
        const auto nst = static_cast<std::int32_t>(m.sets.size());
        // At least one entry is requested even when a manifest has no coefficients, sets or index
        // names. The counts numcs, numst and numin still take the true number, which may be 0.
        tables::allcs(std::max(ncs, 1), err);
        tables::allst("p", std::max(nst, 1), err);
        tables::allin(std::max(static_cast<std::int32_t>(d.innm.size()), 1), err);
        tables::allel("p", kSetSize, err);
        ASSERT_OK(err);
        auto& t1 = tables::hsinc1();
        t1.numcs = ncs;
        for (const auto& c : m.coefficients) {
            // Entries are placed by the coefficient's own number, not by its position in the
            // manifest. The item reader later gets only the first numcs entries, so the numbers
            // have to lie within 1 to numcs.
            t1.csnind(c.csno) = static_cast<std::int32_t>(c.args.size());
            t1.csnam(c.csno) = services::padded(c.name, 12);
        }
        auto& t5 = tables::hsinc5();
        t5.numst = nst;
        for (const auto& s : m.sets) {
            t5.stelst(s.setno) = 'k';
            t5.ssz(s.setno) = kSetSize;
            t5.stnm(s.setno) = services::padded(s.name, 12);
            // Each set starts at element record 1 with the same size, so all sets share the
            // records e1 to e8 and no per-set element lists are needed.
            t5.elad(s.setno) = 1;
        }
        for (std::int32_t k = 1; k <= kSetSize; ++k) tables::hsinc3().stel(k) = services::padded("e" + std::to_string(k), 12);
        t5.numin = static_cast<std::int32_t>(d.innm.size());
        // The derived names count from 0 and the table from 1: the name at d.innm[0] becomes index
        // 1, which a token list writes as "I1  ".
        for (std::size_t k = 0; k < d.innm.size(); ++k)
            t5.innam(static_cast<std::int32_t>(k + 1)) = services::padded(d.innm[k], 12);
    }

    // The operands are copied out as strings because the stack they come from is started afresh
    // for the next walk.
    struct Walked {
        statements::WalkResult result;
        std::vector<std::string> first, second;   // the operands' records
    };

    // The report's walk of a list for its first division.
    Walked walkForDivision(const statements::TokenRecords& records, std::int32_t n, ErrMsg& err)
    {
        auto& q = statements::qbstack();
        // Room is asked for ten times the list, so 30 records ask for 300 entries. The list itself
        // takes entries 1 to n, and the walk is told through outputStart to work from n on.
        statements::freshStack(statements::qbavek, q.VESK.allocated(), 10 * n, err);
        for (std::int32_t k = 1; k <= n; ++k) q.VESK(k) = records(k);
        statements::WalkRequest rq;
        rq.kind = "fm";
        rq.first = 1;
        rq.last = n;
        rq.outputStart = n;
        rq.errorType = statements::ArithErrorType::Divz;
        rq.reported[0] = 1;
        Walked w;
        statements::qbrwov2(rq, w.result, err);
        const auto& r = w.result;
        if (r.found == 1) {
            // The operands lie at the top of the stack, the second above the first. With top 40
            // and lengths 5 and 3, the first is entries 33 to 37 and the second 38 to 40. When no
            // division is found both vectors stay empty.
            for (std::int32_t p = r.top - r.firstLength - r.secondLength + 1; p <= r.top - r.secondLength; ++p)
                w.first.push_back(q.VESK(p));
            for (std::int32_t p = r.top - r.secondLength + 1; p <= r.top; ++p) w.second.push_back(q.VESK(p));
        }
        return w;
    }
};

// Every list of the data programs and the toys: read item by item as the
// report's walkers read it, walked to its end, printed without a token
// left over; a formula with a division has it found as division 1, with
// the two operands of the formula's first "/".
TEST_F(TokenLists, EveryListReadsWalksAndPrints)
{
    // The manifests with formulas, set formulas or assertions.
    // korvane's and tessaly's hold conditions on the written element
    // ("ALL" ... "BCOND" ... "ECOND") and a diagonal.
    const std::vector<std::string> models = {"darnish",  "ombrel",  "korvane", "tessaly", "toy-basic",
                                             "toy-data", "toy-prog", "toy-sets", "toy-sim", "toy-simu", "toy-cp"};
    for (const auto& model : models) {
        SCOPED_TRACE(model);
        const Manifest m = loaded(model);
        Derived d;
        ErrMsg err;
        deriveAll(m, d, err);
        ASSERT_OK(err);
        tablesOf(m, d);
        int lists = 0, divisions = 0;
        for (const auto& s : m.statements) {
            if (!carriesTokens(s)) continue;
            SCOPED_TRACE("bcbc.tsv line " + std::to_string(s.line) + " " + s.formula);
            ++lists;
            statements::TokenRecords records;
            std::int32_t n = 0;
            statementTokens(m, d, s, records, n, err);
            ASSERT_OK(err);
            // This is global state, so it is set again for each statement before its list is read
            // or walked.
            statements::aritherror().currentIGTP = kindOf(s);

            std::vector<std::int32_t> ints(20), offsets(20);
            const statements::MappingRoom maps{ints, offsets, "MMAPS"};
            const auto& t1 = tables::hsinc1();
            const auto& t5 = tables::hsinc5();
            // The spans cover just the entries in use, numcs or numst of them, and not the whole
            // allocated room.
            const statements::ItemTables tables{{t1.csnind.data(), static_cast<std::size_t>(t1.numcs)},
                                                {},
                                                t5.numst,
                                                {t5.stelst.data(), static_cast<std::size_t>(t5.numst)},
                                                {t5.ssz.data(), static_cast<std::size_t>(t5.numst)},
                                                {t5.stnm.data(), static_cast<std::size_t>(t5.numst)}};
            // An item may take several records, so the loop has no step of its own: an item at
            // record 3 whose next is 6 moves p to 6. The assertion leaves the test on an error
            // before next is used.
            for (std::int32_t p = 1; p <= n;) {
                statements::Item item;
                statements::qbnxt3(statements::TokenCaller::Pqhs, 0, records, p, n, item, maps, tables, err);
                ASSERT_OK(err) << "item at record " << p;
                p = item.next;
            }

            const Walked w = walkForDivision(records, n, err);
            ASSERT_OK(err);
            // The expectation comes from the formula's text and relies on the manifests writing a
            // division with a blank on each side of the slash.
            const bool divides = s.formula.find(" / ") != std::string::npos;
            EXPECT_EQ(w.result.found, divides ? 1 : 0);
            if (divides) {
                ++divisions;
                EXPECT_FALSE(w.first.empty());
                EXPECT_FALSE(w.second.empty());
            }

            statements::qbcndm2(statements::TokenCaller::Pqhs, 0, records, 1, n, err);
            ASSERT_OK(err);
            // Stricter than the check before it: printing must leave no message at all, not even
            // one that is no error.
            EXPECT_TRUE(err.blank()) << err.trimmed();
        }
        // Guards against passing on nothing, as a manifest that yielded no token lists would skip
        // all the checks above.
        EXPECT_GT(lists, 0);
        if (model == "ombrel") {
            EXPECT_GT(divisions, 30);
        } else if (model == "darnish") {
            EXPECT_EQ(divisions, 39);
        }
    }
}

// The operands of a formula's division as the report prints them: darnish's
// POSCT divides c00039 at its fixed element by PO_TAX, whatever the loop's
// subset mappings; ombrel's OTP divides one sum over set 25 by another.
TEST_F(TokenLists, DivisionOperandsAreTheFormulasOwn)
{
    struct Case {
        std::string model;
        std::int32_t ig;
        std::vector<std::string> first, second;   // index names as "@j"
    };
    // Records are four characters wide, blanks included, and are compared exactly. Index names
    // stay symbolic because their numbers depend on the order deriveAll gives them.
    const std::vector<Case> cases = {
        {"darnish", 242, {"C39 ", "@j", "@r", "E1  ", "S55 "}, {"C32 ", "@j", "@r"}},
        {"ombrel", 321, {"XRSU", "@j", "S25 ", "C63 ", "@i", "@j", "@r", "OR- ", "C64 ", "@i", "@j", "@r", "E1  ", "S40 ", "XESU"},
         {"XRSU", "@j", "S25 ", "C36 ", "@j", "@r", "XESU"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const Manifest m = loaded(c.model);
        Derived d;
        ErrMsg err;
        deriveAll(m, d, err);
        ASSERT_OK(err);
        tablesOf(m, d);
        const auto row = std::find_if(m.statements.begin(), m.statements.end(),
                                      [&](const StatementRow& s) { return s.ig == c.ig; });
        ASSERT_NE(row, m.statements.end());
        statements::TokenRecords records;
        std::int32_t n = 0;
        statementTokens(m, d, *row, records, n, err);
        ASSERT_OK(err);
        const Walked w = walkForDivision(records, n, err);
        ASSERT_OK(err);
        // Without a division the operand vectors are empty, so the test stops here instead of
        // reporting two confusing mismatches.
        ASSERT_EQ(w.result.found, 1);
        const auto expand = [&](std::vector<std::string> records) {
            for (auto& r : records) {
                if (!r.starts_with("@")) continue;
                const auto at = std::find(d.innm.begin(), d.innm.end(), r.substr(1));
                EXPECT_NE(at, d.innm.end()) << r;
                // The number is the name's position counted from 1: if j is the third name in
                // d.innm, "@j" becomes "I3  ".
                r = services::padded("I" + std::to_string(at - d.innm.begin() + 1), 4);
            }
            return records;
        };
        EXPECT_EQ(w.first, expand(c.first));
        EXPECT_EQ(w.second, expand(c.second));
    }
}

// The arrays column of a formula row names what its formula reads.
TEST_F(TokenLists, ArraysColumnAgreesWithTheFormula)
{
    for (const std::string model : {"darnish", "ombrel"}) {
        SCOPED_TRACE(model);
        const Manifest m = loaded(model);
        int formulas = 0;
        for (const auto& s : m.statements) {
            if (s.formula.empty()) continue;
            ++formulas;
            std::vector<std::int32_t> reads;
            std::string fault;
            ASSERT_TRUE(formulaReads(m, s.formula, reads, fault)) << s.formula << ": " << fault;
            std::vector<std::int32_t> arrays = s.arrays;
            // Only the column is sorted, on a copy, so formulaReads itself has to give ascending
            // numbers. Vectors also compare by length, so a number repeated on one side alone is a
            // mismatch.
            std::sort(arrays.begin(), arrays.end());
            EXPECT_EQ(reads, arrays) << "bcbc.tsv line " << s.line << ": " << s.formula;
        }
        EXPECT_GT(formulas, 20);
    }
}

// A formula that does not read or does not fit its coefficients stops the
// writer, naming the row and what is wrong.
TEST_F(TokenLists, FaultyFormulasAreRefused)
{
    const Manifest base = loaded("toy-basic");
    const auto row = std::find_if(base.statements.begin(), base.statements.end(),
                                  [](const StatementRow& s) { return s.kind == StatementKind::Formula; });
    ASSERT_NE(row, base.statements.end());
    // The row's written number counts from 1, hence the subtraction before indexing.
    const std::string& lhsName = base.coefficients[static_cast<std::size_t>(row->written - 1)].name;
    const std::size_t nargs = base.coefficients[static_cast<std::size_t>(row->written - 1)].args.size();
    // Builds a reference with distinct index names: n = 0 gives the bare name, n = 3 gives
    // "NAME(i,i1,i2)".
    const auto object = [](const std::string& name, std::size_t n) {
        if (n == 0) return name;
        std::string text = name + "(i";
        for (std::size_t k = 1; k < n; ++k) text += ",i" + std::to_string(k);
        return text + ")";
    };
    const std::string lhs = object(lhsName, nargs);
    // Any coefficient other than the written one will do. Keeping to 1 or 2 leaves a single digit,
    // so the prefix below gives a full label such as c00002.
    const std::int32_t other = row->written == 1 ? 2 : 1;
    const std::string otherLhs =
        object("c0000" + std::to_string(other), base.coefficients[static_cast<std::size_t>(other - 1)].args.size());
    struct Case {
        std::string formula, fault;
    };
    // Each formula has one fault, and all but the last keep the correct left side so that the
    // reader gets as far as that fault. The bare lhsName case needs a written coefficient that has
    // arguments.
    const std::vector<Case> cases = {
        {lhs + " = NOSUCH", "unknown coefficient \"NOSUCH\""},
        {lhs + " = (1", "\")\" expected"},
        {lhs + " = 1 +", "unknown coefficient \"\""},
        {lhs + " = SUM(x in set 1 | x = q: 1)", "index q not bound in the condition"},
        {lhs + " = 1 2", "text after the formula"},
        {lhs + " = 1 where 1", "relation expected in the condition"},
        {lhs + " = 1 loops q", "index of the object expected in loops"},
        {lhs + " = " + lhsName, "wrong argument count"},
        {otherLhs + " = 1", "another coefficient"},
    };
    // The names cover a left side of up to seven arguments. Both x and q are listed, so the case
    // with q fails because it is unbound, not because the name is unknown.
    std::vector<std::string> innm = {"i", "i1", "i2", "i3", "i4", "i5", "i6", "x", "q"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        Manifest m = base;
        // A fresh copy of the good row for each case; only its formula changes, so the kind, line
        // and written coefficient stay valid.
        StatementRow s = *row;
        s.formula = c.formula;
        std::vector<TokenSpec> tokens;
        std::string fault;
        EXPECT_FALSE(statementTokenList(m, innm, s, tokens, fault));
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        EXPECT_NE(fault.find("bcbc.tsv line"), std::string::npos) << fault;
    }
}

}  // namespace
