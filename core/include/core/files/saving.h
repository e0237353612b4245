// Saving the output in the session's output type.
#pragma once

#include "core/errors/error.h"
#include "core/files/size_limit.h"
#include "core/pipeline/output_pipeline.h"
#include "core/session/image_session.h"

#include <cstdint>
#include <optional>
#include <string>

namespace core {

inline constexpr const char* kDefaultOutputFile = "fileout.jpg";

// What the Save dialog is opened with.
struct SaveDialogRequest {
    std::string title;             // "File to save as"
    std::string filter;            // MFC-style filter "Name|pattern|...||"
    int selectedFilter = 1;        // 1-based filter index; 0 selects none
    std::string initialFileName;   // "*.jpg", "*.png", "*.bmp", "*.webp" or "*.avif"
    std::string initialFolder;     // m_strOutputDir
    bool confirmOverwrite = true;  // ask before an existing file is replaced
};

// The user's choice in the Save dialog.
struct SaveDialogChoice {
    std::string path;
    int filterIndex = 1;  // 1-based filter entry; its output type is written
};

// The Save dialog's request for the session: title "File to save as", the filter of the listed
// output types (file_types.h), m_nSaveAs's entry selected, "*.webp" / "*.avif" / "*.bmp" /
// "*.png" / "*.jpg" proposed, m_strOutputDir as folder.
SaveDialogRequest MakeSaveDialogRequest(const ImageSession& session);

// True when a save writes without asking: hosted mode (m_bStandalone clear), a batch mode, or a
// preview save.
bool SavesWithoutDialog(const ImageSession& session);

// The save without a dialog: the type is m_nSaveAs for a preview, else the one the output file's
// name asks for (OutputTypeForName: WebP, AVIF, or JPEG for any other name); an empty
// m_strOutputFile becomes "fileout.jpg". The output is rendered at full size and written; once it
// is, the state line is written unless m_bBatch is set. A failed save leaves the state file as
// it was.
Error SaveOutput(ImageSession& session);

// The save without a dialog in a type the caller chose: m_strOutputFile (or "fileout.jpg" when
// it is empty) is written in `type`; no state line is written.
Error SaveOutputOfType(ImageSession& session, int type);

// The save after the Save dialog: m_strOutputFile, m_nSaveAs and m_strOutputDir take the choice,
// and the output is written in the chosen filter entry's type (not the typed extension's).
Error SaveOutputAs(ImageSession& session, const SaveDialogChoice& choice);

// The Save dialog of a program that remembers nothing between saves (the square output
// program): the listed types with upper-case patterns, the first (JPEG) selected, "*.JPG" proposed,
// no initial folder, and no question before an existing file is replaced.
SaveDialogRequest MakeOneTimeSaveDialogRequest();

// The save after a Save dialog that remembers nothing (the square output program): the chosen
// path becomes m_strOutputFile and the chosen entry's type is written for this save only;
// m_nSaveAs and m_strOutputDir stay as they are.
Error SaveOutputOnce(ImageSession& session, const SaveDialogChoice& choice);

// What the last save did to keep within the file size limit: "made W x H to stay within N bytes"
// when it wrote a smaller output than asked for, else empty.
std::string ShrunkOutputText(const ImageSession& session);

// The full-size picture a save writes; a square output that does not fill its N x N square is
// padded with the matte colour (PadToSquare).
RenderResult RenderForSave(ImageSession& session);

// The file a save of type `type` writes, encoded in memory: rendered at full size, then within
// the size limit when one is set; how it met the limit is in `outcome`.
struct SaveEncoding {
    Encoding encoding;
    SaveOutcome outcome;
};
SaveEncoding EncodeSave(ImageSession& session, int type);

// The output type the next save writes: a save without a dialog goes by SaveOutput's rule, a
// Save dialog writes the entry it opens with (JPEG for a program that remembers nothing).
int NextSaveType(const ImageSession& session);

// The size of the file the next save would write now, or the error that save would meet; no
// size (and no error) without a source or for a type that is only written to a file.
struct NextSaveSize {
    std::optional<uint64_t> bytes;
    Error error;
};
// Encodes the next save in memory; nothing is written. Meant for a worker's copy of the session.
NextSaveSize MeasureNextSave(ImageSession& session);
// True when the next saves of `a` and `b` write the same file: the same source pixels and
// picture information, output options, geometry, adjustments, run mode and output type.
bool SameNextSave(const ImageSession& a, const ImageSession& b);

}  // namespace core
