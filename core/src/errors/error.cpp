/*
 * Builds errors as lists of failures, each a code with the values its message needs; the wording
 * is left to FailureText. The factories start from Plain, which sets only the code, and then fill
 * in a library code, a range or a name where the message has one.
 */
#include "core/errors/error.h"

#include "imaging_library.h"

#include <utility>

namespace core {
namespace {

Error::Failure Plain(Error::Code code) {
    Error::Failure failure;
    failure.code = code;
    return failure;
}

}  // namespace

Error::Error(Failure failure) { m_failures.push_back(std::move(failure)); }

Error Error::Library(int code) {
    Failure failure = Plain(Code::Library);
    failure.libraryCode = code;
    return Error(std::move(failure));
}

// The code is read at the moment of this call, so ask for it straight after the library call that
// failed.
Error Error::LastLibraryError() { return Library(ImgGetLastError()); }

Error Error::OutOfMemory() { return Error(Plain(Code::OutOfMemory)); }

Error Error::CouldNotReadImage() { return Error(Plain(Code::CouldNotReadImage)); }

Error Error::LockFailed() { return Error(Plain(Code::LockFailed)); }

Error Error::IntegerOutOfRange(unsigned low, unsigned high) {
    Failure failure = Plain(Code::IntegerOutOfRange);
    failure.low = low;
    failure.high = high;
    return Error(std::move(failure));
}

Error Error::NotANumber() { return Error(Plain(Code::NotANumber)); }

Error Error::DropRefused() { return Error(Plain(Code::DropRefused)); }

Error Error::NoViewer(std::string extension) {
    Failure failure = Plain(Code::NoViewer);
    failure.name = std::move(extension);
    return Error(std::move(failure));
}

Error Error::TipsFileTrouble() { return Error(Plain(Code::TipsFileTrouble)); }

Error Error::NoDisplay() { return Error(Plain(Code::NoDisplay)); }

Error Error::WindowModuleNotLoaded(std::string reason) {
    Failure failure = Plain(Code::WindowModuleNotLoaded);
    failure.name = std::move(reason);
    return Error(std::move(failure));
}

Error Error::LimitNotMet(std::string limit, unsigned quality) {
    Failure failure = Plain(Code::LimitNotMet);
    failure.name = std::move(limit);
    // Here high carries a quality, not the end of a range. FailureText takes 0 to mean that the
    // message should name no quality.
    failure.high = quality;
    return Error(std::move(failure));
}

Error& Error::Append(const Error& later) {
    // Later failures go behind those already held, which keeps the messages in order.
    m_failures.insert(m_failures.end(), later.m_failures.begin(), later.m_failures.end());
    return *this;
}

}  // namespace core
