/*
 * Copies blocks of text lines between a line file, either sequential text or direct access, and a
 * binary file in "4b" or Header Array form. zvdt4b checks the action and sizes, then takes one of
 * three paths: lines into the binary file, a "4b" block out of it or into another "4b" file, or a
 * Header Array block out of it. On the way in, LineSource delivers lines in 256-character buffers
 * and writeBlock stores them all at the width of the longest; linesToBlock joins at writeBlock
 * with lines already in memory. On the way out, writeLine restores the form of the line file.
 * Errors are reported in err and end the copy at once.
 */
#include "auxfiles/textblocks.hpp"
#include "auxfiles/labelrecords.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "harray/headersearch.hpp"
#include "harray/recordread.hpp"
#include "harray/typedio.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/recfile.hpp"
#include "tables/directrecords.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"ZVDT4B"};
// zvdt4b tests for seven of these by name and treats what remains as "hatod" or "hatot", so a new
// action needs its own branch as well as an entry here.
const std::array<std::string_view, 9> kActions{"dto4b", "tto4b", "dtoha", "ttoha", "4bto4b",
                                               "4btod", "4btot", "hatod", "hatot"};

// Used for Header Arrays alone, since a "4b" block has no place for a long name.
std::string_view longNameOf(std::string_view header)
{
    if (header == "QBFL") return "Lines of the QUENDIL Input file";
    if (header == "CMDF") return "Lines of the Command file";
    if (header == "STFL") return "Lines of the STI file used to run QUENDIL";
    return "[Written by ZVDT4B]";
}

// The significant length, 1 for a blank line.
std::int32_t lengthOf(std::string_view line) { return static_cast<std::int32_t>(std::max<std::size_t>(1, services::sigLen(line))); }

// The lines of the source, one at a time, in the 256-character buffer.
class LineSource {
public:
    // The record length matters for direct access alone; text lines bring their own length.
    LineSource(int unit, bool direct, std::int32_t recordLength) : unit_(unit), direct_(direct), recl_(recordLength) {}

    [[nodiscard]] bool rewind(ErrMsg& err)
    {
        // Direct-access records are fetched by number, so there is no position to reset.
        if (direct_) return true;
        services::zvrew(unit_, err);
        return !kTrace.failed(err);
    }
    // Line k (direct access) or the next line; false at the end of a text
    // file (ended set) or on an error.
    [[nodiscard]] bool next(std::int32_t k, std::string& line, bool& ended, ErrMsg& err)
    {
        // Cleared on each call so that a false result can be told apart: with ended set the text
        // ran out, without it err holds an error.
        ended = false;
        if (direct_) {
            // The buffer has to be exactly one record long before the read; it is widened to the
            // common 256 characters afterwards.
            std::string record(static_cast<std::size_t>(recl_), ' ');
            tables::qbgtrc(unit_, k, record, err);
            if (kTrace.failed(err)) return false;
            line = services::padded(record, static_cast<std::size_t>(kMaxLine));
            return true;
        }
        services::RecordFile* f = services::unitFile(unit_);
        std::string raw;
        services::IoStatus st;
        if (f == nullptr || !f->readLine(raw, st)) {
            if (f != nullptr && st.endOfFile()) {
                ended = true;
                return false;
            }
            // A unit with no file has no status of its own, so it is reported with the
            // not-connected code.
            services::zvrerr(unit_, f == nullptr ? services::kNotConnected : st.code, err);
            kTrace.report(err);
            return false;
        }
        line = services::padded(raw, static_cast<std::size_t>(kMaxLine));
        return true;
    }

private:
    int unit_;
    bool direct_;
    std::int32_t recl_;
};

// A direct-access record is filled with blanks to its full length, while a text line loses its
// trailing blanks. A line holding "ab" in the 256-character buffer is written as 2 characters, and
// a blank line as a single blank.
bool writeLine(int unit, bool direct, std::int32_t recordLength, std::int32_t k, std::string_view line, ErrMsg& err)
{
    if (direct) {
        tables::qbptrc(unit, k, services::padded(line, static_cast<std::size_t>(recordLength)), err);
        return !kTrace.failed(err);
    }
    services::RecordFile* f = services::unitFile(unit);
    services::IoStatus st;
    if (f == nullptr || !f->writeLine(line.substr(0, static_cast<std::size_t>(lengthOf(line))), st)) {
        services::zvwerr(unit, f == nullptr ? services::kNotConnected : st.code, err);
        kTrace.report(err);
        return false;
    }
    return true;
}

// The count record of a "4b" block just found.
[[nodiscard]] bool countRecord(int unit, std::int32_t& nlines, std::int32_t& maxlen, ErrMsg& err)
{
    harray::InRecord rec;
    if (!harray::readNextRecord(unit, rec, kTrace, err)) return false;
    // Steps over the four-character label that precedes the values in a labelled record.
    rec.skip(4);
    nlines = rec.i32();
    maxlen = rec.i32();
    // The length check follows the reads: a record too short for both counts shows up here, and
    // the values must not be used when the result is false.
    return !harray::reportShort(unit, rec, kTrace, err);
}

// The lines (each in the 256-character buffer) as the block `header` of
// the binary file: a "4b" block (the header record, the count record of
// the number of lines and their longest length, a labelled record a line)
// or a Header Array character array.
void writeBlock(bool fourB, const std::vector<std::string>& lines, int binaryUnit, std::string_view header, ErrMsg& err)
{
    const auto nlines = static_cast<std::int32_t>(lines.size());
    // Starts at 1, so a block with no lines or just blank ones still has a width of one character.
    std::int32_t maxlen = 1;
    for (const std::string& l : lines) maxlen = std::max(maxlen, lengthOf(l));
    // One width serves the whole block: with the lines "ab" and "abcd" it is 4, and "ab" is stored
    // followed by two blanks.
    const auto width = static_cast<std::size_t>(maxlen);
    if (fourB) {
        writeHeaderRecord(binaryUnit, header, err);
        if (!err.isError()) writeLabelledInts(binaryUnit, "    ", {nlines, maxlen}, err);
        if (kTrace.failed(err)) return;
        for (const std::string& l : lines) {
            // Each record carries exactly width characters, because the reader takes the longest
            // length from the count record and expects that many in every line record.
            writeLabelledText(binaryUnit, "    ", std::string_view(l).substr(0, width), err);
            if (kTrace.failed(err)) return;
        }
        return;
    }
    std::vector<std::string> cut;
    // At least one element is allocated, so putcv receives a real array even when nlines is 0.
    if (!services::tryAllocate(cut, std::max<std::int32_t>(nlines, 1), std::string(width, ' ')))
        return kTrace.noMemory(err);
    for (std::size_t k = 0; k < lines.size(); ++k) cut[k] = lines[k].substr(0, width);
    harray::putcv(binaryUnit, header, cut, maxlen, 1, nlines, maxlen, longNameOf(header), err);
    (void)kTrace.failed(err);
}

}  // namespace

void linesToBlock(std::string_view action, std::span<const std::string> lines, int binaryUnit, std::string_view header,
                  ErrMsg& err)
{
    if (action != "tto4b" && action != "ttoha") return kTrace.unexpected("ACTION: ", action, err);
    if (header.size() != 4) return kTrace.internal("E-HEADER problem", err);
    std::vector<std::string> padded;
    if (!services::tryAllocate(padded, lines.size(), std::string())) return kTrace.noMemory(err);
    // Padding gives these lines the same shape as those from LineSource. Without it a short line
    // would yield a record narrower than the width announced in the count record.
    for (std::size_t k = 0; k < lines.size(); ++k) padded[k] = services::padded(lines[k], static_cast<std::size_t>(kMaxLine));
    writeBlock(action == "tto4b", padded, binaryUnit, header, err);
}

// For the four actions that write from a line file, found is left untouched. When reading, a
// missing block sets found to false and returns without an error, leaving nlines as it was.
void zvdt4b(std::string_view action, int lineUnit, int binaryUnit, std::int32_t recl, std::string_view header,
            bool& found, std::int32_t& nlines, ErrMsg& err)
{
    if (std::find(kActions.begin(), kActions.end(), action) == kActions.end())
        return kTrace.unexpected("ACTION: ", action, err);
    const bool direct = action == "dto4b" || action == "dtoha" || action == "4btod" || action == "hatod";
    // A longer record would not fit the 256-character line buffer, so it is refused before
    // anything is read.
    if (direct && recl > kMaxLine) return kTrace.internal("E-MMLINE is too small", err);
    if (header.size() != 4) return kTrace.internal("E-HEADER problem", err);

    if (action == "dto4b" || action == "tto4b" || action == "dtoha" || action == "ttoha") {
        LineSource source(lineUnit, direct, recl);
        if (!source.rewind(err)) return;
        std::vector<std::string> lines;
        std::string line;
        bool ended = false;
        try {
            // Direct access copies records 1 to nlines, so a count of 0 gives an empty block. A
            // text file has no count, and the loop runs until next reports the end.
            for (std::int32_t k = 1; direct ? k <= nlines : true; ++k) {
                if (!source.next(k, line, ended, err)) {
                    if (ended) break;
                    return;
                }
                lines.push_back(line);
            }
        } catch (const std::bad_alloc&) {
            // The lines are collected one by one without knowing their number, so running out of
            // memory surfaces as an exception here and is turned into the usual error.
            return kTrace.noMemory(err);
        }
        if (!direct) nlines = static_cast<std::int32_t>(lines.size());
        writeBlock(action == "dto4b" || action == "tto4b", lines, binaryUnit, header, err);
        return;
    }

    if (action == "4btod" || action == "4btot" || action == "4bto4b") {
        // In "4bto4b" the unit that otherwise holds text lines is the source, and binaryUnit is
        // the destination.
        const int from = action == "4bto4b" ? lineUnit : binaryUnit;
        if (action == "4bto4b") {
            services::zvrew(from, err);
            if (kTrace.failed(err)) return;
        }
        std::int32_t present = 0;
        harray::ps4bfs(from, header, present, err);
        if (kTrace.failed(err)) return;
        found = present != 0;
        if (!found) return;
        std::int32_t maxlen = 0;
        if (!countRecord(from, nlines, maxlen, err)) return;
        // The longest line must fit a direct-access record, or its end would be lost. With a
        // record length of 80, a block whose longest line is 100 is refused before any line is
        // written.
        if (action == "4btod" && recl < maxlen) return kTrace.internal("E-LLDAF,MAXL problem", err);
        if (maxlen > kMaxLine) return kTrace.internal("E-MMLINE is too small", err);
        if (action == "4bto4b") {
            // The header and count records go out first, with the counts as read, so the copy
            // announces exactly the records that the loop below adds.
            writeHeaderRecord(binaryUnit, header, err);
            if (!err.isError()) writeLabelledInts(binaryUnit, "    ", {nlines, maxlen}, err);
            if (kTrace.failed(err)) return;
        }
        for (std::int32_t k = 1; k <= nlines; ++k) {
            harray::InRecord rec;
            if (!harray::readNextRecord(from, rec, kTrace, err)) return;
            rec.skip(4);
            const std::string line = services::padded(rec.text(static_cast<std::size_t>(maxlen)), kMaxLine);
            if (harray::reportShort(from, rec, kTrace, err)) return;
            if (action == "4bto4b") {
                // Cut back from 256 to the source's width, to match the longest length already
                // written in the count record.
                writeLabelledText(binaryUnit, "    ", std::string_view(line).substr(0, static_cast<std::size_t>(maxlen)),
                                  err);
                if (kTrace.failed(err)) return;
            } else if (!writeLine(lineUnit, direct, recl, k, line, err)) {
                return;
            }
        }
        return;
    }

    // "hatod", "hatot".
    std::int32_t present = 0;
    harray::ps4bfsbs(binaryUnit, header, present, err);
    if (kTrace.failed(err)) return;
    found = present != 0;
    if (!found) return;
    std::int32_t stored = 0;
    harray::hahmd1(binaryUnit, header, stored, err);
    if (kTrace.failed(err)) return;
    std::string kind(2, ' ');
    std::int32_t ndim = 0, total = 0;
    std::array<std::int32_t, 7> sizes{};
    harray::hahmd7(binaryUnit, header, 1, 1, 0, "1C", kind, ndim, sizes, total, err);
    if (kTrace.failed(err)) return;
    // Kept at 1 or more so that the strings allocated below are not empty.
    const std::int32_t length = std::max(sizes[1], 1);
    std::vector<std::string> lines;
    if (!services::tryAllocate(lines, std::max<std::int32_t>(stored, 1), std::string(static_cast<std::size_t>(length), ' ')))
        return kTrace.noMemory(err);
    std::int32_t read = 0, w = 0;
    std::string longName = services::blanks(70);
    harray::getcvn(binaryUnit, header, lines, length, 1, read, w, longName, err);
    if (kTrace.failed(err)) return;
    // The array was sized from the stored count, so the number of lines actually read has to agree
    // with it before the lines are used.
    if (read != stored) return kTrace.internal("E-NSRead problem", err);
    if (action == "hatod" && recl < w) return kTrace.internal("E-ChLRead is too large", err);
    nlines = stored;
    for (std::int32_t k = 1; k <= nlines; ++k) {
        const std::string& l = lines[static_cast<std::size_t>(k - 1)];
        // For "hatot" a line over 256 characters is cut here, where a "4b" block that wide is
        // refused. For "hatod" nothing is lost, as the width read has passed the check against
        // recl, itself at most 256.
        const std::string line = services::padded(std::string_view(l).substr(0, std::min<std::size_t>(l.size(), kMaxLine)), kMaxLine);
        if (!writeLine(lineUnit, direct, recl, k, line, err)) return;
    }
}

}  // namespace auxfiles
