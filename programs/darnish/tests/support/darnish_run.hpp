// darnish run the way users run it: synthdb writes a data base and its
// Command file into a fresh folder under the build tree, darnish is started
// there as a process, and what it wrote is read back with the library's
// Header Array readers, element names included, so that the checks can
// follow the model's subsets by name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace darnish::testing {

// The fixture of these tests: the Header Array readers run inside a run
// context of their own.
class DarnishRunTest : public services::testing::RunFixture {
protected:
    void SetUp() override;
};

// A fresh, empty folder <build tree>/runs/<name>.
std::string freshRunDir(const std::string& name);

// synthdb --program darnish ... --variant <variant> --out <dir> --check:
// the data base must be written and pass its own check.
// check: synthdb verifies the data base (the variants that damage it on
// purpose are written without).
void writeDataBase(const std::string& dir, const std::string& variant, bool check = true);

// Appends the lines to <dir>/darnish.cmf.
void appendToCommandFile(const std::string& dir, const std::vector<std::string>& lines);

// The built darnish started in dir with the given arguments: its start,
// and a run to its end.
services::testing::ProcessStart darnishStart(const std::string& dir, const std::vector<std::string>& args);
services::testing::ProcessResult runDarnish(const std::string& dir, const std::vector<std::string>& args);

// The whole contents of a file ("" when it cannot be read).
using services::testing::fileBytes;

// "" when every piece is in `text`, each after the one before; else the
// first piece not found there.
std::string missingInOrder(const std::string& text, const std::vector<std::string>& pieces);

// The files of a folder with their bytes, by name.
std::map<std::string, std::string> folderBytes(const std::string& dir);

// A real array of a Header Array file, with the element names of each of
// its dimensions.
struct Labelled {
    std::vector<std::int32_t> dims;
    std::vector<float> values;                              // first index fastest
    std::vector<std::vector<std::string>> names;            // per dimension, trimmed
    std::vector<std::map<std::string, std::int32_t>> index;  // per dimension: name -> 0-based

    bool has(std::size_t dim, const std::string& name) const { return index[dim].count(name) != 0; }
    // The value at the elements named; a name the dimension lacks is a test
    // failure and gives NaN.
    double at(const std::vector<std::string>& at) const;
};

// One Header Array file opened for reading; every failure is a test failure.
class HarFile {
public:
    explicit HarFile(const std::string& path);
    HarFile(const HarFile&) = delete;
    HarFile& operator=(const HarFile&) = delete;
    ~HarFile();
    bool open() const { return unit_ != 0; }

    Labelled array(const std::string& header);
    // An integer array's values, first index fastest.
    std::vector<std::int32_t> integers(const std::string& header);
    // The element names of a set stored as a text array (trimmed).
    std::vector<std::string> names(const std::string& header);

private:
    // Whether header holds an array of the kind ("r" real, "i" integer),
    // with its number of values and room for the element names of its sizes.
    bool find(const std::string& header, const std::string& kind, std::int32_t& total, std::int32_t& names);
    int unit_ = 0;
    std::string path_;
};

}  // namespace darnish::testing
