#pragma once

// Remote paths are texts relative to a target's root, separated by "/".
// Every target splits them here before anything is touched, and checks the
// names it is about to create against the naming rules all targets share.

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::CloudPath {

/// The pieces of `path` between its "/"s, empty pieces dropped (leading,
/// trailing and doubled slashes vanish); an empty list for an empty path or
/// one of slashes only. Throws `CloudServiceError::unsafePath` with the whole
/// path exactly as given when a piece is "." or "..".
QStringList segments(const QString& path);

/// The message for the first segment, in order, that breaks a rule every
/// target shares, or nothing. Per segment, in this order: empty ("Ein
/// leerer Name ist in <place> nicht erlaubt."), containing "/" or "\"
/// ("„<name>“ enthält einen Schrägstrich, das erlaubt <place> nicht."),
/// 256 or more UTF-8 bytes ("„<name>“ ist für <place> zu lang.").
std::optional<QString> basicProblem(const QStringList& segments, const QString& place);

} // namespace kelvast::CloudPath

namespace kelvast::CloudNetworkPolicy {

/// Whether transfers may run now: the network path is neither expensive
/// (metered) nor constrained, or transfers over such paths are allowed.
inline bool mayTransfer(bool isExpensive, bool isConstrained, bool allowExpensive)
{
    return (!isExpensive && !isConstrained) || allowExpensive;
}

} // namespace kelvast::CloudNetworkPolicy
