// Fixture of the reading tests: puts hand-built or written records in the
// file and positions it at an array's data records.
#pragma once

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "harray/headersearch.hpp"
#include "harray/realrecords.hpp"
#include "harray/tests/support/ha_fixture.hpp"
#include "services/core/context.hpp"
#include "services/stop.hpp"

namespace harray::testing {

class HaReadFixture : public HaFixture {
protected:
    // Replaces the file with hand-built bytes and opens it for reading.
    void useBytes(const FileBytes& f, bool ha = true)
    {
        closeUnit(unit_);
        writeFile(path_, f.bytes());
        unit_ = openUnit(path_, false, ha);
        ASSERT_NE(unit_, 0);
    }
    // Finds the header and reads its data-type records: the file then
    // stands at the labelling or the first data record.
    struct Head {
        std::string type = std::string(2, ' ');
        std::string storage = std::string(4, ' ');
        Sizes7 sizes = kOnes7;
        HAExtraInfo extra;
        std::string longName = std::string(70, ' ');
    };
    Head atData(std::string_view header)
    {
        Head h;
        services::ErrMsg err;
        std::int32_t found = 0;
        ps4bfs(unit_, header, found, err);
        EXPECT_EQ(found, 1) << header;
        std::int32_t ndim = 0;
        std::int32_t v2 = 0;
        rdr2hav2(unit_, h.type, h.storage, 7, ndim, h.sizes, h.longName, " ", 1, 0, v2, h.extra, err);
        EXPECT_FALSE(err.isError()) << err.text();
        return h;
    }
    // The exit code a run would end with after this message.
    static int exitCode(const services::ErrMsg& err)
    {
        return services::exitCodeFor(err, services::zvbas1().zvinternalerroroccurred);
    }
};

}  // namespace harray::testing
