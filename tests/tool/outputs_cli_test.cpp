// SPDX-License-Identifier: MIT
// What emfhost writes is whole or absent: pictures and images are written
// aside and renamed into place, a link named as the output is replaced and
// its target left alone, the input is never written over, an interrupted
// run leaves nothing under a final name, and inputs of one stem are
// refused for images as for pictures.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>

#include "cli_fixture.h"
#include "emfhost.h"
#include "output.h"

namespace {

using namespace cli;

class Outputs : public Cli {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    size_t Entries(const fs::path& dir) const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
    }
};

TEST_F(Outputs, ALinkIsReplacedAndItsTargetLeftAlone) {
    std::ofstream(dir_ / "target.txt") << "precious";
    fs::create_directory(dir_ / "out");
    fs::create_symlink(dir_ / "target.txt", dir_ / "out" / "sample.png");
    const Result r = Run("render --outdir " + Path("out") + " " + Sample());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAll(dir_ / "target.txt"), "precious");
    EXPECT_FALSE(fs::is_symlink(dir_ / "out" / "sample.png"));
    EXPECT_EQ(ReadAll(dir_ / "out" / "sample.png").substr(1, 3), "PNG");
    EXPECT_EQ(Entries(dir_ / "out"), 1u) << "no temporary left beside it";
}

TEST_F(Outputs, TheInputIsNeverWrittenOver) {
    fs::copy_file(Sample(), dir_ / "pic.svg");
    const std::string before = ReadAll(dir_ / "pic.svg");
    for (const std::string& args : {"render -f svg " + Path("pic.svg") + " -o " + Path("pic.svg"),
                                   "render -f svg --outdir " + dir_.string() + " " + Path("pic.svg")}) {
        SCOPED_TRACE(args);
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("input"), std::string::npos) << r.err;
        EXPECT_EQ(ReadAll(dir_ / "pic.svg"), before);
    }
}

TEST_F(Outputs, ImagesOfInputsOfOneStemAreRefused) {
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    fs::copy_file(Sample(), dir_ / "a" / "same.emf");
    fs::copy_file(Sample(), dir_ / "b" / "same.emf");
    const Result r = Run("images --outdir " + Path("img") + " " + Path("a/same.emf") + " " + Path("b/same.emf"));
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("same-ID"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "img"));
}

// A process interrupted while it writes, and a parent whose worker was
// killed, leave no part of the file behind under any name.
TEST_F(Outputs, InterruptedWritesLeaveNothing) {
    const fs::path file = dir_ / "picture.svg";
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            zcommon::InstallOutputCleanup();
            zcommon::Output out(file.string());
            out.Write(reinterpret_cast<const unsigned char*>("<svg"), 4);
            raise(sig);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        EXPECT_EQ(Entries(dir_), 0u);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        zcommon::Output out(file.string());
        out.Write(reinterpret_cast<const unsigned char*>("<svg"), 4);
        raise(SIGKILL);  // no handler runs
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(Entries(dir_), 1u) << "the killed process's temporary, under its own name";
    EXPECT_FALSE(fs::exists(file));
    zcommon::RemovePartials(dir_.string(), child);
    EXPECT_EQ(Entries(dir_), 0u);
}

// -j: a worker killed while it writes fails its input, and what it left
// half written goes; the other inputs are converted.
TEST_F(Outputs, AKilledWorkersPartGoes) {
    const std::string dir = dir_.string();
    const std::vector<std::string> names = {"first", "second", "third"};
    const int code = emfhost::RunEach(
        names, 2, nullptr,
        [&dir](size_t i) {
            zcommon::Output out(dir + "/" + std::to_string(i) + ".png");
            out.Write(reinterpret_cast<const unsigned char*>("PNG"), 3);
            if (i == 1) raise(SIGKILL);
            return out.Commit() ? emfhost::kOk : emfhost::kWriteError;
        },
        [&dir](size_t, pid_t pid) { zcommon::RemovePartials(dir, pid); });
    EXPECT_EQ(code, emfhost::kFailed);
    EXPECT_TRUE(fs::exists(dir_ / "0.png"));
    EXPECT_TRUE(fs::exists(dir_ / "2.png"));
    EXPECT_EQ(Entries(dir_), 2u);
}

// -j: a worker killed by a signal is named on standard error by its input
// and the signal; the others end as they would.
TEST_F(Outputs, AKilledWorkerIsNamedByItsInput) {
    ::testing::internal::CaptureStderr();
    const int code = emfhost::RunEach({"first.emf", "second.emf", "third.emf"}, 2, nullptr, [](size_t i) {
        if (i == 1) raise(SIGKILL);
        return emfhost::kOk;
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, emfhost::kFailed);
    EXPECT_NE(err.find("second.emf: the conversion ended by signal 9"), std::string::npos) << err;
    EXPECT_EQ(err.find("first.emf"), std::string::npos) << err;
    EXPECT_EQ(err.find("third.emf"), std::string::npos) << err;
}

// -j where no worker can be started (here: no file descriptor left for its
// pipes): one line says so, and every input is read in this process, its
// output in order.
TEST_F(Outputs, WithoutWorkersTheInputsAreReadHereAfterANote) {
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(100);
        // The lowest free descriptor becomes the limit: pipe() fails.
        const int spare = dup(0);
        close(spare);
        const rlimit few{static_cast<rlim_t>(spare), static_cast<rlim_t>(spare)};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(101);
        const int code = emfhost::RunEach({"a.emf", "b.emf", "c.emf"}, 2, nullptr, [](size_t i) {
            std::printf("input %zu\n", i);
            return emfhost::kOk;
        });
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), emfhost::kOk);
    EXPECT_EQ(ReadAll(out), "input 0\ninput 1\ninput 2\n");
    const std::string note = ReadAll(err);
    EXPECT_EQ(Count(note, "\n"), 1u) << note;
    EXPECT_NE(note.find("cannot start worker processes (Too many open files): the inputs left are read in this "
                        "process"),
              std::string::npos)
        << note;
}

// images -d names the real reason a folder cannot be made or written,
// never "No such file or directory" in its place.
TEST_F(Outputs, AnImagesFolderThatCannotBeMadeSaysWhy) {
    std::ofstream(dir_ / "file") << "in the way";
    const Result r = Run("images -d " + Path("file/out") + " " + Sample());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("No such file"), std::string::npos) << r.err;
    // A read-only file system, where this process may mount one (a mount
    // namespace of its own); skipped where it may not.
    fs::create_directory(dir_ / "ro");
    const Result ro = Shell("unshare -m sh -c 'mount -t tmpfs -o ro none " + Path("ro") + " && " +
                            std::string(EMFHOST) + " images -d " + Path("ro/out") + " " + Sample() + "'");
    if (ro.err.find("emfhost") == std::string::npos) GTEST_SKIP() << "no read-only file system to try: " << ro.err;
    EXPECT_NE(ro.code, 0);
    EXPECT_NE(ro.err.find("Read-only file system"), std::string::npos) << ro.err;
    EXPECT_EQ(ro.err.find("No such file"), std::string::npos) << ro.err;
}

}  // namespace

namespace {

using namespace cli;

// A file name with a newline and an escape cannot forge lines in messages
// or listings: its control characters are shown as \xHH.
TEST_F(Outputs, ControlCharactersOfNamesAreShownEscaped) {
    const fs::path odd = dir_ / "a\nemfhost: forged\x1b[2J.emf";
    std::ofstream(odd) << "not a metafile, and long enough to be read as one...........";
    const std::string quoted = "'" + odd.string() + "'";
    for (const std::string& cmd : std::vector<std::string>{"info ", "trace ", "text ", "render -o " + (dir_ / "x.png").string() + " "}) {
        SCOPED_TRACE(cmd);
        const Result r = Run(cmd + quoted);
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(r.err.find("\nemfhost: forged"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
        EXPECT_NE(r.err.find("a\\x0aemfhost: forged\\x1b[2J.emf"), std::string::npos) << r.err;
    }
}

}  // namespace
