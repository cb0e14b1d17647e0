/*
 * Runs a loading screen that shows a photo album with captions and a progress bar. The album's XML
 * supplies the photos, the lists tying purchases to photos, and the bar's pictures and speeds.
 * "OnPushLayer" picks a photo and restarts the bar with the transition's name, Update moves the
 * bar by the count of uploaded resources, and "OnEndUpload" lets it run to the end. The count
 * reached is stored per transition and becomes the next run's estimate. Photos are referred to by
 * their index in the file, in the history and in the purchase lists alike.
 */
#include "frontend/LoadScreenAlbumWidget.h"

#include "base/ContentXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "controls/WideScreen.h"
#include "frontend/LoadScreens.h"

#include "app/ResourceFactory.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/GuiServices.h"
#include "gui/SmoothStateVisual.h"
#include "gui/WidgetFactory.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

const char* const LoadScreenAlbumWidget::kFile = "LoadScreenAlbum_Objects.xml";

namespace {

const char* const kLogTitle = "Album";

Render::Texture* TextureById(const std::string& id) { return Core::resourceManager.GetTexture(id, true); }

// Accepts a null element, so a lookup of a child that is not there can be passed straight in and
// yields the default.
std::string Attribute(const TiXmlElement* e, const char* name, const std::string& def = std::string())
{
    const char* text = e ? e->Attribute(name) : nullptr;
    return text ? std::string(text) : def;
}

// As "%d" reads it; a number beyond int is held to its ends.
int IntAttribute(const TiXmlElement* e, const char* name)
{
    const char* text = e ? e->Attribute(name) : nullptr;
    if (!text)
        return 0;
    return int(std::clamp<long long>(std::strtoll(text, nullptr, 10), INT_MIN, INT_MAX));
}

// Gives 0 for a null element, a missing attribute or text that does not start with a number.
float FloatAttribute(const TiXmlElement* e, const char* name)
{
    float value = 0.0f;
    const char* text = e ? e->Attribute(name) : nullptr;
    if (text)
        std::sscanf(text, "%f", &value);
    return value;
}

bool HasPlayer() { return gameInfo.GetActivePlayerShared() != nullptr; }

bool DevMode() { return gameInfo.getGlobalBool("DevMode", false); }

// Scales a draw to 0..n-1: with n = 3 a draw of 16384 gives 1.5, cut to 1. With n = 0 the result
// is 0, so callers must check for an empty list themselves.
int RandomBelow(int n) { return int(double(RandomDraw()) / 32768.0 * double(n)); }

// The bar's share: at most 1, and never below 0 (nor undefined) whatever
// speeds the file gives.
float Clamped(float v) { return std::max(0.0f, std::min(1.0f, v)); }

// Null when the installed factory is of another type; callers then leave the count as it is.
RanchResourceFactory* UploadCounter() { return dynamic_cast<RanchResourceFactory*>(GetResourceFactory()); }

void DrawAt(Render::Texture* texture, float x, float y)
{
    if (texture)
        texture->DrawAtF(FPoint(x, y));
}

} // namespace

// ---- AlbumCaption ---------------------------------------------------------------------------

AlbumCaption::AlbumCaption(const TiXmlElement* element)
{
    static const char* const kIds[3] = {"textId0", "textId1", "textId2"};
    for (int i = 0; i < 3; ++i) {
        const char* id = element ? element->Attribute(kIds[i]) : nullptr;
        if (!id)
            continue;
        const TText* text = GUI::services().GetText(id);
        if (text)
            lines[i] = *text;
        // A line counts as present once it has an id, even if no text was found for it; it then
        // stays an empty text.
        present[i] = true;
    }
}

// ---- AlbumPhoto -----------------------------------------------------------------------------

AlbumPhoto::AlbumPhoto(const TiXmlElement* element)
{
    value = Attribute(element, "value");
    method = Attribute(element, "method", "TRUE");
    texture = TextureById(Attribute(element, "texID"));
    for (const TiXmlElement* t = element ? element->FirstChildElement("text") : nullptr; t;
         t = t->NextSiblingElement("text"))
        captions.emplace_back(t);
}

// For "PURCHASE" the value is a position in the progress string, and the photo is free when the
// character there is not '0': with progress "0100" the value 1 passes, while 2 and 7 do not.
// "HISTORY" needs an active player. Any other method, including the default "TRUE", lets the photo
// through.
bool AlbumPhoto::IsAvailable(const std::string& progress) const
{
    if (method == "PURCHASE") {
        char* end = nullptr;
        const long long position = std::strtoll(value.c_str(), &end, 10);
        // Without this check a value with no digits would be read as position 0.
        if (end == value.c_str())
            return false;
        return position >= 0 && std::size_t(position) < progress.size() && progress[std::size_t(position)] != '0';
    }
    if (method == "HISTORY")
        return HasPlayer() && !gameInfo.HistoryWasNotShow(value);
    return true;
}

void AlbumPhoto::PickCaption()
{
    // A photo without captions gets 0 here, which DrawCaption rejects by its range check.
    currentCaption = RandomBelow(int(captions.size()));
}

void AlbumPhoto::StepCaption(bool forward)
{
    // Steps wrap at both ends. With no captions the index becomes 0 or -1, and neither is drawn.
    const int n = int(captions.size());
    if (forward) {
        ++currentCaption;
        if (currentCaption >= n)
            currentCaption = 0;
    } else {
        --currentCaption;
        if (currentCaption < 0)
            currentCaption = n - 1;
    }
}

void AlbumPhoto::DrawCaption()
{
    if (currentCaption < 0 || currentCaption >= int(captions.size()))
        return;
    AlbumCaption& caption = captions[std::size_t(currentCaption)];
    static const float kWidths[3] = {143.0f, 265.0f, 289.0f};
    static const float kHeights[3] = {74.0f, 37.0f, 0.0f};
    float scale = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (!caption.present[i])
            continue;
        const int width = caption.lines[i].GetSize().width;
        // An empty line has no width to divide by and must not affect the scale.
        if (width > 0)
            scale = std::min(scale, kWidths[i] / float(width));
    }
    renderDevice.PushMatrix();
    // Moves the origin to the caption's place and tilts the text plane. Each turn acts on axes
    // already turned by the one before, so changing the order changes the slant.
    renderDevice.Translate(Vector3(262.0f, 232.0f, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 1.0f, 0.0f), -21.0f);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), 5.5f);
    renderDevice.Rotate(Vector3(1.0f, 0.0f, 0.0f), 25.0f);
    renderDevice.PushMatrix();
    renderDevice.Scale(scale, 1.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        if (caption.present[i])
            caption.lines[i].Draw(0.0f, kHeights[i]);
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}

// ---- AlbumProgress --------------------------------------------------------------------------

AlbumProgress::AlbumProgress(const TiXmlElement* element)
{
    const TiXmlElement* barElement = element ? element->FirstChildElement("Bar") : nullptr;
    // Lets every lookup below work without a "Bar" element: the child is then null and its
    // attributes fall back to their defaults.
    auto child = [barElement](const char* name) {
        return barElement ? barElement->FirstChildElement(name) : nullptr;
    };
    bar = TextureById(Attribute(child("TexBar"), "ID"));
    strip = TextureById(Attribute(child("TexStrip"), "ID"));
    barUp = TextureById("#AlbumProgressBarUp");
    loadingText = TextureById("#loadingText");
    barPosition = FPoint(float(IntAttribute(child("PosBar"), "x")), float(IntAttribute(child("PosBar"), "y")));
    stripPosition =
        FPoint(float(IntAttribute(child("PosStrip"), "x")), float(IntAttribute(child("PosStrip"), "y")));
    speedMin = FloatAttribute(element, "speedMin");
    speedMax = FloatAttribute(element, "speedMax");
}

// Names the stored count so that different loads keep separate estimates: garden iteration 5 gives
// "Album_FromRanchToMatch3_5". Without a player the suffix is 0 or "Ch1".
std::string AlbumProgress::KeyFor(const std::string& transition)
{
    std::string key = transition;
    if (transition == "FromRanchToMatch3")
        key += "_" + std::to_string(HasPlayer() ? gameInfo.getGardenIter() : 0);
    else if (transition == "FromRanchToISpy")
        key += "_" + (HasPlayer() ? gameInfo.getLocalString("CurISpyLevelName", "Ch1") : std::string("Ch1"));
    return "Album_" + key;
}

int AlbumProgress::ExpectedTotal(int stored)
{
    // A value of 0 or less was never stored by the album: a damaged profile.
    const double base = stored > 0 ? double(stored) : 1000.0;
    // The extra twentieth keeps a load of the same size just short of full until it is reported
    // finished. A stored 1000 gives 1049, not 1050, because 1.05f lies slightly below 1.05 and the
    // product is cut.
    const double total = base * double(1.05f);
    // Held before the conversion, since turning a double beyond int's range into an int is
    // undefined.
    if (total >= double(INT_MAX))
        return INT_MAX;
    return std::max(1, int(total));
}

// Begins a new run: takes the estimate from the last run under the same key and resets the
// factory's counter, so that the count covers this load alone.
void AlbumProgress::Start(const std::string& transition)
{
    key = KeyFor(transition);
    total = ExpectedTotal(gameInfo.getGlobalInt(key, 1000));
    fraction = 0.0f;
    speed = 0.0f;
    acceleration = 0.0f;
    state = 0;
    finishing = false;
    count = 0;
    if (RanchResourceFactory* factory = UploadCounter())
        factory->ResetCount();
}

// Ends the counting and sends the bar to the end. The final count is stored under the key Start
// chose, to be the estimate for the next load of this kind.
void AlbumProgress::Finish()
{
    speed = speedMax;
    finishing = true;
    // The count as it stands now: the last frame may have read it before
    // the final uploads.
    if (RanchResourceFactory* factory = UploadCounter())
        count = factory->GetCount();
    // The key is empty if no Start came first, and a count of 0 says nothing about the load; in
    // both cases the stored estimate is left alone.
    if (!key.empty() && count >= 1)
        gameInfo.setGlobalInt(key, count);
}

void AlbumProgress::AcceptMessage(const Message& message)
{
    if (message.is("OnPushLayer"))
        Start(message.getData());
    else if (message.is("OnEndUpload"))
        Finish();
}

void AlbumProgress::Update(float dt)
{
    // State 0 is the run up to a full bar, state 1 passes a full bar on, and state 2 is the end.
    // Start returns to 0.
    if (state == 0) {
        if (RanchResourceFactory* factory = UploadCounter())
            count = factory->GetCount();
        // While loading, the bar is pulled towards the loaded share divided by 1.15: 525 of 1050
        // with the bar at 0.2 gives 0.5 - 0.23 = 0.27, and past about 0.43 the pull turns
        // negative. The speed then drops no lower than speedMin. Once finishing, the acceleration
        // is a steady 10 and speedMax no longer caps the speed, so the bar fills even if the file
        // gives both speeds as 0.
        acceleration = finishing ? 10.0f : float(double(count) / double(total)) - 1.15f * fraction;
        speed += dt * acceleration;
        if (speed < speedMin)
            speed = speedMin;
        else if (!finishing && speed > speedMax)
            speed = speedMax;
        fraction = Clamped(fraction + speed * dt);
        // The exact comparison works because Clamped returns exactly 1 for anything at or above
        // it.
        if (finishing && fraction == 1.0f)
            state = 1;
    } else if (state == 1) {
        if (fraction < 1.0f) {
            fraction = Clamped(fraction + speedMax * dt);
        } else {
            fraction = 1.0f;
            state = 2;
        }
    }
    fraction = Clamped(fraction + speed * dt);
}

// Builds the filled part from three pieces of one picture: a fixed left cap 15 pixels wide, a
// stretched middle and a right cap that moves with the fraction. For a strip 400 wide at 0.5 the
// middle is 185 wide and the right cap starts at 200; at 1 they are 370 and 385, which leaves the
// cap the last 15 pixels.
void AlbumProgress::DrawStrip()
{
    if (!strip)
        return;
    const IRect size = strip->GetTextureRect();
    const float w = float(size.width);
    const int h = size.height;
    if (w <= 0.0f)
        return;
    const float v = fraction;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(stripPosition.x, stripPosition.y, 0.0f));
    // The caps have a width even at fraction 0, so the first two pixels' worth of progress
    // squeezes the whole strip. At width 400 this applies below 0.005, and 0.0025 draws it at half
    // width.
    if (v < 2.0f / w)
        renderDevice.Scale(v / (2.0f / w), 1.0f, 1.0f);
    const int middle = int(v * w * (w - 30.0f) / w);
    const float capStart = (w - 15.0f) / w;
    // The right cap shows 8 pixels for most of the way and widens towards 15 only over the last 15
    // pixels of progress.
    const float right = v < capStart ? 8.0f : 8.0f + 7.0f * (v - capStart) / (15.0f / w);
    strip->DrawRectUV4(IRect(0, 0, 15, h), 0.0f, 15.0f / w, 0.0f, 1.0f);
    // The middle stretches a 20 pixel slice from the centre of the picture, so the shaped ends are
    // not distorted.
    strip->DrawRectUV4(IRect(15, 0, middle, h), (w / 2.0f - 10.0f) / w, (w / 2.0f + 10.0f) / w, 0.0f, 1.0f);
    strip->DrawRectUV4(IRect(int(v * w * (w - 30.0f) / w + 15.0f), 0, int(right), h), capStart, 1.0f, 0.0f, 1.0f);
    renderDevice.PopMatrix();
}

void AlbumProgress::Draw()
{
    // The strip lies between the two bar pictures, so barUp must come after it to cover its edges.
    DrawAt(bar, barPosition.x, barPosition.y);
    DrawStrip();
    DrawAt(barUp, barPosition.x, barPosition.y);
    if (loadingText)
        DrawAt(loadingText, float(512 - loadingText->GetBitmapRect().width / 2), 50.0f);
    if (DevMode()) {
        SetCurrentFont("arial");
        PrintText(10, 10, std::to_string(int(fraction * 100.0f)) + "%", 1.0f, 0, false);
        PrintText(10, 30, std::to_string(count) + " / " + std::to_string(total), 1.0f, 0, false);
    }
}

// ---- LoadScreenAlbumWidget ------------------------------------------------------------------

LoadScreenAlbumWidget::LoadScreenAlbumWidget(const std::string& name, TiXmlElement* element)
    : GUI::Widget(name, element)
{
    background = TextureById("LSA_Fon");
    TiXmlDocument document;
    // On failure the photos are never loaded and visual stays null, which is why Update, Draw and
    // Show test it.
    if (!LoadContentXml(kFile, document)) {
        progress = AlbumProgress(nullptr);
        return;
    }
    const TiXmlElement* root = document.RootElement();
    LoadPhotos(root->FirstChildElement("Fotos"));
    const TiXmlElement* bar = root->FirstChildElement("Progress");
    if (!bar)
        appLog.WriteError(kLogTitle, std::string(kFile) + " has no \"Progress\"; the bar stays empty");
    progress = AlbumProgress(bar);
}

LoadScreenAlbumWidget::~LoadScreenAlbumWidget() = default;

// Replaces the photos and the bar with those read from the given text. Unlike the constructor, a
// failed parse goes through LoadPhotos(nullptr), which empties the album and still creates a
// visual.
void LoadScreenAlbumWidget::LoadText(const std::string& text, const std::string& file)
{
    TiXmlDocument document;
    if (!ParseContentXml(text, file, document)) {
        LoadPhotos(nullptr);
        progress = AlbumProgress(nullptr);
        return;
    }
    const TiXmlElement* root = document.RootElement();
    LoadPhotos(root->FirstChildElement("Fotos"));
    progress = AlbumProgress(root->FirstChildElement("Progress"));
}

// Rebuilds the album from scratch. History, current and the purchase lists hold indices into
// photos, so they are cleared along with it; pointers to the old photos are no longer valid
// afterwards.
void LoadScreenAlbumWidget::LoadPhotos(const TiXmlElement* fotos)
{
    photos.clear();
    history.clear();
    current = 0;
    purchasePhotos.clear();
    if (!fotos)
        appLog.WriteError(kLogTitle, std::string(kFile) + " has no \"Fotos\"; the album shows no photo");
    for (const TiXmlElement* e = fotos ? fotos->FirstChildElement("Foto") : nullptr; e;
         e = e->NextSiblingElement("Foto")) {
        photos.emplace_back(e);
        photos.back().PickCaption();
    }
    if (fotos && photos.empty())
        appLog.WriteError(kLogTitle, std::string(kFile) + " has no \"Foto\"; the album shows no photo");
    visual.reset(new SmoothStateVisual(photos.empty() ? nullptr : photos.front().texture));
    const TiXmlElement* borderElement = fotos ? fotos->FirstChildElement("Border") : nullptr;
    border = borderElement ? TextureById(Attribute(borderElement, "texID")) : nullptr;
    // Read after the photos because each number is checked against their count. Elements with the
    // same name add to one list, and a number listed twice is twice as likely to be drawn.
    for (const TiXmlElement* e = fotos ? fotos->FirstChildElement("last_purchase") : nullptr; e;
         e = e->NextSiblingElement("last_purchase")) {
        const std::string purchase = Attribute(e, "name");
        for (const TiXmlElement* p = e->FirstChildElement("photo"); p; p = p->NextSiblingElement("photo")) {
            const int num = IntAttribute(p, "num");
            if (num < 0 || num >= int(photos.size())) {
                appLog.WriteError(kLogTitle, std::string(kFile) + ": the photo " + std::to_string(num) + " of \"" +
                                                 purchase + "\" is not in the album; left out");
                continue;
            }
            purchasePhotos[purchase].push_back(num);
        }
    }
}

// Changes the picture only. It neither picks a caption nor adds to the history, so NextFoto does
// both itself.
void LoadScreenAlbumWidget::Show(int index)
{
    current = index;
    if (visual && index >= 0 && index < int(photos.size()))
        visual->SetState(photos[std::size_t(index)].texture);
}

// Chooses a random photo not shown lately. The last purchase proposes one photo from its list;
// otherwise every available photo is a candidate. Those in the history are dropped, and if none is
// left the older part of the history is forgotten and the choice is made again.
void LoadScreenAlbumWidget::NextFoto()
{
    for (;;) {
        const bool player = HasPlayer();
        const std::string progressText = player ? gameInfo.GetGardenProgress() : std::string();
        const std::string lastBuying = player ? gameInfo.getLocalString("LastBuying", "") : std::string();
        std::vector<int> candidates;
        if (!lastBuying.empty()) {
            auto list = purchasePhotos.find(lastBuying);
            if (list != purchasePhotos.end() && !list->second.empty())
                candidates.push_back(list->second[std::size_t(RandomBelow(int(list->second.size())))]);
        }
        // Cleared at once, so a purchase is favoured for one choice only. If its photo is already
        // in the history, the next round finds no purchase and draws from all available photos.
        if (player)
            gameInfo.setLocalString("LastBuying", "");
        if (candidates.empty())
            for (int i = 0; i < int(photos.size()); ++i)
                if (photos[std::size_t(i)].IsAvailable(progressText))
                    candidates.push_back(i);
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [this](int i) {
                                            return std::find(history.begin(), history.end(), i) != history.end();
                                        }),
                         candidates.end());
        if (!candidates.empty()) {
            const int chosen = candidates[std::size_t(RandomBelow(int(candidates.size())))];
            photos[std::size_t(chosen)].PickCaption();
            Show(chosen);
            history.push_back(chosen);
            return;
        }
        // With nothing in the history to forget, another round could not find more, so the current
        // photo stays.
        if (history.empty()) {
            ReportAssertion("Assertion failed", "NextFoto error!", ".\\src\\LoadScreenAlbumWidget", 523);
            return;
        }
        // Drops the oldest entries: of 5 it removes 3 and keeps the latest 2, and a single entry
        // is removed too. At least one goes each round, so the loop must end.
        history.erase(history.begin(), history.begin() + std::ptrdiff_t(history.size() / 2 + 1));
    }
}

// Lets a developer step through captions, ask for another photo or walk the album in file order.
// Walking uses Show directly, so it ignores availability and leaves the history untouched.
void LoadScreenAlbumWidget::DeveloperKey(int key)
{
    const int n = int(photos.size());
    if (n == 0)
        return;
    // Held to the valid range because current may be any number passed to Show.
    AlbumPhoto& photo = photos[std::size_t(std::min(std::max(current, 0), n - 1))];
    switch (key) {
    case 43:
        photo.StepCaption(true);
        break;
    case 45:
        photo.StepCaption(false);
        break;
    case 110:
    case 78:
        NextFoto();
        break;
    case -33:
        Show(current + 1 >= n ? 0 : current + 1);
        break;
    case -34: {
        int index = current - 1;
        if (index < 0 || index > 100)
            index = n - 1;
        Show(std::min(index, n - 1));
        break;
    }
    default:
        break;
    }
}

void LoadScreenAlbumWidget::AcceptMessage(const Message& message)
{
    if (message.is("OnPushLayer")) {
        NextFoto();
    } else if (message.is("KeyPress") && DevMode()) {
        const std::string& data = message.getData();
        char* end = nullptr;
        const long long key = std::strtoll(data.c_str(), &end, 10);
        // Data that is not a number is ignored, and the range is checked before the value is
        // narrowed to int.
        if (end != data.c_str() && key >= INT_MIN && key <= INT_MAX)
            DeveloperKey(int(key));
    }
    // The bar gets every message, including those handled above: "OnPushLayer" both changes the
    // photo and restarts the bar.
    progress.AcceptMessage(message);
}

void LoadScreenAlbumWidget::Update(float dt)
{
    progress.Update(dt);
    if (visual)
        visual->Update(dt);
}

// Draws from back to front: the border goes over the photo's edges, the caption over the bar, and
// the side bars last, over everything else.
void LoadScreenAlbumWidget::Draw()
{
    if (background)
        background->Draw(IPoint(0, 0));
    if (visual)
        visual->Draw(IPoint(237, 277));
    if (border)
        border->Draw(IPoint(200, 190));
    progress.Draw();
    // An album without photos has current at 0, so the index must be checked before use.
    const bool hasPhoto = current >= 0 && current < int(photos.size());
    if (hasPhoto)
        photos[std::size_t(current)].DrawCaption();
    if (DevMode()) {
        SetCurrentFont("arial");
        const IPoint mouse = GUI::services().GetMousePos();
        PrintText(1010, 720, std::to_string(mouse.x), 1.0f, 1, false);
        PrintText(1010, 700, std::to_string(mouse.y), 1.0f, 1, false);
        if (hasPhoto) {
            const AlbumPhoto& photo = photos[std::size_t(current)];
            PrintText(113, 565,
                      "Number photo: " + std::to_string(current) + "(" + std::to_string(photo.currentCaption) + ")",
                      1.0f, 0, false);
            PrintText(113, 555, photo.method + "(" + photo.value + ")", 1.0f, 0, false);
        }
    }
    DrawSideBars();
}

GUI::Widget* CreateLoadScreenAlbumWidget(TiXmlElement* element)
{
    return new LoadScreenAlbumWidget(GUI::WidgetNameOf(element), element);
}
