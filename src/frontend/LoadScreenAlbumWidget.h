// The album load screen (widget type "LoadScreenAlbumWidget", on the layer
// "LoadScreenAlbum"): a page of a photo album shown while the game moves
// between the ranch and a level. It shows one of the prepared photos, the
// one of the player's last purchase when there is one, with slanted caption
// lines, a border and a bar that follows the count of resources uploaded for
// the coming scene. Each transition learns how many resources it uploads
// (the global int "Album_" + key) so that the bar runs evenly next time.
//
// Messages (from the ranch cross-fade): "OnPushLayer" (data: the transition's
// name) picks a photo and restarts the bar; "OnBeginUpload"; "OnEndUpload"
// lets the bar run to its end and stores the count. "KeyPress" in developer
// mode: '+' and '-' step the caption, 'n' picks a photo, Page Up and Page
// Down step through the photos.
#pragma once

#include "core/Types.h"
#include "gui/Widget.h"
#include "render/Text.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class SmoothStateVisual;
class TiXmlElement;

namespace Render {
class Texture;
}

// Up to three caption lines of a photo (the text ids "textId0" to
// "textId2"); a missing id leaves its line out.
struct AlbumCaption
{
    AlbumCaption() = default;
    explicit AlbumCaption(const TiXmlElement* element);

    TText lines[3];
    bool present[3] = {false, false, false};
};

class AlbumPhoto
{
public:
    AlbumPhoto() = default;
    explicit AlbumPhoto(const TiXmlElement* element);

    // "PURCHASE": the purchase numbered by the value was made (its character
    // in the progress is not '0'; a place outside the progress is not);
    // "HISTORY": the story scene named by the value has been shown; any other
    // method: always.
    bool IsAvailable(const std::string& progress) const;
    // A caption chosen at random (one draw even without captions).
    void PickCaption();
    // The next caption (after the last the first) or the one before.
    void StepCaption(bool forward);
    // The current caption across the page, slanted, narrowed to fit.
    void DrawCaption();

    std::string value;
    std::string method = "TRUE";
    int currentCaption = 0;
    Render::Texture* texture = nullptr;
    std::vector<AlbumCaption> captions;
};

class AlbumProgress
{
public:
    AlbumProgress() = default;
    // Reads the "Progress" element; null leaves the defaults (logged by
    // the caller).
    explicit AlbumProgress(const TiXmlElement* element);

    void Update(float dt);
    void Draw();
    void AcceptMessage(const Message& message);

    // The key of a transition: "Album_" + name, with "_" + the ranch
    // iteration for "FromRanchToMatch3" and "_" + the player's
    // "CurISpyLevelName" (default "Ch1") for "FromRanchToISpy".
    static std::string KeyFor(const std::string& transition);
    // The bar's total for a stored count: trunc(stored x 1.05f), the
    // default 1000 for a stored value of 0 or less, held to 1..INT_MAX.
    static int ExpectedTotal(int stored);

    Render::Texture* bar = nullptr;
    Render::Texture* strip = nullptr;
    Render::Texture* barUp = nullptr;
    Render::Texture* loadingText = nullptr;
    FPoint barPosition;
    FPoint stripPosition;
    float fraction = 0.0f;
    float speed = 0.0f;
    float acceleration = 0.0f;
    int count = 0;
    int total = ExpectedTotal(0);
    float speedMin = 0.0f;
    float speedMax = 0.0f;
    bool finishing = false;
    int state = 0;
    std::string key;

private:
    void Start(const std::string& transition);
    void Finish();
    void DrawStrip();
};

class LoadScreenAlbumWidget : public GUI::Widget
{
public:
    static const char* const kFile; // "LoadScreenAlbum_Objects.xml"

    LoadScreenAlbumWidget(const std::string& name, TiXmlElement* element);
    ~LoadScreenAlbumWidget() override;

    void Update(float dt) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;

    // Reads the photos and the bar from a settings text (tests, fuzzing);
    // a text that does not parse leaves no photos and a default bar.
    void LoadText(const std::string& text, const std::string& file);
    // The photos, the border and the purchase lists from "Fotos".
    void LoadPhotos(const TiXmlElement* fotos);
    // Chooses the photo to show and changes the picture to it.
    void NextFoto();

    const std::vector<AlbumPhoto>& Photos() const { return photos; }
    std::vector<AlbumPhoto>& Photos() { return photos; }
    const std::vector<int>& History() const { return history; }
    std::vector<int>& History() { return history; }
    const std::map<std::string, std::vector<int>>& PurchasePhotos() const { return purchasePhotos; }
    int Current() const { return current; }
    AlbumProgress& Progress() { return progress; }
    SmoothStateVisual* Visual() const { return visual.get(); }

private:
    void DeveloperKey(int key);
    void Show(int index);

    std::vector<int> history;
    int current = 0;
    Render::Texture* background = nullptr;
    std::unique_ptr<SmoothStateVisual> visual;
    std::vector<AlbumPhoto> photos;
    Render::Texture* border = nullptr;
    std::map<std::string, std::vector<int>> purchasePhotos;
    AlbumProgress progress;
};

GUI::Widget* CreateLoadScreenAlbumWidget(TiXmlElement* element);
