#include "core/KelvastError.h"

namespace kelvast {

const char* KelvastError::what() const noexcept
{
    if (m_what.empty())
        m_what = message().toStdString();
    return m_what.c_str();
}

QString DecodingError::message() const
{
    return QStringLiteral("Die Daten konnten nicht gelesen werden, da sie nicht das richtige Format haben.");
}

} // namespace kelvast
