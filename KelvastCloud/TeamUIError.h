#pragma once

// The team service's errors that a user reads as they are: a German sentence
// for a step that cannot be taken now (no library, no signed-in account).

#include "core/KelvastError.h"

#include <QString>

namespace kelvast {

class TeamUIError : public ErrorBase<TeamUIError> {
public:
    explicit TeamUIError(QString text) : m_text(std::move(text)) {}
    QString message() const override { return m_text; }
    bool operator==(const TeamUIError& other) const { return m_text == other.m_text; }

private:
    QString m_text;
};

} // namespace kelvast
