// The I/O fault seam: a build with the seam (the default, ZV_FAULT_SEAMS in
// CMake; a build for users turns it off) reads ZV_IO_FAULT once, at the
// process's first operation of any kind it counts (one rule a kind, in
// iofault.cpp: whether it can fail and whether a run can be held at it;
// and the close of a named file), and makes operations of the run fail as
// a sick disk would, or holds the run there:
//
//   ZV_IO_FAULT=write:N:EIO      the N-th write to a file fails (EIO or ENOSPC)
//   ZV_IO_FAULT=logwrite:N:EIO   the N-th write to a log fails (EIO or ENOSPC)
//   ZV_IO_FAULT=fsync:N:ENOSPC   the N-th flush of a file to the disk fails
//   ZV_IO_FAULT=rename:N:EIO     the N-th rename of a staged file fails
//   ZV_IO_FAULT=journal:N:EIO    the N-th write to or removal of one of the
//                                run's journals (services/leftovers.hpp) fails
//   ZV_IO_FAULT=rename:N:EROFS   from the N-th on, every operation of the
//                                kind fails with EROFS: the file system has
//                                turned read-only there (any kind)
//   ZV_IO_FAULT=rename:N:stop    the process stops itself (SIGSTOP) right
//                                after the N-th rename, so that a test can
//                                signal it there and let it go on
//   ZV_IO_FAULT=lock:N:stop      the same right after the N-th run lock the
//                                run takes (the run's locks at its start)
//   ZV_IO_FAULT=lock:N:EROFS     the N-th open of a run lock's file, and
//                                every later one, fails with EROFS, as in
//                                a folder on a read-only file system
//   ZV_IO_FAULT=fsync:N:stop     the same right before the N-th flush (a
//                                run without servants flushes first at its
//                                rename point, before any rename)
//   ZV_IO_FAULT=logwrite:N:stop  the same right before the N-th write to a
//                                log
//   ZV_IO_FAULT=journal:N:stop   the same right before the N-th journal
//                                operation (journal:1:stop: the run's first
//                                journal is made and locked, its own line
//                                not yet written)
//   ZV_IO_FAULT=tempname:N:stop  the same right after the N-th temporary
//                                name's file is made and held, before the
//                                run lists it (the first is the start-up
//                                log): the run's signals are blocked from
//                                the making to the listing, so a signal
//                                sent at the hold takes effect once the file
//                                is listed
//   ZV_IO_FAULT=close:TEXT:N:EIO the N-th close that keeps a file written
//                                through since it was opened, whose name
//                                ends with TEXT (a staged file's final
//                                name: "close:.dis:1:EROFS"), and every
//                                later one of it, fail with that error
//                                (EIO, ENOSPC or EROFS) before the file's
//                                last buffered writes, which are not made:
//                                the file stays open on its unit, as when
//                                the disk refuses them (or, on NFS, the
//                                close itself).  A close of a file not
//                                written (a test open, a file read) and one
//                                that deletes the file are not counted and
//                                go on
//   ZV_IO_FAULT=open:TEXT:N:EIO  the N-th open by the unit layer of a file
//                                whose name ends with TEXT (a staged file's
//                                final name: its first open, which makes
//                                its temporary, is the first), and every
//                                later one of it, fail with that error:
//                                EIO, ENOSPC, EROFS, ENOMEM, EMFILE, ENFILE
//                                or EACCES (what the system refuses an
//                                open for)
//   ZV_IO_FAULT=modes:N:EPERM    from the N-th directory of the servant
//                                protocol a run checks on, each shows the
//                                modes 0755 whatever it was made with, and
//                                a change of its modes fails with EPERM: a
//                                file system that keeps no modes (FAT,
//                                exFAT)
//   ZV_IO_FAULT=handover:N:stop  the same at the N-th hold of a servant's
//                                hand-over of its versions of the data to
//                                its master: 1 right after its Finished
//                                file is in place, 2 once it has looked for
//                                its master's word and waits for it, 3 once
//                                it has found the word, before it ends (a
//                                master never counts one; each servant
//                                counts its own)
//   ZV_IO_FAULT=listed:TEXT:stop the same right after the run's journal
//                                first lists a file whose name ends with
//                                TEXT (its line written): a point the
//                                run's own files define, however many
//                                lines, writes or other files come before
//   ZV_IO_FAULT=make:N:stop      the same right after the N-th file the unit
//                                layer makes (a work file made in place, a
//                                staged output's temporary), before the run
//                                lists it: its signals are blocked from the
//                                making to the listing, as for tempname
//   ZV_IO_FAULT=unlink:N:stop    the same right before the N-th removal of a
//                                file another run left (a clean-up's, in
//                                services/leftovers.hpp), once the file has
//                                proved the one listed and before it is
//                                locked and moved aside; unlink:N:EIO (and
//                                the like) makes that move fail
//   ZV_IO_FAULT=takeover:N:stop  the same right before a master first
//                                takes over the versions of the data of
//                                its servant of calculation N (2 or 3: its
//                                Finished file found, or before it waits
//                                for its end or stops it), none of them
//                                listed yet, and again once it has listed
//                                them, before it tells the servant (N names
//                                the servant, not a count)
//   ZV_IO_FAULT=finish:N:stop    the same right before the N-th name a
//                                clean-up gives a file of a dead run's rename
//                                set (services/leftovers.hpp), the first
//                                before it takes that run's locks;
//                                finish:N:EIO (and the like) makes that
//                                rename fail
//   ZV_IO_FAULT=second:MS        every whole-second pause of the run
//                                (services::zvsleep: the servant protocol's
//                                fixed pauses and polls) takes MS
//                                milliseconds a second (at most 1000), in
//                                the process and in the servants it starts,
//                                which inherit the variable: whole runs
//                                with servants in a test take no seconds
//                                of waiting
//
// Several faults, each of its own kind, are given with commas between
// them ("rename:1:EROFS,journal:20:EROFS"); each counts its own kind (a
// close or open fault counts the closes or opens of its file only, so that
// a test reaches the close of one output however many writes come before
// it).
// Writes are counted per system call through RecordFile (and a copy's,
// services/fsys.hpp): "write" counts
// those to a file whose name does not end in ".log", "logwrite" those to a
// log (the start-up log and a named one), so that a sweep of either kind
// keeps its counts when the other changes; flushes are counted per fsync
// of a file or folder, renames per staged file given a name (a link that
// gives it a failed run's name is one), journal operations per line
// written and per journal removed, removals per file a clean-up found
// still the file listed (a dead run's journal among them), modes per
// check of a servant directory, locks per run lock taken (a hold) or per
// open of a lock's file (a fault).  The fault, when it first comes, is said
// on the error stream ("[ZV_IO_FAULT: write 12 fails with EIO]").  Without
// the variable, or in a build without the seam, every operation goes on.
#pragma once

#include <string_view>

namespace services {

// The kinds of operation the seam counts, one rule each (Unlink stays last:
// the table's size is taken from it).
enum class IoOp {
    Write, Sync, Rename, LogWrite, Journal, Lock, TempName, Modes, Handover, Make, Finish, TakeOver, Unlink, Exchange
};

// 0 when the operation goes on; otherwise the errno it fails with.
// `path`: the file written (a write to a file whose name ends in ".log"
// counts as a LogWrite).
[[nodiscard]] int ioFault(IoOp op, std::string_view path = {});

// 0 when the close of the file goes on; otherwise the errno it fails with
// (a "close" fault whose text ends `name`, the file's final name when it
// is staged).  Asked by each close that keeps a file written through since
// it was opened, before its last buffered writes.
[[nodiscard]] int ioCloseFault(std::string_view name);

// The milliseconds a whole-second pause takes under "second:MS"; 0 for a
// real second.
[[nodiscard]] long ioSecondMilliseconds();

// 0 when the open of the file goes on; otherwise the errno it fails with
// (an "open" fault whose text ends `name`, the file's final name when it
// is staged).  Asked by each open of a named file by the unit layer.
[[nodiscard]] int ioOpenFault(std::string_view name);

// Told after each successful rename of a staged file (the "stop" hold).
void ioRenamed();

// Told after each operation of a kind that is held at once it is done: a
// run lock taken (IoOp::Lock, whose file's open ioFault is asked about
// first), a temporary name's file made (IoOp::TempName), a hold of a
// servant's hand-over (IoOp::Handover), a file the unit layer made
// (IoOp::Make), a clean-up's exchange of a finishing rename
// (IoOp::Exchange); the "stop" hold.
void ioPassed(IoOp op);
// The same for an operation of a kind whose N names what it is done to
// (a master's take-over of its servant N's versions, IoOp::TakeOver):
// held the first time `which` is N.  True where it held the process.
bool ioPassedAt(IoOp op, long which);
// The process stops itself again (SIGSTOP): the second hold of an
// operation ioPassedAt held before it (a master's take-over, once done).
void ioHoldAgain();

// Told after each line of a journal that lists a file (its name in its
// folder): the "listed" hold.
void ioListed(std::string_view name);

namespace detail {
// Reads the variable again at the next operation, with every count at 0
// (for the seam's own tests).
void rereadIoFault();
}  // namespace detail

}  // namespace services
