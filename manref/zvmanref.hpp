// Module zvmanref: manual references.  A message that the manual explains is
// followed by a reference to the manual's section, named by topic ID:
//
//   [See Section 34.2 of the VARNOCK Manual, "Structurally singular matrices".][TopicID:zkd3.15.2]
//
// laid out on one or two lines.  Section numbers and titles come from the
// compiled-in table (zvref1).  Once a run, the local copy of the manual,
// "zvmanual.htm" in the installation directory (ZVDIR, else the current
// directory), is read: with the table's own date its rows are used, with
// another date its section numbers are used where the titles agree, and
// otherwise a note says where the local manual may differ.  A missing or
// unusable local manual is never an error: it only adds a note (and, when
// the file is unusable, one warning).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace manref {

using services::ErrMsg;

inline constexpr std::int32_t kMaxManRefRows = 2000;
inline constexpr std::int32_t defaultMaxLL = 79;
inline constexpr std::int32_t kMinMaxLL = 48;
inline constexpr std::int32_t MMLenPString = 17;
inline constexpr std::int32_t kNoteLines = 10;
inline constexpr std::size_t kNoteWidth = 80;
inline constexpr std::size_t kMessWidth = 99;
inline constexpr std::int32_t Indent1 = 2;
inline constexpr std::int32_t Indent2 = 3;
inline constexpr std::size_t kFullNameWidth = 260;
inline constexpr std::size_t kHtmLineWidth = 200;
inline constexpr std::string_view kManualFileName = "zvmanual.htm";
// Where earlier editions of the manual can be downloaded.
inline constexpr std::string_view kManualArchiveAddress = "https://www.varnock.org/manual/archive.htm";

struct Zvmanref {
    bool use_zvmanref = true;
    bool zvmanref_writetopicid = true;
    bool zvrefinitialised = false;

    // The compiled-in table; cells are NUL-filled until the first fill.
    std::int32_t nmanref = 0;
    std::vector<std::string> manref_id;          // 20 characters a row
    std::vector<std::string> manref_sectionno;   // 12
    std::vector<std::string> manref_text;        // 70
    std::int32_t manref_creation_date = 0;
    std::string mr_cd_pstring = std::string(MMLenPString, ' ');
    std::int32_t len_mr_cd_pstring = 0;

    // The local manual file's topic block.
    bool havehtmmanrefs = false;
    std::int32_t htm_nmanref = 0;
    std::vector<std::string> htm_manref_id;
    std::vector<std::string> htm_manref_sectionno;
    std::vector<std::string> htm_manref_text;
    std::int32_t htm_manref_creation_date = 0;
    std::int32_t htm_manref_id_fwidth = 0;
    std::int32_t htm_manref_sectionno_fwidth = 0;
    std::int32_t htm_manref_text_fwidth = 0;
    std::string htm_mr_cd_pstring = std::string(MMLenPString, ' ');
    std::int32_t len_htm_mr_cd_pstring = 0;

    std::string fullnamezvhtmmanfile = std::string(kFullNameWidth, ' ');
    std::int32_t lenfullnamezvhtm = 0;

    Zvmanref();
};

// The process-wide module (back to its start state on resetRunContext).
Zvmanref& zvmanref();

// Prints the reference for TopicID (through the output engine, terminal and
// log), followed by the note about the local manual when there is one.
// OldManRef is printed instead only while use_zvmanref is false.
void manreftt(std::string_view TopicID, std::string_view OldManRef, ErrMsg& err);

// The reference as two lines for a help screen: lines of at least ReqMaxLL
// characters (0 means 79; else 48 to 79), the first after Indent1 blanks, a
// continuation after Indent2 blanks; the lengths are the lines' significant
// lengths (a blank second line gives 1).  Notes are not returned.
void manrefr2l(std::string_view TopicID, std::string_view OldManRef, std::int32_t ReqMaxLL,
               std::int32_t indent1, std::string& ManRefMess1, std::int32_t& lenManRefMess1,
               std::int32_t indent2, std::string& ManRefMess2, std::int32_t& lenManRefMess2,
               ErrMsg& err);

// Fills the compiled-in table, makes its printable date and reads the local
// manual file.
void zvimanrefs(ErrMsg& err);

// Finds and reads the local manual file; found tells whether a complete
// topic block was read.  A corrupt block prints one warning.
void zvreadhtmmanrefs(bool& found, ErrMsg& err);

// Printable form of a YYYYMMDD date ("10 October 2011") into PString, which
// must hold at least 17 characters.
void zvmrcdps(std::int32_t DateInt, std::string& PString, std::int32_t& lenPString, ErrMsg& err);

// Row of a topic ID in the compiled-in table / in the file's table; case
// matters, trailing blanks do not.
void zvfindmanrefid(std::string_view TopicID, std::int32_t& row, ErrMsg& err);
void zvfindhtmmanrefid(std::string_view TopicID, std::int32_t& row, ErrMsg& err);

// Chooses section number (12 characters) and title (70) for a topic and
// fills the note lines (NNoteLines lines of at least 80 characters).
void zvwhichmanref(std::string_view TopicID, std::string& SectionNo, std::string& Title,
                   bool& HaveNote, std::int32_t NNoteLines, std::vector<std::string>& NoteLines,
                   ErrMsg& err);

// Lays a reference out as one or two lines; TwoLines tells whether the
// second line belongs to it.
void zvfmtmrtts(std::string_view TopicID, std::string_view SectionNo, std::string_view Title,
                bool WriteTopicID, std::int32_t ReqMaxLL, std::int32_t indent1,
                std::string& ManRefMess1, std::int32_t& lenManRefMess1, std::int32_t indent2,
                std::string& ManRefMess2, std::int32_t& lenManRefMess2, bool& TwoLines,
                ErrMsg& err);

}  // namespace manref
