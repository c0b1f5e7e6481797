#pragma once

// Facts about the application that pages show or lay out by: the version
// text of this build and the main window's sizes.

#include <QString>

namespace quorvel::AppFacts {

/// The version text of this build ("0.1.0").
QString versionString();

inline constexpr int mainWindowWidth = 1180;
inline constexpr int mainWindowHeight = 800;
inline constexpr int mainWindowMinimumWidth = 960;
inline constexpr int mainWindowMinimumHeight = 640;

} // namespace quorvel::AppFacts
