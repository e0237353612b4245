// libFuzzer target: the tips file. The input is written to a file of a private folder and read
// as the Tip of the Day reads it: from a position the first two bytes give, a few tips in a row.
// Every tip found must be a tip (not a comment or blank line, at most one piece long, one line),
// and every search must end.
#include "trimora/tips_file.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The folder of this process's input file, removed at exit.
char g_folder[] = "/tmp/kelvane-fuzz-tips-XXXXXX";
std::string g_file;

void RemoveFolder() {
    unlink(g_file.c_str());
    rmdir(g_folder);
}

bool IsTip(const std::string& tip) {
    if (tip.empty() || tip.size() > trimora::kTipPieceLength) return false;
    const char first = tip.front();
    if (first == ' ' || first == '\t' || first == '\n' || first == ';') return false;
    const size_t line_end = tip.find('\n');
    return line_end == std::string::npos || line_end == tip.size() - 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (mkdtemp(g_folder) == nullptr) std::abort();
    g_file = std::string(g_folder) + "/tips.txt";
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const long position = data[0] | (data[1] << 8);
    std::FILE* out = std::fopen(g_file.c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fwrite(data + 2, 1, size - 2, out);
    std::fclose(out);

    trimora::TipsFile file(g_file);
    if (!file.IsOpen()) std::abort();
    if (!file.Seek(position)) return 0;
    for (int i = 0; i < 4; ++i) {
        std::string tip;
        const trimora::TipSearch result = file.ReadNextTip(tip);
        if (result == trimora::TipSearch::RewindFailed) std::abort();  // a regular file rewinds
        if (result == trimora::TipSearch::NoTip) break;
        if (!IsTip(tip)) std::abort();
    }
    return 0;
}
