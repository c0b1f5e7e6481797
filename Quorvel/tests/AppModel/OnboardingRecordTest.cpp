/*
 * Stores different values under one settings key and checks what done() and stored() make of each,
 * then checks that setDone() writes true and that the store announces this key once.
 */
#include "Quorvel/AppModel/OnboardingRecord.h"
#include "Quorvel/tests/AppTestSupport.h"

namespace quorvel::testing {

class OnboardingRecordTest : public AppCoreTest {};

// "onboardingDone": done only for a stored true; stored for anything.
TEST_F(OnboardingRecordTest, DoneAndStoredFollowTheKey)
{
    const QString key = QStringLiteral("onboardingDone");
    const struct {
        const char* what;
        std::function<void(kelvast::platform::Defaults&)> store;
        bool done;
        bool stored;
    } rows[] = {
        {"nothing", [key](kelvast::platform::Defaults& d) { d.remove(key); }, false, false},
        {"false", [key](kelvast::platform::Defaults& d) { d.setBool(key, false); }, false, true},
        {"true", [key](kelvast::platform::Defaults& d) { d.setBool(key, true); }, true, true},
        {"text", [key](kelvast::platform::Defaults& d) { d.setString(key, QStringLiteral("ja")); }, false, true},
    };
    for (const auto& row : rows) {
        // Each row overwrites the one before, and the first removes the key, so the rows don't
        // depend on what was stored earlier. The text "ja" counts as stored but not as done.
        row.store(defaults());
        EXPECT_EQ(OnboardingRecord::done(), row.done) << row.what;
        EXPECT_EQ(OnboardingRecord::stored(), row.stored) << row.what;
    }

    // The key is removed so that setDone() makes a real change.
    defaults().remove(key);
    int stores = 0;
    QObject listener;
    // The signal carries the name of the changed key, so changes to other keys are not counted.
    QObject::connect(&defaults(), &kelvast::platform::Defaults::changed, &listener,
                     [&stores, key](const QString& changed) { stores += changed == key ? 1 : 0; });
    OnboardingRecord::setDone();
    EXPECT_EQ(defaults().boolean(key), true);
    EXPECT_EQ(stores, 1);
}

} // namespace quorvel::testing
