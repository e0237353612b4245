// Writes the inputs of tests/imgdll/reader_budget_inputs.h into a folder, one file each named
// after its case with its format's extension, for bench/trimora_reduced_memory_bench.sh to
// measure the programs on.
//
//   reader_budget_inputs FOLDER
#include "reader_budget_inputs.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char* ExtensionOf(reader_budget::Format format) {
    switch (format) {
        case reader_budget::Format::kTiff: return ".tif";
        case reader_budget::Format::kJpeg: return ".jpg";
        case reader_budget::Format::kGif: return ".gif";
        case reader_budget::Format::kPng: return ".png";
        case reader_budget::Format::kWmf: return ".wmf";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reader_budget_inputs FOLDER\n");
        return 2;
    }
    for (const reader_budget::Input& input : reader_budget::Inputs()) {
        const std::string path =
            std::string(argv[1]) + "/" + input.name + ExtensionOf(input.format);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.bytes.data()),
                  static_cast<std::streamsize>(input.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
