#include "services/recfile.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <sys/types.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "services/fsys.hpp"
#include "services/iofault.hpp"
#include "services/leftovers.hpp"
#include "services/linewriter.hpp"
#include "services/recordprobe.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"

namespace services {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Writes gather in a larger buffer: the file system takes a few large writes
// much faster than one write a record, even when each record is large and
// has to be copied into the buffer first (measured: records of 32 KB
// written one call each took 1.5 to 2 times as long as the same bytes
// through a buffer of 256 KB, which matched a single write of them all).
constexpr std::size_t kWriteBufferSize = 256 * 1024;
// A read that jumps away from the buffered bytes (the frame at the far end of
// a skipped record, a backspace) loads only this much: enough for the frame
// and the records that follow it, without dragging in a whole buffer that a
// walk over large records would throw away at once.
constexpr std::size_t kProbeSize = 1024;
// What a large record's read takes of the bytes after it: the frames of
// the small records that usually follow (an index record, the head of the
// next value record).  More would be read twice when the next record is
// large again and goes straight to its place; a walk that goes on over
// large records reads on in larger pieces (kStreamBuffer).
constexpr std::size_t kReadAhead = 1024;
// Records whose frame is larger than this are read from the file straight
// into the caller's memory in one system call, framing included, without
// passing through the read buffer, unless they come one after another (see
// kStreamBuffer).  Smaller ones go through the buffer, and
// a small frame that does not lie wholly in it reloads the buffer from the
// frame's start (a whole buffer when reading on, a probe after a jump), so
// that a walk over small records reads each byte of the file once and a
// small array found by its header costs no more than its bytes.  On
// writing, only records too large for the write buffer, and records
// written together (writeRecords), go straight to the file.
constexpr std::size_t kLargeFrame = 16 * 1024;
// A walk that reads the bodies of large records one after another, with
// at most a few small records between them (the value records of a large
// array and their index records), reads them through the buffer in pieces
// that grow to this size: one system call for many records, each record's
// bytes then copied from where the buffer holds them while they are still
// in the processor's cache.  Read one call a record, each call's fixed
// cost weighs as much as a third of the copy; a piece of this size stays
// in the cache between the system's copy and ours.  The first large
// record of a walk is read straight to its place (a lone record read by
// its header), and each piece at most doubles what the walk has read so
// far, so a walk that stops early has read little it does not use.
constexpr std::size_t kStreamBuffer = 512 * 1024;
// Bytes of small records between two large ones of the same walk.
constexpr std::int64_t kStreamGap = 4096;
constexpr std::int64_t kMaxRecordLength = std::numeric_limits<std::int32_t>::max();

// Every open and every change of bytes a file already holds takes the next
// value, so a stamp names one state of one file's contents for as long as
// the process runs.
std::uint64_t lastStamp = 0;
std::uint64_t nextStamp() { return ++lastStamp; }

std::string ownText(int code)
{
    switch (code) {
    case kEndOfFile: return "End of file";
    case kWrongForm: return "Operation does not match the form or access of the file";
    case kBadRecordFrame: return "Damaged record: its length fields are wrong or the file is cut short";
    case kRecordTooLong: return "Record longer than the file's record length";
    case kBadRecordNumber: return "Record number out of range";
    case kBadOpenRequest: return "Conflicting settings in the open";
    case kUnitBusy: return "A file is already connected to this unit";
    case kFileOnOtherUnit: return "File is already open on another unit";
    case kNotConnected: return "No file connected to unit";
    case kShortRecord: return "Attempted to read more data than exists in a record";
    case kNameMoved: return "The file's name now leads to another file: not deleted";
    case kNotTheRunsFile: return "The file at this name is not the one this run made there: it is left as it is";
    case kAnotherUsersFile: return "Another user's file: this run does not delete it";
    default: return "Input/output error " + std::to_string(code);
    }
}

// Set while a file is closed by its destructor, which may run while the
// run-wide blocks themselves are being destroyed at the end of the process.
bool quietFailures = false;

// Keeps the run time's text of the last failed operation where the error
// reports look for it.
void noteFailure(const IoStatus& st)
{
    if (!quietFailures) assign(zvbas1().iomsgstring, st.message);
}

[[nodiscard]] bool fail(IoStatus& st, IoStatus failure)
{
    st = std::move(failure);
    noteFailure(st);
    return false;
}

[[nodiscard]] bool failErrno(IoStatus& st, int err) { return fail(st, ioStatusFromErrno(err)); }
[[nodiscard]] bool failCode(IoStatus& st, int code, std::string_view detail = {}) { return fail(st, ioStatusOf(code, detail)); }

// Gives a buffer its full capacity once; false when memory cannot be had
// (the caller then goes without the buffer).
[[nodiscard]] bool reserveBuffer(std::vector<std::byte>& buf)
{
    if (buf.capacity() >= kWriteBufferSize) return true;
    try {
        buf.reserve(kWriteBufferSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

[[nodiscard]] bool succeed(IoStatus& st)
{
    st.clear();
    return true;
}

void putLength(std::byte* out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) out[k] = static_cast<std::byte>((u >> (8 * k)) & 0xFFu);
}

std::int32_t getLength(const std::byte* in)
{
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(in[k]) << (8 * k);
    return static_cast<std::int32_t>(u);
}

std::string atOffset(std::int64_t off) { return "at byte " + std::to_string(off); }

}  // namespace

bool IoStatus::endOfFile() const { return code == kEndOfFile; }

IoStatus ioStatusFromErrno(int err)
{
    IoStatus st;
    st.code = err == 0 ? EIO : err;
    st.message = std::generic_category().message(st.code);
    return st;
}

IoStatus ioStatusOf(int code, std::string_view detail)
{
    IoStatus st;
    st.code = code;
    st.message = ownText(code);
    if (!detail.empty()) {
        st.message += " (";
        st.message += detail;
        st.message += ")";
    }
    return st;
}

namespace {

// The files the run has made, by the key of their names (the folder held
// and the leaf), with the identity of the descriptor each was made
// through: a name where the run made a file opens only that file.  A file
// the run removes leaves the list; one it made again under the name takes
// the new identity.
std::unordered_map<std::string, FileId>& madeFiles()
{
    static std::unordered_map<std::string, FileId> made;
    return made;
}
const bool kMadeFilesReset = registerReset([] { madeFiles().clear(); });

// The identity of the file open on `fd`, with its type and size.
[[nodiscard]] bool readOpened(int fd, struct statx& sx)
{
    return statxOf(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_BTIME, sx) == 0;
}

// A file open on a descriptor, for the check of a removal: the descriptor
// and the identity the file was opened with.
struct HeldFile {
    int fd = -1;
    FileId id;
};

// Whether what was moved aside is the file open on the descriptor: the
// leaf has the identity the file was opened with, and the descriptor still
// shows that file.  An inode held open is never another file's, but on a
// network file system whose connection has dropped (EIO, ENOTCONN,
// ESTALE) the descriptor cannot be read, and a file made at the name on
// the server meanwhile may show the same inode number: nothing is told
// then.
AsideFound isHeldFile(int dirFd, const std::string& aside, const void* context, int& why)
{
    const auto& held = *static_cast<const HeldFile*>(context);
    FileId now;
    if (!leafIdentity(dirFd, aside, now)) {
        if (errno == ENOENT) return AsideFound::another;
        why = errno;
        return AsideFound::cannotTell;
    }
    struct stat sb {};
    if (::fstat(held.fd, &sb) != 0) {
        why = errno;
        return AsideFound::cannotTell;
    }
    const unsigned long long dev = (static_cast<unsigned long long>(major(sb.st_dev)) << 32) | minor(sb.st_dev);
    return now == held.id && sb.st_ino == held.id.ino && dev == held.id.dev ? AsideFound::theFile
                                                                            : AsideFound::another;
}

// The name a scratch file takes in its folder: the process's and a count,
// tried until one is free (the creation is exclusive).
std::string scratchLeaf()
{
    static unsigned long long counter = 0;
    return "zvscr" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

struct RecordFile::Impl {
    int fd = -1;
    std::string path;
    std::string key;   // the folder held and the leaf: two spellings of one file meet
    const RunFolder* folder = nullptr;   // the folder held the file is a leaf of
    std::string leaf;
    FileId id;         // the identity of the descriptor
    bool deleteFailed = false;
    bool otherAtName = false;
    // The last close that deleted could not tell whether the file at the
    // name is this one (the system's error): left, under its name or, where
    // it could not go back, under `untoldAt` (the move back's error in
    // `untoldBack`).
    int untold = 0;
    std::string untoldAt;
    int untoldBack = 0;
    FileAccess access = FileAccess::Sequential;
    FileForm form = FileForm::Unformatted;
    FileAction action = FileAction::ReadWrite;
    bool scratch = false;
    std::int64_t recl = 0;
    std::uint64_t stamp = nextStamp();
    // The last write the system was given failed (and may have failed
    // inside a read, which first hands the pending writes over).
    bool writeFailed = false;
    // Something was written through this open (the fault seam's close
    // fault picks such closes only).
    bool written = false;

    std::int64_t pos = 0;
    std::int64_t size = 0;

    // Read buffer: bytes [rstart, rstart + rlen) of the file.
    std::vector<std::byte> rbuf;
    std::int64_t rstart = 0;
    std::size_t rlen = 0;
    // Write buffer: bytes waiting to go to [wstart, wstart + wbuf.size()).
    std::vector<std::byte> wbuf;
    std::int64_t wstart = 0;
    // Where the last large record whose body was read ends (-1: none), and
    // the size of the last piece of such a walk loaded into the buffer.
    std::int64_t largeEnd = -1;
    std::size_t streamPiece = 0;

    [[nodiscard]] bool canRead() const { return action != FileAction::Write; }
    [[nodiscard]] bool canWrite() const { return action != FileAction::Read; }

    [[nodiscard]] bool checkOpen(IoStatus& st)
    {
        if (fd < 0) return failErrno(st, EBADF);
        return true;
    }

    [[nodiscard]] bool pwriteAll(std::int64_t off, const std::byte* data, std::size_t n, IoStatus& st)
    {
        while (n > 0) {
            if (const int fault = ioFault(IoOp::Write, path); fault != 0) {
                writeFailed = true;
                return failErrno(st, fault);
            }
            const ssize_t w = ::pwrite(fd, data, n, static_cast<off_t>(off));
            if (w < 0) {
                if (errno == EINTR) continue;
                writeFailed = true;
                return failErrno(st, errno);
            }
            if (w == 0) {
                writeFailed = true;
                return failErrno(st, EIO);
            }
            data += w;
            n -= static_cast<std::size_t>(w);
            off += w;
        }
        writeFailed = false;
        return true;
    }

    // Writes the pieces one after another from off on, in as few calls as
    // the system allows.  The pieces are consumed.
    [[nodiscard]] bool pwritevAll(std::int64_t off, std::span<iovec> pieces, IoStatus& st)
    {
        written = true;
        std::size_t first = 0;
        while (first < pieces.size()) {
            if (pieces[first].iov_len == 0) {
                ++first;
                continue;
            }
            const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
            if (const int fault = ioFault(IoOp::Write, path); fault != 0) {
                writeFailed = true;
                return failErrno(st, fault);
            }
            const ssize_t w = ::pwritev(fd, pieces.data() + first, count, static_cast<off_t>(off));
            if (w < 0) {
                if (errno == EINTR) continue;
                writeFailed = true;
                return failErrno(st, errno);
            }
            if (w == 0) {
                writeFailed = true;
                return failErrno(st, EIO);
            }
            off += w;
            auto left = static_cast<std::size_t>(w);
            while (left > 0 && first < pieces.size()) {
                const std::size_t take = std::min(left, pieces[first].iov_len);
                pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + take;
                pieces[first].iov_len -= take;
                left -= take;
                if (pieces[first].iov_len == 0) ++first;
            }
        }
        return true;
    }

    // Reads the pieces one after another from off on; got is the number of
    // bytes the file held for them.  The pieces are consumed.
    [[nodiscard]] bool preadvSome(std::int64_t off, std::span<iovec> pieces, std::size_t& got, IoStatus& st)
    {
        got = 0;
        std::size_t first = 0;
        while (first < pieces.size()) {
            if (pieces[first].iov_len == 0) {
                ++first;
                continue;
            }
            const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
            const ssize_t r = ::preadv(fd, pieces.data() + first, count, static_cast<off_t>(off));
            if (r < 0) {
                if (errno == EINTR) continue;
                return failErrno(st, errno);
            }
            if (r == 0) break;
            off += r;
            got += static_cast<std::size_t>(r);
            auto left = static_cast<std::size_t>(r);
            while (left > 0 && first < pieces.size()) {
                const std::size_t take = std::min(left, pieces[first].iov_len);
                pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + take;
                pieces[first].iov_len -= take;
                left -= take;
                if (pieces[first].iov_len == 0) ++first;
            }
        }
        return true;
    }

    // Reads up to n bytes at off; got is what the file held.
    [[nodiscard]] bool preadSome(std::int64_t off, std::byte* data, std::size_t n, std::size_t& got, IoStatus& st)
    {
        got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd, data + got, n - got, static_cast<off_t>(off) + static_cast<off_t>(got));
            if (r < 0) {
                if (errno == EINTR) continue;
                return failErrno(st, errno);
            }
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }

    [[nodiscard]] bool flushWrites(IoStatus& st)
    {
        if (wbuf.empty()) return true;
        if (!pwriteAll(wstart, wbuf.data(), wbuf.size(), st)) return false;
        wbuf.clear();
        return true;
    }

    void dropReadBufferOver(std::int64_t off, std::size_t n)
    {
        if (rlen == 0) return;
        const std::int64_t end = off + static_cast<std::int64_t>(n);
        if (off < rstart + static_cast<std::int64_t>(rlen) && end > rstart) rlen = 0;
    }

    [[nodiscard]] bool writeAt(std::int64_t off, const std::byte* data, std::size_t n, IoStatus& st)
    {
        if (n == 0) return true;
        written = true;
        if (off < size) stamp = nextStamp();
        dropReadBufferOver(off, n);
        const bool contiguous = !wbuf.empty() && off == wstart + static_cast<std::int64_t>(wbuf.size());
        if (contiguous && wbuf.size() + n <= kWriteBufferSize) {
            wbuf.insert(wbuf.end(), data, data + n);   // within the reserved buffer
        } else {
            if (!flushWrites(st)) return false;
            if (n >= kWriteBufferSize || !reserveBuffer(wbuf)) {
                if (!pwriteAll(off, data, n, st)) return false;
            } else {
                wstart = off;
                wbuf.assign(data, data + n);
            }
        }
        size = std::max(size, off + static_cast<std::int64_t>(n));
        return true;
    }

    // Pending writes that overlap [off, off + n) must reach the file before
    // it is read there.
    [[nodiscard]] bool flushIfOverlapping(std::int64_t off, std::size_t n, IoStatus& st)
    {
        if (wbuf.empty()) return true;
        const std::int64_t wend = wstart + static_cast<std::int64_t>(wbuf.size());
        if (off < wend && off + static_cast<std::int64_t>(n) > wstart) return flushWrites(st);
        return true;
    }

    // Loads the read buffer from off on (a whole buffer when reading on from
    // the buffered bytes, a probe after a jump); false on a failing read.
    [[nodiscard]] bool fillAt(std::int64_t off, std::size_t need, IoStatus& st)
    {
        const bool readingOn = rlen > 0 && off >= rstart && off <= rstart + static_cast<std::int64_t>(rlen);
        const std::size_t amount = readingOn ? kBufferSize : std::max(kProbeSize, need);
        if (!flushIfOverlapping(off, amount, st)) return false;
        if (rbuf.size() < kBufferSize) {
            try {
                rbuf.resize(kBufferSize);
            } catch (const std::bad_alloc&) {
                return failErrno(st, ENOMEM);
            }
        }
        rlen = 0;
        rstart = off;
        std::size_t got = 0;
        if (!preadSome(off, rbuf.data(), amount, got, st)) return false;
        rlen = got;
        return true;
    }

    [[nodiscard]] bool inReadBuffer(std::int64_t off, std::size_t n) const
    {
        return off >= rstart && off + static_cast<std::int64_t>(n) <= rstart + static_cast<std::int64_t>(rlen);
    }

    // Reads exactly n bytes at off, which the caller has checked lie within
    // the file's size; a file that has shrunk under us gives a frame error.
    [[nodiscard]] bool readAt(std::int64_t off, std::byte* dest, std::size_t n, IoStatus& st)
    {
        if (n == 0) return true;
        if (!canRead()) return failErrno(st, EBADF);
        if (!inReadBuffer(off, n)) {
            if (n >= kBufferSize / 2) {
                if (!flushIfOverlapping(off, n, st)) return false;
                std::size_t got = 0;
                if (!preadSome(off, dest, n, got, st)) return false;
                if (got < n) return failCode(st, kBadRecordFrame, atOffset(off + static_cast<std::int64_t>(got)));
                return true;
            }
            if (!fillAt(off, n, st)) return false;
            if (rlen < n) return failCode(st, kBadRecordFrame, atOffset(off + static_cast<std::int64_t>(rlen)));
        }
        std::memcpy(dest, rbuf.data() + (off - rstart), n);
        return true;
    }

    [[nodiscard]] bool truncateAt(std::int64_t at, IoStatus& st)
    {
        if (!flushWrites(st)) return false;
        while (::ftruncate(fd, static_cast<off_t>(at)) != 0) {
            if (errno == EINTR) continue;
            return failErrno(st, errno);
        }
        size = at;
        stamp = nextStamp();
        if (rlen > 0 && rstart + static_cast<std::int64_t>(rlen) > at)
            rlen = rstart >= at ? 0 : static_cast<std::size_t>(at - rstart);
        return true;
    }

    // Before a sequential write: the records after the position go.
    [[nodiscard]] bool beginSequentialWrite(IoStatus& st)
    {
        if (!canWrite()) return failErrno(st, EBADF);
        if (pos < size) return truncateAt(pos, st);
        return true;
    }

    [[nodiscard]] bool needSequential(FileForm f, IoStatus& st)
    {
        if (!checkOpen(st)) return false;
        if (access != FileAccess::Sequential || form != f) return failCode(st, kWrongForm);
        return true;
    }

    // The length before the body of the record at the position, checked
    // against the bytes left.  A small frame that the buffer does not wholly
    // hold reloads the buffer from the frame's start.
    [[nodiscard]] bool readHead(std::int64_t& length, IoStatus& st)
    {
        if (pos >= size) return failCode(st, kEndOfFile);
        if (size - pos < 8) return failCode(st, kBadRecordFrame, atOffset(pos));
        std::byte head[4];
        if (!readAt(pos, head, 4, st)) return false;
        const std::int64_t len = getLength(head);
        if (len < 0 || len > size - pos - 8) return failCode(st, kBadRecordFrame, atOffset(pos));
        const auto frame = static_cast<std::size_t>(len) + 8;
        if (frame <= kLargeFrame && !inReadBuffer(pos, frame)) {
            // Reading on, a whole buffer; after a jump (an array found by
            // its header) a probe, which holds a small array whole.
            if (!fillAt(pos, frame, st)) return false;
            if (!inReadBuffer(pos, frame))
                return failCode(st, kBadRecordFrame, atOffset(pos + static_cast<std::int64_t>(rlen)));
        }
        length = len;
        return true;
    }

    [[nodiscard]] bool checkTail(std::int64_t len, IoStatus& st)
    {
        std::byte tail[4];
        if (!readAt(pos + 4 + len, tail, 4, st)) return false;
        if (getLength(tail) != len) return failCode(st, kBadRecordFrame, atOffset(pos));
        return true;
    }

    // The frame of the record at the position: its body length, checked
    // against the bytes left and against the length after the body.  The
    // first bytes of the body (up to prefixWant, no more than the record
    // holds) are copied to prefix on the way, while they are still buffered
    // with the length before them.
    [[nodiscard]] bool readFrame(std::int64_t& length, IoStatus& st, std::byte* prefix = nullptr, std::size_t prefixWant = 0)
    {
        std::int64_t len = 0;
        if (!readHead(len, st)) return false;
        const std::size_t have = std::min(prefixWant, static_cast<std::size_t>(len));
        if (prefix != nullptr && !readAt(pos + 4, prefix, have, st)) return false;
        if (!checkTail(len, st)) return false;
        length = len;
        return true;
    }

    // The body (len bytes, its head already read) into the pieces a and b,
    // which together hold it, and the length after it, in one call; the
    // bytes that follow the record are read into the buffer on the way, for
    // the small records that usually come next.
    [[nodiscard]] bool readBodyDirect(std::int64_t len, std::byte* a, std::size_t an, std::byte* b, std::size_t bn, IoStatus& st)
    {
        const std::int64_t bodyAt = pos + 4;
        const std::int64_t after = bodyAt + len + 4;
        const auto ahead = static_cast<std::size_t>(std::min<std::int64_t>(kReadAhead, size - after));
        if (!flushIfOverlapping(bodyAt, static_cast<std::size_t>(len) + 4 + ahead, st)) return false;
        if (ahead > 0 && rbuf.size() < kBufferSize) {
            try {
                rbuf.resize(kBufferSize);
            } catch (const std::bad_alloc&) {
                return failErrno(st, ENOMEM);
            }
        }
        std::byte tail[4];
        std::array<iovec, 4> pieces{{{a, an}, {b, bn}, {tail, 4}, {rbuf.data(), ahead}}};
        rlen = 0;
        std::size_t got = 0;
        if (!preadvSome(bodyAt, pieces, got, st)) return false;
        const std::size_t framed = static_cast<std::size_t>(len) + 4;
        if (got < framed) return failCode(st, kBadRecordFrame, atOffset(bodyAt + static_cast<std::int64_t>(got)));
        rstart = after;
        rlen = got - framed;
        if (getLength(tail) != len) return failCode(st, kBadRecordFrame, atOffset(pos));
        return true;
    }

    // Whether the body of the large record at the position (len bytes, its
    // head read) is to be copied from the buffer (buffered true), which is
    // then loaded with it when it goes on a walk over large records.
    [[nodiscard]] bool streamLarge(std::int64_t len, bool& buffered, IoStatus& st)
    {
        buffered = false;
        const auto frame = static_cast<std::size_t>(len) + 8;
        const bool goesOn = largeEnd >= 0 && pos >= largeEnd && pos - largeEnd <= kStreamGap;
        largeEnd = pos + static_cast<std::int64_t>(frame);
        if (!goesOn) {
            streamPiece = 0;
            return true;
        }
        if (frame > kStreamBuffer) return true;
        if (!inReadBuffer(pos, frame)) {
            const std::size_t piece = std::clamp(2 * streamPiece, 2 * frame, kStreamBuffer);
            if (!flushIfOverlapping(pos, piece, st)) return false;
            if (rbuf.size() < piece) {
                try {
                    rbuf.resize(piece);
                } catch (const std::bad_alloc&) {
                    return true;   // read straight to its place then
                }
            }
            streamPiece = piece;
            rlen = 0;
            rstart = pos;
            std::size_t got = 0;
            if (!preadSome(pos, rbuf.data(), piece, got, st)) return false;
            rlen = got;
            if (!inReadBuffer(pos, frame)) return true;
        }
        buffered = true;
        return true;
    }

    [[nodiscard]] bool lineBackspace(IoStatus& st)
    {
        // The line before the position ends at pos - 1 (its LF, unless it is
        // the unterminated last line); its start follows the LF before that.
        std::int64_t scanEnd = pos;
        std::byte last{};
        if (!readAt(pos - 1, &last, 1, st)) return false;
        if (last == std::byte{'\n'}) scanEnd = pos - 1;
        std::int64_t start = 0;
        std::vector<std::byte> chunk;
        std::int64_t end = scanEnd;
        while (end > 0) {
            const std::int64_t from = std::max<std::int64_t>(0, end - static_cast<std::int64_t>(kBufferSize));
            const auto n = static_cast<std::size_t>(end - from);
            try {
                chunk.resize(n);
            } catch (const std::bad_alloc&) {
                return failErrno(st, ENOMEM);
            }
            if (!readAt(from, chunk.data(), n, st)) return false;
            bool found = false;
            for (std::size_t k = n; k-- > 0;) {
                if (chunk[k] == std::byte{'\n'}) {
                    start = from + static_cast<std::int64_t>(k) + 1;
                    found = true;
                    break;
                }
            }
            if (found) break;
            end = from;
        }
        pos = start;
        return true;
    }

    [[nodiscard]] bool closeFd(bool keep, IoStatus& st)
    {
        // A file to be deleted needs none of its held-back writes: one that
        // cannot be done (a full disk) must not keep the file alive.
        if (!keep || scratch) wbuf.clear();
        else if (const int fault = written ? ioCloseFault(stagedShownName(path)) : 0; fault != 0) {
            writeFailed = true;
            return failErrno(st, fault);
        }
        if (!flushWrites(st)) return false;
        // Deleted while the descriptor is still open: its identity is then
        // a proof on any file system (an inode held open is never given to
        // another file).
        bool ok = true;
        if (!keep || scratch) ok = removeOpened(st);
        const int rc = ::close(fd);
        const int closeErr = errno;
        fd = -1;
        rlen = 0;
        if (rc != 0 && closeErr != EINTR && ok) ok = failErrno(st, closeErr);
        return ok;
    }

    // Deletes the file that was opened, as a leaf of its folder held, in
    // the proven way (services/runfolder.hpp): moved aside to a name of
    // the run's own, found there to be the file open on the descriptor,
    // unlinked; anything else at the name goes back to it and stays
    // (kNameMoved).  The aside name is listed in the run's journal while
    // the file has it, where the file itself is listed, so that a run
    // killed in between leaves a file the next run proves; the clean-up
    // signals wait meanwhile.  A file system that cannot rename without
    // replacing (RENAME_NOREPLACE refused) removes the name once its file
    // is found to be the one open.  A file no longer at its name is gone
    // already.  What the run cannot tell (the descriptor or the leaf could
    // not be read), now or before, is left as it is, never called
    // another's: the close succeeds, and `untold` says why.
    [[nodiscard]] bool removeOpened(IoStatus& st)
    {
        deleteFailed = false;
        otherAtName = false;
        untold = 0;
        untoldAt.clear();
        untoldBack = 0;
        // The run's verdict on its own file stands: no look again.
        if (madeFiles().count(key) != 0) untold = cannotTellNoted(path);
        // Nothing proves the file at the name while the descriptor
        // cannot be read: it is not even moved.
        struct stat sb {};
        if (untold == 0 && ::fstat(fd, &sb) != 0) {
            untold = errno != 0 ? errno : EIO;
            noteCannotTell(path, untold);
        }
        if (untold != 0) return true;
        const CleanupSignalsBlocked waiting;
        const std::string aside = asideName(folder->fd, kRemovalAsidePrefix);
        const std::string asidePath = folderText(path) + "/" + aside;
        const bool listed = !scratch && runJournalStarted() && isSignalCleanupFile(path);
        if (listed) journalRunFile(asidePath, id);
        const HeldFile held{fd, id};
        const AsideOutcome out = removeThroughAside(folder->fd, leaf, aside, 0, &isHeldFile, &held, true);
        // The run's file kept under the aside name stays listed there.
        const bool ownAside = out.step == AsideStep::notRemoved && out.back != 0;
        if (listed && !ownAside) (void)unjournalRunFile(asidePath);
        // What could not go back to its name, because another file has
        // taken it meanwhile, keeps the aside name, which the message says.
        const auto keptAside = [&](IoStatus failure) {
            if (out.back != 0) failure.message += " (it is left as '" + asidePath + "')";
            return fail(st, std::move(failure));
        };
        switch (out.step) {
        case AsideStep::removed: madeFiles().erase(key); return true;
        case AsideStep::notTheFile:
            // Another file put at the name since (the run's own is gone
            // from it), back at its name: the run has nothing there to
            // delete.
            if (out.back == 0) {
                otherAtName = true;
                return true;
            }
            return keptAside(ioStatusOf(kNameMoved, path));
        case AsideStep::cannotTell:
            // Back at its name, or, where it could not go back, under the
            // aside name: either way as it is, claimed by nobody.
            untold = out.code;
            if (out.back != 0) {
                untoldAt = asidePath;
                untoldBack = out.back;
            }
            noteCannotTell(path, untold);
            return true;
        case AsideStep::notRemoved:
            deleteFailed = true;
            return keptAside(ioStatusFromErrno(out.code));
        case AsideStep::notMoved: break;
        }
        if (out.code == ENOENT) {
            madeFiles().erase(key);
            return true;
        }
        deleteFailed = true;
        return failErrno(st, out.code);
    }
};

RecordFile::RecordFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RecordFile::~RecordFile()
{
    if (impl_ && impl_->fd >= 0) {
        const bool wasQuiet = quietFailures;
        quietFailures = true;
        IoStatus ignored;
        if (!impl_->closeFd(true, ignored) && impl_->fd >= 0) {
            // The buffered bytes could not be written; the descriptor still
            // has to go.
            if (impl_->scratch) (void)impl_->removeOpened(ignored);
            ::close(impl_->fd);
            impl_->fd = -1;
        }
        quietFailures = wasQuiet;
    }
}

std::unique_ptr<RecordFile> RecordFile::open(const OpenRequest& request, IoStatus& st)
{
    if (request.access == FileAccess::Direct && request.recl <= 0) {
        (void)failCode(st, kBadOpenRequest, "direct access needs a record length");
        return nullptr;
    }
    if (request.status == FileStatus::Staged) {
        (void)failCode(st, kBadOpenRequest, "a staged file is opened on a unit");
        return nullptr;
    }
    if (request.action == FileAction::Read && request.status != FileStatus::Old) {
        (void)failCode(st, kBadOpenRequest, "a file opened for reading only must exist");
        return nullptr;
    }
    if (request.status != FileStatus::Scratch && request.path.empty()) {
        (void)failErrno(st, ENOENT);
        return nullptr;
    }

    std::unique_ptr<Impl> impl(new (std::nothrow) Impl);
    if (!impl) {
        (void)failErrno(st, ENOMEM);
        return nullptr;
    }
    impl->access = request.access;
    impl->form = request.form;
    impl->action = request.action;
    impl->recl = request.access == FileAccess::Direct ? request.recl : 0;

    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (request.action) {
    case FileAction::Read: flags |= O_RDONLY; break;
    case FileAction::Write: flags |= O_WRONLY; break;
    case FileAction::ReadWrite: flags |= O_RDWR; break;
    }

    int fd = -1;
    const RunFolder* folder = nullptr;
    std::string leaf;
    if (request.status == FileStatus::Scratch) {
        // A fresh name of the run's own, created exclusively, so no other
        // process can have prepared a file or link of that name.
        std::string dir = request.path;
        if (dir.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            dir = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
        }
        folder = heldFolder(dir);
        if (folder == nullptr) {
            (void)failErrno(st, errno);
            return nullptr;
        }
        do {
            leaf = scratchLeaf();
            fd = ::openat(folder->fd, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && (errno == EEXIST || errno == EINTR));
        if (fd < 0) {
            (void)failErrno(st, errno);
            return nullptr;
        }
        impl->path = (dir.back() == '/' ? dir : dir + "/") + leaf;
        impl->scratch = true;
        impl->action = FileAction::ReadWrite;
    } else {
        // A leaf of the folder held: the one the run first reached for
        // this folder's text, wherever the name leads now.
        folder = folderOfFile(request.path);
        if (folder == nullptr) {
            (void)failErrno(st, errno != 0 ? errno : ENOENT);
            return nullptr;
        }
        leaf = leafName(request.path);
        if (request.status == FileStatus::New) flags |= O_CREAT | O_EXCL;
        if (request.status == FileStatus::Replace) flags |= O_CREAT | O_TRUNC;
        // A temporary name the run reserved is taken over as the file it
        // made there, or not at all: another file put at the name since
        // (a user's renamed over it) is neither emptied nor written, nor
        // claimed as the run's.
        unsigned long long madeDev = 0;
        unsigned long long madeIno = 0;
        const bool reserved =
            request.status != FileStatus::Old && reservedTempFile(request.path, madeDev, madeIno);
        if (reserved) flags = (flags & ~(O_CREAT | O_TRUNC | O_EXCL)) | O_NOFOLLOW;
        if (const int fault = ioOpenFault(stagedShownName(request.path)); fault != 0) {
            (void)failErrno(st, fault);
            return nullptr;
        }
        do {
            fd = ::openat(folder->fd, leaf.empty() ? "." : leaf.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            (void)failErrno(st, errno);
            return nullptr;
        }
        if (!reserved && request.status != FileStatus::Old) ioPassed(IoOp::Make);
        if (reserved) {
            struct stat made {};
            int code = 0;
            if (::fstat(fd, &made) != 0) code = errno;
            else if (made.st_dev != madeDev || made.st_ino != madeIno) code = EEXIST;
            else if (request.status == FileStatus::Replace && ::ftruncate(fd, 0) != 0) code = errno;
            if (code != 0) {
                (void)::close(fd);
                (void)failErrno(st, code);
                return nullptr;
            }
        }
        impl->path = request.path;
        // Non-blocking only served the open (a FIFO must not hang it).
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    }
    impl->fd = fd;
    impl->folder = folder;
    impl->leaf = leaf;
    impl->key = leafKey(*folder, leaf);

    struct statx sx {};
    if (!readOpened(fd, sx)) {
        const int err = errno;
        ::close(fd);
        (void)failErrno(st, err);
        return nullptr;
    }
    if (S_ISDIR(sx.stx_mode)) {
        ::close(fd);
        (void)failErrno(st, EISDIR);
        return nullptr;
    }
    impl->id = fileIdOf(sx);
    impl->size = S_ISREG(sx.stx_mode) ? static_cast<std::int64_t>(sx.stx_size) : 0;
    if (request.append && request.access != FileAccess::Direct) impl->pos = impl->size;
    // The file the run makes is its own from now on; a name where it made
    // one opens that one only.
    auto& made = madeFiles();
    if (request.status != FileStatus::Old) {
        made[impl->key] = impl->id;
        // A file made at the name anew: what the run could not tell of
        // the one before is that one's.
        forgetCannotTell(impl->path);
    } else if (const auto it = made.find(impl->key); it != made.end() && it->second != impl->id) {
        ::close(fd);
        (void)failCode(st, kNotTheRunsFile, request.path);
        return nullptr;
    }

    std::unique_ptr<RecordFile> file(new (std::nothrow) RecordFile(std::move(impl)));
    if (!file) {
        IoStatus ignored;
        if (impl->scratch) (void)impl->removeOpened(ignored);
        ::close(fd);
        (void)failErrno(st, ENOMEM);
        return nullptr;
    }
    (void)succeed(st);
    return file;
}

const std::string& RecordFile::path() const { return impl_->path; }

int RecordFile::descriptor() const { return impl_->fd; }
FileAccess RecordFile::access() const { return impl_->access; }
FileForm RecordFile::form() const { return impl_->form; }
FileAction RecordFile::action() const { return impl_->action; }
std::int64_t RecordFile::recl() const { return impl_->recl; }
bool RecordFile::isScratch() const { return impl_->scratch; }
bool RecordFile::isOpen() const { return impl_->fd >= 0; }
bool RecordFile::writeFailed() const { return impl_->writeFailed; }
std::int64_t RecordFile::position() const { return impl_->pos; }
std::int64_t RecordFile::size() const { return impl_->size; }

bool RecordFile::writeRecord(std::span<const std::byte> body, IoStatus& st)
{
    return writeRecord(body, {}, st);
}

bool RecordFile::writeRecord(std::span<const std::byte> front, std::span<const std::byte> rest, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.needSequential(FileForm::Unformatted, st)) return false;
    const std::size_t total = front.size() + rest.size();
    if (static_cast<std::int64_t>(total) > kMaxRecordLength - 8)
        return failCode(st, kRecordTooLong, std::to_string(total) + " bytes");
    if (!f.beginSequentialWrite(st)) return false;
    const auto n = static_cast<std::int32_t>(total);
    std::byte len[4];
    putLength(len, n);
    if (total + 8 < kWriteBufferSize) {
        if (!f.writeAt(f.pos, len, 4, st)) return false;
        if (!f.writeAt(f.pos + 4, front.data(), front.size(), st)) return false;
        if (!f.writeAt(f.pos + 4 + static_cast<std::int64_t>(front.size()), rest.data(), rest.size(), st)) return false;
        if (!f.writeAt(f.pos + 4 + n, len, 4, st)) return false;
    } else {
        // The buffered bytes, when they end where the record starts, go in
        // the same call as the record.
        const bool joined = !f.wbuf.empty() && f.wstart + static_cast<std::int64_t>(f.wbuf.size()) == f.pos;
        if (!joined && !f.flushWrites(st)) return false;
        f.dropReadBufferOver(f.pos, total + 8);
        std::array<iovec, 5> pieces{{{f.wbuf.data(), joined ? f.wbuf.size() : 0},
                                     {len, 4},
                                     {const_cast<std::byte*>(front.data()), front.size()},
                                     {const_cast<std::byte*>(rest.data()), rest.size()},
                                     {len, 4}}};
        if (!f.pwritevAll(joined ? f.wstart : f.pos, pieces, st)) return false;
        f.wbuf.clear();
        f.size = std::max(f.size, f.pos + 8 + n);
    }
    f.pos += static_cast<std::int64_t>(n) + 8;
    return succeed(st);
}

bool RecordFile::writeRecords(std::span<const RecordPieces> records, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.needSequential(FileForm::Unformatted, st)) return false;
    std::size_t bytes = 0;
    for (const RecordPieces& r : records) {
        const std::size_t total = r.front.size() + r.rest.size();
        if (static_cast<std::int64_t>(total) > kMaxRecordLength - 8)
            return failCode(st, kRecordTooLong, std::to_string(total) + " bytes");
        bytes += total + 8;
    }
    // Little to write, or no room for the pieces: record by record, through
    // the buffer where they are small.
    std::vector<std::array<std::byte, 4>> lengths;
    std::vector<iovec> pieces;
    bool gathered = bytes >= kWriteBufferSize;
    if (gathered) {
        try {
            lengths.resize(records.size());
            pieces.reserve(4 * records.size() + 1);
        } catch (const std::bad_alloc&) {
            gathered = false;
        }
    }
    if (!gathered) {
        for (const RecordPieces& r : records)
            if (!writeRecord(r.front, r.rest, st)) return false;
        return succeed(st);
    }
    if (!f.beginSequentialWrite(st)) return false;
    // The buffered bytes, when they end where the records start, go in the
    // same call.
    const bool joined = !f.wbuf.empty() && f.wstart + static_cast<std::int64_t>(f.wbuf.size()) == f.pos;
    if (!joined && !f.flushWrites(st)) return false;
    f.dropReadBufferOver(f.pos, bytes);
    if (joined) pieces.push_back({f.wbuf.data(), f.wbuf.size()});
    for (std::size_t k = 0; k < records.size(); ++k) {
        const RecordPieces& r = records[k];
        putLength(lengths[k].data(), static_cast<std::int32_t>(r.front.size() + r.rest.size()));
        pieces.push_back({lengths[k].data(), 4});
        pieces.push_back({const_cast<std::byte*>(r.front.data()), r.front.size()});
        pieces.push_back({const_cast<std::byte*>(r.rest.data()), r.rest.size()});
        pieces.push_back({lengths[k].data(), 4});
    }
    if (!f.pwritevAll(joined ? f.wstart : f.pos, pieces, st)) return false;
    f.wbuf.clear();
    f.pos += static_cast<std::int64_t>(bytes);
    f.size = std::max(f.size, f.pos);
    return succeed(st);
}

namespace {

// Reports a record read on the probed file: its offset and first bytes.
template <class File>
void probeRead(File& f, std::int64_t length)
{
    std::string head(static_cast<std::size_t>(std::min<std::int64_t>(6, length)), ' ');
    IoStatus ignored;
    if (!f.readAt(f.pos + 4, reinterpret_cast<std::byte*>(head.data()), head.size(), ignored)) head.clear();
    detail::probeRecord(f.pos, std::move(head));
}

}  // namespace

bool RecordFile::readRecord(std::vector<std::byte>& body, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.needSequential(FileForm::Unformatted, st)) return false;
    std::int64_t len = 0;
    if (!f.readHead(len, st)) return false;
    const auto n = static_cast<std::size_t>(len);
    if (n > body.capacity()) {
        if (detail::allocationMustFail()) return failErrno(st, ENOMEM);
        try {
            body.reserve(n);
        } catch (const std::bad_alloc&) {
            return failErrno(st, ENOMEM);
        } catch (const std::length_error&) {
            return failErrno(st, ENOMEM);
        }
    }
    body.resize(n);
    bool buffered = false;
    if (n + 8 > kLargeFrame && !f.streamLarge(len, buffered, st)) return false;
    if (n + 8 > kLargeFrame && !buffered) {
        if (!f.readBodyDirect(len, body.data(), n, nullptr, 0, st)) return false;
    } else {
        if (!f.checkTail(len, st)) return false;
        if (!f.readAt(f.pos + 4, body.data(), n, st)) return false;
    }
    if (detail::g_probedFile == this) probeRead(f, len);
    f.pos += len + 8;
    return succeed(st);
}

bool RecordFile::readRecordExact(std::span<std::byte> front, std::span<std::byte> rest, bool& matched, IoStatus& st)
{
    return readRecordExact(front, rest, matched, st, nullptr, nullptr);
}

bool RecordFile::readRecordExact(std::span<std::byte> front, std::span<std::byte> rest, bool& matched, IoStatus& st,
                                 CopyOut copy, void* context)
{
    Impl& f = *impl_;
    matched = false;
    if (!f.needSequential(FileForm::Unformatted, st)) return false;
    std::int64_t len = 0;
    if (!f.readHead(len, st)) return false;
    const std::size_t n = front.size() + rest.size();
    if (static_cast<std::size_t>(len) != n) return succeed(st);
    bool buffered = false;
    if (n + 8 > kLargeFrame && !f.streamLarge(len, buffered, st)) return false;
    if (n + 8 > kLargeFrame && !buffered) {
        if (!f.readBodyDirect(len, front.data(), front.size(), rest.data(), rest.size(), st)) return false;
    } else {
        if (!f.checkTail(len, st)) return false;
        if (!f.readAt(f.pos + 4, front.data(), front.size(), st)) return false;
        const std::int64_t restAt = f.pos + 4 + static_cast<std::int64_t>(front.size());
        if (copy != nullptr && !rest.empty() && f.inReadBuffer(restAt, rest.size()))
            copy(rest.data(), f.rbuf.data() + (restAt - f.rstart), rest.size(), context);
        else if (!f.readAt(restAt, rest.data(), rest.size(), st))
            return false;
    }
    if (detail::g_probedFile == this) probeRead(f, len);
    f.pos += len + 8;
    matched = true;
    return succeed(st);
}

bool RecordFile::readForeseen(std::span<const Foreseen> records, std::size_t group, std::size_t& kept, IoStatus& st)
{
    Impl& f = *impl_;
    kept = 0;
    if (f.fd < 0 || f.access != FileAccess::Sequential || f.form != FileForm::Unformatted || records.empty() ||
        !f.canRead() || detail::g_probedFile == this)
        return succeed(st);
    // Only the records that lie within the file.
    std::size_t count = 0;
    std::size_t bytes = 0;
    std::size_t scratchBytes = 0;
    for (const Foreseen& r : records) {
        const std::size_t frame = r.expect.size() + r.rest.size() + 8;
        if (f.pos + static_cast<std::int64_t>(bytes + frame) > f.size) break;
        bytes += frame;
        scratchBytes += r.expect.size() + 8;
        ++count;
    }
    if (count == 0) return succeed(st);
    std::vector<std::byte> scratch;
    std::vector<iovec> pieces;
    try {
        scratch.resize(scratchBytes);
        pieces.reserve(3 * count);
    } catch (const std::bad_alloc&) {
        return succeed(st);
    }
    std::byte* s = scratch.data();
    for (std::size_t k = 0; k < count; ++k) {
        const Foreseen& r = records[k];
        pieces.push_back({s, 4 + r.expect.size()});
        pieces.push_back({r.rest.data(), r.rest.size()});
        pieces.push_back({s + 4 + r.expect.size(), 4});
        s += r.expect.size() + 8;
    }
    // A failure here is the record-by-record read's to meet and report.
    const bool wasQuiet = quietFailures;
    quietFailures = true;
    IoStatus quiet;
    std::size_t got = 0;
    const bool read = f.flushIfOverlapping(f.pos, bytes, quiet) && f.preadvSome(f.pos, pieces, got, quiet);
    quietFailures = wasQuiet;
    if (!read) return succeed(st);
    s = scratch.data();
    std::size_t at = 0;
    std::size_t groupAt = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const Foreseen& r = records[k];
        const std::size_t body = r.expect.size() + r.rest.size();
        if (at + body + 8 > got) break;
        if (getLength(s) != static_cast<std::int32_t>(body) || getLength(s + 4 + r.expect.size()) != static_cast<std::int32_t>(body))
            break;
        if (!std::equal(r.expect.begin(), r.expect.end(), s + 4)) break;
        at += body + 8;
        s += r.expect.size() + 8;
        if ((k + 1) % std::max<std::size_t>(group, 1) == 0) {
            kept = k + 1;
            groupAt = at;
        }
    }
    f.pos += static_cast<std::int64_t>(groupAt);
    // The next large record is read as a lone one: the caller foresees
    // those after it again.
    f.largeEnd = -1;
    f.streamPiece = 0;
    return succeed(st);
}

bool RecordFile::readRecordPrefix(std::span<std::byte> dest, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.needSequential(FileForm::Unformatted, st)) return false;
    std::int64_t len = 0;
    if (!f.readFrame(len, st, dest.data(), dest.size())) return false;
    const std::size_t want = dest.size();
    const std::size_t have = std::min(want, static_cast<std::size_t>(len));
    if (detail::g_probedFile == this) probeRead(f, len);
    f.pos += len + 8;
    if (have < want)
        return failCode(st, kShortRecord, std::to_string(want) + " bytes asked, " + std::to_string(len) + " held");
    return succeed(st);
}

bool RecordFile::peekRecordHead(std::span<std::byte> dest, std::int64_t& length, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.needSequential(FileForm::Unformatted, st)) return false;
    std::int64_t len = 0;
    if (!f.readHead(len, st)) return false;
    const std::size_t have = std::min(dest.size(), static_cast<std::size_t>(len));
    if (!f.readAt(f.pos + 4, dest.data(), have, st)) return false;
    length = len;
    return succeed(st);
}

bool RecordFile::peekRecordLength(std::int64_t& length, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.needSequential(FileForm::Unformatted, st)) return false;
    if (!f.readFrame(length, st)) return false;
    return succeed(st);
}

bool RecordFile::skipRecord(IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.needSequential(FileForm::Unformatted, st)) return false;
    std::int64_t len = 0;
    if (!f.readFrame(len, st)) return false;
    if (detail::g_probedFile == this) probeRead(f, len);
    f.pos += len + 8;
    return succeed(st);
}

bool RecordFile::backspace(IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.checkOpen(st)) return false;
    if (f.access != FileAccess::Sequential) return failCode(st, kWrongForm);
    if (f.pos <= 0) return succeed(st);
    if (f.form == FileForm::Formatted) {
        if (!f.lineBackspace(st)) return false;
        return succeed(st);
    }
    if (f.pos < 8) return failCode(st, kBadRecordFrame, atOffset(f.pos));
    std::byte tail[4];
    if (!f.readAt(f.pos - 4, tail, 4, st)) return false;
    const std::int64_t len = getLength(tail);
    if (len < 0 || len > f.pos - 8) return failCode(st, kBadRecordFrame, atOffset(f.pos - 4));
    std::byte head[4];
    const std::int64_t start = f.pos - 8 - len;
    if (!f.readAt(start, head, 4, st)) return false;
    if (getLength(head) != len) return failCode(st, kBadRecordFrame, atOffset(start));
    f.pos = start;
    return succeed(st);
}

bool RecordFile::writeLine(std::string_view line, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.needSequential(FileForm::Formatted, st)) return false;
    if (!f.beginSequentialWrite(st)) return false;
    const auto* data = reinterpret_cast<const std::byte*>(line.data());
    if (!f.writeAt(f.pos, data, line.size(), st)) return false;
    const std::byte lf{'\n'};
    if (!f.writeAt(f.pos + static_cast<std::int64_t>(line.size()), &lf, 1, st)) return false;
    f.pos += static_cast<std::int64_t>(line.size()) + 1;
    return succeed(st);
}

bool RecordFile::readLine(std::string& line, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.needSequential(FileForm::Formatted, st)) return false;
    if (!f.canRead()) return failErrno(st, EBADF);
    if (f.pos >= f.size) return failCode(st, kEndOfFile);
    line.clear();
    std::int64_t at = f.pos;
    try {
        for (;;) {
            if (at >= f.size) break;
            if (!f.inReadBuffer(at, 1)) {
                if (!f.fillAt(at, 1, st)) return false;
                if (f.rlen == 0) return failCode(st, kBadRecordFrame, atOffset(at));
            }
            const auto off = static_cast<std::size_t>(at - f.rstart);
            const std::size_t avail = std::min<std::int64_t>(static_cast<std::int64_t>(f.rlen - off), f.size - at);
            const auto* begin = reinterpret_cast<const char*>(f.rbuf.data() + off);
            const void* nl = std::memchr(begin, '\n', avail);
            if (nl != nullptr) {
                const auto n = static_cast<std::size_t>(static_cast<const char*>(nl) - begin);
                line.append(begin, n);
                at += static_cast<std::int64_t>(n) + 1;
                break;
            }
            line.append(begin, avail);
            at += static_cast<std::int64_t>(avail);
        }
    } catch (const std::bad_alloc&) {
        return failErrno(st, ENOMEM);
    } catch (const std::length_error&) {
        return failErrno(st, ENOMEM);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f.pos = at;
    return succeed(st);
}

namespace {

[[nodiscard]] bool directOffset(std::int64_t record, std::int64_t recl, std::int64_t& off, IoStatus& st)
{
    if (record < 1 || record - 1 > (std::numeric_limits<std::int64_t>::max() - recl) / recl)
        return failCode(st, kBadRecordNumber, "record " + std::to_string(record));
    off = (record - 1) * recl;
    return true;
}

}  // namespace

bool RecordFile::writeDirect(std::int64_t record, std::span<const std::byte> body, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.checkOpen(st)) return false;
    if (f.access != FileAccess::Direct) return failCode(st, kWrongForm);
    if (!f.canWrite()) return failErrno(st, EBADF);
    if (static_cast<std::int64_t>(body.size()) > f.recl)
        return failCode(st, kRecordTooLong, std::to_string(body.size()) + " bytes, record length " + std::to_string(f.recl));
    std::int64_t off = 0;
    if (!directOffset(record, f.recl, off, st)) return false;
    if (!f.writeAt(off, body.data(), body.size(), st)) return false;
    const auto padLen = static_cast<std::size_t>(f.recl) - body.size();
    if (padLen > 0) {
        const std::byte fill = f.form == FileForm::Formatted ? std::byte{' '} : std::byte{0};
        std::byte chunk[512];
        std::fill(std::begin(chunk), std::end(chunk), fill);
        std::int64_t at = off + static_cast<std::int64_t>(body.size());
        std::size_t left = padLen;
        while (left > 0) {
            const std::size_t n = std::min(left, sizeof chunk);
            if (!f.writeAt(at, chunk, n, st)) return false;
            at += static_cast<std::int64_t>(n);
            left -= n;
        }
    }
    f.pos = off + f.recl;
    return succeed(st);
}

bool RecordFile::readDirect(std::int64_t record, std::span<std::byte> body, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.checkOpen(st)) return false;
    if (f.access != FileAccess::Direct) return failCode(st, kWrongForm);
    if (static_cast<std::int64_t>(body.size()) > f.recl)
        return failCode(st, kShortRecord, std::to_string(body.size()) + " bytes asked, record length " + std::to_string(f.recl));
    std::int64_t off = 0;
    if (!directOffset(record, f.recl, off, st)) return false;
    if (off >= f.size || f.size - off < f.recl) return failCode(st, kEndOfFile, "record " + std::to_string(record));
    if (!f.readAt(off, body.data(), body.size(), st)) return false;
    f.pos = off + f.recl;
    return succeed(st);
}

bool RecordFile::writeBytes(std::int64_t position, std::span<const std::byte> bytes, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.checkOpen(st)) return false;
    if (f.access != FileAccess::Stream) return failCode(st, kWrongForm);
    if (!f.canWrite()) return failErrno(st, EBADF);
    if (position < 0) return failErrno(st, EINVAL);
    if (!f.writeAt(position, bytes.data(), bytes.size(), st)) return false;
    f.pos = position + static_cast<std::int64_t>(bytes.size());
    return succeed(st);
}

bool RecordFile::readBytes(std::int64_t position, std::span<std::byte> bytes, std::size_t& got, IoStatus& st)
{
    Impl& f = *impl_;
    got = 0;
    if (!f.checkOpen(st)) return false;
    if (f.access != FileAccess::Stream) return failCode(st, kWrongForm);
    if (position < 0) return failErrno(st, EINVAL);
    if (bytes.empty()) {
        f.pos = position;
        return succeed(st);
    }
    if (position >= f.size) return failCode(st, kEndOfFile);
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), f.size - position));
    if (!f.readAt(position, bytes.data(), n, st)) return false;
    got = n;
    f.pos = position + static_cast<std::int64_t>(n);
    return succeed(st);
}

bool RecordFile::writeStream(std::span<const std::byte> bytes, IoStatus& st)
{
    return writeBytes(impl_->pos, bytes, st);
}

bool RecordFile::readStream(std::span<std::byte> bytes, std::size_t& got, IoStatus& st)
{
    return readBytes(impl_->pos, bytes, got, st);
}

bool RecordFile::seek(std::int64_t position, IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.checkOpen(st)) return false;
    if (f.access != FileAccess::Sequential) return failCode(st, kWrongForm);
    if (position < 0 || position > f.size) return failErrno(st, EINVAL);
    f.pos = position;
    return succeed(st);
}

std::uint64_t RecordFile::contentStamp() const { return impl_->stamp; }

bool RecordFile::rewind(IoStatus& st)
{
    if (!impl_->checkOpen(st)) return false;
    impl_->pos = 0;
    return succeed(st);
}

bool RecordFile::endfile(IoStatus& st)
{
    Impl& f = *impl_;
    if (!f.checkOpen(st)) return false;
    if (f.access == FileAccess::Direct) return failCode(st, kWrongForm);
    if (!f.canWrite()) return failErrno(st, EBADF);
    if (!f.truncateAt(f.pos, st)) return false;
    return succeed(st);
}

bool RecordFile::flush(IoStatus& st)
{
    if (!impl_->checkOpen(st)) return false;
    if (!impl_->flushWrites(st)) return false;
    return succeed(st);
}

bool RecordFile::sync(IoStatus& st)
{
    if (!impl_->checkOpen(st)) return false;
    if (!impl_->flushWrites(st)) return false;
    if (const int fault = ioFault(IoOp::Sync); fault != 0) return failErrno(st, fault);
    if (::fsync(impl_->fd) != 0) return failErrno(st, errno);
    return succeed(st);
}

bool RecordFile::deleteFailed() const { return impl_->deleteFailed; }
bool RecordFile::otherFileAtName() const { return impl_->otherAtName; }
int RecordFile::cannotTellAtDelete() const { return impl_->untold; }

std::string RecordFile::cannotTellLine() const
{
    const Impl& f = *impl_;
    if (f.untoldAt.empty()) return services::cannotTellLine(f.path, f.untold);
    return " (The file '" + f.path + "' is left as '" + f.untoldAt + "': this run moved it aside to remove it, and "
           "cannot tell whether it is still the file it made there (" + std::generic_category().message(f.untold) +
           "); it could not go back to its name (" + std::generic_category().message(f.untoldBack) + ").)";
}

std::string otherFileAtNameLine(const std::string& path)
{
    return " (The file '" + path + "' is not the one this run made there: another has taken its name, and it is "
           "left as it is.)";
}

bool RecordFile::close(bool keep, IoStatus& st)
{
    if (!impl_->checkOpen(st)) return false;
    if (!impl_->closeFd(keep, st)) return false;
    // One the run cannot tell from another is left as it is, said once
    // (the run may have said so already, where it first found it so).
    if ((!keep || impl_->scratch) && impl_->untold != 0 && cannotTellUnsaid(impl_->path))
        zvtowe("t", 0, "x", cannotTellLine());
    return succeed(st);
}

namespace {

// What the name leads to now, through the folder held of its text
// (following a final link, as an open does).
[[nodiscard]] bool identityAtName(const std::string& path, FileId& id)
{
    const RunFolder* folder = folderOfFile(path);
    if (folder == nullptr) return false;
    struct statx sx {};
    if (statxOf(folder->fd, leafName(path).c_str(), 0, STATX_INO | STATX_BTIME, sx) != 0) return false;
    id = fileIdOf(sx);
    return true;
}

}  // namespace

void adoptRunFile(const std::string& path)
{
    const RunFolder* folder = path.empty() ? nullptr : folderOfFile(path);
    if (folder == nullptr) return;
    const std::string leaf = leafName(path);
    const std::string key = leafKey(*folder, leaf);
    struct statx sx {};
    if (statxOf(folder->fd, leaf.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, sx) == 0 &&
        S_ISREG(sx.stx_mode))
        madeFiles()[key] = fileIdOf(sx);
    else
        madeFiles().erase(key);
}

bool fileExists(const std::string& path)
{
    FileId ignored;
    return !path.empty() && identityAtName(path, ignored);
}

namespace {

UnitEntry* unitEntry(int unit)
{
    if (unit < kFirstUnit || unit > kLastUnit) return nullptr;
    return &zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)];
}

}  // namespace

int unitOfOpenFile(const std::string& name)
{
    if (name.empty()) return 0;
    const std::string path = stagedDiskName(name);
    FileId now;
    const bool known = identityAtName(path, now);
    const RunFolder* folder = known ? nullptr : folderOfFile(path);
    const std::string key = known ? std::string() : folder != nullptr ? leafKey(*folder, leafName(path)) : path;
    for (int u = kFirstUnit; u <= kLastUnit; ++u) {
        const RecordFile* rf = unitFile(u);
        if (rf == nullptr) continue;
        const RecordFile::Impl& f = *rf->impl_;
        if (known ? (f.id.dev == now.dev && f.id.ino == now.ino) : f.key == key) return u;
    }
    return 0;
}

RecordFile* unitFile(int unit)
{
    UnitEntry* e = unitEntry(unit);
    if (e == nullptr || !e->file || !e->file->isOpen()) return nullptr;
    return e->file.get();
}

bool openUnit(int unit, const OpenRequest& request, IoStatus& st)
{
    UnitEntry* e = unitEntry(unit);
    if (e == nullptr) return failCode(st, kNotConnected, "unit " + std::to_string(unit));
    if (e->file && e->file->isOpen()) return failCode(st, kUnitBusy, "unit " + std::to_string(unit));
    e->file.reset();
    // A staged result of the run is made afresh under a temporary name
    // whichever open creates it.
    const bool creates = request.status == FileStatus::New || request.status == FileStatus::Replace;
    if (request.status == FileStatus::Staged || (creates && isStagedResult(request.path))) {
        if (const int other = unitOfOpenFile(request.path); other != 0)
            return failCode(st, kFileOnOtherUnit, "unit " + std::to_string(other));
        auto rf = detail::openStaged(request, st);
        if (!rf) return false;
        e->file = std::move(rf);
        return true;
    }
    if (creates) sweepFolderBeforeMaking(request.path);
    OpenRequest byName = request;
    if (request.status != FileStatus::Scratch) {
        byName.path = detail::stagedOpenName(request);
        const int other = unitOfOpenFile(byName.path);
        if (other != 0) return failCode(st, kFileOnOtherUnit, "unit " + std::to_string(other));
    }
    // A file the run makes in place is one of its work files (its outputs
    // are staged): a signal that ends the run removes it.  Made and listed
    // with the signals held, so that a signal never finds it made and not
    // listed (it would stay, and the signal's line say the run's files are
    // deleted).
    const bool listed = request.status != FileStatus::Old && !request.keptInPlace;
    std::optional<CleanupSignalsBlocked> waiting;
    if (listed) waiting.emplace();
    auto rf = RecordFile::open(byName, st);
    if (!rf) return false;
    if (listed) addSignalCleanupFile(rf->path(), rf->descriptor());
    e->file = std::move(rf);
    return true;
}

void sweepFolderBeforeMaking(const std::string& path)
{
    if (!runJournalStarted() || path.empty()) return;
    // The folder's text as the name gives it: the one every file of the
    // name's folder is reached through (services/runfolder.hpp).
    (void)removeDeadRunFiles(folderText(path));
}

bool closeUnit(int unit, bool keep, IoStatus& st)
{
    UnitEntry* e = unitEntry(unit);
    if (e == nullptr || !e->file) return failCode(st, kNotConnected, "unit " + std::to_string(unit));
    const std::string path = e->file->path();
    bool ok = e->file->isOpen() ? e->file->close(keep, st) : succeed(st);
    if (ok && !keep && e->file->otherFileAtName()) zvtowe("t", 0, "x", otherFileAtNameLine(path));
    // A file the system would not remove is still the run's: it stays on
    // its lists, so that a signal, or a later run, removes it.
    const bool stays = !ok && e->file->deleteFailed();
    if (stays && !e->file->isOpen() && isSignalCleanupFile(path)) {
        // One of the run's own files (an immutable one, one in a folder the
        // run may no longer write): closed, and named with the system's
        // words; nothing of the run's results depends on it.
        zvtowe("t", 0, "x", leftUnremovedLine(path, st.message));
        ok = succeed(st);
    }
    if (!e->file->isOpen()) e->file.reset();
    if (ok && !keep) detail::stagedFileDeleted(path);
    if (!keep && !stays) forgetSignalCleanupFile(path);
    return ok;
}

bool inquireUnit(int unit, std::string& name, std::string& access)
{
    const RecordFile* rf = unitFile(unit);
    if (rf == nullptr) {
        name.clear();
        access = "UNDEFINED";
        return false;
    }
    name = stagedShownName(rf->path());
    switch (rf->access()) {
    case FileAccess::Sequential: access = "SEQUENTIAL"; break;
    case FileAccess::Direct: access = "DIRECT"; break;
    case FileAccess::Stream: access = "STREAM"; break;
    }
    return true;
}

}  // namespace services
