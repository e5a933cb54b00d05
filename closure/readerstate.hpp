// The states of the two list readers that take a list in several parts:
// the argument-list reader clas and the component-number reader clcmp2.
// Each lives from a start to the end of its list; they belong to the run
// (reset with it, so that every test starts from a fresh reader), never to
// a static of the routine.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "blocks/sharedblock.hpp"

namespace closure {

struct ArgumentReaderState {
    std::int32_t state = 1;   // 1 expect "(", 2 a set or element, 3 "," or ")", 4 ":" (colon form)
    bool afterColon = false;  // colon form: the next set belongs to the element just read
};

// Where each number of a component-number list first stands (its place
// after the start offset), built once the list stops being increasing, so
// that the search for a duplicate is not repeated over the whole list at
// every append.
// When memory for the index cannot be had, the index is dropped for the
// rest of the list and the search goes over the list itself.
struct NumberIndex {
    std::unordered_map<std::int32_t, std::int64_t> places;
    bool built = false;
    bool dropped = false;
    void clear()
    {
        places.clear();
        built = false;
    }
    void drop()
    {
        clear();
        dropped = true;
    }
};

struct NumberReaderState {
    std::int32_t state = 1;   // 1 expect an integer (or a comma after a range), 2 one pending, 3 after "-"
    std::int32_t pending = 0; // M
    std::int32_t pendingAt = 1;   // where M stands in the part being read (1 when it came in an earlier one)
    bool commaAllowed = false;
    NumberIndex index;
};

struct ListReaders {
    ArgumentReaderState clas;
    NumberReaderState clcmp2;
};

inline ListReaders& listReaders() { return blocks::sharedBlock<ListReaders>(); }

}  // namespace closure
