// What the tests of synthdb share: a run prepared for the tool, options for
// one program and variant written into a fresh folder, and the bytes of a
// written file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/synth.hpp"

namespace standin::testing {

class SynthFixture : public services::testing::RunFixture {
protected:
    void SetUp() override;
    // Options for `program` through the manifest folder `manifest`, writing
    // into the fresh folder `sub` of the test's temporary folder.
    SynthOptions optionsFor(const std::string& program, const std::string& manifest, const std::string& variant,
                            const std::string& sub);
    // Writes with the check; the lines the tool prints.
    std::vector<std::string> writeChecked(SynthOptions o, services::ErrMsg& err);
    // Writes with the check, expecting success, and reads every array back
    // by coefficient name; `lines` receives what the write printed.
    std::map<std::string, std::vector<double>> writtenArrays(const SynthOptions& o, std::vector<std::string>& lines);
};

// The whole of a file, empty when it cannot be read.
using services::testing::fileBytes;

}  // namespace standin::testing
