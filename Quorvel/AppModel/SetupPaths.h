#pragma once

// The path spelling the setup's choices and places compare and build with.

#include <QString>

namespace quorvel::SetupPaths {

/// The path without the slashes at its end; "/" stays "/".
QString withoutTrailingSlash(QString path);

} // namespace quorvel::SetupPaths
