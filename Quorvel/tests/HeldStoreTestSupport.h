#pragma once

// Boards and libraries several model tests hand to the application model:
// an assignment board whose personal store the test holds, and a library
// whose folder and state the test sets.

#include "Quorvel/tests/AssignmentServiceTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"

namespace quorvel::testing {

/// The sidebar tests' board whose personal store can be one the test holds.
class HeldStoreAssignments : public SetAssignmentBoard {
public:
    std::optional<kelvast::tasks::AssignmentRepository> repository(const AssignmentScope& scope) const override
    {
        if (scope.isSolo() && store)
            return kelvast::tasks::AssignmentRepository::solo(store);
        return AssignmentService::repository(scope);
    }
    std::shared_ptr<BreakableStore> store;
};

/// The adventures the test sets, with the folder and state it sets; never
/// replaced by a scan.
class DrivenLibrary : public GroupLibrary {
public:
    using GroupLibrary::GroupLibrary;
    using LibraryStore::setFolder;
    using LibraryStore::setState;
    void refresh() override {}
};

/// The sidebar tests' services with a `DrivenLibrary`.
class DrivenLibraryServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<DrivenLibrary>(LibraryStore::Environment::standard());
        driven = made.get();
        return made;
    }
    DrivenLibrary* driven = nullptr;
};

} // namespace quorvel::testing
