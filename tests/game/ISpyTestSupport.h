#pragma once
// Shared helpers of the hidden-object tests: pictures with hit masks that
// need no GL, a stand-in for the hidden-object screen that records what it
// hears and answers "Is Need" and "Get Customer Pos" from small tables, and
// a scene fixture in a scratch folder.

#include "ControlsTestSupport.h"
#include "base/GameSounds.h"
#include "ispy/ISpyField.h"

#include "../core/FilesTestUtil.h"
#include "app/Input.h"
#include "core/GameInfo.h"
#include "core/Random.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ispytest {

// A picture of the given size whose hit mask is set where opaque(x, y)
// holds (all of it without a test); never uploaded.
inline std::unique_ptr<Render::Texture> MaskPicture(int width, int height,
                                                    const std::function<bool(int, int)>& opaque = nullptr)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = width;
    t->imageHeight = t->textureHeight = height;
    const int rowLength = (width + 7) / 8;
    t->hitMaskEnabled = 1;
    t->hitMask.assign(std::size_t(rowLength * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!opaque || opaque(x, y))
                t->hitMask[std::size_t(y * rowLength + x / 8)] |= uint8_t(1u << (x % 8));
    return t;
}

// Sounds asked for by name.
class RecordingSounds : public GameSounds
{
public:
    RecordingSounds() { SetGameSounds(this); }
    ~RecordingSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        return 1;
    }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    std::vector<std::string> played;
};

// The widget "ISpyField" of the layer "ISpyField": it records every message
// as "name data", passes it on to the scene as the screen does, and answers
// the items' questions.
class RecordingScreen : public GUI::Widget
{
public:
    RecordingScreen(ISpyField* scene) : GUI::Widget("ISpyField"), field(scene) {}

    void AcceptMessage(const Message& message) override
    {
        heard.push_back(message.getPublisher() + " " + message.getData());
        if (field)
            field->AcceptMessage(message);
    }
    Message QueryState(const Message& query) override
    {
        const std::string id = query.getData();
        if (query.is("Is Need")) {
            asked.push_back(id);
            return Message(wanted.count(id) ? "ItemFound" : "ItemNotFound");
        }
        if (query.is("Get Customer Pos")) {
            Message answer("Customer Pos");
            if (!withoutPos)
                answer.getVariables().setPoint("pos", customerPos);
            return answer;
        }
        return Message();
    }
    std::vector<std::string> Heard(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const std::string& h : heard)
            if (h.compare(0, name.size() + 1, name + " ") == 0)
                out.push_back(h);
        return out;
    }

    ISpyField* field;
    std::set<std::string> wanted;
    IPoint customerPos{700, 600};
    bool withoutPos = false;
    std::vector<std::string> heard;
    std::vector<std::string> asked; // "Is Need" questions by object id
};

// A scene test: a scratch folder with a log of its own, pictures by name in
// the group "G", effects of the hidden-object library, recorded sounds, a
// fixed random sequence and, unless told otherwise, the recording screen.
class SceneTest : public ::testing::Test
{
protected:
    SceneTest()
    {
        SeedRandom(4242);
        ISpyTutorialStep.clear();
        ISpyTrainWindowShown = false;
        Core::InputState::Clear();
        LoadEffectLibrary(std::string(HM_SOURCE_DIR) + "/content/effects/ISpyLevelEffects.xml", "Common");
        WriteFile("ISpySettings.xml", "<ISpySettings><ScaleSpline><Point x='1'/><Point x='1.5'/><Point x='1'/>"
                                      "</ScaleSpline><FlyScaleSpline><Point x='1'/><Point x='0.5'/>"
                                      "</FlyScaleSpline></ISpySettings>");
    }
    ~SceneTest() override
    {
        Core::guiManager().DeleteAllLayers();
        ClearEffectLibrary();
        gameInfoInstance->setGlobalBool("DevMode", false);
        Core::InputState::Clear();
    }

    void WriteFile(const std::string& name, const std::string& text) const
    {
        filestest::WriteFile(folder.path / name, text);
    }
    std::string ReadFile(const std::string& name) const { return filestest::ReadText(folder.path / name); }

    // Puts the recording screen in place.
    RecordingScreen& Screen()
    {
        if (!screen) {
            screen = new RecordingScreen(&field);
            auto* layer = new Layer("ISpyField");
            layer->AddWidget(screen);
            Core::guiManager().AddLayer(layer);
        }
        return *screen;
    }

    // Writes the scene file with the given "objects" body (and anything
    // before it) and loads it.
    void Load(const std::string& body, const std::string& group = std::string(), int count = 20)
    {
        WriteFile("scene.xml", "<scene>" + body + "</scene>");
        ISpyLevelInfo level;
        level.resourceGroup = "G";
        level.path = "scene.xml";
        level.group = group;
        level.count = count;
        field.LoadScene(level);
    }

    // A picture element.
    static std::string Picture(const std::string& id, int x, int y, const std::string& more = std::string(),
                               const std::string& texture = "Box", const std::string& children = std::string())
    {
        return "<picture objectId='" + id + "' textureId='" + texture + "' x='" + std::to_string(x) + "' y='" +
               std::to_string(y) + "' angle='0' xZoom='1' yZoom='1' alpha='255' " + more + ">" + children +
               "</picture>";
    }

    ISpyItem* Item(const std::string& id)
    {
        for (auto& item : field.items)
            if (item->objectId == id)
                return item.get();
        return nullptr;
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    controlstest::PictureShelf shelf;
    RecordingSounds sounds;
    RecordingScreen* screen = nullptr; // owned by its layer
    ISpyField field;
};

} // namespace ispytest
