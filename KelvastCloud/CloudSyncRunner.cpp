#include "KelvastCloud/CloudSyncRunner.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudPath.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/OAuthError.h"
#include "KelvastCloud/OneDriveError.h"
#include "core/PosixError.h"
#include "core/Saturating.h"
#include "files/VerifiedCopyError.h"

#include <QHashFunctions>

#include <cerrno>
#include <utility>

namespace kelvast {

namespace detail_cloudsyncrunner {

QString overloaded(const QString& place)
{
    return place + QStringLiteral(" ist gerade überlastet. Versuch es in ein paar Minuten noch einmal.");
}

QString requestFailed(const QString& place, int status, const std::optional<QString>& code)
{
    if (status == 429 || status == 503 || status == 504)
        return overloaded(place);
    QString text = place + QStringLiteral(" hat die Anfrage abgelehnt (") + QString::number(status);
    if (code)
        text += QStringLiteral(", ") + *code;
    return text + QStringLiteral(").");
}

QString signIn(const QString& place)
{
    return QStringLiteral("Die Anmeldung bei ") + place
        + QStringLiteral(" ist abgelaufen. Melde dich in den Einstellungen neu an.");
}

QString invalidResponse(const QString& place)
{
    return place + QStringLiteral(" hat unerwartet geantwortet.");
}

QString unsafePath(const QString& place)
{
    return QStringLiteral("Der Pfad in ") + place
        + QStringLiteral(" enthält „.“ oder „..“ und wurde abgelehnt. Es wurde nichts hochgeladen.");
}

QString notFindable(const QString& place)
{
    return QStringLiteral("Die Datei ist in ") + place + QStringLiteral(" nicht mehr auffindbar.");
}

// The local file of a transfer path below the local root.
QString localFile(const QString& root, const RelativePath& path)
{
    const std::optional<QString> file = path.url(root);
    if (!file)
        throw PosixError(EINVAL);
    return *file;
}

} // namespace detail_cloudsyncrunner

size_t qHash(const CloudTransferProblem& problem, size_t seed)
{
    return qHashMulti(seed, problem.transfer, problem.reason);
}

CloudSyncRunner::CloudSyncRunner(std::shared_ptr<const CloudDestination> destination, QString localRoot,
                                 QString remoteRoot, const RemoteInventory& remote,
                                 std::shared_ptr<const CloudDownloader> downloads)
    : m_destination(std::move(destination)), m_downloads(std::move(downloads)), m_localRoot(std::move(localRoot)),
      m_remoteRoot(std::move(remoteRoot)), m_itemIDs(remote.itemIDs)
{
    if (!m_downloads)
        m_downloads = std::dynamic_pointer_cast<const CloudDownloader>(m_destination);
}

bool CloudSyncRunner::isPermutation(const QList<Transfer>& candidate, const QList<Transfer>& original)
{
    if (candidate.size() != original.size())
        return false;
    QHash<Transfer, qsizetype> counts;
    for (const Transfer& transfer : original)
        ++counts[transfer];
    for (const Transfer& transfer : candidate) {
        auto found = counts.find(transfer);
        if (found == counts.end() || found.value() == 0)
            return false;
        --found.value();
    }
    return true;
}

bool CloudSyncRunner::isSignInProblem(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OneDriveError& e) {
        return e.kind() == OneDriveError::Kind::unauthorized;
    } catch (const CloudServiceError& e) {
        return e.kind() == CloudServiceError::Kind::unauthorized;
    } catch (const OAuthError& e) {
        return e.kind() == OAuthError::Kind::tokenRequestFailed || e.kind() == OAuthError::Kind::notSignedIn;
    } catch (...) {
        return false;
    }
}

QString CloudSyncRunner::problemText(const std::exception_ptr& error, const QString& place)
{
    namespace d = detail_cloudsyncrunner;
    if (isSignInProblem(error))
        return d::signIn(place);
    try {
        std::rethrow_exception(error);
    } catch (const CloudTransferError& e) {
        switch (e.kind()) {
        case CloudTransferError::Kind::remoteExists:
            return QStringLiteral("In ") + place
                + QStringLiteral(" liegt unter diesem Namen schon eine Datei. Sie wurde nicht angefasst.");
        case CloudTransferError::Kind::localFileChanged:
            return QStringLiteral("Die Datei hat sich seit dem Einlesen verändert. Es wurde nichts hochgeladen.");
        case CloudTransferError::Kind::remoteVerificationFailed:
            return place + QStringLiteral(" meldet einen anderen Inhalt als hochgeladen. Die Datei in ") + place
                + QStringLiteral(" zählt nicht als Sicherung, gelöscht wurde nichts.");
        case CloudTransferError::Kind::downloadVerificationFailed:
            return QStringLiteral("Der Download war nicht identisch und wurde verworfen.");
        }
        return e.message();
    } catch (const VerifiedCopyError& e) {
        switch (e.kind()) {
        case VerifiedCopyError::Kind::verificationFailed:
            return QStringLiteral("Die Kopie war nicht identisch und wurde verworfen.");
        case VerifiedCopyError::Kind::destinationExists:
            return QStringLiteral("Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst.");
        case VerifiedCopyError::Kind::sourceChanged:
            break;
        }
        return e.message();
    } catch (const OneDriveError& e) {
        switch (e.kind()) {
        case OneDriveError::Kind::requestFailed:
            return d::requestFailed(place, e.status(), e.code());
        case OneDriveError::Kind::invalidResponse:
            return d::invalidResponse(place);
        case OneDriveError::Kind::unsafePath:
            return d::unsafePath(place);
        default:
            return e.message();
        }
    } catch (const CloudServiceError& e) {
        switch (e.kind()) {
        case CloudServiceError::Kind::requestFailed:
            return d::requestFailed(place, e.status(), e.code());
        case CloudServiceError::Kind::invalidResponse:
            return d::invalidResponse(place);
        case CloudServiceError::Kind::unsafePath:
            return d::unsafePath(place);
        default:
            return e.message();
        }
    } catch (const KelvastError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Ein unbekannter Fehler ist aufgetreten.");
    }
}

CloudSyncReport CloudSyncRunner::run(const SyncPlan& plan, const Progress& progress,
                                     const std::function<bool()>& isCancelled, std::stop_token stop,
                                     const Reorder& reorder, const Arrived& arrived) const
{
    CloudSyncReport report;
    QList<Transfer> work = plan.transfers;
    const int count = int(work.size());
    if (count == 0)
        return report;
    qint64 totalBytes = 0;
    for (const Transfer& transfer : work)
        totalBytes = saturatingAdd(totalBytes, transfer.fingerprint.size);
    qint64 doneBytes = 0;
    const auto report_progress = [&](int doneFiles, qint64 bytes) {
        if (progress)
            progress(CloudSyncProgress{doneFiles, count, bytes, totalBytes});
    };

    for (int i = 0; i < count; ++i) {
        if (reorder) {
            const QList<Transfer> remaining = work.mid(i);
            const std::optional<QList<Transfer>> answer = reorder(remaining);
            if (answer && isPermutation(*answer, remaining)) {
                for (int k = 0; k < answer->size(); ++k)
                    work[i + k] = answer->at(k);
            }
        }
        if ((isCancelled && isCancelled()) || stop.stop_requested()) {
            report.notStarted = work.mid(i);
            return report;
        }
        const Transfer item = work.at(i);
        try {
            if (item.from == Side::local) {
                QStringList parts = CloudPath::segments(m_remoteRoot);
                parts += CloudPath::segments(item.destination.string());
                if (const std::optional<QString> problem = m_destination->nameProblem(parts)) {
                    report.skipped.append(CloudTransferProblem{item, *problem});
                } else {
                    const QString local = detail_cloudsyncrunner::localFile(m_localRoot, item.source);
                    const auto sent = [&](qint64 bytes) { report_progress(i, saturatingAdd(doneBytes, bytes)); };
                    const CloudUploadReceipt receipt = m_destination->uploadFile(
                        local, parts.join(QLatin1Char('/')), item.fingerprint, sent, isCancelled, stop);
                    report.done.append(item);
                    report.providerHashes.insert(item.fingerprint, receipt.providerHash);
                    if (arrived)
                        arrived(item);
                }
            } else {
                const auto id = m_itemIDs.constFind(item.source);
                if (!m_downloads || m_itemIDs.isEmpty() || id == m_itemIDs.constEnd()) {
                    report.failed.append(
                        CloudTransferProblem{item, detail_cloudsyncrunner::notFindable(m_destination->placeName())});
                } else {
                    const QString local = detail_cloudsyncrunner::localFile(m_localRoot, item.destination);
                    m_downloads->download(id.value(), local, item.fingerprint, stop);
                    report.done.append(item);
                    if (arrived)
                        arrived(item);
                }
            }
        } catch (const CancelledError&) {
            report.notStarted = work.mid(i);
            return report;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            report.failed.append(CloudTransferProblem{item, problemText(error, m_destination->placeName())});
            if (isSignInProblem(error)) {
                report.signInRefused = true;
                report.notStarted = work.mid(i + 1);
                return report;
            }
        }
        doneBytes = saturatingAdd(doneBytes, item.fingerprint.size);
        report_progress(i + 1, doneBytes);
    }
    return report;
}

} // namespace kelvast
