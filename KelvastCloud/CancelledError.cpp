#include "KelvastCloud/CancelledError.h"

namespace kelvast {

QString CancelledError::message() const
{
    return QStringLiteral("Der Vorgang wurde abgebrochen.");
}

} // namespace kelvast
