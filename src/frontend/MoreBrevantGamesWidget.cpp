/*
 * Runs a panel that advertises other games: moving background pieces, a row of icons with
 * tooltips, an optional big button and a back button. "Init" reads four XML texts and builds the
 * parts from them, "Appear" starts the icons' entrance, and "Release" drops the items, icons and
 * back button. Icons and big button act on the hover state left by the last mouse move, so moves
 * must reach them before presses. A release over a pressed one opens a random link of its list; a
 * failure is left in a flag, which the panel collects to show a notice.
 */
#include "frontend/MoreBrevantGamesWidget.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/HandButton.h"
#include "controls/HintWindow.h"
#include "core/DiskIndex.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "platform/Launch.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

const char* const kMbgSettingsFile = "MoreBrevantGamesWidget_Settings.xml";
const char* const kMbgBrandingFolder = "..\\screenbranding\\advertisement\\";

namespace {

// The folder that pictures must lie in. It governs BrandingPicturePath alone: LoadSettings takes
// the folder of the XML files as its own parameter, so changing one does not move the other.
std::string brandingFolder = kMbgBrandingFolder;

Render::Texture* TextureById(const std::string& id)
{
    return id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
}

void DrawAt(Render::Texture* texture, int x, int y)
{
    if (texture)
        texture->Draw(IPoint(x, y));
}

void Translate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

float Rand01() { return float(RandomDraw()) / 32768.0f; }

std::string Text(const rapidxml::xml_attribute<char>* a) { return a ? std::string(a->value(), a->value_size()) : ""; }

std::string TypeOf(const BonusXmlNode* element) { return Text(element->first_attribute("type")); }

// A null parent gives no rounds at all, so the loader can run on when a document did not parse or
// a section is absent.
template <class F> void ForEachChild(const BonusXmlNode* parent, const char* name, F f)
{
    for (const BonusXmlNode* e = parent ? parent->first_node(name) : nullptr; e; e = e->next_sibling(name))
        if (e->type() == rapidxml::node_element)
            f(e);
}

// The "value" of each "trackingLink" child, at most kMaxLinks.
std::vector<std::string> TrackingLinks(const BonusXmlNode* parent)
{
    std::vector<std::string> links;
    ForEachChild(parent, "trackingLink", [&](const BonusXmlNode* e) {
        if (int(links.size()) < MoreBrevantGamesWidget::kMaxLinks)
            links.push_back(Text(e->first_attribute("value")));
    });
    return links;
}

// A picture file of the branding folder decoded and uploaded; null (logged)
// when the path leads elsewhere or does not decode.
std::unique_ptr<Render::Texture> BrandingPicture(const std::string& path)
{
    const std::string onDisk = BrandingPicturePath(path);
    if (onDisk.empty())
        return nullptr;
    std::unique_ptr<Render::Texture> texture(new Render::Texture(onDisk, false, 1));
    if (!texture->HasImage()) {
        appLog.WriteError("MoreGames", "the picture \"" + path + "\" cannot be read");
        return nullptr;
    }
    texture->Upload();
    return texture;
}

// A document parsed from a text; false (logged) when it does not parse or
// has no root element.
bool Parse(rapidxml::xml_document<char>& document, std::vector<char>& text, const std::string& file)
{
    // An empty text is refused without a log line here; ReadFile has already reported a file that
    // was not found.
    if (text.empty())
        return false;
    // The parser needs a terminating zero. It also works inside this buffer, and its nodes point
    // into it, so the text must stay alive and unchanged as long as the document is used.
    if (text.back() != '\0')
        text.push_back('\0');
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("MoreGames", file + ": Error while parsing XML-file: " + e.what());
        return false;
    }
    if (!document.first_node()) {
        appLog.WriteError("MoreGames", file + " has no root element");
        return false;
    }
    return true;
}

void ReadFile(const std::string& file, std::vector<char>& text)
{
    bool found = false;
    // Only a file that was not found is logged here. A failure with found set passes without a
    // message from this function.
    if (!ReadBoundedXmlText(file, text, MoreBrevantGamesWidget::kMaxFileSize, MoreBrevantGamesWidget::kMaxFileDepth,
                            found) &&
        !found)
        appLog.WriteError("MoreGames", file + " not found");
}

} // namespace

void SetBrandingFolder(const std::string& folder) { brandingFolder = folder; }

std::string BrandingPicturePath(const std::string& path)
{
    const std::string onDisk = path.empty() ? std::string() : FindDiskPath(path);
    const std::string folderOnDisk = FindDiskPath(brandingFolder);
    std::string resolved;
    std::string folder;
    // Both paths are resolved by realpath, so links and ".." steps are gone before they are
    // compared. The slash added to the folder makes the match end at a whole folder name:
    // "/data/ads/" does not accept "/data/ads2/a.png".
    if (!onDisk.empty() && !folderOnDisk.empty()) {
        char buffer[PATH_MAX];
        if (realpath(onDisk.c_str(), buffer))
            resolved = buffer;
        if (realpath(folderOnDisk.c_str(), buffer))
            folder = std::string(buffer) + "/";
    }
    // A path that did not resolve leaves its string empty and is refused here too. The caller gets
    // the path as FindDiskPath gave it, not the resolved form, or an empty string on refusal.
    if (resolved.empty() || folder.size() < 2 || resolved.compare(0, folder.size(), folder) != 0) {
        appLog.WriteError("MoreGames", "the picture \"" + path + "\" is not a file of the branding folder; not read");
        return std::string();
    }
    return onDisk;
}

bool OpenRandomLink(const std::vector<std::string>& links)
{
    // Having nothing to open counts as success, so no notice appears for it.
    if (links.empty())
        return true;
    // The index stays inside the list only if RandomInt leaves out its upper bound.
    const std::string& link = links[std::size_t(RandomInt(0, int(links.size())))];
    std::string error;
    if (!Platform::IsWebLink(link)) {
        appLog.WriteError("MoreGames", "the link \"" + link + "\" is not opened: not an http(s) link");
        return false;
    }
    if (Platform::OpenUrl(link, &error))
        return true;
    // The desktop has no browser to hand it to: not a fault of the game.
    appLog.WriteBlack("MoreGames: the desktop did not open \"" + link + "\" (" + error + ")");
    return false;
}

// ---- items ----------------------------------------------------------------------------------

MBGBaseItem::MBGBaseItem(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps) : owner(owner)
{
    x = BonusXmlInt(element, "x", gaps);
    y = BonusXmlInt(element, "y", gaps);
    yBound = BonusXmlInt(element, "yBound", gaps);
    type = BonusXmlText(element, "type", gaps);
}

MBGBaseItem::~MBGBaseItem() = default;
void MBGBaseItem::Draw() {}
void MBGBaseItem::Update(float) {}
void MBGBaseItem::MouseMove(const IPoint&) {}
bool MBGBaseItem::MouseDown(const IPoint&) { return false; }
void MBGBaseItem::MouseUp(const IPoint&) {}
void MBGBaseItem::Reset(int) {}
// The panel sorts its items by this value, so items with a lower yBound are drawn first and lie
// underneath.
int MBGBaseItem::GetLayerIndex() { return yBound; }
std::string MBGBaseItem::GetName() { return type; }
bool MBGBaseItem::HitTest(const IPoint&) { return false; }

MBGTexture::MBGTexture(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : MBGBaseItem(element, owner, gaps)
{
    texture = TextureById(BonusXmlText(element, "textureId", gaps));
}

void MBGTexture::Draw() { DrawAt(texture, x, y); }

// A fixed name in place of the one from the file. The panel's Draw compares it to leave these
// pictures out while the big button is enabled.
std::string IfNoButtonTexture::GetName() { return "IfNoButtonTexture"; }

MBGCloud::MBGCloud(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : MBGTexture(element, owner, gaps)
{
    speed = BonusXmlFloat(element, "speed", gaps);
}

void MBGCloud::Update(float dt)
{
    // Drifts to the left and starts again once the picture has left the screen. With x 100, a
    // width of 200 and a screen of 1024, the wrap comes when offset falls below -300; offset
    // becomes 1224 and the cloud is drawn at 1324.
    offset -= speed * dt;
    const float w = texture ? float(texture->GetBitmapRect().width) : 0.0f;
    if (float(x) + offset < -w)
        offset = float(renderDevice.GetScreenWidth()) + w;
}

void MBGCloud::Draw()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    Translate(float(x) + offset, float(y));
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

MBGVetka::MBGVetka(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : MBGTexture(element, owner, gaps)
{
    const BonusXmlNode* attributes = BonusXmlChild(element, "attributes", gaps);
    pivot = IPoint(BonusXmlInt(attributes, "x", gaps), BonusXmlInt(attributes, "y", gaps));
    // A random speed of 0.1 to 0.3 and an amplitude of 2 to 3 degrees keep several of these pieces
    // from moving in step.
    speed = Rand01() * 0.2f + 0.1f;
    amplitude = Rand01() + 2.0f;
}

void MBGVetka::Update(float dt) { phase += speed * dt; }

// Two sines at rates 4 to 1 give an uneven swing whose size never exceeds amplitude.
float MBGVetka::Angle() const { return std::sin(4.0f * phase + 1.0f) * std::sin(phase + 0.5f) * amplitude; }

void MBGVetka::Draw()
{
    renderDevice.PushMatrix();
    Translate(float(x), float(y));
    // The origin moves to the pivot, the turn happens there, and the shift is taken back before
    // drawing, so the picture turns about its pivot and not its corner.
    Translate(float(pivot.x), float(pivot.y));
    // The pivot's marker is a developer's aid.
    if (gameInfo.getGlobalBool("DevMode", false)) {
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(100, 0, 0));
        DrawRectUV(0, 0, 10, 10, 0.0f, 1.0f, 0.0f, 1.0f);
        PopColor();
        // Without this the picture below would be drawn untextured.
        Render::TextureUploader::SetTexturing(true);
    }
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), Angle());
    Translate(float(-pivot.x), float(-pivot.y));
    if (texture)
        texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

MBGButton::MBGButton(const BonusXmlNode* element, GUI::Widget* owner, BonusXmlGaps* gaps)
    : MBGBaseItem(element, owner, gaps)
{
    const BonusXmlNode* textures = BonusXmlChild(element, "Textures", gaps);
    Render::Texture* look[3] = {nullptr, nullptr, nullptr};
    const char* names[3] = {"normal", "active", "pressed"};
    for (int i = 0; i < 3; ++i) {
        // pictures keeps the textures alive while the button gets bare pointers, so the two must
        // live equally long. A picture that could not be read leaves a null in its look and adds
        // nothing to pictures.
        std::unique_ptr<Render::Texture> picture = BrandingPicture(BonusXmlText(textures, names[i], gaps));
        look[i] = picture.get();
        if (picture)
            pictures.push_back(std::move(picture));
    }
    button.reset(new HandButtonWithBlick("MBGButton", owner, 518, 110, look[0], look[1], look[2]));
}

MBGButton::~MBGButton() = default;

void MBGButton::Draw() { button->Draw(IPoint(0, 0), 1.0f); }
void MBGButton::Update(float dt) { button->Update(dt); }

void MBGButton::MouseMove(const IPoint& point)
{
    bool handled = false;
    button->MouseMove(point, &handled);
}

bool MBGButton::MouseDown(const IPoint& point)
{
    if (!button->MouseDown(point))
        return false;
    pressed = true;
    return true;
}

void MBGButton::MouseUp(const IPoint& point)
{
    button->MouseUp(point);
    // A link opens only if the press began on the button and the pointer is still over it at
    // release. The result waits in linkFailed until the panel's MouseUp picks it up.
    if (button->hovered && pressed && !links.empty())
        linkFailed = !OpenRandomLink(links);
    pressed = false;
}

// Ignores the point and answers from the last MouseMove.
bool MBGButton::HitTest(const IPoint&) { return button->hovered; }

// ---- icons ----------------------------------------------------------------------------------

MBGIcon::MBGIcon(const std::string& name) : name(name)
{
    mask = TextureById("MBGIconMask");
    glowFrame = TextureById("RamkaMoreGamesAdd");
}

MBGIcon::~MBGIcon() = default;

int MBGIcon::PictureWidth() const { return picture ? picture->GetBitmapRect().width : 0; }
int MBGIcon::PictureHeight() const { return picture ? picture->GetBitmapRect().height : 0; }

void MBGIcon::Init(const BonusXmlNode* entry, const IPoint& where, const std::string& dir, float delayStart,
                   BonusXmlGaps* gaps)
{
    position = where;
    picture = BrandingPicture(BonusXmlText(entry, "mainTexture", gaps));
    delay = startDelay = delayStart;
    slide.Clear();
    tilt.Clear();
    // The icon slides in from 40 pixels to one side, overshoots by 3 and settles at 0, while a
    // tilt of 3 degrees straightens out. For "right" it starts at -40 and passes to 3; with
    // another value the signs are reversed.
    const float side = dir == "right" ? 1.0f : -1.0f;
    slide.addKey(-40.0f * side);
    slide.addKey(3.0f * side);
    slide.addKey(0.0f);
    tilt.addKey(-3.0f * side);
    tilt.addKey(0.0f);
    slide.CalculateGradient(false);
    tilt.CalculateGradient(false);

    description = TText();
    description.lines.clear();
    // Two passes are needed: the first finds the widest line, the second lays out each line in
    // that width, so shorter lines are centred against the longest.
    const BonusXmlNode* lines = BonusXmlChild(entry, "Description", gaps);
    int widest = 0;
    ForEachChild(lines, "line", [&](const BonusXmlNode* line) {
        const std::string text(line->value(), line->value_size());
        widest = std::max(widest, GetStringWidth(text, BonusXmlText(line, "font", gaps)));
    });
    ForEachChild(lines, "line", [&](const BonusXmlNode* line) {
        const std::string text(line->value(), line->value_size());
        description.Layout(text, "width=" + std::to_string(widest) + " font=" + BonusXmlText(line, "font", gaps) +
                                     " align=center",
                           description.style);
    });
    toolTip.reset(new HintWindow("EmptyText", IPoint(0, 0), IPoint(0, 0), 200, "#QuestTooltipTexture", true));
    toolTip->SetText(&description);
    const TextSize size = description.GetSize();
    // Centres the tip over the icon, 15 pixels further left, with its text ending 24 pixels above.
    // For an icon at 300, 200 that is 100 wide and a text of 160 by 40, the tip goes to 255, 136.
    toolTip->SetPosition(IPoint(PictureWidth() / 2 + position.x - size.width / 2 - 15, position.y - size.height - 24));
    toolTip->SetWaitTime(0.0f);
}

void MBGIcon::Appear()
{
    // An icon without its picture has nothing to show.
    if (!picture)
        return;
    state = 1;
    delay = startDelay;
    hoverTime = 0.0f;
}

// State 0 is hidden and skips everything, 1 is the entrance and 2 is at rest. Only state 2 reacts
// to the mouse.
void MBGIcon::Update(float dt)
{
    if (state == 0)
        return;
    if (state == 1) {
        delay -= dt;
        if (delay < 0.0f) {
            // Pinned below zero so the wait counts as over in later frames, while appearTime takes
            // up the count.
            delay = -1.0f;
            appearTime += dt;
            if (appearTime > kAppearTime) {
                appearTime = kAppearTime;
                state = 2;
            }
        }
    } else {
        // Runs up under the pointer and back down after it leaves, within 0 and kHoverTime, so the
        // growth reverses smoothly from wherever it stands.
        hoverTime = hovered ? std::min(kHoverTime, hoverTime + dt) : std::max(0.0f, hoverTime - dt);
    }
    if (toolTip)
        toolTip->Update(dt);
}

void MBGIcon::DrawPicture()
{
    if (picture) {
        picture->Bind();
        picture->Draw(IPoint(0, 0));
    }
    DrawAt(mask, 0, 0);
}

void MBGIcon::Draw()
{
    const float p = float(PictureWidth()) / 2.0f;
    const float q = float(PictureHeight()) / 2.0f;
    if (state == 1) {
        const float t = appearTime / kAppearTime;
        // Opacity follows the plain progress t, while slide and tilt follow the eased e.
        const float e = ease(t, 0.4f, 0.4f);
        PushAlpha(t);
        renderDevice.PushMatrix();
        Translate(float(position.x) + slide.getGlobalFrame(e), float(position.y));
        Translate(p, q);
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), tilt.getGlobalFrame(e));
        Translate(-p, -q);
        DrawPicture();
        renderDevice.PopMatrix();
        PopAlpha();
    } else if (state == 2) {
        const float e = ease(hoverTime / kHoverTime, 0.4f, 0.4f);
        renderDevice.PushMatrix();
        Translate(float(position.x), float(position.y));
        // Moving to the centre and back makes the icon grow about its middle, by up to 5 percent,
        // instead of from its corner.
        Translate(p, q);
        const float scale = Math::Lerp(1.0f, 1.05f, e);
        renderDevice.Scale(scale, scale, 1.0f);
        Translate(-p, -q);
        DrawPicture();
        renderDevice.SetBlendMode(2);
        PushAlpha(Math::Lerp(0.0f, 0.5f, e));
        DrawAt(glowFrame, 0, 0);
        PopAlpha();
        renderDevice.SetBlendMode(0);
        renderDevice.PopMatrix();
        // Drawn after the matrix is restored, because the tip's position already includes the
        // icon's place.
        if (toolTip)
            toolTip->Draw();
    }
}

bool MBGIcon::HitTest(const IPoint& pt) const
{
    // The borders themselves do not count: at x 10 and width 5 only 11 to 14 hit. Without a
    // picture the size is 0 and nothing hits.
    return position.x < pt.x && pt.x < position.x + PictureWidth() && position.y < pt.y &&
           pt.y < position.y + PictureHeight();
}

void MBGIcon::MouseMove(const IPoint& pt)
{
    if (state != 2)
        return;
    const bool now = HitTest(pt);
    // Only the step from outside to inside plays the sound, not each move over the icon.
    if (now && !hovered)
        gameSounds().PlaySample("ButtonOnMouseBonus", false);
    hovered = now;
    if (!toolTip)
        return;
    if (hovered && !toolTip->shown)
        toolTip->Show(false);
    else if (!hovered && toolTip->shown)
        toolTip->Hide(0.0f);
}

bool MBGIcon::MouseDown(const IPoint&)
{
    if (state != 2 || !hovered)
        return false;
    gameSounds().PlaySample("ButtonClick", false);
    pressed = true;
    return true;
}

void MBGIcon::MouseUp(const IPoint&)
{
    if (state != 2)
        return;
    if (hovered && pressed && !links.empty())
        linkFailed = !OpenRandomLink(links);
    pressed = false;
}

// ---- the panel ------------------------------------------------------------------------------

MoreBrevantGamesWidget::MoreBrevantGamesWidget(const std::string& name, TiXmlElement* element)
    : GUI::Widget(name, element)
{
    frame.Load();
}

MoreBrevantGamesWidget::~MoreBrevantGamesWidget() = default;

// Guards each use of bigButton in updating, mouse handling and drawing, so a null pointer is never
// followed there.
bool MoreBrevantGamesWidget::BigButtonShown() const { return mode != 0 && linksEnabled && bigButton; }

void MoreBrevantGamesWidget::LoadSettings(const std::string& settingsFile, const std::string& folder)
{
    std::vector<char> switches, settings, linkList, resources;
    ReadFile(folder + "mbg_settings.xml", switches);
    ReadFile(settingsFile, settings);
    ReadFile(folder + "mbg_links.xml", linkList);
    ReadFile(folder + "mbg_resources.xml", resources);
    LoadSettingsTexts(switches, settings, linkList, resources);
}

void MoreBrevantGamesWidget::LoadSettingsTexts(std::vector<char>& switchText, std::vector<char>& settingsText,
                                                std::vector<char>& linksText, std::vector<char>& resourcesText)
{
    BonusXmlGaps gaps;
    rapidxml::xml_document<char> switches, settings, linkList, resources;
    const BonusXmlNode* switchRoot = Parse(switches, switchText, "mbg_settings.xml") ? switches.first_node() : nullptr;
    const BonusXmlNode* settingsRoot = Parse(settings, settingsText, kMbgSettingsFile) ? settings.first_node() : nullptr;
    const BonusXmlNode* linksRoot = Parse(linkList, linksText, "mbg_links.xml") ? linkList.first_node() : nullptr;
    const BonusXmlNode* resourcesRoot =
        Parse(resources, resourcesText, "mbg_resources.xml") ? resources.first_node() : nullptr;

    // Switches: only exactly "true" is true.
    const BonusXmlNode* flags = BonusXmlChild(switchRoot, "settings", &gaps);
    // Passes no gap collector, so a missing switch is simply off and is not noted as a gap.
    auto on = [&](const char* name) { return BonusXmlText(flags, name, nullptr) == "true"; };
    linksEnabled = on("mbg_links");
    // Mode 0 means no big button; 1 to 3 choose the button element further down. If both variants
    // are switched on, the site one wins.
    mode = 0;
    if (on("mbg_BigButton")) {
        mode = 1;
        if (on("mbg_BigButton_with_site"))
            mode = 2;
        else if (on("mbg_BigButton_with_logo"))
            mode = 3;
    }

    // A second load starts from empty lists; otherwise the old pieces would stay beside the new
    // ones.
    items.clear();
    icons.clear();
    iconsByName.clear();
    ForEachChild(settingsRoot, "Item", [&](const BonusXmlNode* e) {
        const std::string type = TypeOf(e);
        MBGItemPtr item;
        if (type == "MBGBaseItem")
            item = std::make_shared<MBGBaseItem>(e, this, &gaps);
        else if (type == "MBGTexture")
            item = std::make_shared<MBGTexture>(e, this, &gaps);
        else if (type == "MBGCloud")
            item = std::make_shared<MBGCloud>(e, this, &gaps);
        else if (type == "MBGVetka")
            item = std::make_shared<MBGVetka>(e, this, &gaps);
        else if (type == "IfNoButtonTexture")
            item = std::make_shared<IfNoButtonTexture>(e, this, &gaps);
        // An unknown type leaves item null and is passed over.
        if (item)
            items.push_back(item);
    });

    bool tooMany = false;
    ForEachChild(linksRoot, "link", [&](const BonusXmlNode* e) {
        if (int(icons.size()) >= kMaxIcons) {
            tooMany = true;
            return;
        }
        auto icon = std::make_shared<MBGIcon>(BonusXmlText(e, "name", &gaps));
        icon->links = TrackingLinks(e);
        icons.push_back(icon);
        // If a name occurs twice, the later icon takes the entry. The earlier one then never gets
        // its Init, but still counts towards the layout chosen below.
        iconsByName[icon->name] = icon;
    });
    if (tooMany)
        appLog.WriteError("MoreGames", "mbg_links.xml holds more than " + std::to_string(kMaxIcons) +
                                           " links; the rest are left out");

    // The layout made for this number of icons.
    const BonusXmlNode* layout = nullptr;
    ForEachChild(BonusXmlChild(settingsRoot, "Settings", &gaps), "icons", [&](const BonusXmlNode* e) {
        // The count must match exactly, and the first matching layout wins.
        if (!layout && BonusXmlInt(e, "count", &gaps) == int(icons.size()))
            layout = e;
    });
    if (!layout && !icons.empty())
        appLog.WriteError("MoreGames", std::string(kMbgSettingsFile) + " has no layout for " +
                                           std::to_string(icons.size()) + " icons; they stay hidden");
    // Places are dealt out in the order of the resources entries, not of the links. An entry whose
    // name has no icon uses up no place; one whose picture cannot be read still does.
    const BonusXmlNode* place = layout ? layout->first_node("icon") : nullptr;
    float delay = 0.0f;
    int skipped = 0;
    ForEachChild(resourcesRoot, "link", [&](const BonusXmlNode* e) {
        auto icon = iconsByName.find(BonusXmlText(e, "name", &gaps));
        if (icon == iconsByName.end())
            return;
        while (place && place->type() != rapidxml::node_element)
            place = place->next_sibling("icon");
        // Also reached for each known icon when no layout was found, as place is null from the
        // start.
        if (!place) {
            ++skipped;
            return;
        }
        icon->second->Init(e, IPoint(BonusXmlInt(place, "x", &gaps), BonusXmlInt(place, "y", &gaps)),
                           BonusXmlText(place, "dir", &gaps), delay, &gaps);
        place = place->next_sibling("icon");
        // Staggers the entrances: the first icon starts at once, the second after 0.1 seconds, the
        // third after 0.2.
        delay += 0.1f;
    });
    if (skipped > 0)
        appLog.WriteError("MoreGames", "mbg_resources.xml has " + std::to_string(skipped) +
                                           " entries beyond the layout's places; they are left out");

    if (mode != 0 && linksEnabled) {
        static const char* const kButtons[] = {"TryMoreGames", "TryMoreGamesAtSite", "TryMoreBrevantGames"};
        const BonusXmlNode* element = resourcesRoot ? resourcesRoot->first_node(kButtons[mode - 1]) : nullptr;
        if (!element) {
            // Falling back to mode 0 also brings the "IfNoButtonTexture" items back into the
            // drawing.
            mode = 0;
        } else {
            bigButton = std::make_shared<MBGButton>(element, this, &gaps);
            bigButton->links = TrackingLinks(BonusXmlChild(linksRoot, "ButtonLink", &gaps));
        }
    }

    // Depends on none of the texts, so the panel has its back button even when nothing could be
    // read.
    backButton.reset(new HandButtonWithBlick("MoreBrevantGamesBack", this, 93, 38,
                                             TextureById("TrophyBackButtonNormal"),
                                             TextureById("TrophyBackButtonActive"),
                                             TextureById("TrophyBackButtonPressed")));
    gaps.Report("the cross-promotion files");
}

void MoreBrevantGamesWidget::Release()
{
    items.clear();
    icons.clear();
    iconsByName.clear();
    backButton.reset();
}

void MoreBrevantGamesWidget::AcceptMessage(const Message& message)
{
    if (message.is("Init")) {
        LoadSettings();
    } else if (message.is("Appear")) {
        for (const auto& icon : icons)
            icon->Appear();
    } else if (message.is("Release")) {
        Release();
    } else if (message.is("KeyPress")) {
        if (gameInfo.getGlobalBool("DevMode", false) && message.getData() == "114") {
            // Reloads the panel in place. Release empties it, Init builds it anew, and Appear must
            // come last because it acts on the icons that Init made.
            AcceptMessage(Message("Release"));
            AcceptMessage(Message("Init"));
            AcceptMessage(Message("Appear"));
        }
    }
}

void MoreBrevantGamesWidget::Update(float dt)
{
    for (const MBGItemPtr& item : items)
        item->Update(dt);
    for (const auto& icon : icons)
        icon->Update(dt);
    if (BigButtonShown())
        bigButton->Update(dt);
    if (backButton)
        backButton->Update(dt);
    notice.Update(dt);
}

void MoreBrevantGamesWidget::MouseMove(const IPoint& point)
{
    for (const MBGItemPtr& item : items)
        item->MouseMove(point);
    bool overIcon = false;
    for (const auto& icon : icons) {
        // Each icon gets the move even when another one is hit, since an icon has to see the
        // pointer leave to end its hover and hide its tip.
        icon->MouseMove(point);
        overIcon = icon->HitTest(point) || overIcon;
    }
    if (BigButtonShown())
        bigButton->MouseMove(point);
    if (backButton) {
        bool handled = false;
        backButton->MouseMove(point, &handled);
    }
    if (overIcon || (backButton && backButton->hovered))
        GUI::services().CursorShowActive();
}

bool MoreBrevantGamesWidget::MouseDown(const IPoint& point)
{
    // The first part to take the press ends the search: icons, then the back button, then the big
    // button. With links disabled the icons take no presses.
    if (linksEnabled)
        for (const auto& icon : icons)
            if (icon->MouseDown(point))
                return true;
    if (backButton && backButton->MouseDown(point))
        return true;
    return BigButtonShown() && bigButton->MouseDown(point);
}

void MoreBrevantGamesWidget::MouseUp(const IPoint& point)
{
    bool failed = false;
    if (linksEnabled)
        for (const auto& icon : icons) {
            icon->MouseUp(point);
            // The exchange stands before the "or", so the flag is cleared even if an earlier icon
            // has already failed. In the other order a leftover flag would raise a notice at a
            // later release.
            failed = std::exchange(icon->linkFailed, false) || failed;
        }
    if (BigButtonShown()) {
        bigButton->MouseUp(point);
        failed = std::exchange(bigButton->linkFailed, false) || failed;
    }
    if (backButton)
        backButton->MouseUp(point);
    if (failed)
        notice.Show(point);
}

void MoreBrevantGamesWidget::Draw()
{
    const bool buttonShown = BigButtonShown();
    std::vector<MBGItemPtr> drawList;
    for (const MBGItemPtr& item : items)
        if (!(mode != 0 && linksEnabled && item->GetName() == "IfNoButtonTexture"))
            drawList.push_back(item);
    // Added after the items, so the big button covers them whatever its yBound; the icons are
    // drawn over it in turn.
    if (buttonShown)
        drawList.push_back(bigButton);
    // The sorted order shows from the next frame on.
    std::sort(items.begin(), items.end(),
              [](const MBGItemPtr& a, const MBGItemPtr& b) { return a->GetLayerIndex() < b->GetLayerIndex(); });
    for (const MBGItemPtr& item : drawList)
        item->Draw();
    for (const auto& icon : icons)
        icon->Draw();
    frame.Draw(backButton.get());
    // Drawn last, so the notice lies above everything else in the panel.
    notice.Draw();
}

GUI::Widget* CreateMoreBrevantGamesWidget(TiXmlElement* element)
{
    return new MoreBrevantGamesWidget(GUI::WidgetNameOf(element), element);
}
