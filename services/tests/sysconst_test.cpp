/*
 * Pins down the values, messages and error flags of the system-constant, environment, date and
 * search routines. The tests pass blank-filled texts of a fixed width and read back a value, a
 * length and an ErrMsg. Some results are kept in the run context, so a test that needs a second
 * first call resets that context in between. The expected numbers are part of the contract,
 * including the odd ones such as length 1 for an empty value.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

using testing::Lines;

// Sends output to the captured terminal and puts ZVDIR and TEMP back after the test, so that a
// test may change them without affecting later ones in the same process.
class SysConst : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        zvslog(0, 0, " ", err);   // terminal only
        ASSERT_TRUE(err.blank());
        saveEnv("ZVDIR");
        saveEnv("TEMP");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            // A variable that was not set is removed again, not set to an empty text, which getenv
            // would report as present.
            if (value.has_value()) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        RunFixture::TearDown();
    }
    void saveEnv(const std::string& name)
    {
        const char* v = std::getenv(name.c_str());
        // Copied at once, because a later setenv or unsetenv may invalidate the pointer from
        // getenv.
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SysConst, IntegerConstants)
{
    // The last entry shows that trailing blanks of a key do not count; the next test shows that a
    // leading blank does.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"ff", 12},           {"mmrli", 8000},       {"mmrlr", 8000},
        {"mmrlch", 30000},    {"mmrdr", 200},        {"tab", 9},
        {"page width", 132},  {"page length", 58},   {"chprl", 4},
        {"chpi", 4},          {"machf", 6},          {"mxrecl", 32000},
        {"max read length", 512},                    {"case-sensitive file names", 1},
        {"ctrlz", 26},        {"dirsep", 47},        {"tab   ", 9},
    };
    for (const auto& [key, value] : cases) {
        ErrMsg err;
        EXPECT_EQ(zvbnf1(key, err), value) << key;
        EXPECT_TRUE(err.blank()) << key;
    }
    // Checked once after the loop, as the context is not reset between the keys: a single failure
    // would have left the flag set.
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
}

TEST_F(SysConst, IntegerKeysAreCaseSensitive)
{
    for (const std::string key : {"Tab", "TAB", " tab", "dirsepx", ""}) {
        // A fresh context for each key, so that the error flag of the previous key cannot satisfy
        // the check below. The log setting is then made again.
        resetRunContext();
        ErrMsg err;
        zvslog(0, 0, " ", err);
        EXPECT_EQ(zvbnf1(key, err), 0);
        EXPECT_EQ(err.trimmed(), "E-Unexpected key") << key;
        EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    }
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVBNF1)"));
}

TEST_F(SysConst, TextConstants)
{
    struct Case {
        std::string key, value;
    };
    const std::vector<Case> cases = {{"npch", "\x01"},
                                     {"max real", "3.39E38"},
                                     {"min real", "-3.39E38"},
                                     {"max int", "2147483647"},
                                     {"min int", "-2147483647"}};
    for (const auto& c : cases) {
        ErrMsg err;
        // The value comes back padded to the caller's 20 characters and the length counts the
        // characters before the padding: "max int" gives 10 digits, length 10 and 10 blanks.
        std::string value = blanks(20);
        std::int32_t length = 0;
        zvbnfc(c.key, value, length, err);
        EXPECT_TRUE(err.blank());
        EXPECT_EQ(length, static_cast<std::int32_t>(c.value.size())) << c.key;
        EXPECT_EQ(value, padded(c.value, 20)) << c.key;
    }

    ErrMsg err;
    std::string value = blanks(20);
    std::int32_t length = 0;
    zvbnfc("Max int", value, length, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected key");
    EXPECT_TRUE(terminalHas("  Unexpected KEY 'Max int'."));
    // An unknown text key gives the same message as an unknown integer key, but does not raise the
    // internal error flag.
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
}

TEST_F(SysConst, MemoryEstimateFromMachineFigures)
{
    constexpr std::int64_t GiB = 1024LL * 1024 * 1024;
    // A real takes 4 bytes: 64 GiB would hold 17179869184 of them, more than the cap.
    EXPECT_EQ(zvhmemReals(64 * GiB, -1), 2147483647);        // capped at the largest array
    EXPECT_EQ(zvhmemReals(4 * GiB, -1), GiB);
    // The smaller of the two figures counts, here 2 GiB / 4 = 536870912 reals. A second argument
    // of -1 means no limit, while 0 leaves no memory at all.
    EXPECT_EQ(zvhmemReals(64 * GiB, 2 * GiB), GiB / 2);       // address-space limit
    EXPECT_EQ(zvhmemReals(-5, -1), 0);
    EXPECT_EQ(zvhmemReals(1024, 0), 0);
}

TEST_F(SysConst, MemoryEstimateIsPrinted)
{
    ErrMsg err;
    // A start value that no valid result has, so the check for at least 0 proves that mb was
    // written.
    float mb = -1.0f;
    zvhmem("at the start", mb, err);
    EXPECT_TRUE(err.blank());
    EXPECT_GE(mb, 0.0f);
    // The cap of 2147483647 has no exact float and rounds to 2^31; times 4 bytes and divided by
    // 2^20 that is 8192.
    EXPECT_LE(mb, 8192.0f);
    EXPECT_TRUE(terminalHas(" Mb of allocatable memory available"));
    EXPECT_TRUE(terminalHas("  at the start.)"));
    // Every trial succeeding would give 2147483647 reals: 8192 megabytes in
    // single precision.
    EXPECT_EQ(4.0f * static_cast<float>(zvhmemReals(1LL << 40, -1)) * 0x1p-20f, 8192.0f);
}

TEST_F(SysConst, ProcessorTimeAndSeed)
{
    // The flag is clear in a fresh run and the first zvcpu() sets it.
    EXPECT_FALSE(zvbas1().pgknowscputimes);
    const float t = zvcpu();
    EXPECT_GE(t, 0.0f);
    EXPECT_TRUE(zvbas1().pgknowscputimes);

    zvsrnd(0, 1);
    const auto first = zvrng()();
    zvrng()();
    zvsrnd(123, 0);   // switch 0: nothing
    const auto third = zvrng()();
    zvsrnd(0, 1);
    // Seeding with 0 again restarts the sequence: the first number returns after three draws.
    EXPECT_EQ(zvrng()(), first);
    EXPECT_NE(third, first);
}

TEST_F(SysConst, OperatingSystem)
{
    // The name comes padded with blanks to seven characters.
    EXPECT_EQ(zvwopsys(), "unix   ");
    ErrMsg err;
    zveopsys(err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(terminal(), (Lines{"  Operating system is Unix"}));
}

TEST_F(SysConst, EnvironmentValues)
{
    ErrMsg err;
    std::string value = blanks(30);
    std::int32_t length = 0;

    setenv("ZVTEST_VALUE", "  two words  ", 1);
    // Trailing blanks of the name are ignored. Of the value's 13 characters the two leading blanks
    // stay and the two trailing ones go, which leaves 11.
    zvgetenv("ZVTEST_VALUE   ", value, length, err);
    EXPECT_EQ(value, padded("  two words", 30));
    EXPECT_EQ(length, 11);

    setenv("ZVTEST_VALUE", "", 1);
    zvgetenv("ZVTEST_VALUE", value, length, err);
    EXPECT_TRUE(isBlank(value));
    // The length is never 0 here: an empty variable, an unset one and a name that cannot exist,
    // such as "A=B", all give length 1.
    EXPECT_EQ(length, 1);

    unsetenv("ZVTEST_VALUE");
    zvgetenv("ZVTEST_VALUE", value, length, err);
    EXPECT_TRUE(isBlank(value));
    EXPECT_EQ(length, 1);
    zvgetenv("A=B", value, length, err);
    EXPECT_EQ(length, 1);
    EXPECT_TRUE(err.blank());

    // The longest value accepted. The length reports all 5118 characters although the caller's
    // text holds 30, and that is no error; one character more is.
    setenv("ZVTEST_VALUE", std::string(5118, 'x').c_str(), 1);
    zvgetenv("ZVTEST_VALUE", value, length, err);
    EXPECT_EQ(length, 5118);
    EXPECT_TRUE(err.blank());
    setenv("ZVTEST_VALUE", std::string(5119, 'x').c_str(), 1);
    zvgetenv("ZVTEST_VALUE", value, length, err);
    EXPECT_EQ(err.trimmed(), "E-ENV2 too short");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    unsetenv("ZVTEST_VALUE");
}

TEST_F(SysConst, InstallationDirectoryIsReadOnce)
{
    unsetenv("ZVDIR");
    ErrMsg err;
    std::string dir = blanks(512);
    std::int32_t length = 0;
    // The first call finds nothing, and the run context remembers that answer too.
    getzvdir(dir, length, err);
    EXPECT_TRUE(isBlank(dir));
    EXPECT_EQ(length, 1);
    EXPECT_TRUE(zvbas1().envvaluezvdirknown);

    // Set later in the run: the kept value stands.
    setenv("ZVDIR", "/opt/zv", 1);
    getzvdir(dir, length, err);
    EXPECT_TRUE(isBlank(dir));
    EXPECT_EQ(length, 1);

    // A new context forgets the kept answer, so the next call reads the environment again.
    resetRunContext();
    zvslog(0, 0, " ", err);
    getzvdir(dir, length, err);
    EXPECT_EQ(trimmed(dir), "/opt/zv");
    EXPECT_EQ(length, 7);
    EXPECT_TRUE(err.blank());

    // The caller's text must have at least 512 characters: 511 are refused although the value
    // needs only 7.
    std::string tooShort = blanks(511);
    getzvdir(tooShort, length, err);
    EXPECT_EQ(err.trimmed(), "E-ENV too short");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
}

TEST_F(SysConst, InstallationDirectoryTooLongForTheText)
{
    // Here the text is long enough, but the value of 601 characters does not fit into its 512; the
    // message is the same.
    setenv("ZVDIR", ("/" + std::string(600, 'd')).c_str(), 1);
    ErrMsg err;
    std::string dir = blanks(512);
    std::int32_t length = 0;
    getzvdir(dir, length, err);
    EXPECT_EQ(err.trimmed(), "E-ENV too short");
}

TEST_F(SysConst, TemporaryFolder)
{
    setenv("TEMP", "/var/zvtemp", 1);
    ErrMsg err;
    std::string folder = blanks(512);
    std::int32_t length = 0;
    zvtempdir(folder, length, err);
    EXPECT_EQ(trimmed(folder), "/var/zvtemp");
    EXPECT_EQ(length, 11);
    EXPECT_EQ(trimmed(zvbas1().envvaluetempasstring), "/var/zvtemp");

    resetRunContext();
    unsetenv("TEMP");
    zvtempdir(folder, length, err);
    // Without TEMP a folder is still returned, while the kept text stays blank and the flag
    // records that the variable was looked up.
    EXPECT_FALSE(isBlank(folder));
    EXPECT_TRUE(isBlank(zvbas1().envvaluetempasstring));
    EXPECT_TRUE(zvbas1().envvaluetempknown);
    EXPECT_TRUE(err.blank());
}

TEST_F(SysConst, MonthsAndDayOfYear)
{
    std::int32_t number = -7, recognised = -1;
    zvcmn("MAR", number, recognised);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(recognised, 1);
    zvcmn("DEC", number, recognised);
    EXPECT_EQ(number, 12);
    zvcmn("Mar", number, recognised);
    EXPECT_EQ(recognised, 0);
    EXPECT_EQ(number, 12);   // unchanged
    zvcmn("???", number, recognised);
    EXPECT_EQ(recognised, 0);

    // January's 31 days, February's 29 and 1 make 61; in 2001 February has 28, which makes 60.
    EXPECT_EQ(zvdno(3, 1, 2000), 61);
    EXPECT_EQ(zvdno(3, 1, 2100), 61);   // every year divisible by 4
    EXPECT_EQ(zvdno(3, 1, 2001), 60);
    EXPECT_EQ(zvdno(2, 29, 2024), 60);
    EXPECT_EQ(zvdno(1, 1, 2024), 1);
    EXPECT_EQ(zvdno(12, 31, 2023), 365);
    EXPECT_EQ(zvdno(12, 31, 2024), 366);
}

TEST_F(SysConst, TextSearch)
{
    const std::vector<std::string> names = {"QUANTITY", "PRICES  ", "PRICE   ", "price   "};
    ErrMsg err;
    std::int32_t found = -1, position = -1;
    // Case does not matter but the whole name does: "PRICES" in second place is passed over and
    // "PRICE" in third is found.
    gicfd("Price", 4, names, 1, 4, found, position, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(position, 3);
    // The two numbers after the list are a start and a count, so 4 and 1 look at the fourth name
    // alone. The position still counts from the start of the list.
    gicfd("price ", 4, names, 4, 1, found, position, err);
    EXPECT_EQ(position, 4);

    position = -1;
    gicfd("Price", 4, names, 1, 2, found, position, err);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(position, -1);   // untouched when not found
    // A count of 0 is an empty search, not an error.
    gicfd("Price", 4, names, 1, 0, found, position, err);
    EXPECT_EQ(found, 0);

    // An entry shorter than the key does not match on its first characters: "PRIC" is not "Price".
    const std::vector<std::string> shortNames = {"PRIC", "ABCD"};
    gicfd("Price", 2, shortNames, 1, 2, found, position, err);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(err.blank());

    // Starts count from 1, so 0 is refused.
    gicfd("Price", 4, names, 0, 2, found, position, err);
    EXPECT_EQ(err.trimmed(), "E--TYPE: 1  POSITION: 110");
    ErrMsg err2;
    // Four names from the second would end at 2 + 4 - 1 = 5, past the declared 4. A fresh ErrMsg
    // is used because err still holds the previous message.
    gicfd("Price", 4, names, 2, 4, found, position, err2);
    EXPECT_EQ(err2.trimmed(), "E--TYPE: 1  POSITION: 120");
    // The declared size cannot reach past the list itself.
    ErrMsg err3;
    gicfd("Price", 9, names, 1, 9, found, position, err3);
    EXPECT_EQ(err3.trimmed(), "E--TYPE: 1  POSITION: 120");
}

TEST_F(SysConst, TextSearchLimitOnNameLength)
{
    const std::vector<std::string> names = {std::string(201, 'a'), std::string(300, ' ')};
    ErrMsg err;
    std::int32_t found = -1, position = -1;
    // The first entry equals this key apart from case, yet the search ends in an error: names of
    // 201 characters are over the limit and are not compared in part.
    gicfd(std::string(201, 'A'), 2, names, 1, 2, found, position, err);
    EXPECT_EQ(err.trimmed(), "E-Parameter value problem");
    EXPECT_TRUE(terminalHas("Must increase parameter MMLEN"));
    EXPECT_TRUE(terminalHas("declared locally in subroutine 'GICFD'."));
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: GICFD)"));
}

TEST_F(SysConst, IntegerSearch)
{
    const std::vector<std::int32_t> list = {3, 7, 7};
    ErrMsg err;
    std::int32_t found = -1, position = -1;
    // With duplicates the first one in the range is found: 2 from the start of the list, and 3
    // when the search begins at the third element.
    iarfd(7, 3, list, 1, 3, found, position, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(position, 2);
    iarfd(7, 3, list, 3, 1, found, position, err);
    EXPECT_EQ(position, 3);
    iarfd(5, 3, list, 1, 3, found, position, err);
    EXPECT_EQ(found, 0);
    // Unlike gicfd, which leaves the position untouched, a failed search here sets it to 0.
    EXPECT_EQ(position, 0);
    iarfd(7, 3, list, 1, 0, found, position, err);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(err.blank());

    // Start 2 and count 3 end at element 4 of a list of 3.
    iarfd(7, 3, list, 2, 3, found, position, err);
    EXPECT_EQ(err.trimmed(), "E-END too large");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    ErrMsg err2;
    iarfd(7, 10, list, 1, 4, found, position, err2);   // declared size past the list
    EXPECT_EQ(err2.trimmed(), "E-END too large");
}

}  // namespace
}  // namespace services
