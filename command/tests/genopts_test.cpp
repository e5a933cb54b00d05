/*
 * Runs Command file statements through pqopcf and checks where the answers end up: in the
 * GeneralOptions passed in, or in global blocks such as pqpf1, pqdspl and newtrptlog. A test that
 * makes several runs calls SetUp() again between them, so that one run's blocks do not leak into
 * the next. That call cannot reach the options member, which is replaced by hand where a run needs
 * fresh defaults. Statements that clash, repeat or carry a bad value are checked by the text of
 * the error they return.
 */
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/cplog7.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtl.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqchel.hpp"
#include "blocks/pqclospluszeros.hpp"
#include "blocks/pqdspi.hpp"
#include "blocks/pqdspl.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/serzqd.hpp"
#include "command/genopts.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace blocks;

namespace {

using services::ErrMsg;
using services::testing::Lines;

class GeneralOptionsTest : public testing::CmfFixture {
protected:
    // Reads the lines as the Command file "run.cmf" and runs pqopcf.
    ErrMsg run(const Lines& lines, const std::string& cmfName = "run.cmf")
    {
        ErrMsg err = load(lines);
        EXPECT_OK(err);
        services::zvscmf(1);
        // Some statements build other names from the Command file's name, run.cmf giving run.log
        // or run-clo.txt, so it has to be in place before pqopcf reads them.
        services::assign(services::zvbas1().cmdfil, tempPath(cmfName));
        // Drops whatever load() may have printed, so that the terminal checks see only the output
        // of pqopcf.
        clearOutput();
        pqopcf(options, "TESTPROG identity", err);
        return err;
    }

    GeneralOptions options;
};

// Each yes/no statement: where its answer lands, including the codes whose
// setting holds the opposite of the answer.
TEST_F(GeneralOptionsTest, YesNoStatementsSetTheirSettings)
{
    struct Case {
        std::string statement;
        std::function<int(const GeneralOptions&)> setting;
        int expected;
        std::string line;
    };
    // A lambda that ignores its argument reads a global block; the others read the options.
    // Opposite storage shows in the numbers: "NIR = yes" gives 0 and "postsim = no" gives 1. NIR
    // and IZ1 are tried both ways, so a setting that was not written at all could not pass both
    // rows.
    const std::vector<Case> cases = {
        {"NIR = yes ;", [](const GeneralOptions&) { return pqpf1()(15); }, 0,
         "(Not doing iterative refinement of solutions.)"},
        {"NIR = no ;", [](const GeneralOptions&) { return pqpf1()(15); }, 1,
         "(Doing iterative refinement of solutions.)"},
        {"CPU = yes ;", [](const GeneralOptions&) { return pqpf1()(11); }, 1, "(Reporting CPU times.)"},
        {"NRP = yes ;", [](const GeneralOptions&) { return pqpf1()(14); }, 0, "(Not reusing pivots.)"},
        {"NWE = no ;", [](const GeneralOptions&) { return pqpf1()(16); }, 1,
         "(Warning how well equations are solved.)"},
        {"IZ1 = yes ;", [](const GeneralOptions& o) { return o.keepZerosStep1; }, 0,
         "(Ignoring zero coefficients on step 1.)"},
        {"IZ1 = no ;", [](const GeneralOptions& o) { return o.keepZerosStep1; }, 1,
         "(Not ignoring zero coefficients on step 1.)"},
        {"KZ2 = yes ;", [](const GeneralOptions& o) { return o.keepZerosLaterSteps; }, 1,
         "(Keeping zero coefficients on steps 2,3 etc.)"},
        {"DWS = yes ;", [](const GeneralOptions& o) { return o.displayAllStepsCopy; }, 1,
         "(Doing displays and writes to terminal at all steps.)"},
        {"NEQ = yes ;", [](const GeneralOptions& o) { return o.noEquations; }, 1, "(Doing no equations.)"},
        {"NUD = yes ;", [](const GeneralOptions& o) { return o.noFinalUpdates; }, 1,
         "(Not doing the final updates.)"},
        {"DPN = no ;", [](const GeneralOptions&) { return pqdspl()(1); }, 1,
         "(New page will be started on display file for each coefficient.)"},
        {"D1C = yes ;", [](const GeneralOptions&) { return pqdspl()(3); }, 0,
         "(Will display 1-dimensional arrays as columns.)"},
        {"DOI = yes ;", [](const GeneralOptions&) { return pqdspl()(2); }, 1,
         "(\"Identical\" row messages will be suppressed in displays.)"},
        {"M28 = yes ;", [](const GeneralOptions& o) { return o.useMa48; }, 0,
         "(Using MA28 routines (rather than MA48).)"},
        {"levels results = no ;", [](const GeneralOptions& o) { return o.levelsResults; }, 0,
         "(Will not put levels results on Solution file.)"},
        {"auto_shocks = no ;", [](const GeneralOptions& o) { return o.autoShocks; }, 0,
         "(Will not appply any automatic shocks.)"},
        {"postsim = no ;", [](const GeneralOptions& o) { return o.noPostsim; }, 1,
         "(Will NOT do postsim processing.)"},
        {"complementarity do_acc_run = no ;", [](const GeneralOptions&) { return cplog7().noAccurateRun; }, 1,
         "(Will not do accurate run for complementarities.)"},
        {"WHS = no ;", [](const GeneralOptions&) { return services::zvbas1().writesparseha ? 1 : 0; }, 0,
         "(Not Writing Header arrays Sparsely.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        SetUp();
        options = GeneralOptions{};
        const ErrMsg err = run({c.statement});
        ASSERT_OK(err);
        EXPECT_EQ(c.setting(options), c.expected);
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();

    }
}

TEST_F(GeneralOptionsTest, AbsentStatementsLeaveSettingsExceptTheRewrittenOnes)
{
    // The presets checked below survive a file that does not mention them, apart from two:
    // displayAllStepsCopy goes from 0 to 1, the value of displayAllSteps, and the order "xyz"
    // becomes "row". A caller must therefore set displayAllSteps, because a value put in the copy
    // alone is overwritten.
    pqpf1()(15) = 0;
    pqpf1()(14) = 1;
    pqdspl()(1) = 1;
    options.keepZerosStep1 = 1;
    options.displayAllSteps = 1;
    options.displayAllStepsCopy = 0;
    options.terminalWriteOrder = "xyz";
    ASSERT_OK(run({"model = m ;"}));
    EXPECT_EQ(pqpf1()(15), 0);
    EXPECT_EQ(pqpf1()(14), 1);
    EXPECT_EQ(pqdspl()(1), 1);
    EXPECT_EQ(options.keepZerosStep1, 1);
    EXPECT_EQ(options.displayAllStepsCopy, 1);
    EXPECT_EQ(options.terminalWriteOrder, "row");
    EXPECT_EQ(pqbas1().doasch, 'y');
}

TEST_F(GeneralOptionsTest, AssertionsStatementDecidesAfterNas)
{
    ASSERT_OK(run({"NAS = yes ;"}));
    EXPECT_EQ(pqbas1().doasch, 'n');
    EXPECT_EQ(options.noAssertions, 1);

    SetUp();
    options = GeneralOptions{};
    // The assertions statement overrides both results of NAS: doasch ends as 'w' instead of 'n'
    // and noAssertions drops back to 0, so the two fields have to change together.
    ASSERT_OK(run({"NAS = yes ;", "assertions = warn ;"}));
    EXPECT_EQ(pqbas1().doasch, 'w');
    EXPECT_EQ(options.noAssertions, 0);
    EXPECT_TRUE(terminalHas("(Will only warn about assertion failures.)"));
}

TEST_F(GeneralOptionsTest, NwtTurnsOnNewtonReportsThatALaterStatementCanUndo)
{
    ASSERT_OK(run({"NWT = yes ;"}));
    EXPECT_EQ(options.newton, 1);
    EXPECT_EQ(newtl()(1), 1);
    EXPECT_EQ(newtl()(3), 1);
    EXPECT_EQ(newtrptlog()(1), 1);

    SetUp();
    options = GeneralOptions{};
    // Only the report is undone: word 1 of newtrptlog returns to 0 while options.newton stays 1,
    // so the switch and its report are separate settings.
    ASSERT_OK(run({"NWT = yes ;", "report newton errors = no ;"}));
    EXPECT_EQ(options.newton, 1);
    EXPECT_EQ(newtrptlog()(1), 0);
    EXPECT_TRUE(terminalHas("(Do not report Newton errors)"));

    SetUp();
    ASSERT_OK(run({"report newton errors = subinterval ;"}));
    EXPECT_EQ(newtrptlog().word, (std::array<std::int32_t, 5>{1, 1, 1, 0, 0}));
}

// Each value of "report newton errors =" sets the stages of its row and
// keeps those already set (NWT's report at the start), except "none", which
// clears them; none touches the post-simulation job's word 5 (set from the
// start, it made the run skip every solve).
TEST_F(GeneralOptionsTest, NewtonReportValuesSetTheirStagesOnly)
{
    // The rows come from the table newtonReportValues() itself, so a row added there is tested
    // without a change here, both with and without NWT.
    for (const NewtonReportValue& v : newtonReportValues()) {
        for (const bool nwt : {false, true}) {
            SCOPED_TRACE(std::string(v.word) + (nwt ? " after NWT" : ""));
            SetUp();
            options = GeneralOptions{};
            Lines lines = {"report newton errors = " + std::string(v.word) + " ;"};
            if (nwt) lines.insert(lines.begin(), "NWT = yes ;");
            ASSERT_OK(run(lines));
            // Starts as zeros, and the copy below stops after four words, so the fifth is expected
            // to be 0 for every row.
            std::array<std::int32_t, 5> expected{};
            for (std::size_t w = 0; w < 4; ++w) expected[w] = v.stages[w];
            // NWT has set word 1 by then, and it stays set unless the row clears: stages 0 1 0 0
            // would be expected as 1 1 0 0 0.
            if (nwt && !v.clears) expected[0] = 1;
            EXPECT_EQ(newtrptlog().word, expected);
            EXPECT_TRUE(terminalHas(std::string(v.text)));
        }
    }
}

TEST_F(GeneralOptionsTest, DisplaySizesAreBounded)
{
    ASSERT_OK(run({"display width = 200 ;", "display decimals = 10 ;", "display length = 20 ;"}));
    // The words hold width, length and decimals in that order, whatever the order of the
    // statements; (1) on the block is word[0].
    EXPECT_EQ(pqdspi().word, (std::array<std::int32_t, 5>{200, 20, 10, 0, 0}));
    EXPECT_TRUE(terminalHas(" (Display file width set to 200.)"));

    SetUp();
    // One below the lower bound of 70. The refused value is not stored, so the width reads 132 and
    // not 69.
    const ErrMsg err = run({"display width = 69 ;"});
    EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode");
    EXPECT_TRUE(terminalHas(" %% Display width must be between 70 and 200."));
    EXPECT_EQ(pqdspi()(1), 132);
}

TEST_F(GeneralOptionsTest, CheckOnRead)
{
    ASSERT_OK(run({"check-on-read all = yes ;", "check-on-read exact = no ;"}));
    // "all = yes" shows as f in the first three letters, while the fourth follows "exact = no" and
    // becomes n.
    EXPECT_EQ(pqchel().chars, "fffn");

    SetUp();
    pqchel().chars = "yynn";
    ASSERT_OK(run({"check-on-read elements = warn ;"}));
    // Only elements is named, which puts w in the second letter; the first changes too, from y to
    // f, and the two n stay.
    EXPECT_EQ(pqchel().chars, "fwnn");

    SetUp();
    // "sets" may not stand beside "all", although "exact" could above. The last run shows that
    // "exact" does not take "warn", which "elements" does.
    EXPECT_EQ(run({"check-on-read all = yes ;", "check-on-read sets = no ;"}).trimmed(), "E:Check-on-read problem");

    SetUp();
    EXPECT_EQ(run({"check-on-read exact = warn ;"}).trimmed(), "E-Unexpected check-on-read statement");
}

TEST_F(GeneralOptionsTest, ComplementaritySubtotalsAndLimits)
{
    for (const std::string value : {"ACCURATE", "accu"}) {
        SetUp();
        // Preset to 1 so that the 0 expected below has to come from the statement, given once in
        // full capitals and once in short form.
        cplog8().subtotalsOnApproxRun = 1;
        ASSERT_OK(run({"complementarity subtotals = " + value + " ;"}));
        EXPECT_EQ(cplog8().subtotalsOnApproxRun, 0) << value;
    }
    SetUp();
    ASSERT_OK(run({"complementarity subtotals = approx ;"}));
    EXPECT_EQ(cplog8().subtotalsOnApproxRun, 1);

    SetUp();
    options = GeneralOptions{};
    // Turning the approximate run off must also clear this preset, since no such run is left to
    // take subtotals on.
    cplog8().subtotalsOnApproxRun = 1;
    ASSERT_OK(run({"complementarity do_approx_run = no ;"}));
    EXPECT_EQ(cplog8().subtotalsOnApproxRun, 0);

    SetUp();
    ASSERT_OK(run({"complementarity redo_step_min_fraction = 0.9 ;"}));
    // 0.9 has no exact binary form, which is why this is a float comparison. The next run shows
    // that 0.95 is already too large.
    EXPECT_FLOAT_EQ(options.complRedoMinFraction, 0.9f);
    SetUp();
    EXPECT_EQ(run({"complementarity redo_step_min_fraction = 0.95 ;"}).trimmed(),
              "E-Unexpected redo_step_min_fraction");
    SetUp();
    EXPECT_EQ(run({"complementarity steps_approx_run = 0 ;"}).trimmed(),
              "E-Must be at least 1 Euler step in approx run");
    SetUp();
    EXPECT_EQ(run({"complementarity subtotals = both ;"}).trimmed(), "E-Unexpected input in non-recovery mode");
    SetUp();
    options = GeneralOptions{};
    ASSERT_OK(run({"complementarity approx_as_subtot = yes ;"}));
    // A yes is stored here as the letter f, not as 1 or y.
    EXPECT_EQ(options.approxAsSubtotal, 'f');
}

TEST_F(GeneralOptionsTest, ShareMemoryLooksAtEveryWord)
{
    struct Case {
        Lines lines;
        int nzshm;
        int csshm;
    };
    // The "=" is optional, no_coeff turns off csshm alone, and a repeated statement is accepted
    // when it says the same. The run after the loop gives yes and then no, and that contradiction
    // is refused.
    const std::vector<Case> cases = {
        {{"share_memory = yes ;"}, 1, 1},
        {{"share_memory yes ;"}, 1, 1},
        {{"share_memory yes no_coeff ;"}, 1, 0},
        {{"share_memory = yes no_coeff ;"}, 1, 0},
        {{"share_memory yes ;", "share_memory yes ;"}, 1, 1},
        {{"share_memory no ;"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        SetUp();
        options = GeneralOptions{};
        // The rows that expect csshm to be 1 rely on this offer; with 0, as in the next test,
        // memory is shared but the coefficients are not.
        options.offerCsshm = 1;
        ASSERT_OK(run(c.lines));
        EXPECT_EQ(pqmemwf().nzshm, c.nzshm);
        EXPECT_EQ(pqmemwf().csshm, c.csshm);

    }
    SetUp();
    options = GeneralOptions{};
    EXPECT_EQ(run({"share_memory yes ;", "share_memory no ;"}).trimmed(), "E-Problem with share_memory statements");
}

TEST_F(GeneralOptionsTest, SharingMemoryChangesTheMa48Defaults)
{
    options.offerCsshm = 0;
    ASSERT_OK(run({"share_memory yes ;"}));
    EXPECT_TRUE(terminalHas(" [Sharing memory, but coefficients do not.]"));
    // No ma48 statement was given, so these are the defaults under shared memory. The next run
    // does not share and gets "fast" in place of "medium", both padded with blanks to eight
    // characters, which the comparison has to include.
    EXPECT_EQ(services::zvbas1().compressma48a, "yes");
    EXPECT_EQ(services::zvbas1().increasemmnzratema48, "medium  ");
    EXPECT_TRUE(terminalHas("(Will do compressions in MA48A since are sharing memory.)")) << terminalText();

    SetUp();
    options = GeneralOptions{};
    ASSERT_OK(run({"ma48 compress = few ;"}));
    EXPECT_EQ(services::zvbas1().compressma48a, "few");
    EXPECT_EQ(services::zvbas1().increasemmnzratema48, "fast    ");

    SetUp();
    options = GeneralOptions{};
    options.callerCode = "hs";
    // The statement has nothing to do with memory: the caller code hs in otherwise fresh options
    // is what brings the error.
    EXPECT_EQ(run({"model = m ;"}).trimmed(), "E-OFFER_CSSHM problem in HESKET");
}

TEST_F(GeneralOptionsTest, InitialiseCoefficients)
{
    ASSERT_OK(run({"initialise coefficients = 1.5 ;"}));
    EXPECT_EQ(pqincf().initialise, 1);
    EXPECT_FLOAT_EQ(pqincf().value, 1.5f);
    EXPECT_TRUE(terminalHas(" (Will initialise all coefficients to 1.5.)"));

    SetUp();
    EXPECT_EQ(run({"initialize coefficients = abc ;"}).trimmed(), "E-Unexpected input in non-recovery mode");
    EXPECT_TRUE(terminalHas("  since \"abc\" does not represent a real number."));

    SetUp();
    // The two spellings stand for one setting, so giving both with opposite answers is refused.
    EXPECT_EQ(run({"initialise coefficients = yes ;", "initialize coefficients = no ;"}).trimmed(),
              "E-Unexpected input in non-recovery mode");
}

TEST_F(GeneralOptionsTest, Servants)
{
    options.servantsOnCommandLine = 1;
    // The count from the command line wins over the statement, giving 1 servant and not 2. The
    // second run starts from fresh options, and there the statement's 2 is used.
    options.commandLineServants = 1;
    ASSERT_OK(run({"servants = 2 ;"}));
    EXPECT_EQ(mslave().numberslaves, 1);
    EXPECT_TRUE(terminalHas("[Will be master with 1 servants (from command line)]"));

    SetUp();
    options = GeneralOptions{};
    ASSERT_OK(run({"servants = 2 ;"}));
    EXPECT_EQ(mslave().ismaster, 1);
    EXPECT_EQ(mslave().maxnumberslaves, 2);
}

TEST_F(GeneralOptionsTest, SingleSettings)
{
    ASSERT_FALSE(run({"WriteHAV2 = ifneeded ;", "simulation = analyse-closure ;", "duplicate headers = keep ;",
                      "set elements read style = flexible ;", "RQF = 5 ;", "SSL = all ;",
                      "closure information file = <cmf>-clo.txt ;", "pivots modify MA48 = above ;"})
                     .isError());
    EXPECT_EQ(services::zvbas1().writehav2char, 'y');
    EXPECT_EQ(options.noSimulation, 0);
    EXPECT_EQ(pqclospluszeros().analyseClosure, 1);
    std::string policy = " ";
    std::string occurred = " ";
    ErrMsg err;
    // "?" asks zvdphs for the policy in force. Both strings start as a blank, so the k has to come
    // from the call.
    services::zvdphs("?", policy, occurred, 0, err);
    EXPECT_EQ(policy, "k");
    EXPECT_EQ(blocks::serzqd().strictElementRead, 0);
    EXPECT_EQ(tables::hsinc1().reqf, 5);
    EXPECT_EQ(options.ssl, 'a');
    EXPECT_EQ(options.closureInfoGiven, 1);
    // <cmf> is replaced by the Command file's path without its .cmf ending, so run.cmf gives
    // run-clo.txt in the same directory.
    EXPECT_EQ(services::trimmed(options.closureInfoFile), tempPath("run") + "-clo.txt");
    EXPECT_EQ(services::trimmed(options.pivotsModify), "above");
    EXPECT_TRUE(terminalHas(" A new file with them will be KEPT.)"));
}

TEST_F(GeneralOptionsTest, RefusedStatements)
{
    EXPECT_EQ(run({"CPU = yes ;", "CPU = no ;"}).trimmed(), "E-Repeated command not allowed here");
    SetUp();
    EXPECT_EQ(run({"nse = no ;"}).trimmed(), "E-NSC/NSE statements no longer available");
    EXPECT_TRUE(terminalHas("  are no longer available."));
    SetUp();
    options.callerCode = "xx";
    // The same statement is accepted in the yes/no table above, so the error here comes from the
    // caller code alone.
    EXPECT_EQ(run({"CPU = yes ;"}).trimmed(), "E-Unexpected CALLER");
}

// A statement that stops before its value is a user's typo, refused as a
// missing value is, never an internal error.
TEST_F(GeneralOptionsTest, AStatementWithoutItsValueIsAnOrdinaryRefusal)
{
    for (const std::string statement : {"pivots modify MA48 ;", "pivots keep adding MA48 ;"}) {
        SetUp();
        const ErrMsg err = run({statement});
        EXPECT_EQ(err.trimmed(), "E-Expected word in Command file statement") << statement;
        EXPECT_TRUE(terminalHas("Expected word after")) << terminalText();
        // An internal error would show in this text or in the zvbas1 flag, so both are checked to
        // be absent.
        EXPECT_FALSE(terminalHas("A fatal error has occurred")) << terminalText();
        EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
    }
}

// A bad value is shown where it stands, after the whole key with its "=".
TEST_F(GeneralOptionsTest, ABadValueIsMarkedAfterTheWholeKey)
{
    for (const std::string keys : {"RQF =", "display width =", "display length =", "display decimals ="}) {
        SetUp();
        const ErrMsg err = run({keys + " x ;"});
        EXPECT_EQ(err.trimmed(), "E-Expected integer in Command file statement") << keys;
        // The message quotes the key up to and including its "=", and the marker has to fall on
        // the value: for "RQF = x ;" the marked word is x, not "=".
        EXPECT_TRUE(terminalHas("Expected integer after \"" + keys + "\".")) << terminalText();
        EXPECT_EQ(markedWord(), "x") << terminalText();
    }
}

TEST_F(GeneralOptionsTest, LogFileYesIsNamedAfterTheCommandFile)
{
    options.temporaryLogInPlace = 0;
    ASSERT_OK(run({"log file = yes ;"}));
    EXPECT_TRUE(terminalHas(" (Writing output to log file, and also to the terminal.)"));
    // The log lies next to the Command file under its name, run.cmf giving run.log. Further down
    // the same statement is refused for sim.txt, a name that does not end in .cmf.
    const Lines log = readTextFile(tempPath("run.log"));
    ASSERT_FALSE(log.empty());
    bool banner = false;
    for (const auto& line : log) banner = banner || line.find("This VARNOCK log file was created") != std::string::npos;
    EXPECT_TRUE(banner);
    EXPECT_EQ(options.temporaryLogInPlace, 0);

    SetUp();
    options = GeneralOptions{};
    EXPECT_EQ(run({"log file = yes ;"}, "sim.txt").trimmed(), "E-\"Log=yes\" problem");

    SetUp();
    options = GeneralOptions{};
    // "log file" and "log only" each name a log of their own, so the two cannot be given together.
    EXPECT_EQ(run({"log file = a.log ;", "log only = b.log ;"}).trimmed(), "E-Unexpected input in non-recovery mode");
}

}  // namespace
}  // namespace command
