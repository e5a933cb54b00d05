// Fuzz target: a run journal found in a folder, as the start-up clean-up
// reads it.  The input is a file of a journal's name ("zvrun1-1.jnl",
// unlocked) beside a file of the folder and one of the folder above, twice:
// as it is, when it cannot prove itself a journal (its first line is not
// its own identity, which the input cannot know) and stays whatever it
// says; and after its own line, when it is a dead run's journal.  The sweep
// may remove only files the journal lists with their very identity, so the
// user's files stay whatever the journal says, and every name read is a
// name in the folder.
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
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
        std::ofstream("outside") << "the user's";
        for (const char* folder : {"in", "proven"}) {
            fs::create_directories(folder);
            std::ofstream(std::string(folder) + "/keep.har") << "the user's";
        }
        (void)zvfuzz::FuzzRun::writeInput(data, size, "in/zvrun1-1.jnl");
        // The same text after the file's own line.
        const std::string proven = "proven/zvrun1-1.jnl";
        std::ofstream(proven) << "";
        services::JournalEntry own;
        if (!services::leafIdentity(AT_FDCWD, proven, own)) std::abort();
        std::ofstream(proven, std::ios::binary) << services::journalOwnLine(own) << text;
        services::startRunJournal();
        (void)services::removeDeadRunFiles("in");
        (void)services::removeDeadRunFiles("proven");
        if (!fs::exists("in/zvrun1-1.jnl")) std::abort();
        if (!fs::exists("in/keep.har") || !fs::exists("proven/keep.har") || !fs::exists("outside")) std::abort();
    });
    return 0;
}
