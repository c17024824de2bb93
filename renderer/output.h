// output.h: where a picture goes: a file, created when its first byte is
// written (so that an input that is not a metafile leaves nothing behind)
// and removed again when the picture fails; or standard output. Every write
// and the close are checked.
#ifndef ZORA_RENDERER_OUTPUT_H
#define ZORA_RENDERER_OUTPUT_H

#include <cstddef>
#include <string>

namespace zrender {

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
    // Closes the file; false when the close fails (the file is then removed).
    bool Commit();
    // Closes and removes the file, if this object created one.
    void Discard();

    const std::string& Error() const { return error_; }
    // The path, or "standard output".
    std::string Shown() const { return path_ == "-" ? "standard output" : path_; }

private:
    bool Open();

    std::string path_, makeDir_, error_;
    int fd_ = -1;
    bool created_ = false, done_ = false;
};

}  // namespace zrender

#endif  // ZORA_RENDERER_OUTPUT_H
