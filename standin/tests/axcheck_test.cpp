// axcheck walks a written pair statement by statement: each damage of the
// Statement file is reported at the statement it damages.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/axcheck.hpp"
#include "standin/axwrite.hpp"

namespace {

using services::ErrMsg;
using namespace standin;
using Bodies = std::vector<std::vector<std::byte>>;

class AxcheckTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        fresh();
    }
    // A run of its own for each walk, as the tool has.
    void fresh()
    {
        services::resetRunContext();
        ErrMsg err;
        startToolRun(err);
        ASSERT_OK(err);
    }
    // The golden pair of a toy copied into a folder of the test.
    std::string copyToy(const std::string& model, const std::string& program)
    {
        const std::string dir = tempPath(model);
        std::filesystem::create_directories(dir);
        for (const std::string ext : {".axs", ".axt", ".axs.map"})
            std::filesystem::copy_file(std::string(ZV_GOLDEN_DIR) + "/" + model + "/" + program + ext,
                                       dir + "/" + program + ext,
                                       std::filesystem::copy_options::overwrite_existing);
        return dir;
    }
    // The record bodies of a sequential file: each framed by its length
    // before and after.
    static Bodies readBodies(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::byte> bytes(chars.size());
        for (std::size_t k = 0; k < chars.size(); ++k) bytes[k] = static_cast<std::byte>(chars[k]);
        Bodies out;
        std::size_t pos = 0;
        while (pos + 8 <= bytes.size()) {
            const auto n = static_cast<std::size_t>(services::getInt32(bytes, pos));
            out.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                             bytes.begin() + static_cast<std::ptrdiff_t>(pos + 4 + n));
            pos += n + 8;
        }
        EXPECT_EQ(pos, bytes.size());
        return out;
    }
    static void writeBodies(const std::string& path, const Bodies& bodies)
    {
        std::vector<std::byte> bytes;
        for (const auto& b : bodies) {
            services::putInt32(bytes, static_cast<std::int32_t>(b.size()));
            bytes.insert(bytes.end(), b.begin(), b.end());
            services::putInt32(bytes, static_cast<std::int32_t>(b.size()));
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The index of the nth record (from 1) of a statement in a record map,
    // whose rows are the file's records in order; the number of rows when
    // there is none.
    static std::size_t recordOf(const std::string& map, std::string_view phase, std::string_view kind,
                                std::string_view what, std::size_t nth)
    {
        std::ifstream in(map);
        std::string line;
        std::getline(in, line);
        std::size_t k = 0;
        for (; std::getline(in, line); ++k) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
            if (f.size() >= 7 && f[2] == phase && f[5] == kind && f[6] == what && --nth == 0) return k;
        }
        ADD_FAILURE() << "no record " << phase << " " << kind << " " << what << " in " << map;
        return k;
    }
};

// Every toy pair, the simulation phases included, walks clean.
TEST_F(AxcheckTest, EveryToyPairWalksClean)
{
    for (const auto& [model, program] : std::vector<std::pair<std::string, std::string>>{
             {"toy-basic", "toy"}, {"toy-sets", "toysets"}, {"toy-data", "toydata"}, {"toy-edges", "toyedges"},
             {"toy-sim", "toysim"}, {"toy-cp", "toycp"}}) {
        SCOPED_TRACE(model);
        fresh();
        ErrMsg err;
        axcheck({program, std::string(ZV_MANIFEST_DIR) + "/" + model, copyToy(model, program)}, err);
        EXPECT_OK(err);
    }
}

// Each damage is named at the statement it damages (phase, driver,
// ordinal, kind and statement number).  The record damaged is found by the
// golden map, whose rows are the file's records in order.
TEST_F(AxcheckTest, DamageIsReportedAtItsStatement)
{
    struct Case {
        const char* what;
        const char* model;
        const char* program;
        const char* phase;
        const char* kind;
        const char* statement;   // the map's "what"
        std::size_t nth;         // the statement's record damaged, from 1
        void (*damage)(Bodies&, std::size_t k);
        const char* expected;
    };
    auto erase = [](Bodies& b, std::size_t k) { b.erase(b.begin() + static_cast<std::ptrdiff_t>(k)); };
    const std::vector<Case> cases = {
        {"a token record dropped", "toy-data", "toydata", "BCBC", "tk", "8", 1, erase, "E-BCBC DRV1 #10 tk 8: ends at"},
        {"an extra record in a group", "toy-data", "toydata", "BCBC", "tk", "9", 1,
         [](Bodies& b, std::size_t k) {
             // The group of one record becomes two: a copy counting 2 left first.
             std::vector<std::byte> extra = b[k];
             std::vector<std::byte> two;
             services::putInt32(two, 2);
             std::copy(two.begin(), two.end(), extra.begin() + 4);
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(k), extra);
         },
         "E-BCBC DRV2 #1 tk 9: ends at"},
        {"two statements swapped", "toy-data", "toydata", "BCBC", "rd", "3", 1,
         [](Bodies& b, std::size_t k) {
             // Two reads of two records each, one after the other.
             std::swap(b[k], b[k + 2]);
             std::swap(b[k + 1], b[k + 3]);
         },
         "E-BCBC DRV1 #4 rd 3: statement 4 found"},
        {"a set record one byte short", "toy-data", "toydata", "BCBC", "st", "1", 2,
         [](Bodies& b, std::size_t k) { b[k].pop_back(); }, "E-BCBC DRV1 #1 st 1: READ ERROR"},
        {"a write's object record dropped", "toy-data", "toydata", "BCBC", "wr", "12", 2, erase,
         "E-BCBC DRV2 #4 wr 12: Read error"},
        {"a write's long name dropped: the next head is taken for it", "toy-data", "toydata", "BCBC", "wr", "12", 3,
         erase, "E-BCBC DRV2 #4 wr 12: ends at"},
        {"a range restriction's record dropped", "toy-data", "toydata", "BCBC", "cv", "6", 2, erase,
         "E-BCBC DRV1 #8 cv 6: Read error"},
        {"an extra subset's head record inserted", "toy-sets", "toysets", "BCBC", "ss", "12", 2,
         [](Bodies& b, std::size_t k) {
             tables::SubsetHeaderRecord head;
             head.ssno = 1;
             head.settp = 'n';
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(k), tables::encodeRecord(head));
         },
         "E-BCBC SETDRV #11 ss 12: READ ERROR"},
        {"an update-mode write without its long name", "toy-sim", "toysim", "BUPD", "ud", "11", 3, erase,
         "E-BUPD UPDRV #1 ud 11: ends at"},
        {"an updated range's restriction record dropped", "toy-sim", "toysim", "BUPD", "cv", "11", 2, erase,
         "E-BUPD UPDRV #1 cv 11: Read error"},
        // The equation and backsolve phases, walked through the shared
        // layout and skarb.
        {"a submatrix description one byte short", "toy-sim", "toysim", "BEQS", "sf", "2", 2,
         [](Bodies& b, std::size_t k) { b[k].pop_back(); }, "E-BEQS EQDRV #2 sf 2: sf record short"},
        {"a backsolve's token record dropped", "toy-sim", "toysim", "BBSL", "tk", "BS_F_Z", 1, erase,
         "E-BBSL BSDRV #1 tk BS_F_Z: Read error"},
        // The extrapolation group, walked by pqudex: the next action's
        // record is too short for a range.
        {"an extrapolation range dropped", "toy-sim", "toysim", "BUDX", "cv", "3", 2, erase,
         "E-BUDX  #0 cv 3: Read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = copyToy(c.model, c.program);
        const std::string axs = dir + "/" + c.program + ".axs";
        Bodies bodies = readBodies(axs);
        const std::size_t k = recordOf(dir + "/" + c.program + ".axs.map", c.phase, c.kind, c.statement, c.nth);
        ASSERT_LT(k, bodies.size());
        c.damage(bodies, k);
        writeBodies(axs, bodies);
        fresh();
        ErrMsg err;
        axcheck({c.program, std::string(ZV_MANIFEST_DIR) + "/" + c.model, dir}, err);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

// A pair whose file and map agree with each other but not with the
// manifest: records and map rows moved together, the rows' offsets made
// again.  The walk passes; the per-driver counts name the statement.
TEST_F(AxcheckTest, StatementsTheManifestDoesNotAskForAreNamed)
{
    // One record: its body and its map row (offset first).
    using Record = std::pair<std::vector<std::byte>, std::string>;
    using Records = std::vector<Record>;
    struct Case {
        const char* what;
        void (*change)(Records&, std::size_t first);   // first: the first record of DRV1 #4 rd 3
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"the last statement left out", [](Records& r, std::size_t) { r.resize(r.size() - 2); },
         "E-BCBC DRV2 #6 ds 14: 2 data in the file, 3 in the manifest"},
        {"two reads in each other's place",
         [](Records& r, std::size_t first) {
             std::rotate(r.begin() + static_cast<std::ptrdiff_t>(first),
                         r.begin() + static_cast<std::ptrdiff_t>(first + 2),
                         r.begin() + static_cast<std::ptrdiff_t>(first + 4));
         },
         "E-BCBC DRV1 #4 rd 3: the file has #6 4 here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = copyToy("toy-data", "toydata");
        const std::string axs = dir + "/toydata.axs", map = dir + "/toydata.axs.map";
        const Bodies bodies = readBodies(axs);
        std::ifstream in(map);
        std::string header;
        std::getline(in, header);
        Records records;
        for (std::string line; std::getline(in, line);) records.emplace_back(bodies[records.size()], line);
        in.close();
        ASSERT_EQ(records.size(), bodies.size());
        c.change(records, recordOf(map, "BCBC", "rd", "3", 1));

        Bodies changed;
        std::string text = header + "\n";
        std::int64_t offset = 0;
        for (const auto& [body, row] : records) {
            changed.push_back(body);
            text += std::to_string(offset) + row.substr(row.find('\t')) + "\n";
            offset += static_cast<std::int64_t>(body.size()) + 8;
        }
        writeBodies(axs, changed);
        std::ofstream(map, std::ios::trunc) << text;
        fresh();
        ErrMsg err;
        axcheck({"toydata", std::string(ZV_MANIFEST_DIR) + "/toy-data", dir}, err);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

}  // namespace
