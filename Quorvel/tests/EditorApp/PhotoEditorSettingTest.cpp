#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SettingOwnerTestSupport.h"

namespace quorvel::testing {

class PhotoEditorSettingTest : public AppCoreTest {};

// "photoEditor" holds the program's raw value; nothing or another text is
// Lightroom Classic.
TEST_F(PhotoEditorSettingTest, PhotoEditorHasItsKeyDefaultAndChange)
{
    const QString key = QStringLiteral("photoEditor");
    expectOwnedSetting(
        defaults(),
        OwnedSetting<EditorApp>{
            "photoEditor", key, EditorApp::lightroomClassic, EditorApp::lightroom, [] { return storedPhotoEditor(); },
            [](const EditorApp& app) { setPhotoEditor(app); },
            [key](const kelvast::platform::Defaults& d) { return d.string(key) == QStringLiteral("lightroom"); },
            [key](kelvast::platform::Defaults& d) { d.setString(key, QStringLiteral("lightroomClassic")); },
            &connectPhotoEditorChanges});
    defaults().setString(key, QStringLiteral("Lightroom"));
    EXPECT_EQ(storedPhotoEditor(), EditorApp::lightroomClassic);
}

} // namespace quorvel::testing
