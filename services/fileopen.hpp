// Opening files on units.  The caller takes a unit (services/units.hpp),
// opens a named file on it with a status and a form, and afterwards closes
// it (services/fileclose.hpp) and gives the unit back.
//
// Statuses (any letter case): "old" (must exist, read only), "wro" (must
// exist, read and write), "new" and "nwk" (created; an existing file of that
// name is deleted first).  Forms of the general open: "header" (a Header
// Array file), "unformatted", "formatted", "print".  Every open is tried up
// to four times; a new file is proved writable before it is handed over; an
// existing binary file of the other record framing is read through a
// converted temporary copy.  A failed open explains itself on the terminal
// and returns opened 0 without an "E" message: the caller decides.
//
// Also here: the prompted opens (the name is asked for at the terminal) and
// the direct-access opens.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/recfile.hpp"

namespace services {

// Shared block oseq: why the last sequential open failed.
//   omess: 0 none recorded, 1 an existing file did not open (or rewind or
//   close again), 2 an existing file could not be deleted for a new one,
//   3 a test record could not be written to a new file, 4 the file does not
//   exist, 21 / 22 the file has a record framing this program cannot read.
struct Oseq {
    int omess = 0;
    int iostat = 0;
    int iostatKnown = 0;
    int inquiryFailed = 0;
};
Oseq& oseq();

// Shared block zvcvnm: what the last general open opened.
struct Zvcvnm {
    char converted = 'n';                    // 'y': a temporary converted copy
    std::string openedName = std::string(512, ' ');
    std::string givenName = std::string(512, ' ');
};
Zvcvnm& zvcvnm();

// Opens the named file on unit with the status and form given (the general
// open); opened says whether it is open.
void opsfpn(int unit, std::string_view name, std::string_view status, std::string_view form,
            int requestedRecl, int& reclUsed, int& opened, ErrMsg& err);
// opsfpn without a record length.
void opflpn(int unit, std::string_view name, std::string_view status, std::string_view form,
            int& opened, ErrMsg& err);
// The sequential open with tries ("formatted" or "unformatted").
void opseq(int unit, std::string_view name, std::string_view status, std::string_view form,
           int requestedRecl, int& reclUsed, int& opened, ErrMsg& err);
// opseq with an argument that is not used.
void opseq2(int unit, std::string_view name, std::string_view status, std::string_view form,
            int requestedRecl, int& reclUsed, int& opened, int ignored, ErrMsg& err);
// A new file the run writes in place (a work file), made as every "new"
// open makes one: what dead runs left in its folder goes first, an existing
// file of the name is deleted with the line that says so, whatever the
// file-opening echo ("(Existing file '...' has been deleted.)"), and the
// file is created exclusively.  So the file is one of its own, never an
// earlier file of the name kept under its identity, which a dead run's
// journal may list.  A temporary name this run reserved is taken over as
// it is (its empty file was made for it).  False, with st, when not
// opened; err holds only a failure of the output.
[[nodiscard]] bool openNewInPlace(int unit, const OpenRequest& request, IoStatus& st, ErrMsg& err);

// What the lines of a refused open may say of the file, besides its name
// and the system's words: only what the system's error tells (one rule
// for every open's message).  `code` is the error (0: the system gave
// none, and the general lines stand); `making` whether the open was to make
// the file.
enum class OpenAdvice {
    general,          // no error known: the general lines of what it may be
    none,             // the error says nothing of the file (no descriptor,
                      // memory or space left, a sick disk): its words alone
    notThere,         // no file of that name
    noFolder,         // the folder it is to be made in does not exist
    notALegalName,    // a name the system cannot take
    inUse,            // another process holds it
    notPermitted,     // its owner, its modes or a read-only file system refuse it
};
[[nodiscard]] OpenAdvice openAdvice(int code, bool making);
// The lines of a sequential open (opseq) that has just failed, as every
// refused open gives them: the file's name, the advice its error supports
// and the system's words.  For a file the caller opens without the general
// open (a work file of the program's own, whose opens are not echoed).
// False when an error ended them (err holds it).
[[nodiscard]] bool explainRefusedOpen(std::string_view name, std::string_view status, ErrMsg& err);

// Called when an open has failed for good; only builds of other compilers
// act on it.
void opnofh(std::string_view name, int nameLength, int iostat);

// The prompted open: opens the file named, or the name asked for at the
// terminal (with the suffix added and the default offered when given); after
// a failed open an essential file is an error, and in recovery mode the user
// may give another name.  Switches are 0 (off) or not.
void opsfl(int unit, int nameGiven, std::string_view name, std::string_view status,
           std::string_view form, int suffixGiven, std::string_view suffix, int defaultGiven,
           std::string_view defaultName, int requestedRecl, int& reclUsed, std::string& fullName,
           int& fullNameLength, int essential, int& opened, ErrMsg& err);
// opsfl with the name asked for, no suffix and no default.
void opfile(int unit, std::string_view status, std::string_view form, std::string& fullName,
            int& opened, ErrMsg& err);
// opsfl with the name asked for and the suffix added to it.
void opapps(int unit, std::string_view status, std::string_view form, std::string_view suffix,
            std::string& fullName, int& opened, ErrMsg& err);
// opsfl with the name given and the suffix added to it.
void opflps(int unit, std::string_view status, std::string_view form, std::string_view name,
            std::string_view suffix, std::string& fullName, int& opened, ErrMsg& err);

// Direct-access opens: statuses "old" and "new", forms "formatted" (record
// length = characters) and "unformatted" (4 bytes an integer or a real plus
// the characters).
void opdpfn(int unit, std::string_view name, std::string_view status, std::string_view form,
            int characters, int integers, int reals, int& opened, ErrMsg& err);
// Opens the named file on unit for direct access, its record length made
// from the characters, integers and reals of one record.
void opdir(int unit, std::string_view name, std::string_view status, std::string_view form,
           int characters, int integers, int reals, int& opened, ErrMsg& err);

// The reader of the creation records of an existing file, installed by the
// Header Array subsystem: unit, file kind ("header", "formatted",
// "unformatted"), print switch, destination unit, error message.  While none
// is installed an existing file is taken as having no creation records.
using CreationRecordReader =
    std::function<void(int unit, std::string_view kind, int print, int destUnit, ErrMsg& err)>;
void setCreationRecordReader(CreationRecordReader reader);

}  // namespace services
