// A run with a Command file of given lines read into the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/cmfreader.hpp"
#include "command/cmfstore.hpp"
#include "command/install.hpp"
#include "services/core/context.hpp"
#include "services/filenames.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace command::testing {

using services::ErrMsg;
using services::testing::Lines;

class CmfFixture : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
        ASSERT_OK(err);
    }

    // Writes the lines as a Command file, opens it on a unit and reads it
    // into the store (both passes).
    ErrMsg load(const Lines& lines, bool offerPath = false)
    {
        const std::string path = tempPath("run.cmf");
        writeTextFile(path, lines);
        unit_ = attachFile(path, services::FileStatus::Old, services::FileAction::Read);
        EXPECT_NE(unit_, 0);
        services::pqdebg()(130) = offerPath ? 1 : 0;
        ErrMsg err;
        readCommandFile(unit_, err);
        return err;
    }

    // The stored statements, with the line-break marker shown as "|".
    static std::vector<std::string> statements()
    {
        std::vector<std::string> out;
        const Zvcm& s = zvcm();
        for (std::int32_t i = 1; i <= s.ncm; ++i) {
            std::string t(s.statement(i));
            for (char& c : t)
                if (c == '\x01') c = '|';
            out.push_back(t);
        }
        return out;
    }

    // Terminal lines holding the text.
    std::vector<std::string> linesWith(const std::string& piece) const
    {
        std::vector<std::string> out;
        for (const auto& l : terminal())
            if (l.find(piece) != std::string::npos) out.push_back(l);
        return out;
    }

    // The word of the last error window that its "?" marks: the statement
    // line above the marker line, from the marked character to the next
    // blank.  Empty when no window was shown.
    std::string markedWord() const
    {
        const auto& lines = terminal();
        for (std::size_t i = lines.size(); i-- > 1;) {
            const std::string& marker = lines[i];
            const std::size_t q = marker.find('?');
            if (q == std::string::npos || marker.find_first_not_of(" ?") != std::string::npos) continue;
            const std::string& text = lines[i - 1];
            if (q >= text.size()) return "";
            return text.substr(q, text.find(' ', q) - q);
        }
        return "";
    }

    int unit_ = 0;
};

// A run of a program whose start-up asks at the terminal: run control as
// a program of the given version leaves it, the Command-file services
// installed, and no Command file.
class PromptFixture : public services::testing::RunFixture {
protected:
    explicit PromptFixture(std::int32_t programVersion = 1) : programVersion_(programVersion) {}
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("tester", programVersion_, err);
        ASSERT_OK(err);
        install();
    }

private:
    std::int32_t programVersion_;
};

// The option screens: a Command-file run answering at the terminal, with
// recovery on.
class OptionScreenFixture : public CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        install();
        services::zvsrec(1);
    }
    void TearDown() override
    {
        services::setCommandFileServices({});
        CmfFixture::TearDown();
    }
};

}  // namespace command::testing
