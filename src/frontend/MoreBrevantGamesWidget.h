// The cross-promotion panel (widget type "MoreBrevantGamesWidget"): the
// maker's other games as icons that slide in one after another, light up
// under the pointer with a tool-tip, and open one of their links when
// clicked; optionally a big button with links of its own; the panel frame
// and a back button ("MoreBrevantGamesBack").
//
// Files: "MoreBrevantGamesWidget_Settings.xml" (decoration and layouts) in
// the working folder, and in the branding folder beside it
// ("..\screenbranding\advertisement\") "mbg_settings.xml" (switches),
// "mbg_links.xml" (icons and links) and "mbg_resources.xml" (pictures,
// descriptions, big buttons). Only web links are opened, and pictures are
// read only from inside the branding folder.
//
// Messages: "Init", "Appear", "Release", "KeyPress" in developer mode ("r":
// "Release", "Init", "Appear").
#pragma once

#include "frontend/BonusItems.h"
#include "frontend/LinkNotice.h"
#include "core/Spline.h"
#include "gui/Widget.h"
#include "render/Text.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class HandButtonWithBlick;
class HintWindow;
class TiXmlElement;

extern const char* const kMbgSettingsFile;
extern const char* const kMbgBrandingFolder;

class MBGBaseItem
{
public:
    MBGBaseItem(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);
    virtual ~MBGBaseItem();

    MBGBaseItem(const MBGBaseItem&) = delete;
    MBGBaseItem& operator=(const MBGBaseItem&) = delete;

    virtual void Draw();
    virtual void Update(float dt);
    virtual void MouseMove(const IPoint& point);
    virtual bool MouseDown(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    virtual void Reset(int value);
    virtual int GetLayerIndex();
    virtual std::string GetName();
    virtual bool HitTest(const IPoint& point);

    int x = 0;
    int y = 0;
    int yBound = 0;
    GUI::Widget* owner = nullptr;
    std::string type;
};

class MBGTexture : public MBGBaseItem
{
public:
    MBGTexture(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);
    void Draw() override;
    Render::Texture* texture = nullptr;
};

// Drawn only while no big button is shown.
class IfNoButtonTexture : public MBGTexture
{
public:
    using MBGTexture::MBGTexture;
    std::string GetName() override;
};

class MBGCloud : public MBGTexture
{
public:
    MBGCloud(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);
    void Draw() override;
    void Update(float dt) override;
    float speed = 0.0f;
    float offset = 0.0f;
};

class MBGVetka : public MBGTexture
{
public:
    MBGVetka(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);
    void Draw() override;
    void Update(float dt) override;
    float Angle() const;
    IPoint pivot;
    float phase = 0.0f;
    float speed = 0.0f;
    float amplitude = 0.0f;
};

// The big button: its own pictures from the branding folder, a hand button
// "MBGButton" at (518, 110), and links of its own.
class MBGButton : public MBGBaseItem
{
public:
    MBGButton(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps = nullptr);
    ~MBGButton() override;

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    bool HitTest(const IPoint& point) override;

    std::vector<std::unique_ptr<Render::Texture>> pictures;
    std::unique_ptr<HandButtonWithBlick> button;
    std::vector<std::string> links;
    bool pressed = false;
    // The last release tried a link that could not be opened; the panel
    // reads and clears it.
    bool linkFailed = false;
};

typedef std::shared_ptr<MBGBaseItem> MBGItemPtr;

class MBGIcon
{
public:
    explicit MBGIcon(const std::string& name);
    ~MBGIcon();

    MBGIcon(const MBGIcon&) = delete;
    MBGIcon& operator=(const MBGIcon&) = delete;

    // From a resource entry, the layout's place and side, and the delay.
    void Init(const BonusXmlNode* entry, const IPoint& where, const std::string& dir, float startDelay,
              BonusXmlGaps* gaps = nullptr);
    void Appear();
    void Update(float dt);
    void Draw();
    bool HitTest(const IPoint& p) const;
    void MouseMove(const IPoint& p);
    bool MouseDown(const IPoint& p);
    void MouseUp(const IPoint& p);

    static constexpr float kHoverTime = 0.15f;
    static constexpr float kAppearTime = 0.4f;

    TText description;
    std::string name;
    int state = 0;
    std::unique_ptr<Render::Texture> picture;
    Render::Texture* mask = nullptr;
    Render::Texture* glowFrame = nullptr;
    float hoverTime = 0.0f;
    float appearTime = 0.0f;
    float delay = 0.0f;
    float startDelay = 0.0f;
    SplinePath<float> slide;
    SplinePath<float> tilt;
    IPoint position;
    bool pressed = false;
    bool hovered = false;
    std::vector<std::string> links;
    std::unique_ptr<HintWindow> toolTip;
    // As the big button's.
    bool linkFailed = false;

private:
    void DrawPicture();
    int PictureWidth() const;
    int PictureHeight() const;
};

class MoreBrevantGamesWidget : public GUI::Widget
{
public:
    MoreBrevantGamesWidget(const std::string& name, TiXmlElement* element);
    ~MoreBrevantGamesWidget() override;

    void Update(float dt) override;
    void Draw() override;
    void MouseMove(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;

    // The four files from the working folder and the branding folder (tests
    // give other folders).
    void LoadSettings(const std::string& settingsFile = kMbgSettingsFile,
                      const std::string& brandingFolder = kMbgBrandingFolder);
    // The same from the four texts.
    void LoadSettingsTexts(std::vector<char>& switches, std::vector<char>& settings, std::vector<char>& linkList,
                           std::vector<char>& resources);
    void Release();

    static const std::size_t kMaxFileSize = 1 << 20;
    static constexpr int kMaxFileDepth = 16;
    // The most icons and links an icon keeps; further ones are logged and
    // left out.
    static constexpr int kMaxIcons = 100;
    static constexpr int kMaxLinks = 100;

    bool BigButtonShown() const;

    std::vector<MBGItemPtr> items;
    std::vector<std::shared_ptr<MBGIcon>> icons;
    std::map<std::string, std::shared_ptr<MBGIcon>> iconsByName;
    std::shared_ptr<MBGButton> bigButton;
    std::unique_ptr<HandButtonWithBlick> backButton;
    int mode = 0;
    bool linksEnabled = false;
    // Shown where a click tried a link that could not be opened.
    LinkNotice notice;

private:
    BonusScreenFrame frame;
};

// Opens one of the links at random (RandomInt over their number) when it is
// a web link; anything else is refused and logged. False when the link drawn
// could not be opened (no links at all is not a failure).
bool OpenRandomLink(const std::vector<std::string>& links);

// The disk path of a picture the branding files name, when it lies inside
// the branding folder; empty (logged) otherwise.
std::string BrandingPicturePath(const std::string& path);
// The branding folder pictures must lie in (tests point it elsewhere).
void SetBrandingFolder(const std::string& folder);

GUI::Widget* CreateMoreBrevantGamesWidget(TiXmlElement* element);
