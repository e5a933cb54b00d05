/*
 * Recognises binary files whose record framing differs from the one this build uses, and writes a
 * converted copy to open in their place. One framing starts the file with the byte 0xFD and puts
 * length fields of one to four bytes around each record; the other puts a four-byte little-endian
 * length before and after it. convertFraming does both jobs: a query looks at the first record
 * only, a conversion copies them all. zvcvbf checks the build and the settings and hands over to
 * zvlahcvb, which queries, gets a name from zvlahtmn and converts. The copies of a run share one
 * temporary directory, which goes when the last of them is removed.
 */
#include "services/convert.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/textutil.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/runfolder.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"

namespace services {
namespace {

// Data bytes are copied through a buffer of fixed size: no size read from a
// file ever decides an allocation.
constexpr std::size_t kCopyBuffer = std::size_t{1} << 20;
// Largest value a length field of the 0xFD framing can hold.
constexpr std::int64_t kMaxFieldValue = (std::int64_t{1} << 30) - 1;
// The try number fills four digits of the file name, so this is the largest that keeps its width.
constexpr int kMaxTempTries = 9999;

std::string& conversionDirectory()
{
    // Empty means that the run has no directory at present, and zvlahtmn then makes one.
    static std::string dir;
    return dir;
}

// Registered for its side effect: after a reset the name is forgotten and the next copy gets a new
// directory.
const bool kRegistered = registerReset([] { conversionDirectory().clear(); });

// What ended a conversion that did not match: the record and why.
struct Mismatch {
    // Zero stands for a failure that belongs to no single record; the message then gives the
    // reason alone.
    std::int64_t record = 0;
    std::string reason;
};

enum class ReadResult { Ok, End, Failed };

ReadResult readByte(ByteReader& in, unsigned char& b)
{
    const int c = std::fgetc(in.f);
    // fgetc returns EOF both at the end of the file and on an error, and only ferror tells them
    // apart.
    if (c == EOF) return std::ferror(in.f) ? ReadResult::Failed : ReadResult::End;
    b = static_cast<unsigned char>(c);
    // The position must follow every read, because record lengths are checked against the bytes
    // still left in the file.
    ++in.pos;
    return ReadResult::Ok;
}

// Reads exactly n bytes; false at the end of the file or on failure.
[[nodiscard]] bool readExact(ByteReader& in, unsigned char* dst, std::size_t n)
{
    const std::size_t got = std::fread(dst, 1, n, in.f);
    // Counts what was really read, so the position stays right after a short read too.
    in.pos += static_cast<std::int64_t>(got);
    return got == n;
}

[[nodiscard]] bool writeBytes(ByteWriter& out, const unsigned char* src, std::size_t n, ErrMsg& err)
{
    if (std::fwrite(src, 1, n, out.f) == n) return true;
    // A failed write need not set errno, so EIO stands in to keep the report from showing error 0.
    zvwerr(out.unit, errno != 0 ? errno : EIO, err);
    return false;
}

std::int32_t getLe32(const unsigned char* p)
{
    // Built by shifts, so the result does not depend on the byte order of the machine. A top byte
    // of 0x80 or more gives a negative number, which callers must test for.
    const std::uint32_t u = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                            (std::uint32_t{p[3]} << 24);
    return static_cast<std::int32_t>(u);
}

void putLe32(unsigned char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    // Lowest byte first: 400 is written as 0x90 0x01 0x00 0x00.
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFFu);
}

// Whether the file starts with a whole record of this build's own framing:
// its first length, the body and the same length again.  Such a file is
// never taken for one of the other framing, whatever its first byte.
[[nodiscard]] bool startsWithOwnRecord(std::FILE* f, std::int64_t size)
{
    unsigned char buf[4];
    // Two lengths of four bytes are the least that a whole record can take, even with an empty
    // body.
    if (size < 8 || std::fseek(f, 0, SEEK_SET) != 0 || std::fread(buf, 1, 4, f) != 4) return false;
    const std::int64_t n = getLe32(buf);
    // Checked before the seek: a first length of 4 needs 4 + 4 + 4 = 12 bytes, and its second
    // length is then read at offset 8.
    if (n < 0 || 8 + n > size) return false;
    if (std::fseek(f, static_cast<long>(4 + n), SEEK_SET) != 0 || std::fread(buf, 1, 4, f) != 4) return false;
    return getLe32(buf) == n;
}

std::string_view buildCode(ErrMsg& err)
{
    // The returned view points into this string and the next call overwrites it, so callers copy
    // the result at once.
    static std::string name;
    name = blanks(8);
    zvccmp(name, err);
    return trimmedView(name);
}

[[nodiscard]] bool convertingCode(std::string_view code)
{
    static constexpr std::array<std::string_view, 7> kCodes{"LF90", "LF95", "IF32", "IF64",
                                                           "GF32", "GF64", "IF64IT"};
    return std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}

// Owns both streams and closes them on every way out of the conversion. Code that closes one
// earlier must set its pointer to null, or it would be closed twice.
struct Files {
    ByteReader in;
    ByteWriter out;
    ~Files()
    {
        if (in.f != nullptr) std::fclose(in.f);
        if (out.f != nullptr) std::fclose(out.f);
    }
};

// A C stream on the file of the name, opened as a leaf of its folder held
// (`flags` with O_CLOEXEC); null where it cannot be.
std::FILE* openThroughFolder(const std::string& path, int flags, const char* mode)
{
    const RunFolder* folder = folderOfFile(path);
    if (folder == nullptr) return nullptr;
    int fd = -1;
    do {
        fd = ::openat(folder->fd, leafName(path).c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    // On success the stream owns the descriptor; when fdopen fails nobody does, so it is closed
    // here.
    if (f == nullptr) (void)::close(fd);
    return f;
}

// The framing converter.  A query reads the first record whole, so that a
// file is recognised by a complete record, not by its first byte alone.
void convertFraming(std::string_view inAction, std::string_view oldName, std::string_view outAction,
                    std::string_view newName, bool& finished, bool& matched, Mismatch& why, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVTCLF"};
    finished = false;
    matched = false;
    const std::string ia(trimmedView(inAction));
    // The first two letters name the framing of the input and the last one the job: "q" asks about
    // the file, anything else converts it.
    const bool inLa = ia == "laq" || ia == "lah";
    const bool inFu = ia == "fuq" || ia == "fuj";
    if (!inLa && !inFu) {
        kTrace.internal("E-Unexpected RDFLTP", err);
        return;
    }
    const bool query = ia.back() == 'q';
    const std::string oa = isBlank(outAction) ? std::string() : std::string(trimmedView(outAction));
    if (!oa.empty() && oa != "lah" && oa != "fuj") {
        kTrace.internal("E-Unexpected WRFLTP", err);
        return;
    }
    // A query never writes, even if an output action is given.
    const bool output = !oa.empty() && !query;
    const bool outLa = oa == "lah";

    Files files;
    ByteReader& in = files.in;
    ByteWriter& out = files.out;
    zvunit("new", in.unit, err);
    if (!err.isError() && output) zvunit("new", out.unit, err);
    if (kTrace.failed(err)) return;
    auto giveBack = [&] {
        ErrMsg ignored;
        zvunit("end", in.unit, ignored);
        if (output) zvunit("end", out.unit, ignored);
    };
    // Ends with an error in err: the report runs first, while the unit numbers it may use are
    // still held, and finished stays false.
    auto fail = [&](auto&& report) {
        report();
        kTrace.trace();
        giveBack();
    };
    // Ends without an error in the input's reading: finished is true and matched gives the
    // verdict. A failure to flush or close the copy is still put into err, so callers must test
    // err as well as matched.
    auto done = [&](bool isMatched) {
        finished = true;
        matched = isMatched;
        if (out.f != nullptr) {
            const bool ok = std::fflush(out.f) == 0;
            // Saved before fclose, which may change errno.
            const int e = errno;
            const bool closed = std::fclose(out.f) == 0;
            out.f = nullptr;
            if (!ok || !closed) {
                zvwerr(out.unit, e != 0 ? e : EIO, err);
                kTrace.trace();
            }
        }
        giveBack();
    };

    const std::string oldPath(trimmedView(oldName));
    in.f = openThroughFolder(oldPath, O_RDONLY, "rb");
    if (in.f == nullptr) {
        done(false);
        return;
    }
    struct stat sb {};
    // Folders, pipes and devices have no fixed size to check record lengths against, so they count
    // as not matching.
    if (::fstat(fileno(in.f), &sb) != 0 || !S_ISREG(sb.st_mode)) {
        done(false);
        return;
    }
    in.size = static_cast<std::int64_t>(sb.st_size);
    if (inLa && startsWithOwnRecord(in.f, in.size)) {
        why.reason = "the file has this program's own record framing";
        done(false);
        return;
    }
    // The check above may have moved the stream, so reading starts again from the first byte.
    std::rewind(in.f);
    in.pos = 0;

    if (output) {
        // The copy's name was taken by an exclusive creation; it is written
        // over, never deleted and made again.
        const std::string newPath(trimmedView(newName));
        out.f = openThroughFolder(newPath, O_WRONLY | O_TRUNC | O_NOFOLLOW, "wb");
        if (out.f == nullptr) {
            why.reason = "the copy could not be opened for writing";
            done(false);
            return;
        }
        if (outLa) {
            // The marker is written once, at the head of the file and not for each record.
            const unsigned char marker = 0xFD;
            if (!writeBytes(out, &marker, 1, err)) return fail([] {});
        }
    }

    unsigned char first = 0;
    if (readByte(in, first) != ReadResult::Ok) {
        done(false);
        return;
    }
    // The marker has been consumed here, so the next byte belongs to the first length field.
    if (inLa && first != 0xFD) {
        done(false);
        return;
    }
    // This framing has no marker: the byte just read is part of the first length and has to be
    // read again.
    if (inFu) {
        std::rewind(in.f);
        in.pos = 0;
    }

    std::vector<unsigned char> buffer;
    // Reports bad content through the reason only and leaves err empty, so the caller can tell a
    // damaged file from a failed operation.
    const auto damaged = [&](std::int64_t record, std::string reason) {
        why.record = record;
        why.reason = std::move(reason);
        done(false);
    };
    // In a query a file cut short is simply not recognised; in a conversion
    // it is the end-of-file report.
    const auto cutShort = [&](std::int64_t record) {
        if (query) return damaged(record, "the file ends inside a record");
        why.record = record;
        why.reason = "the file ends inside a record";
        fail([&] { zveofe(in.unit, err); });
    };

    for (std::int64_t record = 1;; ++record) {
        std::int32_t n = 0;
        std::int32_t k = 0;
        if (inLa) {
            bool end = false;
            get_rl(in, true, n, k, end, err);
            if (err.isError()) {
                // A query must not fail because of odd content, so the error is dropped and the
                // answer is simply no match.
                if (query) {
                    err.clear();
                    return damaged(record, "the file ends inside a length field");
                }
                return fail([] {});
            }
            // The end is accepted only where a new record would start; anywhere else the file
            // counts as cut short.
            if (end) return done(true);
        } else {
            unsigned char b[4];
            const std::size_t got = std::fread(b, 1, 4, in.f);
            in.pos += static_cast<std::int64_t>(got);
            if (got == 0) return done(true);
            if (got < 4) return cutShort(record);
            n = getLe32(b);
        }
        // A length larger than the rest of the file is refused before any of the body is read.
        if (n < 0 || n > in.size - in.pos) {
            if (n < 0) return damaged(record, "a record length is negative");
            return cutShort(record);
        }
        // A file is recognised only if its first record has exactly four bytes.
        if (query && n != 4) return done(false);

        std::int32_t kOut = 0;
        if (output) {
            if (outLa) {
                // The closing field will hold the length plus one head byte and up to three extra
                // bytes, so four must still fit below the limit.
                if (n > kMaxFieldValue - 4) return damaged(record, "a record is too long for the other framing");
                wr_lse(out, "s", n, kOut, err);
                if (err.isError()) return fail([] {});
            } else {
                unsigned char b[4];
                putLe32(b, n);
                if (!writeBytes(out, b, 4, err)) return fail([] {});
            }
        }

        // Made once, at the first record, and used again for the others. A query needs four bytes
        // only, as longer first records have been turned away already.
        if (buffer.empty()) {
            try {
                buffer.resize(query ? 4 : kCopyBuffer);
            } catch (const std::bad_alloc&) {
                return fail([&] { zvaerr(kNoMemoryStatus, err); });
            }
        }
        // Bodies go through the buffer in pieces, so memory use does not grow with the record; an
        // empty body skips the loop.
        for (std::int64_t left = n; left > 0;) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
            if (!readExact(in, buffer.data(), chunk)) return cutShort(record);
            if (output && !writeBytes(out, buffer.data(), chunk, err)) return fail([] {});
            left -= static_cast<std::int64_t>(chunk);
        }

        std::int64_t trailing = 0;
        if (inLa) {
            // The closing field counts the body and the leading field together, and its head byte
            // comes last, so its size must be worked out first. For n = 100 the leading field has
            // one extra byte: t is 100 + 1 + 1 = 102, and the closing field takes two bytes.
            const std::int64_t t = std::int64_t{n} + k + 1;
            const int big = t < 64 ? 1 : t < 16384 ? 2 : t < 4194304 ? 3 : 4;
            unsigned char b[4];
            if (!readExact(in, b, static_cast<std::size_t>(big))) return cutShort(record);
            const unsigned char head = b[big - 1];
            // The low two bits of the head repeat the number of extra bytes, so they must agree
            // with the size worked out above.
            if (head % 4 != big - 1) return damaged(record, "a trailing length field is malformed");
            std::int64_t extra = 0;
            // The extra bytes stand highest first. For n = 100 they are 1 and then the head 153:
            // 153 >> 2 is 38, and 38 + 64 * 1 - 1 - 1 gives 100 again.
            for (int j = big - 1; j >= 1; --j) extra = extra * 256 + b[big - 1 - j];
            trailing = (head >> 2) + 64 * extra - k - 1;
        } else {
            unsigned char b[4];
            if (!readExact(in, b, 4)) return cutShort(record);
            trailing = getLe32(b);
        }
        if (trailing != n) return damaged(record, "its leading and trailing lengths disagree");
        // One record with matching lengths settles a query; the rest of the file is not looked at.
        if (query) return done(true);

        if (output) {
            if (outLa) {
                std::int32_t ignored = 0;
                // Uses the extra bytes of the leading field as written to the copy, not those read
                // from the input.
                wr_lse(out, "e", n + kOut + 1, ignored, err);
                if (err.isError()) return fail([] {});
            } else {
                unsigned char b[4];
                putLe32(b, n);
                if (!writeBytes(out, b, 4, err)) return fail([] {});
            }
        }
    }
}

void removeCopy(std::string_view name)
{
    const std::string path(trimmedView(name));
    if (const RunFolder* folder = path.empty() ? nullptr : folderOfFile(path))
        (void)::unlinkat(folder->fd, leafName(path).c_str(), 0);
    // Tried after each removal; it has no effect until the last copy is gone.
    releaseConversionDirectory();
}

}  // namespace

// Counts the bytes needed beyond the six bits in the head: 63 needs none, 100 needs one and 20000
// needs two. The count stops at 3, the most that two bits can hold.
int lengthFieldExtraBytes(std::uint32_t v)
{
    int k = 0;
    for (std::uint32_t q = v / 64; q > 0 && k < 3; q /= 256) ++k;
    return k;
}

// For 100 the head is 36 * 4 + 1 = 145 and the one extra byte is 1, so 's' gives 145, 1 and any
// other place gives 1, 145.
std::vector<unsigned char> encodeLengthField(std::uint32_t v, char place)
{
    // The head byte carries the low six bits and the count of extra bytes;
    // the extra bytes follow it at a record's start ('s') and precede it,
    // in reverse order, at its end.
    const int k = lengthFieldExtraBytes(v);
    const auto head = static_cast<unsigned char>((v % 64) * 4 + static_cast<std::uint32_t>(k));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(k) + 1);
    std::uint32_t q = v / 64;
    for (int j = 0; j < k; ++j, q /= 256) {
        const auto b = static_cast<unsigned char>(q % 256);
        if (place == 's') bytes[static_cast<std::size_t>(j) + 1] = b;
        else bytes[static_cast<std::size_t>(k - 1 - j)] = b;
    }
    bytes[place == 's' ? 0 : static_cast<std::size_t>(k)] = head;
    return bytes;
}

void get_rl(ByteReader& in, bool /*quiet*/, std::int32_t& value, std::int32_t& extra, bool& endReached,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"GET_RL"};
    // Both results stay at -1 when the end is reached or an error occurs, so they cannot be taken
    // for a length.
    value = -1;
    extra = -1;
    endReached = false;
    unsigned char h = 0;
    const ReadResult r = readByte(in, h);
    if (r == ReadResult::End) {
        endReached = true;
        return;
    }
    if (r == ReadResult::Failed) {
        zvrerr(in.unit, errno != 0 ? errno : EIO, err);
        kTrace.trace();
        return;
    }
    const int k = h % 4;
    // The six value bits stay two places up while the extra bytes are added above them. For 145, 1
    // the sum is 144 + 256 = 400, and 400 >> 2 gives 100.
    std::uint32_t sum = h & ~3u;
    for (int j = 1; j <= k; ++j) {
        unsigned char b = 0;
        // Once the head has been read the field must be complete, so an end here is an error and
        // not the end of the records.
        if (readByte(in, b) != ReadResult::Ok) {
            zveofe(in.unit, err);
            kTrace.trace();
            return;
        }
        sum += std::uint32_t{b} << (8 * j);
    }
    value = static_cast<std::int32_t>(sum >> 2);
    extra = k;
}

void wr_lse(ByteWriter& out, std::string_view place, std::int32_t value, std::int32_t& extra, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WR_LSE"};
    const std::string p(trimmedView(place));
    if (p != "s" && p != "e") {
        kTrace.internal("E-Unexpected ACTION", err);
        return;
    }
    const auto v = static_cast<std::uint32_t>(value);
    const std::vector<unsigned char> bytes = encodeLengthField(v, p[0]);
    // Handed back because the closing field of the same record has to include the size of this
    // one.
    extra = lengthFieldExtraBytes(v);
    for (unsigned char b : bytes) {
        if (std::fputc(b, out.f) == EOF) {
            zvwerr(out.unit, errno != 0 ? errno : EIO, err);
            kTrace.trace();
            return;
        }
    }
}

void zvtclf(std::string_view inAction, std::string_view oldName, std::string_view outAction,
            std::string_view newName, bool /*quiet*/, bool& finished, bool& matched, ErrMsg& err)
{
    // The reason for a mismatch is dropped here; callers of this entry see only the two flags and
    // err.
    Mismatch why;
    convertFraming(inAction, oldName, outAction, newName, finished, matched, why, err);
}

void releaseConversionDirectory()
{
    std::string& dir = conversionDirectory();
    if (dir.empty()) return;
    // Through the folder it was made in, and only while its name leads to
    // the directory the run made.  Fails, and keeps the directory, while
    // other copies are still in it.
    const RunFolder* held = heldFolder(dir);
    const RunFolder* in = folderOfFile(dir);
    struct stat sb {};
    if (held == nullptr || in == nullptr || ::fstatat(in->fd, leafName(dir).c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0 ||
        sb.st_dev != held->dev || sb.st_ino != held->ino)
        return;
    if (::unlinkat(in->fd, leafName(dir).c_str(), AT_REMOVEDIR) != 0) return;
    // Only after the removal has succeeded: until then the held folder and its name are still
    // needed for the copies inside.
    forgetRemovedFolder(held->fd);
    dir.clear();
}

void removeConvertedCopy(std::string_view name) { removeCopy(name); }

void zvlahtmn(std::string_view suffix, std::string& tempName, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVLAHTMN"};
    auto& b = zvbas1();
    // The folder of TEMP, or the system's temporary folder when it is unset.
    std::string folder = blanks(5120);
    std::int32_t folderLength = 0;
    zvtempdir(folder, folderLength, err);
    if (kTrace.failed(err)) return;
    // The buffer is blank-padded, and the path built from it must not contain that padding.
    folder.resize(static_cast<std::size_t>(folderLength));
    const std::string_view tempValue = trimmedView(b.envvaluetempasstring);
    const bool tempSet = !isBlank(b.envvaluetempasstring);

    const std::int32_t day = zvrun().integer(49);
    // The day fills three digits of the file name, so a value outside a year is stopped here.
    if (day < 1 || day > 366) {
        kTrace.internal("E-Unexpected DAYNO", err);
        return;
    }

    std::string& dir = conversionDirectory();
    bool usable = true;
    const RunFolder* held = dir.empty() ? nullptr : heldFolder(dir);
    // The directory of an earlier copy is used again as long as it is held and can be written to;
    // otherwise a new one is made.
    if (held == nullptr || ::faccessat(held->fd, ".", W_OK, 0) != 0) {
        std::string tmpl = folder + "/zvcv" + std::to_string(::getpid()) + "XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) != nullptr) {
            dir = buf.data();
            held = heldFolder(dir);
        } else {
            dir.clear();
        }
        usable = held != nullptr;
    }
    const std::string sfx(trimmedView(suffix));
    char dayText[8];
    std::snprintf(dayText, sizeof dayText, "%03d", day);
    for (int i = 1; usable && i <= kMaxTempTries; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i);
        // On day 45 the first try with the suffix ".tmg" gives g0450001.tmg.
        const std::string leaf = "g" + std::string(dayText) + number + sfx;
        const std::string name = dir + "/" + leaf;
        // O_EXCL makes the creation itself the test for a free name, so two runs cannot both take
        // the same one. The mode 0600 keeps the copy to its owner.
        const int fd = ::openat(held->fd, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            // The file exists already at this point, so it is deleted before the error is
            // reported.
            if (name.size() > tempName.size()) {
                (void)::unlinkat(held->fd, leaf.c_str(), 0);
                kTrace.internal("E-CONVNM not long enough", err);
                return;
            }
            assign(tempName, name);
            return;
        }
        // Only a name already in use is worth another number; any other error would meet each
        // further try as well.
        if (errno != EEXIST) break;
    }
    // The advice goes out with its own ErrMsg, so trouble in showing it cannot replace the error
    // set at the end.
    ErrMsg out;
    zvto1(R"( \n \%\% Unable to find a suitable name to use when\n%t)",
          "    converting binary file - see section 15.2.1 of ZKD-4.", 0, out);
    zvto1(R"( Please set Environment variable TEMP to point to a\n%t)",
          R"(   simple place such as C:\TEMP and try again.)", 0, out);
    if (tempSet)
        zvto1(R"( [At present, it seems that TEMP points to\n   %t]\n)", tempValue, 0, out);
    else
        zvto(R"( [At present, it seems that TEMP is not set.]\n)", out);
    kTrace.fail("E-Cannot find new temporary file name", err);
}

// Whether the file has the record framing of the other compiler: the
// query pass of the conversion over its first record.  fujitsuBuild tells
// which framing this build writes.  Failures carry the caller's trace name.
[[nodiscard]] bool hasOtherFraming(const RoutineTrace& trace, std::string_view name, bool& fujitsuBuild, ErrMsg& err)
{
    const std::string code(buildCode(err));
    if (trace.failed(err)) return false;
    if (!convertingCode(code)) {
        trace.internal("E-Unexpected CMPILE", err);
        return false;
    }
    fujitsuBuild = code == "LF90";
    bool finished = false;
    bool matched = false;
    Mismatch why;
    // When fujitsuBuild is true the query looks for the framing with four-byte lengths, otherwise
    // for the one that starts with 0xFD.
    convertFraming(fujitsuBuild ? "fuq" : "laq", name, " ", " ", finished, matched, why, err);
    if (trace.failed(err)) return false;
    return finished && matched;
}

void zvlahcvb(std::string_view name, bool report, bool& converted, std::string& nameToOpen, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVLAHCVB"};
    converted = false;
    if (sigLen(name) > nameToOpen.size()) {
        kTrace.internal("E-CONVNM not long enough", err);
        return;
    }
    // The original name is the default answer: when no conversion is needed or it fails, the
    // caller is left with the file it asked for.
    assign(nameToOpen, name);
    bool fujitsuBuild = false;
    const bool other = hasOtherFraming(RoutineTrace{"ZVLAHCVB"}, name, fujitsuBuild, err);
    if (err.isError() || !other) return;

    bool finished = false;
    bool matched = false;
    Mismatch why;
    std::string temp = blanks(kMaxFileName);
    // This creates the file as well as choosing its name, so from here on every failure has to
    // remove it.
    zvlahtmn(".tmg", temp, err);
    if (kTrace.failed(err)) return;
    convertFraming(fujitsuBuild ? "fuj" : "lah", name, fujitsuBuild ? "lah" : "fuj", temp, finished, matched,
                   why, err);
    if (err.isError() || !finished || !matched) {
        // A copy that stopped part-way is never left behind.
        removeCopy(temp);
        // If err is set the cause has been reported already. Otherwise the content did not match,
        // and the reason kept in why is shown below.
        if (kTrace.failed(err)) return;
        // Whatever failed lies in the file itself: trying again would meet
        // it again.
        ErrMsg out;
        const std::string detail =
            why.record > 0 ? "record " + std::to_string(why.record) + ": " + why.reason : why.reason;
        zvto2(R"(\n \%\% Unable to convert the binary file \b"%t".)", R"(\n  (%t))", name, detail, 0, 0, out);
        kTrace.fail("E-Could not do file conversion", err);
        return;
    }
    if (sigLen(temp) > nameToOpen.size()) {
        removeCopy(temp);
        kTrace.internal("E-CONVNM not long enough", err);
        return;
    }
    // From here the copy belongs to the caller, who deletes it with removeConvertedCopy when done.
    converted = true;
    assign(nameToOpen, trimmedView(temp));
    if (report) {
        const std::string_view fmt = fujitsuBuild ? R"([Converted Fujitsu file \b"%t" to Lahey file \b"%t".])"
                                                  : R"([Converted Lahey file \b"%t" to Fujitsu file \b"%t".])";
        zvto2(fmt, R"(\x)", trimmedView(name), trimmedView(temp), 0, 0, err);
        if (err.isError()) kTrace.trace();
    }
}

void zvcvbf(std::string_view name, bool& converted, std::string& nameToOpen, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCVBF"};
    converted = false;
    if (sigLen(name) > nameToOpen.size()) {
        kTrace.internal("E-CONVNM not long enough", err);
        return;
    }
    assign(nameToOpen, name);
    const std::string code(buildCode(err));
    if (kTrace.failed(err)) return;
    // Must come before the call to zvlahcvb, which treats such a build as an internal error; here
    // it only means that there is nothing to convert.
    if (!convertingCode(code)) return;
    int convert = 0;
    int second = 0;
    zvclf(convert, second, err);
    if (kTrace.failed(err)) return;
    if (!convert) return;
    // The second setting decides whether a successful conversion is announced.
    zvlahcvb(name, second != 0, converted, nameToOpen, err);
    if (err.isError()) kTrace.trace();
}

void zvlahtbf(std::string_view name, int& answer, ErrMsg& err)
{
    int on = 0;
    zvtlf(on, err);
    if (err.isError()) {
        RoutineTrace{"ZVLAHTBF"}.trace();
        return;
    }
    if (!on) return;
    bool fujitsuBuild = false;
    // The answer is changed only when the other framing is found, so the caller must set it
    // beforehand. A failure in the query leaves it alone too, and has been traced by then.
    if (hasOtherFraming(RoutineTrace{"ZVLAHTBF"}, name, fujitsuBuild, err)) answer = fujitsuBuild ? 21 : 22;
}

}  // namespace services
