#include "Quorvel/Handoff/Handoff.h"

#include "Quorvel/EditsBridge/EditsBridge.h"

#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RelativePath.h"
#include "core/RunDetached.h"
#include "platform/DesktopHandoff.h"

#include <QFileInfo>
#include <QPromise>
#include <QUrl>

#include <memory>
#include <utility>

namespace quorvel {

namespace detail_handoff {

/// The paths resolved inside the folder, in order; those that do not
/// resolve are left out.
QStringList resolvedInside(const QString& folder, const QList<kelvast::RelativePath>& paths)
{
    QStringList resolved;
    for (const kelvast::RelativePath& path : paths)
        if (const std::optional<QString> inside = path.url(folder))
            resolved.append(*inside);
    return resolved;
}

QFuture<QString> answered(const QString& sentence)
{
    QPromise<QString> promise;
    QFuture<QString> future = promise.future();
    promise.start();
    promise.addResult(sentence);
    promise.finish();
    return future;
}

QString openedSentence(qsizetype count, EditorApp app)
{
    return kelvast::GermanFormat::files(count) + QStringLiteral(" in ") + label(app) + QStringLiteral(" geöffnet.");
}

} // namespace detail_handoff

QStringList materialFiles(const AssignmentEntry& entry, HandoffModel& model)
{
    const kelvast::tasks::Assignment& assignment = entry.assignment;
    if (const std::optional<QString>& exportFolder = model.workflow().exportFolder()) {
        QStringList present;
        for (const QString& path : detail_handoff::resolvedInside(*exportFolder, assignment.exports))
            if (QFileInfo::exists(path))
                present.append(path);
        if (!present.isEmpty())
            return present;
    }
    const std::optional<QString> libraryFolder = model.library().folder();
    if (!libraryFolder)
        return {};
    return detail_handoff::resolvedInside(*libraryFolder, assignment.material);
}

EditorApp handoffEditor(const QList<MediaItem>& items, kelvast::tasks::AssignmentFormat format)
{
    if (items.isEmpty())
        return format == kelvast::tasks::AssignmentFormat::reel ? EditorApp::davinci : currentEditorApp();
    for (const MediaItem& item : items)
        if (!item.isVideo())
            return currentEditorApp();
    return EditorApp::davinci;
}

QFuture<QString> openInEditor(const AssignmentEntry& entry, const QList<MediaItem>& items, HandoffModel& model)
{
    QStringList files;
    for (const MediaItem& item : items)
        if (const QString url = item.url(); !url.isEmpty())
            files.append(url);
    if (files.isEmpty())
        return detail_handoff::answered(QStringLiteral("Der Auftrag hat noch kein Material."));
    for (const QString& file : files) {
        if (QFileInfo::exists(file))
            continue;
        return detail_handoff::answered(
            model.libraryNeedsAccess()
                ? QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen.")
                    + QStringLiteral(" Übergeben geht wieder, sobald du den Ordner erlaubst.")
                : QStringLiteral("Die SSD ist nicht angesteckt. Übergeben geht wieder mit der SSD."));
    }
    const EditorApp app = handoffEditor(items, entry.assignment.format);
    if (!isInstalled(app))
        return detail_handoff::answered(notInstalledSentence(app));
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    if (!open(app, urls))
        return detail_handoff::answered(kelvast::platform::DesktopHandoff::sentence(
            kelvast::platform::DesktopHandoff::Missing::programStart, label(app)));

    const QString sentence = detail_handoff::openedSentence(files.size(), app);
    if (!(entry.assignment.status < AssignmentStatus::inProgress))
        return detail_handoff::answered(sentence);
    // The status change may fail (the record changed meanwhile, the store is
    // gone): the files are open all the same, so the answer stays.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> answer = promise->future();
    promise->start();
    AssignmentService& service = model.assignments();
    kelvast::whenFinished(&service, service.setStatus(entry.assignment.id, AssignmentStatus::inProgress),
                          [promise, sentence](const QFuture<void>&) {
                              promise->addResult(sentence);
                              promise->finish();
                          });
    return answer;
}

std::optional<QString> editsAppURL()
{
    return std::nullopt;
}

QFuture<QString> handOffToEdits(EditsBridge& bridge, const QStringList& files, const QString& title,
                                const std::optional<QString>& caption, const std::optional<QString>& note,
                                FileRevealer reveal)
{
    // The caption belongs to the person posting; the automation only gets
    // the files, the title and the note.
    Q_UNUSED(caption);
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> answer = promise->future();
    promise->start();
    if (!reveal)
        reveal = [](const QStringList& paths) { return kelvast::platform::FileReveal::showItems(paths); };
    kelvast::whenFinished(
        &bridge, bridge.importFiles(files, title, note),
        [promise, files, reveal, context = &bridge](const QFuture<std::optional<QString>>& imported) {
            if (imported.resultCount() > 0 && imported.result()) {
                promise->addResult(*imported.result());
                promise->finish();
                return;
            }
            // Without the automation and without an Edits application (none
            // exists for this platform) the files wait in the file manager.
            kelvast::whenFinished(
                context, reveal(files), [promise](const QFuture<kelvast::platform::FileReveal::Route>&) {
                    promise->addResult(QStringLiteral("Edits ist nicht installiert. Die Dateien liegen im ")
                                       + kelvast::PlatformWords::word(QStringLiteral("Finder"))
                                       + QStringLiteral(" bereit."));
                    promise->finish();
                });
        });
    return answer;
}

void recognizeExports(HandoffModel& model)
{
    model.recognizeExports();
}

} // namespace quorvel
