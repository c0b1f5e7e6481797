#pragma once

#include <QString>

namespace quorvel::MorvaneAccountInput {

/// The ASCII digits 0 to 9 of `text`, in order, at most `limit` of them.
QString digits(const QString& text, int limit);

} // namespace quorvel::MorvaneAccountInput
