/*
 * Stages output files under temporary names and ties each open unit to an object's lifetime. A
 * caller writes to the path add() returns, closes it, then calls commit(); temporaries not renamed
 * by then go with the PendingFiles object. OpenUnit reports failures through ErrMsg, so callers
 * check it after construction.
 */
#include "standin/toolfiles.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/units.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"TOOLFILES"};

}  // namespace

PendingFiles::~PendingFiles()
{
    std::error_code ec;
    for (const auto& [temp, final] : files_) std::filesystem::remove(temp, ec);
}

std::string PendingFiles::add(const std::string& name)
{
    // In folder "out", process 42 gets "out/.a.har.tmp42" for "a.har"; sharing the folder keeps
    // the rename within one directory.
    const std::string temp = dir_ + "/." + name + ".tmp" + std::to_string(::getpid());
    files_.emplace_back(temp, dir_ + "/" + name);
    return temp;
}

bool PendingFiles::commit(const RoutineTrace& trace, ErrMsg& err)
{
    for (std::size_t k = 0; k < files_.size(); ++k) {
        std::error_code ec;
        std::filesystem::rename(files_[k].first, files_[k].second, ec);
        if (ec) {
            // With k = 2, files 0 and 1 are removed under their final names; files_ stays filled,
            // so the destructor removes the remaining temporaries.
            for (std::size_t j = 0; j < k; ++j) std::filesystem::remove(files_[j].second, ec);
            trace.fail("E-Cannot rename into " + files_[k].second, err);
            return false;
        }
    }
    files_.clear();
    return true;
}

OpenUnit::OpenUnit(const std::string& path, bool create, bool headerArray, ErrMsg& err)
{
    services::zvunit("new", unit_, err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    services::opflpn(unit_, path, create ? "new" : "old", "unformatted", opened, err);
    if (!err.isError() && opened == 0) err.set("E-Cannot open " + path);
    if (!err.isError() && headerArray) services::setzvishafile(unit_, 1, err);
    if (kTrace.failed(err)) return;
    open_ = true;
}

OpenUnit::~OpenUnit()
{
    ErrMsg ignored;
    close(ignored);
}

void OpenUnit::close(ErrMsg& err)
{
    if (open_) {
        // Cleared first, so the destructor's call after an explicit close() does not close the
        // file again.
        open_ = false;
        services::clfile(unit_, "keep", err);
        if (err.isError()) kTrace.trace();
    }
    if (unit_ != 0) {
        ErrMsg ignored;
        services::zvunit("end", unit_, ignored);
        unit_ = 0;
    }
}

bool makeOutputFolder(const std::string& dir)
{
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    // symlink_status does not follow links, so a dangling link counts as existing and is refused.
    if (std::filesystem::exists(std::filesystem::symlink_status(dir, ec))) return false;
    std::filesystem::create_directories(dir, ec);
    return !ec && std::filesystem::is_directory(dir, ec);
}

bool writeText(const std::string& path, const std::string& text, ErrMsg& err)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    // Closing flushes the buffer, so the test below also catches a failure on the last bytes.
    f.close();
    if (!f) {
        kTrace.fail("E-Cannot write " + path, err);
        return false;
    }
    return true;
}

}  // namespace standin
