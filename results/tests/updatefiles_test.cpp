/*
 * Checks pqocuf and skip1ha against real files in the temporary directory. The fixture fills the
 * file table hsinc5, from which pqocuf decides what to open; a test changes single entries, makes
 * the call and judges the result from disk, by which versions exist or by the headers left in the
 * final file. writeArrays closes what it writes, so the code under test can open it itself.
 */
#include "results/updates.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "results/tests/support/headerlisting.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

// Logical file 1 a Header Array data file that is updated, file 2 a text
// data file; entry 3 the extra file of data read from the terminal.
class UpdateFilesTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        ErrMsg err;
        // Room for three entries although numfl is 2: pqocuf addresses the extra file as entry
        // numfl + 1, so entry 3 needs a name too.
        tables::allfl(3, err);
        ASSERT_OK(err);
        auto& t = tables::hsinc5();
        t.numfl = 2;
        for (int f = 1; f <= 3; ++f)
            for (int v = 1; v <= 9; ++v)
                t.afn(f, v) = services::padded(tempPath("f" + std::to_string(f) + "v" + std::to_string(v) + ".har"), 512);
        t.fltyp(1) = "old";
        t.flfm(1) = 'h';
        // An "old" file counts as updated only with 'y' here; a "wuv" file would not need it.
        t.fludst(1) = 'y';
        t.flsm(1) = 1;
        t.fltyp(2) = "old";
        t.flfm(2) = 't';
        t.flsm(2) = 1;
        services::zvunit("new", unit_, err);
        ASSERT_OK(err);
    }

    // Which versions of each file exist, as "f<file>v<slot>".
    std::vector<std::string> made() const
    {
        std::vector<std::string> out;
        for (int f = 1; f <= 3; ++f)
            for (int v = 1; v <= 9; ++v)
                if (std::filesystem::exists(services::trimmed(tables::hsinc5().afn(f, v))))
                    out.push_back("f" + std::to_string(f) + "v" + std::to_string(v));
        return out;
    }

    void writeArrays(const std::string& path, const std::vector<std::string>& headers)
    {
        const int u = harray::testing::openUnit(path, true);
        const std::int32_t one[1] = {1};
        ErrMsg err;
        for (const std::string& h : headers) harray::putim(u, h, one, 1, 1, 1, 1, services::padded(h, 70), err);
        ASSERT_OK(err);
        harray::testing::closeUnit(u);
    }

    int unit_ = 0;
};

TEST_F(UpdateFilesTest, SlotsFollowTheFlagsAndTheTextFiles)
{
    struct Case {
        std::int32_t slot;
        bool flagA, flagB, flagC, textFile;
        std::vector<std::string> files;
    };
    // Traced through pqocuf: slot 3 with a text file but no flag C makes nothing, since the extra
    // file and file 1 both depend on that flag there; slot 6 with a text file makes version 6 of
    // files 1 and 3; slot 2 with flag A makes the extra file under version 5. File 2 itself does
    // not appear, because a text file only calls for the extra one.
    const Case cases[] = {
        {3, false, false, false, true, {}},                  // intermediate versions only under flag C
        {3, false, false, true, true, {"f1v3", "f3v3"}},
        {4, false, false, true, false, {"f1v4"}},
        {4, false, true, true, false, {"f1v4", "f3v4"}},
        {6, false, false, false, true, {"f1v6", "f3v6"}},
        {6, false, false, false, false, {"f1v6"}},
        {2, false, false, false, false, {"f1v2"}},
        {2, true, false, false, false, {"f1v2", "f3v5"}},    // the extra file's final version is name 5
        {2, false, false, false, true, {"f1v2", "f3v5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + std::to_string(c.flagA) + std::to_string(c.flagB) + std::to_string(c.flagC) +
                     std::to_string(c.textFile));
        // Leftovers of the previous case would show up in made().
        for (int f = 1; f <= 3; ++f)
            for (int v = 1; v <= 9; ++v) std::filesystem::remove(services::trimmed(tables::hsinc5().afn(f, v)));
        writeArrays(services::trimmed(tables::hsinc5().afn(1, 2)), {"AAAA"});   // the final file exists
        // A zero here takes file 2 out of pqocuf's search for text files.
        tables::hsinc5().flsm(2) = c.textFile ? 1 : 0;
        results::UpdateFilesCall call;
        call.unit = unit_;
        call.slot = c.slot;
        call.identity = "test program";
        call.method = "euler";
        call.flagA = c.flagA;
        call.flagB = c.flagB;
        call.flagC = c.flagC;
        ErrMsg err;
        results::pqocuf(call, err);
        ASSERT_OK(err) << terminalText();
        std::vector<std::string> expected = c.files;
        // The final file written above is there in each case, even when the slot under test is
        // another.
        if (c.slot != 2) expected.insert(expected.begin(), "f1v2");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(made(), expected);
    }
}

// The final updated file grows at its end; in an approximate run that no
// accurate run follows, what follows its first FLNTRU data arrays is
// written again, and nothing stale is left behind it.
TEST_F(UpdateFilesTest, FinalFileIsExtendedOrRewrittenAfterItsDataArrays)
{
    const std::string final = services::trimmed(tables::hsinc5().afn(1, 2));
    tables::hsinc5().flsm(2) = 0;
    // Leaves out headers that begin with "XX", which pqocuf does not count as data arrays either.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& h : results::testing::listHeaderLayout(final))
            if (h.name.compare(0, 2, "XX") != 0) out.push_back(h.name);
        return out;
    };
    writeArrays(final, {"AAAA", "BBBB", "CCCC"});
    results::UpdateFilesCall call;
    call.unit = unit_;
    call.slot = 2;
    call.identity = "test program";
    call.method = "euler";
    ErrMsg err;
    results::pqocuf(call, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(names(), (std::vector<std::string>{"AAAA", "BBBB", "CCCC"}));

    // AAAA is now the one data array to keep: at BBBB the count is reached, the file steps back
    // before it, and the creation records are written from there, so BBBB and CCCC are gone.
    tables::hsinc5().flntru(1) = 1;
    blocks::cplog1().keepIntermediate = 1;
    blocks::cplog7().noAccurateRun = 1;
    results::pqocuf(call, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(names(), (std::vector<std::string>{"AAAA"}));
}

TEST_F(UpdateFilesTest, SkippingAnArrayLeavesTheFileBeforeTheNext)
{
    const std::string path = tempPath("three.har");
    writeArrays(path, {"AAAA", "BBBB", "CCCC"});
    const int u = harray::testing::openUnit(path, false);
    ErrMsg err;
    std::string header;
    std::vector<std::string> seen;
    // One call more than there are arrays: the fourth finds the end of the file and gives a blank
    // header without an error.
    for (int i = 0; i < 4; ++i) {
        results::skip1ha(u, header, err);
        ASSERT_OK(err);
        seen.push_back(header.find_first_not_of(' ') == std::string::npos ? "" : services::trimmed(header));
    }
    harray::testing::closeUnit(u);
    EXPECT_EQ(seen, (std::vector<std::string>{"AAAA", "BBBB", "CCCC", ""}));
}

}  // namespace
