// The four string arguments of showDialog and the fixed buffer each one is copied into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brozel {

// Buffer sizes in bytes, terminating NUL included: an argument may hold one byte less.
inline constexpr std::size_t kPathBufferSize = 9360;
inline constexpr std::size_t kFilterBufferSize = 500;
inline constexpr std::size_t kTitleBufferSize = 80;
inline constexpr std::size_t kDefaultExtensionBufferSize = 12;

constexpr bool FitsBuffer(std::string_view text, std::size_t bufferSize) {
    return text.size() < bufferSize;
}

// The arguments of one showDialog call; the strings are UTF-8.
struct DialogArguments {
    std::uint32_t owner = 0;  // native id of the owner window, 0 for none
    std::int32_t kind = 0;
    std::string path;
    std::string filter;
    std::string title;
    std::string defaultExtension;
};

enum class ArgumentCheck {
    Fits,
    PathTooLong,
    FilterTooLong,
    TitleTooLong,
    DefaultExtensionTooLong
};

// The first argument, in the order of the call, that does not fit its buffer.
ArgumentCheck CheckArgumentLengths(const DialogArguments& arguments);

}  // namespace brozel
