#include "core/PosixError.h"

#include "platform/Posix.h"

namespace kelvast {

PosixError::PosixError(int code) : m_code(posix::normalisedErrno(code)) {}

QString PosixError::message() const
{
    return posix::germanText(m_code);
}

namespace posix {

void throwError(int code)
{
    throw PosixError(code);
}

} // namespace posix

} // namespace kelvast
