// Stand-in view of the run tables that the transfer statement and the
// check-on-read read: the file table, the header and file columns of the
// read, write, transfer, set and subset statements, the model's set table
// and element store, and two switches of the complementarity run.  The
// tables themselves belong to the model-tables unit; until it exists, its
// callers (and the tests) fill these views from whatever holds the tables.
// The tables unit replaces this header with its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Actual names a file can have (entry 3 names its updated version).
inline constexpr int kActualNamesPerFile = 9;

// The file table; files are numbered from 1.
struct FileTableView {
    std::span<const std::string> logicalName;     // FLLNAM
    std::span<const std::string> actualNames;     // AFN: entry e of file f at (f-1)*9 + e-1
    std::span<const std::string> form;            // FLFM: "h" for a Header Array file
    std::span<const std::string> type;            // FLTYP: "old" input, "new" output
    std::span<std::int32_t> transferredToUpdated; // FLNTRU

    std::int32_t count() const { return static_cast<std::int32_t>(logicalName.size()); }
    std::string_view actualName(std::int32_t file, std::int32_t entry) const
    {
        const auto at = static_cast<std::size_t>((file - 1) * kActualNamesPerFile + (entry - 1));
        return at < actualNames.size() ? std::string_view(actualNames[at]) : std::string_view();
    }
};

// One statement table reduced to what is read here: the header of each
// statement and the number of its file (RDHD/RDFLN, WRHD/WRFLN,
// TRHD/TRFLN2, STELHD/STELFN, SSENHD/SSENFN).  The count is the size.
struct HeaderFileColumns {
    std::span<const std::string> header;
    std::span<const std::int32_t> file;

    std::size_t size() const { return std::min(header.size(), file.size()); }
};

// The read and write units of the data statements, shared with the read
// and write statements: which file each holds (0: none) and the form letter
// of the file on the write unit.
struct DataUnits {
    int readUnit = 0;
    int writeUnit = 0;
    std::int32_t fileOnReadUnit = 0;
    std::int32_t fileOnWriteUnit = 0;
    std::string writeForm = " ";
    std::int32_t readEntry = 1;    // entry of AFN in use for reading
    std::int32_t writeEntry = 1;   // and for writing
};

// The two services of the array-text unit that attach files of the run to
// the data-statement units (pqcfn, pqcofl); that unit installs them when it
// exists.  While they are left empty, plain stand-ins of this library are
// used.
struct DataUnitServices {
    // Fails when actual name `entry` of `file` is blank.
    std::function<void(const FileTableView&, std::int32_t file, std::int32_t entry, ErrMsg&)> pqcfn;
    // Closes the file on the unit and attaches file `file` (its actual
    // name `name`) for reading ('r') or for writing at its end ('w').
    std::function<void(std::string_view name, int unit, std::int32_t& fileOnUnit, std::string& formOnUnit,
                       char mode, std::string_view newForm, std::int32_t file, const FileTableView&, ErrMsg&)>
        pqcofl;
};

struct RunTablesView {
    FileTableView files;
    HeaderFileColumns reads;
    HeaderFileColumns writes;
    HeaderFileColumns transfers;
    HeaderFileColumns setElements;
    HeaderFileColumns subsetElements;
    bool complementarityApproxRun = false;   // second switch of the complementarity block
    bool complementarityAccurateRun = false; // accurate-run switch
    DataUnitServices services;
};

// The model's sets as the check-on-read compares them.
struct SetTableView {
    std::span<const std::string> names;          // 12 characters
    std::span<const std::int32_t> sizes;
    std::span<const std::string> letters;        // "k" when the element names are known
    std::span<const std::int32_t> firstElement;  // position of the first element in the store
    std::span<const std::string> elements;       // element store

    std::int32_t count() const { return static_cast<std::int32_t>(names.size()); }
};

}  // namespace harray
