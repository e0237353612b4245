// Helpers shared by the codec tests: the test corpus and its manifest, golden result tables,
// owned library handles and scratch folders.
#pragma once

#include "imaging_library.h"
#include "imaging_library_handle.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace codec_test {

namespace fs = std::filesystem;

// A reader's result: pixels (R, G, B rows) or the error code.
struct Decoded {
    int code = IMG_ERR_NONE;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb;
    bool ok() const { return code == IMG_ERR_NONE; }
};

// Runs a reader of the (file, width, height) shape and copies its pixels out.
inline Decoded Take(ImgHandle handle, unsigned width, unsigned height) {
    Decoded result;
    const imgdll::OwnedHandle owned(handle);
    if (!owned) {
        result.code = ImgGetLastError();
        if (result.code == IMG_ERR_NONE) result.code = -1;  // null without a code: a fault
        return result;
    }
    result.width = width;
    result.height = height;
    const imgdll::HandleLock bytes = owned.Lock();
    result.rgb.assign(bytes.begin(), bytes.end());
    return result;
}

using Reader = ImgHandle (*)(const char*, unsigned*, unsigned*);

inline Decoded Read(Reader reader, const fs::path& file) {
    unsigned width = 0, height = 0;
    ImgHandle handle = reader(file.string().c_str(), &width, &height);
    return Take(handle, width, height);
}

// "ok WxH" or "error N", the form of the golden tables.
inline std::string Outcome(const Decoded& decoded) {
    if (decoded.ok()) {
        return "ok " + std::to_string(decoded.width) + "x" + std::to_string(decoded.height);
    }
    return "error " + std::to_string(decoded.code);
}

// ---- Corpus --------------------------------------------------------------------------------

inline std::optional<fs::path> CorpusDir() {
    const fs::path dir(KELVANE_CORPUS_DIR);
    if (fs::is_regular_file(dir / "MANIFEST.tsv")) return dir;
    return std::nullopt;
}

inline std::string CorpusMissingMessage() {
    return std::string("test corpus not found at ") + KELVANE_CORPUS_DIR +
           " (configure with -DKELVANE_CORPUS_DIR=<folder with MANIFEST.tsv>)";
}

struct ManifestRow {
    std::string path;
    std::string expect;  // valid, questionable, broken, ref, doc
    std::string note;
    std::string probe;
    std::string referenceFor;
};

// The manifest rows whose path starts with `prefix`, inputs only (no ref/doc rows).
inline std::vector<ManifestRow> ManifestInputs(const fs::path& corpus, const std::string& prefix) {
    std::vector<ManifestRow> rows;
    std::ifstream manifest(corpus / "MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);  // column names
    while (std::getline(manifest, line)) {
        std::vector<std::string> cells;
        std::stringstream stream(line);
        std::string cell;
        while (std::getline(stream, cell, '\t')) cells.push_back(cell);
        cells.resize(11);
        if (cells[0].rfind(prefix, 0) != 0) continue;
        if (cells[1] != "valid" && cells[1] != "questionable" && cells[1] != "broken") continue;
        rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[6]});
    }
    return rows;
}

// The first "WxH" of a probe text, if any.
inline std::optional<std::pair<unsigned, unsigned>> ProbeSize(const std::string& probe) {
    auto digitsEnd = [&probe](size_t from) {
        while (from < probe.size() && std::isdigit(static_cast<unsigned char>(probe[from]))) ++from;
        return from;
    };
    for (size_t x = probe.find('x'); x != std::string::npos; x = probe.find('x', x + 1)) {
        size_t first = x;
        while (first > 0 && std::isdigit(static_cast<unsigned char>(probe[first - 1]))) --first;
        const size_t last = digitsEnd(x + 1);
        if (first == x || last == x + 1) continue;
        return std::make_pair(static_cast<unsigned>(std::stoul(probe.substr(first, x - first))),
                              static_cast<unsigned>(std::stoul(probe.substr(x + 1, last - x - 1))));
    }
    return std::nullopt;
}

// ---- Golden tables -------------------------------------------------------------------------
// tests/imgdll/data/<name>: one line per corpus file, "expect  outcome  path", columns
// separated by two or more spaces, '#' starts a comment. Running a test with
// KELVANE_UPDATE_GOLDEN=1 rewrites its table from the actual results, so a change in
// behaviour shows as a diff under review.

inline fs::path GoldenPath(const std::string& name) {
    return fs::path(KELVANE_TEST_SOURCE_DIR) / "data" / name;
}

inline std::map<std::string, std::string> LoadGolden(const std::string& name) {
    std::map<std::string, std::string> outcomes;
    std::ifstream table(GoldenPath(name));
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Columns are separated by runs of two or more spaces.
        std::vector<std::string> columns;
        size_t start = 0;
        while (start < line.size()) {
            size_t gap = line.find("  ", start);
            if (gap == std::string::npos) gap = line.size();
            columns.push_back(line.substr(start, gap - start));
            start = line.find_first_not_of(' ', gap);
            if (start == std::string::npos) break;
        }
        if (columns.size() == 3) outcomes[columns[2]] = columns[1];
    }
    return outcomes;
}

class GoldenWriter {
public:
    explicit GoldenWriter(std::string header) : m_text(std::move(header)) {}
    void Add(const std::string& expect, const std::string& outcome, const std::string& path) {
        // Padded columns, always at least two spaces apart (outcomes may hold single spaces).
        m_text += Padded(expect, 14) + Padded(outcome, 16) + path + "\n";
    }
    // Writes the table when KELVANE_UPDATE_GOLDEN=1.
    void SaveIfRequested(const std::string& name) const {
        const char* update = std::getenv("KELVANE_UPDATE_GOLDEN");
        if (update == nullptr || std::string(update) != "1") return;
        std::ofstream(GoldenPath(name)) << m_text;
    }

private:
    static std::string Padded(const std::string& column, size_t width) {
        return column + std::string(column.size() + 2 > width ? 2 : width - column.size(), ' ');
    }
    std::string m_text;
};

// ---- Corpus walk ---------------------------------------------------------------------------

// How one reader test walks its share of the corpus: every input row of the manifest whose
// path starts with `prefix` is decoded with `read`; its outcome (by default "ok WxH" or
// "error N") must match the golden table `golden`, and files the manifest calls valid must
// decode. `checkFile` adds the format's own checks for every file. With
// KELVANE_UPDATE_GOLDEN=1 the table is rewritten from the actual results under `header`.
struct CorpusWalk {
    std::string prefix;
    std::string golden;
    std::string header;
    std::function<Decoded(const fs::path&)> read;
    std::function<std::string(const ManifestRow&, const Decoded&)> outcome;
    std::function<void(const ManifestRow&, const Decoded&)> checkFile;
};

inline void ExpectCorpusMatchesGolden(const CorpusWalk& walk) {
    const auto corpus = CorpusDir();
    if (!corpus) GTEST_SKIP() << CorpusMissingMessage();
    const auto golden = LoadGolden(walk.golden);
    const auto rows = ManifestInputs(*corpus, walk.prefix);
    ASSERT_FALSE(rows.empty()) << "no " << walk.prefix << " files in the manifest";
    GoldenWriter table(walk.header);
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE(row.path);
        const Decoded decoded = walk.read(*corpus / row.path);
        const std::string outcome = walk.outcome ? walk.outcome(row, decoded) : Outcome(decoded);
        table.Add(row.expect, outcome, row.path);
        if (row.expect == "valid") {
            EXPECT_TRUE(decoded.ok()) << outcome;
        }
        if (walk.checkFile) walk.checkFile(row, decoded);
        const auto expected = golden.find(row.path);
        if (expected == golden.end()) {
            ADD_FAILURE() << "not in " << walk.golden << "; actual: " << outcome;
        } else {
            EXPECT_EQ(expected->second, outcome);
        }
    }
    table.SaveIfRequested(walk.golden);
}

// A reader that failed gave `code` or, for a picture too large to hold, IMG_ERR_NO_MEMORY.
inline void ExpectFailureCode(const Decoded& decoded, int code) {
    if (!decoded.ok()) {
        EXPECT_TRUE(decoded.code == code || decoded.code == IMG_ERR_NO_MEMORY) << Outcome(decoded);
    }
}

// A valid file decodes to the size its manifest probe names.
inline void ExpectProbeSize(const ManifestRow& row, const Decoded& decoded) {
    if (row.expect != "valid") return;
    const auto size = ProbeSize(row.probe);
    EXPECT_TRUE(size.has_value()) << row.probe;
    if (decoded.ok() && size) {
        EXPECT_EQ(decoded.width, size->first);
        EXPECT_EQ(decoded.height, size->second);
    }
}

// ---- Scratch files -------------------------------------------------------------------------

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device random;
        m_path = fs::temp_directory_path() /
                 ("imgdll-codec-test-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    fs::path File(const std::string& name) const { return m_path / name; }
    const fs::path& path() const { return m_path; }
    std::vector<fs::path> Entries() const {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(m_path)) entries.push_back(entry.path());
        return entries;
    }

private:
    fs::path m_path;
};

inline std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), {});
}

inline void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A smooth, photo-like test picture: gradients with some texture, R G B rows.
inline std::vector<uint8_t> GradientPicture(unsigned width, unsigned height) {
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            uint8_t* pixel = &rgb[(size_t{y} * width + x) * 3];
            pixel[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            pixel[1] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            pixel[2] = static_cast<uint8_t>((x + y) * 2 % 256);
        }
    }
    return rgb;
}

// ---- Progress ------------------------------------------------------------------------------

// Counts the progress calls on this thread and stops after `stopAfter` calls (never when 0).
struct ProgressProbe {
    static inline thread_local unsigned calls = 0;
    static inline thread_local unsigned stopAfter = 0;
    static inline thread_local unsigned lastDone = 0;
    static inline thread_local unsigned lastTotal = 0;

    static int Callback(unsigned done, unsigned total) {
        ++calls;
        lastDone = done;
        lastTotal = total;
        return stopAfter != 0 && calls >= stopAfter ? 0 : 1;
    }
    explicit ProgressProbe(unsigned stop = 0) {
        calls = 0;
        stopAfter = stop;
        lastDone = lastTotal = 0;
        ImgSetProgressCallback(Callback);
    }
    ~ProgressProbe() { ImgSetProgressCallback(nullptr); }
};

}  // namespace codec_test

namespace codec_test {

// Runs `write` (a writer call returning nonzero on success) over an existing file with a
// progress callback that stops it midway, and checks the failure contract: code 14, the old
// file untouched, no temporary file left beside it.
inline void ExpectCancelledWriteKeepsOldFile(const std::function<int(const char*)>& write) {
    ScratchDir dir;
    const fs::path target = dir.File("existing.out");
    const std::vector<uint8_t> oldBytes = {'o', 'l', 'd'};
    WriteBytes(target, oldBytes);
    {
        ProgressProbe probe(/*stop=*/3);
        EXPECT_EQ(write(target.string().c_str()), 0);
        EXPECT_EQ(ImgGetLastError(), IMG_ERR_CANCELLED);
    }
    EXPECT_EQ(FileBytes(target), oldBytes);
    EXPECT_EQ(dir.Entries().size(), 1u);
}

// A writer aimed into a folder that does not exist fails with code 2 and creates nothing.
inline void ExpectUnwritablePlaceFails(const std::function<int(const char*)>& write) {
    ScratchDir dir;
    const fs::path target = dir.File("no-such-folder") / "out.file";
    EXPECT_EQ(write(target.string().c_str()), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_FILE_OPEN);
    EXPECT_TRUE(dir.Entries().empty());
    // A folder in the target's place cannot be replaced either.
    fs::create_directory(dir.File("folder"));
    EXPECT_EQ(write(dir.File("folder").string().c_str()), 0);
    EXPECT_EQ(ImgGetLastError(), IMG_ERR_FILE_OPEN);
    EXPECT_EQ(dir.Entries().size(), 1u);
}

// Runs a command line; true when it exited with 0. False too when the tool is missing.
inline bool ToolAccepts(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool ToolInstalled(const std::string& tool) { return ToolAccepts("command -v " + tool); }

}  // namespace codec_test
