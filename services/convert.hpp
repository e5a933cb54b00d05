// Binary files of another record framing.
//
// This build frames every record of a binary file with its length as a
// 4-byte little-endian integer before and after the body ("fu" framing).
// Builds under other compilers wrote files that begin with the byte 0xFD and
// frame each record with length fields of 1 to 4 bytes ("la" framing):
//
//   leading field of a value v: head byte (v mod 64) * 4 + k, then the k
//   extra bytes of v / 64, least significant first (k = 0 below 64, 1 below
//   16384, 2 below 4194304, else 3);
//   trailing field: the value n + k + 1 (the distance back to the record's
//   start), its extra bytes written backwards and its head byte last, so
//   that the file can be read from its end.
//
// An existing binary file in the "la" framing is recognised and converted
// into a temporary copy in this build's framing, which is read in its place
// and deleted when its unit is closed.  The copies of one run live in a
// directory of their own (inside TEMP, or the current directory), so two
// runs never meet each other's copies.  Every file is reached through its
// folder held (services/runfolder.hpp): the file converted in the folder
// the run first reached for its name, the copies in the conversion
// directory the run made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace services {

// Converts the file when it is of the other framing (and the run asks for
// conversion); nameToOpen is then the copy's name.
void zvcvbf(std::string_view name, bool& converted, std::string& nameToOpen, ErrMsg& err);
// Recognition only: sets answer 21 (length-marker framing, for builds that
// read the other one) or 22 (0xFD framing) when the file is of the framing
// this build cannot read.
void zvlahtbf(std::string_view name, int& answer, ErrMsg& err);
// Converts the file to a temporary copy in this build's framing when it is
// of the other one; nameToOpen is then the copy's name.
void zvlahcvb(std::string_view name, bool report, bool& converted, std::string& nameToOpen,
              ErrMsg& err);
// A free temporary name in this run's conversion directory, created empty
// and exclusively.
void zvlahtmn(std::string_view suffix, std::string& tempName, ErrMsg& err);
// Reads the old file record by record in one framing ("laq"/"lah" 0xFD,
// "fuq"/"fuj" length markers; "q" only asks) and, with an output action
// ("lah", "fuj"), writes the new file in the other.  The new file must
// already exist (as made by zvlahtmn); it is overwritten, never deleted.
void zvtclf(std::string_view inAction, std::string_view oldName, std::string_view outAction,
            std::string_view newName, bool quiet, bool& finished, bool& matched, ErrMsg& err);

// Called when a converted copy has been deleted: removes this run's
// conversion directory once it is empty.
void releaseConversionDirectory();
// A converted copy that will not be opened after all: deleted (a leaf of
// the conversion directory held), and the directory once it is empty.
void removeConvertedCopy(std::string_view name);

// ---- The 0xFD length fields. ----
// Extra bytes of a field holding v (0 to 3).
int lengthFieldExtraBytes(std::uint32_t v);
// The field's bytes: place 's' leading (head byte first), 'e' trailing
// (extra bytes backwards, head byte last).
std::vector<unsigned char> encodeLengthField(std::uint32_t v, char place);

// Byte streams over C files, counting their position.
struct ByteReader {
    std::FILE* f = nullptr;
    std::int64_t pos = 0;
    std::int64_t size = 0;   // bytes in the file when it was opened
    int unit = 0;            // the unit named in reports
};
struct ByteWriter {
    std::FILE* f = nullptr;
    int unit = 0;
};

// Reads one leading length field: value and extra bytes, or end reached at
// a clean end of the file.
void get_rl(ByteReader& in, bool quiet, std::int32_t& value, std::int32_t& extra, bool& endReached,
            ErrMsg& err);
// Writes one length field ("s" leading, "e" trailing); returns its extra
// byte count.
void wr_lse(ByteWriter& out, std::string_view place, std::int32_t value, std::int32_t& extra,
            ErrMsg& err);

}  // namespace services
