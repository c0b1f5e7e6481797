#pragma once

// The version of the application for display: what the program's start
// set as the application's version (the project version of the build), read
// afresh on every call; "0" when none is set.

#include <QString>

namespace quorvel {

QString appVersionString();

} // namespace quorvel
