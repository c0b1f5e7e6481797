#pragma once

// The application-wide notices: messages that stay until the user dismisses
// them, and short confirmations of which only the last three remain. Bound
// to the GUI thread; `post` and `noteDamagedSetting` may be called from any
// thread and hop over.

#include "Quorvel/SupportFile/AppNoticesModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvel {

class AppNotices : public QObject, public AppNoticesModel {
    Q_OBJECT
public:
    static AppNotices& shared();

    QObject* appNoticesObject() override { return this; }
    QStringList notices() const override { return m_messages; }
    void connectNoticeChanges(QObject* context, std::function<void()> changed) override;

    const QStringList& messages() const { return m_messages; }
    const QStringList& infos() const { return m_infos; }

    void addMessage(const QString& text);
    void addInfo(const QString& text);
    void dismiss(const QString& text);

    /// From any thread: adds the message on the GUI thread.
    static void post(const QString& text);
    /// From any thread: tells that a stored setting was damaged and where the
    /// old value was kept.
    static void noteDamagedSetting(const QString& key, const QString& keptAs);

    /// Empties both lists (tests).
    void clearForTesting();

signals:
    void messagesChanged();
    void infosChanged();

private:
    explicit AppNotices(QObject* parent = nullptr);
    void setMessages(const QStringList& list);
    void setInfos(const QStringList& list);

    QStringList m_messages;
    QStringList m_infos;
};

} // namespace quorvel
