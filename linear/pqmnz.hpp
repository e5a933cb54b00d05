// The nonzero arrays of the left-hand side: values, row and column indices
// of its triplets.  The sparse LU routines use the same arrays as their
// factor storage, so they may need far more room than the matrix itself and
// grow them while a kernel is running.
//
// Growth keeps the contents in memory: each array is one mapping of the
// system's memory that grows and shrinks in place where it can (mremap), so
// nothing is written to disk and no second copy is held.  Every entry an
// array gains reads zero (the LU file writes every entry up to its count,
// some of which the factors never set): the pages a mapping gains come
// from the system zeroed and take no memory until they are written, so
// the zeroes cost nothing but the part of the last page the array gave up
// earlier, set to zero again by hand.  The arrays are sized with room to
// spare for the factors, most of which a run never writes.  Under
// overcommit a successful allocation proves nothing, so every size is first
// checked against the memory estimate (services::zvhmemBytes) and through
// the allocation seam (services::FailAllocations); a size that fails either
// is treated as memory that cannot be had.
//
// The arrays may move whenever they grow or shrink: no caller keeps an
// address of them across a call of allmnz2, allmnz, pqsvramnz or
// pqsvraeqcol.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace linear {

// True when `bytes` more bytes can be had on top of `claimed` bytes already
// claimed by the same request: the allocation seam allows it and it fits
// the memory estimate.  No bytes are always there.
[[nodiscard]] bool nzRoomFor(std::int64_t bytes, std::int64_t claimed = 0);

// Test seam: the memory estimate in bytes that replaces the machine's
// (negative: the machine's own).
void setNzMemoryEstimateForTesting(std::int64_t bytes);

// One nonzero array: 1-based through operator(), data() for the kernels
// (which take their arrays as 0-based pointers).
template <class T>
class NzArray {
public:
    NzArray() = default;
    ~NzArray() { unmap(); }
    NzArray(const NzArray&) = delete;
    NzArray& operator=(const NzArray&) = delete;

    [[nodiscard]] bool allocated() const { return allocated_; }
    std::int32_t size() const { return n_; }
    T* data() { return p_; }
    const T* data() const { return p_; }
    T& operator()(std::int64_t i) { return p_[i - 1]; }
    const T& operator()(std::int64_t i) const { return p_[i - 1]; }

    // Makes the array n entries long, keeping its first min(old, n) entries;
    // the entries gained read zero.  An array not yet allocated becomes
    // allocated.  False (array unchanged) when n is negative or the memory
    // cannot be had; `claimed` is the room the same request has already
    // taken.  Shrinking always succeeds.
    [[nodiscard]] bool resize(std::int32_t n, std::int64_t claimed = 0)
    {
        if (n < 0) return false;
        const std::int64_t bytes = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(sizeof(T));
        const std::int64_t growth = n > n_ ? bytes - static_cast<std::int64_t>(n_) * static_cast<std::int64_t>(sizeof(T)) : 0;
        if (!nzRoomFor(growth, claimed)) return false;
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer sees an overrun of a block of the exact
        // size only: the entries gained are zeroed by hand.
        void* q = std::realloc(p_, static_cast<std::size_t>(bytes > 0 ? bytes : 1));
        if (q == nullptr) return false;
        p_ = static_cast<T*>(q);
        if (n > n_) std::memset(static_cast<void*>(p_ + n_), 0, static_cast<std::size_t>(n - n_) * sizeof(T));
#else
        // A zero-length array still owns a page, so that allocated() and
        // the pointer agree.
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t mapped = (static_cast<std::size_t>(bytes > 0 ? bytes : 1) + page - 1) / page * page;
        if (mapped != mapped_) {
            void* q = p_ == nullptr ? ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                    : ::mremap(p_, mapped_, mapped, MREMAP_MAYMOVE);
            if (q == MAP_FAILED) return false;
            // What the array gave up of its last page still holds what it
            // held; the pages after it are the system's zeroed ones.
            if (n > n_) {
                const std::size_t from = static_cast<std::size_t>(n_) * sizeof(T);
                if (from < mapped_) std::memset(static_cast<char*>(q) + from, 0, std::min(mapped_, static_cast<std::size_t>(bytes)) - from);
            }
            p_ = static_cast<T*>(q);
            mapped_ = mapped;
        } else if (n > n_) {
            std::memset(static_cast<void*>(p_ + n_), 0, static_cast<std::size_t>(n - n_) * sizeof(T));
        }
#endif
        n_ = n;
        allocated_ = true;
        return true;
    }

    void release()
    {
        unmap();
        p_ = nullptr;
        n_ = 0;
        allocated_ = false;
    }

private:
    void unmap()
    {
#if defined(__SANITIZE_ADDRESS__)
        std::free(p_);
#else
        if (p_ != nullptr) (void)::munmap(p_, mapped_);
        mapped_ = 0;
#endif
    }

    T* p_ = nullptr;
    std::int32_t n_ = 0;
    bool allocated_ = false;
    std::size_t mapped_ = 0;   // the bytes mapped (pages)
};

// Module pqmnz.
struct Pqmnz {
    NzArray<float> eqcoef;          // EQCOEF, MMNZ1 entries
    NzArray<std::int32_t> eqrow;    // EQROW, MMNZ entries
    NzArray<std::int32_t> eqcol;    // EQCOL, MMNZ2 entries
    std::int32_t eqnz = 0;          // left-hand-side nonzeros of the pass
    std::int32_t mmnz = 0;          // size of EQROW
    std::int32_t mmnz1 = 0;         // size of EQCOEF
    std::int32_t mmnz2 = 0;         // size of EQCOL
    std::int32_t mmnz48 = 0;        // min(MMNZ, MMNZ1)
    std::int32_t minmmnz = 0;       // min(MMNZ48, MMNZ2)
    std::int32_t numnwalnz = 0;     // successful enlargements in the run
    std::int64_t numcompressions = 0;   // compressions inside the MA48 analysis in the run
    // Compression inside the MA48 analysis was turned on by pqsvramnz only
    // because it had enlarged the arrays a few times, not for want of
    // memory.  A compression changes which holes the analysis can fill, and
    // with them the order of row patterns that decides ties between pivots,
    // so the analysis then keeps enlarging instead while the memory is
    // there: its result stays that of arrays large from the start.
    bool compressionByCount = false;
    std::int32_t numtry1fails = 0;  // failures of the first try of pqsvramnz
    std::int32_t numtry2fails = 0;
    std::int32_t numtry3fails = 0;
};

// The process-wide module (back to its start state, arrays freed, on
// resetRunContext).
Pqmnz& pqmnz();

// Allocates EQROW(n1), EQCOEF(n2), EQCOL(n3).  "p": arrays not yet
// allocated; "d": frees all three and allocates the exact sizes; "e": frees
// all three and allocates with headroom when memory allows.  Contents are
// not kept; EQCOEF is filled with -246.123.
void allmnz2(std::string_view action, std::int32_t n1, std::int32_t n2, std::int32_t n3,
             services::ErrMsg& err);
// allmnz2 with n3 = n2.
void allmnz(std::string_view action, std::int32_t n1, std::int32_t n2, services::ErrMsg& err);

// Enlarges the arrays smaller than needed to at least newmin entries,
// keeping their contents.  dowhich "3": all three arrays; "fr": EQROW and
// EQCOEF only.  userate: sizes follow the run's rate of growth; otherwise
// exactly newmin.  compress is 1 when, for caller "ma48ag", compression
// inside the analysis was turned on instead (the arrays then keep their
// sizes and contents), else 0.
void pqsvramnz(std::string_view caller, std::string_view dowhich, bool userate, std::int32_t newmin,
               std::int32_t& compress, services::ErrMsg& err);

// Shrinks EQCOL to newvalue entries, keeping its first newvalue entries.
void pqsvraeqcol(std::int32_t newvalue, services::ErrMsg& err);

}  // namespace linear
