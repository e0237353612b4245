/*
 * Builds errors from a kind, a library code and a list of message texts; Then and Append lengthen
 * the list, and ReportError shows one message box per text, in order.
 */
#include "core/error.h"

#include "core/library_errors.h"
#include "imaging_library.h"
#include "platform/message_box.h"

namespace core {

Error::Error(Kind kind, int code, std::string text) : m_kind(kind), m_libraryCode(code) {
    m_texts.push_back(std::move(text));
}

Error Error::Library(int code) { return Error(Kind::Library, code, LibraryErrorText(code)); }

Error Error::LastLibraryError() { return Library(ImgGetLastError()); }

Error Error::OutOfMemory() { return Error(Kind::OutOfMemory, 0, "Out of memory."); }

Error Error::Message(std::string text) { return Error(Kind::Message, 0, std::move(text)); }

Error& Error::Then(std::string text) {
    m_texts.push_back(std::move(text));
    return *this;
}

Error& Error::Append(const Error& later) {
    if (!later) return *this;
    // With no error held yet, the later one is taken whole, kind and code included. Otherwise the
    // first error's kind and code stay and only the texts are added.
    if (!*this) {
        *this = later;
        return *this;
    }
    m_texts.insert(m_texts.end(), later.m_texts.begin(), later.m_texts.end());
    return *this;
}

void ReportError(const std::string& caption, const Error& error) {
    for (const std::string& text : error.texts())
        platform::ShowMessageBox(caption, text, platform::MessageButtons::Ok);
}

}  // namespace core
