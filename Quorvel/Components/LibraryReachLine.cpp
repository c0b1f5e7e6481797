/*
 * Shows a text about the library with a button below it while access is missing, and the refusal
 * of the last attempt under that. Two separate paths update it: change notices lead to
 * showAccess(), which touches only the button, while a click goes through request() to
 * setProblem(), which puts the refusal into `m_problem` and the label together. A grant by itself
 * therefore does not hide the button; that waits for the notice.
 */
#include "Quorvel/Components/LibraryReachLine.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

LibraryReachLine::LibraryReachLine(Source source, const QString& text, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_text(text)
{
    setObjectName(QStringLiteral("libraryReachLine"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    m_textLabel = makeLabel(text, Font::text(textSize), Palette::inkMuted(), this);
    m_textLabel->setObjectName(QStringLiteral("reachText"));
    m_textLabel->setWordWrap(true);
    // The texts take the line's width and wrap in it (an aligned label
    // keeps its own width and is cut off below).
    layout->addWidget(m_textLabel);
    auto* button = new LinkButton(QStringLiteral("Zugriff erlauben …"), false, this);
    button->setObjectName(QStringLiteral("reachButton"));
    button->setFont(Font::text(textSize, Font::Weight::semibold));
    m_button = button;
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    m_problemLabel = makeLabel(QString(), Font::text(textSize), Palette::alert(), this);
    m_problemLabel->setObjectName(QStringLiteral("reachProblem"));
    m_problemLabel->setWordWrap(true);
    m_problemLabel->hide();
    layout->addWidget(m_problemLabel);
    connect(m_button, &QAbstractButton::clicked, this, &LibraryReachLine::request);
    if (m_source.connectNeedsAccessChanges)
        m_source.connectNeedsAccessChanges(this, [this] { showAccess(); });
    showAccess();
}

void LibraryReachLine::showAccess()
{
    // A source without `needsAccess` counts as needing no access, so the button stays hidden.
    m_button->setVisible(m_source.needsAccess && m_source.needsAccess());
}

void LibraryReachLine::setProblem(const std::optional<QString>& problem)
{
    m_problem = problem;
    m_problemLabel->setText(problem.value_or(QString()));
    m_problemLabel->setVisible(problem.has_value());
}

void LibraryReachLine::request()
{
    if (!m_source.grantMissingAccess)
        return;
    // The panel runs its own event loop: the line may be gone when it closes.
    QPointer<LibraryReachLine> self(this);
    // Runs a copy because `m_source` dies with the line: destroying a std::function while its
    // target runs would take away the target's captured state in the middle of the call.
    const std::function<std::optional<QString>()> grant = m_source.grantMissingAccess;
    const std::optional<QString> refusal = grant();
    if (self)
        setProblem(refusal);
}

} // namespace quorvel
