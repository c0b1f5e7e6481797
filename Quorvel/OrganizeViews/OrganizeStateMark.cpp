/*
 * Holds a symbol and a spinner in one 16-wide frame and shows one of the two for the current
 * state. setState sets the stored state, the visibility, the symbol's colour and the accessible
 * name together, and the constructor ends in it too. An empty result of symbolName is the sign
 * that the spinner takes over.
 */
#include "Quorvel/OrganizeViews/OrganizeStateMark.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"

#include <QHBoxLayout>

namespace quorvel {

OrganizeStateMark::OrganizeStateMark(const std::optional<State>& state, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(16);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The circle is a starting value; setState below replaces or hides it.
    m_symbol = new SymbolGlyph(QStringLiteral("circle"), 13, Palette::inkFaint(), QSize(16, 16), this);
    m_spinner = new ActivitySpinner(12, this);
    layout->addWidget(m_symbol, 0, Qt::AlignCenter);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_state = state;
    setState(state);
}

QString OrganizeStateMark::symbolName(const std::optional<State>& state)
{
    if (!state)
        return QStringLiteral("circle");
    switch (state->kind) {
    case State::Kind::running:
        return {};
    case State::Kind::waiting:
        return QStringLiteral("circle");
    case State::Kind::done:
        return QStringLiteral("checkmark.circle.fill");
    case State::Kind::skipped:
        return QStringLiteral("minus.circle");
    }
    // Reached when the kind is none of the four values above; such a state looks like a waiting
    // one.
    return QStringLiteral("circle");
}

QColor OrganizeStateMark::symbolColour(const std::optional<State>& state)
{
    return state && state->kind == State::Kind::done ? Palette::ok() : Palette::inkFaint();
}

void OrganizeStateMark::setState(const std::optional<State>& state)
{
    m_state = state;
    const QString name = symbolName(state);
    m_spinner->setVisible(name.isEmpty());
    m_symbol->setVisible(!name.isEmpty());
    if (!name.isEmpty())
        m_symbol->set(name, symbolColour(state));
    // No state and waiting share the empty circle, so the spoken name is what tells them apart.
    if (!state)
        setAccessibleName(QStringLiteral("Offen"));
    else if (state->kind == State::Kind::running)
        setAccessibleName(QStringLiteral("Läuft"));
    else if (state->kind == State::Kind::done)
        setAccessibleName(QStringLiteral("Erledigt"));
    else if (state->kind == State::Kind::skipped)
        setAccessibleName(QStringLiteral("Übersprungen"));
    else
        setAccessibleName(QStringLiteral("Wartet"));
}

bool OrganizeStateMark::isSpinning() const
{
    // isHidden reads the widget's own flag, so the answer also holds before the window is shown,
    // when isVisible would be false.
    return !m_spinner->isHidden();
}

QSize OrganizeStateMark::sizeHint() const
{
    return QSize(16, 16);
}

} // namespace quorvel
