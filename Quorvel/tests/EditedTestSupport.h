/*
 * Lets a view test decide what the edited-versions store reports, without a real build. The
 * services subclass hands the fake store to whoever calls makeEdited() and keeps a raw pointer to
 * it, so the test can push an index, progress or readiness into the same object the model reads.
 */
#pragma once

// A model whose edited-versions store shows what the test sets (it never
// builds), and records of its index.

#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "library/EditedVersionIndex.h"

namespace quorvel::testing {

// The text must be a valid relative path, since the result of make() is dereferenced without a
// check.
inline kelvast::RelativePath editedPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

/// An edited versions store whose state the test sets; it never builds.
class ShownEditedStore : public EditedStore {
public:
    using EditedStore::setIndex;
    using EditedStore::setProgress;
    using EditedStore::setReady;
    void refresh(const QString&, const QList<kelvast::LibraryFile>&, const QList<kelvast::Trip>&, qint64) override
    {
        ++refreshes;
    }
    // Counts calls, so a test can compare it before and after an action.
    int refreshes = 0;
};

class EditedViewServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Not owned and null until makeEdited() has run; it must not be used after the returned store
    // is destroyed.
    ShownEditedStore* edited = nullptr;
    std::unique_ptr<EditedStore> makeEdited() override
    {
        auto made = std::make_unique<ShownEditedStore>();
        edited = made.get();
        return made;
    }
};

inline kelvast::EditedVersion editedVersion(const QString& path, std::optional<kelvast::EditingTool> tool,
                                            const std::optional<QString>& original,
                                            std::optional<kelvast::MatchConfidence> confidence)
{
    return kelvast::EditedVersion{editedPath(path), kelvast::EditVerdict::edited(tool),
                                  original ? std::optional<kelvast::RelativePath>(editedPath(*original)) : std::nullopt,
                                  confidence};
}

inline kelvast::EditedVersion originalRecord(const QString& path)
{
    return kelvast::EditedVersion{editedPath(path), kelvast::EditVerdict::original(), std::nullopt, std::nullopt};
}

} // namespace quorvel::testing
