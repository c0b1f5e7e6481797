#pragma once
// Neutral placeholder until the commands offered to the desktop are built: updating their parameters only counts.

namespace quorvel {

class KelvastShortcuts {
public:
    /// Brings the parameters of the offered commands up to date (once per launch).
    static void updateAppShortcutParameters() { ++counter(); }
    /// How often the parameters were brought up to date in this process.
    static int parameterUpdates() { return counter(); }

private:
    static int& counter()
    {
        static int updates = 0;
        return updates;
    }
};

} // namespace quorvel
