#include "Quorvel/AccessRequests/AccessRequests.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/FolderAccess/GrantPrompt.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "glance/CardName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_accessrequests {

constexpr double textSize = 13;
const QString grantTitle = QStringLiteral("Zugriff erlauben …");
const QString cardTitle = QStringLiteral("Karte erlauben …");

} // namespace detail_accessrequests

// ---- AccessRequests ------------------------------------------------------

AccessRequests::AccessRequests(const LibraryPagesFaces& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("accessRequests"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(leadingInset, 0, 0, 0);
    outer->setSpacing(0);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(maximumWidth);
    m_rows = new QVBoxLayout(m_column);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(rowSpacing);
    // The column grows up to its maximum width; what is left stays empty
    // on the trailing side.
    outer->addWidget(m_column, 1);
    outer->addStretch(0);
    m_problemLabel = makeLabel(QString(), Font::text(detail_accessrequests::textSize), Palette::alert(), m_column);
    m_problemLabel->setObjectName(QStringLiteral("accessProblem"));
    m_problemLabel->setWordWrap(true);
    m_problemLabel->hide();
    m_rows->addWidget(m_problemLabel);
    // The rows follow the volume reports, the library and the grants made
    // here; the refusal follows the prompt. Nothing else rebuilds the list.
    if (m_model) {
        const AccessRequestCommands access = m_model.access();
        if (access.connectMonitorChanges)
            access.connectMonitorChanges(this, [this] { rebuild(); });
        if (access.connectLibraryUpdates)
            access.connectLibraryUpdates(this, [this] { rebuild(); });
        GrantPrompt& listPrompt = *access.prompt;
        connect(&listPrompt, &GrantPrompt::answersChanged, this, &AccessRequests::rebuild);
        connect(&listPrompt, &GrantPrompt::problemChanged, this, &AccessRequests::showProblem);
    }
    rebuild();
}

GrantPrompt* AccessRequests::prompt() const
{
    return m_model.access().prompt;
}

std::optional<QString> AccessRequests::problem() const
{
    const GrantPrompt* shown = prompt();
    return shown ? shown->problem() : std::nullopt;
}

QString AccessRequests::folderText(kelvast::FirstStartPlan::Step step)
{
    using Step = kelvast::FirstStartPlan::Step;
    switch (step) {
    case Step::data:
        return QStringLiteral("Deine bisherigen Daten liegen noch am alten Ort.");
    case Step::settings:
        return QStringLiteral("Deine bisherigen Einstellungen liegen noch am alten Ort.");
    case Step::library:
        return QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen.");
    case Step::backup:
        return QStringLiteral("Quorvel darf das Backup noch nicht lesen.");
    case Step::exports:
        return QStringLiteral("Quorvel darf den Export-Ordner noch nicht lesen.");
    }
    return {};
}

QString AccessRequests::cardPhrase(const QString& name)
{
    if (kelvast::CardName::isGeneric(name)) {
        if (name.isEmpty())
            return QStringLiteral("die Karte");
        return QStringLiteral("die SD-Karte „") + name + QStringLiteral("“");
    }
    return QStringLiteral("die Karte ") + kelvast::CardName::quoted(name);
}

QString AccessRequests::cardText(const QString& name)
{
    return QStringLiteral("Quorvel darf ") + cardPhrase(name) + QStringLiteral(" noch nicht lesen.");
}

QStringList AccessRequests::rowTexts() const
{
    QStringList texts;
    for (QWidget* row : m_shown) {
        if (auto* label = row->findChild<QLabel*>(QStringLiteral("accessRowText")))
            texts.append(label->text());
    }
    return texts;
}

QWidget* AccessRequests::makeRow(const QString& text, const QString& buttonTitle, std::function<void()> action)
{
    using namespace detail_accessrequests;
    auto* row = new QWidget(m_column);
    row->setObjectName(QStringLiteral("accessRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(partSpacing);
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("accessRowIcon"));
    icon->setPixmap(Symbols::icon(QStringLiteral("lock"), Palette::ink(), int(textSize)).pixmap(int(textSize)));
    auto* label = makeLabel(text, Font::text(textSize), Palette::ink(), row);
    label->setObjectName(QStringLiteral("accessRowText"));
    auto* button = new LinkButton(buttonTitle, false, row);
    button->setObjectName(QStringLiteral("accessRowButton"));
    button->setFont(Font::text(textSize));
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    // The symbol sits beside the text with the label's own small gap; the
    // button follows the text, the rest of the line stays empty.
    auto* textPart = new QHBoxLayout;
    textPart->setSpacing(4);
    textPart->addWidget(icon, 0, Qt::AlignVCenter);
    textPart->addWidget(label, 0, Qt::AlignVCenter);
    layout->addLayout(textPart);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

void AccessRequests::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window came back from the desktop, or the list shows itself again
    // for new rows: it never left the page, its state stays.
    if (event->spontaneous() || m_showingRows)
        return;
    if (GrantPrompt* shown = prompt())
        shown->startFresh();
}

void AccessRequests::rebuild()
{
    using namespace detail_accessrequests;
    ++m_rebuilds;
    // The old rows go later: a click of one of their buttons may be running.
    for (QWidget* row : std::as_const(m_shown)) {
        row->hide();
        m_rows->removeWidget(row);
        row->deleteLater();
    }
    m_shown.clear();

    if (m_model) {
        const auto add = [this](QWidget* row) {
            m_rows->insertWidget(int(m_shown.size()), row);
            row->show();
            m_shown.append(row);
        };
        const AccessRequestCommands access = m_model.access();
        // Only a confined run has folder rows (the places answer empty otherwise).
        for (const AccessPlace& place : unreadableFolderPlaces())
            add(makeRow(folderText(place.step), grantTitle, [access, place] { access.requestFolder(place); }));
        const QList<MountedVolume> locked = access.lockedVolumes ? access.lockedVolumes() : QList<MountedVolume>{};
        for (const MountedVolume& volume : locked)
            add(makeRow(cardText(volume.name), cardTitle,
                        [access, volume] { access.requestCard(volume.url, volume.uuid, volume.name); }));
    }
    showProblem();
    m_showingRows = true;
    setVisible(!m_shown.isEmpty());
    m_showingRows = false;
}

void AccessRequests::showProblem()
{
    const std::optional<QString> shown = problem();
    m_problemLabel->setText(shown.value_or(QString()));
    m_problemLabel->setVisible(shown.has_value() && !m_shown.isEmpty());
}

} // namespace quorvel
