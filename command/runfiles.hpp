// The run's files other than the model's data files: the Equations file
// (new or reused with its SLC file), the Solution file with the SLC, UDC,
// AVC or CVL files beside it, the Display and extrapolation accuracy files,
// the RDT and assertion files, and the work files of a simulation.  They
// are named, checked against the run's input files, opened, and given their
// identification headers at start-up (pqondf's file half, pqonrf); their
// channels and open switches go to the blocks pqun1, pqlg1, pqslc1, pqslc2,
// rdti, e2wk, pqbas1 and pqmemwf.
//
// Also here: the opening of an output file the user named (opnout) and the
// operations of the higher layers that the run files need
// (RunFileServices: the Auxiliary files' model identity and text copies,
// the multi-step control's servant clean-up), which their owners install
// at start-up.  The Header
// Array routines are called directly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harray/statementfiles.hpp"
#include "services/core/errmsg.hpp"
#include "services/runlock.hpp"

namespace command {

using services::ErrMsg;

// ---- Services of other subsystems used by the run files ----
// The model identity of an Equations file, text copies and the servants'
// directories.  Their owners install them once at start-up; an operation
// that is needed but not installed is an internal error, "E-Run file service
// not installed: " followed by its name.
struct RunFileServices {
    // Model identity (header "MODL") of an Equations file.
    std::function<void(int unit, std::string& model, std::int32_t& version, std::string& identifier, ErrMsg& err)>
        rmodel;
    // Writes lines of text into a block of a "4b" or Header Array file
    // (action "tto4b" or "ttoha").
    std::function<void(std::string_view action, std::span<const std::string> lines, int toUnit,
                       std::string_view header, ErrMsg& err)>
        linesToBlock;
    // Ends the servant of multi-step calculation k (1 to 3), if it still
    // runs, and removes its directory (the multi-step control's).
    std::function<void(int k)> masterdeleteslaveworkfiles;
};
void setRunFileServices(RunFileServices services);
RunFileServices& runFileServices();

// The check that AFN(i, v) of the file table is not blank belongs to the
// read and write statement support.
using harray::pqcfn;

// Opens an output file under a name the user or the run chose: created, or
// cut to length 0 when it exists (never deleted and made again by name),
// form "header", "unformatted", "formatted" or "print".  The opening is
// echoed like every opening while run-control flag 15 is on.  opened 0 after
// an explanation when it cannot be opened; the message stays blank then.
void opnout(int unit, std::string_view name, std::string_view form, int& opened, ErrMsg& err);
// The same for a result of the run (a new data file): written under a
// temporary name beside the name given and renamed over it only when
// complete (services/stagedfiles.hpp), so that an earlier file of that name
// is untouched until then.
void opnres(int unit, std::string_view name, std::string_view form, int& opened, ErrMsg& err);

// ---- The file half of pqondf ----

// Inputs and results of the file half of pqondf that are not kept in shared
// blocks.
struct RunFileArgs {
    // Inputs.
    int commandFile = 0;        // a Command file supplies the inputs
    int canSimulate = 0;        // the program can simulate
    int simulating = 0;         // this run simulates
    int extrapolating = 0;      // more than one multi-step calculation is extrapolated
    int displaySwitch = 0;      // a Display file is wanted
    int ewkSwitch = 0;          // the EWK work file is wanted
    int sviSwitch = 0;          // a Set/Variable Information file is written
    int newtonMethod = 0;       // Newton's method is chosen
    int currentStepSubtotals = 0;
    std::string creationText = std::string(70, ' ');   // program identification text
    // In and out.
    int equations = 0;          // the equations switch (may be cleared)
    // Results.
    int saveEquations = 0;
    int usingExistingSlc = 0;
    std::string equationsName = std::string(512, ' ');
    std::string displayName = std::string(512, ' ');
    std::string existingSlcName = std::string(512, ' ');
    std::string solutionName = std::string(512, ' ');
    std::string ewkName = std::string(512, ' ');
    std::string uwkName = std::string(512, ' ');
    std::string xacName = std::string(512, ' ');
    std::string swkName = std::string(512, ' ');
    std::string pwkName = std::string(512, ' ');
    std::string rdtName = std::string(512, ' ');
    std::string dwkName = std::string(512, ' ');
    std::string iwkName = std::string(512, ' ');
    std::string e2kName = std::string(512, ' ');
    std::string pnsName = std::string(512, ' ');
    std::string ensName = std::string(512, ' ');
    std::string sbtName = std::string(512, ' ');
    std::string cssName = std::string(512, ' ');
    int equationsLength = 1;
    int displayLength = 1;
    int existingSlcLength = 1;
    int solutionLength = 1;
    // Coefficient files.
    int slc = 0;                // SLC file written (= simulating)
    int udc = 0;
    int avc = 0;
    int cvl = 0;
    int udcUnit = 0;
    int avcUnit = 0;
    std::string slcName = std::string(512, ' ');
    std::string udcName = std::string(512, ' ');
    std::string avcName = std::string(512, ' ');
    std::string cvlName = std::string(512, ' ');
    // Current-step-subtotals file.
    int cssUnit = 0;
    int cssOpen = 0;
    // Extra option words of the command line that concern the files ("-udc").
    int udcCommandLine = 0;
};

// Takes the units of the run's non-data files (the start of pqondf).
// The Solution file's full name as the Command file gives it ("solution
// file =", else the Command file's root), known once the Command file is
// read and before any file of the run is opened; empty in a servant, when
// the Command file gives no name, or when its statement is faulty (then
// reported where the Solution file is opened).  The statement stays free.
std::string commandFileSolutionName();

// The name whose lock keeps apart the runs that make files named from the
// Command file's root, beside the Command file wherever a run is started
// (the check files of the extra statements, the E2K file, the Display file
// that no statement names, the RDT file of a run without a Solution file):
// the Command file as the run was given it.  Empty when its name does not
// end in ".cmf" (nothing is named from it then), and in a servant, whose
// master holds the lock.
std::optional<services::RunName> commandFileRootRunName();

// Every name of the run whose lock keeps a second run apart, as the
// Command file gives them (services/runlock.hpp): the Solution file (as
// commandFileSolutionName), the Command file's root (as
// commandFileRootRunName), the updated data files ("updated file"), the
// updated terminal and formula-initial data, and the bases of the
// intermediate versions the user names ("intermediate file",
// "intermediate extra data") and the named log (commandFileLogRunNames),
// each with "<cmf>" replaced.  A statement the data files' reader will
// refuse gives no name here; its statements stay free.  Empty in a
// servant.
std::vector<services::RunName> commandFileRunNames();

// The log the Command file names ("log file =", "log only ="; "yes" the
// Command file's root with ".log"), which a run makes in place and writes
// while it lasts: every program's run locks it.  A name the opening of the
// log refuses (a temporary name, "yes" without a root) gives none.  Empty
// in a servant, whose log is in its own folder.
std::vector<services::RunName> commandFileLogRunNames();

// Hands out a unit for each of the run's files and clears the names of the
// Equations, Display, SLC and Solution files, before any is named.
void pqonru(RunFileArgs& a, ErrMsg& err);
// Names, checks and opens the non-data files and writes their headers (the
// file half of pqondf, after the method and accuracy statements).
void pqonrf(RunFileArgs& a, ErrMsg& err);

}  // namespace command
