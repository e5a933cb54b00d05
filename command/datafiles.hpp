// The data files of a model: pqoadf connects every logical data file to its
// actual names (the original or new file, its updated version, the files
// for updated terminal and formula-initial data and the intermediate
// versions ".ud3" to ".ud9"), proves that each can be read or created, and
// records names and status letters in the file table (tables::hsinc5()).
//
// No output name of a run may name one of its input files: every updated,
// intermediate and new data file is checked against the original data files
// and the Command file before anything is created.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// The original "old" data files of the run as the user named them (before
// any conversion into a temporary copy), with their logical names.  Kept
// for the whole run: nothing may overwrite or delete one of them.
struct OriginalDataFiles {
    std::vector<std::string> names;
    std::vector<std::string> logical;
};
OriginalDataFiles& originalDataFiles();
// Whether a name is one of the run's original data files.
[[nodiscard]] bool isOriginalDataFile(const std::string& name);

struct DataFileArgs {
    int newFiles = 0;           // the run writes new data files
    int terminalRead = 0;       // the model reads data from the terminal
    int updates = 0;            // the run updates data
    int updatedFiles = 0;       // the final updates are done ("nud = yes ;" clears it)
    int terminalUpdate = 0;     // an entry for updated terminal data is needed
    int sui = 0;                // SUI (in, cleared without formula-initial data)
    int suiAsSet = 0;           // SUI as the user set it (likewise)
    int formulaInitial = 0;     // the model has formula-initial data to save
    int perStep = 0;            // versions 3 and 4 are used
    int postsimPass1 = 0;       // DOPOSTSIMPASS1: the post-simulation job's pass 1 will run
    std::string programText = std::string(70, ' ');         // creation text of new files
    std::string formulaInitialName = std::string(512, ' '); // in and out
};

// Names, checks and test-opens the data files (once per run, before the
// first pass).  The data-file channels are taken here (pqun1 words 6, 7).
void pqoadf(DataFileArgs& a, ErrMsg& err);

}  // namespace command
