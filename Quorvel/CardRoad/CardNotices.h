#pragma once

// What the notifier reads of the card road and what answers to its notices
// do. The road's own part (the card sessions, their imports and releases,
// the locked volumes, securing a card and showing its sheet) is read and
// done here; the rest comes in as readings and commands of the central
// model, which builds this over its own services (they outlive it).

#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/Notifier/NotifierAnswers.h"

#include <QObject>

#include <functional>

namespace quorvel {

class CardReleaseStore;
class CardRoad;

class CardNotices : public QObject, public NoticeModel, public NoticeAnswerModel {
    Q_OBJECT
public:
    struct Links {
        CardRoad& road;
        CardReleaseStore& releases;
        Protection& protection;
        /// The uploads from the library that wait for Wi-Fi; none while the
        /// cloud does not wait for it.
        std::function<std::optional<qint64>()> readUploadsWaitingForWiFi;
        /// Calls `changed` on `context` whenever the mounted volumes change.
        std::function<void(QObject* context, std::function<void()> changed)> followVolumes;
        std::function<void(const MountedVolume& volume)> allowCard;
        std::function<void(const kelvast::DeepLink& link)> openLink;
        std::function<void()> showTodayInFront;
        std::function<void(const QUuid& post)> showPost;
        std::function<void(const QUuid& assignment)> sendReelToEdits;
        std::function<void(const NoticeRequest& request)> queueSnoozed;
    };

    explicit CardNotices(Links links, QObject* parent = nullptr);

    // NoticeModel
    QObject* noticeModelObject() override { return this; }
    QList<NoticeCard> noticeCards() const override;
    QList<MountedVolume> lockedVolumes() const override;
    Protection& protection() override { return m_links.protection; }
    std::optional<qint64> uploadsWaitingForWiFi() const override;
    void connectCardChanges(QObject* context, std::function<void()> changed) override;
    NoticeAnswerModel* noticeAnswerModel() override { return this; }

    // NoticeAnswerModel
    QStringList cardSessionPaths() const override;
    /// Securing starts without bringing the window forward.
    void secureNoticeCard(const QString& volumePath) override;
    /// The card's sheet, else the today page.
    void showNoticeCardSheet(const QString& volumePath) override;
    void allowNoticeCard(const MountedVolume& volume) override;
    void openNoticeLink(const kelvast::DeepLink& link) override;
    void showNoticeToday() override;
    void showNoticePost(const QUuid& post) override;
    void sendNoticeReelToEdits(const QUuid& assignment) override;
    void queueSnoozedNotice(const NoticeRequest& request) override;

private:
    Links m_links;
};

} // namespace quorvel
