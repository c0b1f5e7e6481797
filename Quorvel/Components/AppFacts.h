#pragma once

// Facts about the application that pages lay out by: the main window's
// sizes.

namespace quorvel::AppFacts {

inline constexpr int mainWindowWidth = 1180;
inline constexpr int mainWindowHeight = 800;
inline constexpr int mainWindowMinimumWidth = 960;
inline constexpr int mainWindowMinimumHeight = 640;

} // namespace quorvel::AppFacts
