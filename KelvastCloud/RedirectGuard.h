#pragma once

// What a redirect may carry on. A sign-in (Authorization, Cookie,
// Proxy-Authorization) goes only to the origin the request started with:
// the same scheme, host and port. A hop anywhere else, be it another host,
// another port, or the same host without TLS, loses those fields; every
// other field goes on.
//
// Host names are compared as written, so names that differ only in letter
// case count as different hosts.

#include "KelvastCloud/HTTPClient.h"

#include <QString>

#include <optional>

namespace kelvast {

struct RedirectGuard {
    /// Where an address leads: scheme (lower case), host as written (an
    /// IPv6 address in brackets) and port (the scheme's default when the
    /// address gives none).
    struct Origin {
        QString scheme;
        QString host;
        int port = 0;

        bool operator==(const Origin&) const = default;
    };

    /// The origin of an absolute address; absent when it does not parse.
    static std::optional<Origin> originOf(const QString& url);

    /// The request to send for a redirect hop: `proposed` (the next hop as
    /// the transport built it) unchanged when it has the origin of
    /// `original`, the request the transfer started with; otherwise
    /// `proposed` without the fields that carry a sign-in. An address that
    /// does not parse counts as another origin.
    static HTTPRequest redirected(const HTTPRequest& original, HTTPRequest proposed);

    /// Whether the headers hold a field that carries a sign-in.
    static bool carriesSignIn(const HTTPHeaders& headers);
    /// Whether a sign-in may be sent to `url`: https, or a loopback host
    /// ("localhost", 127.x.x.x, ::1), which the tests' local servers use.
    static bool maySendSignIn(const QString& url);
};

} // namespace kelvast
