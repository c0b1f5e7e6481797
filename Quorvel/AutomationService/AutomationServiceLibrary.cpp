// The assistant's way through the library: the list of adventures, a page
// of one adventure's recordings with previews, showing an adventure in the
// window, and rating one recording within the rating budget.

#include "Quorvel/AutomationService/AutomationService.h"

#include "Quorvel/AutomationService/AutomationArguments.h"
#include "Quorvel/AutomationService/AutomationPromises.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/GermanFormat.h"
#include "core/MediaKind.h"
#include "files/ImageAnalyzer.h"

#include <QBuffer>
#include <QDir>
#include <QTimeZone>

#include <algorithm>

namespace quorvel {

namespace detail_AutomationServiceLibrary {

const QString adventureSeparator = QStringLiteral(" · ");

QString adventureStageName(kelvast::WorkflowStage stage)
{
    // Fixed words, whatever the usage profile calls the stations.
    return kelvast::label(stage);
}

// The day is reckoned in the machine's own zone, so it can differ from the UTC day: 22:30 UTC on 4
// May is 5 May on a machine at +02:00.
QString adventureDayText(const QDateTime& date)
{
    return kelvast::GermanFormat::dayYear(date, QTimeZone::systemTimeZone());
}

/// What a page of `browse` is built from; kept for the whole call, so a
/// library that changes while a preview renders does not change the page.
struct BrowsePage {
    // A copy, not a reference into the library: the sort, the header line and the capture dates of
    // later steps all read this one state.
    kelvast::Trip trip;
    QList<kelvast::LibraryFile> page;
    QString libraryFolder;
    // Grows in reading order: the header line first, then for each recording its text line and,
    // when a preview came, the image behind it.
    QList<kelvast::MCPContent> content;
    // Index into `page` of the recording the next step takes; it moves on before the preview is
    // requested, so a failed preview cannot repeat a recording.
    qsizetype next = 0;
};

/// Previews are 220 points at JPEG quality 70.
constexpr double browsePreviewSide = 220;
constexpr int browsePreviewQuality = 70;

/// The preview as JPEG bytes, its longest side at most 220 pixels (the
/// cache renders for a doubled screen scale).
std::optional<QByteArray> browseJpeg(const QImage& image)
{
    // None at any point here means no image for this recording; `browse` then leaves its text line
    // standing alone.
    if (image.isNull())
        return std::nullopt;
    const QImage shown = kelvast::ImageAnalyzer::fitted(image, int(browsePreviewSide));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The order matters: the buffer has to be open before the image writes into it, and the bytes
    // are looked at last, so an encoder that reports success without output still counts as no
    // preview.
    if (!buffer.open(QIODevice::WriteOnly) || !shown.save(&buffer, "JPG", browsePreviewQuality) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// The sentence for a value `rate` has already checked: 0 removes, -1 rejects, and 3 gives "★★★
// gesetzt.", because this QString constructor repeats the character by the count.
QString rateSentenceOf(qint64 value)
{
    if (value == 0)
        return QStringLiteral("Bewertung entfernt.");
    if (value < 0)
        return QStringLiteral("Als Ausschuss markiert.");
    return QString(qsizetype(value), QChar(0x2605)) + QStringLiteral(" gesetzt.");
}

/// The value the rating store takes: none removes the rating.
std::optional<qint64> storedRatingOf(qint64 value)
{
    if (value == 0)
        return std::nullopt;
    return value;
}

} // namespace detail_AutomationServiceLibrary

using namespace detail_AutomationServiceLibrary;

// Narrows the general model to the one with library functions. The error thrown for another kind
// of model travels up to `handleToolCall` or `askGroup`, which turn it into the answer of the
// call.
AutomationLibraryModel& AutomationService::libraryModel(AutomationModel& model)
{
    auto* library = dynamic_cast<AutomationLibraryModel*>(&model);
    if (!library)
        throw ToolError(QStringLiteral("Quorvel ist nicht bereit."));
    return *library;
}

// Decimal text for a 128-bit number, which QString::number does not take. The value is never
// negated as a whole, so the smallest one works too, although its positive counterpart does not
// fit.
QString AutomationService::wideNumber(__int128 value)
{
    if (value == 0)
        return QStringLiteral("0");
    const bool negative = value < 0;
    // Digit by digit from the end; the remainder keeps the sign of the value.
    QString digits;
    while (value != 0) {
        // For -120 the remainders are 0, -2 and -1; each is negated on its own, the digits become
        // "120", and the sign goes in front after the loop.
        const int digit = int(value % 10);
        digits.prepend(QChar(u'0' + (negative ? -digit : digit)));
        value /= 10;
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

// The rating as `browse` prints it. A missing rating and a rejected recording are different
// answers: no value is "unbewertet", a negative one "Ausschuss".
QString AutomationService::ratingWord(AutomationLibraryModel& model, const QString& path)
{
    const std::optional<kelvast::RatingMerge::Effective> rating = model.ratings().effective(path);
    if (!rating)
        return QStringLiteral("unbewertet");
    if (rating->value < 0)
        return QStringLiteral("Ausschuss");
    // Capped at five, so a larger stored value cannot lengthen the line; 4 gives four stars.
    return QString(qsizetype(std::min<qint64>(rating->value, 5)), QChar(0x2605));
}

QString AutomationService::dateTimeText(const QDateTime& date)
{
    // Read once for both halves, so day and time belong to the same zone even if the system
    // setting changes in between.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    return kelvast::GermanFormat::dayYear(date, zone) + QStringLiteral(", ") + kelvast::GermanFormat::time(date, zone);
}

// Shared by `browse`, `open` and `rate`. An id that is absent and one that is not a string end in
// the same error; an unknown id gets its own, which points the assistant to list_adventures.
kelvast::Trip AutomationService::resolveAdventure(const kelvast::JSONValue::Object& arguments, AutomationModel& model)
{
    const kelvast::JSONValue* value = arguments.find(QStringLiteral("id"));
    const std::optional<QString> id = value ? value->stringValue() : std::nullopt;
    if (!id)
        throw ToolError(QStringLiteral("Es fehlt die Abenteuer-ID (id)."));
    std::optional<kelvast::Trip> trip = model.library().trip(*id);
    if (!trip)
        throw ToolError(QStringLiteral("Kein Abenteuer „") + *id
                        + QStringLiteral("“. list_adventures zeigt alle IDs."));
    return std::move(*trip);
}

// One line per adventure, planned ones without content first, then those of the library, with the
// folder leading each line. With neither, the text is empty.
QString AutomationService::listAdventures(AutomationModel& model)
{
    AutomationLibraryModel& library = libraryModel(model);
    QStringList lines;
    for (const kelvast::PlannedAdventure& planned : library.plannedAdventuresWithoutContent())
        lines << planned.folder + adventureSeparator + planned.title + adventureSeparator + QStringLiteral("noch leer");
    for (const kelvast::Trip& trip : model.library().trips()) {
        const kelvast::StageSummary summary = library.stageSummary(trip);
        QString dates = QStringLiteral("ohne Datum");
        if (const std::optional<kelvast::DateRange> range = trip.dateRange())
            dates = adventureDayText(range->lower) + QChar(0x2013) + adventureDayText(range->upper);
        QString line = trip.folder + adventureSeparator + trip.title + adventureSeparator + dates + adventureSeparator
            + QString::number(trip.photos.size()) + QStringLiteral(" Fotos, ") + QString::number(trip.videos.size())
            + QStringLiteral(" Videos · dran: ") + adventureStageName(summary.current);
        if (!summary.done.empty()) {
            QStringList done;
            // Walks the fixed list of stages instead of the set, so the finished ones appear in
            // the order of that list.
            for (kelvast::WorkflowStage stage : kelvast::allWorkflowStages) {
                if (summary.done.count(stage))
                    done << adventureStageName(stage);
            }
            line += QStringLiteral(" · fertig: ") + done.join(QStringLiteral(", "));
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Filters, sorts and cuts the page at once, then fetches previews one by one. Every error is
// thrown before the promise exists and so reaches the caller directly; from then on a missing
// preview or model shortens the result but does not fail it.
QFuture<kelvast::MCPToolResult> AutomationService::browse(AutomationModel& model, const CallContext& context)
{
    const AutomationArguments arguments(context.arguments);
    AutomationLibraryModel& library = libraryModel(model);
    auto state = std::make_shared<BrowsePage>();
    state->trip = resolveAdventure(arguments.values(), model);
    const kelvast::Trip& trip = state->trip;

    const std::optional<qint64> minRating = arguments.integer(QStringLiteral("min_rating"));
    const bool unratedOnly = arguments.flag(QStringLiteral("unrated"));
    // A kind other than "photo" or "video" filters nothing, just like "all".
    const QString kind = arguments.string(QStringLiteral("kind")).value_or(QStringLiteral("all"));
    const qint64 offset = std::max<qint64>(0, arguments.integer(QStringLiteral("offset")).value_or(0));
    // Out-of-range limits are pulled in, not refused: 0 becomes 1, 100 becomes 24, and without the
    // argument a page has 12.
    const qint64 limit = std::clamp<qint64>(arguments.integer(QStringLiteral("limit")).value_or(12), 1, 24);

    // Photos stand before videos here, and the stable sort keeps that order for equal or missing
    // dates. Paging depends on it: the same library must give the same sequence on each call, or
    // pages would overlap.
    QList<kelvast::LibraryFile> candidates = trip.photos + trip.videos;
    const auto dateOf = [&trip](const kelvast::LibraryFile& file) -> std::optional<QDateTime> {
        const auto facts = trip.facts.constFind(file.path);
        return facts == trip.facts.cend() ? std::nullopt : facts->captured;
    };
    // Without a date a recording sorts as the earliest possible one.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&dateOf](const kelvast::LibraryFile& a, const kelvast::LibraryFile& b) {
                         const std::optional<QDateTime> first = dateOf(a);
                         const std::optional<QDateTime> second = dateOf(b);
                         if (!second)
                             return false;
                         return !first || *first < *second;
                     });

    QList<kelvast::LibraryFile> matches;
    for (const kelvast::LibraryFile& file : candidates) {
        const QString path = file.path.string();
        const std::optional<kelvast::RatingMerge::Effective> rating = library.ratings().effective(path);
        if (kind == QStringLiteral("photo") || kind == QStringLiteral("video")) {
            const std::optional<QString> extension = file.path.fileExtension();
            const std::optional<kelvast::MediaKind> found =
                extension ? kelvast::mediakind::fromFileExtension(*extension) : std::nullopt;
            const kelvast::MediaKind wanted =
                kind == QStringLiteral("photo") ? kelvast::MediaKind::photo : kelvast::MediaKind::video;
            // Without an extension, or with one of no known kind, `found` is empty and differs
            // from both kinds, so such a file shows up under "all" alone.
            if (found != wanted)
                continue;
        }
        if (unratedOnly && rating)
            continue;
        if (minRating) {
            // An unrated recording passes a minimum of 0 or less. So min_rating 0 keeps unrated
            // ones and drops those at -1, while -1 keeps both; `unrated` together with min_rating
            // 3 matches nothing.
            if (!rating && *minRating > 0)
                continue;
            if (rating && rating->value < *minRating)
                continue;
        }
        matches << file;
    }
    // An offset past the end leaves the page empty, and the call still succeeds with just the
    // header line.
    if (offset < matches.size())
        state->page = matches.mid(qsizetype(offset), qsizetype(limit));

    const std::optional<QString> folder = model.library().folder();
    if (!folder)
        throw ToolError(QStringLiteral("Keine Bibliothek gewählt."));
    state->libraryFolder = *folder;

    // Checked in 128 bits: an offset near the end of the 64-bit range must
    // still give its true range.
    const __int128 first = __int128(offset) + 1;
    // Offset 12 with 12 recordings on the page reads 13–24. With the largest 64-bit offset, adding
    // 1 would already overflow qint64.
    const __int128 last = __int128(offset) + state->page.size();
    state->content << kelvast::MCPContent::text(trip.title + QStringLiteral(": ") + QString::number(matches.size())
                                                + QStringLiteral(" passende Aufnahmen, gezeigt ") + wideNumber(first)
                                                + QChar(0x2013) + wideNumber(last) + QLatin1Char('.'));

    auto promise = automation_promises::startedPromise<kelvast::MCPToolResult>();
    QPointer<AutomationService> self(this);
    // One preview after the other; each callback, on the GUI thread, adds
    // its recording and asks for the next.
    auto step = std::make_shared<std::function<void()>>();
    *step = [self, state, promise, step]() {
        // The service can go away while a preview renders. Emptying the step breaks the cycle here
        // as well; otherwise state and promise would keep each other's holder alive.
        if (!self) {
            *step = nullptr;
            return;
        }
        if (state->next >= state->page.size()) {
            automation_promises::fulfil(promise, kelvast::MCPToolResult{state->content, false});
            *step = nullptr; // ends the cycle of the step holding itself
            return;
        }
        const kelvast::LibraryFile file = state->page[state->next++];
        const QString path = file.path.string();
        // Asked for anew at each recording, since the model may have gone since the last preview.
        // Ratings are therefore live, while dates come from the trip copied at the start.
        AutomationModel* current = self->model();
        AutomationLibraryModel* live = current ? dynamic_cast<AutomationLibraryModel*>(current) : nullptr;
        const auto facts = state->trip.facts.constFind(file.path);
        const std::optional<QDateTime> captured = facts == state->trip.facts.cend() ? std::nullopt : facts->captured;
        state->content << kelvast::MCPContent::text(
            path + adventureSeparator + (live ? ratingWord(*live, path) : QStringLiteral("unbewertet"))
            + adventureSeparator + (captured ? dateTimeText(*captured) : QString()));
        // Without a model no further preview can be requested, so the call ends with what has been
        // gathered, this recording's line included.
        if (!live) {
            automation_promises::fulfil(promise, kelvast::MCPToolResult{state->content, false});
            *step = nullptr;
            return;
        }
        live->thumbnailImage(QDir(state->libraryFolder).filePath(path), browsePreviewSide, self,
                             [state, step](const std::optional<QImage>& image) {
                                 if (image) {
                                     if (const std::optional<QByteArray> jpeg = browseJpeg(*image))
                                         state->content
                                             << kelvast::MCPContent::image(*jpeg, QStringLiteral("image/jpeg"));
                                 }
                                 // Once the page has ended the step is empty, and calling an empty
                                 // std::function would throw.
                                 if (*step)
                                     (*step)();
                             });
    };
    (*step)();
    return promise->future();
}

// Brings the adventure to the front and reports the stage shown. A stage number that names no
// stage is ignored, and the adventure opens all the same.
QString AutomationService::open(AutomationModel& model, const CallContext& context)
{
    const AutomationArguments arguments(context.arguments);
    AutomationLibraryModel& library = libraryModel(model);
    const kelvast::Trip trip = resolveAdventure(arguments.values(), model);
    if (const std::optional<qint64> number = arguments.integer(QStringLiteral("stage"))) {
        if (const std::optional<kelvast::WorkflowStage> stage = kelvast::workflowStageFromRawValue(*number))
            library.workflow().setShownStage(trip.folder, *stage);
    }
    library.showInFront(SidebarSelection::trip(trip.folder));
    // Read back from the workflow store, not taken from the argument, so the sentence also holds
    // when no stage was given or the number was ignored; without an entry the adventure's current
    // stage counts.
    const auto shown = library.workflow().shownStage().constFind(trip.folder);
    const kelvast::WorkflowStage stage =
        shown != library.workflow().shownStage().cend() ? *shown : library.stageSummary(trip).current;
    return trip.title + QStringLiteral(" ist im Fenster von Quorvel offen (") + adventureStageName(stage)
        + QStringLiteral(").");
}

// Writes the rating at once while the budget allows it; after that nothing is written until the
// user confirms, and the returned text comes from `proposeConfirmation`.
QString AutomationService::rate(AutomationModel& model, const CallContext& context)
{
    const AutomationArguments arguments(context.arguments);
    AutomationLibraryModel& library = libraryModel(model);
    const kelvast::Trip trip = resolveAdventure(arguments.values(), model);

    const std::optional<QString> path = arguments.string(QStringLiteral("path"));
    const auto isPath = [&path](const kelvast::LibraryFile& file) { return file.path.string() == *path; };
    // The missing path must be tested first, because `isPath` dereferences it. Requiring the path
    // in this adventure's own lists keeps a call from rating a file elsewhere.
    if (!path
        || (std::none_of(trip.photos.cbegin(), trip.photos.cend(), isPath)
            && std::none_of(trip.videos.cbegin(), trip.videos.cend(), isPath)))
        throw ToolError(QStringLiteral("Diese Aufnahme gehört nicht zu ") + trip.title
                        + QStringLiteral(". browse zeigt die Pfade."));
    const std::optional<qint64> value = arguments.integer(QStringLiteral("rating"));
    if (!value || *value < -1 || *value > 5)
        throw ToolError(QStringLiteral("rating muss zwischen -1 und 5 liegen."));

    const QString sentence = rateSentenceOf(*value);
    // Asked after all checks, so a call refused for its path or value does not touch the budget.
    if (m_rateBudget.allow(now())) {
        library.ratings().set(storedRatingOf(*value), *path);
        return sentence;
    }

    Confirmation confirmation;
    confirmation.id = QUuid::createUuid();
    confirmation.title =
        kelvast::ConfirmationText::Builder().own(QStringLiteral("Claude möchte weiter bewerten")).build();
    // Path and title are data from the library, so they go in as foreign text with a length limit,
    // apart from Quorvel's own words.
    confirmation.message =
        kelvast::ConfirmationText::Builder()
            .own(QStringLiteral("Claude hat in den letzten "))
            .number(5)
            .own(QStringLiteral(" Minuten schon "))
            .number(20)
            .own(QStringLiteral(" Aufnahmen "))
            .own(QStringLiteral("bewertet und möchte "))
            .foreign(*path, kelvast::ConfirmationText::foreignLimit)
            .own(QStringLiteral(" in "))
            .foreign(trip.title, kelvast::ConfirmationText::foreignLimit)
            .own(QStringLiteral(" ändern: "))
            .own(sentence)
            .own(QStringLiteral(" "))
            .own(QStringLiteral("Bewertungen schreibt Quorvel nur in eigene XMP-Dateien, Aufnahmen bleiben "
                                "unberührt. Prüf, ob "))
            .own(QStringLiteral("du das so wolltest."))
            .build();
    confirmation.confirmTitle = QStringLiteral("Weiter bewerten");
    QPointer<AutomationService> self(this);
    // The action runs after this call has returned, so it holds weak pointers and copies instead
    // of the references `model` and `library`. It rates in the model the question was about, not
    // in one that took its place.
    QPointer<QObject> owner = m_model;
    const qint64 rating = *value;
    const QString recording = *path;
    confirmation.action = [self, owner, rating, recording, sentence]() -> QFuture<QString> {
        auto* live = owner ? dynamic_cast<AutomationLibraryModel*>(owner.data()) : nullptr;
        if (!live)
            return automation_promises::failedWith<QString>(
                std::make_exception_ptr(ToolError(QStringLiteral("Quorvel ist nicht bereit."))));
        // Written first, then the budget is reset, so that the confirmation lets further ratings
        // through. If the service has gone but the model remains, the rating is still stored.
        live->ratings().set(storedRatingOf(rating), recording);
        if (self)
            self->rateBudget().reset();
        return QtFuture::makeReadyFuture(QStringLiteral("Claude hat „") + recording + QStringLiteral("“ bewertet: ")
                                         + sentence);
    };
    return proposeConfirmation(std::move(confirmation), model);
}

} // namespace quorvel
