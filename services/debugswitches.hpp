// The debug switches the library reads ("debug options = n ;", "-deb=n"),
// one row each: its name, its number, the folders whose code reads it, what
// it does to a run and where it acts.  The numbers are the users': change a
// name, never a number.
//
// The rows are the one list: each gives a constant `kDebug<Name>` (namespace
// services::switches; a folder's code may bring them in with a using
// directive) and a row of `kDebugSwitches`, which the tests of the option
// table walk.  A folder that begins to read a switch adds its folder to the
// row; a new switch is a new row.  A solve switch that moves a large
// model's results further than a toy's also carries the bound the option
// table holds them to there, its words what was measured.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace services {

// What a switch does to a run.
enum class DebugEffect : std::uint8_t {
    // As the first enumerator this is the value 0 and the default of the `effect` field. A row
    // that only leaves files behind (6, 167, 173) or writes the same values in another form (184)
    // still counts as a report, because the results themselves are unchanged. Such a row may not
    // carry a large model's bound; the second static_assert refuses it.
    report,   // adds reports, checks, timings or kept work files: the results are the run's own
    // The only effect whose row may carry a nonzero `largeModelBound`. Results may differ slightly
    // from those of a plain run, so they are to be compared with a tolerance and not digit by
    // digit. Switches that pretend an inner failure, such as FailJob2 (31) or FailPartial (33),
    // belong here and not under `fault`: the class says how the run ends, not what happens inside
    // a step.
    solve,    // another way through the solve, the steps or the extrapolation: the results within the method's accuracy
    // Used by TimeLuAlternatives (177) alone. Such a run leaves no results to compare with those
    // of a plain run, so it is kept apart from `report`, whose runs go through to their results.
    stop,     // stops the run on purpose before its results
    // The rows 135, 136 and 142 have this effect. A run with one of them waits for input, so an
    // unattended run that sets it does not get past the pause until a line arrives.
    pause,    // waits for a line at the terminal
    // Rows 46, 101 and 222. Here the failure is the expected outcome, though not in every run: 46
    // acts only where step 2 of a subinterval's first try is analysed afresh, so a run that reuses
    // its pivots there ends well.
    fault,    // refuses the run or makes a step fail on purpose
};

// Where a switch acts (a bit set).
enum DebugScope : std::uint8_t {
    // No bit at all, so `scope & kScopeAny` is zero for every row; to find the rows without a
    // restriction, compare `scope` with 0. The enum is unscoped, which lets the rows of the list
    // write these names bare and join them with `|`.
    kScopeAny = 0,
    // Each value from here on is a single bit, so that a row can have several: KeepWorkFiles (124)
    // has `kScopeServants | kScopeKeepsFiles`, that is 1 | 8 = 9. A new value has to be a power of
    // two not yet taken, or it would read as a mixture of existing ones.
    kScopeServants = 1,           // the servant and pause code read it: it matters with "servants = n ;"
    // Found on report rows (131, 181) as well as solve rows (187, 190). Setting one of these on a
    // model without complementarities changes nothing, so a run like that says nothing about
    // whether the switch works.
    kScopeComplementarity = 2,    // only a model with complementarities reaches it
    // Rows 109 and 177. This bit tells that the path through the code differs on a large model;
    // how far the results may move there is a separate matter, held in `largeModelBound`. Neither
    // of the two rows carries a bound.
    kScopeLargeModel = 4,         // its path differs on a large model (room shortages, timing of the LU routines)
    // Rows 6, 124, 167 and 173. Files left over after a run with one of them are the purpose of
    // the switch, so a check that the folder is empty of work files has to make an exception for
    // this bit.
    kScopeKeepsFiles = 8,         // it keeps work files in the folder on purpose
    // On CompoundShares (43) alone, which compounds each percentage shock over equal passes and
    // therefore has no meaning where the passes differ in size. A test that walks the table must
    // choose another method for this row, or expect the refusal.
    kScopeEqualPasses = 16,       // refused with the methods whose passes are unequal (midpoint, Gragg)
    // Rows 55 and 75. ScaleByMc19 (74) also mentions automatic accuracy but does not have this
    // bit, because its change of scaling acts in other runs too.
    kScopeAutomaticAccuracy = 32, // only automatic accuracy reaches it
    // On WriteType4b (184) alone: its files are to be compared by their values, not byte by byte.
    // 64 leaves one free bit (128) in a std::uint8_t. A scope beyond that needs a wider type in
    // three places: this enum, the `scope` field and the cast in ZV_DEBUG_SWITCH_ROW.
    kScopeOtherFileForm = 64,     // the run's files are written in another form (the same values)
};

// An aggregate filled by position from ZV_DEBUG_SWITCH_ROW, so the order of the fields has to
// match the order in that macro and in the X(...) rows. The bound stands last because it is the
// one value a row may leave out. The texts are views of string literals, which live as long as the
// program, so copies of a row stay valid without owning anything.
struct DebugSwitch {
    // Made from the first argument of the row by `#name`, so it lacks the `kDebug` prefix of the
    // constant: row 43 has the name "CompoundShares" while its constant is `kDebugCompoundShares`.
    // The two cannot drift apart, since both come from the same word.
    std::string_view name;
    // The default 0 never belongs to a row of the table, as the first static_assert demands
    // numbers from 1 to 400. The numbers have gaps (3 is followed by 6), so a number is not an
    // index into `kDebugSwitches`.
    int number = 0;
    // Several folders are separated by single blanks in one text, as in "linear driver". Code that
    // looks for one folder has to split the text; comparing the whole of it with "linear" would
    // miss that row.
    std::string_view folders;   // the folders that read it, bottom layer first
    // The rows write the bare word (`report`, `solve`) and the row macro puts `DebugEffect::`
    // before it, so a misspelt effect does not compile.
    DebugEffect effect = DebugEffect::report;
    // Held as a plain byte and not as a DebugScope because a combination such as 9 is not one of
    // the named values. Test it with `&`: comparing it with `kScopeServants` for equality would
    // pass over row 124, which has that bit and another.
    std::uint8_t scope = kScopeAny;
    // Long texts are written as several adjacent literals that the compiler joins, so the blank
    // between two words has to stand inside one of the pieces. Commas within the quotes do not
    // split the macro's arguments. In a row with a large model's bound this text must contain the
    // word "measured", or the second static_assert stops the build.
    std::string_view does;
    // A solve switch's bound on a large model's results and updated data
    // against the run without it, relative to the larger of 1 and the
    // value: the measured size with a margin for other builds of the
    // solver's arithmetic.  0: the row is not run on the large models, or
    // moves their results no further than a toy's.
    double largeModelBound = 0.0;
};

// X(Name, number, "folders", effect, scope, "what it does"[, large model's bound])
#define ZV_DEBUG_SWITCHES(X)                                                                                          \
    X(XacWithOneCalculation, 1, "command results driver", report, kScopeAny,                                          \
      "the extrapolation accuracy file and its step listing with one calculation too")                                \
    X(BlockReport, 2, "linear", report, kScopeAny, "report the diagonal blocks after the factorisation")               \
    X(PivotIoReport, 3, "linear", report, kScopeAny, "report the pivots read or reused and their CPU time")            \
    X(KeepIntermediateData, 6, "command multistep", report, kScopeKeepsFiles,                                         \
      "keep the intermediate versions of the data files")                                                             \
    X(ConditionEstimate, 7, "linear", report, kScopeAny, "refinement: print the condition estimate per iteration")     \
    X(Ma28GrowthEstimate, 8, "linear", report, kScopeAny, "print the MA28 sizes needed after each decomposition")      \
    X(DeleteNewEquationsFile, 9, "command", report, kScopeAny, "positive: delete a complete new Equations file")       \
    X(RefinementStats, 10, "linear", report, kScopeAny, "refinement: print the residuals of each iteration")           \
    X(ClampNegativeUpdates, 11, "results", solve, kScopeAny,                                                          \
      "an updated value of a positive coefficient below zero becomes the current value / 100")                        \
    X(NoRightHandSides, 12, "driver", solve, kScopeAny, "no right-hand side is formed in any pass")               \
    X(AllReadsAndFormulas, 14, "driver", solve, kScopeAny, "every read and formula on every pass")                    \
    X(Ma50bProgress, 20, "linear", report, kScopeAny, "ma50b: print INFO(4) every 50th column")                       \
    X(LargeSolution, 24, "linear", report, kScopeAny, "ma50c: print every solution value above 10^6")                 \
    X(NoTableCreationCheck, 26, "driver", report, kScopeAny,                                                          \
      "take the Auxiliary Table file's creation record unchecked")                                                    \
    X(PivotMovedToRow, 27, "linear", report, kScopeAny, "ma50b: report a pivot moved to the column's row")            \
    X(WarnEveryType, 29, "linear", report, kScopeAny, "accuracy warnings for every variable type and size")           \
    X(BugNoteDetail, 30, "driver", report, kScopeAny, "the end's note of an internal error in full")                  \
    X(FailJob2, 31, "linear", solve, kScopeAny, "ma48b JOB 2: pretend the old pivots failed")                         \
    X(PrintCurrentLhs, 32, "linear", report, kScopeAny, "with 54: also print the current left-hand side")             \
    X(FailPartial, 33, "linear", solve, kScopeAny, "ma48b JOB 81: pretend the old pivots failed")                     \
    X(KeepFactorRows, 34, "linear", solve, kScopeAny,                                                                 \
      "move the factors' row indices even with entries inside a block")                                               \
    X(GrowPartial, 36, "linear", solve, kScopeAny, "ma48b JOB 81: enlarge on a growth request instead of failing")     \
    X(FailReuse, 38, "linear", solve, kScopeAny, "pretend a successful reuse in ma48b failed (INFO(1) = -7)")          \
    X(EveryWarning, 42, "linear", report, kScopeAny, "print every accuracy warning")                                  \
    X(CompoundShares, 43, "command closure", solve, kScopeEqualPasses,                                                \
      "compound each percentage shock over equal passes; moves a large model's results by up to 1.0e-4 "              \
      "(measured: tessaly's example, Euler 2-4-6)",                                                                   \
      3e-4)                                                                                                           \
    X(ArithmeticProblemReport, 44, "multistep", report, kScopeAny,                                                    \
      "report each arithmetic problem of the extrapolated updates")                                                   \
    X(StatementReport, 45, "statements", report, kScopeAny, "the statements' extra report lines")                     \
    X(FailSingular, 46, "linear", fault, kScopeAny,                                                                   \
      "declare the matrix numerically singular on purpose where step 2 of a subinterval's first try is analysed "   \
      "afresh: the run fails (\"E-LHS numerically singular - DEBG(46)\"); a run that reuses its pivots there ends "   \
      "well")                                                                                                         \
    X(ReuseStrategy, 47, "linear driver", report, kScopeAny, "report the reuse-of-pivots strategy in force")          \
    X(PoisonEqcol, 48, "linear", solve, kScopeAny, "fill EQCOL with -120 before the modification")                    \
    X(Ma48Reports, 49, "linear", report, kScopeAny, "MA48's formatted reports to the log (level 3)")                  \
    X(Ma48FullReports, 50, "linear", report, kScopeAny, "MA48's formatted reports to the log (level 4)")              \
    X(NoPivotRecords, 53, "linear", solve, kScopeAny, "pivot section written after the analysis, rows only")          \
    X(WriteCurrentLhs, 54, "linear", report, kScopeAny, "write the current left-hand side to a scratch file")         \
    X(AccuracyFactorFromPercent, 55, "multistep", solve, kScopeAutomaticAccuracy,                                     \
      "automatic accuracy: the step factor from the percentage achieved")                                             \
    X(TimeSimpleSub, 64, "linear", report, kScopeAny, "time the simple substitution")                                 \
    X(TinyNonzeroStart, 71, "driver", solve, kScopeAny, "the nonzero arrays start at 10 entries, not 50,000")        \
    X(PrintScaleFactors, 72, "linear", report, kScopeAny, "print the scale factors in the run's first pass")          \
    X(ScaleRanges, 73, "linear", report, kScopeAny, "print the ranges of the row and column scale factors")           \
    X(ScaleByMc19, 74, "command linear driver", solve, kScopeAny,                                                     \
      "scale with mc19 instead of mc29; no equations rewind under automatic accuracy")                                \
    X(XacUnderAutomaticAccuracy, 75, "multistep", solve, kScopeAutomaticAccuracy,                                     \
      "automatic accuracy: leave the extrapolation accuracy out of the judgement")                                    \
    X(RangeTestReport, 76, "results", report, kScopeAny, "report the range tests of the updated values")              \
    X(Ma48cRefines, 77, "linear", solve, kScopeAny,                                                                   \
      "ma48c refines (JOB 4); the own refinement is skipped; moves a large model's results by up to 3.1e-5 "         \
      "(measured: korvane 3.9e-6 on its example, 1.7e-5 on its spread example; tessaly 3.1e-5)",                      \
      1e-4)                                                                                                           \
    X(StartupTableCounts, 81, "command driver", report, kScopeAny,                                                     \
      "print the start-up and extra-statement counts")                                                                 \
    X(UpdateProblemNames, 84, "multistep", report, kScopeAny,                                                          \
      "name the components of the extrapolated updates' problems")                                                     \
    X(CheckOneAtATime, 90, "linear", solve, kScopeAny, "checks of the one-at-a-time insertion, then the normal one")   \
    X(ComparePivotOrder, 92, "linear", report, kScopeAny, "compare the kept left-hand side in pivot order")           \
    X(PrintModified, 93, "linear", report, kScopeAny, "print the modified pivot arrays")                              \
    X(CheckJcnMap, 94, "linear", report, kScopeAny, "check that the JCN map is a permutation")                        \
    X(MemoryProbes, 95, "linear driver", report, kScopeAny, "memory probes around the enlargements")                  \
    X(MemoryReportDetail, 96, "tables", report, kScopeAny, "the memory report in detail")                            \
    X(KeepZeroShocks, 97, "closure", solve, kScopeAny, "keep the zero shocks in the shock list")                      \
    X(NoKeepAdding, 98, "linear", solve, kScopeAny, "keep adding off whatever the option says")                       \
    X(OldReuseStrategy, 100, "driver", solve, kScopeAny, "with 47 and 148: the older reuse-of-pivots strategy")       \
    X(TransparentOpen, 101, "linear", fault, kScopeAny, "refused: needs the transparent open")                        \
    X(CountBlocks, 102, "linear", report, kScopeAny, "print the number of diagonal blocks of an analysis")            \
    X(ModifyTime, 104, "linear", report, kScopeAny, "CPU time of the pivot modification")                             \
    X(ExactSizes, 106, "linear", solve, kScopeAny, "nonzero arrays asked for exactly 2 x EQNZ, action \"d\"")         \
    X(GrowthMessages, 107, "linear", report, kScopeAny, "message when an LU routine asks for larger arrays")          \
    X(OneAtATime, 108, "linear", solve, kScopeAny, "insert new entries one at a time instead of the normal way")      \
    X(NoGrowth, 109, "linear", solve, kScopeLargeModel,                                                               \
      "a room shortage counts (INFO(1) = -3) instead of growing")                                                     \
    X(PivotNames, 110, "linear", report, kScopeAny, "print the pivots' equation and variable names")                  \
    X(Ma50aCalls, 112, "linear", report, kScopeAny, "print a line before each ma50a call")                            \
    X(Compressions, 113, "linear", report, kScopeAny, "report the number of compressions and their CPU time")         \
    X(Ma50bCalls, 114, "linear", report, kScopeAny, "print a line before each ma50b call")                            \
    X(CompressionsSuppressed, 115, "linear", report, kScopeAny, "the compression report says they were suppressed")   \
    X(LevelsResultsNote, 116, "driver", report, kScopeAny,                                                             \
      "the end's note on the levels results of three calculations")                                                    \
    X(BlockTimes, 117, "linear", report, kScopeAny, "print each block's CPU time")                                    \
    X(PoisonNonzeros, 119, "linear", solve, kScopeAny, "fill the nonzero arrays with marks before a new pass")        \
    X(CompareEntries, 120, "linear", solve, kScopeAny, "keep adding: compare the entries, not only take their union")  \
    X(SuppressCompression, 121, "linear", solve, kScopeAny, "suppress the next compression after one")                \
    X(PivotSteps, 122, "linear", report, kScopeAny, "ma50a: print each pivot step")                                   \
    X(SolutionStoreReport, 123, "closure driver", report, kScopeServants,                                             \
      "report the reads and writes of the calculations' solutions and the shock checks")                              \
    X(KeepWorkFiles, 124, "command linear results multistep driver", report, kScopeServants | kScopeKeepsFiles,       \
      "keep the work files (the pivot work file and the servants' folders too)")                                      \
    X(NonzerosInMemory, 125, "linear", solve, kScopeAny, "nonzeros kept in temporary memory instead of the E2K file")  \
    X(LargestBlockTimes, 127, "linear", report, kScopeAny, "print the two largest block times")                       \
    X(ExactGrowth, 128, "linear", solve, kScopeAny, "enlarge to exactly the length needed (no rate)")                 \
    X(ForceLuAllocation, 129, "linear", solve, kScopeAny, "reading an LU file: force a new allocation")               \
    X(OfferPathMethod, 130, "command", report, kScopeAny, "the statement templates offer the method \"path\"")        \
    X(ViewAfterStep, 131, "results driver", report, kScopeComplementarity,                                            \
      "show the cumulative solution after each step of the approximate run")                                          \
    X(ViewAfterApproxRun, 132, "driver", report, kScopeComplementarity,                                               \
      "show the cumulative solution after the approximate run")                                                       \
    X(ViewSubtotalAfterStep, 133, "driver", report, kScopeComplementarity,                                            \
      "show subtotal 1 after each step of the approximate run")                                                       \
    X(NoCompressionFallback, 134, "linear", solve, kScopeAny, "no compression when the last allocation try fails")     \
    X(PauseBeforeCalls, 135, "linear", pause, kScopeServants, "pause before the calls of pqsim1 and ma48a")           \
    X(PauseBeforeKernel, 136, "linear", pause, kScopeServants, "pause before every ma50a call")                        \
    X(BlockFill, 137, "linear", report, kScopeAny, "print each block's LU nonzeros and fill")                         \
    X(NoEarlyCompression, 138, "linear", solve, kScopeAny, "no early switch to compression")                          \
    X(ShockCheckTrace, 139, "closure", report, kScopeAny, "trace the shock check")                                    \
    X(NoFullSwitch, 140, "linear", solve, kScopeAny, "CNTL(1) = 1: no switch to full (dense) processing")             \
    X(PauseAroundServants, 142, "driver", pause, kScopeServants, "pause in the master and the servants' passes")      \
    X(AskJobServiceAlone, 143, "multistep", report, kScopeServants,                                                   \
      "a servant's end is asked of the job service alone")                                                            \
    X(ServantOnFirstCalculation, 145, "multistep", solve, kScopeServants, "a servant on calculation 1 too")           \
    X(KeepAddingReport, 147, "linear", solve, kScopeAny, "keep adding on; report where each new entry goes")          \
    X(ReuseStrategy9, 148, "driver", solve, kScopeAny, "with 47: the strategy of reusing pivots chosen by 100")       \
    X(WholeSubmatrices, 149, "linear", solve, kScopeAny, "with keep adding: add the whole submatrix of a new entry")   \
    X(DiagonalCheck, 150, "linear", report, kScopeAny, "check the pattern's diagonal after an analysis")              \
    X(OffDiagonalColumns, 151, "linear", report, kScopeAny, "report columns whose first entry is not on the diagonal") \
    X(RefuseDiagonalEntry, 152, "linear", solve, kScopeAny, "a new entry on the diagonal is an internal error")        \
    X(NewEntryBlocks, 153, "linear", report, kScopeAny, "list the blocks holding new entries")                        \
    X(AnalyseJob3, 154, "linear", solve, kScopeAny,                                                                   \
      "analyse with JOB 3; costs a large model a hundred to a thousand times its run's time and a pivot work file "  \
      "of its size (measured on the examples: korvane 584 s of CPU instead of 0.4 s, the work file up to 1.47 GB, "   \
      "1.6 GB of memory; tessaly 22 s instead of 0.2 s, 211 MB), so the option table runs it on the toys alone")      \
    X(StartFromPiv1, 160, "linear", solve, kScopeAny, "start each later step's pivots from PIV1 and LH1")             \
    X(ExtraPass, 161, "linear driver", solve, kScopeAny,                                                              \
      "an extra pass after each calculation for the updated coefficient values")                                      \
    X(XacEveryColumn, 164, "multistep", report, kScopeAny, "print every column of the extrapolation accuracy report")  \
    X(NoStartupReserve, 165, "tables", solve, kScopeAny, "no reserve in the start-up table sizes")                    \
    X(PrintSingularLhs, 166, "linear", report, kScopeAny,                                                              \
      "print the left-hand side before and after the modification")                                                    \
    X(KeepTemporarySuiFile, 167, "driver", report, kScopeKeepsFiles, "keep the temporary SUI file")                   \
    X(ListManyShocks, 168, "closure", report, kScopeAny, "list the shock values even when more than 200")             \
    X(BelowTriangular, 169, "linear", solve, kScopeAny, "a triangular block may take an entry below its diagonal")     \
    X(PrintLhs, 170, "linear", report, kScopeAny, "print the left-hand side before the analysis")                     \
    X(FaceEachSubinterval, 171, "results", report, kScopeAny, "the accuracy face numbers of each subinterval")        \
    X(ColumnsPerGroup, 172, "results", report, kScopeAny, "the solution's columns in groups of another size")         \
    X(KeepExtrapolationFiles, 173, "multistep", report, kScopeKeepsFiles, "keep the extrapolation's update files")   \
    X(TemporaryUpdateNames, 174, "command", report, kScopeAny, "report the names of temporary update files")          \
    X(SelectionReport, 176, "statements", report, kScopeAny, "report the selection of the statements")                \
    X(TimeLuAlternatives, 177, "linear", stop, kScopeLargeModel,                                                       \
      "time six decompositions of the left-hand side, then stop")                                                      \
    X(ReallocationTimes, 178, "linear driver", report, kScopeAny, "count and CPU time of the enlargements")           \
    X(MarkComparison, 180, "linear", report, kScopeAny, "mark that the reuse check made its comparison")              \
    X(StateInfoElements, 181, "multistep", report, kScopeComplementarity,                                             \
      "the SLC file's complementarity arrays (C001 ...): their $CPINFO elements and values in the other order, "      \
      "VAR-PRE, EXP-PRE, [LB-PRE], [UB-PRE], STATE-PRE, VAR-POST, EXP-POST, [LB-POST], [UB-POST], STATE-POST")        \
    X(FixedApproxSteps, 182, "driver", solve, kScopeComplementarity,                                                   \
      "no variable step lengths in the approximate run")                                                               \
    X(NoRedoPartMargin, 183, "multistep", solve, kScopeComplementarity, "the redo part of a step without its margin") \
    X(WriteType4b, 184, "driver", report, kScopeOtherFileForm,                                                         \
      "the run's write type \"4b\" instead of \"ha\"")                                                                 \
    X(HashProbes, 185, "services", report, kScopeAny, "report the probe count of the hash tables")                    \
    X(NoStateTolerances, 186, "multistep", report, kScopeComplementarity,                                             \
      "the warnings on inaccurate states with zero tolerances")                                                       \
    X(RedoEveryStep, 187, "multistep", solve, kScopeComplementarity, "redo a step even when no state changed")        \
    X(ApproxProgress, 188, "multistep", report, kScopeComplementarity, "report the approximate run's progress")       \
    X(ShortestRedo, 189, "multistep", solve, kScopeComplementarity, "no redo of a step below the shortest length")   \
    X(ShortenedSteps, 190, "multistep", solve, kScopeComplementarity, "the approximate run's steps shortened")       \
    X(NoFaceWarning, 191, "results", report, kScopeAny, "no warning on a low accuracy face number")                   \
    X(RedoPartExtra, 192, "closure multistep", solve, kScopeComplementarity,                                          \
      "the shock check's list; a redo part with an extra margin")                                                     \
    X(XacWithShocked, 193, "multistep", report, kScopeAny,                                                             \
      "the shocked components in the extrapolation accuracy report")                                                   \
    X(PlainExtrapolation, 194, "multistep", solve, kScopeAny,                                                          \
      "the extrapolated value whatever its grade; moves a large model's results by up to 2.8e-4 (measured: "         \
      "tessaly's example, Euler 2-4-6; korvane 2.7e-7)",                                                              \
      1e-3)                                                                                                           \
    X(KeepGrade12Extrapolation, 195, "multistep", solve, kScopeAny,                                                    \
      "grades 12, 13, 17, 18 keep the extrapolated value; moves a large model's results by up to 2.9e-5 "            \
      "(measured: tessaly's example, Euler 2-4-6; korvane 0)",                                                        \
      1e-4)                                                                                                           \
    X(KeepGrade11Extrapolation, 196, "multistep", solve, kScopeAny,                                                    \
      "grades 11 and 16 keep the extrapolated value; moves a large model's results by up to 9.8e-5 (measured: "     \
      "tessaly's example, Euler 2-4-6; korvane 2.7e-7)",                                                              \
      3e-4)                                                                                                           \
    X(ShockCheckEveryOne, 197, "closure", report, kScopeAny, "check every shocked component")                        \
    X(ShockCheckTight, 198, "closure", report, kScopeAny, "the shock check with the tight tolerance")                 \
    X(ShockCheckShow, 199, "closure", report, kScopeAny, "show the shock check's values")                             \
    X(DeletedCopiesReport, 201, "command", report, kScopeAny, "report the deletion of temporary copies")              \
    X(ServantCommandLine, 202, "multistep", report, kScopeServants, "print the command that starts a servant")         \
    X(UpdateFileNumbers, 203, "multistep", report, kScopeAny, "print the read and write file numbers of the updates") \
    X(UpdateModeReport, 204, "modelaccess multistep", report, kScopeServants,                                          \
      "report the update modes; a servant's end told by its files alone")                                             \
    X(ServantStartTimes, 205, "multistep", report, kScopeServants, "the times the master waits for its servants")     \
    X(PrintRhs, 206, "linear", report, kScopeAny, "print the right-hand sides before the solve")                      \
    X(LateFullSwitch, 207, "linear", solve, kScopeAny, "switch to full processing at density 0.5 (CNTL(1)), not 0.4") \
    X(SetExpressionStack, 211, "statements auxfiles", report, kScopeAny,                                              \
      "the set expressions' stacks start at 2 entries; an extra set's tables grow to the need exactly")               \
    X(ValueRecordsKdim0, 214, "harray", report, kScopeAny, "whole leading dimensions per value record at most 0")     \
    X(ValueRecordsKdim1, 215, "harray", report, kScopeAny, "whole leading dimensions per value record at most 1")     \
    X(ValueRecordsKdim2, 216, "harray", report, kScopeAny, "whole leading dimensions per value record at most 2")     \
    X(ValueRecordsKdim3, 217, "harray", report, kScopeAny, "whole leading dimensions per value record at most 3")     \
    X(ValueRecordsKdim4, 218, "harray", report, kScopeAny, "whole leading dimensions per value record at most 4")     \
    X(RefuseKeywordCoefficient, 222, "closure", fault, kScopeAny,                                                      \
      "a shock from a keyword coefficient is an internal error")                                                       \
    X(AllowUnsuitableGragg, 223, "closure", solve, kScopeAny, "Gragg's method with a shock it does not suit")

namespace switches {
// Turns a row into its constant: X(CompoundShares, 43, ...) becomes `inline constexpr int
// kDebugCompoundShares = 43;`. The other arguments are dropped, and the `...` takes the bound of
// the rows that have one. Two rows with the same name would define one constant twice and fail to
// compile. `inline` makes the constant one entity in all the sources that include this header.
#define ZV_DEBUG_SWITCH_CONSTANT(name, number, folders, effect, scope, does, ...) \
    inline constexpr int kDebug##name = number;
// The list receives the macro's name as X and applies it to each row, so the macro has to be
// defined before this point and can go straight afterwards. The whole list is one logical line
// joined by backslashes: a row without its backslash ends the list early, and a `//` comment
// inside it would swallow all the rows that follow.
ZV_DEBUG_SWITCHES(ZV_DEBUG_SWITCH_CONSTANT)
#undef ZV_DEBUG_SWITCH_CONSTANT
}  // namespace switches

// std::to_array counts the rows itself, so a new row needs no size changed. In the row macro
// `__VA_OPT__(, )` yields a comma only if a bound is given: row 43 ends in `, 3e-4}`, while row 1
// ends after its text and keeps the default 0.0. Rows keep the order of the list, on which the
// check below relies. The table is constexpr so that both static_asserts and debugSwitch can read
// it at compile time.
inline constexpr auto kDebugSwitches = std::to_array<DebugSwitch>({
#define ZV_DEBUG_SWITCH_ROW(name, number, folders, effect, scope, does, ...) \
    {#name, number, folders, DebugEffect::effect, static_cast<std::uint8_t>(scope), does __VA_OPT__(, ) __VA_ARGS__},
    ZV_DEBUG_SWITCHES(ZV_DEBUG_SWITCH_ROW)
#undef ZV_DEBUG_SWITCH_ROW
});

// One row a number, in increasing order, each within the 400 switches.
static_assert([] {
    // The lambda is called on the spot during compilation, and a false result stops the build.
    // Starting from 0 makes the comparison below refuse 0 and negative numbers in the first row
    // without a test of their own.
    int last = 0;
    // Comparing each row with the one before it is enough to rule out duplicates anywhere in the
    // table: in a strictly rising sequence no number can come back. A new row therefore goes in at
    // its place by number, not at the end.
    for (const DebugSwitch& s : kDebugSwitches) {
        // `<=` refuses an equal number as well as a smaller one: a second 43 after 43 fails, and
        // so does 44 after 45. Gaps pass, as 6 after 3 does. The upper limit is inclusive, so 400
        // is accepted and 401 is not.
        if (s.number <= last || s.number > 400) return false;
        // Without this step each row would be compared with 0 only, and duplicates or rows out of
        // order would go unnoticed.
        last = s.number;
    }
    // Reached only when no row was refused, so code that uses the table may count on at most one
    // row for a number.
    return true;
}());

// A large model's bound only on a solve row, within what the methods
// promise, and its words say what was measured.
static_assert([] {
    // Also evaluated while compiling, so a bound given to the wrong kind of row never gets into a
    // program. It looks at each row by itself; the order of the rows plays no part here.
    for (const DebugSwitch& s : kDebugSwitches) {
        // The exact comparison is sound because the value is a literal or the default 0.0, never
        // the result of arithmetic. Rows without a bound are left unchecked, even where their text
        // speaks of measurements, as that of AnalyseJob3 (154) does. A negative bound is not
        // skipped and fails the range test that follows.
        if (s.largeModelBound == 0.0) continue;
        // All three demands must hold: a solve row, a bound above 0 and at most 0.01, and the word
        // "measured" in the text. Row 43 passes with `solve`, 3e-4 and "(measured: tessaly's
        // example". Writing the range as a negated `&&` also refuses a NaN, for which both
        // comparisons are false. Only the presence of the word is tested, in lower case; the
        // measured figure is not compared with the bound, so whoever changes one has to look at
        // the other.
        if (s.effect != DebugEffect::solve || !(s.largeModelBound > 0.0 && s.largeModelBound <= 1e-2) ||
            s.does.find("measured") == std::string_view::npos)
            return false;
    }
    // At present the rows 43, 77, 194, 195 and 196 carry a bound and come through the tests above;
    // the others were passed over.
    return true;
}());

// The row of a switch's number; none for a number no code reads.
[[nodiscard]] constexpr std::optional<DebugSwitch> debugSwitch(int number)
{
    // Walks the table from the start; the first match is the only one, since the numbers strictly
    // rise. The row is returned as a copy inside the optional, and its texts still point to the
    // literals, so the caller may keep it. debugSwitch(43), for example, gives the CompoundShares
    // row. Being constexpr, the call can also stand in a static_assert.
    for (const DebugSwitch& s : kDebugSwitches)
        if (s.number == number) return s;
    // Covers the gaps in the numbering (4 and 5, for example) as well as 0, negative numbers and
    // those above the last row, 223. No number is an error here, so the caller has to test the
    // optional before using the row: dereferencing an empty one is undefined behaviour.
    return std::nullopt;
}

}  // namespace services
