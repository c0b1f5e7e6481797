/*
 * Builds one page object per onboarding step after the welcome page, and each page answers two
 * questions for the sheet: which widget is its body and what the footer's primary button does now.
 * Typed or proposed values are kept in the sheet, not in the page, because pages are thrown away
 * whenever another one is shown. A change in a body goes into the sheet, which refreshes its frame
 * and asks the page for its action again. Actions that wait for an answer set the sheet busy first
 * and end that state in the continuation.
 */
#include "Quorvel/Onboarding/OnboardingSteps.h"

#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/AutomationService/AutomationServerModel.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/Onboarding/OnboardingView.h"
#include "Quorvel/PublishService/BrandSetupModel.h"
#include "Quorvel/SetupJourney/JourneyRows.h"
#include "Quorvel/SetupJourney/JourneySteps.h"
#include "Quorvel/SetupSteps/ExportFolderStep.h"
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WorkflowStore/WorkflowReadingsModel.h"

#include "Quorvel/PublishService/MakerAccountModel.h"
#include "platform/Clipboard.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_onboardingsteps {

using Step = onboarding::Step;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::Platform;

// Gives the button that just moves on. The callable is a value that can outlive the sheet, so it
// holds a QPointer and does nothing once the sheet is gone.
OnboardingAction plainNext(OnboardingView& sheet)
{
    return {onboarding::plainTitle(), true, [owner = QPointer(&sheet)] {
                if (owner)
                    owner->next();
            }};
}

// Like plainNext(), but goes through advance(), which records `step` as skipped when `done` is
// false. `done` is fixed when the action is made; that stays current because runPrimary() asks for
// a new action at every click.
OnboardingAction plainAdvance(OnboardingView& sheet, Step step, bool done)
{
    return {onboarding::plainTitle(), true, [owner = QPointer(&sheet), step, done] {
                if (owner)
                    owner->advance(step, done);
            }};
}

std::optional<QString> instagramHandle(const BrandProfile& brand)
{
    // A stored but empty handle counts as none. A brand whose handle was emptied is therefore led
    // back to typing one instead of being offered the Instagram connection.
    const std::optional<QString> handle = brand.handle(Platform::instagram);
    if (handle && !handle->isEmpty())
        return handle;
    return std::nullopt;
}

/// The first active brand with an Instagram handle.
std::optional<BrandProfile> brandWithInstagram(const QList<BrandProfile>& active)
{
    for (const BrandProfile& brand : active)
        if (instagramHandle(brand))
            return brand;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Account

class AccountPage : public OnboardingPage {
public:
    AccountPage() : OnboardingPage(Step::account) {}

    QWidget* makeBody(OnboardingView& sheet, QWidget* parent) override
    {
        MakerAccountModel* account = sheet.account();
        if (!account)
            return nullptr;
        QWidget* body = onboarding::bodyColumn(parent);
        const QPointer<OnboardingView> owner(&sheet);
        // The view is made with its confirm action, which needs the view.
        auto made = std::make_shared<QPointer<JourneyAccountStep>>();
        // The confirm action copies the shared pointer, not the QPointer inside it, so the
        // assignment after the constructor still reaches it. Capturing the QPointer directly would
        // freeze it at null, and a refused code could not be cleared from the field.
        auto* view = new JourneyAccountStep(
            *account, sheet.email, sheet.code,
            [owner, made](const QString& code) {
                if (owner)
                    signIn(*owner, code, *made);
            },
            body);
        *made = view;
        view->setObjectName(QStringLiteral("stepView"));
        m_view = view;
        // Every keystroke is stored in the sheet and handed to the view again when the page is
        // rebuilt, so going back and forth keeps the text. The refresh is what enables or disables
        // the primary button while typing.
        QObject::connect(view, &JourneyAccountStep::emailChanged, body, [owner](const QString& email) {
            if (!owner)
                return;
            owner->email = email;
            owner->refresh();
        });
        QObject::connect(view, &JourneyAccountStep::codeChanged, body, [owner](const QString& code) {
            if (!owner)
                return;
            owner->code = code;
            owner->refresh();
        });
        body->layout()->addWidget(view);
        return body;
    }

    // Picks the button from the account's reading, in this order: signed in moves on, a pending
    // address asks for the code, anything else sends one. Only the length of the code counts here,
    // so "12345" leaves "Anmelden" disabled and "123456" enables it. The click reads the sheet's
    // code again instead of a captured copy.
    OnboardingAction primaryAction(OnboardingView& sheet) override
    {
        MakerAccountModel* model = sheet.account();
        if (!model)
            return OnboardingPage::primaryAction(sheet);
        const MakerAccountReading account = model->accountReading();
        const QPointer<OnboardingView> owner(&sheet);
        if (account.signedIn())
            return plainNext(sheet);
        if (account.pendingEmail)
            return {QStringLiteral("Anmelden"), sheet.code.size() == 6, [owner, view = m_view] {
                        if (owner)
                            signIn(*owner, owner->code, view);
                    }};
        return {QStringLiteral("Code schicken"), sheet.email.contains(QLatin1Char('@')) && !account.busy, [owner] {
                    if (owner)
                        sendCode(*owner);
                }};
    }

    /// Asks for a code for the typed address; the account checks it.
    static void sendCode(OnboardingView& sheet)
    {
        MakerAccountModel* account = sheet.account();
        if (!account)
            return;
        sheet.setBusy(true);
        const QPointer<OnboardingView> owner(&sheet);
        // The result is ignored, so the busy state ends whether or not the request went through.
        // Ending it refreshes the frame, and primaryAction() then reads from the account whether a
        // code is pending.
        account->requestCode(sheet.email).then(account->accountObject(), [owner](bool) {
            if (owner)
                owner->setBusy(false);
        });
    }

private:
    /// Signs in with `code`; a refused code is emptied so that it is typed again.
    static void signIn(OnboardingView& sheet, const QString& code, QPointer<JourneyAccountStep> view)
    {
        MakerAccountModel* account = sheet.account();
        if (!account)
            return;
        sheet.setBusy(true);
        const QPointer<OnboardingView> owner(&sheet);
        // A success does not move the sheet on by itself: the account then reads as signed in and
        // the button becomes the plain one. The view may have been replaced while the answer was
        // under way, so it is checked apart from the sheet, whose stored code is emptied in either
        // case.
        account->confirm(code).then(account->accountObject(), [owner, view](bool signedIn) {
            if (!owner)
                return;
            if (!signedIn) {
                owner->code.clear();
                if (view)
                    view->setCode(QString());
            }
            // Comes after the code is emptied, because this refreshes the frame: with an empty
            // code the sign-in button comes back disabled until six characters are typed again.
            owner->setBusy(false);
        });
    }

    QPointer<JourneyAccountStep> m_view;
};

// ---------------------------------------------------------------------------
// Library and export folder

class LibraryPage : public OnboardingPage {
public:
    LibraryPage() : OnboardingPage(Step::library) {}

    QWidget* makeBody(OnboardingView& sheet, QWidget* parent) override
    {
        // The model serves only as a gate here. Without it the page has no body, and showPage()
        // then leaves the space under the title empty.
        SetupModel* model = sheet.model();
        if (!model)
            return nullptr;
        QWidget* body = onboarding::bodyColumn(parent);
        body->layout()->addWidget(new JourneyLine(
            QStringLiteral("Der Ordner mit deinen Fotos, am besten auf deiner SSD. Quorvel liest dort erst nur."),
            body));
        auto* choice = new LibraryChoiceStep(sheet.faces(), body);
        choice->setObjectName(QStringLiteral("stepView"));
        // The sheet proposes; nothing is looked for on the disks here.
        choice->setSearchesWhenShown(false);
        // The proposal is set before the signal is connected, so filling in the widget does not
        // come back as a choice by the user.
        choice->setPending(sheet.library());
        const QPointer<OnboardingView> owner(&sheet);
        QObject::connect(choice, &LibraryChoiceStep::pendingChanged, body, [owner, choice] {
            if (owner)
                owner->setLibrary(choice->pending());
        });
        body->layout()->addWidget(choice);
        return body;
    }

    // Offers to take the folder only when the proposal differs from the one in use. With
    // "/Volumes/A/Fotos" in use and the same path proposed, the button just moves on; with
    // "/Volumes/B/Fotos" proposed it reads "Als Bibliothek nehmen".
    OnboardingAction primaryAction(OnboardingView& sheet) override
    {
        const LibraryReadingsModel* library = sheet.faces().library;
        const std::optional<PendingLibrary>& proposed = sheet.library();
        if (!library || !proposed || library->folder() == proposed->url)
            return plainNext(sheet);
        return {QStringLiteral("Als Bibliothek nehmen"), true, [owner = QPointer(&sheet), folder = proposed->url] {
                    SetupPlacesModel* const places = owner ? owner->faces().places : nullptr;
                    if (!places)
                        return;
                    // The folder has to be chosen before next() runs. While the places report no
                    // library folder, go() sends every target behind this step back to it, so the
                    // reverse order would leave a first choice standing on this page.
                    places->chooseLibrary(folder);
                    owner->next();
                }};
    }
};

class ExportsPage : public OnboardingPage {
public:
    ExportsPage() : OnboardingPage(Step::exports) {}

    QWidget* makeBody(OnboardingView& sheet, QWidget* parent) override
    {
        SetupModel* model = sheet.model();
        if (!model)
            return nullptr;
        QWidget* body = onboarding::bodyColumn(parent);
        body->layout()->addWidget(new JourneyLine(
            QStringLiteral("Quorvel sieht dort Fertiges aus Lightroom, DaVinci oder Edits und liest nur."), body));
        auto* choice = new ExportFolderStep(sheet.faces(), body);
        choice->setObjectName(QStringLiteral("stepView"));
        choice->setPending(sheet.exportFolder());
        const QPointer<OnboardingView> owner(&sheet);
        QObject::connect(choice, &ExportFolderStep::pendingChanged, body, [owner, choice] {
            if (owner)
                owner->setExportFolder(choice->pending());
        });
        body->layout()->addWidget(choice);
        return body;
    }

    // When nothing is proposed, or the proposal is already in use, the button moves on, and `done`
    // tells whether a folder is in use at all. No proposal and no folder in use therefore records
    // the step as skipped, while an unchanged folder in use does not.
    OnboardingAction primaryAction(OnboardingView& sheet) override
    {
        const WorkflowReadingsModel* workflow = sheet.faces().workflow;
        const std::optional<QString>& proposed = sheet.exportFolder();
        const std::optional<QString> inUse = workflow ? workflow->exportFolder() : std::nullopt;
        if (!workflow || !proposed || proposed == inUse)
            return plainAdvance(sheet, Step::exports, inUse.has_value());
        return {QStringLiteral("Export-Ordner nehmen"), true, [owner = QPointer(&sheet), folder = *proposed] {
                    SetupPlacesModel* const places = owner ? owner->faces().places : nullptr;
                    if (!places)
                        return;
                    // The answer is a problem text, or nothing when the folder was taken. The
                    // sheet is checked again after the call. Passing the answer on in both cases
                    // also removes the message of an earlier failed try, and a problem keeps the
                    // page up so that another folder can be chosen.
                    const std::optional<QString> problem = places->useExportFolder(folder);
                    if (!owner)
                        return;
                    owner->setProblem(problem);
                    if (!problem)
                        owner->next();
                }};
    }
};

// ---------------------------------------------------------------------------
// Card and iPhone

class CardPage : public OnboardingPage {
public:
    CardPage() : OnboardingPage(Step::card) {}

    QWidget* makeBody(OnboardingView& sheet, QWidget* parent) override
    {
        if (!sheet.model())
            return nullptr;
        CardSessionModel* cards = sheet.cards();
        auto* view =
            new JourneyCardStep(cards, cards ? cards->setupCard() : nullptr, sheet.journey().facts.cardSecured, parent);
        // The view itself is the body here, without a column around it. stepView() finds it by
        // this name, on the body first and then among its children, so the name has to stay the
        // same on each page.
        view->setObjectName(QStringLiteral("stepView"));
        return view;
    }

    // With the card already secured, or no card to secure, the button moves on; the second case
    // records the step as skipped. Otherwise the click ends the onboarding and opens the card's
    // own sheet afterwards.
    OnboardingAction primaryAction(OnboardingView& sheet) override
    {
        CardSessionModel* cards = sheet.model() ? sheet.cards() : nullptr;
        const bool secured = sheet.journey().facts.cardSecured;
        CardSession* session = cards ? cards->setupCard() : nullptr;
        if (secured || !session)
            return plainAdvance(sheet, Step::card, secured);
        return {QStringLiteral("Karte sichern …"), true,
                [owner = QPointer(&sheet), card = CardSessionPointer(session)] {
                    if (!owner)
                        return;
                    // Taken out of the sheet before finish(), because the follow-up runs after the
                    // sheet has closed and must not reach through it for the model.
                    const CardSessionModelPointer cards(owner->cards());
                    owner->finish();
                    // finish() accepts the dialog, which can end its life, so the pointer is read
                    // once more before the next call on the sheet.
                    if (!owner)
                        return;
                    // A card taken out meanwhile opens nothing.
                    owner->afterSheetCloses([cards, card] {
                        if (cards && card)
                            cards->showCardSheet(card);
                    });
                }};
    }
};

class PhonePage : public OnboardingPage {
public:
    PhonePage() : OnboardingPage(Step::phone) {}

    QWidget* makeBody(OnboardingView& sheet, QWidget* parent) override
    {
        if (!sheet.model())
            return nullptr;
        auto* view = new JourneyPhoneStep(sheet.pairing(), parent);
        view->setObjectName(QStringLiteral("stepView"));
        return view;
    }

    OnboardingAction primaryAction(OnboardingView& sheet) override
    {
        const bool paired = sheet.journey().facts.phonePaired;
        // Once the code was copied the button moves on even though no phone is paired yet.
        // advance() then gets false and records the step as skipped, so copying alone does not
        // count as done.
        if (paired || m_copied)
            return plainAdvance(sheet, Step::phone, paired);
        return {QStringLiteral("Code kopieren"), true, [this, owner = QPointer(&sheet)] {
                    if (!owner || !owner->model() || !owner->pairing())
                        return;
                    const auto key = owner->pairing()->workbenchKey();
                    // Neither read nor stored: the button stays.
                    if (!key)
                        return;
                    kelvast::platform::Clipboard::copyConcealed(key->display());
                    // Must be set before the refresh, which asks primaryAction() again; in the
                    // other order the button would keep offering to copy.
                    m_copied = true;
                    owner->refresh();
                }};
    }

private:
    // Lives as long as this page object. Leaving the step and coming back makes a new page, which
    // offers the copy again while no phone is paired.
    bool m_copied = false;
};

// ---------------------------------------------------------------------------
// Brand

class BrandPage : public OnboardingPage {
public:
    BrandPage() : OnboardingPage(Step::brand) {}

    QWidget* makeBody(OnboardingView& sheet, QWidget* parent) override
    {
        BrandSetupModel* brands = sheet.brandSetup();
        if (!brands)
            return nullptr;
        auto* view = new JourneyBrandStep(brands, sheet.brandName, sheet.brandHandle,
                                          shownBrand(brands->activeBrands()), parent);
        view->setObjectName(QStringLiteral("stepView"));
        const QPointer<OnboardingView> owner(&sheet);
        QObject::connect(view, &JourneyBrandStep::nameChanged, view, [owner](const QString& name) {
            if (!owner)
                return;
            owner->brandName = name;
            owner->refresh();
        });
        QObject::connect(view, &JourneyBrandStep::handleChanged, view, [owner](const QString& handle) {
            if (!owner)
                return;
            owner->brandHandle = handle;
            owner->refresh();
        });
        // A change of the brands can alter both halves of the page: the brand shown in the body
        // and the case primaryAction() picks. The body is updated first, then the footer.
        brands->connectBrandChanges(view, [owner, view, guarded = BrandSetupPointer(brands)] {
            if (!guarded)
                return;
            view->setBrand(shownBrand(guarded->activeBrands()));
            if (owner)
                owner->refresh();
        });
        // The Instagram state touches only the button: whether a connection exists and whether
        // connecting is under way. The body needs no new brand for that.
        brands->connectInstagramChanges(view, [owner] {
            if (owner)
                owner->refresh();
        });
        return view;
    }

    // Leads through up to three clicks: create the brand, save its handle, connect it to
    // Instagram. A brand with a handle wins over the order of the list: with A lacking a handle
    // and B having one, the button deals with B. When no active brand has a handle, the typed one
    // goes to the first active brand.
    OnboardingAction primaryAction(OnboardingView& sheet) override
    {
        BrandSetupModel* brands = sheet.brandSetup();
        if (!brands)
            return OnboardingPage::primaryAction(sheet);
        const QList<BrandProfile> active = brands->activeBrands();
        const QPointer<OnboardingView> owner(&sheet);
        // The normalized form decides whether the button is enabled and is also the value that
        // gets saved, so input that normalizes to nothing cannot be submitted.
        const QString handle = kelvast::tasks::BrandAccount::normalized(sheet.brandHandle);
        if (const std::optional<BrandProfile> brand = brandWithInstagram(active)) {
            const std::optional<kelvast::publish::PublishAccess> access = brands->access();
            // Connecting is offered only when the access is known, allows it, and holds no
            // connection for this brand. In every other case, including an access not yet read,
            // the button moves on, and isDone() decides whether the step is recorded as skipped.
            if (access && !access->connection(brand->id) && access->canConnect)
                return {QStringLiteral("Mit Instagram verbinden …"), !brands->instagramBusy().has_value(),
                        [owner, brand = *brand] {
                            if (owner && owner->brandSetup())
                                owner->brandSetup()->connectInstagram(brand);
                        }};
            return plainAdvance(sheet, Step::brand, isDone(sheet));
        }
        if (!active.isEmpty())
            return {QStringLiteral("Handle sichern"), !handle.isEmpty(), [owner, id = active.first().id, handle] {
                        if (owner)
                            saveHandle(*owner, id, handle);
                    }};
        // Trimmed before the check, so a name made of spaces counts as empty and leaves the button
        // disabled.
        const QString name = sheet.brandName.trimmed();
        return {QStringLiteral("Marke anlegen"), !name.isEmpty() && !handle.isEmpty(), [owner, name, handle] {
                    if (owner)
                        createBrand(*owner, name, handle);
                }};
    }

    /// The brand the body shows: the first active one with an Instagram
    /// handle, else the first active one.
    static std::optional<BrandProfile> shownBrand(const QList<BrandProfile>& active)
    {
        // The same preference as in primaryAction(), so that the body shows the brand the button
        // acts on. Two brands without handles give the first one in both places.
        if (std::optional<BrandProfile> brand = brandWithInstagram(active))
            return brand;
        if (!active.isEmpty())
            return active.first();
        return std::nullopt;
    }

    static void saveHandle(OnboardingView& sheet, const QUuid& id, const QString& handle)
    {
        BrandSetupModel* brands = sheet.brandSetup();
        if (!brands)
            return;
        sheet.setBusy(true);
        const QPointer<OnboardingView> owner(&sheet);
        const BrandSetupPointer guarded(brands);
        brands->setInstagramHandle(id, handle).then(brands->brandSetupObject(), [owner, guarded](bool written) {
            if (!written) {
                if (owner) {
                    owner->setProblem(QStringLiteral("Der Handle ließ sich nicht sichern."));
                    owner->setBusy(false);
                }
                return;
            }
            // A message left by an earlier failed try goes away as soon as the handle is written,
            // before the access is read again.
            if (owner)
                owner->setProblem(std::nullopt);
            if (!guarded)
                return;
            // The sheet stays busy until the access has been read again. Ending it earlier would
            // let the button be clicked while it is still chosen from the old access.
            guarded->refreshAccess().then(guarded.object(), [owner] {
                if (owner)
                    owner->setBusy(false);
            });
        });
    }

    static void createBrand(OnboardingView& sheet, const QString& name, const QString& handle)
    {
        BrandSetupModel* brands = sheet.brandSetup();
        if (!brands)
            return;
        sheet.setBusy(true);
        const QPointer<OnboardingView> owner(&sheet);
        const BrandSetupPointer guarded(brands);
        brands->createBrand(name).then(
            brands->brandSetupObject(), [owner, guarded, handle](std::optional<BrandProfile> made) {
                if (!owner || !guarded)
                    return;
                // Without a brand there is nothing to attach the handle to, so the chain stops
                // here with the model's own message, or a general one if it has none. The typed
                // name and handle stay in the sheet for another try.
                if (!made) {
                    owner->setProblem(
                        guarded->brandMessage().value_or(QStringLiteral("Die Marke ließ sich nicht anlegen.")));
                    owner->setBusy(false);
                    return;
                }
                // saveHandle() sets the busy state again itself, but returns early when there is
                // no brand model. Ending it first keeps that early return from leaving the sheet
                // busy.
                owner->setBusy(false);
                saveHandle(*owner, made->id, handle);
            });
    }
};

// ---------------------------------------------------------------------------
// Claude and the first post

class ClaudePage : public OnboardingPage {
public:
    ClaudePage() : OnboardingPage(Step::claude) {}

    QWidget* makeBody(OnboardingView& sheet, QWidget* parent) override
    {
        AutomationServerModel* server = sheet.automationServer();
        if (!server)
            return nullptr;
        auto* view = new JourneyClaudeStep(server, parent);
        view->setObjectName(QStringLiteral("stepView"));
        const QPointer<OnboardingView> owner(&sheet);
        server->connectAutomationServerChanges(view, [owner] {
            if (owner)
                owner->refresh();
        });
        return view;
    }

    // The click switches the server on and stays on the page. The change signal connected in
    // makeBody() refreshes the frame, and once the server runs this method returns the plain
    // button.
    OnboardingAction primaryAction(OnboardingView& sheet) override
    {
        AutomationServerModel* server = sheet.automationServer();
        if (!server || server->automationServer().running)
            return plainNext(sheet);
        return {QStringLiteral("Claude verbinden"), true, [owner = QPointer(&sheet)] {
                    if (!owner || !owner->automationServer())
                        return;
                    // Stored at once, whether or not the server then starts.
                    owner->automationServer()->switchServer(true);
                }};
    }
};

class PostPlanPage : public OnboardingPage {
public:
    PostPlanPage() : OnboardingPage(Step::postPlan) {}

    QWidget* makeBody(OnboardingView& sheet, QWidget* parent) override
    {
        AutomationServerModel* server = sheet.automationServer();
        if (!server)
            return nullptr;
        auto* view = new JourneyPostPlanStep(sheet.journey().facts.claudeOn, parent);
        view->setObjectName(QStringLiteral("stepView"));
        const QPointer<OnboardingView> owner(&sheet);
        // Only the body depends on the server here; the button is the same in both states, so the
        // frame is not refreshed.
        server->connectAutomationServerChanges(view, [view, owner] {
            if (owner)
                view->setClaudeOn(owner->journey().facts.claudeOn);
        });
        return view;
    }

    OnboardingAction primaryAction(OnboardingView& sheet) override
    {
        return {QStringLiteral("Zum Postplan"), true, [owner = QPointer(&sheet)] {
                    if (!owner)
                        return;
                    // A guarded copy of the model's faces, made while the sheet still exists. The
                    // follow-up below uses it after the sheet has closed and stops if the model is
                    // gone by then.
                    const SetupPointer model(owner->faces());
                    owner->finish();
                    if (!owner)
                        return;
                    owner->startTeamFollowUp();
                    owner->afterSheetCloses([model] {
                        if (!model)
                            return;
                        model->activateApplication();
                        if (SelectionRequestModel* selection = model.selection())
                            selection->setRequestedSelection(SidebarSelection::postPlan());
                    });
                }};
    }
};

} // namespace detail_onboardingsteps

// Every call makes a new page, so whatever a page keeps itself starts from its defaults. Values
// that must survive a change of page belong in OnboardingView.
std::unique_ptr<OnboardingPage> makeOnboardingStepPage(onboarding::Step step)
{
    using namespace detail_onboardingsteps;
    using Kind = onboarding::Step;
    switch (step) {
    case Kind::welcome:
        return nullptr;
    case Kind::account:
        return std::make_unique<AccountPage>();
    case Kind::library:
        return std::make_unique<LibraryPage>();
    case Kind::exports:
        return std::make_unique<ExportsPage>();
    case Kind::card:
        return std::make_unique<CardPage>();
    case Kind::phone:
        return std::make_unique<PhonePage>();
    case Kind::brand:
        return std::make_unique<BrandPage>();
    case Kind::claude:
        return std::make_unique<ClaudePage>();
    case Kind::postPlan:
        return std::make_unique<PostPlanPage>();
    }
    // Reached only by a value outside the enumerators above; the caller gets null, as for the
    // welcome page.
    return nullptr;
}

} // namespace quorvel
