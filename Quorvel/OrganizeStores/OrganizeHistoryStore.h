#pragma once

// The application's one holder of the organize history: the checks and
// cleanup runs of the past with their scores ("ordnen-verlauf.json" in the
// support folder), and what the last check found new since the one before,
// which lives only in memory and is empty after every start. Owned by the
// central model, bound to the GUI thread. Each property tells its own
// change signal, only when the value really changes.

#include "library/OrganizeCleanup.h"
#include "library/OrganizeHistory.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace quorvel {

class OrganizeHistoryStore : public QObject {
    Q_OBJECT
public:
    /// Loads the history; a missing file gives an empty one without a word,
    /// a damaged or unreadable one an empty one with the loader's notice.
    explicit OrganizeHistoryStore(QObject* parent = nullptr);

    /// "ordnen-verlauf.json" in the support folder.
    static QString file();

    const kelvast::OrganizeHistory& history() const { return m_history; }
    /// Not saved: callers that record a check call save() afterwards.
    void setHistory(const kelvast::OrganizeHistory& history);
    const QList<kelvast::OrganizeHistory::News>& news() const { return m_news; }
    void setNews(const QList<kelvast::OrganizeHistory::News>& news);

    /// Records a finished cleanup run with the score measured before it,
    /// dated now, and saves.
    void record(const kelvast::OrganizeCleanup::Outcome& run, int score);
    /// Writes the history through the support folder's guarded save.
    void save();

    /// The clock of `record`; tests replace it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

signals:
    void historyChanged();
    void newsChanged();

private:
    kelvast::OrganizeHistory m_history;
    QList<kelvast::OrganizeHistory::News> m_news;
};

} // namespace quorvel
