// The toy program run as a user runs it: beside the pair the build step
// wrote, beside a damaged pair, beside another model's pair, beside no pair,
// and installed.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/process_runner.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::ProcessResult;
using services::testing::ProcessStart;

class ToyProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The build step wrote the pair beside the binary.
        for (const char* suffix : {".axs", ".axt", ".axs.map"})
            ASSERT_TRUE(fs::exists(std::string(ZV_TOYPROG) + suffix)) << suffix;
        std::string templ = (fs::temp_directory_path() / "zvtoyprog-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    ProcessResult run(const std::string& program, std::vector<std::string> args = {})
    {
        ProcessStart p;
        p.program = program;
        p.args = std::move(args);
        p.directory = dir_;
        return services::testing::runProcess(p);
    }
    // A copy of the binary in the test's folder, beside whatever pair is there.
    std::string copyOfProgram()
    {
        const std::string copy = dir_ + "/toyprog";
        fs::copy_file(ZV_TOYPROG, copy, fs::copy_options::overwrite_existing);
        return copy;
    }
    // axwrite's pair of a manifest in the test's folder, renamed as the
    // toy program's own.
    void writePair(const std::string& program, const std::string& model, const std::string& variant = "")
    {
        std::vector<std::string> args{"--program", program, "--manifest", std::string(ZV_MANIFEST_DIR) + "/" + model,
                                      "--out", dir_};
        if (!variant.empty()) args.insert(args.end(), {"--variant", variant});
        const ProcessResult r = run(ZV_AXWRITE, args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // A damaged pair carries its variant in its names.
        const std::string base = variant.empty() ? program : program + "-" + variant;
        for (const char* suffix : {".axs", ".axt"})
            if (base != "toyprog") fs::rename(dir_ + "/" + base + suffix, dir_ + "/toyprog" + suffix);
    }
    std::string dir_;
};

TEST_F(ToyProgram, FindsItsFilesBesideItsBinaryAndEndsWithoutError)
{
    const ProcessResult r = run(ZV_TOYPROG);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("[Auxiliary Table File was created by QUENDIL at 10:00:02 on 20-MAY-2014"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Model tables loaded: statements 5, coefficients 3, sets 2, files 2, reads 2."),
              std::string::npos)
        << r.output;
}

// A copy beside a pair that is not its own stops as the readers say.
TEST_F(ToyProgram, ACopyBesideAForeignPairStops)
{
    struct Case {
        const char* program;
        const char* model;
        const char* variant;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"toyprog", "toy-prog", "creation-axt", "E-AX date problem"},
        {"toyprog", "toy-prog", "version63", "E-Incompatible Auxiliary files"},
        {"toy", "toy-basic", "", "E-PG date problem"},
        {"", "", "", "E-Unable to open an essential file"},   // no pair at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.variant);
        for (const char* suffix : {".axs", ".axt"}) fs::remove(dir_ + "/toyprog" + suffix);
        if (*c.program != '\0') writePair(c.program, c.model, c.variant);
        const ProcessResult r = run(copyOfProgram());
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST_F(ToyProgram, InstallPutsTheFilesBesideTheInstalledBinary)
{
    const ProcessResult install = run(ZV_CMAKE_COMMAND, {"--install", ZV_BUILD_DIR, "--prefix", dir_ + "/prefix",
                                                         "--component", "standin_toy"});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    for (const char* name : {"toyprog", "toyprog.axs", "toyprog.axt"})
        EXPECT_TRUE(fs::exists(dir_ + "/prefix/bin/" + name)) << name;
    // Started through a link from elsewhere, it still finds the files of the real binary.
    fs::create_symlink(dir_ + "/prefix/bin/toyprog", dir_ + "/linked");
    const ProcessResult r = run(dir_ + "/linked");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
