#include "Quorvel/BrandService/BrandService.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/SupportFile/SupportFile.h"

#include "KelvastCloud/TeamUIError.h"
#include "tasks/AssignmentTemplate.h"
#include "tasks/LocalMetadataStore.h"

#include "core/Json.h"
#include "core/KelvastError.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QException>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <type_traits>

namespace quorvel {

namespace detail_brandservice {

using kelvast::tasks::BrandProfile;
using kelvast::tasks::ContentDraft;

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

/// The German sentence of an error.
QString describeBrandError(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const kelvast::KelvastError*>(&error))
        return known->message();
    if (const auto* unhandled = dynamic_cast<const QUnhandledException*>(&error); unhandled && unhandled->exception()) {
        try {
            std::rethrow_exception(unhandled->exception());
        } catch (const std::exception& inner) {
            return describeBrandError(inner);
        } catch (...) {
        }
    }
    return QString::fromUtf8(error.what());
}

/// The sentence of the error being handled; call only inside a catch.
QString describeCurrent()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return describeBrandError(error);
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

/// Waits for a finished future; throws its error.
template <typename T> void rethrowIfFailed(const QFuture<T>& future)
{
    QFuture<T>(future).waitForFinished();
}

template <typename R> QFuture<R> readyFuture(R value)
{
    QPromise<R> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

template <typename R, typename Error> QFuture<R> failedFuture(const Error& error)
{
    QPromise<R> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

/// The service's reads and writes, one after another in the order they were
/// asked for: two changes of one brand in quick succession (undo pressed
/// twice) read and write its file in turn, and their results are applied
/// in that order. Never deleted: a task may still run while the program ends.
QThreadPool& storePool()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

/// Runs `work()` on the service's pool and hands its finished future to
/// `done` on the thread of `context`; the returned future carries what
/// `done` returns or the error it throws, and is cancelled when the context
/// goes first.
template <typename R, typename Work, typename Done> QFuture<R> poolThen(QObject* context, Work work, Done done)
{
    using T = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> result = promise->future();
    kelvast::whenFinished(context, QtConcurrent::run(&storePool(), std::move(work)),
                          [promise, done = std::move(done)](const QFuture<T>& future) mutable {
                              try {
                                  if constexpr (std::is_void_v<R>)
                                      done(future);
                                  else
                                      promise->addResult(done(future));
                              } catch (...) {
                                  promise->setException(std::current_exception());
                              }
                              promise->finish();
                          });
    return result;
}

/// The notes file: one JSON object of texts.
QHash<QString, QString> decodeNotes(const QByteArray& bytes)
{
    const kelvast::Json json = kelvast::json::parse(bytes);
    kelvast::json::requireObject(json);
    QHash<QString, QString> notes;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!it.value().is_string())
            throw kelvast::DecodingError(QStringLiteral("Notiz ohne Text: ") + QString::fromStdString(it.key()));
        notes.insert(QString::fromStdString(it.key()), it.value().get<QString>());
    }
    return notes;
}

/// Brand order: creation date, then name in plain text order.
void sortBrands(QList<BrandProfile>& brands)
{
    std::stable_sort(brands.begin(), brands.end(), [](const BrandProfile& a, const BrandProfile& b) {
        if (a.created != b.created)
            return a.created < b.created;
        return kelvast::unicode::compareCodePoints(a.name, b.name) < 0;
    });
}

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return kelvast::unicode::caseFold(a) == kelvast::unicode::caseFold(b);
}

/// What a reload read, ready to be put in place.
struct ReadLibrary {
    QList<BrandProfile> brands;
    QList<ContentDraft> drafts;
    QStringList problems;
};

} // namespace detail_brandservice

using namespace detail_brandservice;

BrandService::BrandService() = default;
BrandService::~BrandService() = default;

void BrandService::connectBrandChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &BrandService::brandsChanged, context, std::move(changed));
}

void BrandService::connectDraftChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &BrandService::draftsChanged, context, std::move(changed));
}

void BrandService::connectMessageChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &BrandService::messageChanged, context, std::move(changed));
}

QString BrandService::brandRootFor(const QString& libraryFolder)
{
    return SupportFile::supportFolder() + QStringLiteral("/auftraege/") + SupportFile::libraryDigest(libraryFolder);
}

QString BrandService::notesFileFor(const QString& libraryFolder)
{
    return SupportFile::url(QStringLiteral("abenteuer-wissen"), libraryFolder);
}

// --- State -------------------------------------------------------------------

void BrandService::setBrands(const QList<BrandProfile>& brands)
{
    if (brands == m_brands)
        return;
    m_brands = brands;
    emit brandsChanged();
}

void BrandService::setDrafts(const QList<ContentDraft>& drafts)
{
    if (drafts == m_drafts)
        return;
    m_drafts = drafts;
    emit draftsChanged();
}

void BrandService::setAdventureNotes(const QHash<QString, QString>& notes)
{
    if (notes == m_adventureNotes)
        return;
    m_adventureNotes = notes;
    emit adventureNotesChanged();
}

void BrandService::setProblems(const QStringList& problems)
{
    if (problems == m_problems)
        return;
    m_problems = problems;
    emit problemsChanged();
}

void BrandService::setMessage(const std::optional<QString>& message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void BrandService::setSheet(const std::optional<QUuid>& sheet)
{
    if (sheet == m_sheet)
        return;
    m_sheet = sheet;
    emit sheetChanged();
}

std::optional<QString> BrandService::storedPostPlanView() const
{
    return kelvast::platform::Defaults::standard().string(postPlanViewKey());
}

void BrandService::storePostPlanView(const QString& view)
{
    kelvast::platform::Defaults::standard().setString(postPlanViewKey(), view);
}

void BrandService::setShowsSheet(bool shows)
{
    if (shows == m_showsSheet)
        return;
    m_showsSheet = shows;
    emit showsSheetChanged();
}

std::shared_ptr<const kelvast::team::TeamMetadataStore> BrandService::makeStore(const QString& root) const
{
    return std::make_shared<const kelvast::tasks::LocalMetadataStore>(root);
}

// --- Binding and reading -------------------------------------------------------

void BrandService::useLibrary(const QString& libraryFolder)
{
    const QString root = brandRootFor(libraryFolder);
    if (m_root == root)
        return;
    m_root = root;
    m_notesFile = notesFileFor(libraryFolder);
    const std::optional<QHash<QString, QString>> notes = SupportFile::load<QHash<QString, QString>>(
        *m_notesFile, std::function<QHash<QString, QString>(const QByteArray&)>(decodeNotes));
    setAdventureNotes(notes.value_or(QHash<QString, QString>()));
    reload();
}

QFuture<void> BrandService::reload()
{
    const std::optional<Repository<BrandProfile>> brands = repository<BrandProfile>();
    if (!brands)
        return readyFuture();
    const std::optional<Repository<ContentDraft>> drafts = repository<ContentDraft>();
    const QString root = *m_root;
    // Reading, decoding and sorting stay on the pool; the GUI thread only
    // puts the lists in place.
    const auto read = [brands = *brands, drafts = *drafts] {
        const Repository<BrandProfile>::Snapshot brandSnapshot = brands.loadAll();
        const Repository<ContentDraft>::Snapshot draftSnapshot = drafts.loadAll();
        ReadLibrary library;
        library.brands.reserve(brandSnapshot.values.size());
        for (const auto& stored : brandSnapshot.values)
            library.brands.append(stored.value);
        sortBrands(library.brands);
        library.drafts.reserve(draftSnapshot.values.size());
        for (const auto& stored : draftSnapshot.values)
            library.drafts.append(stored.value);
        library.problems = brandSnapshot.problems + draftSnapshot.problems;
        return library;
    };
    return poolThen<void>(this, read, [this, root](const QFuture<ReadLibrary>& done) {
        // A reload of a library bound earlier changes nothing.
        if (m_root != root)
            return;
        ReadLibrary library;
        try {
            library = QFuture<ReadLibrary>(done).result();
        } catch (...) {
            setMessage(QStringLiteral("Marken nicht lesbar: ") + describeCurrent());
            return;
        }
        setBrands(library.brands);
        setDrafts(library.drafts);
        setProblems(library.problems);
    });
}

// --- Lookups -------------------------------------------------------------------

QList<BrandProfile> BrandService::activeBrands() const
{
    QList<BrandProfile> active;
    for (const BrandProfile& brand : m_brands)
        if (!brand.archived)
            active.append(brand);
    return active;
}

std::optional<BrandProfile> BrandService::brand(const std::optional<QUuid>& id) const
{
    if (!id)
        return std::nullopt;
    for (const BrandProfile& brand : m_brands)
        if (brand.id == *id)
            return brand;
    return std::nullopt;
}

std::optional<BrandProfile> BrandService::brandMatching(const QString& reference) const
{
    const QString text = kelvast::unicode::trimmedSpaces(reference);
    for (const BrandProfile& brand : m_brands)
        if (sameIgnoringCase(kelvast::json::uuidText(brand.id), text))
            return brand;
    for (const BrandProfile& brand : m_brands)
        if (!brand.archived && sameIgnoringCase(brand.name, text))
            return brand;
    return std::nullopt;
}

std::optional<ContentDraft> BrandService::draft(const QUuid& id) const
{
    for (const ContentDraft& draft : m_drafts)
        if (draft.id == id)
            return draft;
    return std::nullopt;
}

std::optional<ContentDraft> BrandService::draftMatching(const QString& reference) const
{
    const QString text = kelvast::unicode::trimmedSpaces(reference);
    for (const ContentDraft& draft : m_drafts)
        if (sameIgnoringCase(kelvast::json::uuidText(draft.id), text))
            return draft;
    for (const ContentDraft& draft : kelvast::tasks::DraftInbox(m_drafts).open)
        if (sameIgnoringCase(draft.title, text))
            return draft;
    for (const ContentDraft& draft : m_drafts)
        if (sameIgnoringCase(draft.title, text))
            return draft;
    return std::nullopt;
}

// --- Brands ----------------------------------------------------------------------

const QList<std::pair<QString, QString>>& BrandService::palette()
{
    static const QList<std::pair<QString, QString>> colours{
        {QStringLiteral("#2E6B47"), QStringLiteral("Forest")},
        {QStringLiteral("#003E1F"), QStringLiteral("Deep Forest")},
        {QStringLiteral("#D95D39"), QStringLiteral("Clay")},
        {QStringLiteral("#625E58"), QStringLiteral("Driftwood")},
        {QStringLiteral("#2F5D8A"), QStringLiteral("Lake")},
        {QStringLiteral("#8A5A2F"), QStringLiteral("Bark")},
        {QStringLiteral("#6B2E5B"), QStringLiteral("Berry")},
    };
    return colours;
}

const QHash<QString, QString>& BrandService::colorNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> built;
        for (const auto& [hex, name] : palette())
            built.insert(hex, name);
        return built;
    }();
    return names;
}

QString BrandService::colorName(const QString& hex)
{
    return colorNames().value(hex.toUpper(), QStringLiteral("Farbe"));
}

QFuture<std::optional<BrandProfile>> BrandService::createBrand(QString name)
{
    using Result = std::optional<BrandProfile>;
    const std::optional<Repository<BrandProfile>> repository = this->repository<BrandProfile>();
    if (!repository) {
        setMessage(QStringLiteral("Erst eine Bibliothek wählen, Marken gehören zu ihr."));
        return readyFuture<Result>(std::nullopt);
    }
    QString trimmed = kelvast::unicode::trimmedSpaces(name);
    if (trimmed.isEmpty())
        trimmed = QStringLiteral("Neue Marke");
    BrandProfile brand(QUuid::createUuid(), trimmed, now());
    brand.colorHex = palette().at(m_brands.size() % palette().size()).first;
    brand.goals = {kelvast::tasks::RhythmGoal(std::nullopt, 3)};
    const QString root = *m_root;
    return poolThen<Result>(
        this, [repository = *repository, brand] { repository.create(brand); },
        [this, brand, root](const QFuture<void>& done) -> Result {
            try {
                rethrowIfFailed(done);
            } catch (...) {
                setMessage(describeCurrent());
                return std::nullopt;
            }
            if (m_root == root) {
                QList<BrandProfile> brands = m_brands;
                brands.append(brand);
                setBrands(brands);
            }
            return brand;
        });
}

QFuture<bool> BrandService::updateBrand(QUuid id, BrandChange change)
{
    const std::optional<Repository<BrandProfile>> repository = this->repository<BrandProfile>();
    if (!repository)
        return readyFuture(false);
    const QString root = *m_root;
    const auto write = [repository = *repository, id, change = std::move(change)] {
        return repository.update(id, [&change](BrandProfile& brand) {
            if (change)
                change(brand);
            brand.updated = now();
        });
    };
    return poolThen<bool>(this, write, [this, id, root](const QFuture<BrandProfile>& done) {
        BrandProfile stored;
        try {
            stored = QFuture<BrandProfile>(done).result();
        } catch (...) {
            setMessage(describeCurrent());
            return false;
        }
        if (m_root == root) {
            QList<BrandProfile> brands = m_brands;
            for (BrandProfile& brand : brands)
                if (brand.id == id) {
                    brand = stored;
                    break;
                }
            setBrands(brands);
        }
        return true;
    });
}

// --- Drafts ------------------------------------------------------------------------

QFuture<QList<ContentDraft>> BrandService::addDrafts(QList<ContentDraft> drafts)
{
    const std::optional<Repository<ContentDraft>> repository = this->repository<ContentDraft>();
    if (!repository) {
        setMessage(QStringLiteral("Erst eine Bibliothek wählen, Entwürfe gehören zu ihr."));
        return readyFuture(QList<ContentDraft>());
    }
    auto promise = std::make_shared<QPromise<QList<ContentDraft>>>();
    promise->start();
    QFuture<QList<ContentDraft>> result = promise->future();
    addDraftsFrom(std::make_shared<QList<ContentDraft>>(std::move(drafts)), 0, *repository, *m_root,
                  std::make_shared<QList<ContentDraft>>(), promise);
    return result;
}

void BrandService::addDraftsFrom(std::shared_ptr<QList<ContentDraft>> drafts, qsizetype index,
                                 Repository<ContentDraft> repository, QString root,
                                 std::shared_ptr<QList<ContentDraft>> stored,
                                 std::shared_ptr<QPromise<QList<ContentDraft>>> promise)
{
    if (index >= drafts->size()) {
        promise->addResult(*stored);
        promise->finish();
        return;
    }
    const ContentDraft draft = drafts->at(index);
    kelvast::whenFinished(this, QtConcurrent::run(&storePool(), [repository, draft] { repository.create(draft); }),
                          [this, drafts, index, repository, root, stored, promise, draft](const QFuture<void>& done) {
                              try {
                                  rethrowIfFailed(done);
                                  stored->append(draft);
                                  if (m_root == root) {
                                      QList<ContentDraft> list = m_drafts;
                                      list.append(draft);
                                      setDrafts(list);
                                  }
                              } catch (...) {
                                  setMessage(describeCurrent());
                              }
                              addDraftsFrom(drafts, index + 1, repository, root, stored, promise);
                          });
}

QFuture<ContentDraft> BrandService::updateDraft(QUuid id, DraftChange change)
{
    const std::optional<Repository<ContentDraft>> repository = this->repository<ContentDraft>();
    if (!repository)
        return failedFuture<ContentDraft>(kelvast::TeamUIError(QStringLiteral("Erst eine Bibliothek wählen.")));
    const QString root = *m_root;
    const auto write = [repository = *repository, id, change = std::move(change)] {
        return repository.update(id, [&change](ContentDraft& draft) {
            if (change)
                change(draft);
        });
    };
    return poolThen<ContentDraft>(this, write, [this, id, root](const QFuture<ContentDraft>& done) {
        const ContentDraft stored = QFuture<ContentDraft>(done).result(); // the repository's error passes on
        if (m_root == root) {
            QList<ContentDraft> drafts = m_drafts;
            for (ContentDraft& draft : drafts)
                if (draft.id == id) {
                    draft = stored;
                    break;
                }
            setDrafts(drafts);
        }
        return stored;
    });
}

QFuture<kelvast::tasks::Assignment> BrandService::accept(QUuid draftID, QUuid assignmentID)
{
    using kelvast::tasks::Assignment;
    AssignmentService* assignments = assignmentService();
    const std::optional<ContentDraft> found = draft(draftID);
    if (!assignments || !found || !found->isOpen())
        return failedFuture<Assignment>(kelvast::TeamUIError(QStringLiteral("Der Entwurf ist nicht mehr offen.")));

    std::optional<kelvast::tasks::AssignmentTemplate> chosen;
    if (found->templateID)
        chosen = assignments->templates().find(*found->templateID);
    const Assignment made = found->makeAssignment(assignmentID, chosen ? &*chosen : nullptr,
                                                  assignments->myAddress(AssignmentScope::solo()), now());

    auto promise = std::make_shared<QPromise<Assignment>>();
    promise->start();
    QFuture<Assignment> result = promise->future();
    const QPointer<BrandService> self(this);
    kelvast::whenFinished(
        this, assignments->create(made, AssignmentScope::solo()),
        [self, promise, made, draftID](const QFuture<void>& created) {
            try {
                rethrowIfFailed(created);
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
                return;
            }
            if (!self) {
                promise->finish();
                return;
            }
            const QDateTime decided = now();
            const QUuid stored = made.id;
            kelvast::whenFinished(
                self.data(),
                self->updateDraft(draftID, [stored, decided](ContentDraft& draft) { draft.accept(stored, decided); }),
                [self, promise, made](const QFuture<ContentDraft>& marked) {
                    try {
                        rethrowIfFailed(marked);
                    } catch (...) {
                        promise->setException(std::current_exception());
                        promise->finish();
                        return;
                    }
                    if (self)
                        self->setMessage(QStringLiteral("„") + made.title
                                         + QStringLiteral("“ ist jetzt ein Auftrag (Idee)."));
                    promise->addResult(made);
                    promise->finish();
                });
        });
    return result;
}

QFuture<void> BrandService::reject(QUuid draftID)
{
    const QDateTime decided = now();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    kelvast::whenFinished(this, updateDraft(draftID, [decided](ContentDraft& draft) { draft.reject(decided); }),
                          [this, promise](const QFuture<ContentDraft>& done) {
                              try {
                                  const ContentDraft stored = QFuture<ContentDraft>(done).result();
                                  setMessage(QStringLiteral("„") + stored.title
                                             + QStringLiteral("“ abgelehnt. Zurückholen geht unter „Abgelehnt“."));
                              } catch (...) {
                                  setMessage(describeCurrent());
                              }
                              promise->finish();
                          });
    return result;
}

void BrandService::restore(ContentDraft& draft)
{
    draft.restore();
}

QFuture<BrandService::ContentDraft> BrandService::restoreDraft(QUuid draftID)
{
    return updateDraft(draftID, &BrandService::restore);
}

// --- Adventure knowledge notes -------------------------------------------------------

QString BrandService::adventureNote(const QString& adventureID) const
{
    return m_adventureNotes.value(adventureID);
}

void BrandService::setAdventureNote(const QString& note, const QString& adventureID)
{
    QHash<QString, QString> notes = m_adventureNotes;
    // Trimming only decides whether anything is written: the note keeps its
    // leading and trailing blanks and line breaks.
    if (kelvast::unicode::trimmed(note).isEmpty())
        notes.remove(adventureID);
    else
        notes.insert(adventureID, note);
    setAdventureNotes(notes);
    saveNotes();
}

void BrandService::applyRelocation(const kelvast::OrganizeRelocation& relocation)
{
    setAdventureNotes(relocation.rekeyedTrips(m_adventureNotes));
    saveNotes();
}

void BrandService::saveNotes()
{
    if (!m_notesFile)
        return;
    nlohmann::json object = nlohmann::json::object();
    for (auto it = m_adventureNotes.cbegin(); it != m_adventureNotes.cend(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    // The save itself skips a second instance and a file that could not be
    // read, and tells the user when the write fails; the notes in memory
    // stay as they are in every case.
    SupportFile::saveSoon(object, *m_notesFile);
}

// --- Shoot ideas and archive treasures ------------------------------------------------

QList<kelvast::tasks::RatedItem> BrandService::shootItems(const kelvast::Trip& trip, const Ratings& ratings)
{
    QList<kelvast::tasks::RatedItem> items;
    items.reserve(trip.photos.size() + trip.videos.size());
    for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *files) {
            const std::optional<kelvast::MediaKind> kind = file.kind();
            if (!kind || (*kind != kelvast::MediaKind::photo && *kind != kelvast::MediaKind::video))
                continue;
            const std::optional<kelvast::RatingMerge::Effective> rating = ratings.effective(file.path.string());
            items.append(kelvast::tasks::RatedItem{file.path, *kind, rating ? rating->value : 0});
        }
    return items;
}

QHash<kelvast::RelativePath, qint64> BrandService::postedUsage(const kelvast::tasks::AssignmentBoard& board)
{
    QList<kelvast::tasks::Assignment> posted;
    for (const kelvast::tasks::Assignment& assignment : board.assignments())
        if (assignment.status == kelvast::tasks::AssignmentStatus::posted)
            posted.append(assignment);
    // The board's usage counts count each assignment once per path.
    return kelvast::tasks::AssignmentBoard(std::move(posted), {}, board.team()).usageCounts();
}

QList<kelvast::tasks::ArchiveSignal> BrandService::archiveSignals(const QList<kelvast::Trip>& trips,
                                                                  const Ratings& ratings,
                                                                  const QHash<kelvast::RelativePath, qint64>& posted,
                                                                  const Downloads& downloads)
{
    qsizetype count = 0;
    for (const kelvast::Trip& trip : trips)
        count += trip.photos.size() + trip.videos.size();
    QList<kelvast::tasks::ArchiveSignal> archive;
    archive.reserve(count);
    for (const kelvast::Trip& trip : trips)
        for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
            for (const kelvast::LibraryFile& file : *files) {
                kelvast::tasks::ArchiveSignal signal;
                signal.path = file.path;
                if (const auto rating = ratings.effective(file.path.string()))
                    signal.rating = rating->value;
                if (const auto facts = trip.facts.constFind(file.path); facts != trip.facts.cend())
                    signal.captured = facts->captured;
                signal.adventureID = trip.folder;
                signal.adventureTitle = trip.title;
                signal.timesPosted = posted.value(file.path);
                if (const auto found = downloads.constFind(file.path); found != downloads.cend())
                    signal.downloads = *found;
                archive.append(std::move(signal));
            }
    return archive;
}

QFuture<QList<ContentDraft>> BrandService::storeIdeas(QList<ContentDraft> proposed, QString none,
                                                      std::function<QString(qsizetype)> outcome)
{
    if (proposed.isEmpty()) {
        setMessage(none);
        return readyFuture(QList<ContentDraft>());
    }
    auto promise = std::make_shared<QPromise<QList<ContentDraft>>>();
    promise->start();
    QFuture<QList<ContentDraft>> result = promise->future();
    // The outcome line takes the place of any notice the storing left.
    kelvast::whenFinished(this, addDrafts(std::move(proposed)),
                          [this, promise, outcome = std::move(outcome)](const QFuture<QList<ContentDraft>>& done) {
                              const QList<ContentDraft> stored = done.isCanceled() || done.resultCount() == 0
                                  ? QList<ContentDraft>()
                                  : QFuture<QList<ContentDraft>>(done).result();
                              setMessage(outcome(stored.size()));
                              promise->addResult(stored);
                              promise->finish();
                          });
    return result;
}

} // namespace quorvel
