// The one way files leave the library. A failed write never leaves half a file behind and never
// harms the file it was meant to replace:
// - an existing regular file (or one a symbolic link leads to, which keeps the link) is replaced
//   atomically and durably: the bytes go to a new file in the same folder, which gets the old
//   file's permission bits (and owner, where the process may set it), is synced, and is renamed
//   over the target, after which the folder is synced. On Linux the new file has no name until
//   it is complete (O_TMPFILE), so even SIGKILL leaves nothing; elsewhere, or where the file
//   system has no unnamed files, it has a short hidden name that every failure path and SIGTERM,
//   SIGINT and SIGHUP remove. Hard links to the old file keep the old contents.
// - an existing node that is not a regular file (a device, a FIFO) is written in place, never
//   replaced. A FIFO without a reader fails at once with IMG_ERR_FILE_OPEN instead of waiting.
// It is written for POSIX systems (open flags, fsync, linkat, rename over an existing file,
// signal handlers); a Windows build needs its own variant over ReplaceFileW.
#pragma once

#include "internal_export.h"

#include <cstdio>
#include <string>

#include "codec_io/pending_names.h"

namespace imgdll {

class IMGDLL_INTERNAL ReplacingFile {
public:
    // Opens the output for `target`; stream() is null when that failed.
    explicit ReplacingFile(const char* target);
    // Gives up the write unless Commit succeeded: the target stays as it was.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::FILE* stream() const { return m_stream; }

    // Checks every write, then flushes, syncs and closes the stream and puts the file in place.
    // False when any of it failed; the target is then as it was.
    bool Commit();

    // Makes later writers take the named temporary file, as on a file system without unnamed
    // files; for tests of that path.
    static void UseNamedTemporaryOnly(bool namedOnly);

private:
    bool OpenInPlace(const char* path, bool fifo);
    bool OpenReplacement(const std::string& path, const void* oldInfo);
    bool NameTemporary();
    void Discard();

    std::FILE* m_stream = nullptr;
    int m_folder = -1;        // the target's folder while replacing
    std::string m_baseName;   // the target's name in that folder
    std::string m_temporary;  // the temporary file's name in that folder, once it has one
    PendingName m_pending;    // that name, for the signal handlers
    bool m_unnamed = false;   // an O_TMPFILE file not yet linked
    bool m_inPlace = false;
    bool m_sigpipeBlocked = false;
    bool m_sigpipeWasPending = false;
};

// Writes `size` bytes to `target` through a ReplacingFile; IMG_ERR_FILE_OPEN or
// IMG_ERR_FILE_WRITE as the library's last error on failure.
IMGDLL_INTERNAL int WriteWholeFile(const char* target, const void* data, size_t size);

}  // namespace imgdll
