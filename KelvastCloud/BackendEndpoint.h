#pragma once

// The address of the maker's backend as the application's settings give it.

#include <QString>

namespace kelvast {

struct BackendEndpoint {
    /// The base address; a request's address is this text followed directly
    /// by the request path ("/posten/access"), without any repair of slashes.
    QString base;

    bool operator==(const BackendEndpoint&) const = default;
};

} // namespace kelvast
