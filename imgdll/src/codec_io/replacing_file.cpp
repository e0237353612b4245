#include "codec_io/replacing_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace imgdll {
namespace {

// A name nobody else is likely to pick at the same moment: the target's own name, hidden, with
// a per-process counter and the clock mixed in. Creation is exclusive ("x"), so a clash only
// means another try.
std::string TemporaryName(const std::filesystem::path& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long salt = ticks ^ (static_cast<unsigned long long>(counter++) << 40) ^
                                    (static_cast<unsigned long long>(attempt) << 56);
    std::filesystem::path name = target.parent_path();
    name /=
        "." + target.filename().string() + "." + std::to_string(salt % 0xFFFFFFFFFFull) + ".tmp";
    return name.string();
}

}  // namespace

ReplacingFile::ReplacingFile(const char* target) {
    if (target == nullptr || target[0] == '\0') return;
    target_ = target;
    const std::filesystem::path target_path(target_);
    if (target_path.filename().empty()) return;
    for (unsigned attempt = 0; attempt < 64; ++attempt) {
        std::string candidate = TemporaryName(target_path, attempt);
        errno = 0;
        stream_ = std::fopen(candidate.c_str(), "wbx");
        if (stream_ != nullptr) {
            temporary_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST) return;
    }
}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Commit() {
    if (stream_ == nullptr) return false;
    const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        Discard();
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error) {
        Discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacingFile::Discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace imgdll
