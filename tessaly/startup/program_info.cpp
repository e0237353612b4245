/*
 * Supplies the name, help text and version that the entry point hands to
 * core::AnswerInformationRequest before it builds the application object.
 */
#include "startup/program_info.h"

namespace tessaly {
namespace {

// The adjacent literals join into one string at compile time, so each line carries its own
// newline; without it two lines of help would run together. The figures are typed by hand and
// follow no constant: quality 75 stands under /Q and again under --max-size, while kJpegQuality
// comes from core::kTessaly. A changed default, range or switch therefore has to be edited here
// too.
constexpr const char* kUsage =
    "Usage: tessaly [switches] [image]\n"
    "       tessaly /B n [switches] picture|folder... /O folder/\n"
    "Opens the main window on the image (or on the built-in picture), or writes one square\n"
    "image without a window when /B or /R comes before it. The output is always N x N pixels,\n"
    "padded with the matte colour where the picture does not fill the square.\n"
    "Switches begin with / or -, in either case. With /O naming a folder (or ending in /),\n"
    "/B and /R write a square of each of any number of pictures and folders into it, each\n"
    "named after its source with .jpg (a-2.jpg when a.jpg is taken).\n"
    "\n"
    "  /S n        output size N (default 256)\n"
    "  /A n        output size N, and cancels an earlier /R\n"
    "  /Z n        zoom position 0-100: 80 fills the square, 90 fits the picture (default 80)\n"
    "  /B n        zoom position, and a batch square run without a window\n"
    "  /R l r t b  crop rectangle to restore (inclusive source pixels), and a restore run\n"
    "  /U n        smooth/sharpen position 0-20 (default 10, neutral)\n"
    "  /F n        rotation: -1 none, 0 = 90, 1 = 180, 2 = 270 degrees clockwise\n"
    "  /C n        matte colour 0xRRGGBB written in decimal (default black on any command line)\n"
    "  /I n        interface mode: 4 hides the rotation buttons\n"
    "  /O path     output file (batch and restore runs: default fileout.jpg)\n"
    "              written as WebP or AVIF when its name ends in .webp or .avif, else JPEG\n"
    "  /E path     state file that receives the state line in hosted mode\n"
    "  /H n        native window id of the calling program's window\n"
    "  /Q n        accepted and ignored: every JPEG has quality 75\n"
    "  /P a b c    skips the three following arguments\n"
    "  --max-size=SIZE  largest output file: bytes, or with k/K (KiB) or M (MiB); lowers the\n"
    "              quality (at most 75) as little as needed; when none fits, nothing is\n"
    "              written and the exit code is 1\n"
    "  --recursive  into a folder: the folders' sub-folders too, their tree recreated\n"
    "  --jobs=N     into a folder: N pictures at once, 1-32 (default: one per core)\n"
    "  --keep-dates into a folder: outputs take their sources' modification times\n"
    "\n"
    "Examples:\n"
    "  tessaly /B 90 /S 128 ~/tiles /O textures/\n"
    "  tessaly /B 90 --jobs=1 --recursive wall.png floor.jpg ~/set /O set-256/\n"
    "\n"
    "Exit code 0: closed with OK, or the image was loaded in a batch or restore run; 1 otherwise.\n"
    "Into a folder: 0 when every picture was written, 1 when any was not, 130 after Ctrl+C.\n"
    "  --help, -h, -?   this text        --version   the program's version\n";

}  // namespace

const core::ProgramInfo& TessalyInfo() {
    // Built on the first call and kept until the program exits, so a caller may hold the returned
    // reference. Later calls give the same object, and the language guarantees a single
    // construction even when several threads make the first call together.
    static const core::ProgramInfo info{"Tessaly", kUsage, KELVANE_VERSION};
    return info;
}

}  // namespace tessaly
