#pragma once

// A failed system call as the user sees it: the errno it carries and the
// German text of that code. The file layer (files/Posix.h) throws it for
// every system call that fails, and so does every module that writes or
// reads the program's own files. The codes of our own that the file calls
// answer besides the system's (`posix::kNotRegularFile`, …) are the
// platform's (platform/ErrorCodes.h).

#include "core/KelvastError.h"
#include "platform/ErrorCodes.h"

#include <QString>

#include <cerrno>

namespace kelvast {

/// A failed system call. `code()` is the errno; an errno that the system
/// does not name becomes EIO. `message()` is the German text of the code.
class PosixError : public ErrorBase<PosixError> {
public:
    explicit PosixError(int code);
    int code() const { return m_code; }
    QString message() const override;
    bool operator==(const PosixError& other) const { return m_code == other.m_code; }

private:
    int m_code;
};

namespace posix {

/// The errno a `PosixError` carries: the code itself when the system names
/// it, EIO (5) for 0 and for numbers without a name.
int normalisedErrno(int code);

/// German text of an errno code for the user; codes outside our table read
/// "Fehler <n>".
QString germanText(int code);

/// Throws `PosixError(code)`.
[[noreturn]] void throwError(int code);

} // namespace posix
} // namespace kelvast
