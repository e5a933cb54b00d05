#include "services/convert.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A file of the 0xFD framing, written field by field.
Bytes otherFraming(const std::vector<Bytes>& records)
{
    Bytes out{0xFD};
    for (const auto& r : records) {
        const auto n = static_cast<std::uint32_t>(r.size());
        const Bytes lead = encodeLengthField(n, 's');
        out.insert(out.end(), lead.begin(), lead.end());
        out.insert(out.end(), r.begin(), r.end());
        const Bytes trail = encodeLengthField(n + static_cast<std::uint32_t>(lead.size()), 'e');
        out.insert(out.end(), trail.begin(), trail.end());
    }
    return out;
}

Bytes ownFraming(const std::vector<Bytes>& records)
{
    Bytes out;
    for (const auto& r : records) {
        const auto n = static_cast<std::uint32_t>(r.size());
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>((n >> (8 * k)) & 0xFF));
            if (pass == 0) out.insert(out.end(), r.begin(), r.end());
        }
    }
    return out;
}

Bytes pattern(std::size_t n, unsigned seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 31 + seed) & 0xFF);
    return b;
}

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

class Conversion : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        zvrun().integer(49) = 45;
        temp_ = tempDir() + "/tmp";
        fs::create_directory(temp_);
        ::setenv("TEMP", temp_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("TEMP");
        RunFixture::TearDown();
    }
    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = tempDir() + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Everything left in the TEMP folder, recursively.
    std::vector<std::string> leftInTemp() const
    {
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(temp_)) left.push_back(e.path().string());
        return left;
    }
    std::string temp_;
};

TEST(LengthFields, EncodeAsTheFramingWritesThem)
{
    struct {
        std::uint32_t v;
        char place;
        Bytes bytes;
    } cases[] = {
        {4, 's', {0x10}},          {5, 'e', {0x14}},
        {63, 's', {0xFC}},         {64, 'e', {0x01, 0x01}},
        {100, 's', {0x91, 0x01}},  {102, 'e', {0x01, 0x99}},
        {64, 's', {0x01, 0x01}},   {66, 'e', {0x01, 0x09}},
        {16383, 's', {0xFD, 0xFF}}, {16385, 'e', {0x01, 0x00, 0x06}},
        {4194304, 's', {0x03, 0x00, 0x00, 0x01}},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeLengthField(c.v, c.place), c.bytes) << c.v << c.place;
}

TEST_F(Conversion, HeaderArrayFileIsReadThroughAConvertedCopy)
{
    const std::vector<Bytes> records{text("ABCD"), pattern(64, 1), pattern(16383, 2), pattern(100000, 3),
                                     Bytes{}};
    const std::string path = write("old.har", otherFraming(records));
    ErrMsg err;
    int unit = 0;
    zvunit("new", unit, err);
    int opened = 0;
    opflpn(unit, path, "old", "header", opened, err);
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(zvcvnm().converted, 'y');
    const std::string copy = trimmed(zvcvnm().openedName);
    EXPECT_EQ(fs::path(copy).filename(), "g0450001.tmg");
    EXPECT_EQ(fs::path(copy).parent_path().parent_path(), fs::path(temp_));
    EXPECT_TRUE(terminalHas("[Converted Lahey file"));

    RecordFile* f = unitFile(unit);
    ASSERT_NE(f, nullptr);
    for (const auto& r : records) {
        std::vector<std::byte> body;
        IoStatus st;
        ASSERT_TRUE(f->readRecord(body, st)) << st.message;
        ASSERT_EQ(body.size(), r.size());
        EXPECT_TRUE(std::equal(r.begin(), r.end(), body.begin(),
                               [](unsigned char a, std::byte b) { return a == static_cast<unsigned char>(b); }));
    }
    // Closing with keep deletes the copy, and this run's directory with it.
    clseq(unit, "keep", err);
    zvunit("end", unit, err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(leftInTemp().empty());
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(Conversion, CopyBytesAreTheOwnFraming)
{
    const std::string path = write("one.har", Bytes{0xFD, 0x10, 'X', 'X', 'C', 'R', 0x14});
    ErrMsg err;
    bool converted = false;
    std::string toOpen = blanks(512);
    zvlahcvb(path, false, converted, toOpen, err);
    ASSERT_TRUE(err.blank()) << err.text();
    ASSERT_TRUE(converted);
    std::ifstream in(trimmed(toOpen), std::ios::binary);
    const Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, (Bytes{4, 0, 0, 0, 'X', 'X', 'C', 'R', 4, 0, 0, 0}));
    EXPECT_FALSE(terminalHas("[Converted"));

    // A file holding only the marker is of that framing and converts to an
    // empty copy.
    const std::string marker = write("marker.bin", Bytes{0xFD});
    std::string toOpen2 = blanks(512);
    zvlahcvb(marker, false, converted, toOpen2, err);
    ASSERT_TRUE(converted);
    EXPECT_EQ(fs::file_size(trimmed(toOpen2)), 0u);
    EXPECT_NE(trimmed(toOpen), trimmed(toOpen2));
}

TEST_F(Conversion, FilesNotOfTheOtherFramingAreLeftAlone)
{
    // An own-framing record of 4349 bytes begins FD 10 00 00; its body is
    // made so that the first byte and the first leading field look like
    // the other framing, and even its trailing field would agree.
    Bytes body(4349, 0x41);
    body[0] = 0x14;
    const std::vector<std::pair<std::string, Bytes>> files{
        {"empty.bin", {}},
        {"own.har", ownFraming({text("ABCD"), pattern(10, 1)})},
        {"long-first.bin", otherFraming({pattern(5, 1)})},
        {"lookalike.bin", ownFraming({body})},
    };
    for (const auto& [name, bytes] : files) {
        const std::string path = write(name, bytes);
        ErrMsg err;
        bool converted = true;
        std::string toOpen = blanks(512);
        zvcvbf(path, converted, toOpen, err);
        EXPECT_TRUE(err.blank()) << name << ": " << err.text();
        EXPECT_FALSE(converted) << name;
        EXPECT_EQ(trimmed(toOpen), path);
        int answer = 0;
        zvlahtbf(path, answer, err);
        EXPECT_EQ(answer, 0) << name;
    }
    EXPECT_TRUE(leftInTemp().empty());
}

TEST_F(Conversion, DamagedFileIsADataErrorWithoutRetriesOrLeftovers)
{
    Bytes bytes = otherFraming({text("ABCD"), pattern(100, 1), pattern(30, 2)});
    bytes[1 + 1 + 4 + 1 + 2 + 100 + 1] ^= 0x04;   // trailing field of record 2
    const std::string path = write("damaged.har", bytes);
    ErrMsg err;
    bool converted = false;
    std::string toOpen = blanks(512);
    zvcvbf(path, converted, toOpen, err);
    EXPECT_EQ(err.trimmed(), "E-Could not do file conversion");
    EXPECT_FALSE(converted);
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
    EXPECT_TRUE(terminalHas("record 2"));
    EXPECT_FALSE(terminalHas("ThisTry"));
    EXPECT_TRUE(leftInTemp().empty());

    // Cut short inside a record: also refused, and nothing left behind.
    Bytes cut = otherFraming({text("ABCD"), pattern(100, 1)});
    cut.resize(cut.size() - 20);
    const std::string cutPath = write("cut.har", cut);
    err.clear();
    zvcvbf(cutPath, converted, toOpen, err);
    EXPECT_TRUE(err.isError());
    EXPECT_FALSE(converted);
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
    EXPECT_TRUE(leftInTemp().empty());
}

TEST_F(Conversion, SwitchesDecideRecognitionAndConversion)
{
    const std::string path = write("old.bin", otherFraming({text("ABCD")}));
    ErrMsg err;

    // No conversion: the sequential open recognises the file and refuses it.
    zvsclf(0, 0);
    int unit = 0;
    zvunit("new", unit, err);
    int opened = 1;
    opflpn(unit, path, "old", "unformatted", opened, err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(oseq().omess, 22);
    EXPECT_TRUE(terminalHas("This file is a Lahey binary file. You need to convert it"));

    // Neither recognised nor converted: the file is opened as it is.
    zvstlf(0);
    clearOutput();
    opflpn(unit, path, "old", "unformatted", opened, err);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(zvcvnm().converted, 'n');
    clseq(unit, "keep", err);

    // Converting without the report line.
    zvsclf(1, 0);
    zvstlf(1);
    clearOutput();
    opflpn(unit, path, "old", "unformatted", opened, err);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(zvcvnm().converted, 'y');
    EXPECT_FALSE(terminalHas("[Converted"));
    clseq(unit, "delete", err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(leftInTemp().empty());
}

TEST_F(Conversion, TemporaryNamesWithoutTempAndBadDay)
{
    ::unsetenv("TEMP");
    const fs::path old = fs::current_path();
    fs::current_path(tempDir());
    ErrMsg err;
    std::string name = blanks(512);
    zvlahtmn(".tmg", name, err);
    std::string second = blanks(512);
    zvlahtmn(".tmg", second, err);
    fs::current_path(old);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(fs::path(trimmed(name)).filename(), "g0450001.tmg");
    EXPECT_EQ(fs::path(trimmed(second)).filename(), "g0450002.tmg");
    // Without TEMP the copies go to the system's temporary folder.
    EXPECT_EQ(fs::path(trimmed(name)).parent_path().parent_path(), fs::temp_directory_path());

    zvrun().integer(49) = 0;
    std::string bad = blanks(512);
    zvlahtmn(".tmg", bad, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected DAYNO");
}

TEST_F(Conversion, TwoRunsKeepTheirCopiesApart)
{
    ErrMsg err;
    std::string first = blanks(512);
    zvlahtmn(".tmg", first, err);
    // A second run started at the same moment, on the same day.
    resetRunContext();
    zvinitRunControl(" ", 1, err);
    zvrun().integer(49) = 45;
    std::string second = blanks(512);
    zvlahtmn(".tmg", second, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(fs::path(trimmed(first)).filename(), fs::path(trimmed(second)).filename());
    EXPECT_NE(fs::path(trimmed(first)).parent_path(), fs::path(trimmed(second)).parent_path());
    EXPECT_TRUE(fs::exists(trimmed(first)));
    EXPECT_TRUE(fs::exists(trimmed(second)));
}

TEST_F(Conversion, UnusableTempFolderGivesTheAdvice)
{
    ::setenv("TEMP", (tempDir() + "/no/such/folder").c_str(), 1);
    ErrMsg err;
    std::string name = blanks(512);
    zvlahtmn(".tmg", name, err);
    EXPECT_EQ(err.trimmed(), "E-Cannot find new temporary file name");
    EXPECT_TRUE(terminalHas("Unable to find a suitable name to use when"));
    EXPECT_TRUE(terminalHas("no/such/folder"));
}

}  // namespace
}  // namespace services
