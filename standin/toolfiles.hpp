// How the stand-in tools write their outputs: every file under a hidden
// temporary name, renamed into place only when all of them are complete,
// and files opened on units of their own that are given back whatever
// happens.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace standin {

// Output files written under temporary names in one folder, renamed into
// place together by commit(); whatever is left is removed on destruction.
class PendingFiles {
public:
    explicit PendingFiles(std::string dir) : dir_(std::move(dir)) {}
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;
    ~PendingFiles();

    // The temporary path of an output file, registered for commit().
    std::string add(const std::string& name);

    // Renames every file into place; when one rename fails, the files
    // already renamed by this commit are removed again, so that no part of
    // the set is left looking complete.  The failure is reported for the
    // caller's routine.
    [[nodiscard]] bool commit(const services::RoutineTrace& trace, services::ErrMsg& err);

private:
    std::string dir_;
    std::vector<std::pair<std::string, std::string>> files_;
};

// A file open on a unit of its own, closed (and the unit given back) when
// the writer is done with it, whatever happened.
class OpenUnit {
public:
    OpenUnit(const std::string& path, bool create, bool headerArray, services::ErrMsg& err);
    OpenUnit(const OpenUnit&) = delete;
    OpenUnit& operator=(const OpenUnit&) = delete;
    ~OpenUnit();
    int unit() const { return unit_; }
    // Closes, keeping the file; a failure to hand over its last bytes is an error.
    void close(services::ErrMsg& err);

private:
    int unit_ = 0;
    bool open_ = false;
};

// The folder a tool writes into, made (with its parents) when it is
// missing; false when it cannot be made or is something other than a folder.
[[nodiscard]] bool makeOutputFolder(const std::string& dir);

// A text file written whole; false with the error set when it cannot be.
[[nodiscard]] bool writeText(const std::string& path, const std::string& text, services::ErrMsg& err);

}  // namespace standin
