#pragma once

// The German sentence of an error that was caught after crossing a pool
// thread: the project's own error's message, the inner error of one that
// QtConcurrent wrapped as unknown, else the standard exception's text.

#include "core/KelvastError.h"

#include <QString>
#include <QUnhandledException>

#include <exception>

namespace kelvast {

inline QString errorMessage(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const KelvastError*>(&error))
        return known->message();
    if (const auto* unhandled = dynamic_cast<const QUnhandledException*>(&error); unhandled && unhandled->exception()) {
        try {
            std::rethrow_exception(unhandled->exception());
        } catch (const std::exception& inner) {
            return errorMessage(inner);
        } catch (...) {
        }
    }
    return QString::fromUtf8(error.what());
}

} // namespace kelvast
