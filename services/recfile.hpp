// The record-file layer: what the system's numbered units need of a file, on
// POSIX files.  One RecordFile is one open file; the unit table owns it.
//
//   - sequential unformatted: records framed by a 4-byte little-endian length
//     before and after the body;
//   - sequential formatted: text lines ended by LF (one trailing CR is
//     stripped on reading, so files written under Windows read the same);
//   - direct access: fixed-length records of recl bytes, numbered from 1;
//   - stream: plain bytes at a byte position (0 is the first byte).
//
// Sequential files follow the usual record semantics: a write (record or
// line) made anywhere but at the end of the file first cuts the file off at
// the current position, so after a rewind or a backspace the records after
// the one written are gone.
//
// I/O goes through one read buffer and one write buffer over a file
// descriptor; skipping or backspacing a record moves the position by the
// lengths in its frame and never transfers its body.  The body of a lone
// large record goes straight between the caller's memory and the file,
// framing included, in one system call; small records, and large ones read
// one after another, go through the buffers.  Every length read from
// a file is checked against the bytes the file really holds before anything
// is allocated, so a damaged frame gives kBadRecordFrame, never a huge
// allocation.
//
// Every operation reports through IoStatus: code 0 success, kEndOfFile at
// the end of the file, one of the codes below for the layer's own
// conditions, otherwise the errno of the failing system call.  The message is
// the text to show a person; each failure also leaves it in
// zvbas1().iomsgstring, the run time's text of the last failed file
// operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct IoStatus {
    int code = 0;
    std::string message;
    [[nodiscard]] bool ok() const { return code == 0; }
    [[nodiscard]] bool endOfFile() const;
    void clear()
    {
        code = 0;
        message.clear();
    }
};

inline constexpr int kEndOfFile = -1;
// A formatted operation on an unformatted file or the reverse, or an
// operation that the file's access does not have.
inline constexpr int kWrongForm = 5001;
// A record frame on the file is damaged (a length that is negative, larger
// than the bytes left, or that disagrees with the length after the body).
inline constexpr int kBadRecordFrame = 5002;
// A record longer than the file's record length (direct access), or longer
// than a 4-byte length can describe.
inline constexpr int kRecordTooLong = 5003;
// A direct-access record number below 1 or beyond any possible offset.
inline constexpr int kBadRecordNumber = 5004;
// An open whose settings contradict each other (direct access without a
// record length, a read-only file that must be created ...).
inline constexpr int kBadOpenRequest = 5005;
// The unit already has a file connected.
inline constexpr int kUnitBusy = 5006;
// The file is already open on another unit.
inline constexpr int kFileOnOtherUnit = 5007;
// No file is connected to the unit, or the unit is outside 51..290.
inline constexpr int kNotConnected = 5009;
// Reading more than the record holds.
inline constexpr int kShortRecord = 5016;
// A close that deletes found that the file's name now leads to another
// file than the one opened; nothing was deleted.
inline constexpr int kNameMoved = 5010;
// An open of a name where the run made a file found another file there
// (one renamed over it, or put there after the run's was removed): it is
// neither read nor written, and left as it is.
inline constexpr int kNotTheRunsFile = 5011;
// A file at a name the run makes in place that belongs to another user (or
// that another user's run's journal lists): the run deletes no file of
// another user's, and leaves it as it is.
inline constexpr int kAnotherUsersFile = 5012;

enum class FileAccess { Sequential, Direct, Stream };
enum class FileForm { Formatted, Unformatted };
// Old: must exist.  New: must not exist (created exclusively).  Replace:
// created, or cut to length 0 when it exists.  Scratch: a fresh file with a
// name of its own, created exclusively in the directory `path` (the TMPDIR
// directory, else /tmp, when path is empty) and deleted when closed.
// Staged (through openUnit only): a new result file, written under a
// temporary name beside `path` and renamed over it when complete
// (services/stagedfiles.hpp).
enum class FileStatus { Old, New, Replace, Scratch, Staged };
enum class FileAction { Read, Write, ReadWrite };

struct OpenRequest {
    std::string path;
    FileAccess access = FileAccess::Sequential;
    FileForm form = FileForm::Unformatted;
    FileStatus status = FileStatus::Old;
    FileAction action = FileAction::ReadWrite;
    std::int64_t recl = 0;          // direct access: record length in bytes
    bool append = false;            // position at the end after opening
    // Made to be kept in place whatever ends the run (a named log, the
    // files of the basic options): never one of the run's work files, so
    // neither a signal nor a later run's clean-up removes it.
    bool keptInPlace = false;
};

class RecordFile {
public:
    // The file is a leaf of the folder its name's text leads to, held
    // (services/runfolder.hpp): made, opened and deleted through that
    // folder's descriptor.  A name where the run made a file opens only
    // while that file is still there (its identity the one the run made it
    // with): another file there gives kNotTheRunsFile and is left as it is.
    static std::unique_ptr<RecordFile> open(const OpenRequest& request, IoStatus& st);
    // Flushes and closes a file still open; a scratch file is deleted.
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The name the file was opened by (for a scratch file, the name made).
    const std::string& path() const;
    // The descriptor the file is open on (-1 once closed): its identity is
    // the one the run claims the file by.
    [[nodiscard]] int descriptor() const;
    FileAccess access() const;
    FileForm form() const;
    FileAction action() const;
    std::int64_t recl() const;
    [[nodiscard]] bool isScratch() const;
    [[nodiscard]] bool isOpen() const;
    // Whether the last write handed to the system failed.  A read first
    // hands over the writes still buffered, so a full disk can surface in
    // a read: its report must say write.
    [[nodiscard]] bool writeFailed() const;
    // Byte position of the next transfer, and the file's length in bytes
    // (writes still in the buffer included).
    std::int64_t position() const;
    std::int64_t size() const;

    // Sequential unformatted.
    [[nodiscard]] bool writeRecord(std::span<const std::byte> body, IoStatus& st);
    // One record whose body is front followed by rest (a record's fields
    // and its values, without gathering them first).
    [[nodiscard]] bool writeRecord(std::span<const std::byte> front, std::span<const std::byte> rest, IoStatus& st);
    // Records one after another, each body its front followed by its rest,
    // written from where the pieces lie: many large records (an array's
    // value records in the caller's memory) go to the file in one call,
    // with no copy through the write buffer.
    struct RecordPieces {
        std::span<const std::byte> front;
        std::span<const std::byte> rest;
    };
    [[nodiscard]] bool writeRecords(std::span<const RecordPieces> records, IoStatus& st);
    // Reads a whole record.
    [[nodiscard]] bool readRecord(std::vector<std::byte>& body, IoStatus& st);
    // Records one after another whose bodies the caller foresees: each
    // body is expect.size() bytes that must be those of expect, then
    // rest.size() bytes that go to rest.  They are read in as few calls as
    // the system allows, the rests straight to their places, and the
    // leading ones whose frames and first bytes are as foreseen are kept
    // (kept of them, a multiple of group: records foreseen in groups are
    // kept whole groups at a time): the position moves past them.  The rests of the
    // records not kept may hold bytes of the file.  Nothing is kept, and
    // nothing reported, when the bytes cannot be read so (a failing read,
    // too little memory, a probed file): the caller reads them one by one.
    struct Foreseen {
        std::span<const std::byte> expect;
        std::span<std::byte> rest;
    };
    [[nodiscard]] bool readForeseen(std::span<const Foreseen> records, std::size_t group, std::size_t& kept, IoStatus& st);
    // Reads the first dest.size() bytes of the next record and skips the
    // rest.  A record shorter than dest gives kShortRecord: its bytes fill the
    // front of dest and the file is positioned after it.
    [[nodiscard]] bool readRecordPrefix(std::span<std::byte> dest, IoStatus& st);
    // Reads the next record into front and then rest when its body is
    // exactly as long as the two together (matched true).  A record of
    // another length is left unread, the position unchanged (matched false),
    // for the caller to read it another way.  On a damaged frame the pieces
    // may hold bytes of the record.
    [[nodiscard]] bool readRecordExact(std::span<std::byte> front, std::span<std::byte> rest, bool& matched, IoStatus& st);
    // The same, with rest copied from the read buffer, when the record is
    // read through it, by copy (which may look at the bytes on the way:
    // a check of the values while they are in the cache), given context;
    // a record read straight to its place does not call it.
    using CopyOut = void (*)(std::byte* to, const std::byte* from, std::size_t n, void* context);
    [[nodiscard]] bool readRecordExact(std::span<std::byte> front, std::span<std::byte> rest, bool& matched, IoStatus& st,
                                       CopyOut copy, void* context);
    // The length of the next record and its first dest.size() bytes (fewer
    // when it is shorter), without moving.  Unlike the reads, it does not
    // check the length after the body.
    [[nodiscard]] bool peekRecordHead(std::span<std::byte> dest, std::int64_t& length, IoStatus& st);
    // Length in bytes of the next record, without moving.
    [[nodiscard]] bool peekRecordLength(std::int64_t& length, IoStatus& st);
    // Steps over the next record by seeking.
    [[nodiscard]] bool skipRecord(IoStatus& st);
    // Steps back over the record before the position (sequential formatted
    // too: the line before); at the start of the file it does nothing.
    [[nodiscard]] bool backspace(IoStatus& st);

    // Sequential formatted.
    [[nodiscard]] bool writeLine(std::string_view line, IoStatus& st);
    // The next line without its LF and one trailing CR; the last line of a
    // file need not end with LF.
    [[nodiscard]] bool readLine(std::string& line, IoStatus& st);

    // Direct access (record numbers from 1).  A body shorter than recl is
    // padded (zero bytes unformatted, blanks formatted); reading a record
    // that lies beyond the end of the file gives kEndOfFile.
    [[nodiscard]] bool writeDirect(std::int64_t record, std::span<const std::byte> body, IoStatus& st);
    [[nodiscard]] bool readDirect(std::int64_t record, std::span<std::byte> body, IoStatus& st);

    // Stream access at a byte position; both leave the position after the
    // bytes transferred.  A read returns the bytes there are (got): got 0 for
    // a non-empty request is kEndOfFile.
    [[nodiscard]] bool writeBytes(std::int64_t position, std::span<const std::byte> bytes, IoStatus& st);
    [[nodiscard]] bool readBytes(std::int64_t position, std::span<std::byte> bytes, std::size_t& got, IoStatus& st);
    // The same at the current position.
    [[nodiscard]] bool writeStream(std::span<const std::byte> bytes, IoStatus& st);
    [[nodiscard]] bool readStream(std::span<std::byte> bytes, std::size_t& got, IoStatus& st);

    // Positioning (any access).
    [[nodiscard]] bool rewind(IoStatus& st);
    // Sequential: moves to a byte position within the file, which must be
    // one where a record starts (a position() seen before).
    [[nodiscard]] bool seek(std::int64_t position, IoStatus& st);
    // Names the present contents of the file: it changes when the file is
    // opened and whenever bytes it already holds change (a write before its
    // end, a cut); writing on at the end keeps it.  No two files or states
    // share a value within a run.
    std::uint64_t contentStamp() const;
    // Truncates the file at the current position (ENDFILE).
    [[nodiscard]] bool endfile(IoStatus& st);
    // Hands the buffered writes to the system.
    [[nodiscard]] bool flush(IoStatus& st);
    // Flushes and hands the file's bytes to the disk (fsync).
    [[nodiscard]] bool sync(IoStatus& st);
    // Closes; with keep false (and always for a scratch file) the file is
    // deleted.  When the buffered writes cannot be written the file stays
    // open, so that the close can be tried again.  The delete is proven:
    // while the descriptor is still open the file is moved aside to a name
    // of the run's own in its folder held, found there to be the file open
    // on it, and unlinked; anything else at the name stays (kNameMoved).
    [[nodiscard]] bool close(bool keep, IoStatus& st);
    // Whether the last close that deleted left the file at its name (the
    // system refused the removal): it is still the run's, and stays listed.
    [[nodiscard]] bool deleteFailed() const;
    // Whether the last close that deleted found another file at the name
    // (one put there since the run made its own, which is gone from the
    // name): that file is left as it is, and the close succeeds.
    [[nodiscard]] bool otherFileAtName() const;
    // The system's error where the last close that deleted could not tell
    // whether the file at the name is still this one (its descriptor, or
    // what is at the name, could not be read; or the run had found so
    // before): it is left as it is, and the close succeeds.  0 otherwise.
    [[nodiscard]] int cannotTellAtDelete() const;
    // The line of such a file: left under its name, or, where it could not
    // go back to it, under the aside name it was moved to.
    [[nodiscard]] std::string cannotTellLine() const;

private:
    struct Impl;
    friend int unitOfOpenFile(const std::string& path);
    explicit RecordFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Inquire by name: whether a file of that name exists, and the unit that
// has it open (0 when none).  Two names of the same file (a relative and an
// absolute one, or a link) count as one file.  Each name is read through
// its folder held (services/runfolder.hpp): the folder the run first
// reached, never another put at its name since.
[[nodiscard]] bool fileExists(const std::string& path);
int unitOfOpenFile(const std::string& path);
// A file another process of the run made for it under the name (a
// servant's version of the data in its master's folder, once handed
// over): the file there now, read through the folder held, is the one the
// name opens from now on, as if the run had made it (none is checked where
// no regular file is there).
void adoptRunFile(const std::string& path);

// Inquire by unit and the connection of files to units (units 51 to 290 of
// the unit table).
//
// The file connected to the unit, or nullptr (none, or no such unit).
RecordFile* unitFile(int unit);
// Opens a file and connects it to the unit.  The unit must have no file
// connected (kUnitBusy), and the file must not be open on another unit
// (kFileOnOtherUnit), since two connections would buffer the same bytes
// twice.
[[nodiscard]] bool openUnit(int unit, const OpenRequest& request, IoStatus& st);
// Closes the unit's file (keep or delete) and disconnects it.  A file to
// delete that another has replaced at its name is gone from there: the
// other stays, named by otherFileAtNameLine, and the close succeeds.
[[nodiscard]] bool closeUnit(int unit, bool keep, IoStatus& st);
// The line for another file at the name where the run made one: "(The file
// '...' is not the one this run made there: another has taken its name,
// and it is left as it is.)".
[[nodiscard]] std::string otherFileAtNameLine(const std::string& path);
// The run is about to make a file of the name: what dead runs left in its
// folder goes first (once a folder a run, and only what their journals
// prove theirs), so that no earlier run's leftover is taken for a file
// this run makes.  Every open that creates a file calls it before it
// looks at the name; openUnit does for every file it creates.
void sweepFolderBeforeMaking(const std::string& path);
// The name and access ("SEQUENTIAL", "DIRECT", "STREAM") of the file on the
// unit; false, with name blank and access "UNDEFINED", when none.
[[nodiscard]] bool inquireUnit(int unit, std::string& name, std::string& access);

// Status code and message for an errno value.
IoStatus ioStatusFromErrno(int err);
// Status for one of the layer's own codes (kEndOfFile, kShortRecord ...),
// with the detail appended to its standard text.
IoStatus ioStatusOf(int code, std::string_view detail = {});

}  // namespace services
