// Test-only: the extra-statement compiler's fixtures, shared by the
// compiler's own tests and by the set statements' tests above this folder.
// CompilerFixture compiles Command-file text against small tables; the
// subset fixture adds sets whose names are on the elements file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/install.hpp"
#include "command/scans.hpp"
#include "services/core/context.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "statements/compiler.hpp"
#include "statements/tests/support/commandtext.hpp"
#include "statements/tests/support/recorddump.hpp"
#include "statements/tests/support/smallmodel.hpp"
#include "statements/units1.hpp"
#include "tables/directrecords.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpstore.hpp"
#include "tables/startup.hpp"
#include "tables/tests/support/modelaccess_double.hpp"

namespace statements::testing {

using services::ErrMsg;
using services::testing::Lines;

// SetUp leaves three files in the tables and no statements, transfers or writes counted. A test
// can add entries before it calls compile, and run_ stays available afterwards, which is how
// exsPath and exsRecords find the file that was written.
class CompilerFixture : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        command::install();
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        enterTempDir();
        tables::allfl(16, err);
        tables::alltr(4, err);
        tables::allig(12, err);
        tables::allwr(2, err);
        ASSERT_TRUE(err.blank()) << err.text();
        auto& t = tables::hsinc5();
        t.numig = 0;
        file(1, "IN", "old", 'h');
        file(2, "OUT", "new", 'h');
        file(3, "TXT", "new", 't');
        // The allocation above gives room for 16 files, while numfl says how many are defined.
        // putFile does not raise it, so a test that adds a fourth file has to set it to 4 itself.
        t.numfl = 3;
        t.numtr = 0;
        t.numwr = 0;
    }
    void file(std::int32_t f, const std::string& name, const std::string& type, char form)
    {
        putFile(f, name, type, form);
    }
    // Compiles the statements; returns the error message.
    ErrMsg compile(const std::vector<std::string>& statements)
    {
        putStatements(statements);
        ErrMsg err;
        // run_ goes in as it stands, without the reset that compileStored makes, so values a test
        // sets in it beforehand reach the compiler.
        pqpeac(run_, err);
        return err;
    }
    std::string exsPath() const
    {
        const std::string name = services::unitFile(run_.exsUnit) ? services::unitFile(run_.exsUnit)->path() : "";
        return name;
    }
    Lines exsRecords()
    {
        // The path comes from the unit's open file, so it is fetched before the unit is closed.
        // The close comes before the dump, which opens the file again by name.
        const std::string path = exsPath();
        services::IoStatus st;
        (void)services::closeUnit(run_.exsUnit, true, st);
        return dumpRecords(path, {"<none>"});
    }
    static bool anyFileWithSuffix(const std::string& suffix)
    {
        // Looks in the current directory only, not below it. The suffix must include its dot, as
        // in ".exs", because extension() returns it that way.
        for (const auto& e : std::filesystem::directory_iterator("."))
            if (e.path().extension() == suffix) return true;
        return false;
    }

    ExtraCompilation run_;
};

// SUBSET statements against sets whose names are on the elements file.
class SubsetCompilerFixture : public CompilerFixture {
protected:
    void SetUp() override
    {
        CompilerFixture::SetUp();
        ErrMsg err;
        tables::allst("p", 10, err);
        tables::allss("p", 10, err);
        tables::pqantermnsing(10, err);
        ASSERT_TRUE(err.blank()) << err.text();
        int unit = 0;
        services::zvuni2("new", unit, "EL2UN ", err);
        int opened = 0;
        services::opdpfn(unit, tempPath("x.el2"), "new", "unformatted", 12, 0, 0, opened, err);
        ASSERT_EQ(opened, 1);
        // putSet writes names to this unit, so it must be known before the first set call. The
        // names then take records 1 to 3 for REG, 4 and 5 for SUB, 6 to 8 for BAD and 9 for PS;
        // the three sets without names use no record. SUB repeats two names of REG in another
        // order and case, while BAD shares only "usa" with it.
        units1().directWork = unit;
        set(1, "REG", 'n', 'f', {"usa", "eu", "row"});
        set(2, "SUB", 'n', 'f', {"EU", "usa"});
        set(3, "BAD", 'n', 'f', {"usa", "xx", "yy"});
        set(4, "UNK", 'n', 'u', {});
        set(5, "TIME", 'i', 'i', {});
        set(6, "T2", 'i', 'i', {});
        set(7, "PS", 'n', 'f', {"usa"});
        auto& t = tables::hsinc5();
        t.stistm(5) = services::padded("t", 6);
        t.stistm(6) = services::padded("s", 6);
        t.numss = 0;
        // Entry 7 is the set PS. putSet writes 'n' to stpostsim for every set, so this flag is
        // raised in the model-access double alone.
        access_.setPostsimFlags[7] = 'y';
        run_.exsUnit = attachFile(tempPath("ss.exs"), services::FileStatus::New, services::FileAction::Write,
                                  services::FileForm::Unformatted);
    }
    void set(std::int32_t s, const std::string& name, char type, char state, const std::vector<std::string>& names)
    {
        putSet(s, name, type, state, names, next_);
    }
    // Puts the statements in the store and counts them as the start-up does.
    tables::ExtraStatementCounts counted(const std::vector<std::string>& statements)
    {
        // The statements stay in the store after counting, so a test can call compileStored next
        // and compile the same text.
        putStatements(statements);
        tables::ExtraStatementCounts counts;
        services::Pqdebg debg;
        ErrMsg err;
        command::pqcexs(1, counts, debg, err);
        EXPECT_TRUE(err.blank()) << err.text();
        return counts;
    }
    // Compiles the stored statements as a program does, with EXS and INF
    // files of its own.
    ErrMsg compileStored()
    {
        // Closed before the reset below, which discards the unit number held in run_.
        services::IoStatus st;
        (void)services::closeUnit(run_.exsUnit, true, st);
        run_ = ExtraCompilation{};
        // The reset cleared this too, so the elements file opened in SetUp has to be handed over
        // again for each run.
        run_.elementUnit = units1().directWork;
        ErrMsg err;
        pqpeac(run_, err);
        return err;
    }

    tables::testing::ModelAccessDouble access_;
    // Next free record of the elements file, shared by all set calls so that their names never
    // overlap; it stands at 10 after SetUp.
    std::int32_t next_ = 1;
};

}  // namespace statements::testing
