/* SPDX-License-Identifier: MIT */
// output.h: where a picture, an image or a text goes: a file, written whole
// or not at all, or standard output. Every write and the close are checked.
//
// A file is written under a temporary name in its own folder
// (".NAME.PID.part", created exclusively, so no link is followed and no
// other process's file is touched) and renamed to its name when complete:
// an interrupted, killed or failed conversion leaves no partial file under
// the final name, and runs writing into one folder never mix their files.
// A name that is a link is replaced by the file, its target left alone. A
// name that is no regular file (a device, a FIFO) is written in place. The
// temporaries of the process are removed on SIGINT, SIGTERM and SIGHUP
// (InstallOutputCleanup), and a parent whose worker was killed removes the
// worker's (RemovePartials).
#ifndef ZORA_COMMON_OUTPUT_H
#define ZORA_COMMON_OUTPUT_H

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace zcommon {

class Output {
public:
    // path "-": standard output. makeDir: a folder to create (with its
    // parents) before the file, "" for none.
    explicit Output(std::string path, std::string makeDir = "");
    ~Output();  // discards a file neither committed nor discarded
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Appends the bytes; false (see Error) when the file cannot be created
    // or written.
    bool Write(const unsigned char* data, size_t size);
    // Closes the file and gives it its name; false when that fails (the
    // file is then removed).
    bool Commit();
    // Closes and removes the file, if this object made one.
    void Discard();

    const std::string& Error() const { return error_; }
    // The path, or "standard output".
    std::string Shown() const { return path_ == "-" ? "standard output" : path_; }

private:
    bool Open();

    std::string path_, makeDir_, error_;
    std::string temp_;  // the temporary name, "" when written in place
    int fd_ = -1;
    bool created_ = false, done_ = false;
    int slot_ = -1;  // in the process's list of temporaries
};

// The temporary name a process writes `path` under.
std::string PartialPathOf(const std::string& path, pid_t pid);
// Removes the temporaries a (killed) process `pid` left in `folder`.
void RemovePartials(const std::string& folder, pid_t pid);
// Removes the process's temporaries when it is interrupted or terminated
// (SIGINT, SIGTERM, SIGHUP), then ends it by the signal as before.
void InstallOutputCleanup();
// Whether both paths name the same existing file (device and inode).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace zcommon

#endif  // ZORA_COMMON_OUTPUT_H
