// The record-file layer: what the system's numbered units need of a file, on
// POSIX files.  One RecordFile is one open file; the unit table owns it.
//
//   - sequential unformatted: records framed by a 4-byte little-endian length
//     before and after the body;
//   - sequential formatted: text lines ended by LF (one trailing CR is
//     stripped on reading, so files written under Windows read the same);
//   - direct access: fixed-length records of recl bytes, numbered from 1;
//   - stream: plain bytes at a byte position.
//
// Every operation reports through IoStatus: code 0 success, kEndOfFile at
// end of file, kShortRecord when a read asks for more than the record holds,
// otherwise the errno of the failing call (message: strerror text).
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
    bool ok() const { return code == 0; }
    bool endOfFile() const;
};

inline constexpr int kEndOfFile = -1;
// Reading more than the record holds (the Fortran run time's "input record
// too short" status).
inline constexpr int kShortRecord = 5001;
// A record frame on the file is damaged (lengths disagree, file cut short).
inline constexpr int kBadRecordFrame = 5002;

enum class FileAccess { Sequential, Direct, Stream };
enum class FileForm { Formatted, Unformatted };
enum class FileStatus { Old, New, Replace, Scratch };
enum class FileAction { Read, Write, ReadWrite };

struct OpenSpec {
    std::string path;
    FileAccess access = FileAccess::Sequential;
    FileForm form = FileForm::Unformatted;
    FileStatus status = FileStatus::Old;
    FileAction action = FileAction::ReadWrite;
    std::int64_t recl = 0;          // direct access: record length in bytes
    bool append = false;            // position at the end after opening
};

class RecordFile {
public:
    static std::unique_ptr<RecordFile> open(const OpenSpec& spec, IoStatus& st);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    const std::string& path() const;
    FileAccess access() const;
    FileForm form() const;

    // Sequential unformatted.
    bool writeRecord(std::span<const std::byte> body, IoStatus& st);
    // Reads a whole record.
    bool readRecord(std::vector<std::byte>& body, IoStatus& st);
    // Reads the first dest.size() bytes of the next record and skips the
    // rest; a record shorter than dest gives kShortRecord.
    bool readRecordPrefix(std::span<std::byte> dest, IoStatus& st);
    // Length in bytes of the next record, without moving.
    bool peekRecordLength(std::int64_t& length, IoStatus& st);
    // Steps over the next record by seeking.
    bool skipRecord(IoStatus& st);
    bool backspace(IoStatus& st);

    // Sequential formatted.
    bool writeLine(std::string_view line, IoStatus& st);
    bool readLine(std::string& line, IoStatus& st);

    // Direct access (record numbers from 1).
    bool writeDirect(std::int64_t record, std::span<const std::byte> body, IoStatus& st);
    bool readDirect(std::int64_t record, std::span<std::byte> body, IoStatus& st);

    // Stream access.
    bool writeBytes(std::int64_t position, std::span<const std::byte> bytes, IoStatus& st);
    bool readBytes(std::int64_t position, std::span<std::byte> bytes, std::size_t& got, IoStatus& st);

    // Positioning (any access).
    bool rewind(IoStatus& st);
    // Truncates the file at the current position (ENDFILE).
    bool endfile(IoStatus& st);
    bool flush(IoStatus& st);
    // Closes; with keep false the file is deleted.
    bool close(bool keep, IoStatus& st);

private:
    struct Impl;
    explicit RecordFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Inquire by name: whether a file exists, and whether one of the open units
// has it open (its unit, else 0).
bool fileExists(const std::string& path);
int unitOfOpenFile(const std::string& path);

// Status code and message for an errno value.
IoStatus ioStatusFromErrno(int err);

}  // namespace services
