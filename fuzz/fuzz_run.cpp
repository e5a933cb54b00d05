#include "fuzz/fuzz_run.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "command/install.hpp"
#include "harray/install.hpp"
#include "manref/install.hpp"
#include "services/core/context.hpp"
#include "services/linereader.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace zvfuzz {

namespace fs = std::filesystem;

namespace {

void removePrivateDirectory();

// The private directory, made on first use and removed when the process
// ends normally.  The name is never freed: the removal runs among the
// process's exit handlers, after static objects may have gone.
const std::string& privateDirectory()
{
    static const std::string* const dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zvfuzz.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("zvfuzz: cannot make a private directory");
            std::abort();
        }
        auto* made = new std::string(fs::canonical(pattern).string());
        std::atexit(removePrivateDirectory);
        return made;
    }();
    return *dir;
}

void removePrivateDirectory()
{
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(ec), ec);
    fs::remove_all(privateDirectory(), ec);
}

void emptyPrivateDirectory()
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(privateDirectory(), ec)) {
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace

FuzzRun::FuzzRun(std::string_view programKind, std::int32_t version)
{
    std::error_code ec;
    savedDirectory_ = fs::current_path(ec).string();
    fs::current_path(privateDirectory(), ec);
    if (ec) std::abort();
    services::resetRunContext();
    services::resetPlatform();
    // The tables of services a program fills before its start-up.
    manref::install();
    harray::install();
    command::install();
    services::setTerminalSink([](std::string_view) { return true; });
    services::setErrorSink([](std::string_view) { return true; });
    services::setTerminalSource([](std::string&) { return false; });
    services::setClock([] { return services::ClockReading{2024, 1, 2, 3, 4, 5, 6, true}; });
    services::setExitHook([](int code) { throw services::ProcessExit{code}; });

    // Where a program's start-up leaves the run: flags at their start values,
    // not silent, the unit table begun and the line counters cleared.
    services::ErrMsg err;
    services::zvinitRunControl(programKind, version, err);
    services::zvssil(0);
    int unit = 0;
    services::zvunit("begin", unit, err);
    char c = ' ';
    std::int32_t line = 0, position = 0, counter = 0;
    services::zvstil("b", "n", c, line, position, counter, err);
    if (err.isError()) std::abort();
}

FuzzRun::~FuzzRun()
{
    // Every unit's file is closed and kept before the files go; the next
    // input's run resets the rest of the run context.
    for (auto& entry : services::zvbas1().units) {
        if (!entry.file) continue;
        services::IoStatus st;
        (void)entry.file->close(true, st);
        entry.file.reset();
    }
    services::resetPlatform();
    emptyPrivateDirectory();
    // The fuzzing engine reads and writes its corpora by the names it was
    // given, relative to the directory it started in.
    std::error_code ec;
    fs::current_path(savedDirectory_, ec);
}

std::string FuzzRun::path(std::string_view name) { return privateDirectory() + "/" + std::string(name); }

std::string FuzzRun::writeInput(const std::uint8_t* data, std::size_t size, std::string_view name)
{
    const std::string p = path(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) std::abort();
    return p;
}

namespace {
int attach(services::OpenRequest request, bool ha)
{
    services::ErrMsg err;
    int unit = 0;
    services::zvunit("new", unit, err);
    if (err.isError()) return 0;
    services::IoStatus st;
    auto file = services::RecordFile::open(request, st);
    if (!file) {
        services::zvunit("end", unit, err);
        return 0;
    }
    services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)].file = std::move(file);
    if (ha) services::setzvishafile(unit, 1, err);
    return err.isError() ? 0 : unit;
}
}  // namespace

int openUnit(const std::string& path, bool create, bool ha)
{
    services::OpenRequest request;
    request.path = path;
    request.status = create ? services::FileStatus::Replace : services::FileStatus::Old;
    return attach(request, ha);
}

int openTextUnit(const std::string& path, services::FileAction action)
{
    services::OpenRequest request;
    request.path = path;
    request.form = services::FileForm::Formatted;
    request.status = services::FileStatus::Old;
    request.action = action;
    return attach(request, false);
}

void closeUnit(int unit)
{
    if (unit == 0) return;
    auto& entry = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    if (entry.file) {
        services::IoStatus st;
        (void)entry.file->close(true, st);
        entry.file.reset();
    }
    services::ErrMsg err;
    services::zvunit("end", unit, err);
}

namespace {
bool wholeInputNow = false;
}  // namespace

bool wholeInput() { return wholeInputNow; }
void setWholeInput(bool whole) { wholeInputNow = whole; }

}  // namespace zvfuzz
