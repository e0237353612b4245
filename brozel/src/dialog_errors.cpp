/*
 * Maps each dialog failure code to a fixed English text through a single switch and keeps no
 * state.
 */
#include "brozel/dialog_errors.h"

namespace brozel {

// The returned views point at string literals, so they stay valid until the process ends and a
// caller need not copy them. The switch has no default label, which lets a compiler that warns
// about unhandled enumerators point out a code added to the enum without a case here.
std::optional<std::string_view> DialogErrorText(DialogError error) {
    switch (error) {
        case DialogError::CDERR_STRUCTSIZE: return "Invalid structure size passed to FileDialog";
        case DialogError::CDERR_INITIALIZATION:
            return "Failure initializing FileDialog.  Possibly\n\r due to insufficient memory.";
        case DialogError::CDERR_NOTEMPLATE: return "Failure finding custom template for FileDialog";
        case DialogError::CDERR_NOHINSTANCE: return "Instance handle not passed to FileDialog";
        case DialogError::CDERR_LOADSTRFAILURE: return "Failure loading specified string";
        case DialogError::CDERR_FINDRESFAILURE: return "Failure finding specified resource";
        case DialogError::CDERR_LOADRESFAILURE: return "Failure loading specified resource";
        case DialogError::CDERR_LOCKRESFAILURE: return "Failure locking specified resource";
        case DialogError::CDERR_MEMALLOCFAILURE:
            return "Failure allocating memory for internal FileDialog structure";
        case DialogError::CDERR_MEMLOCKFAILURE:
            return "Failure locking memory for internal FileDialog structure";
        case DialogError::CDERR_NOHOOK:
            return "No hook function passed to FileDialog but ENABLEHOOK\n\r was passed as a flag";
        case DialogError::FNERR_SUBCLASSFAILURE:
            return "Failure subclassing during initialization of FileDialog";
        case DialogError::FNERR_INVALIDFILENAME:
            return "Invalid filename passed to FileOpen or FileSave";
        // FinishDialog returns this code for a joined selection of 9360 bytes or more, and equally
        // for one path of that length.
        case DialogError::FNERR_BUFFERTOOSMALL:
            return "Too many images selected. Either select fewer images or browse to another "
                   "directory.";
        // None leaves the switch just as a value outside the enum does, for instance 0x3004 cast
        // to DialogError, so both end at the nullopt below.
        case DialogError::None: break;
    }
    return std::nullopt;
}

}  // namespace brozel
