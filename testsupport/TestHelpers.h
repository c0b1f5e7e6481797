#pragma once

// Small helpers that tests of every module share.

#include <QByteArray>
#include <QString>

#include <functional>

namespace kelvast::testing {

/// Runs the event loop until `done` answers true or `ms` passed; answers
/// whether it became true.
bool waitFor(const std::function<bool()>& done, int ms = 5000);

/// Writes a file with its missing folders, executable for everyone when
/// asked; answers whether it was written.
bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false);

} // namespace kelvast::testing
