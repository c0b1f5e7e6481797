#pragma once

// Whether the onboarding was finished, kept in the user defaults as
// "onboardingDone". The onboarding marks it, the main window's sheets and
// the setup journey read it, all here.

namespace quorvel {

class OnboardingRecord {
public:
    /// "onboardingDone" holds true; false when absent or not a truth value.
    static bool done();
    /// Anything at all is stored under "onboardingDone".
    static bool stored();
    /// Stores true.
    static void setDone();
};

} // namespace quorvel
