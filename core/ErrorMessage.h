#pragma once

// The German sentence of any thrown error, for the places that hand a
// failure's text on (a message line, a saved error, a notice), also after
// it crossed a pool thread: an error of ours says its message, everything
// else one general sentence.

#include <QString>

#include <exception>

namespace kelvast {

/// A KelvastError's message (also when QtConcurrent wrapped it in a
/// QUnhandledException), else the general sentence "Der Vorgang konnte nicht
/// abgeschlossen werden.", never the English text of a foreign exception.
/// A null pointer gives the general sentence too.
QString errorMessage(const std::exception_ptr& error);
/// The same for an error caught by reference.
QString errorMessage(const std::exception& error);

} // namespace kelvast
