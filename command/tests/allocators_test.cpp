// Every allocator of a table group, walked through the one rule they share:
// sizes 0, 1 and n; a second "p"; an allocation that fails; "d" on a group
// never allocated; letters an allocator refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command/cmfstore.hpp"
#include "services/core/memory.hpp"
#include "services/hashtable.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"
#include "tables/stores.hpp"
#include "tables/worktables.hpp"

namespace {

using services::ErrMsg;
using services::FailAllocations;
using namespace tables;

// One row of the walk. The two functions hide the differing argument lists and storage blocks, so
// the test can treat every group alike.
struct Allocator {
    // Text expected on the terminal after a failure. It need not be the function's name:
    // pqaiinsvsk reports as QBAIINSVSK.
    std::string trace;
    std::string letters;   // "" for an allocator without an action letter
    // Sets how many failure cases are run and which message a bad "d" must give. A count too low
    // leaves the last arrays untested; one too high makes a case where nothing fails, and the test
    // then reports a missing error.
    int arrays;            // arrays of the group
    std::function<void(std::string_view action, std::int32_t n, ErrMsg&)> call;
    std::function<bool()> allocated;   // the group's first array
};

// For functions that take just a size; the action is dropped. The block is looked up by mod() at
// each check and not once when the row is built, so the answer is right after the run context has
// been reset.
#define PLAIN(fn, trace, arrays, mod, field)                                                              \
    Allocator{trace, "", arrays, [](std::string_view, std::int32_t n, ErrMsg& e) { fn(n, e); }, \
              [] { return mod().field.allocated(); }}
// For functions that take an action first. The letters list what the function accepts, so "d?p"
// keeps "?" out of the refused letters.
#define LETTERED(fn, trace, letters, arrays, mod, field)                                             \
    Allocator{trace, letters, arrays, [](std::string_view a, std::int32_t n, ErrMsg& e) { fn(a, n, e); }, \
              [] { return mod().field.allocated(); }}

// Builds the rows anew at each call. Functions that want several sizes are written out by hand and
// get n for each of them, as in alloir(n, n, n, n, e); zvalcm gets n and 2 * n. That keeps one
// size per case for the walk.
std::vector<Allocator> allocators()
{
    return {
        PLAIN(allvc, "ALLVC", 15, hsinc1, vcnind),
        PLAIN(allvcs, "ALLVCS", 1, hsinc1, vcstn),
        PLAIN(allcs, "ALLCS", 21, hsinc1, csnind),
        PLAIN(allcss, "ALLCSS", 1, hsinc1, csstn),
        PLAIN(alcsvr, "ALCSVR", 1, hsinc1, csvrst),
        PLAIN(allcmv, "ALLCMV", 1, hsinc1, csmvc),
        PLAIN(alleq, "ALLEQ", 9, hsinc1, eqnind),
        PLAIN(alleqs, "ALLEQS", 1, hsinc1, eqstn),
        PLAIN(allrd, "ALLRD", 8, hsinc1, rdfln),
        PLAIN(allud, "ALLUD", 4, hsinc1, udlscn),
        PLAIN(alludcvi, "ALLUDCVI", 1, hsinc1, udcvi),
        PLAIN(allcvc, "ALLCVC", 11, hsinc1, cvcncp),
        PLAIN(allcvs, "ALLCVS", 1, hsinc1, cvcstn),
        PLAIN(allbvc, "ALLBVC", 7, hsinc1, bvcncp),
        PLAIN(allbvs, "ALLBVS", 1, hsinc1, bvcstn),
        Allocator{"AllOccInfo", "", 3, [](std::string_view, std::int32_t n, ErrMsg& e) { alloccinfo(n, n, e); },
                  [] { return hsinc1().eqoccinfo.allocated(); }},
        Allocator{"ALLOIR", "", 4, [](std::string_view, std::int32_t n, ErrMsg& e) { alloir(n, n, n, n, e); },
                  [] { return hsinc1b().hsint.allocated(); }},
        Allocator{"ALLRIL", "", 3, [](std::string_view, std::int32_t n, ErrMsg& e) { allril(n, n, n, e); },
                  [] { return hsinc1b().is.allocated(); }},
        PLAIN(allig, "ALLIG", 6, hsinc5, ncsrig),
        PLAIN(allrig, "ALLRIG", 1, hsinc5, csrig),
        Allocator{"ALLFM", "", 1, [](std::string_view, std::int32_t n, ErrMsg& e) { allfm(n, e); },
                  [] { return hsinc5().fmhasras.allocated(); }},
        Allocator{"ALLIN", "", 1, [](std::string_view, std::int32_t n, ErrMsg& e) { allin(n, e); },
                  [] { return hsinc5().innam.allocated(); }},
        PLAIN(allwr, "ALLWR", 3, hsinc5, wrfln),
        PLAIN(alltr, "ALLTR", 4, hsinc5, trfln1),
        PLAIN(allfl, "ALLFL", 15, hsinc5, flrls),
        PLAIN(allmnc, "ALLMNC", 12, hsinc5, colptr),
        PLAIN(allmnr, "ALLMNR", 1, hsinc5, cumcol),
        PLAIN(allmli, "ALLMLI", 4, hsinc5, exlst),
        PLAIN(allsh, "ALLSH", 1, hsinc5, shock),
        PLAIN(allbnc, "ALLBNC", 2, hsinc5, endsol),
        PLAIN(all_sol1, "ALL_SOL1", 2, hsinc5, fulsol),
        PLAIN(all_lstsol, "ALL_LSTSOL", 1, hsinc5, lstsol),
        PLAIN(all_mstsol, "ALL_MSTSOL", 1, hsinc5, mstsol),
        PLAIN(all_levres, "ALL_LEVRES", 1, hsinc5, levres),
        PLAIN(allmv, "ALLMV", 6, hsinc5, mvmaxp),
        PLAIN(allfga, "ALLFGA", 1, hsinc5, vnfga),
        PLAIN(all_newterr, "ALL_NewtErr", 1, hsinc5, newterr),
        PLAIN(allsmr, "ALLSMR", 1, simres0, simres),
        PLAIN(allSmvlst, "ALL_SMVLST", 1, smvlst0, smvlst),
        PLAIN(zvarw, "ZVARW", 1, zvrwk, rwork),
        PLAIN(zvaiw, "ZVAIW", 1, zviwk, iwork),
        PLAIN(zvacw, "ZVACW", 1, zvcwk, cwork),
        LETTERED(allst, "ALLST", "dp", 16, hsinc5, ssz),
        LETTERED(allss, "ALLSS", "dp", 7, hsinc5, ssios),
        LETTERED(pqalcp, "PQALCP", "dp", 5, hscomp, cpint),
        LETTERED(allel, "ALLEL", "dp", 1, hsinc3, stel),
        LETTERED(allssm, "ALLSSM", "dp", 1, hsinc6, ssmp),
        LETTERED(allrcm, "ALLRCM", "d?p", 1, hsinc4, rcmem),
        LETTERED(allicm, "ALLICM", "d?p", 1, hsinc4, icmem),
        LETTERED(allrcmps, "ALLRCMPS", "d?p", 1, psimmod2, rcmemps),
        LETTERED(allicmps, "ALLICMPS", "d?p", 1, psimmod2, icmemps),
        LETTERED(allucm, "ALLUCM", "d?p", 1, hsinc7, ucmem),
        LETTERED(allcow, "ALLCOW", "dp", 1, hsinc8, rcow),
        LETTERED(alldup1, "ALLDUP1", "dp", 1, zvdup1, dupTestStrings),
        Allocator{"QBAIINSVSK", "dp", 1, [](std::string_view a, std::int32_t n, ErrMsg& e) { pqaiinsvsk(a, n, n, e); },
                  [] { return hsinc3().iinsValuesStack.allocated(); }},
        Allocator{"ALLHST", "dp", 1,
                  [](std::string_view a, std::int32_t n, ErrMsg& e) { services::allhst(a, n, e); },
                  [] { return services::dupNameHash().hashtable.allocated(); }},
        Allocator{"ZVALCM", "dp", 3,
                  [](std::string_view a, std::int32_t n, ErrMsg& e) { command::zvalcm(a, n, 2 * n, e); },
                  [] { return command::zvcm().allocated(); }},
    };
}

class AllocatorWalk : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // Gives a case a run in which no group is allocated yet. The context is reset before the run
    // is started on it, and the output is cleared last, so an earlier message cannot satisfy a
    // terminal check.
    void fresh()
    {
        services::resetRunContext();
        startRun();
        clearOutput();
    }
};

TEST_F(AllocatorWalk, EveryAllocatorFollowsTheRule)
{
    for (const Allocator& a : allocators()) {
        // Names the row in each failure message, since all rows share the same checks.
        SCOPED_TRACE(a.trace);
        // Rows without letters ignore the action, so an empty one will do for them.
        const std::string_view allocate = a.letters.empty() ? "" : "p";

        // Size 0 must also leave the group allocated, not merely return without an error.
        for (const std::int32_t n : {0, 1, 5}) {
            fresh();
            ErrMsg err;
            a.call(allocate, n, err);
            EXPECT_TRUE(err.blank()) << n << ": " << err.trimmed();
            EXPECT_TRUE(a.allocated());
            // On a group that exists, "d" frees it and allocates it again, so the group must still
            // be there afterwards. The sizes go from 0 to 2, from 1 to 3 and from 5 to 7.
            if (a.letters.find('d') != std::string::npos) {
                a.call("d", n + 2, err);   // again at another size
                EXPECT_TRUE(err.blank()) << err.trimmed();
                EXPECT_TRUE(a.allocated());
            }
        }

        // A second allocation over the allocated group.
        ErrMsg err;
        // There is no fresh before this call: it relies on the group left over from the last pass
        // of the loop above. The size asked for makes no difference, as the group is refused for
        // being allocated already.
        a.call(allocate, 3, err);
        EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
        EXPECT_TRUE(terminalHas(a.trace)) << terminalText();

        // Memory that cannot be had, at each array of the group in turn:
        // nothing of the group stays allocated.
        for (int k = 0; k < a.arrays; ++k) {
            // Each position starts from an empty run, so that the error can come only from the
            // failure set up for it.
            fresh();
            ErrMsg e;
            {
                // Lets k allocations through and fails the next one. With 15 arrays, k runs from
                // 0, where the first array fails, to 14, where the last one does. The inner block
                // ends the failure before the checks, which need memory for their own strings.
                FailAllocations fail(1, k);
                a.call(allocate, 4, e);
            }
            EXPECT_EQ(e.trimmed(), "E-Insufficient memory") << "array " << k + 1;
            EXPECT_TRUE(terminalHas(a.trace));
            // From k = 1 on, the first array had already been obtained when the failure came, so
            // this shows that it was given back.
            EXPECT_FALSE(a.allocated());
        }

        if (a.letters.empty()) continue;

        // "d" on a group never allocated: the count of its arrays.
        fresh();
        ErrMsg d;
        // The size is valid; what is wrong is that there is nothing to free.
        a.call("d", 4, d);
        // A group of one array, such as ALLEL, names the cause, while a group of several, such as
        // ALLST with 16, gives the general message.
        EXPECT_EQ(d.trimmed(),
                  a.arrays == 1 ? "E-Trying to deallocate something not allocated" : "E-Deallocation error");
        EXPECT_TRUE(terminalHas(a.trace));
        EXPECT_FALSE(a.allocated());

        // The size test in the skip is needed for the empty string: find returns 0 for it in any
        // string, so without the test the empty action would be passed over. Capital "P" shows
        // that the case of the letter counts.
        for (const char* refused : {"x", "?", " ", "", "P"}) {
            if (a.letters.find(refused) != std::string::npos && std::string(refused).size() == 1) continue;
            fresh();
            ErrMsg r;
            a.call(refused, 4, r);
            EXPECT_EQ(r.trimmed(), "E-Unexpected ACTION") << '"' << refused << '"';
            // A wrong letter is a mistake in the calling program, so the internal error flag is
            // raised along with the message.
            EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
            EXPECT_FALSE(a.allocated());
        }
    }
}

}  // namespace
