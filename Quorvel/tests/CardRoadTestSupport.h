#pragma once

// What the end-to-end tests of the card road wait on: the card in the reader
// and the moment nothing of the road works any more.

#include "Quorvel/AppModel/AppModel.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::cardroadtest {

inline CardSession* firstSession(AppModel& model)
{
    const QList<CardSession*> sessions = model.cardRoad().cardSessions();
    return sessions.isEmpty() ? nullptr : sessions.first();
}

/// Nothing of the road works: no pass of the protection, no camera-mark read
/// after a library change, no library listing or metadata pass (which writes
/// its cache into the support folder when it ends), no import, check or
/// refresh of the card. The model is never taken down under any of them.
inline bool roadIdle(AppModel& model)
{
    Protection& protection = model.protection();
    const CardSession* card = firstSession(model);
    const std::shared_ptr<RatingsRefresh>& marks = model.ratings().cameraTask();
    const LibraryStore& library = model.library();
    return !protection.isBusy() && !protection.isSecuring() && !protection.isCounting() && (!marks || marks->hasEnded())
        && !library.isRefreshing() && !library.metadataProgress()
        && (!card || (!card->isImporting() && !card->verifyProgress() && !card->hasRefreshTask()));
}

/// The card's release is in the book.
inline bool released(AppModel& model)
{
    const CardSession* card = firstSession(model);
    return card && model.releases().book().release(card->identity).has_value();
}

/// Writes `bytes` to `path`, making its folder.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// The bytes of `path`; empty when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace quorvel::cardroadtest
