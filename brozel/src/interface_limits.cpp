/*
 * Compares the four string arguments with their buffer sizes and reports only the first one that
 * is too long.
 */
#include "brozel/interface_limits.h"

namespace brozel {

ArgumentCheck CheckArgumentLengths(const DialogArguments& arguments) {
    if (!FitsBuffer(arguments.path, kPathBufferSize)) return ArgumentCheck::PathTooLong;
    if (!FitsBuffer(arguments.filter, kFilterBufferSize)) return ArgumentCheck::FilterTooLong;
    // Sizes count UTF-8 bytes, not characters: 79 bytes fit, 80 do not.
    if (!FitsBuffer(arguments.title, kTitleBufferSize)) return ArgumentCheck::TitleTooLong;
    if (!FitsBuffer(arguments.defaultExtension, kDefaultExtensionBufferSize))
        return ArgumentCheck::DefaultExtensionTooLong;
    return ArgumentCheck::Fits;
}

}  // namespace brozel
