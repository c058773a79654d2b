// Reading a user's input file: regular files and pipes up to the limit, and a refusal that names
// the file and the reason for everything else.
#include "exchange/input_file.h"

#include "unprivileged.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class InputFile : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tintrack-input-file-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
};

// The limit is inclusive, for files (known size) and pipes (counted while reading) alike.
TEST_F(InputFile, ReadsFilesAndPipesUpToTheLimit)
{
    // A refusal closes the pipe while the writer may still write: it gets EPIPE, not the signal.
    struct IgnoreSigpipe {
        void (*old)(int) = std::signal(SIGPIPE, SIG_IGN);
        ~IgnoreSigpipe() { std::signal(SIGPIPE, old); }
    } ignore_sigpipe;
    for (const bool pipe : {false, true}) {
        for (const size_t size : {size_t{0}, size_t{100}, size_t{101}, size_t{100000}}) {
            SCOPED_TRACE((pipe ? "pipe of " : "file of ") + std::to_string(size));
            const std::string data(size, 'x');
            fs::path path = dir / "in";
            fs::remove(path);
            std::thread writer;
            if (pipe) {
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                writer = std::thread([path, data] { std::ofstream(path, std::ios::binary) << data; });
            } else {
                write("in", data);
            }
            std::string text = "stale", message;
            const InputFileError e = input_file_read(path.string(), text, message, 100);
            if (size <= 100) {
                EXPECT_EQ(e, InputFileError::None) << message;
                EXPECT_EQ(text, data);
            } else {
                EXPECT_EQ(e, InputFileError::TooLarge);
                EXPECT_TRUE(text.empty());
                EXPECT_EQ(message, "'" + path.string() + "' is larger than 100 bytes");
            }
            if (writer.joinable())
                writer.join();
        }
    }
}

TEST_F(InputFile, RefusesWhatIsNoFileOrPipeAndSaysWhy)
{
    write("plain", "x");
    const struct {
        std::string path;
        InputFileError error;
        std::string message;
    } cases[] = {
        {(dir / "absent").string(), InputFileError::CannotOpen, "cannot open '" + (dir / "absent").string() + "': No such file or directory"},
        {(dir / "plain" / "x").string(), InputFileError::CannotOpen, "cannot open '" + (dir / "plain" / "x").string() + "': Not a directory"},
        {dir.string(), InputFileError::NotAFile, "'" + dir.string() + "' is a folder, not a file or a pipe"},
        {"/dev/zero", InputFileError::NotAFile, "'/dev/zero' is a character device, not a file or a pipe"},
        {"/dev/null", InputFileError::NotAFile, "'/dev/null' is a character device, not a file or a pipe"},
        {"", InputFileError::CannotOpen, "cannot open '': No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string text, message;
        EXPECT_EQ(input_file_read(c.path, text, message), c.error);
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(text.empty());
    }
}

TEST_F(InputFile, SaysPermissionDenied)
{
    const fs::path locked = write("locked", "x");
    fs::permissions(locked, fs::perms::none);
    run_unprivileged([&] {
        std::string text, message;
        EXPECT_EQ(input_file_read(locked.string(), text, message), InputFileError::CannotOpen);
        EXPECT_EQ(message, "cannot open '" + locked.string() + "': Permission denied");
    });
}

} // namespace
