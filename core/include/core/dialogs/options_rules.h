// The rules of the Options dialog, apart from its widgets: the values it edits and writes back
// into the session, how its numeric edits are read, how the output width and height edits follow
// each other in Scale mode, and what OK accepts.
#pragma once

#include "core/errors/error.h"
#include "core/session/image_session.h"
#include "core/session/stored_settings.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace core {

// The dialog's type list offers the listed output types of file_types.h; a stored type outside
// them shows no selection and is written back unchanged.
// Quality slider range and page size.
inline constexpr int kQualityMinimum = 20;
inline constexpr int kQualityMaximum = 95;
inline constexpr int kQualityPage = 5;
// The smallest output side; 16 is allowed for one side while the other is at least 32.
inline constexpr unsigned kSmallestOutputSide = 32;
inline constexpr unsigned kSmallestNarrowSide = 16;

// What the dialog edits, as it starts from the session and as OK writes it back.
struct OptionsValues {
    bool progressive = false;
    unsigned quality = 85;
    bool decimate = true;
    bool previewSave = false;
    bool scaleMode = true;
    int typeIndex = 0;  // m_nSaveAs - 1
    unsigned outputWidth = 0;
    unsigned outputHeight = 0;
    unsigned maxFileKB = 0;  // the saved file's size limit in KB; 0: none
};

OptionsValues OptionsFromSession(const ImageSession& session);
// OK: the values into the session; N becomes the longer of the two output sides.
void WriteOptions(ImageSession& session, const OptionsValues& values);
// The crop's size in source pixels (right and bottom inclusive), as the dialog's labels show it.
Size CropSize(const ImageSession& session);

// A numeric edit's text as an unsigned 32-bit number: optional blanks around decimal digits;
// nothing for any other text or a number too large.
std::optional<unsigned> ParseEditNumber(std::string_view text);

enum class SizeEdit { Width, Height };

// Where OK stops and what it reports.
struct OptionsRefusal {
    SizeEdit edit;  // the edit that gets the focus with its text selected
    Error error;
};

// OK's check of the output size edits. Both edits must hold numbers ("Please enter a positive
// integer."); the width must lie in min_w..source width and the height in min_h..source height,
// where a side's lower bound drops from 32 to 16 while it is below 32 and the other side is at
// least 32 ("Please enter an integer between %1 and %2."). Returns the accepted size or the
// first refusal, the height's number being read before the width's.
struct AcceptedSize {
    unsigned width = 0;
    unsigned height = 0;
};
using OutputSizeCheck = std::variant<AcceptedSize, OptionsRefusal>;
OutputSizeCheck CheckOutputSize(std::string_view widthText, std::string_view heightText,
                                Size source);

// OK's check of the file size limit: none (0) while its box is clear; else the edit's number,
// which must lie in 1..kLargestFileLimitKB ("Please enter a positive integer." or "Please enter
// an integer between 1 and 4194304.").
std::variant<unsigned, Error> CheckFileSizeLimit(bool limited, std::string_view text);

// The output width and height edits of the dialog. Every change of either edit comes here with
// both edits' texts. In Scale mode a side typed in 32..its source side sets the other edit to the
// source's proportions (truncating); the update guard keeps that write from echoing back into
// the edit being typed in. In Crop mode the edits are independent.
class OutputSizeEdits {
public:
    // Sets the text of one edit; the edit reports the change back through Changed().
    using SetEditNumber = std::function<void(SizeEdit edit, unsigned value)>;

    OutputSizeEdits(Size source, bool scaleMode, SetEditNumber setEdit);

    // `edited` changed; the texts are both edits' current contents.
    void Changed(SizeEdit edited, std::string_view widthText, std::string_view heightText);
    // The Scale and Crop buttons. Scale runs the width edit's rule once, so that the height
    // follows the width.
    void ChooseScale(std::string_view widthText, std::string_view heightText);
    void ChooseCrop();
    // The pixel-averaging box counts as a change of the resize settings.
    void MarkChanged() { m_bChanged = true; }

    bool ScaleMode() const { return m_bScaleMode; }
    bool ResizeSettingsChanged() const { return m_bChanged; }

private:
    Size m_source;
    bool m_bScaleMode;
    SetEditNumber m_setEdit;
    bool m_bChanged = false;
    bool m_bUpdating = false;  // the update guard
};

}  // namespace core
