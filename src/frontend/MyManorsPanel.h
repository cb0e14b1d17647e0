// The manors panel (widget type "MyManorsPanel", the hub's widget "MyManors"
// on the layer "MyManors"): the player's ranches side by side, each with a
// screenshot and its name, and empty slots up to the next multiple of three.
// An empty slot offers a new farm once the player has seen the end of the
// game ("EndOfGameShowed"), before that it shows a swinging lock.
//
// Picking another ranch saves a screenshot of the ranch being left (the
// active one) and queues "StartRanch" (data: the picked id; "Width",
// "Height"); picking a new-farm slot adds a ranch, saves the screenshot and
// queues "NewFarm" (data: the new id); picking the active ranch queues
// ("CancelButton", "press") as the cancel button does.
//
// Messages: "InitPanel"; "StartRanch" and "CreateScreenshot" (ints "Width",
// "Height"); "KeyPress" in developer mode: "r" rebuilds, "e" and "w" set and
// clear "EndOfGameShowed" and rebuild.
//
// Screenshots: <user folder>ScreenShots/<player>/<ranch id>.jpg, the player's
// name with every byte but letters, digits, space, "_" and "-" written as
// "%XX" so that no name leads out of the folder; ranch ids other than
// decimal digits get no file.
#pragma once

#include "controls/Lock.h"
#include "gui/Widget.h"
#include "render/Text.h"

#include <memory>
#include <string>
#include <vector>

class HandButtonSimple;
class TiXmlElement;

namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace Render {
class Texture;
}

// The padlock of a locked slot: its own pictures and place.
class MyManorsLock : public Lock
{
public:
    void LoadTextures() override;
    void Draw() override;

    Render::Texture* frontTexture = nullptr;
    Render::Texture* backTexture = nullptr;
};

class MyManorsPanel : public GUI::Widget
{
public:
    static const char* const kSettingsFile; // "MyManorsPanel_Settings.xml"
    static const std::size_t kMaxSettingsSize = 1 << 16;
    static constexpr int kMaxSettingsDepth = 8;

    class Slot
    {
    public:
        explicit Slot(MyManorsPanel* panel);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        void Init(const IPoint& position, const std::string& ranchId);
        void Update(float dt);
        void Draw();
        // A solid rectangle of the slot's size in black of alpha v.
        void DrawShade(float v);
        void MouseMove(const IPoint& point);
        bool MouseDown(const IPoint& point);
        void MouseUp();

        int state = 0;
        MyManorsLock lock;
        IPoint position;
        IPoint lockPosition{119, 107};
        FPoint offset;
        Render::Texture* backTexture = nullptr;
        Render::Texture* frontTexture = nullptr;
        Render::Texture* emptyTexture = nullptr;
        std::unique_ptr<Render::Texture> screenshot;
        Render::Texture* standardScreenshot = nullptr;
        bool hovered = false;
        bool pressed = false;
        std::string ranchId;
        std::string ranchName;
        int captionY = 20;
        IPoint screenshotPosition{10, 50};
        TText emptyFarmText;
        float hoverTime = 0.0f;
        float hoverTimeMax = 0.1f;
        float pressTime = 0.0f;
        float pressTimeMax = 0.1f;
        MyManorsPanel* panel = nullptr;
        FPoint hoverOffset;
        FPoint pressOffset;
    };

    MyManorsPanel(const std::string& name, TiXmlElement* element);
    ~MyManorsPanel() override;

    void Update(float dt) override;
    void Draw() override;
    void MouseMove(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;

    // Rebuilds the cancel button and the slots from the settings file.
    void InitPanel();
    // The same from a settings text; a text that does not parse leaves the
    // panel empty (logged).
    void InitPanelText(std::vector<char>& text, const std::string& file);
    // Draws the ranch scene into a picture of the stored size and saves it
    // under the active ranch's id.
    void CreateScreenshot();
    // The same with the scene given (and the widgets under it): drawn
    // scaled to the stored size into a target cleared to red, saved as JPEG
    // of quality 80. False (logged) when nothing was written.
    bool SaveScreenshot(GUI::Widget& scene, const std::vector<GUI::Widget*>& backdrop = {});
    // Sets the size of the next screenshot.
    void SetScreenshotSize(int width, int height)
    {
        screenshotWidth = width;
        screenshotHeight = height;
    }

    // The screenshot file of a ranch of the active player; empty (logged
    // when `log`) for an id that is not decimal digits.
    static std::string ScreenshotPath(const std::string& ranchId, bool log);
    // The folder of the active player's screenshots.
    static std::string ScreenshotFolder();
    // The player's name as a safe folder name.
    static std::string EncodeName(const std::string& name);
    // The smallest decimal id no ranch of the active player has.
    static std::string NewRanchId();

    const std::vector<std::shared_ptr<Slot>>& Slots() const { return slots; }
    HandButtonSimple* CancelButton() const { return cancelButton.get(); }
    int ScreenshotWidth() const { return screenshotWidth; }
    int ScreenshotHeight() const { return screenshotHeight; }
    const IRect& GetClippingRect() const { return clippingRect; }
    int GetShiftBetweenSlots() const { return shiftBetweenSlots; }

private:
    void Build(const rapidxml::xml_node<char>* root, const std::string& file);
    void StoreSize(const Message& message);

    std::unique_ptr<HandButtonSimple> cancelButton;
    int slotsPerRow = 3;
    IPoint shiftSlots;
    int shiftBetweenSlots = 10;
    IRect clippingRect;
    int screenshotWidth = 0;
    int screenshotHeight = 0;
    std::vector<std::shared_ptr<Slot>> slots;
};

GUI::Widget* CreateMyManorsPanel(TiXmlElement* element);
