// Whether a set or subset statement is due on this pass: from its
// post-simulation flag, the first-pass block and the preliminary-pass and
// post-simulation switches.  The rules differ between sets and subsets.
#pragma once

namespace sets {

// 'n': in the first pass of the run while the layout is not fixed, or in a
// preliminary pass after the first; 'y': while post-simulation statements
// run, unless the layout is fixed in the first pass; other letters: unless
// the layout is fixed in the first pass.
[[nodiscard]] bool setStatementDue(char postsim);

// 'n': during the preliminary pass when the run has one, else in the first
// pass; 'y': while post-simulation statements run; other letters: never.
[[nodiscard]] bool subsetStatementDue(char postsim);

}  // namespace sets
