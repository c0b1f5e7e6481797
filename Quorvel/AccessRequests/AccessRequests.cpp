#include "Quorvel/AccessRequests/AccessRequests.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Symbols.h"
#include "Quorvel/Brand/Text.h"
#include "glance/CardName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_accessrequests {

constexpr double textSize = 13;
constexpr double problemSize = 12;
const QString grantTitle = QStringLiteral("Zugriff erlauben …");
const QString cardTitle = QStringLiteral("Karte erlauben …");

} // namespace detail_accessrequests

GrantFollowUp GrantFollowUp::of(AppModel* model)
{
    QPointer<AppModel> weak(model);
    GrantFollowUp followUp;
    followUp.refreshLibrary = [weak] {
        if (weak)
            weak->library().refresh();
    };
    followUp.startCompare = [weak] {
        if (weak)
            weak->protection().startCompare();
    };
    followUp.rescanVolumes = [weak] {
        if (weak)
            weak->monitor().rescan();
    };
    return followUp;
}

void GrantFollowUp::run() const
{
    if (refreshLibrary)
        refreshLibrary();
    if (startCompare)
        startCompare();
    if (rescanVolumes)
        rescanVolumes();
}

// ---- AccessRequests ------------------------------------------------------

AccessRequests::AccessRequests(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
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
    if (model) {
        connect(model, &AppModel::monitorChanged, this, &AccessRequests::rebuild);
        connect(model, &AppModel::libraryUpdated, this, &AccessRequests::rebuild);
        connect(model, &AppModel::stateChanged, this, &AccessRequests::rebuild);
    }
    rebuild();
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

QString AccessRequests::cardMessage()
{
    return QStringLiteral("Erlaub Quorvel die Karte. Quorvel liest sie nur, geschrieben wird dort nie.");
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
    if (!m_problem && m_answers == 0)
        return;
    m_problem.reset();
    m_answers = 0;
    rebuild();
}

void AccessRequests::rebuild()
{
    using namespace detail_accessrequests;
    // The old rows go later: a click of one of their buttons may be running.
    for (QWidget* row : std::as_const(m_shown)) {
        row->hide();
        m_rows->removeWidget(row);
        row->deleteLater();
    }
    m_shown.clear();

    if (m_model) {
        // Only a confined run has folder rows (the places answer empty otherwise).
        for (const AccessPlace& place : AppBoot::unreadableFolderPlaces()) {
            QWidget* row = makeRow(folderText(place.step), grantTitle, [this, place] { requestFolder(place); });
            m_rows->addWidget(row);
            row->show();
            m_shown.append(row);
        }
        for (const MountedVolume& volume : m_model->lockedVolumes()) {
            QWidget* row = makeRow(cardText(volume.name), cardTitle, [this, volume] { requestCard(volume); });
            m_rows->addWidget(row);
            row->show();
            m_shown.append(row);
        }
    }
    const bool asks = !m_shown.isEmpty();
    if (m_problem && asks) {
        auto* label = makeLabel(*m_problem, Font::text(textSize), Palette::alert(), m_column);
        label->setObjectName(QStringLiteral("accessProblem"));
        label->setWordWrap(true);
        m_rows->addWidget(label);
        label->show();
        m_shown.append(label);
    }
    m_showingRows = true;
    setVisible(asks);
    m_showingRows = false;
}

void AccessRequests::requestFolder(const AccessPlace& place)
{
    QPointer<AccessRequests> self(this);
    const auto answer = access().requestGrant(place.url, place.explanation(), place.readsOnly(), std::nullopt, true);
    if (self)
        handle(answer);
}

void AccessRequests::requestCard(const MountedVolume& volume)
{
    QPointer<AccessRequests> self(this);
    const auto answer =
        access().requestGrant(volume.url, cardMessage(), true, FolderAccess::cardGrantKey(volume.uuid, volume.name), true);
    if (self)
        handle(answer);
}

void AccessRequests::handle(const FolderAccess::Answer& answer)
{
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted: {
        m_problem.reset();
        m_answers += 1;
        const GrantFollowUp followUp = m_followUp ? *m_followUp : GrantFollowUp::of(m_model);
        followUp.run();
        rebuild();
        break;
    }
    case FolderAccess::Answer::Kind::refused:
        m_problem = answer.message;
        rebuild();
        break;
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
}

// ---- LibraryAccessButton ---------------------------------------------------

LibraryAccessButton::LibraryAccessButton(AppModel* model, bool quiet, std::function<void()> onGranted,
                                         QWidget* parent)
    : QWidget(parent), m_model(model), m_quiet(quiet), m_onGranted(std::move(onGranted))
{
    setObjectName(QStringLiteral("libraryAccessButton"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    const QString title = detail_accessrequests::grantTitle;
    if (quiet)
        m_button = new LinkButton(title, false, this);
    else
        m_button = new PrimaryButton(title, this);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    m_problemLabel = makeLabel(QString(), Font::text(detail_accessrequests::problemSize), Palette::alert(), this);
    m_problemLabel->setObjectName(QStringLiteral("accessProblem"));
    m_problemLabel->setWordWrap(true);
    m_problemLabel->setAlignment(Qt::AlignHCenter);
    m_problemLabel->hide();
    layout->addWidget(m_problemLabel, 0, Qt::AlignHCenter);
    connect(m_button, &QAbstractButton::clicked, this, &LibraryAccessButton::request);
}

void LibraryAccessButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || !m_problem)
        return;
    m_problem.reset();
    m_problemLabel->hide();
}

void LibraryAccessButton::request()
{
    std::optional<AccessPlace> library;
    for (const AccessPlace& place : AppBoot::storedFolderPlaces()) {
        if (place.step == kelvast::FirstStartPlan::Step::library) {
            library = place;
            break;
        }
    }
    if (!library)
        return;
    QPointer<LibraryAccessButton> self(this);
    const FolderAccess::Answer answer =
        access().requestGrant(library->url, library->explanation(), false, std::nullopt, true);
    if (!self)
        return;
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted: {
        m_problem.reset();
        m_problemLabel->hide();
        const GrantFollowUp followUp = m_followUp ? *m_followUp : GrantFollowUp::of(m_model);
        followUp.run();
        if (m_onGranted)
            m_onGranted();
        break;
    }
    case FolderAccess::Answer::Kind::refused:
        m_problem = answer.message;
        m_problemLabel->setText(answer.message);
        m_problemLabel->show();
        break;
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
}

} // namespace quorvel
