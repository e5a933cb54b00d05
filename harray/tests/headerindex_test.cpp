// The indexed header search against the search that reads every record:
// from every record start of a table of files, for every header of the file
// (in other cases too), both must find the same record, leave the file at
// the same place, report the same messages and leave the same label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harray/headersearch.hpp"
#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::FileBytes;

// Serves as both the dimensions and the size of the arrays written through put7r.
const Sizes7 kTwo{2, 1, 1, 1, 1, 1, 1};

// A version-1 array of two reals, v and v + 1. Different values of v keep arrays under the same
// header distinct in the file.
void addArray(FileBytes& f, std::string_view header, float v)
{
    testing::addV1Header(f, header, "RL", "FULL", "array", {2, 1, 1, 1, 1, 1, 1});
    testing::addFullOneChunk(f, {2, 1, 1, 1, 1, 1, 1}, {v, v + 1});
}

// The same data under a version-2 header, which can hold names longer than four characters.
void addLongArray(FileBytes& f, std::string_view header, float v)
{
    testing::addV2Header(f, header, "RL", "FULL", "array", {2, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0});
    testing::addFullOneChunk(f, {2, 1, 1, 1, 1, 1, 1}, {v, v + 1});
}

// A version-2 array with `extensions` extension records before its full
// header record.
void addExtendedArray(FileBytes& f, std::string_view header, int extensions)
{
    const auto h = static_cast<std::int32_t>(header.size());
    // The label record has room for the first four characters only. "LONGHEADER1" is labelled
    // "LONG", just like "LONGHEADER12", so a search has to read on to the full header to tell them
    // apart.
    f.add(Body().text(header.substr(0, 4), 4));
    f.add(Body().blanks4().text("02").text("FULL").text("extended", 70).i32(1).i32(2));
    f.add(Body().blanks4().i32(5).i32(h).i32(8).i32(1).i32(1).i32(1));
    f.add(Body().blanks4().i32(1).i32(2).i32(0).i32(0));
    // The count written here must equal the number of extension records that follow, since the
    // full header comes right after them.
    f.add(Body().blanks4().i32(extensions).i32(1));
    for (int k = 0; k < extensions; ++k) f.add(Body().blanks4().i32(k));
    f.add(Body().blanks4().text(header));
    f.add(Body().blanks4().text("RL").text("FULL").i32(7).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1).i32(1));
    f.add(Body().blanks4().text("extended"));
    f.add(Body().blanks4().i32(4));
    testing::addFullOneChunk(f, {1, 1, 1, 1, 1, 1, 1}, {5});
}

// Everything a search leaves behind that the tests compare. The defaulted comparison takes in each
// field, so a new field is compared at once but must be added to the printing operator by hand.
struct Outcome {
    std::int32_t found = -1;
    std::string err;
    std::int64_t position = -1;
    std::string label;
    std::string printed;
    bool operator==(const Outcome&) const = default;
};

// Lets GoogleTest show both outcomes in words when they differ.
std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    return os << "found " << o.found << ", position " << o.position << ", label \"" << o.label << "\", error \""
              << o.err << "\", printed \"" << o.printed << "\"";
}

class HeaderIndex : public testing::HaFixture {
protected:
    // Unit numbers start at 51, so unit 51 is element 0. The file is looked up anew on each call
    // because closing and reopening the unit may put another object there.
    services::RecordFile& file() { return *services::zvbas1().units[static_cast<std::size_t>(unit_ - 51)].file; }

    void useBytes(const FileBytes& f, bool ha = true)
    {
        // The unit must be closed before the bytes under it are replaced; opening it again starts
        // from the new contents.
        testing::closeUnit(unit_);
        testing::writeFile(path_, f.bytes());
        unit_ = testing::openUnit(path_, false, ha);
        ASSERT_NE(unit_, 0);
    }

    // Every record start of the file, and its end.
    std::vector<std::int64_t> recordStarts()
    {
        services::IoStatus st;
        const std::int64_t keep = file().position();
        std::vector<std::int64_t> starts;
        (void)file().rewind(st);
        for (;;) {
            // The position is stored before the skip is tried, so the place where skipping fails
            // is included: a file of three records gives four positions, and an empty file gives
            // just 0.
            starts.push_back(file().position());
            if (!file().skipRecord(st)) break;
        }
        (void)file().seek(keep, st);
        // The old position is put back before returning, so that listing the records does not move
        // the file for the caller.
        return starts;
    }

    Outcome search(std::int64_t from, std::string_view header, bool indexed)
    {
        services::IoStatus st;
        // The start position, captured output, label and message are set to known values before
        // each search. Without this, one search could inherit what the other left, and the two
        // outcomes would differ, or agree, for the wrong reason.
        EXPECT_TRUE(file().seek(from, st));
        clearOutput();
        services::zvbas1().tfilpb = "ZZZZ";
        services::zvbas1().iomsgstring = "none";
        ErrMsg err;
        Outcome o;
        if (indexed)
            ps4bfs(unit_, header, o.found, err);
        else
            ps4bfsWalk(unit_, header, o.found, err);
        o.err = err.text();
        o.position = file().position();
        o.label = services::zvbas1().tfilpb;
        // The terminal text and the stored message are joined with a bar, so a message that moved
        // from one to the other still counts as a difference.
        o.printed = terminalText() + "|" + services::zvbas1().iomsgstring;
        return o;
    }

    // Both searches from every record start, for every header asked.
    void agreeEverywhere(const std::vector<std::string>& headers, const std::string& what)
    {
        const std::vector<std::int64_t> starts = recordStarts();
        for (std::int64_t from : starts) {
            for (const std::string& h : headers) {
                const Outcome walk = search(from, h, false);
                const Outcome indexed = search(from, h, true);
                EXPECT_EQ(indexed, walk) << what << ": header \"" << h << "\" from byte " << from;
            }
        }
        // And as a program searches: each search from where the last left.
        services::IoStatus st;
        (void)file().rewind(st);
        // Each search keeps its own position. If the indexed one stopped at a wrong place, its
        // next search would start there too and the error would not be hidden by the walk's
        // position.
        std::int64_t walkAt = 0;
        std::int64_t indexAt = 0;
        // Headers are asked for in reverse and three times over, so that searches also start
        // beyond the array they are looking for.
        for (int round = 0; round < 3; ++round) {
            for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
                const Outcome walk = search(walkAt, *it, false);
                const Outcome indexed = search(indexAt, *it, true);
                EXPECT_EQ(indexed, walk) << what << ": chained search for \"" << *it << "\"";
                walkAt = walk.position;
                indexAt = indexed.position;
            }
        }
    }
};

// A named file with the headers to look for in it; ha is passed on to openUnit, and is false for
// the plain labelled file.
struct FileCase {
    const char* name;
    FileBytes bytes;
    bool ha;
    std::vector<std::string> headers;
};

std::vector<FileCase> fileCases()
{
    std::vector<FileCase> cases;
    // Mixes exact names, other cases, names that are only the beginning of a longer header ("lo",
    // "LONGHEADER1") and absent ones. "ZZZZ" is also the label that search() sets beforehand, so a
    // leftover label must not pass for a match.
    const std::vector<std::string> common = {"AAAA", "aaaa", "BbBb", "LONG", "LONGHEADER12", "longheader13",
                                             "LONGHEADER1", "ABSENT", "ZZZZ", "lo"};
    {
        FileBytes f;
        addArray(f, "AAAA", 1);
        addArray(f, "BBBB", 2);
        addArray(f, "AAAA", 3);
        addArray(f, "aaaa", 4);
        addArray(f, "BBBB", 5);
        cases.push_back({"duplicate headers and case differences", f, true, common});
    }
    {
        FileBytes f;
        addLongArray(f, "LONGHEADER12", 1);
        addArray(f, "LONG", 2);
        addLongArray(f, "longheader13", 3);
        addLongArray(f, "LO", 4);
        addLongArray(f, "LONGHEADER12", 5);
        // Two extension records stand between the label and the full header, so the full header is
        // not at the same distance from the label as in an array without them.
        addExtendedArray(f, "LONGHEADER1", 2);
        addArray(f, "AAAA", 6);
        cases.push_back({"version-1 and version-2 headers", f, true, common});
    }
    {
        FileBytes f;
        addArray(f, "AAAA", 1);
        addArray(f, "BBBB", 2);
        // The type "XX" sits between good arrays: searches for "ZZZZ" from the start have to pass
        // it, while those starting further on do not.
        testing::addV1Header(f, "CCCC", "XX", "FULL", "bad type", {2, 1, 1, 1, 1, 1, 1});
        addArray(f, "ZZZZ", 3);
        cases.push_back({"a damaged data-type record on the way", f, true, {"AAAA", "BBBB", "ZZZZ", "ABSENT"}});
    }
    {
        FileBytes f;
        addArray(f, "AAAA", 1);
        // Two bytes, where a label takes four.
        f.add(Body().text("XY"));
        addArray(f, "BBBB", 2);
        cases.push_back({"a record too short for a label", f, true, {"AAAA", "BBBB", "ABSENT"}});
    }
    {
        FileBytes f;
        addArray(f, "AAAA", 1);
        // The header records are written but no data follows, so the file ends inside the array.
        testing::addV1Header(f, "BBBB", "RL", "FULL", "cut", {2, 1, 1, 1, 1, 1, 1});
        cases.push_back({"a file cut within data-type records", f, true, {"AAAA", "BBBB", "ABSENT"}});
    }
    {
        FileBytes f;
        // Records carry a label and a number together. The second begins with blanks and so has no
        // label, "HDR1" occurs twice and "hdr2" tests the case of letters.
        f.add(Body().text("HDR1").i32(1));
        f.add(Body().blanks4().i32(2));
        f.add(Body().text("hdr2").i32(3));
        f.add(Body().text("HDR1").i32(4));
        cases.push_back({"a plain labelled binary file", f, false, {"HDR1", "HDR2", "hdr1", "ABSENT"}});
    }
    {
        // More headers than the index's first table holds, some of them
        // met twice, so that it grows with entries of every kind in it.
        FileBytes f;
        std::vector<std::string> headers{"ABSENT"};
        for (int k = 0; k < 90; ++k) {
            const std::string h = "H" + std::to_string(100 + k);
            addArray(f, h, static_cast<float>(k));
            // At k = 0, 30 and 60 the next header is written one step early: k = 30 adds "H131"
            // after "H130", and k = 31 writes "H131" again. That makes 93 arrays under 90
            // different headers.
            if (k % 30 == 0) addArray(f, "H" + std::to_string(101 + k), static_cast<float>(-k));
            if (k % 15 == 0) headers.push_back(h);
        }
        // Added by hand because 31 is not a multiple of 15, so the loop does not pick up this
        // header, which occurs twice.
        headers.push_back("H131");
        cases.push_back({"many headers", f, true, headers});
    }
    {
        FileBytes f;
        cases.push_back({"an empty file", f, true, {"AAAA"}});
    }
    return cases;
}

TEST_F(HeaderIndex, AgreesWithTheWalkOnEveryFileFromEveryRecord)
{
    for (FileCase& c : fileCases()) {
        // Must come before the searches, which work on whatever file the unit has open.
        useBytes(c.bytes, c.ha);
        agreeEverywhere(c.headers, c.name);
    }
}

TEST_F(HeaderIndex, AgreesOnAFileWithADamagedFrame)
{
    FileBytes f;
    addArray(f, "AAAA", 1);
    addArray(f, "BBBB", 2);
    testing::Bytes b = f.bytes();
    b.push_back(200);   // a length with no record behind it
    b.push_back(0);
    b.push_back(0);
    b.push_back(0);
    // Eight bytes follow a length of 200, so the last record runs past the end of the file.
    b.insert(b.end(), 8, ' ');
    testing::closeUnit(unit_);
    testing::writeFile(path_, b);
    unit_ = testing::openUnit(path_, false, true);
    ASSERT_NE(unit_, 0);
    for (const char* h : {"AAAA", "BBBB", "ABSENT"}) {
        EXPECT_EQ(search(0, h, true), search(0, h, false)) << h;
        // Starts at the fourth record as well as at the beginning, so that both searches also meet
        // the damage from within the file.
        EXPECT_EQ(search(recordStarts()[3], h, true), search(recordStarts()[3], h, false)) << h;
    }
}

// A file written, searched, then written on at its end and cut back by a
// write after a rewind, on one unit: the index follows every change.
TEST_F(HeaderIndex, FollowsAFileAppendedToAndRewrittenWhileOpen)
{
    std::vector<float> v{1, 2};
    // Writes at the current position of the file, so the caller decides by moving it first whether
    // an array is appended or overwrites what is there.
    auto put = [&](std::string_view h) {
        RealBlock b;
        b.array = v;
        b.dims = kTwo;
        b.size = kTwo;
        ErrMsg err;
        put7r(unit_, h, b, "written", false, err);
        ASSERT_OK(err);
    };
    // Needed before an append, because the searches leave the file wherever the last one ended,
    // and a write there would not add to the end.
    auto toEnd = [&]() {
        services::IoStatus st;
        ASSERT_TRUE(file().seek(file().size(), st));
    };
    const std::vector<std::string> headers = {"AAAA", "BBBB", "CCCC", "DDDD", "ABSENT"};
    put("AAAA");
    put("BBBB");
    agreeEverywhere(headers, "two arrays");
    toEnd();
    put("CCCC");
    // A second "AAAA" after the index has already met the first: from a start beyond the first
    // one, the new one has to be taken into account.
    put("AAAA");
    agreeEverywhere(headers, "appended");
    {
        // Searched just before the append, so the index has seen the end.
        std::int32_t found = 0;
        ErrMsg err;
        ps4bfs(unit_, "ABSENT", found, err);
        toEnd();
        put("DDDD");
        EXPECT_EQ(search(0, "DDDD", true), search(0, "DDDD", false));
    }
    agreeEverywhere(headers, "appended after a search");
    services::IoStatus st;
    (void)file().rewind(st);
    // "DDDD" is now the first array and what followed is cut off, so index entries for the earlier
    // arrays must not be used any more.
    put("DDDD");
    agreeEverywhere(headers, "rewritten from the start");
}

}  // namespace
}  // namespace harray
