#pragma once

// A temporary tree for the cleanup's tests, with a trash operation that
// files items into a folder of the tree by plain renames (so no test ever
// touches a real Trash) and small helpers to build and read files.

#include "library/OrganizeCleanupExecution.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/stat.h>

namespace kelvast::testtree {

struct TestTree {
    QTemporaryDir dir;
    QString bin;
    int trashed = 0;
    /// Names the trash refuses, with the sentence it throws.
    QMap<QString, QString> refuse;
    OrganizeCleanup::TrashOperation trash;

    TestTree()
    {
        bin = dir.filePath(QStringLiteral("Papierkorb"));
        QDir().mkpath(bin);
        trash = [this](const QString& path) {
            const QString name = QFileInfo(path).fileName();
            if (refuse.contains(name))
                throw OrganizeCleanup::OperationError(refuse.value(name));
            const QString target = bin + QLatin1Char('/') + QString::number(++trashed) + QLatin1Char('-') + name;
            if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
                throw OrganizeCleanup::OperationError(QStringLiteral("Umbenennen ging nicht."));
            return target;
        };
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    static void write(const QString& file, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << qPrintable(file);
        out.write(bytes);
    }

    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<fehlt>");
    }

    /// Something lies at `file` (a link is not followed).
    static bool there(const QString& file)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(file).constData(), &info) == 0;
    }

    /// Every regular file below `root` (relative path → content), hidden ones included.
    static QMap<QString, QByteArray> files(const QString& root)
    {
        QMap<QString, QByteArray> result;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            result.insert(QDir(root).relativeFilePath(file), read(file));
        }
        return result;
    }
};

} // namespace kelvast::testtree
