#pragma once

// tvk run as a user runs it, for the command tests: a separate process in a folder of its own,
// with its standard input, output, error and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tvktest {

namespace fs = std::filesystem;

struct Result
{
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void writeFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class TvkProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tvk-paint-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The process's standard streams are kept beside the folder it works in.
        streams = pattern;
        dir = streams / "work";
        fs::create_directory(dir);
    }
    void TearDown() override { fs::remove_all(streams); }

    std::string file(const std::string &name) const { return (dir / name).string(); }
    static std::string program() { return TOVRIK_BINARY_DIR "/bin/tvk"; }

    // Runs `argv` (the program first) with `input` as its standard input.
    Result runProgram(const std::vector<std::string> &args, const std::string &input) const
    {
        const std::string inPath = (streams / "stdin").string(),
                          outPath = (streams / "stdout").string(),
                          errPath = (streams / "stderr").string();
        writeFile(inPath, input);
        std::vector<char *> argv;
        for (const auto &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int in = ::open(inPath.c_str(), O_RDONLY);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (::chdir(dir.c_str()) != 0)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        Result result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile(outPath);
        result.err = readFile(errPath);
        fs::remove(inPath);
        fs::remove(outPath);
        fs::remove(errPath);
        return result;
    }

    Result run(const std::vector<std::string> &args, const std::string &input = "") const
    {
        std::vector<std::string> argv {program()};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProgram(argv, input);
    }

    // Runs a shell command line in the test's folder, with "tvk" standing for the program.
    Result shell(const std::string &command) const
    {
        return runProgram({"/bin/sh", "-c", "tvk() { \"" + program() + "\" \"$@\"; }; " + command},
                          "");
    }

    fs::path dir;
    fs::path streams;
};

} // namespace tvktest
