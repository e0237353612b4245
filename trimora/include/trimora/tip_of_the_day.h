// What the Tip of the Day dialog keeps and decides, apart from its window: the three stored
// values StartUp, FilePos and TimeStamp, the tips file and the current tip.
//
// Construction reads the settings, opens the tips file, starts over at the top when the file's
// creation time differs from the stored one, moves to the stored position and reads one tip.
// Destruction stores the position for the next showing (only when the file was open).
#pragma once

#include "core/errors/error.h"
#include "platform/settings_store.h"
#include "trimora/tips_file.h"

#include <functional>
#include <string>

namespace trimora {

inline constexpr const char* kTipsFileName = "tips_VEXALD.txt";
inline constexpr const char* kTipsMissingText =  // string 113
    "Tips file does not exist in the prescribed directory";
// Shown when the tips file opens but holds nothing but comments and blank lines.
inline constexpr const char* kNoTipsText = "The tips file holds no tips.";

// The tips file beside the running program, "" when the program's folder is unknown.
std::string TipsFilePath();

class TipOfTheDay {
public:
    // `reportTrouble` gets the tips file's trouble (Error::TipsFileTrouble) when the file cannot
    // be positioned or rewound.
    TipOfTheDay(platform::SettingsStore& store, const std::string& tipsPath,
                std::function<void(const core::Error&)> reportTrouble);
    ~TipOfTheDay();
    TipOfTheDay(const TipOfTheDay&) = delete;
    TipOfTheDay& operator=(const TipOfTheDay&) = delete;

    // StartUp read 0 or was absent.
    bool ShowAtStartup() const { return m_bShowAtStartup; }
    // The current tip, its line end included; string 113 when the file is missing.
    const std::string& TipText() const { return m_strTipText; }
    // Whether "Next Tip" has anything to step through.
    bool CanReadNext() const { return m_file.IsOpen() && !m_bNoTips; }

    // Reads the tip after the current one, wrapping to the first at the end of the file.
    void ReadNextTip();
    // Stores StartUp: 0 when the tips are to show at start-up, 1 when not.
    void StoreShowAtStartup(bool show);

private:
    platform::SettingsStore& m_store;
    std::function<void(const core::Error&)> m_reportTrouble;
    TipsFile m_file;
    bool m_bShowAtStartup = true;
    bool m_bNoTips = false;
    std::string m_strTipText;
};

}  // namespace trimora
