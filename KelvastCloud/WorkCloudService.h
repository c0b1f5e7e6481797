#pragma once
// Neutral placeholder until the work cloud is built: no work target, standard routing.

#include <QString>

#include <functional>

namespace kelvast {

class WorkCloudService {
public:
    WorkCloudService() = default;

    std::function<void()> onChange;

    bool hasWorkTarget() const { return false; }
    void forgetAccount(const QString&) {}
};

class CloudTargetsService {
public:
    CloudTargetsService() = default;

    std::function<void()> onChange;

    int connectionCount() const { return 0; }
};

} // namespace kelvast
