#pragma once
// Neutral placeholder until the maker account is built: never signed in, restoring finds no session.

namespace kelvast {

class MorvaneAccountModel {
public:
    MorvaneAccountModel() = default;
    bool isSignedIn() const { return false; }
    /// Restores a stored session; there is none to restore.
    void restore() {}
};

} // namespace kelvast
