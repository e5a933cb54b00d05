// Fixture of the Header Array tests: a fresh run with the run-control
// settings a program has after start-up, header echo off, and a temporary
// file connected to a unit.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_bytes.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace harray::testing {

class HaFixture : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        services::ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::zvseha("off", err);
        ASSERT_FALSE(err.isError()) << err.text();
        clearOutput();
        path_ = tempDir() + "/out.har";
        unit_ = openUnit(path_, true);
        ASSERT_NE(unit_, 0);
    }
    void TearDown() override
    {
        if (unit_ != 0 && services::zvbas1().units[static_cast<std::size_t>(unit_ - 51)].file) closeUnit(unit_);
        RunFixture::TearDown();
    }
    // Closes the unit and returns the file's bytes.
    Bytes finish()
    {
        closeUnit(unit_);
        unit_ = 0;
        return readFile(path_);
    }
    // Closes and opens the file again on a fresh unit, for reading.
    void reopen(bool ha = true)
    {
        closeUnit(unit_);
        unit_ = openUnit(path_, false, ha);
        ASSERT_NE(unit_, 0);
    }
    std::string path_;
    int unit_ = 0;
};

}  // namespace harray::testing
