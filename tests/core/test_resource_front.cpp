// The program's resource manager as the lower layers see it: every call of
// Core::resourceManager reaches the installed manager; without one, lookups
// give none and the rest does nothing, with one log line.
#include <gtest/gtest.h>

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "render/Texture.h"
#include "resource_test_support.h"

using Core::ResourceManagerImpl;
using restest::DataFolder;
using restest::Hooks;

namespace {

// Installs a manager for one test and puts the program's back afterwards.
class Installed
{
public:
    explicit Installed(Core::IResourceManager* manager) { Core::SetResourceManager(manager); }
    ~Installed() { Core::SetResourceManager(&Core::ProgramResourceManager()); }
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(ResFront, CallsReachTheInstalledManager)
{
    EXPECT_EQ(Core::GetResourceManager(), &Core::ProgramResourceManager());

    DataFolder folder;
    Hooks hooks;
    ResourceManagerImpl own;
    Installed installed(&own);

    Core::resourceManager.LoadTexture("lamp", "Porch", "button.png", false);
    Core::resourceManager.UploadGroup("Porch");
    ASSERT_NE(own.textures.Find("lamp"), nullptr);
    EXPECT_TRUE(own.textures.Find("lamp")->uploaded);
    EXPECT_EQ(Core::ProgramResourceManager().textures.Find("lamp"), nullptr);
    EXPECT_EQ(Core::resourceManager.GetTexture("#lamp"), own.textures.Find("lamp")->resource);
    EXPECT_EQ(Core::resourceManager.GetUploadedGroups(), std::vector<std::string>{"Porch"});
    EXPECT_EQ(&Core::resourceManager.Lock(), &own.lock);

    // Code that knows the application's manager takes it as its own type.
    ResourceManagerImpl& full = Core::resourceManager;
    EXPECT_EQ(&full, &own);
}

TEST(ResFront, WithoutAManagerNothingHappensAndTheLogSaysSo)
{
    DataFolder folder;
    Hooks hooks;
    Installed none(nullptr);

    EXPECT_EQ(Core::resourceManager.GetTexture("anything.png"), nullptr);
    EXPECT_EQ(Core::resourceManager.GetAnimation("walk"), nullptr);
    EXPECT_EQ(Core::resourceManager.GetSheet("a.xml", "a.png", "G", false), nullptr);
    EXPECT_TRUE(Core::resourceManager.GetUploadedGroups().empty());
    Core::resourceManager.LoadTexture("lamp", "Porch", "button.png", false);
    Core::resourceManager.UploadGroup("Porch");
    Core::resourceManager.ReleaseAll();
    {
        // The lock still works, so that screen code can go on holding it.
        std::lock_guard<Core::ResourceLock> guard(Core::resourceManager.Lock());
    }
    EXPECT_TRUE(hooks.factory.Calls().empty());
    EXPECT_EQ(Core::ProgramResourceManager().textures.Find("lamp"), nullptr);
    EXPECT_EQ(Count(folder.Log(), "No resource manager is installed"), 1u);
}
