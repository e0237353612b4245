/*
 * Holds the usage text and hands it, with the program's name and version, to the core routine that
 * recognises the information switches. main asks here first and returns the answer as its exit
 * code, so the application object is not even built for such a call.
 */
#include "startup/program_info.h"

#include "core/runs/program_start.h"

namespace trimora {
namespace {

// One string literal joined from adjacent pieces: each line needs its own \n, and no comma may
// stand between the pieces. The numbers are typed by hand, so a changed default must be changed
// here too; the 85 for /Q, for example, is also the fallback for Quality in ReadStoredSettings. In
// a window run that reads the stored settings, the stored quality and progressive flag replace /Q
// and /X, which this text does not mention.
constexpr const char* kUsage =
    "Usage: trimora [switches] [image]\n"
    "       trimora /B n [switches] picture|folder... /O folder/\n"
    "Opens the main window on the image (or on the built-in picture), or converts one image\n"
    "without a window when /B or /R comes before it. Switches begin with / or -, in either case.\n"
    "With /O naming a folder (or ending in /), /B and /R convert any number of pictures and\n"
    "folders into it, each named after its source with .jpg (a-2.jpg when a.jpg is taken).\n"
    "\n"
    "  /S n        output size: the long side in pixels (default 256)\n"
    "  /A n        output size, and cancels an earlier /R\n"
    "  /Z n        zoom position 0-100, 100 = the whole picture (default 100)\n"
    "  /B n        zoom position, and a batch run without a window\n"
    "  /R l r t b  crop rectangle to restore (inclusive source pixels), and a restore run\n"
    "  /U n        smooth/sharpen position 0-20 (default 10, neutral)\n"
    "  /F n        rotation: -1 none, 0 = 90, 1 = 180, 2 = 270 degrees clockwise\n"
    "  /Q n        JPEG quality 0-100 (default 85)\n"
    "  /X          progressive JPEG\n"
    "  /C n        colour 0xRRGGBB written in decimal\n"
    "  /O path     output file (batch and restore runs: default fileout.jpg)\n"
    "              written as WebP or AVIF when its name ends in .webp or .avif, else JPEG\n"
    "  /E path     state file that receives the state line in hosted mode\n"
    "  /H n        native window id of the calling program's window\n"
    "  /P a b c    skips the three following arguments\n"
    "  --max-size=SIZE  largest output file: bytes, or with k/K (KiB) or M (MiB); lowers the\n"
    "              JPEG/WebP/AVIF quality as little as needed, then the output size\n"
    "  --recursive  into a folder: the folders' sub-folders too, their tree recreated\n"
    "  --jobs=N     into a folder: N pictures at once, 1-32 (default: one per core)\n"
    "  --keep-dates into a folder: outputs take their sources' modification times\n"
    "\n"
    "Examples:\n"
    "  trimora /B 100 /S 1024 --recursive ~/photos /O ~/web/\n"
    "  trimora /B 100 /S 640 --jobs=2 beach.jpg dune.png ~/scans /O small/\n"
    "\n"
    "Exit code 0: closed with OK, or the batch or restore output was written; 1 otherwise.\n"
    "Into a folder: 0 when every picture was written, 1 when any was not, 130 after Ctrl+C.\n"
    "  --help, -h, -?   this text        --version   the program's version\n";

}  // namespace

// An empty result means the command line was no information request, and main goes on to parse it.
// An answer of 0 is still a present value, so callers test the optional itself, not the number in
// it.
std::optional<int> AnswerInformationRequest(int argc, const char* const* argv, std::FILE* out) {
    return core::AnswerInformationRequest(argc, argv, out, {"Trimora", kUsage, KELVANE_VERSION});
}

}  // namespace trimora
