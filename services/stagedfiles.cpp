#include "services/stagedfiles.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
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
    std::string temp;           // the name on disk; empty while none exists
    dev_t dev = 0;
    ino_t ino = 0;
    bool identityKnown = false;
    std::int64_t startSize = 0;  // bytes at markStagedStart
};

struct Registry {
    std::vector<Staged> files;
    std::vector<std::string> renamedFolders;
    int stagingCreations = 0;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// A staged file of an earlier run context is that run's business: a fresh
// context starts with none (its temporaries are left where they are).
const bool kRegistered = registerReset([] { registry() = Registry{}; });

std::string absoluteOf(const std::string& path)
{
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

Staged* findResult(const std::string& name)
{
    auto& r = registry().files;
    if (name.empty() || r.empty()) return nullptr;
    const std::string abs = absoluteOf(name);
    for (Staged& s : r)
        if (s.finalName == name || s.finalAbsolute == abs) return &s;
    return nullptr;
}

// The entry of a name with a temporary on disk now.
Staged* findFinal(const std::string& name)
{
    Staged* s = findResult(name);
    return s != nullptr && !s->temp.empty() ? s : nullptr;
}

Staged* findTemp(const std::string& diskName)
{
    if (diskName.empty()) return nullptr;
    for (Staged& s : registry().files)
        if (s.temp == diskName) return &s;
    return nullptr;
}

Staged& declare(const std::string& name)
{
    if (Staged* s = findResult(name)) return *s;
    Staged s;
    s.finalName = name;
    s.finalAbsolute = absoluteOf(name);
    return registry().files.emplace_back(std::move(s));
}

// The one place where the staging of a temporary ends (renamed, deleted or
// kept under its own name): the name stays a staged result of the run.
void endStaging(Staged& s)
{
    forgetSignalCleanupFile(s.temp);   // a signal no longer removes it
    s.temp.clear();
    s.identityKnown = false;
    s.startSize = 0;
}

// Whether the temporary's name still leads to the file this run made.
bool stillOurs(const Staged& s)
{
    struct stat sb {};
    if (::stat(s.temp.c_str(), &sb) != 0) return false;
    return !s.identityKnown || (sb.st_dev == s.dev && sb.st_ino == s.ino);
}

bool failWith(IoStatus& st, int code)
{
    st = ioStatusFromErrno(code);
    return false;
}

// Hands the file's bytes to the disk: through its unit when it is open
// there (buffered writes first), otherwise by opening it for the purpose.
bool syncToDisk(const std::string& diskName, IoStatus& st)
{
    if (const int unit = unitOfOpenFile(diskName); unit != 0) {
        if (RecordFile* f = unitFile(unit); f != nullptr) return f->sync(st);
    }
    const int fd = ::open(diskName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failWith(st, errno);
    const bool ok = ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    return ok || failWith(st, code);
}

// Deletes a temporary whose staging has ended, closing it first when it is
// open on a unit.
void removeTemporary(const Staged& s)
{
    if (const int unit = unitOfOpenFile(s.temp); unit != 0) {
        IoStatus ignored;
        if (closeUnit(unit, false, ignored)) return;
        if (unitFile(unit) != nullptr) (void)closeUnit(unit, true, ignored);
    }
    if (stillOurs(s)) ::unlink(s.temp.c_str());
}

std::string folderOf(const std::string& path)
{
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

std::int64_t sizeOnDisk(const Staged& s)
{
    if (const int unit = unitOfOpenFile(s.temp); unit != 0) {
        if (const RecordFile* f = unitFile(unit)) return f->size();
    }
    struct stat sb {};
    return ::stat(s.temp.c_str(), &sb) == 0 ? static_cast<std::int64_t>(sb.st_size) : 0;
}

}  // namespace

StageCreations::StageCreations() { ++registry().stagingCreations; }
StageCreations::~StageCreations() { --registry().stagingCreations; }
bool stagingCreations() { return registry().stagingCreations > 0; }

void stageResult(const std::string& name)
{
    if (!name.empty()) (void)declare(name);
}

bool isStagedResult(const std::string& name) { return findResult(name) != nullptr; }

bool isStagedFile(const std::string& finalName) { return findFinal(finalName) != nullptr; }

std::string stagedDiskName(const std::string& name)
{
    const Staged* s = findFinal(name);
    return s == nullptr ? name : s->temp;
}

std::string stagedShownName(const std::string& diskName)
{
    const Staged* s = findTemp(diskName);
    return s == nullptr ? diskName : s->finalName;
}

std::vector<std::string> stagedFileNames()
{
    std::vector<std::string> names;
    for (const Staged& s : registry().files)
        if (!s.temp.empty()) names.push_back(s.finalName);
    return names;
}

bool commitStagedFile(const std::string& finalName, IoStatus& st)
{
    Staged* found = findFinal(finalName);
    if (found == nullptr) {
        st.clear();
        return true;
    }
    const Staged s = *found;
    endStaging(*found);
    // The bytes belong on the disk before the file takes the final name: a
    // run or a machine that stops after the rename leaves it whole.
    if (!stillOurs(s)) return failWith(st, ENOENT);
    if (!syncToDisk(s.temp, st)) {
        // Not safely on the disk: never given the final name, and not left.
        removeTemporary(s);
        return false;
    }
    if (::rename(s.temp.c_str(), s.finalName.c_str()) != 0) return failWith(st, errno);
    auto& folders = registry().renamedFolders;
    const std::string folder = folderOf(s.finalAbsolute);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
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
    Staged* found = findFinal(finalName);
    if (found == nullptr) return;
    const Staged s = *found;
    endStaging(*found);
    removeTemporary(s);
}

void discardStagedFiles()
{
    for (const std::string& name : stagedFileNames()) discardStagedFile(name);
}

std::string keepStagedTemporary(const std::string& finalName)
{
    Staged* found = findFinal(finalName);
    if (found == nullptr) return finalName;
    const std::string temp = found->temp;
    endStaging(*found);
    return temp;
}

void markStagedStart(const std::string& finalName)
{
    if (Staged* s = findFinal(finalName)) s->startSize = sizeOnDisk(*s);
}

bool stagedFileGrew(const std::string& finalName)
{
    const Staged* s = findFinal(finalName);
    return s != nullptr && sizeOnDisk(*s) > s->startSize;
}

bool settleStagedFiles(bool failed, std::string& failedName, IoStatus& st)
{
    if (!failed) return commitStagedFiles(failedName, st);
    st.clear();
    for (const std::string& name : stagedFileNames()) {
        if (unitOfOpenFile(stagedDiskName(name)) != 0) {
            discardStagedFile(name);
            continue;
        }
        IoStatus one;
        if (!commitStagedFile(name, one)) discardStagedFile(name);
    }
    return true;
}

void syncRenamedFolders()
{
    auto& folders = registry().renamedFolders;
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        (void)::fsync(fd);
        ::close(fd);
    }
    folders.clear();
}

void reportIncompleteDeleted(const std::string& finalName)
{
    zvtowe("t", 0, "x", " (Incomplete new file '" + finalName + "' has been deleted.)");
    if (fileExists(finalName)) zvtowe("t", 0, "x", " (The file of that name from before this run is left as it was.)");
}

void closeWrittenOutput(int unit, ErrMsg& err)
{
    std::string name;
    std::string access;
    (void)inquireUnit(unit, name, access);
    clseq(unit, "keep", err);
    if (err.isError()) return;
    IoStatus io;
    if (!commitStagedFile(name, io)) reportStagedRenameFailure(name, io, err);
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
        Staged& s = declare(request.path);
        s.temp = temp.path;
        struct stat sb {};
        if (::stat(s.temp.c_str(), &sb) == 0) {
            s.dev = sb.st_dev;
            s.ino = sb.st_ino;
            s.identityKnown = true;
        }
        s.startSize = 0;
        addSignalCleanupFile(s.temp);
        return file;
    }
    st = ioStatusFromErrno(EEXIST);
    return nullptr;
}

std::string stagedOpenName(const OpenRequest& request)
{
    const Staged* s = findFinal(request.path);
    return s == nullptr ? request.path : s->temp;
}

void stagedFileDeleted(const std::string& diskName)
{
    if (Staged* s = findTemp(diskName)) endStaging(*s);
}

}  // namespace detail
}  // namespace services
