// A user's statements and mistakes as darnish meets them: lines added to
// the Command file of synthdb's micro data base (the shipped example), or
// a data file damaged the way a user's can be, and darnish started there as
// a process.  A valid statement runs; a mistake is the user's to mend: a
// semantic error in the statement language, or an "E-" message at run
// time, exit code 1, never the internal-error banner (exit code 4), and
// every input of the run left as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "programs/darnish/tests/support/darnish_run.hpp"

namespace {

using darnish::testing::fileBytes;
using darnish::testing::folderBytes;
using darnish::testing::missingInOrder;
using services::testing::ProcessResult;

const std::string kBanner = "A fatal error has occurred";
const std::string kSemantic = "%% Semantic error";

// Swaps the names of two headers of a Header Array file in place: each
// header is a record of its own, four characters between two lengths of 4.
void swapHeaders(const std::string& path, const std::string& a, const std::string& b)
{
    std::string bytes = fileBytes(path);
    const std::string frame("\x04\x00\x00\x00", 4);
    const auto pa = bytes.find(frame + a + frame);
    const auto pb = bytes.find(frame + b + frame);
    ASSERT_NE(pa, std::string::npos) << a;
    ASSERT_NE(pb, std::string::npos) << b;
    bytes.replace(pa + 4, 4, b);
    bytes.replace(pb + 4, 4, a);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Makes the first size of the array at `header` negative, in the record
// that follows the header: four blanks, its type (2 characters), storage
// (4), long name (70), number of sizes, then the sizes.
void negateFirstSize(const std::string& path, const std::string& header)
{
    std::string bytes = fileBytes(path);
    const std::string frame("\x04\x00\x00\x00", 4);
    const auto at = bytes.find(frame + header + frame);
    ASSERT_NE(at, std::string::npos) << header;
    const std::size_t firstSize = at + 12 + 4 + 84;
    ASSERT_LT(firstSize + 4, bytes.size());
    bytes.replace(firstSize, 4, std::string("\xfd\xff\xff\xff", 4));   // -3
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Case {
    const char* name;                          // the run folder
    std::vector<std::string> lines;            // added to the Command file
    std::function<void(const std::string&)> damage;   // done to the data base, if any
    int exitCode;
    std::vector<std::string> pieces;           // in the output, in this order
};

class DarnishStatements : public darnish::testing::DarnishRunTest {
protected:
    // Runs the case and checks what every case must: its exit code, its
    // report, no internal error, and its inputs (the program's Auxiliary
    // files among them) unchanged.
    ProcessResult run(const Case& c)
    {
        const std::string dir = darnish::testing::freshRunDir(c.name);
        darnish::testing::writeDataBase(dir, "micro");
        darnish::testing::appendToCommandFile(dir, c.lines);
        // A text file for the statements that name one.
        std::ofstream(dir + "/sets.txt") << "2 strings length 12 ;\nxa\nxb\n";
        if (c.damage) c.damage(dir);
        const std::string axs = fileBytes(std::string(ZV_DARNISH) + ".axs");
        const std::string axt = fileBytes(std::string(ZV_DARNISH) + ".axt");
        const auto before = folderBytes(dir);
        const ProcessResult r = darnish::testing::runDarnish(dir, {"-cmf", "darnish.cmf"});
        const auto after = folderBytes(dir);
        for (const auto& [name, bytes] : before) {
            if (name.ends_with(".stdin")) continue;   // the runner's own input file
            const auto now = after.find(name);
            EXPECT_TRUE(now != after.end() && now->second == bytes) << name << " changed by the run";
        }
        EXPECT_EQ(fileBytes(std::string(ZV_DARNISH) + ".axs"), axs);
        EXPECT_EQ(fileBytes(std::string(ZV_DARNISH) + ".axt"), axt);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_EQ(missingInOrder(r.output, c.pieces), "") << r.output;
        EXPECT_EQ(r.output.find(kBanner), std::string::npos) << r.output;
        if (c.exitCode == 0) {
            EXPECT_NE(r.output.find("(The program has completed without error.)"), std::string::npos) << r.output;
        } else {
            EXPECT_NE(r.output.find("(The program terminated with an error.)"), std::string::npos) << r.output;
        }
        return r;
    }
};

// Set expressions in extra statements are evaluated by the set folder's
// routine, which the main program must have installed.
TEST_F(DarnishStatements, SetExpressionsRun)
{
    run({"setexpr",
         {"xset XA (a,b) ;", "xset XB (c) ;", "xset XC = XA + XB ;", "xset XD = XC - XA ;",
          "xwrite (set) XC to terminal ;", "xwrite (set) XD to terminal ;"},
         nullptr,
         0,
         {"XC", "a", "b", "c", "XD", "c"}});
}

// Each mistake is the user's: refused with the system's message, exit 1.
TEST_F(DarnishStatements, MistakesAreTheUsersToMend)
{
    const std::vector<Case> cases{
        {"blank-file-name",
         {"xfile (new) XT \"   \" ;"},
         nullptr,
         1,
         {kSemantic, " First character cannot be part of a legal file name."}},
        {"empty-file-name",
         {"xfile (new) XT \"\" ;"},
         nullptr,
         1,
         {kSemantic, " First character cannot be part of a legal file name."}},
        {"elements-from-text",
         {"xfile (old,text) XTS \"sets.txt\" ;", "xset XA read elements from file XTS ;"},
         nullptr,
         1,
         {kSemantic, " Header Array file expected."}},
        {"eighth-quantifier",
         {"xwrite (all,r,REG) (all,a,REG) (all,b,REG) (all,c,REG) (all,d,REG) (all,e,REG) (all,f,REG) "
          "(all,g,REG) VOM(\"fac01\",r) to terminal ;"},
         nullptr,
         1,
         {kSemantic, " At most 7 quantifiers are allowed."}},
        {"long-set-name",
         {"xset AVERYLONGSETNAMETHATEXCEEDSTWELVE (a,b) ;"},
         nullptr,
         1,
         {"Set names are restricted to 12 characters."}},
        {"intertemporal-start",
         {"xset (intertemporal) XT (abcdef[999999] - abcdef[1000001]) ;"},
         nullptr,
         1,
         {"Intertemporal set 'XT' starts at index 999999:",
          "its element names would need more than 12 characters.", "(E-Intertemporal element names too long)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
    }
}

// A data file of the wrong kind, or damaged, is the user's too: an "E-"
// message that names the header and the file, exit 1.
TEST_F(DarnishStatements, WrongOrDamagedDataIsTheUsers)
{
    const std::vector<Case> cases{
        {"set-from-integers",
         {"xset XA read elements from file BASEDATA header \"H001\" ;"},
         nullptr,
         1,
         {" Expected character data, found integer data", "  at header 'H001'.", "basedata.har",
          "(E-Expected character data, found integer data)"}},
        // The integer coefficient read at H001 finds a real array there.
        {"integer-from-reals",
         {},
         [](const std::string& dir) { swapHeaders(dir + "/basedata.har", "H001", "H004"); },
         1,
         {" Expected integer data, found real data", "  at header 'H001'.", "basedata.har",
          "(E-Expected integer data, found real data)"}},
        {"negative-size",
         {},
         [](const std::string& dir) { negateFirstSize(dir + "/basedata.har", "H004"); },
         1,
         {" A size of the array on the file is negative.", "  at header 'H004'.", "basedata.har",
          "(E-Negative size of array on file)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
    }
}

}  // namespace
