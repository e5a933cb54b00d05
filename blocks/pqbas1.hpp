// Module pqbas1: assertion handling ("y" failures fatal, "w" warn only, "n"
// ignore) and the assertion and arithmetic failure file (channel, name, open
// switch, number of headers written on it); the program-kind flags; and the
// coded set expressions with their evaluation stacks.
#pragma once

#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/farray.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Pqbas1 {
    char doasch = 'y';
    std::int32_t assertfailunit = 0;
    std::string assertfailfilename = services::blanks(512);
    std::int32_t assertfailopen = 0;
    std::int32_t assertfailheaders = 0;
    // Assertion warnings of the run, their print limit, and the most
    // failure positions recorded for one assertion.
    std::int32_t naswn = 0;                // NASWN
    std::int32_t mxaswn = 0;               // MXASWN
    std::int32_t mxassfailpos = 0;         // MXASSFAILPOS
    // Failing positions met so far in the assertion being tested: the
    // assertion routine sets it to 0 before testing, pqasf1 counts.
    std::int32_t numassfailpos = 0;        // numassfailpos

    // Program kind: a generated model program sets ISPQPROG to 1 and
    // ISHESKET to 0 at start-up.
    std::int32_t ispqprog = 0;             // ISPQPROG
    std::int32_t ishesket = 0;             // ISHESKET

    // The model-description file and the stored-input file the model
    // compiler made this program from, as the Auxiliary Table file names them.
    std::string zqdfilename = services::blanks(512);          // ZQDFILENAME
    std::string quendilstifilename = services::blanks(512);   // QUENDILSTIFILENAME

    // Set expressions, indexed by set number: the number of codes and of
    // singletons of each set's expression, all codes one expression after
    // the other, and the singletons' element names (12 characters).
    std::int32_t dimNTermsSetExp = 0;                 // DimNTermsSetExp
    services::FArray<std::int32_t> nTermsSetExp;      // NTermsSetExp
    std::int32_t dimNumSetSingleton = 0;              // DimNumSetSingleton
    services::FArray<std::int32_t> numSetSingleton;   // NumSetSingleton
    std::int32_t dimSetExpArray = 0;                  // DimSetExpArray
    services::FArray<std::int32_t> setExpArray;       // SetExpArray
    std::int32_t dimSetSingletonArray = 0;            // DimSetSingletonArray
    services::FArray<std::string> setSingletonArray;  // SetSingletonArray

    // Evaluation stacks: operands (size, start on the element-name stack,
    // first and last position of their codes), element names, operators
    // (a character, "B" at the bottom, and the position of its code).
    std::int32_t dimSetExpStack = 0;                  // DimSetExpStack
    std::int32_t topSetExpStack = 0;                  // TopSetExpStack
    services::FArray<std::int32_t> setExpStartStack;  // SetExpStartStack
    services::FArray<std::int32_t> setExpSizeStack;   // SetExpSizeStack
    services::FArray<std::int32_t> setExpStPosStack;  // SetExpStPosStack
    services::FArray<std::int32_t> setExpEndPosStack; // SetExpEndPosStack
    std::int32_t dimSetExpEltStack = 0;               // DimSetExpEltStack
    std::int32_t topSetExpEltStack = 0;               // TopSetExpEltStack
    services::FArray<std::string> setExpEltStack;     // SetExpEltStack, 12
    std::int32_t dimSetExpOpStack = 0;                // DimSetExpOpStack
    std::int32_t topSetExpOpStack = 0;                // TopSetExpOpStack
    services::FArray<char> setExpOpStack;             // SetExpOpStack
    services::FArray<std::int32_t> setExpOpPosStack;  // SetExpOpPosStack
};

inline Pqbas1& pqbas1() { return sharedBlock<Pqbas1>(); }

}  // namespace blocks
