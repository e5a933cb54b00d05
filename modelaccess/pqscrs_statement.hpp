// What pqscrs knows of the statement it carries out: the fields of its
// records, checked as they were read, and the working values made from
// them.  Shared by the parts of pqscrs (records and dispatch, reads,
// writes); nothing outside pqscrs uses it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "harray/arraytext.hpp"
#include "harray/realrecords.hpp"
#include "harray/statementsupport.hpp"
#include "harray/textarrays.hpp"
#include "modelaccess/pqscrs.hpp"
#include "modelaccess/writer.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace modelaccess::pqscrs_detail {

using harray::Sizes7;
using services::ErrMsg;

// Every report of pqscrs names it so.
inline constexpr services::RoutineTrace kPqscrs{"PQSCRS"};

// Most entries of the subset-mapping list one statement may hold.
inline constexpr std::int32_t kMaxMappingEntries = 60;

// The long name that stands for a blank one (no default is made up).
inline constexpr std::string_view kBlankLongNameMarker = " % Blank long name %";

struct Statement {
    // Head record.
    std::string igtype;                // "rd", "wr", "ds" ("wm" becomes "wr")
    std::int32_t ig = 0;
    // Mapping record ("wm").
    bool isMapping = false;
    char mapForm = ' ';                // 'c' element names, else numbers
    std::string mapName;               // 12
    std::int32_t fromSet = 0;
    std::int32_t toSet = 0;
    // Argument record.
    tables::WriteObjectRecord obj;
    std::string longName = std::string(70, ' ');
    bool blankMarker = false;          // the long name was the blank marker
    // Fixed-element or subset record.
    std::array<std::int32_t, 7> fixed{};     // IEINT: 0 the whole set
    std::array<std::int32_t, 7> ranging{};   // STMSET: 0 above NARG
    std::array<std::int32_t, 7> mapCounts{}; // NSSMAP
    std::vector<std::int32_t> listAsRead;    // subset numbers
    std::vector<std::int32_t> listPrepared;  // SSMPST - 1 offsets where NSSMAP > 0

    // Kinds.
    bool isRead = false;
    bool isWrite = false;
    bool isDisplay = false;
    bool isVariable = false;

    // Working values.
    std::int32_t csno = 0;
    std::int32_t narg = 0;
    std::int32_t flno = 0;
    std::int32_t nwflno = 0;
    std::string header;                // 4, may become HDUPD or the terminal-value header
    Sizes7 declared = harray::kOnes7;  // max(SSZ(ARGSET(i)), 1)
    Sizes7 first = harray::kOnes7;
    Sizes7 count = harray::kOnes7;
    Sizes7 argSets{};                  // ARGSET, 0 above NARG
    std::int64_t fullSize = 1;
    std::int32_t numSubsetsToSearch = 0;
    bool notPostsim = true;
    std::string checkLetters = "nnnn";
    char commentSeparator = ',';
    std::string name12;                // first 12 characters of CVNAME

    // Decided on this pass.
    bool headerArray = false;          // the file rule chose a Header Array file
    int textUnit = 0;                  // text files: 0 the terminal
    bool terminal = false;             // a text read or write at the terminal
    bool fromTerminalValues = false;   // a terminal read answered from the terminal-value file
    bool storeTerminalValues = false;  // values typed now go to the terminal-value file
    std::int32_t writeColumn = 1;
    bool noCopy = false;               // NOCOPY1: no transfer buffer

    char cstp() const { return obj.objectType; }
    char actp() const { return obj.objectKind; }
    [[nodiscard]] bool updateMode() const { return obj.updateMode != 0; }
    char fileKind() const { return obj.fileForm; }
    [[nodiscard]] bool subsetMapped() const { return actp() == 'S'; }
};

// The set-name tables of the run, as the text writers take them.
harray::SetNameTables setNames();

// The subset maps of the statement in the two forms the library takes.
harray::SubsetMaps readMaps(const Statement& st);
harray::SectionMaps sectionMaps(const Statement& st);

// The transfer buffers from position 1, at least `size` entries (grown by
// the copy rule before use).
std::span<float> realBuffer();
std::span<std::int32_t> intBuffer();
std::span<float> realWork();
std::span<std::int32_t> intWork();

// The real storage of coefficient or variable `number`, as one flat array
// with its extents; fails (internal error naming the object) when it has
// none or its extents differ from the current set sizes.
[[nodiscard]] bool realStorage(const Statement& st, std::span<float>& values, Sizes7& extents, ErrMsg& err);

// The settings every text transfer of the statement shares: separator,
// line width, labels and echo.  `names` must outlive the transfer.
harray::ElementInfo elementInfo(const Statement& st, const harray::SetNameTables& names);
template <class Transfer>
void textSettings(const Statement& st, const PqscrsArgs& a, std::int32_t lineWidth, const harray::SetNameTables& names,
                  Transfer& t)
{
    t.separator = st.obj.separator;
    t.lineWidth = lineWidth;
    t.noLabels = a.noLabels ? 1 : 0;
    t.info = elementInfo(st, names);
    t.report = tables::hsinc1().echo1 ? 1 : 0;
}
// rwr7tx or rwi2tx with `action` "r" or "w"; a transfer that comes back
// not done stops with the writer's "E-Stop because of ..." message.
[[nodiscard]] bool textTransfer(std::string_view action, int unit, harray::RealTextTransfer& t, ErrMsg& err);
[[nodiscard]] bool textTransfer(std::string_view action, int unit, harray::IntTextTransfer& t, ErrMsg& err);

// The part of the object the statement names, as the writer and the copy
// routines take it.
ArgSelection selection(const Statement& st);

// The carrying out of the statement by kind.
[[nodiscard]] bool carryOutRead(const Statement& st, const PqscrsArgs& args, bool& done, ErrMsg& err);
[[nodiscard]] bool carryOutWrite(const Statement& st, const PqscrsArgs& args, ErrMsg& err);
[[nodiscard]] bool carryOutDisplay(const Statement& st, const PqscrsArgs& args, ErrMsg& err);
[[nodiscard]] bool carryOutSetWrite(const Statement& st, const PqscrsArgs& args, ErrMsg& err);
[[nodiscard]] bool carryOutMappingWrite(const Statement& st, const PqscrsArgs& args, ErrMsg& err);
[[nodiscard]] bool carryOutUpdateWrite(const Statement& st, const PqscrsArgs& args, ErrMsg& err);

}  // namespace modelaccess::pqscrs_detail
