#pragma once

// The reply check of the Box, Dropbox and Google Drive clients: an answer of
// status 200 to 299 is read as the expected record `T` (through
// `T::fromJson`); a body that is no JSON, lacks a required member or holds
// one of the wrong type is `invalidResponse`. Any other status is the
// `requestFailed` that CloudHTTP::failure makes of the provider's error body.

#include "KelvastCloud/CloudHTTP.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/HTTPClient.h"
#include "core/Json.h"
#include "core/KelvastError.h"

#include <QByteArray>

namespace kelvast {

template <typename T> T decodeReply(const QByteArray& data, const HTTPResponse& response)
{
    if (response.status < 200 || response.status > 299)
        throw CloudHTTP::failure(data, response);
    const Json json = Json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (json.is_discarded())
        throw CloudServiceError::invalidResponse();
    try {
        return T::fromJson(json);
    } catch (const DecodingError&) {
        throw CloudServiceError::invalidResponse();
    } catch (const Json::exception&) {
        throw CloudServiceError::invalidResponse();
    }
}

template <typename T> T decodeReply(const HTTPReply& reply)
{
    return decodeReply<T>(reply.body, reply.response);
}

} // namespace kelvast
