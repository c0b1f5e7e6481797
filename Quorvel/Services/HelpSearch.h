#pragma once
// Neutral placeholder until the help menu's search is built: it is installed at launch and finds nothing.

namespace quorvel {

class HelpSearch {
public:
    /// The one instance, made on first use.
    static HelpSearch& shared()
    {
        static HelpSearch instance;
        return instance;
    }
    /// Becomes the application's search of its menu items and help topics.
    void install() { m_installed = true; }
    bool isInstalled() const { return m_installed; }

private:
    HelpSearch() = default;
    bool m_installed = false;
};

} // namespace quorvel
