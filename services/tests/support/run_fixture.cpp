/*
 * Runs services code inside the test process, with the terminal, error output, typed input and
 * process exit replaced by hooks that work on the fixture's own members. SetUp resets the shared
 * run state and installs the hooks; startRun then opens a run on fresh state. Files live in a
 * temporary folder made on first request, and units opened there can be read back as lines.
 * TearDown resets the hooks, goes back to the earlier working directory and deletes the folder, in
 * that order. The free functions at the end read files and build paths without a fixture.
 */
#include "services/tests/support/run_fixture.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "services/linereader.hpp"
#include "services/runcontrol.hpp"
#include "services/signalcleanup.hpp"
#include "services/units.hpp"

namespace services::testing {

void RunFixture::SetUp()
{
    resetRunContext();
    resetPlatform();
    setTerminalSink([this](std::string_view line) {
        // Read at every call, so a test can make writes fail midway; a refused line is not
        // recorded.
        if (failWrites_) return false;
        terminal_.emplace_back(line);
        return true;
    });
    setErrorSink([this](std::string_view line) {
        errors_.emplace_back(line);
        return true;
    });
    setTerminalSource([this](std::string& line) {
        if (inputPos_ >= input_.size()) return false;
        line = input_[inputPos_++];
        return true;
    });
    // Throwing unwinds to expectExit instead of ending the test process.
    setExitHook([](int code) { throw ProcessExit{code}; });
}

void RunFixture::TearDown()
{
    // The hooks capture this fixture, so they must not outlive it.
    resetPlatform();
    resetRunContext();
    if (!savedCwd_.empty()) {
        std::error_code ec;
        // Leaves the temporary folder before it is removed; the error_code forms keep a failure
        // here from throwing.
        std::filesystem::current_path(savedCwd_, ec);
        savedCwd_.clear();
    }
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

void RunFixture::startRun(std::string_view programKind)
{
    resetRunContext();
    ErrMsg err;
    zvinitRunControl(programKind, 41000, err);
    zvssil(0);
    int unit = 0;
    zvunit("begin", unit, err);
    char c = ' ';
    std::int32_t line = 0, position = 0, counter = 0;
    zvstil("b", "n", c, line, position, counter, err);
    // Checked once for all three calls; a failure returns from startRun only, not from the calling
    // test.
    ASSERT_TRUE(err.blank()) << err.trimmed();
}

void RunFixture::clearOutput()
{
    terminal_.clear();
    errors_.clear();
}

std::string RunFixture::terminalText() const
{
    std::string s;
    for (const auto& l : terminal_) {
        // Each line gets its newline, so terminalHas can match across lines: "a" and "b" give
        // "a\nb\n", which contains "a\nb".
        s += l;
        s += '\n';
    }
    return s;
}

bool RunFixture::terminalHas(const std::string& piece) const
{
    return terminalText().find(piece) != std::string::npos;
}

void RunFixture::typeLines(Lines lines)
{
    // Replaces whatever input was still unread.
    input_ = std::move(lines);
    inputPos_ = 0;
}

int RunFixture::expectExit(const std::function<void()>& fn)
{
    try {
        // Other exceptions pass through; returning normally is a test failure and gives -1.
        fn();
    } catch (const ProcessExit& e) {
        return e.code;
    }
    ADD_FAILURE() << "the process did not exit";
    return -1;
}

void RunFixture::setFixedClock(const ClockReading& r)
{
    setClock([r] { return r; });
}

const std::string& RunFixture::tempDir()
{
    if (tempDir_.empty()) {
        std::string templ = (std::filesystem::temp_directory_path() / "zvtest-XXXXXX").string();
        // mkdtemp rewrites the X's in templ, so the path is stored only afterwards.
        if (mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        tempDir_ = templ;
    }
    return tempDir_;
}

void RunFixture::enterTempDir()
{
    // Saved on the first call only: a second would record the temporary folder itself as the place
    // to return to.
    if (savedCwd_.empty()) savedCwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(tempDir());
}

int RunFixture::attachFile(const std::string& path, FileStatus status, FileAction action, FileForm form)
{
    ErrMsg err;
    int unit = 0;
    zvunit("new", unit, err);
    if (err.isError()) {
        ADD_FAILURE() << err.trimmed();
        return 0;
    }
    OpenRequest request;
    request.path = path;
    request.form = form;
    request.status = status;
    request.action = action;
    IoStatus st;
    std::shared_ptr<RecordFile> file = RecordFile::open(request, st);
    if (!file) {
        ADD_FAILURE() << "cannot open " << path << ": " << st.message;
        return 0;
    }
    // The table starts at kFirstUnit, so that unit has index 0. The 0 returned above means
    // failure.
    zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file = std::move(file);
    return unit;
}

int RunFixture::openTextUnit(const std::string& name, int width, FileAction action)
{
    const std::string path = tempPath(name);
    // Status Old needs an existing file, so an empty one is made, truncating any of that name.
    if (action == FileAction::Read) std::ofstream(path) << "";
    const int unit =
        attachFile(path, action == FileAction::Read ? FileStatus::Old : FileStatus::New, action);
    if (unit == 0) return 0;
    ErrMsg err;
    // A copy goes to zvunit, so the number used as key and returned stays the one attachFile gave.
    int u = unit;
    zvunit("w" + std::to_string(width), u, err);
    EXPECT_OK(err);
    unitPaths_[unit] = path;
    return unit;
}

Lines RunFixture::unitLines(int unit)
{
    // Flushed first because the file is read back through a separate stream. The path is known
    // only for units from openTextUnit.
    IoStatus st;
    (void)zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file->flush(st);
    return readTextFile(unitPaths_[unit]);
}

void RunFixture::writeTextFile(const std::string& path, const Lines& lines)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l << '\n';
}

std::string fileBytes(const std::string& path)
{
    // A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void listMadeFile(const std::string& path)
{
    // O_NOFOLLOW makes a symbolic link at the path fail the assertion.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    ASSERT_GE(fd, 0) << path;
    addSignalCleanupFile(path, fd);
    (void)::close(fd);
}

FolderBytes folderBytes(const std::string& dir)
{
    FolderBytes f;
    // Subfolders are not entered; a link to a regular file counts as one.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) f[e.path().filename().string()] = fileBytes(e.path().string());
    return f;
}

std::string RunFixture::readFileBytes(const std::string& path) { return fileBytes(path); }

Lines RunFixture::readTextFile(const std::string& path)
{
    Lines lines;
    // A missing final newline makes no difference: "a\nb" and "a\nb\n" both give two lines.
    std::ifstream in(path, std::ios::binary);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

std::string buildTempPath(const std::string& name)
{
    std::error_code ec;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    char tag[17];
    // Hashing the executable's path keeps test binaries at different paths apart, while one binary
    // gets the same name every time. Sixteen padded hex digits and the terminator fill tag: 0x2a
    // becomes "000000000000002a".
    std::snprintf(tag, sizeof tag, "%016zx", std::hash<std::string>{}(exe));
    return ::testing::TempDir() + name + "-" + tag;
}

}  // namespace services::testing
