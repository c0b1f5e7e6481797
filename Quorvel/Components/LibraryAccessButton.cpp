/*
 * Draws a button with a refusal label under it and keeps no copy of the refusal itself. A click
 * runs request(), which asks through `m_source` and calls `m_onGranted` only on a grant; the
 * answer is not used to fill the label. The label's text comes from problem(), read at
 * construction and again at each change notice, so a new refusal appears only once the source
 * reports the change.
 */
#include "Quorvel/Components/LibraryAccessButton.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_libraryaccessbutton {

constexpr double problemSize = 12;
const QString grantTitle = QStringLiteral("Zugriff erlauben …");

} // namespace detail_libraryaccessbutton

LibraryAccessButton::LibraryAccessButton(Source source, bool quiet, std::function<void()> onGranted, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_quiet(quiet), m_onGranted(std::move(onGranted))
{
    setObjectName(QStringLiteral("libraryAccessButton"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    const QString title = detail_libraryaccessbutton::grantTitle;
    if (quiet)
        m_button = new LinkButton(title, false, this);
    else
        m_button = new PrimaryButton(title, this);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    m_problemLabel = makeLabel(QString(), Font::text(detail_libraryaccessbutton::problemSize), Palette::alert(), this);
    m_problemLabel->setObjectName(QStringLiteral("accessProblem"));
    m_problemLabel->setWordWrap(true);
    m_problemLabel->setAlignment(Qt::AlignHCenter);
    m_problemLabel->hide();
    layout->addWidget(m_problemLabel, 0, Qt::AlignHCenter);
    connect(m_button, &QAbstractButton::clicked, this, &LibraryAccessButton::request);
    if (m_source.connectProblemChanges)
        m_source.connectProblemChanges(this, [this] { showProblem(); });
    showProblem();
}

std::optional<QString> LibraryAccessButton::problem() const
{
    return m_source.problem ? m_source.problem() : std::nullopt;
}

void LibraryAccessButton::showProblem()
{
    const std::optional<QString> shown = problem();
    m_problemLabel->setText(shown.value_or(QString()));
    m_problemLabel->setVisible(shown.has_value());
}

void LibraryAccessButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again: an earlier refusal is gone.
    if (event->spontaneous())
        return;
    // Clears the refusal at its source only; the label follows through the change notice. A show
    // that comes from the window system, such as restoring a minimised window, does not get this
    // far and leaves the refusal standing.
    if (m_source.startFresh)
        m_source.startFresh();
}

void LibraryAccessButton::request()
{
    if (!m_source.request)
        return;
    QPointer<LibraryAccessButton> self(this);
    const bool granted = m_source.request();
    // This widget may be destroyed while the request runs, so `self` is tested before the member
    // `m_onGranted` is read.
    if (granted && self && m_onGranted)
        m_onGranted();
}

} // namespace quorvel
