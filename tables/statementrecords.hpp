// The statement records of the Auxiliary Statement file and of the
// extra-statement (EXS) file that the set and subset routines read.
//
// Each record is one struct whose fields() lists its items once, in record
// order, with their widths; the readers here and the writers (the test
// builder, the statement language) are all made from that one list, so a
// field can never be read at another place than it is written:
//
//     template <class V> void fields(V& v)
//     {
//         v.text(lead, 4);
//         v.i32(n1);
//         ...
//     }
//
// Integers are 4 bytes little-endian, a logical is a 4-byte integer (nonzero
// true), a text of width n is n blank-padded bytes, with nothing between
// items.  A record shorter than its list is a read error; a longer record is
// read as far as the list goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/bytes.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"

namespace tables {

using services::blanks;

// ---- The records ----------------------------------------------------------

// First record of every statement: 4 blanks and the two-letter type ("st",
// "ss", "tr", "3t", "cv"); "dn", with no data record, ends a non-empty
// extra-statement file.
struct TypeRecord {
    std::string lead = blanks(4);
    std::string type = blanks(2);

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.text(type, 2);
    }
};

// Data record of a set statement ("st").
struct SetRecord {
    std::string lead = blanks(4);
    std::int32_t n1 = 0;            // set number
    std::string name = blanks(12);  // set name, for messages
    std::int32_t szub0 = 0;         // room the compiler gave the set
    char type = ' ';                // 'n' non-intertemporal, 'i' intertemporal
    char szst = ' ';                // size: 'f' fixed, 'c' coefficient, 'e' from the file
    char elst = ' ';                // names: 'r' 'i' 'p' 'E' 'F' '=' 'R', 'f' or other: none
    std::int32_t elfn = 0;          // logical file of the names ('r')
    std::string elhd = blanks(4);   // header of the names ('r')
    std::int32_t isin = 0;          // first index; ranked: the set ranked
    std::int32_t iein = 0;          // last index; ranked: coefficient (>0) or -variable
    std::int32_t szcn = 0;          // size coefficient (<= 0 none)
    std::int32_t iscn = 0;          // coefficient added to isin (<= 0 none)
    std::int32_t iecn = 0;          // coefficient added to iein (<= 0 none)
    std::string istem = blanks(6);  // stem; ranked: 'u' or 'd'
    char iscomp = ' ';              // ' ', '=', 'r', 'p', 'e'
    std::int32_t opset1 = 0;
    std::int32_t opset2 = 0;
    std::int32_t setcnd = 0;        // logical: defined by a condition
    char postsim = ' ';             // 'y' post-simulation, 'n' ordinary

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.i32(n1);
        v.text(name, 12);
        v.i32(szub0);
        v.ch(type);
        v.ch(szst);
        v.ch(elst);
        v.i32(elfn);
        v.text(elhd, 4);
        v.i32(isin);
        v.i32(iein);
        v.i32(szcn);
        v.i32(iscn);
        v.i32(iecn);
        v.text(istem, 6);
        v.ch(iscomp);
        v.i32(opset1);
        v.i32(opset2);
        v.i32(setcnd);
        v.ch(postsim);
    }
};

// Header record of an extra subset statement (EXS file only), read ahead
// of the data record.
struct SubsetHeaderRecord {
    std::string lead = blanks(4);
    std::int32_t ssno = 0;          // subset number
    char settp = ' ';               // small set 'n' or 'i'
    std::int32_t smallSet = 0;
    char kind = ' ';                // 'C' complement, else the data record's kind

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.i32(ssno);
        v.ch(settp);
        v.i32(smallSet);
        v.ch(kind);
    }
};

// Data record of a subset between non-intertemporal sets.
struct SubsetRecord {
    std::string lead = blanks(4);
    std::int32_t ssno = 0;
    std::int32_t smallSet = 0;
    std::int32_t bigSet = 0;
    char sstp = ' ';                // 'e' by elements, 'n' by numbers, 'f' nothing here
    std::int32_t fileNo = 0;        // logical file of the numbers ('n')
    std::string header = blanks(4); // header of the numbers ('n')
    std::string smallName = blanks(12);
    std::string bigName = blanks(12);
    char postsim = ' ';

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.i32(ssno);
        v.i32(smallSet);
        v.i32(bigSet);
        v.ch(sstp);
        v.i32(fileNo);
        v.text(header, 4);
        v.text(smallName, 12);
        v.text(bigName, 12);
        v.ch(postsim);
    }
};

// Data record of a subset between intertemporal sets.
struct IntertemporalSubsetRecord {
    std::string lead = blanks(4);
    std::int32_t ssno = 0;
    std::int32_t smallSet = 0;
    std::int32_t bigSet = 0;
    char elst = ' ';                // '=' or 'f' names known, 'i' index ranges
    std::string smallName = blanks(12);
    std::string bigName = blanks(12);
    char postsim = ' ';

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.i32(ssno);
        v.i32(smallSet);
        v.i32(bigSet);
        v.ch(elst);
        v.text(smallName, 12);
        v.text(bigName, 12);
        v.ch(postsim);
    }
};

// Data record of a complement subset: the small set is Y without X, found
// through the chain of subsets leading from X up to Y.
struct ComplementRecord {
    std::string lead = blanks(4);
    std::int32_t bigSet = 0;        // Y
    std::int32_t outSet = 0;        // X
    std::int32_t nchain = 0;        // N
    std::vector<std::int32_t> chain;   // N subset numbers
    std::string smallName = blanks(12);
    std::string bigName = blanks(12);
    char postsim = ' ';

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.i32(bigSet);
        v.i32(outSet);
        v.i32(nchain);
        v.i32s(chain, nchain);
        v.text(smallName, 12);
        v.text(bigName, 12);
        v.ch(postsim);
    }
};

// Range restriction of a coefficient ("cv"), read after a TypeRecord of
// type "cv" at the place of the statement after which the values are
// tested.  Sets beyond the argument count are taken as set 1 by the reader.
struct RangeRestrictionRecord {
    std::string lead = blanks(4);
    char when = ' ';                  // 's' initial values, 'u' updated values
    std::string relation = blanks(2); // "GE", "GT", "LE" or "LT"
    std::string bound = blanks(20);   // a real number as text
    std::int32_t coefficient = 0;     // number (the name decides)
    std::int32_t nargs = 0;           // arguments, 0 to 7
    std::vector<std::int32_t> sets;   // nargs set numbers, first argument first
    std::string name = blanks(12);    // coefficient name
    std::int32_t exempt = 0;          // logical: no test of initial values

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.ch(when);
        v.text(relation, 2);
        v.text(bound, 20);
        v.i32(coefficient);
        v.i32(nargs);
        v.i32s(sets, nargs);
        v.text(name, 12);
        v.i32(exempt);
    }
};

// Transfer statement ("tr"): after the type record, the one record that
// the Header Array transfer reads.
struct TransferRecord {
    std::string lead = blanks(4);
    std::string header = blanks(4);   // the header, or " % r" unread, " % w" unwritten headers
    std::int32_t fromFile = 0;        // logical file, positive
    std::int32_t toFile = 0;          // logical file, or minus fromFile for its updated version
    char ifHeaderExists = 'n';        // 'y': only when the header exists

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.text(header, 4);
        v.i32(fromFile);
        v.i32(toFile);
        v.ch(ifHeaderExists);
    }
};

// Write and display statements ("3t").  After the type record: the kind
// record, for a mapping write the mapping record, the object record, for a
// write the long-name record, and for an argument list an index record.

struct WriteKindRecord {
    std::string lead = blanks(4);
    std::string kind = blanks(2);     // "wm" mapping write, "wr" other write, "ds" display
    std::int32_t statement = 0;

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.text(kind, 2);
        v.i32(statement);
    }
};

struct WriteMappingRecord {
    std::string lead = blanks(4);
    char form = 'i';                  // 'i' element numbers, 'c' element names
    std::int32_t coefficient = 0;
    std::string name = blanks(12);
    std::int32_t domain = 0;          // CSMPDM
    std::int32_t codomain = 0;        // CSMPCD
    std::int32_t longNameLength = 1;

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.ch(form);
        v.i32(coefficient);
        v.text(name, 12);
        v.i32(domain);
        v.i32(codomain);
        v.i32(longNameLength);
    }
};

struct WriteObjectRecord {
    std::string lead = blanks(4);
    char objectKind = 's';            // 's' whole, 'c' argument list, 'S' with subset maps
    std::int32_t object = 0;          // coefficient; variable (write); -variable (display); -set
    std::int32_t nargs = 0;
    std::vector<std::int32_t> sets;   // nargs argument sets
    std::int32_t file = 0;            // logical file, -1 the terminal, 0 a display
    std::int32_t file2 = 0;           // the file again (0 for NUMFL + 1); display: 0 or -2456
    char fileForm = '?';
    std::string header = blanks(4);
    std::string header2 = blanks(4);
    std::int32_t longNameLength = 1;
    char objectType = 'r';            // CSTP, 'r' variable, 's' set, 'S' all sets
    std::int32_t csow = 0;            // logical
    std::string name = blanks(15);
    std::int32_t updateMode = 0;      // logical
    char readFlag = 'y';
    std::string textOrder = std::string("???");
    char separator = ' ';
    std::int32_t readNumber = 0;
    char csiufm = ' ';                // 'n' for a set
    std::string label = blanks(80);
    char postsim = 'n';
    std::int32_t variableWrite = 0;   // logical
    char headerExists = ' ';

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.ch(objectKind);
        v.i32(object);
        v.i32(nargs);
        v.i32s(sets, nargs);
        v.i32(file);
        v.i32(file2);
        v.ch(fileForm);
        v.text(header, 4);
        v.text(header2, 4);
        v.i32(longNameLength);
        v.ch(objectType);
        v.i32(csow);
        v.text(name, 15);
        v.i32(updateMode);
        v.ch(readFlag);
        v.text(textOrder, 3);
        v.ch(separator);
        v.i32(readNumber);
        v.ch(csiufm);
        v.text(label, 80);
        v.ch(postsim);
        v.i32(variableWrite);
        v.ch(headerExists);
    }
};

// The long name of a write: exactly `length` characters.
struct LongNameRecord {
    std::string lead = blanks(4);
    std::int32_t length = 1;          // not on the file: the object record's long-name length
    std::string text = blanks(1);

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.text(text, static_cast<std::size_t>(length < 0 ? 0 : length));
    }
};

// Index record of an argument list: per argument its element number (0 for
// an index).  With subset maps (object kind 'S') also the small sets, the
// map counts (negative over intertemporal sets), their total and the
// subset statements of every chain, argument after argument.
struct WriteIndexRecord {
    bool maps = false;                // not on the file: the object kind is 'S'
    std::int32_t nargs = 0;           // not on the file: from the object record
    std::string lead = blanks(4);
    std::vector<std::int32_t> elements;
    std::vector<std::int32_t> smallSets;
    std::vector<std::int32_t> mapCounts;
    std::int32_t totalMaps = 0;
    std::vector<std::int32_t> chains;
    std::int32_t flag = 0;            // logical, false

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.i32s(elements, nargs);
        if (maps) {
            v.i32s(smallSets, nargs);
            v.i32s(mapCounts, nargs);
            v.i32(totalMaps);
            v.i32s(chains, totalMaps);
        }
        v.i32(flag);
    }
};

// ---- Equation phase: simple submatrices ("sf") -----------------------------

// Description of a simple submatrix, read after a TypeRecord of type "sf".
// The loop nest runs nrow row indices then ninner inner indices; the row
// advances with the last-listed row index fastest, while an equation's
// components number its first argument fastest, so an equation over
// (a1..ak) lists its row sets as (ak..a1).  Limits: nrow and ninner at most
// 4 each, nv and nc at most 7.
struct SimpleSubmatrixRecord {
    std::string lead = blanks(4);
    char sign = '+';                  // '+' or '-', applied to every entry
    std::string kind = blanks(2);     // "cf" coefficient values; else the constant
    std::int32_t constantLength = 0;  // significant characters of constant
    std::string constant = blanks(20);
    std::string text = blanks(20);    // unused by the reader
    std::int32_t nrow = 0;
    std::int32_t ninner = 0;
    std::int32_t nindex = 0;          // nrow + ninner
    std::vector<std::int32_t> indexSets;   // nindex set numbers, row indices first
    std::int32_t variable = 0;
    std::string variableName = blanks(15);
    std::int32_t nv = 0;
    std::vector<std::int32_t> variablePositions;   // > 0 loop index, < 0 fixed element
    std::vector<std::int32_t> variableSets;
    std::int32_t nc = 0;
    std::vector<std::int32_t> coefficientPositions;
    std::vector<std::int32_t> coefficientSets;

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.ch(sign);
        v.text(kind, 2);
        v.i32(constantLength);
        v.text(constant, 20);
        v.text(text, 20);
        v.i32(nrow);
        v.i32(ninner);
        v.i32(nindex);
        v.i32s(indexSets, nindex);
        v.i32(variable);
        v.text(variableName, 15);
        v.i32(nv);
        v.i32s(variablePositions, nv);
        v.i32s(variableSets, nv);
        v.i32(nc);
        v.i32s(coefficientPositions, nc);
        v.i32s(coefficientSets, nc);
    }
};

// ---- Extrapolation data ("BUDX") -------------------------------------------
//
// After the tag a sequence of action records (a TypeRecord: 4 blanks and
// the action "st", "sf", "cv", "wr", "wm", "sn", "el", "ef", "3t", "dn"),
// some followed by data records of their own, all beginning with 4 blanks.

// After "sf": the start of one updated data file.
struct UpdateFileRecord {
    std::string lead = blanks(4);
    std::int32_t readFile = 0;        // RDFN; 0 means NUMFL + 1
    std::int32_t writeFile = 0;       // WRFN; 0 means NUMFL + 1
    char form = 'h';                  // WRFLTP: 'h' Header Array, 't' text

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.i32(readFile);
        v.i32(writeFile);
        v.ch(form);
    }
};

// After "cv": the range test of the next "wr".
struct UpdateRangeRecord {
    std::string lead = blanks(4);
    std::string relation = blanks(2); // "GE", "GT", "LE" or "LT"
    std::string bound = blanks(20);   // a real number as text

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.text(relation, 2);
        v.text(bound, 20);
    }
};

// After "wm": the form of the mapping's values, 'c' element names; the
// "wr" records follow.
struct UpdateMappingRecord {
    std::string lead = blanks(4);
    char form = 'c';

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.ch(form);
    }
};

// After "wr" the records of a data statement's object: the
// WriteObjectRecord (the extrapolation reads its items up to the label: the
// mapping kind, argument sets, FLNO, header, long-name length, type, name,
// INREAD in readFlag, READNO, and "y" in csiufm for an updated
// coefficient), then a LongNameRecord 70 wide (a reader taking its first L
// characters finds them whatever L is), then for mapping kinds 'c' and 'S'
// the UpdateIndexRecord.

// Last record after "wr", mapping kinds 'c' and 'S': per argument the
// element it is fixed to (0 all).  Kind 'S' adds the subset each argument
// runs through, the map counts, their total M and min(M, 60) map entries.
struct UpdateIndexRecord {
    bool maps = false;                // not on the file: the mapping kind is 'S'
    std::int32_t nind = 0;            // not on the file: from the write record
    std::string lead = blanks(4);
    std::vector<std::int32_t> ieint;
    std::vector<std::int32_t> subsets;
    std::vector<std::int32_t> nssmap;
    std::int32_t totalMaps = 0;
    std::vector<std::int32_t> mapList;

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.i32s(ieint, nind);
        if (maps) {
            v.i32s(subsets, nind);
            v.i32s(nssmap, nind);
            v.i32(totalMaps);
            v.i32s(mapList, totalMaps < 60 ? totalMaps : 60);
        }
    }
};

// After "sn" or "el": a header copied without extrapolation (an integer
// header of a set's size, or a set's element names).
struct UpdateCopyRecord {
    std::string lead = blanks(4);
    std::int32_t set = 0;
    std::string header = blanks(4);

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.i32(set);
        v.text(header, 4);
    }
};

// After "ef": what becomes of the per-calculation files, 'k' keep, 'd' delete.
struct UpdateFileEndRecord {
    std::string lead = blanks(4);
    char action = 'k';

    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.ch(action);
    }
};

// ---- Encoding and decoding from the field lists ----------------------------

// Builds a record body from a field list.
class RecordEncoder {
public:
    void text(const std::string& s, std::size_t width) { services::putChars(out_, services::padded(s, width)); }
    void ch(const char& c) { out_.push_back(static_cast<std::byte>(c)); }
    void i32(const std::int32_t& v) { services::putInt32(out_, v); }
    // The list's first `count` values (zeros beyond its end).
    void i32s(const std::vector<std::int32_t>& v, std::int32_t count)
    {
        for (std::int32_t k = 0; k < count; ++k)
            services::putInt32(out_, static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : 0);
    }
    const std::vector<std::byte>& body() const { return out_; }

private:
    std::vector<std::byte> out_;
};

// Takes a record body apart by a field list.  A field past the end of the
// body leaves its value as it was and marks the body short.  An integer
// list is bounded by the bytes the body holds, never by the count alone.
class RecordDecoder {
public:
    explicit RecordDecoder(std::span<const std::byte> body) : in_(body) {}
    void text(std::string& s, std::size_t width)
    {
        if (!take(width)) return;
        s = services::getChars(in_, pos_ - width, width);
    }
    void ch(char& c)
    {
        if (!take(1)) return;
        c = static_cast<char>(in_[pos_ - 1]);
    }
    void i32(std::int32_t& v)
    {
        if (!take(4)) return;
        v = services::getInt32(in_, pos_ - 4);
    }
    void i32s(std::vector<std::int32_t>& v, std::int32_t count)
    {
        v.clear();
        if (count <= 0) return;
        if (static_cast<std::uint64_t>(count) * 4u > in_.size() - pos_) {
            short_ = true;
            pos_ = in_.size();
            return;
        }
        v.reserve(static_cast<std::size_t>(count));
        for (std::int32_t k = 0; k < count; ++k) {
            v.push_back(services::getInt32(in_, pos_));
            pos_ += 4;
        }
    }
    [[nodiscard]] bool isShort() const { return short_; }

private:
    [[nodiscard]] bool take(std::size_t n)
    {
        if (short_ || n > in_.size() - pos_) {
            short_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }
    std::span<const std::byte> in_;
    std::size_t pos_ = 0;
    bool short_ = false;
};

template <class Record>
std::vector<std::byte> encodeRecord(Record rec)
{
    RecordEncoder enc;
    rec.fields(enc);
    return enc.body();
}

// False when the body is shorter than the record's field list.
template <class Record>
[[nodiscard]] bool decodeRecord(std::span<const std::byte> body, Record& rec)
{
    RecordDecoder dec(body);
    rec.fields(dec);
    return !dec.isShort();
}

// ---- Reading from a unit ----------------------------------------------------

// How a failed read is reported.  Both print the standard "**STOP since ..."
// lines; they differ in the message set.
enum class RecordReadReport {
    Plain,   // "E-Read error" / "E--END OF FILE DURING READ" (zvrerr, zveofe)
    Stop,    // "E--READ ERROR" / "E--END OF FILE DURING READ"
};

// Reads the next record of the unit's sequential file into body.  On a
// failure prints the report and sets the message (no trace line: the
// caller adds its own).
[[nodiscard]] bool readStatementBody(int unit, std::vector<std::byte>& body, RecordReadReport report,
                       services::ErrMsg& err);
// A record shorter than its field list, reported as a read error of the
// run time (a read asking for more than the record holds).
void reportShortRecord(int unit, RecordReadReport report, services::ErrMsg& err);

// Writes one record to the unit's sequential file; a failure is reported
// by zvwerr (no trace line).
[[nodiscard]] bool writeStatementBody(int unit, std::span<const std::byte> body, services::ErrMsg& err);

template <class Record>
[[nodiscard]] bool writeStatementRecord(int unit, const Record& rec, services::ErrMsg& err)
{
    return writeStatementBody(unit, encodeRecord(rec), err);
}

// The type record of a statement.
[[nodiscard]] bool writeTypeRecord(int unit, std::string_view type, services::ErrMsg& err);

template <class Record>
[[nodiscard]] bool readStatementRecord(int unit, Record& rec, RecordReadReport report, services::ErrMsg& err)
{
    std::vector<std::byte> body;
    if (!readStatementBody(unit, body, report, err)) return false;
    if (!decodeRecord(body, rec)) {
        reportShortRecord(unit, report, err);
        return false;
    }
    return true;
}

}  // namespace tables
