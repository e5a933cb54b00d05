// A Command file that is a pipe ("toysim -cmf <(sed ... toysim.cmf)"), in
// a whole run of toysim as a process: the shipped example's statements
// written into a FIFO that the run opens as its Command file.  A run takes
// its Command file from a file on the disk, and a pipe holds no text there:
// the run refuses it before reading it, with a line that says why and what
// to do, instead of finding it empty ("Number of steps has not been
// specified" for a file that gives them).
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// Writes `text` into the FIFO at `path` once a reader has opened it, as a
// shell's process substitution does, and closes it.  A reader that has
// gone before the write makes the write fail, not kill the test: the
// writer's thread blocks SIGPIPE and takes it back.
class FifoWriter {
public:
    FifoWriter(std::string path, std::string text)
        : path_(std::move(path)), text_(std::move(text)), thread_([this] { write(); })
    {
    }
    // Lets a writer that no reader met go (the run ended before opening
    // the FIFO), then waits for it.
    ~FifoWriter()
    {
        if (!opened_) {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            thread_.join();
            if (fd >= 0) ::close(fd);
            return;
        }
        thread_.join();
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

private:
    void write()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // Close-on-exec: the run's own process holds no writing end.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        opened_ = true;
        if (fd < 0) return;
        for (std::size_t done = 0; done < text_.size();) {
            const ssize_t n = ::write(fd, text_.data() + done, text_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        const timespec none{0, 0};
        siginfo_t info;
        while (sigtimedwait(&pipe, &info, &none) == SIGPIPE) {
        }
    }

    std::string path_;
    std::string text_;
    std::atomic<bool> opened_{false};
    std::thread thread_;
};

class ToyCommandFilePipe : public services::testing::RunFixture {};

TEST_F(ToyCommandFilePipe, IsRefusedBeforeItIsReadWithWhatToDoInstead)
{
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE))
        fs::copy_file(e.path(), tempPath(e.path().filename().string()));
    std::ifstream in(tempPath("toysim.cmf"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(has(text, "steps = 2 4 6 ;"));
    const std::string fifo = tempPath("pipe.cmf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    services::testing::ProcessResult run;
    {
        const FifoWriter writer(fifo, text);
        run = services::testing::runProcess(toysim::testing::toysimIn(tempDir(), "pipe.cmf"));
    }
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(has(run.output, std::string("%% The Command file pipe.cmf"))) << run.output;
    EXPECT_TRUE(has(run.output, "is not a file that can be read again (it is a pipe, say).")) << run.output;
    EXPECT_TRUE(has(run.output, R"(Write the statements to a file whose name ends in ".cmf", and give)")) << run.output;
    EXPECT_TRUE(has(run.output, "(E-Command file cannot be read again)")) << run.output;
    EXPECT_FALSE(has(run.output, "Number of steps has not been specified")) << run.output;
    EXPECT_FALSE(fs::exists(tempPath("toysim.sl4")));
    EXPECT_FALSE(fs::exists(tempPath("basedata-upd.har")));
}

}  // namespace
