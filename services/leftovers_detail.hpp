// What the units of the run journals and their clean-up share, and only
// they include: services/runjournal.cpp (the run's own journals and the
// journal's text), services/provenmove.cpp (the one removal or rename of
// another run's file), services/renameset.cpp (a dead run's rename sets)
// and services/sweep.cpp (a folder's clean-up); services/leftovers.hpp is
// their public face.  Each calls only the ones before it in that list, but
// for the run's end, when the journals of dead runs' sets that this run
// named are settled before its own journals go (settleNamedSets).
// The state of all four is one (JournalState): this run's journals and
// what its clean-ups have read, held and said.
#pragma once

#include <cstddef>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "services/leftovers.hpp"
#include "services/runfolder.hpp"

namespace services::leftovers_detail {

// A file a journal lists: its line, and the identity the line gives.
struct Listed {
    std::string line;
    JournalEntry id;
};

// The run's journals, by folder: the descriptor (-1: none can be kept
// there), the folder held it is in and its name there, its own identity
// (from its descriptor), and the files it lists now (name in the folder,
// its "+" line).
struct Journal {
    int fd = -1;
    const RunFolder* folder = nullptr;
    std::string leaf;
    std::string path;                // as the lines name it, and the tests
    std::string given;               // the folder as the run first named it
    FileId own;
    std::map<std::string, Listed> listed;
    std::set<std::string> givenUp;   // listed still, though the run gave them up
    std::string setLines;            // the rename sets begun (beginRenameSet), for a journal made in its place
    bool keepsSet = false;           // a set of the run broken after its first rename: the journal stays, to tell it
    bool staysTold = false;          // and the run's lines have said so (its rename point's account)
    bool cut = false;                // a line was cut short by a failed write
    int unkept = 0;                  // why none can be kept there (0: none on purpose, or kept)
    bool unlocked = false;           // none, since no lock can be had there (no locks, or flock refused)
    // On the disk: every line but "- name" ones flushed since it was
    // written, and its name in its folder; after a flush that failed what
    // the disk holds is not known, whatever later flushes do.
    bool flushed = false;
    bool nameFlushed = false;
    int flushFailed = 0;             // the error of the flush that failed
    bool flushTold = false;          // the run has warned of that failure (once)
};

// A directory or file by device and inode: a folder swept, a file told
// of, once whatever name led to it.
using Identity = std::pair<unsigned long long, unsigned long long>;

// A descriptor of this file's own, closed when it goes out of scope (-1:
// none); moved with what holds it.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int descriptor) : fd_(descriptor) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }
    [[nodiscard]] int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0) (void)::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// A file of a rename set (beginRenameSet): the identity of its temporary
// and of what its final name held when the set began (0: nothing), and
// both names, leaves of the folder of its part.
struct SetFile {
    JournalEntry temp;
    JournalEntry prior;
    std::string tempLeaf;
    std::string finalLeaf;
};
// The set's files in one folder, and the run locks its run held there.
struct SetPart {
    std::string path;   // another part's folder, as the kernel named it ("" for the journal's own)
    std::vector<SetFile> files;
    std::vector<std::string> locks;
    std::string given;  // that folder as its run's lines named it (the text its files were given by)
};
// A rename set as one folder's journal records it: its own part first,
// then those of the set's other folders; the token every part of the set
// carries; how many files the set had here and in all.
struct RenameSet {
    std::vector<SetPart> parts{1};
    std::string token;
    std::size_t here = 0;
    std::size_t total = 0;
    bool broken = false;   // its run ended among its renames ("B" line), not stopped there
};

// A dead run's journal whose begun set this run has named or left as it
// is (a journal that cannot prove itself included), as the clean-up read
// it: at this run's end it is read again, and removed, with the new files
// of the set it lists still, once what it says of its folder is no longer
// true (this run replaced the set's names there).
struct NamedSet {
    int dirFd = -1;            // the folder held
    std::string folder;        // as the run names it
    std::string name;
    JournalEntry id;
    std::vector<RenameSet> sets;
    std::map<std::string, JournalEntry> listed;
    bool unproven = false;     // it cannot prove itself: only named
};

struct JournalState {
    bool enabled = false;
    bool servant = false;            // keeps journals, clears no folder
    std::map<const RunFolder*, Journal> byFolder;
    std::set<Identity> swept;        // folders cleaned up by this run
    std::set<Identity> examined;     // other runs' journals read by its clean-ups
    std::set<Identity> toldUnproven; // folders said to tell no time of making
    std::set<std::string> toldSets;  // rename sets named (by their token, or their journal's identity)
    std::vector<NamedSet> namedSets;
    std::set<Identity> told;         // files the run has said it leaves
    std::set<std::string> toldAtRisk;  // files said to go with the next run (leafKey)
    std::set<std::string> toldUnlisted; // files said to be listed in no journal (leafKey)
    std::set<std::string> toldUnreached; // folders the run could not hold (as named)
    // Journals made that could not write their own line, nor be removed
    // then: removed at the run's end where they can be.
    std::vector<Journal> spoiled;
};

// The one state of the run's journals and of its clean-ups.
JournalState& journals();

// ---- The run's journals and the journal's text (services/runjournal.cpp) ----

// The run's journal of the folder, where it keeps one there (null: none,
// or none can be kept).
Journal* keptJournal(const RunFolder& folder);

// The system's words for the error `code`.
std::string systemText(int code);

// "<digits>-<digits>": the tail of a journal's or a staged temporary's name.
bool isRunTail(std::string_view tail);

// A file's identity as a journal's lines give it: "device inode birth".
std::string identityText(const JournalEntry& id);

// The head of a journal-form file: as much as its own line can take ("= "
// and three numbers of up to 20 digits), the end of the line included.
std::string readHead(int fd);

// The whole text of the file open on `fd`, from where it is read, up to
// 64 MiB.
std::string readAll(int fd);

// The identity at the head of a journal line's text, "device inode birth"
// as identityText writes it: the text after it, or none where the text
// does not begin so.
std::optional<std::string_view> afterIdentity(std::string_view text, JournalEntry& e);

// Each whole line of a journal's text with a kind and its text ("+ ...":
// '+' and "..."); a line without its end was cut by the end of its run
// and is not read, nor one without the kind's form.
template <typename Line>
void forEachJournalLine(std::string_view text, Line&& take)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) return;
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() < 3 || line[1] != ' ') continue;
        take(line[0], line.substr(2));
    }
}

// The files a journal's lines list, taken into `files` (a reader of a
// journal as it grows takes each new piece so).
void takeJournalLines(std::string_view text, std::map<std::string, JournalEntry>& files);

// The aside name listed in this run's journal of the folder open on
// `dirFd`, with the identity of the file the run moves there: should the
// run die before the file is gone, the next run in the folder proves it
// and removes it.
bool listAside(int dirFd, const std::string& folder, const std::string& leaf, const JournalEntry& id, bool onDisk);

// The aside name leaves that journal's list again.
void unlistAside(int dirFd, const std::string& leaf);

// Each name in the folder open on `dirFd`, read now (through a
// descriptor of its own: a copy of `dirFd` would share its place in the
// listing); false where it cannot be listed.
template <typename Take>
bool forEachNameIn(int dirFd, Take&& take)
{
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (d == nullptr) {
        if (listFd >= 0) (void)::close(listFd);
        return false;
    }
    while (const dirent* e = ::readdir(d)) take(std::string_view(e->d_name));
    ::closedir(d);
    return true;
}

// The journal names of the folder open on `dirFd`, read now, in order.
std::vector<std::string> journalNamesIn(int dirFd);

// Whether the journal open on `fd` is one of this run's own.
bool isOwnJournal(int fd);

// ---- The one removal or rename of another run's file (services/provenmove.cpp) ----

// removeProvenFile's way, also for a file to give a name
// (`renameTo`, only while that name holds `atTo`), and asking
// `claimedLive` once the file is locked whether a live run lists it.
RemovalOutcome moveProvenFile(int dirFd, const std::string& folder, const std::string& shown, const std::string& name,
                              const JournalEntry& listed, AsideProof proof, int heldFd, const std::string* renameTo,
                              const JournalEntry& atTo, const std::function<bool()>& claimedLive);

// Why a removal or a rename of a dead run's file did not happen, as the
// line of a journal that stays says it ("" where nothing is to be said).
// `done`: what was not done to it ("removed", "given its name").
std::string whyNot(const std::string& what, const RemovalOutcome& out,
                   const std::function<std::string(const std::string&)>& shown, std::string_view done = "removed");

// ---- A folder's clean-up as it reads the folder (services/sweep.cpp) ----

// A journal of the folder as a clean-up reads it.
struct JournalSeen {
    std::string name;
    // Held and locked while the clean-up acts on it: a dead one with a
    // rename set from its read to its removal (its set is decided before
    // any file of the folder goes); any other dead one let go once read and
    // locked again for its removal, so that a clean-up of many dead runs
    // holds few descriptors.
    OwnedFd fd;
    struct stat sb {};
    JournalEntry id;            // from its descriptor
    std::map<std::string, JournalEntry> listed;
    std::vector<RenameSet> sets;
    std::string stays;          // why it stays ("": it goes with its last file)
    bool readAtEnd = false;     // its set is named or left: read again at the run's end (NamedSet)
};

// A journal another run holds, as a clean-up last read it: what it lists,
// how far it was read (to the end of its last whole line), and its size
// and time of change then (a journal only grows: a line more changes its
// size, and is read on from there).
struct LiveJournal {
    std::string name;
    Identity id;
    long long read = 0;
    long long size = 0;
    struct timespec changed {};
    std::map<std::string, JournalEntry> listed;
};

// What a folder holds for its clean-up, read once.
struct FolderSeen {
    int dirFd = -1;
    std::string folder;                   // as the run names it ("." for its own)
    std::string shownDir;                 // "" for the run's own folder
    Identity dirId;
    std::vector<JournalSeen> handled;     // dead journals of this user that prove themselves, not read before
    std::vector<JournalSeen> unproven;    // dead ones whose own line does not prove them: only named
    std::vector<std::string> liveNames;   // journals others held at the read: read again once the dead ones are handled
    std::map<std::string, Identity> notLive;  // journals read that no other run held: this run's own and dead ones
    std::vector<std::pair<std::string, JournalEntry>> asides;  // the aside names the handled journals list
    // What the other live runs' journals list (liveClaim), read at the
    // first removal and then only where it may have changed.
    std::vector<LiveJournal> live;
    bool liveRead = false;
    std::set<std::string> accounted;      // listed by a journal, live or dead
    std::set<std::string> keep;           // files of a set that stays: no removal
    std::vector<std::string> lookingLeft; // names of a form a run gives its unfinished files
    std::vector<std::string> alsoSweep;   // other folders of a set finished here: swept too
    bool unprovable = false;              // a listed file or a journal without a time of making was found
    [[nodiscard]] std::string shown(const std::string& name) const
    {
        return folder == "." ? name : (std::filesystem::path(folder) / name).string();
    }
    // The journals this clean-up holds now: none of them is another live run's.
    [[nodiscard]] std::set<Identity> heldKeys() const
    {
        std::set<Identity> keys;
        for (const JournalSeen& js : handled)
            if (js.fd.get() >= 0) keys.insert({js.sb.st_dev, js.sb.st_ino});
        return keys;
    }
};

// ---- A dead run's rename sets (services/renameset.cpp) ----

// A journal's rename sets, from its text (beginRenameSet writes them): each
// one whole, up to its "*" line; a set cut short is none.
std::vector<RenameSet> readRenameSets(std::string_view text);

// Every aside name a journal's text lists, with every identity it was
// listed with (the earlier ones too, which readJournal passes over).
std::vector<std::pair<std::string, JournalEntry>> asideLines(std::string_view text);

// The names, each quoted, in a list ("'a', 'b'").
std::string quotedList(const std::vector<std::string>& names);

// Step 2 for one dead journal's sets: each set begun, with a rename made
// in any folder of it, is finished or its mixture named; one none of
// whose names changed never began, and its new files go in every folder
// it reached; a set whose other folders cannot be read keeps its files
// here.  What stays is marked in the folder (`keep`) and on the journal
// (`stays`, `readAtEnd`); a journal whose set is over in its folder goes,
// whatever another folder holds.
void settleRenameSets(FolderSeen& seen, JournalSeen& js);

// The run's end, before its own journals go: each dead journal whose set
// it named or left (NamedSet) removed, with the new files it lists still,
// once what it says of its folder is no longer true.
void settleNamedSets();

}  // namespace services::leftovers_detail
