// The run tables of a model: the data-file table and the multi-step step
// numbers (module hsinc5), and the model identity with the method word
// (module hsinc1).  One process-wide instance each, reached by the module's
// name and put back to its start values by services::resetRunContext().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"

namespace tables {

inline constexpr int kFileVersions = 9;     // 1 file, 2 updated, 3..9 intermediate
inline constexpr int kFileNameLength = 512;
inline constexpr int kLogicalNameLength = 20;

// Module hsinc5: the file table (entries 1..mmnfl; 1..numfl are the model's
// logical data files, numfl + 1 stands for terminal and extra data, numfl + 2
// for the formula-initial file where a routine needs a slot for it) and the
// step numbers of the multi-step calculations.
struct Hsinc5 {
    std::int32_t mmnfl = 0;             // MMNFL: entries allocated
    std::int32_t numfl = 0;             // NUMFL: logical data files of the model

    // Per entry (index i - 1).
    std::vector<std::string> fllnam;    // FLLNAM, 20 characters: logical name
    std::vector<std::string> flanam;    // FLANAM, 40: actual name fixed by the model
    std::vector<std::string> fltyp;     // FLTYP, 3: "old", "new", "wuv"
    std::vector<char> flfm;             // FLFM: 'h' Header Array, 't' text, 'g' GAMS text
    std::vector<char> flstat;           // FLSTAT: 'a' the model fixes the name
    std::vector<char> fludst;           // FLUDST: 'y' data read from it are updated
    std::vector<std::int32_t> flrls;    // FLRLS: record-length value of a text file
    std::vector<std::int32_t> flsm;     // FLSM: nonzero when statements use the file
    std::vector<std::int32_t> flntru;   // FLNTRU
    std::vector<char> fltempcopy;       // FLTEMPCOPY: 'y' original replaced by a temporary copy
    std::vector<std::string> fludh1;    // FLUDH1, 4 characters

    // AFN(i, v) (512 characters) and AFS(i, v) (status letter) for v = 1..9:
    // 'n' none, 'r' open for reading, 'w' open for writing, 'k' closed and
    // kept, 'd' created and closed.
    std::vector<std::string> afnStore;
    std::vector<char> afsStore;

    // The data file held on each data-file channel (RDUN, WRUN of pqun1):
    // entry number (0 none), its version and, for writing, its form.
    std::int32_t lfnord = 0;            // LFNORD
    std::int32_t rdfsno = 0;            // RDFSNO
    std::int32_t lfnowr = 0;            // LFNOWR
    std::int32_t wrfsno = 0;            // WRFSNO
    char lffowr = ' ';                  // LFFOWR

    std::array<std::int32_t, 3> mstsl{};   // MSTSL: steps of each multi-step calculation
    std::int32_t nsubto = 0;               // NSUBTO: number of subtotals

    std::string& afn(int i, int v) { return afnStore[index(i, v)]; }
    const std::string& afn(int i, int v) const { return afnStore[index(i, v)]; }
    char& afs(int i, int v) { return afsStore[index(i, v)]; }
    char afs(int i, int v) const { return afsStore[index(i, v)]; }

    std::size_t index(int i, int v) const;
};

// Module hsinc1: the model identity and simulation settings.
struct Hsinc1 {
    bool pgdsim = false;                // PGDSIM: the program simulates
    std::string method = services::blanks(6);   // METHOD
    std::string model = services::blanks(8);    // MODEL
    std::int32_t vers = 1;              // VERS
    std::string modid = services::blanks(60);   // MODID
    std::int32_t numeq = 0;             // NUMEQ
    std::int32_t isextp = 0;            // ISEXTP: nonzero during the extrapolation pass
    std::int32_t reqf = 0;              // REQF
};

Hsinc5& hsinc5();
Hsinc1& hsinc1();

// Allocates the file table with `mmnfl` entries, every field at its start
// value (names blank, letters 'n' for AFS and FLTEMPCOPY).  An allocation
// failure reports code 5014.
void allfl(int mmnfl, services::ErrMsg& err);

}  // namespace tables
