#pragma once

// A test over a temporary folder: files put into it and read from it
// directly, beside the store under test.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvast::tasks::testing {

class StoreFolderTest : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    /// Writes a file, creating its folders.
    void put(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    /// The file's bytes; empty when it cannot be read.
    QByteArray contents(const QString& relative) const
    {
        QFile file(at(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

} // namespace kelvast::tasks::testing
