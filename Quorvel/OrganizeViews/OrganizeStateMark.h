#pragma once

// The state of one organize run part as a small mark in a 16 px wide frame:
// an empty circle while it waits (or has no state), a spinner while it
// works, a green filled check once done and a struck circle when it was
// passed over.

#include "library/OrganizeRun.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class ActivitySpinner;
class SymbolGlyph;

class OrganizeStateMark : public QWidget {
    Q_OBJECT
public:
    using State = kelvast::OrganizeRun::State;

    explicit OrganizeStateMark(const std::optional<State>& state, QWidget* parent = nullptr);

    const std::optional<State>& state() const { return m_state; }
    void setState(const std::optional<State>& state);

    /// The symbol drawn for a state; empty while it works (the spinner shows).
    static QString symbolName(const std::optional<State>& state);
    /// Green when done, the symbol grey otherwise.
    static QColor symbolColour(const std::optional<State>& state);
    /// Whether the spinner shows.
    bool isSpinning() const;

    QSize sizeHint() const override;

private:
    std::optional<State> m_state;
    SymbolGlyph* m_symbol = nullptr;
    ActivitySpinner* m_spinner = nullptr;
};

} // namespace quorvel
