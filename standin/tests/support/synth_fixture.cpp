/*
 * Prepares a tool run for each test, writes a data base with synthdb and reads it back through
 * synthCheck, so that tests work on the values as written.
 */
#include "standin/tests/support/synth_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/tests/support/errmsg_expect.hpp"
#include "standin/axwrite.hpp"

namespace standin::testing {

void SynthFixture::SetUp()
{
    RunFixture::SetUp();
    services::ErrMsg err;
    startToolRun(err);
    ASSERT_OK(err);
}

SynthOptions SynthFixture::optionsFor(const std::string& program, const std::string& manifest,
                                      const std::string& variant, const std::string& sub)
{
    SynthOptions o;
    o.program = program;
    o.manifest = manifest;
    o.variant = variant;
    o.out = tempPath(sub);
    std::filesystem::create_directories(o.out);
    return o;
}

std::vector<std::string> SynthFixture::writeChecked(SynthOptions o, services::ErrMsg& err)
{
    // o is a copy: the caller's options keep their own check setting.
    o.check = true;
    std::vector<std::string> lines;
    synthdb(o, lines, err);
    return lines;
}

std::map<std::string, std::vector<double>> SynthFixture::writtenArrays(const SynthOptions& o,
                                                                       std::vector<std::string>& lines)
{
    services::ErrMsg err;
    lines = writeChecked(o, err);
    // A fatal assertion needs a void function; here a failure is recorded and the test goes on, so
    // callers must still test the result.
    EXPECT_OK(err) << o.variant;
    // synthCheck gets a copy, so lines keeps only what the write printed.
    std::vector<std::string> checked = lines;
    std::map<std::string, std::vector<double>> values;
    synthCheck(o, checked, err, &values);
    EXPECT_OK(err) << o.variant;
    return values;
}

}  // namespace standin::testing
