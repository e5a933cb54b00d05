/*
 * Checks the evaluator of set expressions, which turns a row of integer codes into a list of
 * element names, together with the text form of an expression and its storage in header files. The
 * fixture writes codes and singletons into global blocks as the expression of set 5, with sets 1
 * to 4 as operands, and the evaluator then reads those same blocks. With the default caller a run
 * takes two calls, size first and names second, because the result needs room before it can be
 * filled. Caller "qb" works on records of an element file instead and reports a failed operation
 * as a semantic error of a statement. Since the blocks are global, whatever a step leaves in them
 * is still there for the next step of the same test.
 */
#include "sets/setexpr.hpp"

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "blocks/pqtpei.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/units.hpp"
#include "sets/tests/support/sets_fixture.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/tests/support/commandtext.hpp"
#include "tables/directrecords.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpstore.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using sets::testing::Names;

// Operators and brackets are small negative codes, while a positive code is a set number. Other
// negative codes, such as -20 and -27 below, stand for quoted singletons, so a code must not
// collide with these seven values.
constexpr int U = -3, I = -4, PLUS = -5, MINUS = -6, BS = -7, OPEN = -1, CLOSE = -2;

class SetExpressions : public sets::testing::SetsFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before sets are defined and given names.
        SetsFixture::SetUp();
        defineSet(1, "A");
        giveNames(1, {"x", "y", "z"});
        defineSet(2, "B");
        // Names differ in case on purpose: "Y" here and "y" in A count as the same element, so A
        // and B overlap in one name. B also holds "w", which A lacks, so B is neither disjoint
        // from A nor a subset of it.
        giveNames(2, {"Y", "w"});
        defineSet(3, "C");
        giveNames(3, {"w", "x"});
        defineSet(4, "SUB");
        // SUB lies wholly inside A once case is ignored, which makes it a valid right side for a
        // complement.
        giveNames(4, {"X", "z"});
        defineSet(5, "OUT", 'n', 'k', 0);
    }
    // The expression of set 5 (sets 1 to 4 have none).
    void expression(const std::vector<std::int32_t>& codes, const Names& singletons = {})
    {
        auto& b = blocks::pqbas1();
        ErrMsg err;
        // Room is made before the codes are written, and only when the present dimension is too
        // small. A shorter expression leaves older codes behind it in the array, and the term
        // count set at the end is what cuts them off.
        if (static_cast<std::int32_t>(codes.size()) > b.dimSetExpArray)
            tables::pqrasetexparray(static_cast<std::int32_t>(codes.size()), err);
        if (static_cast<std::int32_t>(singletons.size()) > b.dimSetSingletonArray)
            tables::pqrasetsingletonarray(static_cast<std::int32_t>(singletons.size()), err);
        // The arrays count from 1, hence the + 1. Set 5 can start at entry 1 because the sets
        // before it have no terms.
        for (std::size_t k = 0; k < codes.size(); ++k) b.setExpArray(static_cast<std::int64_t>(k) + 1) = codes[k];
        for (std::size_t k = 0; k < singletons.size(); ++k)
            b.setSingletonArray(static_cast<std::int64_t>(k) + 1) = services::padded(singletons[k], 12);
        b.nTermsSetExp(5) = static_cast<std::int32_t>(codes.size());
        b.numSetSingleton(5) = static_cast<std::int32_t>(singletons.size());
    }
    // Outcome of one run. The names stay empty when the run stops after the first call, through an
    // error, a false doneOK or a size-only request.
    struct Result {
        bool doneOK = false;
        std::string errorType;
        std::int32_t size = -1;
        ErrMsg err;
        Names names;
    };
    // Evaluates set 5's expression with caller "pq": the size first, then
    // with room made, the names.
    Result evaluate(bool justDoSize = false)
    {
        Result r;
        sets::SetExpRequest rq;
        rq.setno = 5;
        rq.justDoSize = justDoSize;
        r.errorType.assign(20, ' ');
        sets::pqstexp(rq, r.doneOK, r.errorType, r.size, r.err);
        if (r.err.isError() || !r.doneOK || justDoSize) return r;
        // The size from the first call fixes how many placeholders set 5 gets. For A u B that is
        // four "?" entries, which the second call must overwrite; one left over would show up in
        // the compared names.
        giveNames(5, Names(static_cast<std::size_t>(r.size), "?"));
        rq.doElements = true;
        sets::pqstexp(rq, r.doneOK, r.errorType, r.size, r.err);
        r.names = namesOf(5);
        return r;
    }
};

TEST_F(SetExpressions, OperatorsAndGrouping)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> codes;
        Names singletons;
        Names names;
    };
    // Results keep the order and spelling of the left operand, with new names from the right one
    // appended. A u B gives x, y, z and then w, as "Y" is already there as "y". Operators have
    // equal rank: A u B i C is (x y z w) i (w x) = x w, while the bracketed form gives x y z w.
    // Singletons are used up in order of appearance, so -20 takes "q" and -27 takes "Z", which
    // adds nothing because z is present.
    const Case cases[] = {
        {"single set", {1}, {}, {"x", "y", "z"}},
        {"union keeps A's spelling", {1, U, 4}, {}, {"x", "y", "z"}},
        {"union adds B's new names", {1, U, 2}, {}, {"x", "y", "z", "w"}},
        {"intersection in A's order", {1, I, 2}, {}, {"y"}},
        {"disjoint union", {4, PLUS, 2}, {}, {"X", "z", "Y", "w"}},
        {"complement", {1, MINUS, 4}, {}, {"y"}},
        {"relative complement", {1, BS, 2}, {}, {"x", "z"}},
        {"left to right", {1, U, 2, I, 3}, {}, {"x", "w"}},
        {"brackets", {1, U, OPEN, 2, I, 3, CLOSE}, {}, {"x", "y", "z", "w"}},
        {"singletons by order", {1, U, -20, U, -27}, {"q", "Z"}, {"x", "y", "z", "q"}},
    };
    // The same cases run twice, first with the stacks as the fixture left them and then with
    // stacks allocated anew for size 1. The results must not depend on the starting size of the
    // stacks.
    for (int small : {0, 1}) {
        if (small == 1) {
            blocks::pqbas1().setExpStartStack.deallocate();
            blocks::pqbas1().setExpSizeStack.deallocate();
            blocks::pqbas1().setExpStPosStack.deallocate();
            blocks::pqbas1().setExpEndPosStack.deallocate();
            blocks::pqbas1().setExpEltStack.deallocate();
            blocks::pqbas1().setExpOpStack.deallocate();
            blocks::pqbas1().setExpOpPosStack.deallocate();
            ErrMsg err;
            tables::pqasetexpstack(1, err);
            ASSERT_TRUE(err.blank());
        }
        for (const Case& c : cases) {
            // The mark of the name store is noted here and put back after the case, so room taken
            // for one result does not pile up over the cases.
            const std::int32_t top = blocks::pqtpei().namesInUse;
            expression(c.codes, c.singletons);
            const Result r = evaluate();
            EXPECT_TRUE(r.err.blank()) << c.what << r.err.text();
            EXPECT_TRUE(r.doneOK) << c.what;
            EXPECT_EQ(r.names, c.names) << c.what << " small stacks " << small;
            blocks::pqtpei().namesInUse = top;
        }
    }
}

TEST_F(SetExpressions, FailuresOfDisjointUnionAndComplement)
{
    struct Case {
        std::vector<std::int32_t> codes;
        const char* message;
        const char* errorType;
        const char* line;
    };
    // A and B share y, so their disjoint union fails, and B has w outside A, so the complement
    // fails. A bracketed operand is not a plain set, and the report shows its text, "(B)", in
    // place of a set name.
    const Case cases[] = {
        {{1, PLUS, 2}, "E-Sets not disjoint", "disj union",
         R"( Problem forming disjoint union of sets "A" and "B")"},
        {{1, PLUS, OPEN, 2, CLOSE}, "E-Sets not disjoint", "disj union", "<(B)>"},
        {{1, MINUS, 2}, "E-Error forming set complement", "set comp",
         R"( Problem forming complement of set "B" in "A")"},
    };
    for (const Case& c : cases) {
        clearOutput();
        expression(c.codes);
        const Result r = evaluate();
        EXPECT_EQ(r.err.trimmed(), c.message);
        EXPECT_FALSE(r.doneOK);
        EXPECT_EQ(services::trimmed(r.errorType), c.errorType);
        EXPECT_TRUE(terminalHas(c.line)) << c.line;
        EXPECT_TRUE(terminalHas(R"(expression for set "OUT".)"));
        // These are faults of the expression's data, so the report must not carry the fatal-error
        // text that malformed code rows produce in the next test.
        EXPECT_FALSE(terminalHas("A fatal error"));
    }
    // Output is cleared at the start of each pass only, so the text of the last case is still
    // there. The complement case must therefore stay last.
    EXPECT_TRUE(terminalHas(R"(since element "w" is in first set above but not in second.)"));
}

TEST_F(SetExpressions, SizeOnlyAndInternalErrors)
{
    expression({1, PLUS, 2});
    Result r = evaluate(true);
    // A size-only run works by arithmetic and does not compare names: 3 + 2 = 5 although y is
    // shared, and 3 - 2 = 1 below although B is not inside A.
    EXPECT_EQ(r.size, 5);
    expression({1, MINUS, 2});
    r = evaluate(true);
    EXPECT_EQ(r.size, 1);
    struct Case {
        std::vector<std::int32_t> codes;
        bool justDoSize;
        const char* message;
    };
    // The size of a union depends on the overlap, so it is refused in a size-only run. The other
    // rows break the grammar: state 1 wants a value and state 2 an operator, and the expression
    // must end in state 2. An unclosed bracket does end there, but is caught by the stack check.
    const Case cases[] = {
        {{1, U, 2}, true, "E-When JustDoSize is true, do not expect u"},
        {{}, false, "E-Expect STATE=2 at end of expression"},
        {{1, U}, false, "E-Expect STATE=2 at end of expression"},
        {{1, CLOSE}, false, "E-Expect STATE=2 at end of expression"},
        {{1, CLOSE, 2}, false, "E-Unexpected operator in state 2: )"},
        {{OPEN, 1}, false, "E-Expect 2 sets on set expression stack"},
        {{U}, false, "E-Unexpected OP in state 1: u"},
        {{1, 2}, false, "E-Unexpected value in state 2"},
    };
    for (const Case& c : cases) {
        expression(c.codes);
        r = evaluate(c.justDoSize);
        EXPECT_EQ(r.err.trimmed(), c.message);
        EXPECT_TRUE(terminalHas("A fatal error has occurred"));
    }
    // An operand whose names are not in the store.
    tables::hsinc5().stelst(2) = 'u';
    expression({1, U, 2});
    r = evaluate();
    EXPECT_EQ(r.err.trimmed(), "E-Set expression operand has no names in the store");
}

TEST_F(SetExpressions, TextForm)
{
    expression({1, U, OPEN, 2, CLOSE, I, -20}, {"food"});
    std::string text(2048, ' ');
    bool one = false;
    ErrMsg err;
    // The third and fourth arguments are the first and last term to show, counted from 1. The flag
    // comes back true for a lone set and false for "(B)", even though the brackets hold just one
    // set.
    sets::pqstexp1(1, 0, 1, 1, one, text, err);
    EXPECT_EQ(services::trimmed(text), "A");
    EXPECT_TRUE(one);
    sets::pqstexp1(1, 0, 3, 5, one, text, err);
    EXPECT_EQ(services::trimmed(text), "(B)");
    EXPECT_FALSE(one);
    sets::pqstexp1(1, 0, 1, 7, one, text, err);
    EXPECT_EQ(services::trimmed(text), R"(Au(B)i"food")");
    std::string tiny(4, ' ');
    // The full text takes 12 characters, quotes included, so a buffer of 4 is an error and not a
    // silent cut.
    sets::pqstexp1(1, 0, 1, 7, one, tiny, err);
    EXPECT_EQ(err.trimmed(), "E-ThisExpression not long enough");
}

TEST_F(SetExpressions, StatementLanguageCallerUsesTheElementFile)
{
    // Names as records of an elements file: A at 1..3, B at 4..5, the
    // result at 6...
    int unit = 0;
    ErrMsg err;
    services::zvuni2("new", unit, "EL2UN ", err);
    int opened = 0;
    services::opdpfn(unit, tempPath("x.el2"), "new", "unformatted", 12, 0, 0, opened, err);
    ASSERT_EQ(opened, 1);
    const Names all{"x", "y", "z", "Y", "w"};
    for (int r = 1; r <= 5; ++r) tables::qbptrc(unit, r, services::padded(all[std::size_t(r - 1)], 12), err);
    auto& t = tables::hsinc5();
    t.elad(1) = 1;
    t.elad(2) = 4;
    // The result starts at record 6, so x, y, z and w of the union land in records 6 to 9, and w
    // is read back from record 9 below.
    t.elad(5) = 6;
    // The statement being checked, which the language's semantic-error
    // report shows with the position.
    const auto starts = statements::testing::putStatements({"xset OUT = A + B ;"});
    statements::testing::startCheck(0);

    expression({1, U, 2});
    sets::SetExpRequest rq;
    rq.caller = "qb";
    rq.setno = 5;
    rq.eltun = unit;
    rq.doElements = true;
    rq.place.statement = 1;
    // Offset 13 from the start of the statement is the "+". The report indents the statement by
    // two, so its "?" stands after 15 blanks.
    rq.place.position = starts[0] + 13;
    bool done = false;
    std::string type(20, ' ');
    std::int32_t size = 0;
    sets::pqstexp(rq, done, type, size, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(done);
    EXPECT_EQ(size, 4);
    std::string name(12, ' ');
    tables::qbgtrc(unit, 9, name, err);
    EXPECT_EQ(services::trimmed(name), "w");

    expression({1, PLUS, 2});
    sets::pqstexp(rq, done, type, size, err);
    // For this caller a failed operation leaves the error message blank. The failure shows in the
    // false done flag, the error type and the count of semantic errors, so a caller must look at
    // more than the message.
    EXPECT_TRUE(err.blank());
    EXPECT_FALSE(done);
    EXPECT_EQ(services::trimmed(type), "disj union");
    EXPECT_EQ(statements::qbsdec().nsmer, 1);
    EXPECT_EQ(statements::pflgl().noerr, 0);
    EXPECT_FALSE(statements::qbsdec().zvok);
    EXPECT_TRUE(terminalHas("  xset OUT = A + B ;\n               ?\n")) << terminalText();
    EXPECT_TRUE(terminalHas("Semantic error in Command file statement number 1 near"));

    // A semantic report while semantic checks are off cannot happen.
    statements::pflgl().semchk = 0;
    // The expression is still A + B, so the run fails again and reaches the semantic report, this
    // time with checks off.
    sets::pqstexp(rq, done, type, size, err);
    EXPECT_EQ(err.trimmed(), "E-Cannot be semantic error if SEMCHK is FALSE");
}

TEST_F(SetExpressions, StatementLanguageEvaluatesTheSetItIsAdding)
{
    // The statement language evaluates the expression of the set it is
    // adding, numbered NUMST + 1, before NUMST counts it.
    tables::hsinc5().numst = 4;
    expression({1, PLUS, 2});
    sets::SetExpRequest rq;
    rq.caller = "qb";
    rq.setno = 5;
    rq.justDoSize = true;
    bool done = false;
    std::string type(20, ' ');
    std::int32_t size = 0;
    ErrMsg err;
    sets::pqstexp(rq, done, type, size, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(done);
    EXPECT_EQ(size, 5);
}

TEST_F(SetExpressions, HeadersOfAModelWithoutExpressions)
{
    // NTSE present but every count 0: SXPA and SSGA hold no codes or names.
    auto& b = blocks::pqbas1();
    const std::string path = tempPath("none.har");
    int unit = attachFile(path, services::FileStatus::New, services::FileAction::Write, services::FileForm::Unformatted);
    ErrMsg err;
    services::setzvishafile(unit, 1, err);
    sets::pqwrsetexpinfo(5, unit, err);
    ASSERT_TRUE(err.blank()) << err.text();
    services::IoStatus st;
    (void)services::closeUnit(unit, true, st);
    services::zvunit("end", unit, err);

    // Clearing the whole block makes sure that what is seen later came from the file. The counts
    // per set are allocated again before the read.
    b = blocks::Pqbas1{};
    tables::pqantermnsing(5, err);
    unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    services::setzvishafile(unit, 1, err);
    sets::pqrdsetexpinfo(5, unit, err);
    ASSERT_TRUE(err.blank()) << err.text();
    // With no codes to hold, the arrays still get one entry each.
    EXPECT_EQ(b.dimSetExpArray, 1);
    EXPECT_EQ(b.dimSetSingletonArray, 1);
    (void)services::closeUnit(unit, true, st);
}

TEST_F(SetExpressions, HeadersWrittenAndReadBack)
{
    expression({1, U, -20, I, OPEN, 2, CLOSE}, {"food"});
    const std::string path = tempPath("exp.har");
    int unit = attachFile(path, services::FileStatus::New, services::FileAction::Write, services::FileForm::Unformatted);
    ErrMsg err;
    services::setzvishafile(unit, 1, err);
    sets::pqwrsetexpinfo(5, unit, err);
    ASSERT_TRUE(err.blank()) << err.text();
    services::IoStatus st;
    (void)services::closeUnit(unit, true, st);
    services::zvunit("end", unit, err);

    auto& b = blocks::pqbas1();
    b = blocks::Pqbas1{};
    tables::pqantermnsing(5, err);
    unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    services::setzvishafile(unit, 1, err);
    sets::pqrdsetexpinfo(5, unit, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(b.nTermsSetExp(5), 7);
    EXPECT_EQ(b.dimSetExpArray, 7);
    // Codes come back unchanged, including the singleton code, and the singleton itself returns
    // padded to 12 characters.
    EXPECT_EQ(b.setExpArray(3), -20);
    EXPECT_EQ(b.setExpArray(7), CLOSE);
    EXPECT_EQ(b.numSetSingleton(5), 1);
    EXPECT_EQ(b.setSingletonArray(1), "food        ");
    (void)services::closeUnit(unit, true, st);

    // A file without NTSE: no expressions, one entry each.
    const std::string other = writeDataFile("plain.har", {{"ABCD", {"x"}, 12}});
    b = blocks::Pqbas1{};
    tables::pqantermnsing(5, err);
    // A stale count is planted here to show that reading a file without the headers resets the
    // counts to 0 and does not leave them as they were.
    b.nTermsSetExp(2) = 9;
    unit = attachFile(other, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    services::setzvishafile(unit, 1, err);
    sets::pqrdsetexpinfo(5, unit, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(b.nTermsSetExp(2), 0);
    EXPECT_EQ(b.dimSetExpArray, 1);
    EXPECT_EQ(b.dimSetSingletonArray, 1);
}

}  // namespace
