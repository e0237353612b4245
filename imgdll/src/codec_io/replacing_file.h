// Writing a file so that a failed write never leaves half a file behind and never destroys the
// file it was meant to replace: the bytes go to a new file in the same folder, which is renamed
// over the target only once everything was written and flushed.
#pragma once

#include <cstdio>
#include <string>

namespace imgdll {

class ReplacingFile {
public:
    // Creates the temporary file beside `target`; stream() is null when that failed.
    explicit ReplacingFile(const char* target);
    // Removes the temporary file unless Commit succeeded.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::FILE* stream() const { return stream_; }

    // Flushes and closes the stream and renames the temporary file to the target. False when
    // any write, the close or the rename failed; the temporary file is then removed.
    bool Commit();

private:
    void Discard();

    std::string target_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
};

}  // namespace imgdll
