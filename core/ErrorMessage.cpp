#include "core/ErrorMessage.h"

#include "core/KelvastError.h"

#include <QUnhandledException>

namespace kelvast {

QString errorMessage(const std::exception_ptr& error)
{
    const QString general = QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden.");
    if (!error)
        return general;
    try {
        std::rethrow_exception(error);
    } catch (const KelvastError& known) {
        return known.message();
    } catch (const QUnhandledException& wrapped) {
        // A foreign exception thrown inside QtConcurrent::run arrives wrapped.
        if (wrapped.exception())
            return errorMessage(wrapped.exception());
    } catch (...) {
    }
    return general;
}

QString errorMessage(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const KelvastError*>(&error))
        return known->message();
    if (const auto* wrapped = dynamic_cast<const QUnhandledException*>(&error))
        return errorMessage(wrapped->exception());
    return errorMessage(std::exception_ptr());
}

} // namespace kelvast
