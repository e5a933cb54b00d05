// The Environment file: a closure written whole and read back in both
// write types.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/environment.hpp"
#include "harray/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using V = std::vector<std::int32_t>;

class Environment : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
        harray::install();
    }
    int open(const std::string& name, const char* status, ErrMsg& err)
    {
        int unit = 0;
        services::zvunit("new", unit, err);
        int opened = 0;
        services::opflpn(unit, tempPath(name), status, "unformatted", opened, err);
        EXPECT_EQ(opened, 1);
        return unit;
    }
    void close(int unit, ErrMsg& err)
    {
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
    }
};

TEST_F(Environment, RoundTripsInBothWriteTypes)
{
    const std::vector<std::string> names{padded("p", 15), padded("q", 15), padded("s", 15)};
    const V sizes{6, 3, 1};
    struct Case {
        V exo, endo, exList, endList;
    };
    const Case cases[] = {
        {{2, 3, 0}, {4, 0, 1}, {5, 2}, {1, 3, 4, 6}},
        {{6, 3, 1}, {0, 0, 0}, {}, {}},   // all exogenous: an empty OREL
    };
    for (const char* type : {"ha", "4b"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(type);
            const StoredClosure stored{"toy",   3,      "a toy model", 3,
                                       names,   sizes, c.exo,   c.endo,
                                       static_cast<std::int32_t>(c.exList.size()), c.exList,
                                       static_cast<std::int32_t>(c.endList.size()), c.endList};
            ErrMsg err;
            const std::string file = std::string("c_") + type + std::to_string(c.exList.size()) + ".en4";
            int unit = open(file, "new", err);
            writeEnvironment(unit, type, false, "tester", stored, err);
            ASSERT_OK(err) << terminalText();
            close(unit, err);
            unit = open(file, "old", err);
            std::vector<std::string> outNames(4, std::string(15, ' '));
            V comps(4, 0), exo(4, -1), endo(4, -1), exList(10, 0), endList(10, 0);
            ReadClosure read;
            read.names = outNames;
            read.components = comps;
            read.exo = exo;
            read.endo = endo;
            read.exList = exList;
            read.endList = endList;
            clearOutput();
            rden4(unit, 6, true, read, err);
            ASSERT_OK(err) << terminalText();
            close(unit, err);
            EXPECT_EQ(read.count, 3);
            EXPECT_EQ(services::trimmedView(read.model), "toy");
            EXPECT_EQ(read.version, 3);
            EXPECT_EQ(outNames[1], names[1]);
            EXPECT_EQ(V(comps.begin(), comps.begin() + 3), (V{6, 3, 1}));
            EXPECT_EQ(V(exo.begin(), exo.begin() + 3), c.exo);
            EXPECT_EQ(V(endo.begin(), endo.begin() + 3), c.endo);
            EXPECT_EQ(V(exList.begin(), exList.begin() + read.exLength), c.exList);
            EXPECT_EQ(V(endList.begin(), endList.begin() + read.endLength), c.endList);
            EXPECT_TRUE(terminalHas(" INFORMATION FROM THE OLD FILE IS AS FOLLOWS:"));

            // A run whose variables are smaller than the file's.
            unit = open(file, "old", err);
            rden4(unit, 5, false, read, err);
            EXPECT_TRUE(err.startsWith("E-MMCOMP too small")) << err.text();
            err = ErrMsg();
            close(unit, err);
        }
    }
}

}  // namespace
}  // namespace closure
