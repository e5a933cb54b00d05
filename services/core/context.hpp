// Run-wide shared state.  Each shared block or module of the system is one
// named struct with one process-wide instance, reached through a function of
// the block's name (zvrun(), zvbas1(), pqdebg()).  Fields are named by
// meaning; the position of a flag or integer in the block is given in a
// comment.  resetRunContext() puts every registered block back to its start
// values, so that each test starts from a fresh run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/core/text.hpp"

namespace services {

class RecordFile;  // the record-file layer (services/recfile.hpp)

// Shared block zvrun / zvruni: 128 one-letter run-control flags ("?" while
// unset) and 50 run-state integers (-1 while unset).  Only the setters and
// queries of the run-control unit touch them.
struct ZvRun {
    std::array<char, 128> zvrcon;   // ZVRCON, flag n at zvrcon[n-1]
    std::array<std::int32_t, 50> zvruni;

    ZvRun() { reset(); }
    void reset()
    {
        zvrcon.fill('?');
        zvruni.fill(-1);
    }
    char& flag(int n) { return zvrcon[static_cast<std::size_t>(n - 1)]; }
    char flag(int n) const { return zvrcon[static_cast<std::size_t>(n - 1)]; }
    std::int32_t& integer(int n) { return zvruni[static_cast<std::size_t>(n - 1)]; }
    std::int32_t integer(int n) const { return zvruni[static_cast<std::size_t>(n - 1)]; }
};

// One entry of the unit table; entry j belongs to unit 50 + j.
struct UnitEntry {
    std::int32_t number = 0;            // zvunitnumber
    std::int32_t alloc = 0;             // unitalloc: 1 handed out, 0 free
    std::string desc = blanks(6);       // undsc
    std::int32_t width = 80;            // unitwidth, at most 999
    char tempCopy = '?';                // istempcopyopen: '?' free, 'n', 'y'
    std::int32_t haFile = 0;            // zvishafile
    // The file connected to the unit, if any; the unit table owns it.
    std::shared_ptr<RecordFile> file;
};

inline constexpr int kFirstUnit = 51;
inline constexpr int kLastUnit = 290;
inline constexpr int kUnitCount = kLastUnit - kFirstUnit + 1;   // 240

// Module zvbas1: run-wide variables of the general run services.
struct Zvbas1 {
    // Unit table.
    std::array<UnitEntry, kUnitCount> units{};

    // Header Array write settings.
    bool writesparseha = true;
    float sparsehamaxfraction = 0.4f;
    char writehav2char = 'n';           // 'n' never, 'y' when needed, 'a' always
    bool echosparseheaderreadswrites = false;

    // Sparse LU settings: compressions in MA48A ("yes", "few", "no ") and
    // how fast the nonzero arrays grow ("slow    ", "medium  ", "fast    ",
    // "veryfast").
    std::string compressma48a = "no ";
    std::string increasemmnzratema48 = "fast    ";
    // Processor seconds of the run spent enlarging the nonzero arrays under
    // the MA48 routines, and compressing them inside the MA48A kernel.
    float totalcpuforreallocatesma48 = 0.0f;
    float totalcpuforcompressionsma48a = 0.0f;

    // Write types of the Equations, Solution and Environment (and LU) files
    // a program creates: "ha" (Header Array) or "4b" (labelled records); set
    // by the main program.
    std::string programeqfilewritetype = "ha";
    std::string programslfilewritetype = "ha";
    std::string programenvfilewritetype = "ha";

    std::string tfilpb = blanks(4);     // label buffer of record readers
    std::string iomsgstring = blanks(1024);   // run time's text of the last failed file operation

    bool zvinternalerroroccurred = false;

    // Run start stamp and directory facts.
    std::int32_t runstartyear = 0;
    std::int32_t runstartdayno = 0;
    std::int32_t runstartsecondsno = 0;
    std::string currentdirectory = blanks(512);
    bool currentdirectoryknown = false;
    std::string programfullpathname = blanks(512);
    bool programfullpathnameknown = false;

    // Arithmetic checks.
    bool arithmeticproblemfatal = true;
    std::int32_t numberarithmeticproblemsfound = 0;
    bool intarithproblem = false;

    // Command line.
    std::string zvcommandline;
    std::string cmdfil = blanks(512);
    std::string stifil = blanks(512);
    std::string logfil = blanks(512);
    bool cmfcml = false;
    bool sticml = false;
    bool logcml = false;
    bool loncml = false;
    bool donozvparsecommandline = false;
    std::vector<std::string> pgotherwordscommandline;
    std::int32_t pgnumotherwordscommandline = 0;
    std::int32_t pgmaxotherwordscommandline = 15;
    std::vector<std::string> pginfiles;
    std::int32_t pgnuminfiles = 0;
    std::int32_t pgmaxallowedinfiles = 0;
    std::vector<std::string> pgoutfiles;
    std::int32_t pgnumoutfiles = 0;
    std::int32_t pgmaxallowedoutfiles = 0;

    // System facts and environment.
    bool pgknowscputimes = false;
    bool envvaluezvdirknown = false;
    std::string envvaluezvdirasstring = blanks(5120);
    bool envvaluetempknown = false;
    std::string envvaluetempasstring = blanks(5120);

    Zvbas1();
};

// Module pqdebg: the 400 debug switches (DEBG(1..400)).
struct Pqdebg {
    std::array<std::int32_t, 400> debg{};
    std::int32_t& operator()(int n) { return debg[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return debg[static_cast<std::size_t>(n - 1)]; }
};

ZvRun& zvrun();
Zvbas1& zvbas1();
Pqdebg& pqdebg();

// Puts every shared block back to its start values: the three above and
// every block registered with registerReset (modules of other units).
void resetRunContext();

// Registers a function that resetRunContext calls; returns true so that it
// can initialise a namespace-scope constant:
//     const bool registered = registerReset([] { myBlock() = MyBlock{}; });
[[nodiscard]] bool registerReset(std::function<void()> reset);

}  // namespace services
