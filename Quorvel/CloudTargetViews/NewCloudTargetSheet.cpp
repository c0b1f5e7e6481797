/*
 * Walks the user through choosing a place, a side and a folder, then saves the result as one new
 * target. The answers live in members, and the stepper and its page are views of them: makeContent
 * builds the page for a step, refresh fills it from the members, and m_trail mirrors which steps
 * are answered. The place comes either from chooseFolder, which returns with it, or from signIn,
 * whose callback comes later and may find the sheet hidden or destroyed. Until finish saves,
 * m_pendingID names credentials that forgetUnsaved has to drop.
 */
#include "Quorvel/CloudTargetViews/NewCloudTargetSheet.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/FolderDestination.h"
#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/Components/FolderPanel.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"
#include "core/KelvastError.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QUuid>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::CloudProvider;
using kelvast::Realm;
using kelvast::StepTrail;

namespace detail_newcloudtargetsheet {

/// The content of the step shown now; the sheet updates its parts in place,
/// so a field keeps its cursor while the answers change.
struct Body : QWidget {
    using QWidget::QWidget;
    // Id of the step, or none on the summary page; refresh builds the summary card only when this
    // is empty.
    std::optional<QString> step;
    QVBoxLayout* column = nullptr;
    // Guarded pointers: those of parts that the current step doesn't have stay null, so readers
    // have to test them first.
    QPointer<QLabel> explanation;
    QPointer<QAbstractButton> placeButton;
    QPointer<QLabel> placeLabel;
    QList<QPointer<ChoiceCard>> realmCards;
    QPointer<QLineEdit> folderField;
    QPointer<SummaryCard> summary;
};

// Step ids. makeContent picks its widgets by comparing against them and answer addresses the trail
// with them, so trail and pages must use the same two values.
const QString ort = QStringLiteral("ort");
const QString seite = QStringLiteral("seite");

StepTrail newTargetTrail()
{
    return StepTrail({{ort, QStringLiteral("Ort"), QStringLiteral("Wo liegt das Ziel?"), false},
                      {seite, QStringLiteral("Seite"), QStringLiteral("Was kommt dorthin?"), false}},
                     QStringLiteral("Fertig"));
}

QString realmDetail(Realm realm)
{
    return QStringLiteral("Was „Was wohin“ nach ") + kelvast::title(realm) + QStringLiteral(" gibt");
}

} // namespace detail_newcloudtargetsheet

using detail_newcloudtargetsheet::Body;

NewCloudTargetSheet::Environment NewCloudTargetSheet::Environment::standard()
{
    Environment environment;
    // rememberGrant stays unset in this environment, so chooseFolder hands the grant to the places
    // model instead.
    environment.chooseFolder = [](const FolderAccess::Panel& panel) {
        return FolderPanel::choose(FolderPanel::Request{panel.startFolder, panel.message, panel.prompt}, true);
    };
    environment.homeFolder = [] { return FolderAccess::realHome(); };
    return environment;
}

QString NewCloudTargetSheet::displayName(CloudProvider provider)
{
    return kelvast::cloudprovider::title(provider);
}

// The text is set into the sentence "nur Zugriff auf …." of placeExplanation, so it has to be a
// phrase that fits there, without a full stop.
QString NewCloudTargetSheet::scope(CloudProvider provider)
{
    switch (provider) {
    case CloudProvider::googleDrive:
        return QStringLiteral("Ordner und Dateien, die es selbst anlegt");
    case CloudProvider::dropbox:
        return QStringLiteral("seinen App-Ordner");
    case CloudProvider::box:
        return QStringLiteral("deine Dateien bei Box");
    case CloudProvider::oneDrive:
    case CloudProvider::folder:
        break;
    }
    return QString();
}

QString NewCloudTargetSheet::placeExplanation(CloudProvider provider, bool iCloud)
{
    // The sign-in runs in the desktop's default browser, and no part of this
    // desktop uploads an iCloud Drive folder: whatever keeps it in sync does.
    if (provider != CloudProvider::folder)
        return QStringLiteral("Du meldest dich in deinem Browser bei ") + displayName(provider)
            + QStringLiteral(" an. Quorvel bekommt nur Zugriff auf ") + scope(provider) + QStringLiteral(".");
    // The flag matters only for folder targets, since sign-in providers have returned above.
    if (iCloud)
        return QStringLiteral("Wähl den Ordner in iCloud Drive. Das Programm, das ihn abgleicht, lädt ihn hoch; "
                              "Quorvel prüft jede Kopie vor Ort.");
    return QStringLiteral("Ein Ordner, den ein Programm hochlädt (Google Drive für Desktop, Dropbox, Synology Drive) "
                          "oder ein NAS im Netz. Quorvel prüft jede Kopie vor Ort.");
}

// With home "/home/u" and iCloud false this tries "/home/u/Library/CloudStorage" and returns
// "/home/u" when that is not a directory.
QString NewCloudTargetSheet::panelStart(const QString& home, bool iCloud)
{
    const QString start = QDir(home).filePath(iCloud ? QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs")
                                                     : QStringLiteral("Library/CloudStorage"));
    // Those folders exist only where a sync program made them.
    return QFileInfo(start).isDir() ? start : home;
}

QString NewCloudTargetSheet::folderSummary(const QString& folder)
{
    // Cleans a copy for display; m_folder keeps the text as it was typed.
    return kelvast::CloudTarget::cleanFolder(folder).value_or(QStringLiteral("oberste Ebene"));
}

// Without a setup surface m_targets stays null. The sheet can still be shown then, but signIn and
// finish return without doing anything.
NewCloudTargetSheet::NewCloudTargetSheet(CloudProvider provider, bool iCloud, const SetupFaces& faces, QWidget* parent,
                                         Environment environment)
    : QWidget(parent), m_provider(provider), m_iCloud(iCloud), m_model(faces),
      m_targets(faces.setup ? faces.cloudTargets : nullptr), m_environment(std::move(environment)),
      m_trail(detail_newcloudtargetsheet::newTargetTrail())
{
    setObjectName(QStringLiteral("NewCloudTargetSheet"));
    // The side is answered from the start: only the place has to be chosen
    // before the summary; the folder starts as OneDrive's.
    if (faces.setup && faces.oneDrive)
        m_folder = faces.oneDrive->oneDriveReading().defaultFolder;
    // Has to come before the stepper is built, because the stepper receives m_trail in its
    // constructor.
    m_trail.answer(detail_newcloudtargetsheet::seite, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stepper may call makeContent, and through it refresh, from inside this constructor call,
    // while m_stepper is still null.
    m_stepper = new StepperSheet(
        QStringLiteral("Weiteres Ziel"), m_trail, QStringLiteral("Als Ziel nehmen"), QStringLiteral("Passt das so?"),
        sheetWidth, sheetHeight, [this](const std::optional<StepTrail::Step>& step) { return makeContent(step); },
        this);
    m_stepper->setCanCancel(true);
    layout->addWidget(m_stepper);
    // Steps taken inside the stepper come back here, so a later answer builds on the current trail
    // and not on a stale copy.
    connect(m_stepper, &StepperSheet::trailChanged, this, [this](const StepTrail& trail) { m_trail = trail; });
    connect(m_stepper, &StepperSheet::finishRequested, this, &NewCloudTargetSheet::finish);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &NewCloudTargetSheet::dismissRequested);
    // Whether a sign-in runs is read from the model, so its changes have to trigger refresh to
    // update the busy state and the button.
    if (m_targets)
        m_targets->connectTargetChanges(this, [this] { refresh(); });
    // The first body was filled before m_stepper was set, so the busy state can only reach the
    // stepper now.
    refresh();
}

NewCloudTargetSheet::~NewCloudTargetSheet()
{
    // Covers a sheet destroyed without a closing hide event. After such an event the id is already
    // gone and this does nothing.
    forgetUnsaved();
}

// The dialog is returned unshown and belongs to `parent`; with a null parent the caller has to
// delete it. The sheet is a child of the dialog and goes with it.
QDialog* NewCloudTargetSheet::inDialog(CloudProvider provider, bool iCloud, const SetupFaces& faces, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("NewCloudTargetDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Weiteres Ziel"));
    Palette::fillWithPaper(dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sheet = new NewCloudTargetSheet(provider, iCloud, faces, dialog);
    layout->addWidget(sheet);
    // The signal comes after saving as well as after cancelling, so the dialog ends as accepted in
    // both cases; isSaved tells them apart.
    connect(sheet, &NewCloudTargetSheet::dismissRequested, dialog, &QDialog::accept);
    return dialog;
}

void NewCloudTargetSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A sheet that is shown again may take sign-in results again.
    m_gone = false;
}

void NewCloudTargetSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The sheet goes away (a minimised window is not that).
    if (!event->spontaneous()) {
        // forgetUnsaved can only drop credentials that have already arrived. A sign-in still
        // running has no pending id yet, so this flag tells its callback to forget them on
        // arrival.
        m_gone = true;
        forgetUnsaved();
    }
}

void NewCloudTargetSheet::forgetUnsaved()
{
    // Once saved, the credentials belong to the target and must survive the sheet.
    if (m_saved || !m_pendingID)
        return;
    // The id is cleared before the model is called, so a nested or later call finds nothing left
    // to forget.
    const QString id = *std::exchange(m_pendingID, std::nullopt);
    m_account.reset();
    if (m_targets)
        m_targets->forgetPending(id);
}

void NewCloudTargetSheet::answer(const QString& step, bool answered)
{
    // Works on a copy so that the change passes through setTrail, which also brings the stepper up
    // to date.
    StepTrail trail = m_trail;
    trail.answer(step, answered);
    setTrail(trail);
}

void NewCloudTargetSheet::setTrail(const StepTrail& trail)
{
    m_trail = trail;
    // When the stepper already holds this trail nothing is written back, which keeps the two
    // copies from setting each other in turns.
    if (!(m_stepper->trail() == m_trail))
        m_stepper->setTrail(m_trail);
}

void NewCloudTargetSheet::setProblem(const std::optional<QString>& problem)
{
    m_problem = problem;
    m_stepper->setProblem(problem);
}

void NewCloudTargetSheet::choosePlace()
{
    if (isSignInTarget())
        signIn();
    else
        chooseFolder();
}

// Asks for a folder, keeps its grant and only then stores it as the place. Each early return
// leaves the previous place as it was.
void NewCloudTargetSheet::chooseFolder()
{
    if (!m_environment.chooseFolder)
        return;
    const QString home = m_environment.homeFolder ? m_environment.homeFolder() : QDir::homePath();
    const FolderAccess::Panel panel{panelStart(home, m_iCloud), QStringLiteral("Wohin soll Quorvel sichern?"),
                                    QStringLiteral("Als Ziel nehmen")};
    // The sheet may be destroyed while the panel is open; self is then null and no member may be
    // touched afterwards.
    QPointer<NewCloudTargetSheet> self(this);
    const std::optional<QString> chosen = m_environment.chooseFolder(panel);
    if (!self || !chosen || chosen->isEmpty())
        return;
    // Normalises the path, so "/a/b/../c/" becomes "/a/c" and grant, name and target all use the
    // same spelling.
    const QString folder = QDir::cleanPath(*chosen);
    if (m_environment.rememberGrant)
        m_environment.rememberGrant(folder);
    else if (SetupPlacesModel* places = m_model.places())
        places->rememberFolderGrant(folder);
    // Path and name are set before the step is answered, because the new trail can make the
    // stepper build the next page, which refresh fills from these members.
    m_rootPath = folder;
    m_placeName = kelvast::FolderDestination::suggestedName(folder);
    answer(detail_newcloudtargetsheet::ort, true);
    refresh();
}

// Starts a sign-in and returns; the outcome is handled in the callback. Credentials from an
// earlier sign-in in this sheet are dropped first, so at most one pending set belongs to it.
void NewCloudTargetSheet::signIn()
{
    // The model's running sign-in blocks a second one, even when it was started elsewhere.
    if (!m_targets || m_targets->signingIn())
        return;
    setProblem(std::nullopt);
    // No target may be saved under credentials that are forgotten now.
    if (m_pendingID) {
        m_targets->forgetPending(*std::exchange(m_pendingID, std::nullopt));
        m_account.reset();
    }
    // Shows the button without the old account before the new sign-in begins.
    refresh();
    QPointer<NewCloudTargetSheet> self(this);
    // Captured separately from self: credentials that arrive after the sheet is destroyed still
    // have to be forgotten, and m_targets can't be reached by then.
    const CloudTargetsPointer targets(m_targets);
    const CloudProvider provider = m_provider;
    m_targets->signIn(provider, [self, targets, provider](CloudTargetsModel::SignInResult result) {
        // A sheet that went away meanwhile saves nothing: the new
        // credentials would stay behind unused.
        if (!self || self->m_gone || self->m_saved) {
            // Only a success leaves something to undo; an error for a closed sheet is dropped
            // silently.
            if (result.value && targets)
                targets->forgetPending(result.value->first);
            return;
        }
        if (result.value) {
            // The id is what finish later saves the target under, so that it matches the stored
            // credentials. As with a folder, all values are in place before the step is answered.
            self->m_pendingID = result.value->first;
            self->m_account = result.value->second;
            self->m_placeName = displayName(provider);
            self->answer(detail_newcloudtargetsheet::ort, true);
            self->refresh();
            return;
        }
        // Rethrowing lets the handlers sort the error by type, and they run from specific to
        // general, so a cancellation is caught before it could be reported as a failure. With
        // neither value nor error nothing is thrown and only refresh runs.
        try {
            if (result.error)
                std::rethrow_exception(result.error);
        } catch (const kelvast::CancelledError&) {
            // The user gave up in the browser: nothing to say.
        } catch (const kelvast::KelvastError& error) {
            self->setProblem(QStringLiteral("Anmeldung nicht möglich: ") + error.message());
        } catch (const std::exception& error) {
            self->setProblem(QStringLiteral("Anmeldung nicht möglich: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            self->setProblem(QStringLiteral("Anmeldung nicht möglich: ")
                             + QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden."));
        }
        self->refresh();
    });
}

void NewCloudTargetSheet::setRealm(Realm realm)
{
    m_realm = realm;
    refresh();
}

void NewCloudTargetSheet::setFolder(const QString& folder)
{
    m_folder = folder;
    // An equal text is not written again, because setText would move the cursor. It doesn't emit
    // textEdited either, so this can't loop back through the field's handler.
    if (m_body && m_body->folderField && m_body->folderField->text() != folder)
        m_body->folderField->setText(folder);
}

void NewCloudTargetSheet::goToStep(int step)
{
    m_stepper->jump(step);
}

// Builds the connection from the answers and saves it. The place is checked here once more, since
// a repeated sign-in drops the account while the step can still count as answered.
void NewCloudTargetSheet::finish()
{
    if (!m_targets)
        return;
    kelvast::CloudConnection connection;
    if (!isSignInTarget()) {
        if (!m_rootPath)
            return;
        // A folder target has no credentials to match, so it gets a fresh id of "cloud-" and a
        // lower-case UUID. Account name and email stay empty, and the root path says where it
        // lies.
        connection = kelvast::CloudConnection(
            QStringLiteral("cloud-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
            CloudProvider::folder, m_realm, QString(), QString(), m_folder, m_rootPath,
            m_placeName.isEmpty() ? std::nullopt : std::optional<QString>(m_placeName));
    } else {
        if (!m_pendingID || !m_account)
            return;
        // Reuses the id from the sign-in and has no root path, the reverse of a folder target.
        connection = kelvast::CloudConnection(*m_pendingID, m_provider, m_realm, m_account->displayName,
                                              m_account->email.value_or(QString()), m_folder, std::nullopt,
                                              displayName(m_provider));
    }
    // Must be set before dismissRequested: closing hides the sheet, and hideEvent would otherwise
    // forget the credentials of the target just saved.
    m_saved = true;
    m_targets->saveTarget(connection);
    m_targets->checkTargets();
    emit dismissRequested();
}

// ---- the steps -------------------------------------------------------------------

QWidget* NewCloudTargetSheet::makeContent(const std::optional<StepTrail::Step>& step)
{
    auto* body = new Body;
    // Set before refresh is called below, so that refresh fills this body and not the previous
    // one.
    m_body = body;
    body->step = step ? std::optional<QString>(step->id) : std::nullopt;
    body->column = new QVBoxLayout(body);
    body->column->setContentsMargins(0, 0, 0, 0);

    // An empty step equals neither id, so the summary page passes both branches and keeps an empty
    // column until refresh adds the card.
    if (body->step == detail_newcloudtargetsheet::ort) {
        body->column->setSpacing(16);
        body->explanation =
            makeLabel(placeExplanation(m_provider, m_iCloud), Font::text(14), Palette::inkMuted(), body);
        body->explanation->setWordWrap(true);
        body->column->addWidget(body->explanation);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // Created without text; refresh chooses the title, which depends on whether a place is
        // known.
        auto* button = new SecondaryButton(QString(), body);
        button->setObjectName(QStringLiteral("choosePlace"));
        body->placeButton = button;
        connect(button, &QAbstractButton::clicked, this, &NewCloudTargetSheet::choosePlace);
        row->addWidget(button, 0, Qt::AlignVCenter);
        body->placeLabel = makeLabel(QString(), Font::text(14, Font::Weight::medium), Palette::ink(), body);
        row->addWidget(body->placeLabel, 0, Qt::AlignVCenter);
        row->addStretch();
        body->column->addLayout(row);
    } else if (body->step == detail_newcloudtargetsheet::seite) {
        body->column->setSpacing(18);
        auto* cards = new QWidget(body);
        auto* grid = new ChoiceGrid(200, cards);
        for (const Realm realm : kelvast::realm::allCases()) {
            auto* card = new ChoiceCard(kelvast::title(realm), detail_newcloudtargetsheet::realmDetail(realm),
                                        kelvast::symbol(realm), realm == m_realm, 96, nullptr, cards);
            // refresh reads the realm back from this name to mark the selected card, so both
            // places must build it the same way.
            card->setObjectName(QStringLiteral("realm:") + kelvast::toString(realm));
            connect(card, &QAbstractButton::clicked, this, [this, realm] { setRealm(realm); });
            grid->addWidget(card);
            body->realmCards << card;
        }
        body->column->addWidget(cards);
        auto* folder = new QVBoxLayout;
        folder->setSpacing(8);
        folder->addWidget(makeLabel(QStringLiteral("In welchen Ordner?"), Font::text(13, Font::Weight::semibold),
                                    Palette::inkMuted(), body));
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new SymbolGlyph(QStringLiteral("folder.badge.plus"), 15, Palette::ink(), QSize(20, 20), body), 0,
                       Qt::AlignVCenter);
        // Starts from m_folder, so returning to this step shows what was typed before.
        auto* field = new QLineEdit(m_folder, body);
        field->setObjectName(QStringLiteral("folderField"));
        field->setPlaceholderText(QStringLiteral("z. B. Morvane/Kelvast"));
        field->setMaximumWidth(320);
        field->setFont(Font::text(13));
        // textEdited reports only the user's typing. The field already shows the text, so no
        // refresh is needed.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { m_folder = text; });
        body->folderField = field;
        row->addWidget(field, 1);
        row->addStretch();
        folder->addLayout(row);
        body->column->addLayout(folder);
    }
    // The summary is made by `refresh`, which also fills the other steps.
    refresh();
    return body;
}

// Brings the stepper and the current page in line with the members. It can run at any time and
// repeatedly, and parts that the page lacks are skipped.
void NewCloudTargetSheet::refresh()
{
    const bool signingIn = m_targets && m_targets->signingIn().has_value();
    // Also called while the step sheet makes its first body.
    if (m_stepper)
        m_stepper->setBusy(signingIn);
    if (!m_body)
        return;
    Body& body = *m_body;
    if (body.placeButton) {
        QString title;
        QString chosen;
        if (isSignInTarget()) {
            title = m_account ? QStringLiteral("Anderes Konto …")
                              : QStringLiteral("Bei ") + displayName(m_provider) + QStringLiteral(" anmelden …");
            // Prefers the email; an account without one, or with an empty one, is shown by its
            // display name.
            if (m_account)
                chosen = m_account->email && !m_account->email->isEmpty() ? *m_account->email : m_account->displayName;
            body.placeButton->setEnabled(!signingIn);
        } else {
            title = m_rootPath ? QStringLiteral("Anderer Ordner …") : QStringLiteral("Ordner wählen …");
            // Without a suggested name the last part of the path serves, such as "backup" for
            // "/mnt/nas/backup".
            if (m_rootPath)
                chosen = m_placeName.isEmpty() ? QFileInfo(*m_rootPath).fileName() : m_placeName;
        }
        body.placeButton->setText(title);
        // The new title may need another width, so the layout has to ask for the size again.
        body.placeButton->updateGeometry();
        body.placeLabel->setText(chosen);
        body.placeLabel->setHidden(chosen.isEmpty());
    }
    for (const QPointer<ChoiceCard>& card : std::as_const(body.realmCards))
        if (card)
            card->setSelected(card->objectName() == QStringLiteral("realm:") + kelvast::toString(m_realm));
    if (!body.step) {
        // The summary: made afresh, since a sign-in may end while it shows.
        delete body.summary;
        QString title = m_placeName;
        // "iCloud Drive" stands in only for a folder target; a sign-in target falls back to its
        // provider's name.
        if (title.isEmpty())
            title = m_iCloud && !isSignInTarget() ? QStringLiteral("iCloud Drive") : displayName(m_provider);
        // Second line of the card: the account's email, else the folder path, else none.
        std::optional<QString> line;
        if (m_account && m_account->email && !m_account->email->isEmpty())
            line = *m_account->email;
        else if (m_rootPath)
            line = *m_rootPath;
        // The last value of a row is the step its change control leads to, counted from zero, so 1
        // is "Seite". The third row states a fixed rule and leads nowhere.
        const QList<SummaryCard::Row> rows{
            {QStringLiteral("Seite"), kelvast::title(m_realm), 1},
            {QStringLiteral("Ordner"), folderSummary(m_folder), 1},
            {QStringLiteral("Quorvel"), QStringLiteral("legt nur Fehlendes an, löscht und überschreibt nie"),
             std::nullopt},
        };
        QPointer<NewCloudTargetSheet> self(this);
        body.summary = new SummaryCard(
            title, line, kelvast::cloudprovider::symbol(m_provider), rows,
            [self](int step) {
                if (self)
                    self->goToStep(step);
            },
            std::nullopt, &body);
        body.summary->setObjectName(QStringLiteral("summaryCard"));
        body.column->addWidget(body.summary);
    }
}

QAbstractButton* NewCloudTargetSheet::placeButton() const
{
    return m_body ? m_body->placeButton.data() : nullptr;
}

QLabel* NewCloudTargetSheet::placeLabel() const
{
    return m_body ? m_body->placeLabel.data() : nullptr;
}

QLabel* NewCloudTargetSheet::explanationLabel() const
{
    return m_body ? m_body->explanation.data() : nullptr;
}

QList<ChoiceCard*> NewCloudTargetSheet::realmCards() const
{
    // Cards that no longer exist are left out, and on other steps the list is empty.
    QList<ChoiceCard*> cards;
    if (m_body)
        for (const QPointer<ChoiceCard>& card : std::as_const(m_body->realmCards))
            if (card)
                cards << card.data();
    return cards;
}

QLineEdit* NewCloudTargetSheet::folderField() const
{
    return m_body ? m_body->folderField.data() : nullptr;
}

SummaryCard* NewCloudTargetSheet::summary() const
{
    return m_body ? m_body->summary.data() : nullptr;
}

} // namespace quorvel
