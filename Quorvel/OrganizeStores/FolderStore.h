#pragma once

// The manual collections: named lists of references to library recordings,
// each of which may belong to an adventure. A collection holds
// library-relative paths only; nothing here copies, moves or removes a
// recording. Kept in "sammlungen-hand.json" of the support folder; the
// collections of the earlier "ordner.json" are taken over once each (that
// file is only read). One instance, made by the central model, bound to the
// GUI thread.
//
// `listChanged` follows every editing call; `usageChanged` only a real
// change of the counts.

#include "Quorvel/OrganizeStores/ManualCollectionsModel.h"
#include "core/RelativePath.h"
#include "library/LogicalFolder.h"
#include "library/OrganizeRelocation.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class FolderStore : public QObject, public ManualCollectionsModel {
    Q_OBJECT
public:
    /// Loads the list and takes over what "ordner.json" holds that was not
    /// taken over before; writes the list at once only when it took any.
    FolderStore();

    QObject* manualCollectionsObject() override { return this; }
    const kelvast::LogicalFolderList& list() const override { return m_list; }
    /// Per library path, the number of manual collections holding it.
    const QHash<kelvast::RelativePath, int>& usage() const { return m_usage; }

    /// "sammlungen-hand.json" and "ordner.json" in the support folder.
    static QString file();
    static QString legacyFile();

    /// The collection with this id (as UUID text), else the first whose
    /// name equals the text ignoring letter case.
    std::optional<kelvast::LogicalFolder> folder(const QString& idOrName) const;
    /// The collections whose items hold exactly this path; none for a text
    /// that is no library path.
    QList<kelvast::LogicalFolder> folders(const QString& containing) const;

    // These save every time, also when the list did not change.
    kelvast::LogicalFolder create(const QString& name, const std::optional<QString>& adventureID) override;
    void restore(const QList<kelvast::RelativePath>& items, const QUuid& id);
    void delete_(const QUuid& id) override;
    void rename(const QUuid& id, const QString& name) override;
    void setAdventure(const QUuid& id, const std::optional<QString>& adventureID) override;
    void relocate(const kelvast::OrganizeRelocation& relocation);

    // These save only when they changed something; texts that are no
    // library path are dropped. The number of paths added or removed.
    int add(const QStringList& paths, const QUuid& id);
    int remove(const QStringList& paths, const QUuid& id);

    void connectListChanges(QObject* context, std::function<void()> changed) override;

signals:
    void listChanged();
    void usageChanged();

private:
    void recount();
    void edited();

    kelvast::LogicalFolderList m_list;
    QHash<kelvast::RelativePath, int> m_usage;
};

} // namespace quorvel
