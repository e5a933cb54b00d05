// Fuzz target: a run journal found in a folder, as the start-up clean-up
// reads it.  The input is a dead run's journal ("zvrun1-1.jnl", unlocked)
// beside a file of the folder and one of the folder above; the sweep may
// remove only files the journal lists with their very identity, so both
// stay whatever the journal says (the input cannot know their identities),
// and every name read is a name in the folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_run.hpp"
#include "services/leftovers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run("korvane", 1);
    zvfuzz::FuzzRun::guarded([&] {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        for (const auto& [name, entry] : services::readJournal(text))
            if (!services::isJournalFileName(name)) std::abort();
        namespace fs = std::filesystem;
        fs::create_directories("in");
        std::ofstream("in/keep.har") << "the user's";
        std::ofstream("outside") << "the user's";
        (void)zvfuzz::FuzzRun::writeInput(data, size, "in/zvrun1-1.jnl");
        services::startRunJournal();
        (void)services::removeDeadRunFiles("in");
        if (!fs::exists("in/keep.har") || !fs::exists("outside")) std::abort();
    });
    return 0;
}
