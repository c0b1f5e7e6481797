#pragma once

// A failed system call as an error the user sees: the errno and its German
// text (the table of `posix::germanText`, platform/Posix.h).

#include "core/KelvastError.h"

#include <QString>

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

/// Throws `PosixError(code)`.
[[noreturn]] void throwError(int code);

} // namespace posix

} // namespace kelvast
