/*
 * Exercises closing, rewinding and end-positioning of files on units. The fixture reserves one
 * unit number, and the tests connect file after file to it, so a file has to leave the unit before
 * the next open. Results are read in three places: the ErrMsg passed in, the captured terminal
 * text, and what remains on disk or in unitFile. One rule recurs: an ErrMsg that already holds an
 * error comes back with its text unchanged.
 */
#include "services/fileclose.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileopen.hpp"
#include "services/jobs.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

class Closing : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        zvsefo(0);
        ErrMsg err;
        zvunit("new", unit_, err);
        ASSERT_TRUE(err.blank()) << err.text();
        // The hook does nothing, so a pause that goes through it costs the test no time.
        setSleepHook([](std::int32_t, const services::Pause&) {});
    }
    // Returns the full path for later checks on disk. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    std::string open(const std::string& name, std::string_view status, std::string_view form)
    {
        const std::string p = tempDir() + "/" + name;
        ErrMsg err;
        int opened = 0;
        opflpn(unit_, p, status, form, opened, err);
        EXPECT_EQ(opened, 1) << terminalText();
        return p;
    }
    int unit_ = 0;
};

TEST_F(Closing, KeepDeleteAndTheTemporaryCopyMark)
{
    std::string p = open("a.txt", "new", "formatted");
    ErrMsg err;
    clseq(unit_, "keep", err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(fs::exists(p));
    EXPECT_EQ(unitFile(unit_), nullptr);

    // Reopening as "old" works only because the keep above left the file on disk.
    open("a.txt", "old", "formatted");
    clfile(unit_, "delete", err);
    EXPECT_FALSE(fs::exists(p));

    // A unit marked as holding a converted copy deletes it even on keep.
    p = open("b.txt", "new", "formatted");
    zvuni2("tempcopy", unit_, std::string_view(), err);
    clfile(unit_, "keep", err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_FALSE(fs::exists(p));
    // The mark went with the closed file: the query now answers "n", so the next file on this unit
    // is not deleted by mistake.
    std::string mark = blanks(1);
    zvuni2("tempc?", unit_, mark, err);
    EXPECT_EQ(mark, "n");
}

TEST_F(Closing, StatusMustBeLowerCase)
{
    const std::string p = open("c.txt", "new", "formatted");
    ErrMsg err;
    // A refused status leaves the file connected, which is why the second half can close the same
    // unit without opening again.
    clfile(unit_, "KEEP", err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected status");
    EXPECT_TRUE(terminalHas(" Status must be lowercase 'keep' or 'delete'"));
    EXPECT_NE(unitFile(unit_), nullptr);

    // With an error already held the file is kept and the message stays.
    ErrMsg held("E-Something else");
    // "Delete" is wrongly cased too, but with an error held it is replaced by 'keep' instead of
    // being refused, so the unit is freed and c.txt survives.
    clfile(unit_, "Delete", held);
    EXPECT_EQ(held.trimmed(), "E-Something else");
    EXPECT_TRUE(terminalHas("status set to 'keep' for file in fatal error situation.)"));
    EXPECT_TRUE(fs::exists(p));
    EXPECT_EQ(unitFile(unit_), nullptr);
}

// Lines that cannot be written when the file is closed at a normal stop
// make the close fail; only a run already failing closes quietly.
TEST_F(Closing, AFailedCloseAtTheStopIsAnErrorUnlessOneIsHeld)
{
    // On Linux, /dev/full accepts an open but fails writes with "no space left", which gives a
    // close that cannot flush.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    zvsstp(1);
    for (const bool held : {false, true}) {
        ErrMsg err;
        int opened = 0;
        opflpn(unit_, "/dev/full", "wro", "formatted", opened, err);
        ASSERT_EQ(opened, 1) << terminalText();
        IoStatus st;
        // This succeeds because the line only reaches a buffer; the failure shows up when the
        // close tries to write it out.
        ASSERT_TRUE(unitFile(unit_)->writeLine("Status = ok", st));
        // Clears the first pass's "ERROR closing" line, which would otherwise break the second
        // pass's check that none was printed.
        clearOutput();
        if (held) err.set("E-Earlier");
        clfile(unit_, "keep", err);
        if (held) {
            EXPECT_EQ(err.trimmed(), "E-Earlier");
            EXPECT_FALSE(terminalHas("ERROR closing")) << terminalText();
        } else {
            EXPECT_EQ(err.trimmed(), "E-Error closing unit");
            EXPECT_TRUE(terminalHas("   ** ERROR closing file attached to unit number ")) << terminalText();
        }
        // The buffered line can never be written: drop the file.
        zvbas1().units[static_cast<std::size_t>(unit_ - kFirstUnit)].file.reset();
    }
}

TEST_F(Closing, NoFileConnected)
{
    // The fixture reserved the unit but nothing was opened on it, so both closes and both rewinds
    // meet an empty unit.
    ErrMsg err;
    clfile(unit_, "keep", err);
    EXPECT_EQ(err.trimmed(), "E-No file connected to unit");

    ErrMsg held("E-Earlier");
    clseq(unit_, "keep", held);
    EXPECT_EQ(held.trimmed(), "E-Earlier");

    ErrMsg rew;
    zvrew(unit_, rew);
    EXPECT_EQ(rew.trimmed(), "E-ERROR REWINDING FILE");
    EXPECT_TRUE(terminalHas("   ** ERROR rewinding file attached to unit number "));
    ErrMsg quiet("E-Earlier");
    clearOutput();
    zvrew(unit_, quiet);
    EXPECT_EQ(quiet.trimmed(), "E-Earlier");
    EXPECT_FALSE(terminalHas("ERROR rewinding"));
}

TEST_F(Closing, EndseqAppendsAfterTheLastRecord)
{
    for (std::string_view form : {"unformatted", "formatted"}) {
        const std::string name = "e-" + std::string(form);
        open(name, "new", form);
        ErrMsg err;
        int positioned = 0;
        endseq(unit_, form, positioned, err);
        // An empty new file counts as positioned too; there is no last record to pass.
        EXPECT_EQ(positioned, 1);
        RecordFile* f = unitFile(unit_);
        IoStatus st;
        for (std::string_view line : {"one", "two", "three"}) {
            if (form == "formatted")
                (void)f->writeLine(line, st);
            else
                (void)f->writeRecord(std::as_bytes(std::span(line.data(), line.size())), st);
        }
        clseq(unit_, "keep", err);

        open(name, "wro", form);
        // Four records ending in "four" prove the append: a write from the start of the file would
        // not leave the three earlier records in front of it.
        endseq(unit_, form, positioned, err);
        ASSERT_TRUE(err.blank()) << err.text();
        f = unitFile(unit_);
        // The explicit length 4 keeps the literal's terminating NUL out of the unformatted record,
        // so both forms compare equal to "four".
        if (form == "formatted")
            (void)f->writeLine("four", st);
        else
            (void)f->writeRecord(std::as_bytes(std::span("four", 4)), st);
        (void)f->rewind(st);
        int count = 0;
        std::string last;
        // The copy to last comes after a successful read, so when the read at the end fails, last
        // still holds the final record.
        for (;;) {
            if (form == "formatted") {
                std::string line;
                if (!f->readLine(line, st)) break;
                last = line;
            } else {
                std::vector<std::byte> body;
                if (!f->readRecord(body, st)) break;
                last.assign(reinterpret_cast<const char*>(body.data()), body.size());
            }
            ++count;
        }
        EXPECT_EQ(count, 4) << form;
        EXPECT_EQ(last, "four") << form;
        clseq(unit_, "keep", err);
    }
    ErrMsg err;
    int positioned = 0;
    open("z.txt", "new", "formatted");
    // The file is open and in order here, so the error can come only from the form "print".
    endseq(unit_, "print", positioned, err);
    EXPECT_EQ(err.trimmed(), "E-UNEXPECTED FILE TYPE");
}

}  // namespace
}  // namespace services
