// The grammar of the Command file: every statement follows one of a fixed
// table of statement templates, and every keyword may be shortened to any
// leading part that is unique where it stands.
//
// A template row is a sequence of template words separated by single
// blanks:
//   "*"    exactly one word of any form (keyword, name, number, quoted text);
//   "..."  any number of words, none included, up to the statement's ";";
//   ";"    the end of the statement (every row ends with it);
//   other  a keyword word: alternatives separated by "|".  An alternative
//          written in capitals is the documented default of its setting;
//          matching ignores case, the capitals show only in the stored word.
//
// The table is a constexpr array that the reader, the tests and the guide's
// statement reference (docs/tools/gen_statements.py) walk alike.
// Row 15 (the solution method) has a second form, offering "path", used
// while debug switch 130 is on.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// The size of kTemplates and of TemplateTable, and the last row buildTemplateTable asks for. It
// has to change together with the list of rows: a list longer than this does not compile, but a
// shorter one does, and the rows left over are then empty views that go into the reader's table as
// rows without a word. An addition to the list therefore needs this number raised by one, and a
// removal needs it lowered, which the compiler will not point out.
inline constexpr int kTemplateCount = 106;
// Width of one row of the table as the reader builds it.
inline constexpr std::size_t kTemplateWidth = 256;
// Row (1-based) whose form depends on debug switch 130.
inline constexpr int kMethodRow = 15;

// One row of the table with what the statement does, in a sentence or two
// a user reads (the guide's statement reference is written from them), and
// the codes of the options screen's help pages that describe the same
// setting, blank-separated and in lower case ("" when there is none).
struct StatementTemplate {
    // The only field the matching depends on. cmsubw parts words at blanks alone, so "=" and ";"
    // need blanks around them: "model= * ;" would have "model=" as its first word. Blanks beside a
    // "|" would likewise break a choice into separate words. The spelling here is what cmmat
    // returns: "n" typed against "yes|NO" gives "NO" with length 2, and "y" gives "yes", so code
    // that compares the result must allow for the case. A new alternative can make a shortening
    // that worked ambiguous, as "f" is between "few" and "fast".
    std::string_view row;
    // Text for readers only: templateRow, cmmat and cmsubw do not use it, so rewording it cannot
    // change which statements are accepted. It quotes messages, defaults and limits as plain text,
    // for example the bounds 0.01 and 1 of the Harwell parameter, and nothing ties these to the
    // code that applies them. A change of such a value or message has to be repeated here by hand.
    // The texts are adjacent literals that the compiler joins without adding anything, so the
    // blank between two words must stand inside one of the pieces.
    std::string_view does;
    // The codes cannot be worked out from the keyword: "simulation" has "nsm" and "subintervals"
    // has "ssi". One row can carry several, as the Display file row does with "dpw dpl ddc", so
    // the text has to be split at blanks before a code is looked up. A code is no unique key
    // either: "nas" stands on both the NAS row and the assertions row, and a search from code to
    // statement has to expect more than one answer.
    std::string_view screenHelp;
};

// The order is part of the meaning, since a row is known by its 1-based position. The method
// statement is the 15th entry and kMethodRow says so: a row inserted or removed above it must be
// matched by a change of that constant, or templateRow would put the "path" form in place of
// another statement. Statements described as refused hold a position like the others, so dropping
// one renumbers the rows after it. The longest row, complementarity, has 215 characters and fits
// kTemplateWidth; a longer one has to be checked against that width. The views point to string
// literals, which last for the whole run.
inline constexpr std::array<StatementTemplate, kTemplateCount> kTemplates = {{
    {"equations file = * ;",
     "Writes the model's equations to a new Equations file of this name (\".eq4\" added), for a later run's \"use "
     "equations file\".", ""},
    {"solution file = * ;",
     "Names the Solution file of the simulation (\".sl4\" added); the SLC file beside it, the Extrapolation "
     "Accuracy file and the servants' folders take its name too.", ""},
    {"exogenous ... ;",
     "Makes the variables, or the parts of variables, listed exogenous.", ""},
    {"endogenous ... ;",
     "Makes the variables, or the parts of variables, listed endogenous.", ""},
    {"rest exogenous|endogenous ;",
     "Gives every component that has no status yet the status named (not read after \"modify closure from\", "
     "whose closure is complete already).", ""},
    {"use environment|lu|equations|slc|bcv file * ;",
     "\"use environment file\" takes the closure from an Environment file; \"use equations file\" reuses an "
     "existing Equations file instead of calculating the equations, with the SLC file \"use slc file\" names (else "
     "the Equations file's name with \".slc\"); \"use lu file\" is allowed only with \"use equations file\" and "
     "takes the closure and the LU decomposition of an LU file (alone it stops the run: \"Cannot use LU file here. "
     "Can only take closure from it.\"; \"take closure from lu file\" takes only the closure). No exogenous, "
     "endogenous or swap statement may stand with an environment or lu source. \"use equations file\" is refused "
     "when the Command file has a subtotal (\"E-Subtotals and reusing old Eq file not compatible\"), and the SLC "
     "file it reads must not have the name of the run's own (\"E-Old/new SLC name clash\"). With \"use lu file\" "
     "the pivot threshold is the LU file's, whatever \"Harwell parameter\" says (the log: \"Value of U from old LU "
     "file is ...\"). \"use bcv file\" is refused after \"use equations file\"; without it, \"use bcv file\" and "
     "\"use slc file\" are read by nothing and the run goes on.", ""},
    {"take closure from environment|lu|solution file * ;",
     "Takes the whole closure from the Environment, LU or Solution file named (of an LU file only the closure); no "
     "exogenous, endogenous or swap statement may stand with it. A file the run itself writes (its own Solution "
     "file, an updated file of that name) is refused at the start (\"The name of the file the closure is taken "
     "from must be different ...\", exit code 1).", ""},
    {"modify closure from environment|lu|solution file * ;",
     "Starts from the closure of the Environment, LU or Solution file named and changes it by the closure "
     "statements that follow; a file the run itself writes is refused at the start, as for take closure from.",
     ""},
    {"swap ... ;",
     "\"swap a = b ;\" exchanges the statuses of a and b: all of a's components share one status (exogenous or "
     "endogenous) and as many of b's the other; both need their status already, so the statements before it "
     "count.", ""},
    {"cumulatively-retained endogenous ... ;",
     "Chooses the endogenous components whose results the Solution file keeps (all of them when absent).", ""},
    {"shock ... ;",
     "Gives exogenous components their shock: values typed, read from a file or copied from a coefficient, as "
     "percentage changes or changes after the variable's kind.", ""},
    {"Harwell parameter = * ;",
     "The pivot threshold of the LU decomposition (0.1 when absent): larger values favour stability, smaller ones "
     "sparsity; a value below 0.01 or above 1 is set to that bound, with a warning. A run that reuses an LU file's "
     "decomposition (\"use lu file\") takes that file's threshold instead and does not read this statement.", ""},
    {"save environment|LU file * ;",
     "Saves the closure in a new Environment file, or the closure and the LU decomposition in a new LU file, for a "
     "later run's \"use\" or \"take closure from\".", ""},
    {"verbal description = ... ;",
     "A text saying what the simulation is, kept in the Solution file; it may run over several lines and ends with "
     "the first line whose last character is \";\". A \"!\" starts a comment to the end of its line here too, so "
     "a \";\" after it ends nothing and the lines that follow join the text (\"!!\" writes one \"!\").", ""},
    {"method = johansen|euler|midpoint|GRAGG|newton ;",
     "The solution method: Johansen's (one linear solve), Euler's, the midpoint method, Gragg's (the default) or "
     "Newton's, which needs a model with the Newton variable and one step count.", ""},
    {"steps = ... ;",
     "The numbers of steps of one, two or three multi-step calculations; with two or three the results are "
     "extrapolated from them, and the numbers must increase (for Gragg's and the midpoint method, all even or all "
     "odd). Needed unless automatic accuracy, which takes 2 4 6 when absent and needs three.", ""},
    {"SSL = NONE|all|last ;",
     "all or last adds the results of every multi-step calculation, or of the last one, to the Solution file as "
     "columns of their own beside the subtotals (\"Results from the <n>-step solution\"); none (the default) adds "
     "none. Refused with more than one subinterval and with automatic accuracy.", ""},
    {"SUP = NONE|all|last ;",
     "all keeps each multi-step calculation's own updated data beside the updated file, calculation k's under the "
     "updated file's name less its suffix with \".ud<k+4>\" (basedata-upd.ud5, .ud6 and .ud7 after three; the "
     "updated terminal data's likewise; an \"intermediate file\" statement names another base); last keeps only the "
     "last calculation's; none (the default) keeps none. The versions are kept whichever process computed the "
     "calculation (the master or a servant); after a structurally singular first pass solved with modified "
     "equations, the one pass's, as calculation 1's (.ud5). Refused with more than one subinterval and with "
     "automatic accuracy.", ""},
    {"display file|width|length|decimals = * ;",
     "Names the Display file (the Command file's name with \".dis\" when absent and that name ends in \".cmf\"), "
     "or sets its page width (70 to 200), its page length (20 or more) or the figures after the decimal point (0 "
     "to 10).", "dpw dpl ddc"},
    {"extrapolation accuracy file = yes|NO ;",
     "yes writes, in a run that extrapolates, the Extrapolation Accuracy file (the Solution file's name with "
     "\".xac\"), a text file: each endogenous component's result of each multi-step calculation and the "
     "extrapolated one (totals, not subtotals; six figures). With three step counts each result has its agreement "
     "code and the figures they agree on, the file's head lists the codes and a summary of convergence closes each "
     "subinterval's results (after several subintervals, one of the overall results closes the file); with two it "
     "holds the results alone (no code, no figures, no code table, no summary). A run that does not extrapolate "
     "(Johansen's method, one step count) writes none.", ""},
    {"file * = * ;",
     "Names the actual file of one of the model's logical files.", ""},
    {"updated file|terminal|formula ... ;",
     "Names the updated version of a data file (\"updated file <logical> = <name> ;\"), of the data read from the "
     "terminal (\"updated terminal data = <name> ;\") or of the formula(initial) values (\"updated formula initial "
     "data = <name> ;\", with SUI).", ""},
    {"intermediate file|extra * = * ;",
     "Names the base of the files that hold a data file's values between the steps (\"intermediate file <logical> "
     "= <name> ;\"), or the extra intermediate file (\"intermediate extra data = <name> ;\").", ""},
    {"model = * ;",
     "The model's name, echoed in the log with the version and the identifier; it keeps its first 8 "
     "characters, a longer name being cut to them without a message.", ""},
    {"version = * ;",
     "The model's version number, an integer (1 when absent).", ""},
    {"identifier = ... ;",
     "A line of text identifying the model; it keeps its first 60 characters, a longer one being cut to them "
     "without a message.", ""},
    {"XAC-retained ... ;",
     "Chooses the components whose multi-step results and extrapolation the Extrapolation Accuracy file reports "
     "(the endogenous ones when absent).", "svx"},
    {"log file|only = * ;",
     "\"log file = <name> ;\" writes everything the run says to the file as well as to the terminal, \"log only = "
     "<name> ;\" to the file alone; the name \"yes\" gives the Command file's name with \".log\" in place of "
     "\".cmf\", and is refused (\"E-\"Log=yes\" problem\") when the Command file's name does not end in \".cmf\" "
     "(in any case).", ""},
    {"simulation = YES|no|analyse-closure|policy-closure-analyse ;",
     "yes (the default) simulates; no only reads the data, calculates the formulas and writes (a data run); "
     "analyse-closure writes the Solution and SLC files with the closure and zero results, keeps them and ends the "
     "run with exit code 1 (\"E-Solution contains closure and zero endogenous values\") by design, so that the "
     "closure can be examined; policy-closure-analyse does the same against the closure of the file \"base "
     "analyse-closure file\" names.", "nsm"},
    {"CPU = yes|NO ;",
     "Reports the CPU time of each stage of the simulation.", "cpu"},
    {"EAA = yes|NO ;",
     "Echoes all activity (reads, formulas, writes, updates) during all steps of a simulation, not only the first. "
     "A run without a simulation (darnish, ombrel, or \"simulation = no ;\") echoes only its preliminary pass (the "
     "sets) unless the statement says yes; yes echoes every read, formula and write.", "eaa"},
    {"NRP = yes|NO ;",
     "Does not reuse the first step's pivots in the later steps.", "nrp"},
    {"NEQ = yes|NO ;",
     "Calculates no equations, so no simulation can be done: the run ends without error and writes no Solution "
     "file.", "neq"},
    {"NDS = yes|NO ;",
     "Does no displays.", "nds"},
    {"NWR = yes|NO ;",
     "Does no writes.", "nwr"},
    {"NUD = yes|NO ;",
     "Does not write the updated data at the end (the updates between the steps still happen, in intermediate "
     "versions under made-up names, a servant's included, which the run deletes at its end).", "nud"},
    {"NIR = yes|NO ;",
     "Turns off the iterative refinement of the solution.", "nir"},
    {"IZ1 = yes|NO ;",
     "yes leaves zero coefficients out of the Equations file at step 1, as the run does when the statement is "
     "absent; no keeps them, which can help the reuse of pivots.", "iz1"},
    {"KZ2 = yes|NO ;",
     "Keeps zero coefficients on the Equations file at steps 2, 3 and later.", "kz2"},
    {"DWS = yes|NO ;",
     "Does the displays and the writes to the terminal at all steps, not only at the first (the first of the "
     "run: a subinterval redone under automatic accuracy repeats them only with yes). With servants a servant does "
     "no displays, so the Display file holds the master's calculation's; a servant's writes to the terminal go to "
     "its log, which the master's log takes in.", "dws"},
    {"RQF = * ;",
     "The number of figures of agreement an extrapolated result needs to be marked accurate on the Extrapolation "
     "Accuracy file.", "rqf"},
    {"TWC = yes|NO ;",
     "Writes arrays to the terminal in column order instead of row order.", "twc"},
    {"NWE = yes|NO ;",
     "Gives no warnings of equations that are not solved accurately.", "nwe"},
    {"subintervals = * ;",
     "Divides the shocks into this many equal subintervals, each solved and extrapolated from where the last "
     "ended; needs two or three step counts.", "ssi"},
    {"Auxiliary files = * ;",
     "The base name of the model's Auxiliary Statement and Table files; read only by a program that cannot know "
     "its own path. On Linux a program always knows it and takes the files beside its own binary (its path with "
     "\".axs\" and \".axt\"), so the statement is accepted and changes nothing.", ""},
    {"BCV file = * ;",
     "Refused: BCV files are no longer produced.", ""},
    {"NSC = yes|NO ;",
     "Refused: no longer available.", ""},
    {"DPN = yes|NO ;",
     "yes starts a new page of the Display file only when needed, as the run does when the statement is absent; no "
     "starts one for each coefficient displayed.", "dpn"},
    {"D1C = yes|NO ;",
     "Shows a one-dimensional array as a column of the Display file instead of a row.", "d1c"},
    {"DOI = yes|NO ;",
     "Shows every row of a displayed matrix, leaving out the messages on \"identical\" rows.", "doi"},
    {"NEL = yes|NO ;",
     "Leaves the element labels out of ROW_ORDER and COL_ORDER text files.", "nel"},
    {"NSE = yes|NO ;",
     "Refused: no longer available.", ""},
    {"M28 = yes|NO ;",
     "Uses the MA28 routines of the LU decomposition instead of MA48.", "m28"},
    {"xwrite ... ;",
     "A write statement of the model's language, run with the model's own (\"xwrite <coefficient> to file "
     "<logical> ;\").", ""},
    {"xdisplay ... ;",
     "A display statement of the model's language: adds a coefficient to the Display file.", ""},
    {"xfile ... ;",
     "A file statement of the model's language: declares a file for the other extra statements.", ""},
    {"xset ... ;",
     "A set statement of the model's language: declares a set for the other extra statements.", ""},
    {"xsubset ... ;",
     "A subset statement of the model's language: declares one set a subset of another.", ""},
    {"NAS = yes|NO ;",
     "Checks no assertions.", "nas"},
    {"NWT = yes|NO ;",
     "Uses Newton's method with Euler's (for a model with the Newton variable): at each Euler step the run asks at "
     "the terminal whether to add a Newton correction to the usual shocks and how many Newton corrections follow. "
     "Johansen's method, held as one Euler step, takes them too; with the midpoint or Gragg method the run stops "
     "(\"E - Newton solution needs Euler method\"); beside \"method = newton\", which sets the corrections in the "
     "Command file, it is refused (\"E-NWT not needed with method=newton\").",
     "nwt"},
    {"SUI = yes|NO ;",
     "Saves the updated values of the coefficients that FORMULA(INITIAL) gives in an extra file, named by the "
     "\"updated formula initial data\" statement, which it needs.", "sui"},
    {"automatic accuracy = yes|NO ;",
     "Lets the run choose its subintervals, shortening one whose extrapolated results are not accurate enough.", ""},
    {"accuracy figures|percent|criterion = * ;",
     "Under automatic accuracy: the figures of agreement (figures, 4 by default), the per cent of the values "
     "judged that must have them (percent, 0 to 100, 80 by default) and which values are judged (criterion: data, "
     "the default, the extrapolated updated data alone and never the results; solution, the results; or both).",
     ""},
    {"minimum subinterval length|fails = * ;",
     "Under automatic accuracy: how short a subinterval may become (length, a real), and whether the run stops "
     "(the default: \"E-Insufficient accuracy\") or continues when it would need a shorter one (fails = "
     "stop|continue). A run that continues takes the subinterval as it is and goes on to its end, where an "
     "accuracy still too low ends it with \"E-Accuracy too low\" (exit code 1), its files under their final "
     "names.", ""},
    {"range test updated|initial values = updated|extrapolated|BOTH|no|YES|warn ;",
     "Checks values against the ranges the model gives its coefficients: the updated values (updated, "
     "extrapolated, both, no or warn) and the initial values (yes, no or warn); warn only warns. BOTH and YES "
     "hold only under automatic accuracy: without it both tests default to warn (the log says \"will produce "
     "warnings\"). Only the coefficients that carry a range are checked (the log names each: \"Checking that "
     "values of 'VST' are in the required range.\"; korvane: VST and VTMFSD; docs/MODEL-NOTES.md lists every "
     "model's). A coefficient without one is not checked: a large shock may leave it below zero in the updated "
     "data with no warning.", ""},
    {"scale equations = yes|NO ;",
     "Scales the equations before solving.", ""},
    {"statements to shock variable with none exogenous are ok = yes|NO ;",
     "yes admits a shock statement naming the whole of a variable none of whose components is exogenous when it "
     "shocks nothing: \"select from\" with a value for every component, or \"uniform\". A list of values still "
     "fails (\"Expected to find 0 shock values for ...\"), and so does a statement naming some components.", ""},
    {"debug options = ... ;",
     "Turns on the debug switches numbered (at most one such statement).", ""},
    {"levels results = YES|no ;",
     "Keeps (yes, the default) or leaves out the levels values of the variables that have them in the Solution "
     "file.", ""},
    {"closure information file = * ;",
     "Writes a text file of the model's sets and variables with the closure: which components of each variable are "
     "exogenous.", ""},
    {"SVI file = * ;",
     "Writes a text file of the model's sets, variables and subsets, before the closure is known.", ""},
    {"start with * = * ;",
     "\"start with MMNZ|MMNZ1|MMNZ2 = <n> ;\": the room (in nonzeros) the LU decomposition starts with; any other "
     "\"start with\" is refused.", ""},
    {"check-on-read coefficients|sets|elements|all|exact = yes|warn|no ;",
     "Checks the labels of the arrays read against the sets the model expects (for coefficients, sets, elements or "
     "all of them): yes stops at a difference, warn reports it, no does not check (exact takes yes or no).", ""},
    {"ashock ... ;",
     "An additional shock: on a component already shocked the two combine, a percentage-change variable's "
     "compounding (10 and 10 give 21) and a change variable's adding up; on a component not yet shocked it is its "
     "shock. Refused for variables of other kinds.", ""},
    {"assertions = YES|no|warn ;",
     "yes (the default): a failed assertion stops the run; warn only warns; no ignores assertions.", "nas"},
    {"subtotal ... ;",
     "\"subtotal <shocked variables> = <description> ;\": a column of the part of every result due to the shocks "
     "named.", ""},
    {"slc file|system_coefficients = YES|no ;",
     "\"slc file = no ;\" writes no SLC file beside the Solution file (yes, the default, writes it); \"slc "
     "system_coefficients\" is accepted and changes nothing.", ""},
    {"xtransfer ... ;",
     "A transfer statement of the model's language: \"xtransfer \"<HEAD>\" from file <logical> to file <new "
     "logical> ;\" copies the array at a header of an input file, unchanged, to a new file; the header stands in "
     "double quotes (at most 4 characters), or unread or unwritten stands for every such array, and with "
     "(ifheaderexists) a header the file lacks is passed by with a line that says so; unread leaves out the "
     "headers other statements put on the same file. \"to updated file\" puts the arrays in the run's updated "
     "file of the same file, beside the arrays the run updates; each array is in its file once, whatever the "
     "method, subintervals, servants or a subinterval redone under automatic accuracy (none is made without final "
     "updates). There a header the model reads from the file, which the updated file holds already, unwritten, "
     "and a file the run does not update are refused when the extra statements are checked.", ""},
    {"tshock ... ;",
     "A target shock: replaces the shock a shock, final_level, change or percent_change statement gave the "
     "component; refused on a component an ashock or another tshock shocks.", ""},
    {"duplicate headers = DELETE|keep|warn|ignore ;",
     "Says what becomes of a file the run writes that holds two arrays under one header, checked as the file is "
     "closed: a fatal error, with the new file deleted (the default) or kept under the failed run's name "
     "(\"<file>.failed\", a line says so); or, under warn and ignore alike, a warning only: the new file is "
     "kept, the log lists its duplicate headers and the run ends with a warning that names the first such file. "
     "A Command file's "
     "statements make no such file: its ways to put two arrays under one header (two xwrite or xtransfer "
     "statements, an xwrite to a header the model writes) are refused when the extra statements are checked, "
     "whatever the value (exit code 1, \"E-Errors found in \"extra\" statements on Command file\"), and an "
     "unread transfer leaves out a header another statement puts on its file. An input file that holds a header "
     "twice is read from the first of them, under every value, with no message; an unread transfer from it "
     "copies both, and the value says what becomes of the file they go to.",
     ""},
    {"randomize = YES|no ;",
     "yes (the default) seeds the random-number generator at the start, with a fixed seed, so that a run repeats "
     "itself. No statement of these programs draws a random number, so either value gives the same run.", ""},
    {"set elements read style = QUENDIL|flexible ;",
     "How the set elements read from files are checked: in the model language's own syntax (the default) or "
     "flexibly.", ""},
    {"complementarity steps_approx_run|do_approx_run|report_state_changes|redo_steps|"
     "redo_step_min_fraction|state/bound_error|do_acc_run|approx_as_subtot|subtotals|tolerance|"
     "expression_tolerance|variable_tolerance = ... ;",
     "The complementarities' settings: the approximate run (do_approx_run, its Euler steps steps_approx_run), "
     "a step of it redone more gradually when a state changes (redo_steps, redo_step_min_fraction), whether a "
     "state or bound error is fatal, the accurate run (do_acc_run), subtotals and approx_as_subtot, and the "
     "tolerances. report_state_changes is accepted, with its line, and changes nothing.", ""},
    {"auto_shocks = YES|no ;",
     "Applies the model's automatic shocks (yes, the default).", ""},
    {"CVL file|system_coefficients = * ;",
     "In a run that does not simulate, writes the coefficients' values to this CVL file (\"yes\": the Command "
     "file's name); a simulation ignores it. \"CVL system_coefficients\" is accepted and changes nothing.", ""},
    {"UDC file = * ;",
     "\"UDC file = yes ;\" writes the UDC file, the coefficients' updated values (the Solution file's name with "
     "\".udc\").", ""},
    {"AVC file = * ;",
     "\"AVC file = yes ;\" writes the AVC file (the Solution file's name with \".avc\"), made at the run's end from "
     "the SLC and the UDC files: it needs \"UDC file = yes ;\" (or \"-udc\") and no \"slc file = no ;\", and "
     "without either the run is refused before it simulates (\"E-AVC/SLC/UDC problem\", with a line naming the "
     "statement missing or in the way).", ""},
    {"final_level|change|percent_change|tfinal_level|achange|tchange|apercent_change|tpercent_change ... ;",
     "Shocks given as final levels, changes or percentage changes, turned into shocks of the variable's own kind; "
     "the \"a\" forms combine with an earlier shock as ashock does, the \"t\" forms replace it as tshock does.", ""},
    {"structurally singular solve modified equations = yes|NO ;",
     "When the left-hand side is structurally singular, solves modified equations instead of stopping: the run "
     "becomes one single-pass calculation (no later step, calculation or extrapolation), writes its results and "
     "updated data, which keep their final names, and then ends with \"E-LHS Structurally Singular\" (exit code "
     "1), whatever else the Command file asks: no later subinterval, no redo under automatic accuracy, no "
     "servant started. The one pass holds the share of each shock it was formed for (the whole by Johansen's "
     "method, half of it as the first of 2 steps, a quarter as the first of 2 steps in each of 2 subintervals), "
     "which the run's last lines give; the Solution file records the whole shocks.", ""},
    {"initialise|initialize coefficients = * ;",
     "The value every coefficient starts with: yes (zero), no (not initialised) or a real number.", ""},
    {"share_memory ... ;",
     "\"share_memory = yes ;\" shares the memory of the solution (and of the coefficients, unless no_coeff is "
     "given) and, unless \"ma48 compress\" or \"ma48 increase_mmnz\" says otherwise, sets the LU "
     "decomposition's room to compress and grow at a medium rate.", ""},
    {"Markowitz pivots in MA48 = yes|NO ;",
     "Selects Markowitz pivots in the MA48 decomposition.", ""},
    {"ma48 use_original|compress|increase_mmnz = yes|no|few|slow|medium|fast|veryfast ;",
     "The MA48 decomposition: use_original (yes, no) the original version of its routines; compress (yes, few, no) "
     "its room; increase_mmnz (slow, medium, fast, veryfast) how fast the room grows.", ""},
    {"Newton shock|steps-per-euler|extra-steps-at-end = * ;",
     "With method = newton only: whether the Newton correction is added to the shocks of each Euler step (yes, "
     "no), the Newton steps per Euler step and the Newton steps after the last. With Euler's, the midpoint or "
     "Gragg's method each is refused at the start, before the run simulates (\"method must be newton.\", "
     "\"E - wrong method for newton shock command\" and its like); Johansen's method does not read them, and "
     "its run goes on as one without them.", ""},
    {"report Newton errors|min_error = * ;",
     "When the Newton errors are reported (initial, final, subinterval, all or none), and only those above "
     "min_error. Only the first letter of the value counts: \"sometimes\" is taken as subinterval, and a word "
     "whose first letter begins none of the five is refused (\"E-Unexpected option ... in Command file "
     "statement\").", ""},
    {"xpostsim ... ;",
     "A statement of the model's language for the post-simulation part of the run.", ""},
    {"arithmetic problems = fatal|warn ;",
     "Whether the floating-point problems a statement of the model leaves (an overflow, a division by zero, an "
     "invalid operation, found from the processor's flags after each statement) stop the run (fatal, the default: "
     "\"E-Arithmetic problem\") or are counted and reported as warnings (warn). A division by zero that a "
     "formula's own check finds where the model allows none stops the run under either value (\"E-Division by "
     "zero\").", ""},
    {"LU decompose transpose = yes|NO ;",
     "Decomposes the transpose of the left-hand-side matrix.", ""},
    {"postsim = YES|no ;",
     "Does the post-simulation part of the run (yes, the default).", ""},
    {"WHS = YES|no ;",
     "Writes Header arrays sparsely (yes, the default).", ""},
    {"ESH = yes|NO ;",
     "Echoes the sparse Header reads and writes.", ""},
    {"servants = no|1|2 ;",
     "Runs multi-step calculations in one or two servant processes beside the master. With three step counts, 1 "
     "servant does the third calculation, 2 the second and the third; with two, either gives one servant, which "
     "does the second (\"[Will only use one servant since only doing 2 multi-step calculations.]\" for 2); with "
     "one the statement is ignored, with a line that says so.", ""},
    {"condensation information file = * ;",
     "Writes a text file of the model's equations and variables by size.", ""},
    {"pivots ... ;",
     "The MA48 pivot sets: \"pivots modify MA48 = no|above|yes ;\" (whether and when a reused pivot set is "
     "modified for new entries) and \"pivots keep adding MA48 = no|yes ;\" (the log says which was chosen). Any "
     "other form (\"pivots keep adding = yes ;\", without MA48) is accepted and does nothing.", ""},
    {"base analyse-closure file = * ;",
     "The Solution file of the base closure, which \"simulation = policy-closure-analyse ;\" needs.", ""},
    {"WriteHAV2 = Never|Always|IfNeeded ;",
     "When Header arrays of version 2 are written: never, always or only if needed.", ""},
}};

// Row 15 while debug switch 130 is on.
inline constexpr std::string_view kMethodRowWithPath = "method = johansen|euler|midpoint|GRAGG|newton|path ;";

// Row n (1-based) of the table as it stands with the given state of debug
// switch 130.
constexpr std::string_view templateRow(int n, bool offerPath)
{
    // n must lie between 1 and kTemplateCount: the array index is not checked at run time, and 0
    // would turn into a huge index once converted to size_t. Both conditions are needed for the
    // second form: row 15 with offerPath false comes from the table, as does row 14 with offerPath
    // true. The two forms of row 15 differ only in the closing "|path", so a change to the method
    // row in kTemplates has to be made in kMethodRowWithPath too. The result is a view of a
    // literal and stays valid after the call.
    return (n == kMethodRow && offerPath) ? kMethodRowWithPath : kTemplates[static_cast<std::size_t>(n - 1)].row;
}

// The table as the reader uses it: kTemplateCount rows of kTemplateWidth
// characters, blank-padded.
using TemplateTable = std::array<std::string, kTemplateCount>;
// Returns a table that owns its strings, 106 rows of 256 characters, so it is better built once
// and kept than made for each statement. It does not follow the debug switch afterwards; a
// different offerPath needs a new table. Because the filling comes after the text, the positions
// cmsubw finds in a padded row are the same as in the short row templateRow gives, and either may
// be searched. Index 0 holds row 1, so a row number has to be lowered by one before it is used
// here.
TemplateTable buildTemplateTable(bool offerPath);

// Matches one typed word against one template word.  "*" and "..." take the
// word as typed.  Otherwise an alternative matches when it is at least as
// long as the typed word and begins with it, ignoring case; exactly one
// matching alternative is a match, and the result is that whole alternative
// as the template writes it.  No match: result blank and resultLength 1.
// result keeps its size; a result longer than it is an internal error.
void cmmat(std::string_view word, std::string_view templateWord, int& match, std::string& result,
           int& resultLength, ErrMsg& err);

// The n-th blank-separated word of a template row: found 1 with its first
// and last positions (1-based), found 0 when the row has fewer words.
void cmsubw(std::string_view row, int n, int& found, int& first, int& last, ErrMsg& err);

}  // namespace command
