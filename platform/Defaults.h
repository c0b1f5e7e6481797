#pragma once

// The process-wide user defaults: a typed key-value store kept in one JSON
// file that is replaced atomically. Types are kept apart (a string stored
// under a key is not an integer when read as one), as the readers of the
// stored settings rely on it. A second running instance opens the store
// read-only: it sees and changes values in memory but never writes the file.
// The file is opened without waiting (a FIFO never hangs the start); a file
// that cannot be read is never written over, and a damaged one only after
// its bytes were kept aside.

#include "platform/OwnFiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <optional>

namespace kelvast::platform {

class Defaults : public QObject {
    Q_OBJECT
public:
    /// A store backed by `filePath` (created on the first write).
    explicit Defaults(QString filePath, QObject* parent = nullptr);
    ~Defaults() override;

    /// The process-wide store: "$XDG_CONFIG_HOME/Brevlin/defaults.json"
    /// unless a test or the application installed another one.
    static Defaults& standard();
    /// Makes `store` the process-wide store (tests, second instance); the
    /// caller keeps ownership. nullptr restores the built-in one.
    static void setStandard(Defaults* store);

    QString filePath() const { return m_filePath; }

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    bool contains(const QString& key) const;
    QStringList keys() const;

    /// Stored value with its type: QString, QByteArray, qint64, double, bool,
    /// QDateTime, QVariantList or QVariantMap (nested values likewise).
    QVariant value(const QString& key) const;

    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setBool(const QString& key, bool value);
    void setDate(const QString& key, const QDateTime& value);
    void setArray(const QString& key, const QVariantList& value);
    void setDictionary(const QString& key, const QVariantMap& value);
    /// Sets any supported value; an unsupported type is refused (false).
    bool setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    /// Keeps a copy of the value under `key` (whatever its type) under
    /// "<key>.defekt-<Unix seconds of now>", with "-2", "-3", … appended when
    /// that key is taken, so an earlier copy is never replaced. When a copy
    /// with the same value is kept already, no second one is made. Answers
    /// the new key, or an empty text when nothing was copied.
    QString keepAside(const QString& key, const QDateTime& now);
    /// `keepAside`, then removes `key` once its value is safe in a copy.
    /// Answers the new key, or an empty text when no new copy was made.
    QString moveAside(const QString& key, const QDateTime& now);

    /// Writes pending changes now and waits until the file holds them (and
    /// whatever was handed to the writer before). False when the file could
    /// not be written (the values stay in memory and the next change tries
    /// again) or must not be (`isFileUnreadable`). Changes are otherwise
    /// written 200 ms after the last one, on the writer thread of the
    /// program's own files (`OwnFileWriter`): the calling thread never waits
    /// for the disk then.
    bool sync();

    /// The largest settings file read; a larger one counts as damaged and
    /// is kept aside unread (a second name of the file, made 0600).
    static constexpr qint64 maximumFileSize = qint64(256) << 20;

    /// The file did not decode at start: its bytes were copied aside under
    /// this name ("defaults.defekt-<UTC stamp yyyyMMddTHHmmssZ>.json", then
    /// "-1" … "-99" before ".json") (written and flushed before the file may be replaced) and
    /// the store started with what could be read. Empty when nothing was set
    /// aside.
    QString setAsidePath() const { return m_setAsidePath; }
    /// The file could not be opened or read at start (no permission, a disk
    /// error, not a regular file), or it did not decode and no copy of it
    /// could be set aside: this run keeps its settings in memory only and
    /// never writes the file (`sync()` answers false). The application tells
    /// the user once.
    bool isFileUnreadable() const { return m_fileUnreadable; }

signals:
    /// A key changed (set or removed), from this process.
    void changed(const QString& key);

private:
    void load();
    void markDirty();
    /// Hands the values to the writer thread as the file's new content.
    void postWrite();

    QString m_filePath;
    QVariantMap m_values;
    QTimer m_flushTimer;
    QString m_setAsidePath;
    bool m_readOnly = false;
    bool m_dirty = false;
    bool m_fileUnreadable = false;
    /// The writer's number of this store's last write, and how many it made.
    quint64 m_lastWrite = 0;
    quint64 m_writes = 0;
    std::atomic<bool> m_lastWriteFailed = false;
};

} // namespace kelvast::platform
