/*
 * Picks the tip to show and keeps the place in the tips file between runs. The constructor
 * restores the stored offset and reads one tip from there; the destructor stores the offset where
 * reading stopped, so the next run goes on with the tip after it.
 */
#include "trimora/tip_of_the_day.h"

#include "platform/executable_path.h"

#include <climits>
#include <utility>

namespace trimora {

std::string TipsFilePath() {
    const std::string folder = platform::ExecutableDirectory();
    // An empty folder beside a known executable path still gives a path, a slash and the file
    // name; only when both are empty is there none.
    if (folder.empty() && platform::ExecutablePath().empty()) return {};
    return folder + "/" + kTipsFileName;
}

TipOfTheDay::TipOfTheDay(platform::SettingsStore& store, const std::string& tipsPath,
                         std::function<void(const core::Error&)> reportTrouble)
    : m_store(store), m_reportTrouble(std::move(reportTrouble)), m_file(tipsPath) {
    // The stored number is inverted: 0 means show, so a store without the entry shows tips.
    m_bShowAtStartup = m_store.ReadInt("StartUp", 0) == 0;
    long position = m_store.ReadInt("FilePos", 0);
    if (!m_file.IsOpen()) {
        m_strTipText = kTipsMissingText;
        return;
    }
    // A replaced or re-created file starts from its first tip.
    const std::string created = m_file.CreationTimeStamp();
    if (m_store.ReadString("TimeStamp", "") != created) {
        position = 0;
        m_store.WriteString("TimeStamp", created);
    }
    if (!m_file.Seek(position)) {
        if (m_reportTrouble) m_reportTrouble(core::Error::TipsFileTrouble());
        return;
    }
    ReadNextTip();
}

TipOfTheDay::~TipOfTheDay() {
    if (!m_file.IsOpen()) return;
    const long position = m_file.Position();
    // An offset beyond int is stored as 0, which restarts at the first tip, and a failed Position
    // leaves the old entry.
    if (position >= 0) m_store.WriteInt("FilePos", position > INT_MAX ? 0 : int(position));
    m_store.Flush();
}

void TipOfTheDay::ReadNextTip() {
    switch (m_file.ReadNextTip(m_strTipText)) {
        case TipSearch::Found: m_bNoTips = false; break;
        case TipSearch::NoTip:
            m_bNoTips = true;
            m_strTipText = kNoTipsText;
            break;
        case TipSearch::RewindFailed:
            m_strTipText.clear();
            if (m_reportTrouble) m_reportTrouble(core::Error::TipsFileTrouble());
            break;
    }
}

void TipOfTheDay::StoreShowAtStartup(bool show) {
    m_store.WriteInt("StartUp", show ? 0 : 1);
    m_store.Flush();
}

}  // namespace trimora
