#pragma once

// The one cancellation failure of the cloud layer: a stop token was
// requested, or a caller's cancel query said so, while work was under way
// (a request, a wait between attempts, a transfer). Callers tell it apart
// from real failures and never show it as a problem.

#include "core/KelvastError.h"

namespace kelvast {

class CancelledError : public ErrorBase<CancelledError> {
public:
    /// "Der Vorgang wurde abgebrochen."
    QString message() const override;
    bool operator==(const CancelledError&) const { return true; }
};

} // namespace kelvast
