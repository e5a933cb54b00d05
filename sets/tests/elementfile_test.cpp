#include "sets/elementfile.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "blocks/pqtpei.hpp"
#include "harray/typedio.hpp"
#include "services/recfile.hpp"
#include "services/units.hpp"
#include "sets/tests/support/sets_fixture.hpp"
#include "tables/directrecords.hpp"
#include "tables/runtables.hpp"
#include "tables/setfiles.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using sets::testing::Names;

class ElementFile : public sets::testing::SetsFixture {
protected:
    // A Table file with ELAD and STEL for sets in states `states`.
    int tableFile(const std::vector<std::int32_t>& elad, const Names& stel)
    {
        const std::string path = writeDataFile("model.axt", {{"STEL", stel, 12}},
                                               {{"ELAD", static_cast<std::int32_t>(elad.size()), 1, elad}});
        return attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    }
};

TEST_F(ElementFile, NamesParkedAndBroughtBackWithoutTouchingTheUsersFiles)
{
    // A user's file named after the Command file, which must survive.
    const std::string users = tempPath("model.el2");
    writeTextFile(users, {"keep me"});
    defineSet(1, "REG", 'n', 'f', 2);
    defineSet(2, "X", 'n', 'u', 3);
    defineSet(3, "COM", 'n', 'f', 1);
    const int table = tableFile({1, 0, 3}, {"usa", "eu", "food"});
    ASSERT_NE(table, 0);
    ErrMsg err;
    int elements = 0;
    sets::pqrfe(table, elements, err);
    ASSERT_TRUE(err.blank()) << err.text();
    ASSERT_NE(elements, 0);
    EXPECT_EQ(blocks::pqtpei().namesInUse, 3);
    EXPECT_EQ(tables::hsinc5().elad(3), 3);
    std::string name, access;
    (void)services::inquireUnit(elements, name, access);
    const std::string parked = services::trimmed(name);
    EXPECT_TRUE(parked.ends_with(".el2")) << parked;
    EXPECT_NE(std::filesystem::path(parked).filename(), "model.el2");
    std::string rec(12, ' ');
    tables::qbgtrc(elements, 3, rec, err);
    EXPECT_EQ(services::trimmed(rec), "food");

    tables::allel("d", 1, err);
    tables::hsinc3().stel.deallocate();
    tables::pqtem(elements, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(services::trimmed(tables::hsinc3().stel(2)), "eu");
    EXPECT_FALSE(services::fileExists(parked));
    EXPECT_EQ(readTextFile(users), (services::testing::Lines{"keep me"}));
}

TEST_F(ElementFile, NoFixedNamesAndNamesBeyondTheHeader)
{
    defineSet(1, "X", 'n', 'u', 3);
    int table = tableFile({0}, {});
    ErrMsg err;
    int elements = 0;
    sets::pqrfe(table, elements, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(blocks::pqtpei().namesInUse, 0);
    tables::hsinc3().stel.deallocate();
    tables::pqtem(elements, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(tables::hsinc3().mmel, 1);

    services::IoStatus st;
    (void)services::closeUnit(table, true, st);
    defineSet(1, "REG", 'n', 'f', 2);
    std::filesystem::remove(tempPath("model.axt"));
    table = tableFile({2}, {"usa", "eu"});
    elements = 0;
    sets::pqrfe(table, elements, err);
    EXPECT_EQ(err.trimmed(), "E-Set names beyond the STEL header");
}

}  // namespace
