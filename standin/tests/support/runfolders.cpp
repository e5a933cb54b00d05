#include "standin/tests/support/runfolders.hpp"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/core/errmsg.hpp"
#include "services/filenames.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace standin::testing {
namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// A text file's lines, those that record when it was made left out.
std::vector<std::string> undated(const fs::path& p)
{
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);)
        if (!has(line, " created at ") && !has(line, "!  at ")) lines.push_back(line);
    return lines;
}

}  // namespace

std::map<std::string, ino_t> inodes(const fs::path& dir)
{
    std::map<std::string, ino_t> m;
    for (const auto& e : fs::directory_iterator(dir)) {
        struct stat sb {};
        if (e.is_regular_file() && ::stat(e.path().c_str(), &sb) == 0) m[e.path().filename().string()] = sb.st_ino;
    }
    return m;
}

std::vector<std::string> versionSuffixes()
{
    std::vector<std::string> out;
    for (int v = 3; v <= 9; ++v) {
        std::string suffix(20, ' ');
        int length = 0;
        services::ErrMsg err;
        services::zvsuf("ud" + std::to_string(v), suffix, length, err);
        EXPECT_FALSE(err.isError()) << v;
        out.push_back(suffix.substr(0, static_cast<std::size_t>(length)));
    }
    return out;
}

std::vector<std::string> workFilesLeft(const fs::path& dir)
{
    static const std::vector<std::string> suffixes = versionSuffixes();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const bool version = std::find(suffixes.begin(), suffixes.end(), e.path().extension().string()) != suffixes.end();
        if (version || name.starts_with("zvrun") || has(name, ".zvnew")) left.push_back(name);
    }
    std::sort(left.begin(), left.end());
    return left;
}

void EarlierAndNew::take(fs::path earlier, fs::path fresh, const fs::path& inputs, std::string cmf)
{
    earlier_ = std::move(earlier);
    fresh_ = std::move(fresh);
    cmf_ = std::move(cmf);
    outputs_.clear();
    for (const auto& e : fs::directory_iterator(fresh_)) {
        const std::string name = e.path().filename().string();
        if (!fs::exists(inputs / name) && !name.ends_with(".log") && !name.ends_with(".lock") && !name.starts_with("."))
            outputs_.push_back(name);
    }
}

fs::path EarlierAndNew::folder(const fs::path& parent, long n)
{
    const fs::path dir = parent / ("at" + std::to_string(n));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(earlier_))
        if (e.is_regular_file() && !e.path().filename().string().ends_with(".lock"))
            fs::copy_file(e.path(), dir / e.path().filename());
    fs::copy_file(fresh_ / cmf_, dir / cmf_, fs::copy_options::overwrite_existing);
    before_ = inodes(dir);
    return dir;
}

std::string EarlierAndNew::holds(const fs::path& dir, const std::string& name) const
{
    using services::testing::fileBytes;
    const fs::path p = dir / name;
    if (!fs::exists(p)) return "missing";
    struct stat sb {};
    (void)::stat(p.c_str(), &sb);
    if (before_.count(name) != 0 && before_.at(name) == sb.st_ino)
        return fileBytes(p) == fileBytes(earlier_ / name) ? "earlier" : "other";
    const fs::path whole = fresh_ / name;
    if (fileBytes(p) == fileBytes(whole)) return "new";
    const bool text = name.ends_with(".txt") || name.ends_with(".dis");
    if (text ? undated(p) == undated(whole) : harray::testing::differingHeaders(p.string(), whole.string()).empty())
        return "new";
    return "other";
}

std::map<std::string, std::string> EarlierAndNew::account(const fs::path& dir, std::size_t& renamed) const
{
    std::map<std::string, std::string> out;
    renamed = 0;
    for (const std::string& name : outputs_) {
        out[name] = holds(dir, name);
        renamed += out[name] == "new" ? 1 : 0;
    }
    return out;
}

void EarlierAndNew::expectFailedRunsFiles(const std::string& output, const fs::path& dir) const
{
    std::size_t renamed = 0;
    const auto files = account(dir, renamed);
    EXPECT_FALSE(has(output, "(The program has completed without error.)")) << output;
    for (const auto& [name, h] : files) EXPECT_TRUE(h == "earlier" || h == "new") << name << " holds " << h;
    EXPECT_TRUE(renamed == 0 || renamed == outputs_.size()) << renamed << " of " << outputs_.size() << " new\n"
                                                             << output;
    EXPECT_EQ(has(output, "files have their new names"), renamed != 0) << output;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(has(name, ".zvnew")) << name;
        if (name.ends_with(".failed")) {
            EXPECT_TRUE(has(output, "'" + name + "'")) << "kept without a word: " << name;
        }
    }
}

}  // namespace standin::testing
