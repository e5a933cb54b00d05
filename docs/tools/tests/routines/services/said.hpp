// A header of the routine index's fixture: one routine described, one
// without a word, one whose sentence is cut at a range.
#pragma once

namespace services {

// Sorts values(1 .. n) into ascending order.  The dots of the range end no
// sentence.
void zvsort(int n, float* values);

void zvbare(int n);

// Lines 1 ..
void zvcut(int n);

}  // namespace services
