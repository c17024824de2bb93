/* SPDX-License-Identifier: MIT */
// cli_fixture.h: emfhost run as a user runs it, from a shell, in a folder
// of its own per test.
#ifndef ZORA_TESTS_TOOL_CLI_FIXTURE_H
#define ZORA_TESTS_TOOL_CLI_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace cli {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out, err;
};

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("emfhost-cli-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // emfhost ARGS (a shell fragment: redirections allowed), its exit code,
    // standard output and standard error.
    Result Run(const std::string& args) { return Shell(std::string(EMFHOST) + " " + args); }
    // A shell command line, run the same way.
    Result Shell(const std::string& line) {
        const std::string err = (dir_ / "stderr").string();
        const std::string cmd = "{ " + line + "; } 2>" + err;
        Result r;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[65536];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        r.err = ReadAll(err);
        return r;
    }
    std::string Sample() const { return SAMPLE; }
    fs::path dir_;
};

inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace cli

#endif  // ZORA_TESTS_TOOL_CLI_FIXTURE_H
