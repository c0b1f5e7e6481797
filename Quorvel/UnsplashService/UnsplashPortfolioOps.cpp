// The portfolio operations of the Unsplash service: marking photos and
// taking them out, measuring their pixel sizes, the checklist of each photo
// with its confirmed questions and texts, the preparation of verified copies
// for a submission in a folder of the user's choice, and the submitted
// state. Every operation runs on the GUI thread and ends in one German
// sentence in `portfolioMessage` where it has an outcome to tell.
//
// Pixel sizes are read on the pool, one after the other; each verified copy
// runs on the pool at user-initiated priority while the coroutine waits, one
// file at a time. Nothing is ever copied over an existing file: the copier
// commits without replacing, into the first free name.

#include "Quorvel/UnsplashService/UnsplashService.h"

#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"

#include "core/GermanFormat.h"
#include "core/KelvastError.h"
#include "core/PosixError.h"
#include "core/RunDetached.h"
#include "files/PixelSizeReader.h"
#include "files/VerifiedCopier.h"
#include "files/VolumeCheck.h"
#include "library/MediaClassifier.h"
#include "library/TripCatalog.h"
#include "platform/Defaults.h"
#include "platform/FileReveal.h"
#include "unsplash/UnsplashAttribution.h"
#include "unsplash/UnsplashConfig.h"
#include "unsplash/UnsplashOwnPhotos.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <utility>

namespace quorvel {

namespace detail_unsplashportfolioops {

using kelvast::RelativePath;

// Built on the first call, so no other static's initialisation order matters. It is returned by
// reference because setStandardFolderChooser assigns through it. Until that happens it is an empty
// function, which copyFlow tests for before asking.
UnsplashService::FolderChooser& unsplashStandardChooser()
{
    static UnsplashService::FolderChooser chooser;
    return chooser;
}

// Runs on a pool thread, so it works on its own copy of the path and touches no service state. An
// empty result makes measureFlow store no size.
std::optional<kelvast::PixelSize> unsplashReadPixels(QString file)
{
    return kelvast::PixelSizeReader::read(file);
}

/// One verified copy without an expected fingerprint; the failure's German
/// description, none on success.
std::optional<QString> unsplashCopyOne(const QString& from, const QString& to, const kelvast::ChosenFolder& folder)
{
    // Exceptions become text here, on the pool thread, so copyFlow receives a plain optional and
    // one failing file cannot end the whole batch. KelvastError is tried first to get its own
    // message.
    try {
        kelvast::VerifiedCopier::copy(from, to, folder);
        return std::nullopt;
    } catch (const kelvast::KelvastError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
}

/// The copy as a pool task at user-initiated priority.
QFuture<std::optional<QString>> unsplashCopyTask(QString from, QString to, kelvast::ChosenFolder folder)
{
    // The lambda captures copies, since the task may still be running after the coroutine and the
    // service are gone. It ignores the stop argument, so this wrapper does not cut short a copy
    // that has begun.
    return kelvast::runDetached(kelvast::TaskPriority::userInitiated, [from, to, folder](const kelvast::DetachedStop&) {
        return unsplashCopyOne(from, to, folder);
    });
}

QString unsplashQuotedName(const RelativePath& path)
{
    return QStringLiteral("„") + path.name() + QStringLiteral("“");
}

// Read again on every call and not cached here, so the sentence in copyFlow and the page opened
// afterwards both follow the current setting.
QString unsplashWebBase()
{
    return kelvast::unsplash::UnsplashConfig::webBase(kelvast::platform::Defaults::standard());
}

} // namespace detail_unsplashportfolioops

using namespace detail_unsplashportfolioops;
using kelvast::RelativePath;
using kelvast::unsplash::UnsplashChecklist;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioState;
using kelvast::unsplash::UnsplashPreparation;

void UnsplashService::setStandardFolderChooser(FolderChooser chooser)
{
    unsplashStandardChooser() = std::move(chooser);
}

QString UnsplashService::placeOf(const QString& folder)
{
    // As the first start and the settings say it: „Fotos“ auf SSD, or the
    // drive alone when the folder is the drive.
    const LibraryLocation location(folder);
    // The short form needs both conditions: a folder on this computer keeps the long form even if
    // its name equals the drive's.
    if (!location.onThisComputer && location.folderName == location.driveName)
        return location.driveName;
    return QStringLiteral("„") + location.folderName + QStringLiteral("“ auf ") + location.driveName;
}

void UnsplashService::setPortfolioMessage(const std::optional<QString>& message)
{
    assign(m_portfolioMessage, message, &UnsplashService::portfolioMessageChanged);
}

void UnsplashService::setFreshlyOnline(const QList<RelativePath>& paths)
{
    assign(m_freshlyOnline, paths, &UnsplashService::freshlyOnlineChanged);
}

// ---- marking ----------------------------------------------------------------------

void UnsplashService::mark(const QStringList& paths)
{
    QList<RelativePath> valid;
    // Changes go into a copy that is handed over in one piece, so a batch of marks reaches
    // setPortfolio as one change. The other portfolio operations below follow the same pattern.
    UnsplashPortfolio portfolio = m_portfolio;
    // Taken once before the loop, so all photos marked together carry the same time.
    const QDateTime at = now();
    for (const QString& text : paths) {
        const std::optional<RelativePath> path = RelativePath::make(text);
        if (!path)
            continue;
        valid.append(*path);
        portfolio.mark(*path, at);
    }
    // A photo that is on Unsplash already is online at once.
    if (m_snapshot)
        portfolio.apply(m_snapshot->matches);
    // The order matters: savePortfolio takes no argument, so the changed copy has to be put in
    // place before it is called.
    setPortfolio(portfolio);
    savePortfolio();
    measure(valid);
    setPortfolioMessage(paths.size() == 1
                            ? QStringLiteral("Für Unsplash markiert. Die Prüfliste steht im Bereich Unsplash.")
                            : kelvast::GermanFormat::number(paths.size())
                                + QStringLiteral(" Fotos für Unsplash markiert."));
}

void UnsplashService::unmark(const QStringList& paths)
{
    UnsplashPortfolio portfolio = m_portfolio;
    for (const QString& text : paths) {
        if (const std::optional<RelativePath> path = RelativePath::make(text))
            portfolio.unmark(*path);
    }
    setPortfolio(portfolio);
    savePortfolio();
}

// ---- measuring ----------------------------------------------------------------------

bool UnsplashService::needsMeasuring(const RelativePath& path) const
{
    // A size counts as known if the collection store has it or this service measured it earlier.
    // Failing both, a path already scheduled is refused too, so a photo is never queued twice.
    if (const CollectionStore* collections = collectionStore(); collections && collections->pixelSizes().contains(path))
        return false;
    if (m_measuredPixels.contains(path))
        return false;
    return !m_measuring.contains(path);
}

void UnsplashService::measure(const QList<RelativePath>& paths)
{
    const std::optional<QString> library = libraryFolder();
    // Leaves before anything is put into m_measuring. Otherwise paths would stay listed there with
    // no flow running to take them out.
    if (!model() || !library)
        return;
    QList<RelativePath> wanted;
    for (const RelativePath& path : paths) {
        if (!needsMeasuring(path))
            continue;
        wanted.append(path);
        // Scheduled from now on: the same path later in the list, or in
        // another call, is not read twice.
        m_measuring.insert(path);
    }
    if (wanted.isEmpty())
        return;
    // One signal covers the whole batch; measureFlow then emits one for each path it takes out.
    emit measuringChanged();
    // The returned task is dropped on purpose of this call: a QCoro task starts at once and keeps
    // running without its task object. That is why the flow gets a weak pointer and its own copies
    // of the library and the list.
    measureFlow(QPointer<UnsplashService>(this), *library, wanted);
}

QCoro::Task<> UnsplashService::measureFlow(QPointer<UnsplashService> self, QString library, QList<RelativePath> paths)
{
    // With A and B scheduled, m_measuring goes from {A, B} to {B} to empty, and each size is
    // published as soon as it is read, not at the end of the batch.
    for (const RelativePath& path : paths) {
        std::optional<kelvast::PixelSize> size;
        // A path that yields no file skips the read but not the clean-up below, so it does not
        // stay marked as being measured.
        if (const std::optional<QString> file = path.url(library))
            size = co_await QtConcurrent::run(&unsplashReadPixels, *file);
        if (!self)
            co_return;
        // Done whether or not the read succeeded. If a failed path stayed in the set,
        // needsMeasuring would refuse it from then on; removed, it can be tried again by a later
        // call.
        if (self->m_measuring.remove(path))
            emit self->measuringChanged();
        // A size read in another library is not this one's.
        if (size && self->libraryFolder() == library) {
            self->m_measuredPixels.insert(path, *size);
            emit self->measuredPixelsChanged();
        }
    }
}

// ---- the checklist ----------------------------------------------------------------------

UnsplashChecklist UnsplashService::checklist(const RelativePath& path) const
{
    // Both start empty and may stay so: the checklist is built even for a photo whose size or
    // facts nobody knows yet.
    std::optional<kelvast::PixelSize> pixels;
    std::optional<kelvast::MediaFacts> facts;
    if (const CollectionStore* collections = collectionStore()) {
        const auto& sizes = collections->pixelSizes();
        if (const auto found = sizes.constFind(path); found != sizes.cend())
            pixels = found.value();
    }
    if (const LibraryStore* library = libraryStore()) {
        // The first trip that has facts for the path decides; later trips are not looked at.
        for (const kelvast::Trip& trip : library->trips()) {
            if (const auto found = trip.facts.constFind(path); found != trip.facts.cend()) {
                facts = found.value();
                break;
            }
        }
    }
    // The service's own measurement is only a fallback; a size from the collection store wins when
    // both exist.
    if (!pixels) {
        if (const auto found = m_measuredPixels.constFind(path); found != m_measuredPixels.cend())
            pixels = found.value();
    }
    // A known device or a known capture time is enough on its own. Without any facts, both this
    // and the edited flag are false.
    const bool ownCapture = facts && (facts->device || facts->captured);
    const bool edited = facts && facts->isEdited;
    // The last argument tells the checklist whether a size is still on its way, which a missing
    // size alone could not show.
    return UnsplashChecklist(pixels, path.fileExtension(), ownCapture, edited, m_measuring.contains(path));
}

QList<RelativePath> UnsplashService::readyCandidates() const
{
    // Worked out afresh on each call from the current sizes, facts and confirmed questions.
    // Entries in other states are left out even if their checklist would be ready.
    QList<RelativePath> ready;
    for (const kelvast::unsplash::UnsplashPortfolioEntry& entry :
         m_portfolio.entriesIn(UnsplashPortfolioState::candidate)) {
        if (checklist(entry.path).isReady(entry.confirmedChecks))
            ready.append(entry.path);
    }
    return ready;
}

void UnsplashService::setCheck(const QString& id, bool confirmed, const RelativePath& path)
{
    UnsplashPortfolio portfolio = m_portfolio;
    portfolio.setCheck(id, confirmed, path);
    setPortfolio(portfolio);
    savePortfolio();
}

void UnsplashService::setMetadata(const kelvast::unsplash::UnsplashPhotoMetadata& metadata, const RelativePath& path)
{
    UnsplashPortfolio portfolio = m_portfolio;
    portfolio.setMetadata(metadata, path, now());
    setPortfolio(portfolio);
    savePortfolio();
}

// ---- preparing ----------------------------------------------------------------------

QCoro::Task<> UnsplashService::prepare(QList<RelativePath> paths)
{
    return prepareFlow(QPointer<UnsplashService>(this), std::move(paths));
}

// Sorts the paths by their checklists, lets the portfolio give one verdict for the whole request,
// and either explains what is missing, asks for the licence or goes on to copyFlow. Nothing is
// copied except on the ready verdict.
QCoro::Task<> UnsplashService::prepareFlow(QPointer<UnsplashService> self, QList<RelativePath> paths)
{
    if (!self)
        co_return;
    QSet<RelativePath> ready;
    QSet<RelativePath> blocked;
    for (const RelativePath& path : paths) {
        const UnsplashChecklist list = self->checklist(path);
        const std::optional<kelvast::unsplash::UnsplashPortfolioEntry> entry = self->m_portfolio.entry(path);
        // A path without a portfolio entry is judged as if no question had been confirmed.
        if (list.isReady(entry ? entry->confirmedChecks : QStringList()))
            ready.insert(path);
        if (list.isBlocked())
            blocked.insert(path);
    }
    const UnsplashPreparation verdict = self->m_portfolio.preparation(paths, ready, blocked);
    switch (verdict.kind) {
    case UnsplashPreparation::Kind::blocked:
        // The paths here are the verdict's, not the request's. One path named Berg.jpg gives
        // „Berg.jpg“ hat weniger als 5 Megapixel; three give 3 Fotos haben weniger als 5
        // Megapixel.
        self->setPortfolioMessage(
            verdict.paths.size() == 1 ? unsplashQuotedName(verdict.paths[0])
                    + QStringLiteral(" hat weniger als 5 Megapixel. Unsplash nimmt das nicht an.")
                                      : QString::number(verdict.paths.size())
                    + QStringLiteral(" Fotos haben weniger als 5 Megapixel. Unsplash nimmt die nicht an."));
        co_return;
    case UnsplashPreparation::Kind::open:
        self->setPortfolioMessage(verdict.paths.size() == 1
                                      ? QStringLiteral("Bei ") + unsplashQuotedName(verdict.paths[0])
                                          + QStringLiteral(" sind noch Fragen der Prüfliste offen.")
                                      : QStringLiteral("Bei ") + QString::number(verdict.paths.size())
                                          + QStringLiteral(" Fotos sind noch Fragen der Prüfliste offen."));
        co_return;
    case UnsplashPreparation::Kind::nothingReady:
        self->setPortfolioMessage(QStringLiteral("Hak zuerst die Fragen der Prüfliste ab."));
        co_return;
    case UnsplashPreparation::Kind::needsLicense:
        // Keeps the full list that was asked for and ends without copying.
        self->setLicenseRequest(paths);
        co_return;
    case UnsplashPreparation::Kind::ready:
        // Awaited, so the task returned by prepare finishes only when the copying has ended.
        co_await copyFlow(self, verdict.paths);
        co_return;
    }
}

// Only records the time of the confirmation. It starts no copy; that takes a separate call.
void UnsplashService::confirmLicense()
{
    UnsplashPortfolio portfolio = m_portfolio;
    portfolio.licenseConfirmedAt = now();
    setPortfolio(portfolio);
    savePortfolio();
}

// Goes straight to copying, without the checklist and licence verdict that prepareFlow obtains
// first.
QCoro::Task<> UnsplashService::copyForSubmission(QList<RelativePath> paths)
{
    return copyFlow(QPointer<UnsplashService>(this), std::move(paths));
}

QCoro::Task<> UnsplashService::copyFlow(QPointer<UnsplashService> self, QList<RelativePath> paths)
{
    if (!self || !self->model())
        co_return;
    // Remembered as the library this run belongs to. It is compared again after the chooser and
    // after every copy, because either wait gives the user time to switch libraries.
    const std::optional<QString> library = self->libraryFolder();
    if (!library)
        co_return;
    const FolderChooser chooser =
        self->m_environment.chooseFolder ? self->m_environment.chooseFolder : unsplashStandardChooser();
    if (!chooser)
        co_return;
    const std::optional<QString> picked =
        chooser(QStringLiteral("In welchen Ordner sollen die Kopien für Unsplash? Quorvel überschreibt dort nichts."),
                QStringLiteral("Hierhin bereitstellen"));
    // The chooser is modal: the service or its library may have gone meanwhile.
    if (!self || !picked || picked->isEmpty() || self->libraryFolder() != library)
        co_return;
    const QString chosen = *picked;
    // The folder counts as chosen on the volume it lies on now (never an
    // empty folder that an unplugged disk left: nothing is copied there).
    const kelvast::ChosenFolder target{
        chosen,
        kelvast::VolumeCheck::identityToRecord(chosen, kelvast::VolumeCheck::Choice::byUser).value_or(QString())};

    qint64 copied = 0;
    QStringList failures;
    for (const RelativePath& path : paths) {
        const std::optional<QString> source = path.url(*library);
        // Looked up inside the loop, right before each copy. Two photos with the same name from
        // different folders would otherwise be given the same destination, as the first copy would
        // not exist yet.
        const QString destination = kelvast::unsplash::UnsplashFiles::freeURL(chosen, path.name());
        std::optional<QString> failure;
        if (!source) {
            // A path that gives no source file is reported as a missing file and takes the same
            // failure route as a failed copy.
            failure = kelvast::PosixError(ENOENT).message();
        } else {
            failure = co_await unsplashCopyTask(*source, destination, target);
        }
        if (!self)
            co_return;
        // Entries of another library's portfolio are not this copy's.
        if (self->libraryFolder() != library)
            co_return;
        // A failed photo keeps its portfolio entry as it was, and the loop goes on with the next
        // one.
        if (failure) {
            failures.append(path.name() + QStringLiteral(": ") + *failure);
            continue;
        }
        // Fetched anew after the wait, since the user may have marked photos or ticked questions
        // during the copy. A portfolio held from before the loop would undo those changes.
        UnsplashPortfolio portfolio = self->m_portfolio;
        portfolio.markPrepared(path, destination, self->now());
        self->setPortfolio(portfolio);
        ++copied;
    }
    // Saved once for the batch and before the failure branch, so the photos that were copied are
    // recorded even when others failed.
    self->savePortfolio();
    if (!failures.isEmpty()) {
        // With three photos of which b.jpg fails, the text starts with 2 kopiert, nicht geklappt:
        // b.jpg: and then gives the reason. The flow ends here, so neither the folder nor the
        // submit page is opened.
        self->setPortfolioMessage(QString::number(copied) + QStringLiteral(" kopiert, nicht geklappt: ")
                                  + failures.join(QStringLiteral(" · ")));
        co_return;
    }
    const QString host = QUrl(unsplashWebBase()).host();
    self->setPortfolioMessage(
        (copied == 1 ? QStringLiteral("1 Kopie liegt in ")
                     : kelvast::GermanFormat::number(copied) + QStringLiteral(" Kopien liegen in "))
        + placeOf(chosen) + QStringLiteral(". ") + host + QStringLiteral(" ist offen zum Einreichen."));
    if (self->m_environment.reveal)
        self->m_environment.reveal(chosen);
    else
        kelvast::platform::FileReveal::showItems({chosen});
    self->openSubmitPage();
}

// Opening the page changes no portfolio entry; the photos become submitted through markSubmitted.
void UnsplashService::openSubmitPage() const
{
    const QUrl page(kelvast::unsplash::UnsplashConfig::webAddress(unsplashWebBase(), QStringLiteral("/submit")));
    openWebPage(kelvast::unsplash::UnsplashAttribution::link(page));
}

// Gives the whole batch one time. Being online is not set here: as in mark, that comes from
// applying the snapshot's matches.
void UnsplashService::markSubmitted(const QList<RelativePath>& paths)
{
    UnsplashPortfolio portfolio = m_portfolio;
    const QDateTime at = now();
    for (const RelativePath& path : paths)
        portfolio.markSubmitted(path, at);
    setPortfolio(portfolio);
    savePortfolio();
    setPortfolioMessage(
        paths.size() == 1
            ? QStringLiteral("Eingereicht. Sobald das Foto auf deinem Profil erscheint, steht es hier als online.")
            : QStringLiteral(
                "Eingereicht. Sobald die Fotos auf deinem Profil erscheinen, stehen sie hier als online."));
}

} // namespace quorvel
