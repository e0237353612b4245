// The file types the dialogs offer and how they map to output types, and the output type a file
// name asks for where no dialog chooses one.
#pragma once

#include <span>
#include <string>

namespace core {

// The Open dialog's filter. Each entry's name stays as the programs have always shown it; the
// patterns also take the other usual spellings of an extension (".jpeg", ".tiff", ...).
extern const char* const kOpenDialogFilter;
// Trimora's Save dialog (lower-case patterns) and the square output program's (upper-case), one
// entry per listed output type, in the order of ListedOutputTypes.
extern const char* const kSaveDialogFilter;
extern const char* const kOneTimeSaveDialogFilter;

// The output types the Save dialog's filter and the Options dialog's type list offer, in their
// order: 1..6, then WebP (8) and AVIF (9). Type 7 is only ever a stored setting.
std::span<const int> ListedOutputTypes();
// The 0-based position of `type` in that list; -1 for a type without an entry.
int ListPositionOfOutputType(int type);
// The type at a 0-based position of the list; 0 for a position outside it.
int OutputTypeAtListPosition(int position);

// A save without a dialog writes WebP for a name ending in ".webp", AVIF for ".avif" (either in
// any case) and JPEG for every other name.
int OutputTypeForName(const std::string& name);

// The extension a file of output type `type` is named with: ".jpg", ".png" (the PNG types),
// ".bmp" (the BMP types and the indexed type with a transparent colour), ".webp" or ".avif";
// ".jpg" for any other number.
std::string OutputExtension(int type);

}  // namespace core
