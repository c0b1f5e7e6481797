#pragma once

// Shared setup of the access tests: the confined-run switch, the real home
// folder and the readability check steered per test and restored after.

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/tests/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <unistd.h>

namespace quorvel::testing {

class AccessCoreTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        FolderAccess::setSandboxedForTesting(false);
        FolderAccess::setRealHomeForTesting(tempPath(QStringLiteral("home")));
        // Paths listed here count as unreadable; everything else readable.
        FolderAccess::setReadableCheckForTesting([this](const QString& path) { return !locked.contains(path); });
        // Paths listed in `readOnly` cannot be written; everything else can.
        FolderAccess::setWritableCheckForTesting([this](const QString& path) { return !readOnly.contains(path); });
    }
    void TearDown() override
    {
        FolderAccess::setSandboxedForTesting(std::nullopt);
        FolderAccess::setRealHomeForTesting(std::nullopt);
        FolderAccess::setReadableCheckForTesting({});
        FolderAccess::setWritableCheckForTesting({});
        AppCoreTest::TearDown();
    }

    static void sandboxed(bool on) { FolderAccess::setSandboxedForTesting(on); }

    /// Makes a folder below the test's temporary folder and answers its path.
    QString folder(const QString& name) const
    {
        const QString path = tempPath(name);
        QDir().mkpath(path);
        return path;
    }

    QSet<QString> locked;
    QSet<QString> readOnly;
};

/// A panel that answers from a queue and records what it was asked.
template <typename Panel> struct ScriptedPanelOf {
    QList<std::optional<QString>> answers;
    QList<Panel> asked;

    std::function<std::optional<QString>(const Panel&)> picker()
    {
        return [this](const Panel& panel) {
            asked.append(panel);
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        };
    }
};
using ScriptedPanel = ScriptedPanelOf<FolderAccess::Panel>;
using ScriptedFilePanel = ScriptedPanelOf<FolderAccess::FilePanel>;

} // namespace quorvel::testing
