/*
 * Shows the OneDrive account either as a sign-in card or, once connected, as an account card with
 * folder chips. All content sits in one widget that is replaced whenever the model reports a
 * change, so the card, chip and error pointers are valid only until the next rebuild. Choosing a
 * folder does not rebuild: it moves the selected chip and signals the host.
 */
#include "Quorvel/SetupSteps/OneDriveStep.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/SetupSteps/StepPanel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "library/SetupFlow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

OneDriveStep::OneDriveStep(OneDriveModel* oneDrive, QWidget* parent) : QWidget(parent), m_model(oneDrive)
{
    setObjectName(QStringLiteral("OneDriveStep"));
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(18);
    if (m_model)
        m_model->connectOneDriveChanges(this, [this] { rebuild(); });
    rebuild();
}

// While signed out there are no chips; the folder is kept all the same and appears as chosen when
// a later rebuild makes them. An empty optional goes back to the folder the model names.
void OneDriveStep::setFolder(const std::optional<QString>& folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    if (m_chips)
        m_chips->setSelected(selectedFolder());
    emit folderChanged();
}

QStringList OneDriveStep::folderChoices() const
{
    if (!m_model)
        return {};
    const OneDriveReading drive = m_model->oneDriveReading();
    return kelvast::SetupFlow::oneDriveFolders(drive.defaultFolder, drive.rootFolders);
}

// The choice made here wins over the model's folder: with "Fotos" set here and "Bilder" in the
// model the result is "Fotos", and without a choice it is "Bilder".
QString OneDriveStep::selectedFolder() const
{
    if (m_folder)
        return *m_folder;
    if (!m_model)
        return {};
    return m_model->oneDriveReading().folder();
}

void OneDriveStep::rebuild()
{
    // A rebuild can start inside a click on the old card, when signing in changes the model, so
    // the old content is deleted only after control returns to the event loop. Hidden until then,
    // it takes no room in the layout.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the content being discarded; cleared first, they stay null in a state that
    // does not create them.
    m_card = nullptr;
    m_chips = nullptr;
    m_error = nullptr;
    m_content = new QWidget(this);
    m_stack->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    if (!m_model)
        return;
    const OneDriveReading drive = m_model->oneDriveReading();
    if (drive.connected) {
        const std::optional<QString> email = drive.email;
        // Without a callback this card only displays the account.
        m_card = new ChoiceCard(QStringLiteral("Angemeldet"), email.value_or(QStringLiteral("OneDrive ist verbunden.")),
                                QStringLiteral("checkmark.circle.fill"), true, 96, nullptr, m_content);
        m_card->setMaximumWidth(360);
        column->addWidget(m_card);
        auto* folders = new QWidget(m_content);
        auto* rows = new QVBoxLayout(folders);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        rows->addWidget(
            makeLabel(QStringLiteral("In welchen Ordner?"), Font::text(13, 600), Palette::inkMuted(), folders));
        m_chips = new SuggestionChips(
            folderChoices(), selectedFolder(), [this](const QString& name) { setFolder(name); }, folders);
        rows->addWidget(m_chips);
        column->addWidget(folders);
    } else {
        const bool signingIn = drive.signingIn;
        auto* cards = new StepCards(240, m_content);
        m_card = cards->add(signingIn ? QStringLiteral("Anmeldung läuft …") : QStringLiteral("Mit Microsoft anmelden"),
                            QStringLiteral("Im Browser, danach geht es hier weiter."), QStringLiteral("cloud"), false,
                            [model = m_model] {
                                if (model)
                                    model->signIn();
                            });
        // Disabled while a sign-in runs, so that a second click cannot start another one.
        m_card->setEnabled(!signingIn);
        column->addWidget(cards);
        if (drive.lastError) {
            m_error = makeLabel(*drive.lastError, Font::text(13), Palette::alert(), m_content);
            m_error->setObjectName(QStringLiteral("errorLine"));
            // The error text comes from the model, so characters such as "<" are shown as they are
            // and not read as markup.
            m_error->setTextFormat(Qt::PlainText);
            m_error->setWordWrap(true);
            column->addWidget(m_error);
        }
    }
    // A widget made under a parent that is already visible starts out hidden, so the finished
    // content is shown explicitly.
    m_content->show();
}

} // namespace quorvel
