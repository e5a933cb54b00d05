// Run-control flags and run-state integers.
//
// The run-wide switches live in zvrun() (services/core/context.hpp): 128
// one-letter flags, "?" while unset, and 50 integers, -1 while unset.  Every
// flag has one setter and one query below and nothing else writes the flags.
// A query that finds "?" (or any letter outside its set) reports it: a
// forgotten initialisation shows at once instead of running on a guess.
//
// Conventions of this interface:
//   - logical values are int, 0 false, any other value true; logical
//     outputs are set to 1 or 0;
//   - a one-letter text is passed as std::string_view (its first character
//     counts; an empty text counts as a blank) and returned in a
//     std::string whose size the caller chose (blank-padded or cut to it;
//     an empty std::string is given size 1);
//   - the trailing ErrMsg is the run's error message.
//
// Flags and integers used (flag n is ZVRCON(n:n), integer n is zvruni(n)):
//    1 recovery            "r"/"n"      zvsrec  / zvrec
//    2 program-kind letter any          zvsapn  / zvapn
//    3 start switch        "c"/"n"      zvsscc  / (none)
//    5 prompts             "f"/"b"      zvsfpr  / zvfprt
//    7 Command file        "y"/"n"      zvscmf  / zvcmdf
//    8 silent              "s"/"n"      zvssil  / zvsil
//    9 stored input        "n"/"u"/"a"  zvssti  / zvsti     (integer 1: unit)
//   10 framing test        "y"/"n"      zvstlf  / zvtlf
//   11 storing inputs      "y"/"n"      zvssif  / zvsif     (integer 2: unit)
//   12 framing conversion  "n"/"y"/"Y"  zvsclf  / zvclf
//   13 header echo         "y"/"n"/"l"  zvseha  / zveha
//   15 echo file opening   "y"/"n"      zvsefo  / zvefo
//   16 duplicate policy    "d"/"k"/"w"/"i"  zvdphs
//   17 echo Command input  "y"/"n"      zvseci  / zveci
//   18 duplicates occurred "y"/"n"      zvdphs
//   19 log setting         "n"/"b"/"l"  zvslog  / zvlog     (integer 3: log unit)
//   20 delete on success   "y"/"n"      zvdfro "so" / "?o"  (integer 6: unit)
//   21 stopping            "y"/"n"      zvsstp  / zvistp
//   22 delete on error     "y"/"n"      zvdfro "se" / "?e"  (integer 7: unit)
//   23 Report file         "y"/"n"      zvsrpt  / zvrpt     (integer 5: unit)
//   25 write error seen    "y"/"n"      zvswer  / (none)
//   27-28 compiler code                 zvscmp  / zvccmp
//   31-38 program name                  zvsprn  / zvprn
// Integers: 4 warning count (services/errors.hpp zvwrn), 14 release integer,
// 15 program version (zvspvi / zvpvi), 49 and 50 day number and year of the
// start date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// The compiler this build reports, and its two-letter code.
inline constexpr std::string_view kBuildCompilerName = "GF64";

// ---- Plain setters: no check, no message. ----
// Sets recovery on or off (flag 1).
void zvsrec(int on);                    // flag 1  "r" / "n"
// Stores the program-kind letter (flag 2).
void zvsapn(std::string_view letter);   // flag 2  the letter
// Sets the start switch (flag 3).
void zvsscc(int on);                    // flag 3  "c" / "n"
// Sets full prompts or brief ones (flag 5).
void zvsfpr(int on);                    // flag 5  "f" / "b"
// Records whether input comes from a Command file (flag 7).
void zvscmf(int on);                    // flag 7  "y" / "n"
// Sets silent running on or off (flag 8).
void zvssil(int on);                    // flag 8  "s" / "n"
// Sets the framing test on or off (flag 10).
void zvstlf(int on);                    // flag 10 "y" / "n"
// Sets storing of inputs on or off; on also records the unit (flag 11).
void zvssif(int on, int unit);          // flag 11; true also stores the unit in integer 2
// Sets framing conversion: off, on, or on with the second form (flag 12).
void zvsclf(int convert, int second);   // flag 12 "n" / "y" / "Y"
// Sets the echo of file openings on or off (flag 15).
void zvsefo(int on);                    // flag 15 "y" / "n"
// Sets the echo of Command-file input on or off (flag 17).
void zvseci(int on);                    // flag 17 "y" / "n"
// Records whether the run is stopping (flag 21).
void zvsstp(int on);                    // flag 21 "y" / "n"
// Sets the Report file on or off; on also records its unit (flag 23).
void zvsrpt(int on, int unit);          // flag 23; true also stores the unit in integer 5
// Records that a write error has been seen, or clears it (flag 25).
void zvswer(int on);                    // flag 25 "y" / "n"
// Stores the program's version number (integer 15).
void zvspvi(std::int32_t version);      // integer 15

// ---- Checked setters. ----
// Header echo by word: "on", "off" or "local" (exact case, trailing blanks
// ignored, at most 5 characters).
void zvseha(std::string_view word, ErrMsg& err);
// Log setting: off, or on with the log unit and letter "b" or "l".
void zvslog(int on, int unit, std::string_view letter, ErrMsg& err);
// Stored input: "n", or "u"/"a" with the stored-input file's unit.
void zvssti(std::string_view letter, int unit, ErrMsg& err);
// Program name: first 8 characters in upper case, into flags 31-38.
void zvsprn(std::string_view name, ErrMsg& err);
// Compiler code of this build into flags 27-28.
void zvscmp(ErrMsg& err);

// ---- Queries. ----
// Whether recovery is on; an unset flag is reported.
void zvrec(int& on, ErrMsg& err);
// The program-kind letter, "?" while unset; never fails.
void zvapn(std::string& letter);                    // never fails
// Whether prompts are full (1) or brief (0); an unset flag is reported.
void zvfprt(int& full, ErrMsg& err);
// Whether input comes from a Command file; an unset flag is reported.
void zvcmdf(int& on, ErrMsg& err);
// Whether the run is silent; an unset flag is reported.
void zvsil(int& on, ErrMsg& err);
// The stored-input letter ("n", "u" or "a") and, unless "n", the unit of
// the stored-input file.
void zvsti(std::string& letter, int& unit, ErrMsg& err);
// Whether the framing test is on; an unset flag is reported.
void zvtlf(int& on, ErrMsg& err);
// Whether inputs are being stored and, when they are, on which unit.
void zvsif(int& on, int& unit, ErrMsg& err);
// Whether framing conversion is on, and whether in its second form.
void zvclf(int& convert, int& second, ErrMsg& err);
// The header echo as a word: "on", "off" or "local"; word must have
// exactly 5 characters: "on   ", "off  " or "local".
void zveha(std::string& word, ErrMsg& err);
// Whether file openings are echoed; an unset flag is reported.
void zvefo(int& on, ErrMsg& err);
// Whether Command-file input is echoed; an unset flag is reported.
void zveci(int& on, ErrMsg& err);
// The log setting ("n", "b" both or "l" log only) and, unless "n", the log unit.
void zvlog(std::string& letter, int& unit, ErrMsg& err);
// Whether the run is stopping; never fails.
void zvistp(int& on);                               // never fails
// Whether a Report file is kept and, when it is, its unit.
void zvrpt(int& on, int& unit, ErrMsg& err);
// The name of the compiler this build reports; name must have 6
// characters or more.
void zvccmp(std::string& name, ErrMsg& err);
// The program name stored by zvsprn (8 characters); never fails.
void zvprn(std::string& name);                      // never fails
// The program's version number, 1 while unset.
void zvpvi(std::int32_t& version);                  // 1 while unset

// ---- Combined operations. ----
// Files to delete when the run ends: action "so"/"se" sets (on, unit, name
// are inputs), "?o"/"?e" asks (on, unit, name are outputs; an empty name is
// given the saved name's 512 characters).  No file: unit -1000.
void zvdfro(std::string_view action, int& on, int& unit, std::string& name, ErrMsg& err);

// Duplicate-header policy and occurrence: action "s" sets policy and
// occurred (a blank occurred leaves it), "o" records an occurrence on the
// file of the given unit, "?" returns both, "m" prints the warning block at
// the stop when duplicates occurred under a non-fatal policy.
void zvdphs(std::string_view action, std::string& policy, std::string& occurred, int unit,
            ErrMsg& err);

// Normalises a logical: any non-zero value becomes 1.
void zvclog(int& value);

// Puts the run-control state into its start-of-run values, in the order a
// run starts: all flags "?" and all integers -1, then the program version,
// program-kind letter (blank), program name, stopping "n", warning count 0,
// log "n", the switches 1 3 5 7 9 11 13 15 17 23 25 10 12, no files to
// delete, the compiler code and the duplicate-header policy "d" / "n".
// Integers 49 and 50 (the start date) and flag 8 are left to the caller.
void zvinitRunControl(std::string_view programKind, std::int32_t programVersion, ErrMsg& err);

// The header echo switched off for a stretch of work and put back as it
// was when the guard goes out of scope (a failure to read or switch it is
// left in err; nothing is put back then).
class HeaderEchoOff {
public:
    explicit HeaderEchoOff(ErrMsg& err)
    {
        zveha(saved_, err);
        if (err.isError()) return;
        zvseha("off", err);
        active_ = !err.isError();
    }
    ~HeaderEchoOff()
    {
        if (!active_) return;
        ErrMsg ignore;
        zvseha(saved_, ignore);
    }
    HeaderEchoOff(const HeaderEchoOff&) = delete;
    HeaderEchoOff& operator=(const HeaderEchoOff&) = delete;

private:
    std::string saved_ = std::string(5, ' ');
    bool active_ = false;
};

}  // namespace services
