#include "services/stagedfiles.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fsys.hpp"
#include "services/leftovers.hpp"
#include "services/linewriter.hpp"
#include "services/signalcleanup.hpp"
#include "services/textutil.hpp"

namespace services {
namespace {

struct Staged {
    std::string finalName;      // as the run named it
    std::string finalAbsolute;  // lexically normalised absolute name
    std::string temp;           // the name on disk
    dev_t dev = 0;
    ino_t ino = 0;
    bool identityKnown = false;
};

std::vector<Staged>& registry()
{
    static std::vector<Staged> r;
    return r;
}

// A staged file of an earlier run context is that run's business: a fresh
// context starts with none (its temporaries are left where they are).
const bool kRegistered = registerReset([] { registry().clear(); });

std::string absoluteOf(const std::string& path)
{
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

std::vector<Staged>::iterator findFinal(const std::string& name)
{
    auto& r = registry();
    if (name.empty() || r.empty()) return r.end();
    const std::string abs = absoluteOf(name);
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it->finalName == name || it->finalAbsolute == abs) return it;
    return r.end();
}

std::vector<Staged>::iterator findTemp(const std::string& diskName)
{
    auto& r = registry();
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it->temp == diskName) return it;
    return r.end();
}

// Whether the temporary's name still leads to the file this run made.
bool stillOurs(const Staged& s)
{
    struct stat sb {};
    if (::stat(s.temp.c_str(), &sb) != 0) return false;
    return !s.identityKnown || (sb.st_dev == s.dev && sb.st_ino == s.ino);
}

// The one way a staging ends: a signal no longer removes the temporary.
void endStaging(std::vector<Staged>::iterator it)
{
    forgetSignalCleanupFile(it->temp);
    registry().erase(it);
}

bool failWith(IoStatus& st, int code)
{
    st = ioStatusFromErrno(code);
    return false;
}

}  // namespace

bool isStagedFile(const std::string& finalName) { return findFinal(finalName) != registry().end(); }

std::string stagedDiskName(const std::string& name)
{
    const auto it = findFinal(name);
    return it == registry().end() ? name : it->temp;
}

std::string stagedShownName(const std::string& diskName)
{
    const auto it = findTemp(diskName);
    return it == registry().end() ? diskName : it->finalName;
}

std::vector<std::string> stagedFileNames()
{
    std::vector<std::string> names;
    for (const Staged& s : registry()) names.push_back(s.finalName);
    return names;
}

bool commitStagedFile(const std::string& finalName, IoStatus& st)
{
    const auto it = findFinal(finalName);
    if (it == registry().end()) {
        st.clear();
        return true;
    }
    const Staged s = *it;
    endStaging(it);
    // Bytes still in the unit's buffer belong in the file before it takes
    // the final name: a run killed after the rename leaves it whole.
    if (const int unit = unitOfOpenFile(s.temp); unit != 0) {
        if (RecordFile* f = unitFile(unit); f != nullptr && !f->flush(st)) return false;
    }
    if (!stillOurs(s)) return failWith(st, ENOENT);
    if (::rename(s.temp.c_str(), s.finalName.c_str()) != 0) return failWith(st, errno);
    st.clear();
    return true;
}

bool commitStagedFiles(std::string& failedName, IoStatus& st)
{
    bool ok = true;
    st.clear();
    for (const std::string& name : stagedFileNames()) {
        IoStatus one;
        if (commitStagedFile(name, one) || !ok) continue;
        ok = false;
        failedName = name;
        st = one;
    }
    return ok;
}

void discardStagedFile(const std::string& finalName)
{
    const auto it = findFinal(finalName);
    if (it == registry().end()) return;
    const Staged s = *it;
    endStaging(it);
    if (const int unit = unitOfOpenFile(s.temp); unit != 0) {
        IoStatus ignored;
        if (closeUnit(unit, false, ignored)) return;
        if (unitFile(unit) != nullptr) (void)closeUnit(unit, true, ignored);
    }
    if (stillOurs(s)) ::unlink(s.temp.c_str());
}

void discardStagedFiles()
{
    for (const std::string& name : stagedFileNames()) discardStagedFile(name);
}

void reportStagedRenameFailure(const std::string& finalName, const IoStatus& st, ErrMsg& err)
{
    zvtowe("t", 0, "x", "");
    zvtowe("t", 0, "x", "   ** ERROR giving the new file its name '" + finalName + "'.");
    zvtowe("t", 0, "x", "      (IOSTAT value is " + rightJustified(st.code, 6) + ".)");
    assign(zvbas1().iomsgstring, st.message);
    zvtios(st.code);
    err.set("E-Could not rename new file");
}

namespace detail {

std::unique_ptr<RecordFile> openStaged(const OpenRequest& request, IoStatus& st)
{
    // A name made again by the same run starts afresh.
    discardStagedFile(request.path);
    OpenRequest temp = request;
    temp.status = FileStatus::New;
    // What killed runs left of this name goes first.
    (void)removeDeadStagedTemporaries(request.path);
    const std::string stem = request.path + ".zvnew" + std::to_string(::getpid()) + "-";
    for (int n = 1; n <= 999; ++n) {
        temp.path = stem + std::to_string(n);
        auto file = RecordFile::open(temp, st);
        if (!file) {
            if (st.code == EEXIST) continue;
            return nullptr;
        }
        Staged s;
        s.finalName = request.path;
        s.finalAbsolute = absoluteOf(request.path);
        s.temp = temp.path;
        struct stat sb {};
        if (::stat(s.temp.c_str(), &sb) == 0) {
            s.dev = sb.st_dev;
            s.ino = sb.st_ino;
            s.identityKnown = true;
        }
        addSignalCleanupFile(s.temp);
        registry().push_back(std::move(s));
        return file;
    }
    st = ioStatusFromErrno(EEXIST);
    return nullptr;
}

std::string stagedOpenName(const OpenRequest& request, IoStatus& st, bool& ok)
{
    ok = true;
    const auto it = findFinal(request.path);
    if (it == registry().end()) return request.path;
    if (request.action != FileAction::Read) return it->temp;
    // Read back: the run has finished writing it.
    ok = commitStagedFile(request.path, st);
    return request.path;
}

void stagedFileDeleted(const std::string& diskName)
{
    const auto it = findTemp(diskName);
    if (it != registry().end()) endStaging(it);
}

}  // namespace detail
}  // namespace services
