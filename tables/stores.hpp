// The growable stores of a run: the element store and the index-value
// stack (module hsinc3), the subset mappings (hsinc6), the coefficient
// memories (hsinc4, psimmod2, hsinc7), the simulation results (simres0),
// three value stores (pqsmvl, hsinc8, smvlst0) and the row-wise work store
// of the equation drivers (hsinc5b).  Their sizes are found while the run
// goes: they start small and grow through pqincp, which keeps the contents.
// The used length of each store is kept by its users (blocks pqtpei,
// pqtpsi, pqtpri); only the allocated sizes are kept here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace tables {

using services::ErrMsg;
using services::FArray;

inline constexpr int kElementNameLength = 12;

// Module hsinc3: the element names of every set, and the index-value stack.
struct Hsinc3 {
    std::int32_t mmel = 0;                   // MMEL
    FArray<std::string> stel;                // STEL, 12
    std::int32_t dimIinsValuesStack = 0;     // Dim_IINS_Values_Stack
    FArray<std::int32_t> iinsValuesStack;    // IINS_VALUES_STACK
};

// Module hsinc6: the subset mappings.
struct Hsinc6 {
    std::int32_t dssmp = 0;                  // DSSMP
    FArray<std::int32_t> ssmp;               // SSMP
};

// Module hsinc4: the coefficient memories.
struct Hsinc4 {
    std::int32_t drcmem = 0;                 // DRCMEM
    FArray<float> rcmem;                     // RCMEM
    std::int32_t dicmem = 0;                 // DICMEM
    FArray<std::int32_t> icmem;              // ICMEM
};

// Module psimmod2: the coefficient memories of the post-simulation part.
struct Psimmod2 {
    std::int32_t drcmemps = 0;               // DRCMEMPS
    FArray<float> rcmemps;                   // RCMEMPS
    std::int32_t tprcmps = 0;                // TPRCMPS: used
    std::int32_t dicmemps = 0;               // DICMEMPS
    FArray<std::int32_t> icmemps;            // ICMEMPS
    std::int32_t tpicmps = 0;                // TPICMPS: used
};

// Module hsinc7: the updated coefficient values.
struct Hsinc7 {
    std::int32_t ducmem = 0;                 // DUCMEM
    FArray<float> ucmem;                     // UCMEM
};

// Module simres0: the simulation results.
struct Simres0 {
    std::int32_t dsmres = 0;                 // DSMRES
    FArray<float> simres;                    // SIMRES
};

// Module pqsmvl: the integer value store.
struct Pqsmvl {
    std::int32_t dsmval = 0;                 // DSMVAL
    std::int32_t tpsmvl = 0;                 // TPSMVL: used
    FArray<std::int32_t> stmval;             // STMVAL
};

// Module hsinc8: the real work store.
struct Hsinc8 {
    std::int32_t drcow = 0;                  // DRCOW
    FArray<float> rcow;                      // RCOW
};

// Module smvlst0: one integer per coefficient.
struct Smvlst0 {
    FArray<std::int32_t> smvlst;             // SMVLST
};

// Module hsinc5b: the row-wise work store passed to the equation drivers.
struct Hsinc5b {
    std::int32_t mco = 0;                    // MCO
    std::int32_t nz = 0;                     // NZ
    FArray<float> ent;                       // ENT: values
    FArray<std::int32_t> icn;                // ICN: column numbers
    FArray<std::int32_t> adr;                // ADR: row information
    FArray<std::int32_t> lrw;                // LRW: row information
};

Hsinc3& hsinc3();
Hsinc6& hsinc6();
Hsinc4& hsinc4();
Psimmod2& psimmod2();
Hsinc7& hsinc7();
Simres0& simres0();
Pqsmvl& pqsmvl();
Hsinc8& hsinc8();
Smvlst0& smvlst0();
Hsinc5b& hsinc5b();

// Allocators with an action letter (action, size, message).  "p"
// allocates (an allocated store is a failure, 5014); "d" frees and
// allocates at the new size, contents lost (an unallocated store is the
// internal error "E-Trying to deallocate something not allocated"); "?"
// keeps a store that is allocated and at least n long, else as "d".  The
// coefficient memories are filled with the initialisation value of block
// pqincf when its switch is on (integers truncated toward zero).

// Allocates, as the action says, the element names of every set, STEL, at
// max(1, n) blank entries (MMEL).
void allel(std::string_view action, std::int32_t n, ErrMsg& err);
// Allocates, as the action says, the subset mappings SSMP at n zeros.
void allssm(std::string_view action, std::int32_t n, ErrMsg& err);
// Allocates, as the action says, the real coefficient memory RCMEM at n
// entries.
void allrcm(std::string_view action, std::int32_t n, ErrMsg& err);
// Allocates, as the action says, the integer coefficient memory ICMEM at n
// entries.
void allicm(std::string_view action, std::int32_t n, ErrMsg& err);
// Allocates, as the action says, the real coefficient memory of the
// post-simulation part, RCMEMPS, at n entries.
void allrcmps(std::string_view action, std::int32_t n, ErrMsg& err);
// Allocates, as the action says, the integer coefficient memory of the
// post-simulation part, ICMEMPS, at n entries.
void allicmps(std::string_view action, std::int32_t n, ErrMsg& err);
// Allocates, as the action says, the updated coefficient values UCMEM at n
// entries.
void allucm(std::string_view action, std::int32_t n, ErrMsg& err);
// Allocates, as the action says, the real work store RCOW at n entries.
void allcow(std::string_view action, std::int32_t n, ErrMsg& err);
// "p" allocates; "d" enlarges keeping the first TPSMVL entries (nothing
// when n is not above DSMVAL); any other letter does nothing.
void allsmv(std::string_view action, std::int32_t n, ErrMsg& err);
// "p" allocates size1 entries; "d" resizes keeping the contents, at size1
// or, when that cannot be had, at size2.
void pqaiinsvsk(std::string_view action, std::int32_t size1, std::int32_t size2, ErrMsg& err);

// Allocators without an action letter.
// Allocates the simulation results SIMRES at n entries.
void allsmr(std::int32_t n, ErrMsg& err);
// Allocates SMVLST at n entries of -1, keeping no size.
void allSmvlst(std::int32_t n, ErrMsg& err);
// Allocates ENT, ICN, ADR and LRW at n entries, freeing them first when
// allocated.
void allmco1(std::int32_t n, ErrMsg& err);

// Grows the store whose size word is named by `sizeName` ("MMEL",
// "DRCMEM", "DICMEM", "DRCMEMPS", "DICMEMPS", "DSSMP",
// "Dim_IINS_Values_Stack"; exact case) to at least `need` entries, keeping
// its contents.  `current` must be the store's size word.  The new size is
// the larger of the need and three halves of the current size; a size
// beyond the largest 32-bit integer is an allocation failure.
void pqincp(std::int32_t need, std::int32_t& current, std::string_view sizeName, ErrMsg& err);

}  // namespace tables
