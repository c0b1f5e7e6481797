/*
 * Sends one finished file to a drive in two detached tasks that run one after the other: the first
 * fingerprints the local file, the second makes the folder and uploads the file against that
 * fingerprint. A bad name or a null client is answered before a task starts. The outcome travels
 * through one shared promise as an optional sentence, where none means that the file arrived.
 */
#include "Quorvel/Team/TeamUpload.h"

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveNames.h"

#include "core/ErrorMessage.h"
#include "core/QuickXorHash.h"
#include "core/RunDetached.h"
#include "files/FileFingerprinter.h"

#include <QFileInfo>
#include <QPromise>

#include <exception>
#include <variant>

namespace quorvel {

namespace detail_teamupload {

/// "„name“ nicht hochgeladen: " and the reason.
QString notUploaded(const QString& name, const QString& why)
{
    return QStringLiteral("„") + name + QStringLiteral("“ nicht hochgeladen: ") + why;
}

/// The fingerprint, or the sentence of why there is none.
using Fingerprinted = std::variant<kelvast::Fingerprint, QString>;

/// The upload's own sentence when it failed; none when the file arrived.
using Uploaded = std::optional<QString>;

} // namespace detail_teamupload

QFuture<std::optional<QString>>
uploadFinishedFile(QObject* context, std::shared_ptr<const kelvast::OneDriveClient> drive, QString file, QString folder)
{
    using namespace detail_teamupload;
    // QPromise can only be moved, while the closures below are copied into one another, so it sits
    // behind a shared pointer and lives as long as the last closure holding `answer`.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> result = promise->future();
    // The result goes in before finish(), because a finished future takes no more results. Each
    // path calls this once and then returns.
    const auto answer = [promise](const std::optional<QString>& sentence) {
        promise->addResult(sentence);
        promise->finish();
    };

    const QString name = QFileInfo(file).fileName();
    if (const std::optional<QString> problem = kelvast::OneDriveNames::problem(name)) {
        answer(*problem);
        return result;
    }
    if (!drive) {
        answer(QStringLiteral("Das Konto ist nicht angemeldet."));
        return result;
    }

    // A std::exception is turned into the variant's text here, so the continuation reads a value
    // instead of having result() throw.
    const auto fingerprint = [file](const kelvast::DetachedStop&) -> Fingerprinted {
        try {
            return kelvast::FileFingerprinter::fingerprint(file);
        } catch (const std::exception& error) {
            return kelvast::errorMessage(error);
        }
    };
    kelvast::whenFinished(
        context, kelvast::runDetached(kelvast::TaskPriority::userInitiated, fingerprint),
        [context, answer, drive, file, folder, name](const QFuture<Fingerprinted>& done) {
            // Tested before result(), which needs a stored result.
            if (done.resultCount() == 0) {
                answer(notUploaded(name, QStringLiteral("Abgebrochen.")));
                return;
            }
            const Fingerprinted fingerprinted = done.result();
            if (const QString* why = std::get_if<QString>(&fingerprinted)) {
                answer(notUploaded(name, *why));
                return;
            }
            const kelvast::Fingerprint expected = std::get<kelvast::Fingerprint>(fingerprinted);
            // Everything is captured by value, since this task runs after the surrounding callback
            // has returned.
            const auto upload = [drive, file, folder, name, expected](const kelvast::DetachedStop&) -> Uploaded {
                try {
                    drive->ensureFolder(folder, {});
                } catch (const std::exception&) {
                    // The upload itself says whether the file can arrive.
                }
                try {
                    // Folder "Videos/Fertig" and file "/tmp/clip.mp4" give the target
                    // "Videos/Fertig/clip.mp4".
                    drive->upload(file, folder + u'/' + name, expected, {}, [] { return false; });
                } catch (const std::exception& error) {
                    return notUploaded(name, kelvast::errorMessage(error));
                }
                return std::nullopt;
            };
            kelvast::whenFinished(context, kelvast::runDetached(kelvast::TaskPriority::userInitiated, upload),
                                  [answer, name](const QFuture<Uploaded>& uploaded) {
                                      answer(uploaded.resultCount() > 0
                                                 ? uploaded.result()
                                                 : notUploaded(name, QStringLiteral("Abgebrochen.")));
                                  });
        });
    return result;
}

} // namespace quorvel
