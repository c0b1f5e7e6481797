#pragma once

// The pages of the onboarding's steps after the welcome page: the maker
// account, the library and export folders, the first card, the iPhone, the
// brand, Claude and the first post. Each reuses the journey's step view as
// its body and adds the footer's primary button; the tasks behind the
// buttons run with the model as context and reach the sheet only while it
// still exists.

#include "Quorvel/Onboarding/OnboardingFrame.h"

#include <memory>

namespace quorvel {

/// The page of `step`; null for the welcome page, which the frame builds.
std::unique_ptr<OnboardingPage> makeOnboardingStepPage(onboarding::Step step);

} // namespace quorvel
