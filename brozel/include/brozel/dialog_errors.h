// The failure codes of the file dialogs and the message each one shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brozel {

inline constexpr std::string_view kMessageCaption = "Kelvane";
inline constexpr std::string_view kAllocationFailedText = "Error Allocating Memory!";
inline constexpr std::string_view kLockFailedText = "Error Locking Memory!";

// The codes keep their Windows names and values; 0 means the user cancelled.
enum class DialogError : std::uint32_t {
    None = 0,
    CDERR_STRUCTSIZE = 0x0001,
    CDERR_INITIALIZATION = 0x0002,
    CDERR_NOTEMPLATE = 0x0003,
    CDERR_NOHINSTANCE = 0x0004,
    CDERR_LOADSTRFAILURE = 0x0005,
    CDERR_FINDRESFAILURE = 0x0006,
    CDERR_LOADRESFAILURE = 0x0007,
    CDERR_LOCKRESFAILURE = 0x0008,
    CDERR_MEMALLOCFAILURE = 0x0009,
    CDERR_MEMLOCKFAILURE = 0x000A,
    CDERR_NOHOOK = 0x000B,
    FNERR_SUBCLASSFAILURE = 0x3001,
    FNERR_INVALIDFILENAME = 0x3002,
    FNERR_BUFFERTOOSMALL = 0x3003,
};

// The message for a failure code; nothing for a cancel and for codes without a message.
std::optional<std::string_view> DialogErrorText(DialogError error);

}  // namespace brozel
