/*
 * Builds the load screen's scene from XML and runs it through two phases. While the bar is
 * filling, a chosen part of the scene idles; once IsFull() holds, all objects and the hive bees
 * are updated, and releasing the mouse asks for the cross-fade to start. The objects belong to one
 * owning list, while the draw list, the idle list and the pointers to the butterfly, farmer, boy
 * and bar only refer into it, so they have to be filled and cleared together. "Loaded" moves the
 * screen towards its second phase. In developer mode a point editor works on the bees' point sets
 * and saves them back to their file.
 */
#include "frontend/LoadScreenWidget.h"

#include "frontend/LSPlane.h"
#include "frontend/LSProgress.h"
#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/WideScreen.h"
#include "ranch/GardenObjects.h"

#include "app/Application.h"
#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/ScreenImpl.h"
#include "gui/WidgetFactory.h"
#include "platform/DurableFile.h"
#include "platform/Launch.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

const char* const LoadScreenWidget::kObjectsFile = "LoadScreen_Objects.xml";
const char* const LoadScreenWidget::kBeeFile = "LoadScreenBee.xml";

namespace {

// The developer's keys ("KeyPress" carries the code as decimal text;
// special keys as negated virtual-key codes).
enum DevKeys {
    kKeyEditor = 101,
    kKeySave = 115,
    kKeyPageUp = -33,
    kKeyPageDown = -34,
    kKeyLeft = -37,
    kKeyUp = -38,
    kKeyRight = -39,
    kKeyDown = -40,
    kKeyDelete = -46
};

// A quick move of the mouse ends the screensaver: squared pixels a second.
const float kMoveLimit = 70000.0f;
// MouseMove divides by the time since the last move, so shorter times are not judged: 9 pixels in
// 0.001 s would give 81 / 0.001 = 81000 and pass the limit.
const float kMoveMinTime = 0.01f;
// The editor picks a point end this close, in x and in y.
const float kPickDistance = 4.0f;

const char* const kResourceTool = "utils/ISpyResourceUtil";

bool DevMode()
{
    return gameInfo.getGlobalBool("DevMode", false);
}

// Scales a draw to a fifth of the range: 6553 gives 0.9999 and so 0, 6554 gives 1, 32767 gives 4.
int Rand5()
{
    return static_cast<int>(static_cast<float>(RandomDraw()) / 32768.0f * 5.0f);
}

// A null texture leaves its panel out and the rest of the screen is still drawn.
void DrawPanel(Render::Texture* texture, int x, int y)
{
    if (texture)
        texture->Draw(IPoint(x, y));
}

// The box reaches 3 pixels to each side of the point: x = 100 covers 97 to 103. DrawEditor fills
// the same box for the selected point.
void SquareOutline(const Vector3& p)
{
    DrawRectOutline(static_cast<int>(p.x) - 3, static_cast<int>(p.y) - 3, 7, 7);
}

} // namespace

LoadScreenWidget::LoadScreenWidget(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    LoadObjects();
    gameSounds().FadeInTrack("GardenTrack1", 2.0f);
}

// Runs while the members still exist, so the trees and the plane, which were handed addresses of
// wind and trajectories, are destroyed before those are.
LoadScreenWidget::~LoadScreenWidget()
{
    ClearScene();
}

// The raw pointers go together with the owned objects, so that neither the lists nor the figure
// pointers refer to deleted ones. LoadObjects calls this first and can then fill everything from
// empty.
void LoadScreenWidget::ClearScene()
{
    objects.clear();
    alwaysAnimated.clear();
    owned.clear();
    progress = nullptr;
    butterfly = nullptr;
    farmer = nullptr;
    boy = nullptr;
    swarm.Clear();
}

// With a bar, the bar decides; without one, the flag that "Loaded" or "TestMode" sets takes its
// place, so that the screen can still be left.
bool LoadScreenWidget::IsFull() const
{
    return progress ? progress->IsFull() : loadedWithoutBar;
}

void LoadScreenWidget::LoadObjects()
{
    ClearScene();
    LSXml::FileNotes notes(kObjectsFile);

    // rapidxml parses in place and its nodes point into this buffer, so it must outlive the
    // document and stay unchanged while nodes are read.
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    const LSNode* root = nullptr;
    bool found = false;
    if (ReadBoundedGameXmlText(kObjectsFile, text, kMaxFileSize, kMaxFileDepth, found)) {
        try {
            document.parse<0>(text.data());
            // Set only after the whole text has parsed: a syntax error leaves root null instead of
            // exposing a half-built tree. Text without an element raises no exception, hence the
            // separate test.
            root = document.first_node();
            if (!root)
                appLog.LogError(std::string(kObjectsFile) + " has no root element; the load screen stays empty");
        } catch (const rapidxml::parse_error& e) {
            appLog.LogError(std::string(kObjectsFile) + ": Error while parsing XML-file: " + e.what() +
                            "; the load screen stays empty");
        }
    } else if (!found) {
        // Only a missing file is reported here; a file that was found but refused by the reader
        // gets no message from this method.
        appLog.LogError(std::string(kObjectsFile) + " was not found; the load screen stays empty");
    }

    // Read first but added to the list after the scene's objects, so that among equal bounds the
    // bar starts out drawn after them.
    std::unique_ptr<LSProgress> bar;
    if (const LSNode* node = LSXml::Child(root, "Progress"))
        bar.reset(new LSProgress(node));
    else if (root)
        appLog.LogError(std::string(kObjectsFile) + " has no \"Progress\": the load screen has no bar and counts as "
                                                    "full once loading has ended");

    for (const LSNode* node = LSXml::Child(LSXml::Child(root, "Objects"), "Object"); node;
         node = node->next_sibling("Object")) {
        // Null means that the element gave no object; it enters neither list. The others are owned
        // here from this point on.
        if (LSObject* object = CreateObject(node)) {
            owned.emplace_back(object);
            objects.push_back(object);
        }
    }
    LoadBeeSettings();
    if (bar) {
        // The plain pointers are taken before release(), which empties bar.
        progress = bar.get();
        objects.push_back(bar.get());
        owned.emplace_back(bar.release());
    }
    beeFlight.Load(LSXml::Child(root, "BeeCont"));
    // Needs the finished list, so it follows the last push_back.
    beeFlight.CollectBees(objects);

    leftPanel = Core::resourceManager.GetTexture("LeftPanel", true);
    rightPanel = Core::resourceManager.GetTexture("RightPanel", true);
    topPanel = Core::resourceManager.GetTexture("TopPanel", true);
    bottomPanel = Core::resourceManager.GetTexture("BottomPanel", true);
    logo = Core::resourceManager.GetTexture("LoadScreenLogo", true);
}

void LoadScreenWidget::LoadBeeSettings()
{
    // The file is optional: without it there are no hive bees.
    std::vector<char> text;
    bool found = false;
    // The value of found is not looked at: a missing file and a refused one both end here, with
    // points and swarm untouched.
    if (!ReadBoundedXmlText(kBeeFile, text, kMaxFileSize, kMaxFileDepth, found))
        return;
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.LogError(std::string(kBeeFile) + ": Error while parsing XML-file: " + e.what() +
                        "; the load screen has no hive bees");
        return;
    }
    const rapidxml::xml_node<char>* root = document.first_node();
    if (!root) {
        appLog.LogError(std::string(kBeeFile) + " has no root element; the load screen has no hive bees");
        return;
    }
    // The point sets are read and prepared before the swarm, which is loaded with a pointer to
    // them.
    points.LoadFromXml(root);
    points.ResetVariants(true);
    points.MarkStartPointsByName(1);
    swarm.LoadFromXml(root, &points);
    swarm.AcceptMessage(Message("HiveEndBuy"));
}

// Writes the point sets and the swarm under one root, the layout LoadBeeSettings reads back. False
// means that the save failed and was logged.
bool LoadScreenWidget::SaveBeeSettings()
{
    TiXmlDocument document;
    TiXmlElement root("root");
    points.SaveToXml(&root);
    swarm.SaveToXml(&root);
    document.InsertEndChild(root);
    TiXmlPrinter printer;
    document.Accept(&printer);
    // The old file stays until the new one is written in full.
    const std::string temporary = std::string(kBeeFile) + ".tmp";
    std::string error;
    // The replacement is tried only after a complete write. If either step fails, the temporary
    // file is removed and the error text goes to the log.
    if (!Platform::WriteFileSynced(temporary, printer.Str(), error) ||
        !Platform::ReplaceFile(temporary, kBeeFile, error)) {
        std::remove(temporary.c_str());
        appLog.LogError(std::string(kBeeFile) + " was not saved: " + error);
        return false;
    }
    return true;
}

// Returns a new object that the caller must take over, or null. Some types are also entered in
// alwaysAnimated or in a figure pointer here, so a returned object that is dropped would leave
// those dangling.
LSObject* LoadScreenWidget::CreateObject(const LSNode* node)
{
    const std::string type = LSXml::Text(node, "type");
    if (type == "Sprite")
        return new LSSprite(node);
    if (type == "Blick")
        return new LoadScreenBlick(node);
    if (type == "Cloud") {
        LSObject* cloud = new LSCloud(node);
        // Being in this list keeps the cloud moving during loading. Once the bar is full, Update
        // goes through objects instead, so it is still updated once a frame.
        alwaysAnimated.push_back(cloud);
        return cloud;
    }
    if (type == "LSTree") {
        // Trees and the boy are given the same wind, which Update advances once a frame after the
        // figures.
        LSObject* tree = new LSTree(node, &wind);
        alwaysAnimated.push_back(tree);
        return tree;
    }
    if (type == "LS_Plane") {
        // The list is the plane's to fly; planes read after this one see it
        // refilled with their own.
        trajectories.clear();
        for (const LSNode* t = LSXml::Child(LSXml::Child(node, "Plane"), "Trajectory"); t;
             t = t->next_sibling("Trajectory")) {
            if (LSTrajectory::HasPoints(t))
                trajectories.emplace_back(t);
            else
                LSXml::Note(node, "a \"Trajectory\" without \"Point\" is left out");
        }
        if (trajectories.empty())
            LSXml::Note(node, "no \"Trajectory\" to fly: the plane stays on the ground");
        return new LSPlane(node, &trajectories);
    }
    if (type == "Leave")
        return new LSLeaves(node);
    if (type == "LSPartition") {
        LSObject* partition = new LSBackPartition(node);
        alwaysAnimated.push_back(partition);
        return partition;
    }
    // A later figure of a type takes the earlier one's place in the plot;
    // the earlier one stays in the scene.
    if (type == "Butterfly") {
        // Create may give nothing. The butterfly pointer then keeps its earlier value, and
        // release() returns null, which LoadObjects skips.
        std::unique_ptr<LSButterfly> made = LSButterfly::Create(node);
        if (made)
            butterfly = made.get();
        return made.release();
    }
    if (type == "Fermer") {
        std::unique_ptr<LSFermer> made = LSFermer::Create(node);
        if (made)
            farmer = made.get();
        return made.release();
    }
    if (type == "Boy") {
        std::unique_ptr<LSBoy> made = LSBoy::Create(node, &wind);
        if (made)
            boy = made.get();
        return made.release();
    }
    LSXml::Note(node, "the type is not known; the object is left out");
    return nullptr;
}

void LoadScreenWidget::Update(float dt)
{
    // Rises by 3 a second, so a full fade takes a third of a second: with dt = 0.1 it goes 0.3,
    // 0.6, 0.9 and is then held at 1.
    if (fade < 1.0f)
        fade = std::min(1.0f, fade + 3.0f * dt);
    // Time since the last mouse move; MouseMove measures speed with it and sets it back to 0.
    sinceMove += dt;
    const IPoint mouse = Core::InputState::GetMousePos();
    if (IsFull()) {
        swarm.Update(dt);
        for (LSObject* object : objects) {
            object->MouseMove(mouse);
            object->Update(dt);
        }
    } else {
        // Until the bar is full the scene only idles.
        for (LSObject* object : objects)
            object->MouseMove(mouse);
        // The butterfly, farmer, boy and bar are not in this list and get their own calls below.
        // An earlier figure replaced by a later one of its type gets none, and stands still until
        // the bar is full.
        for (LSObject* object : alwaysAnimated)
            object->Update(dt);
        if (butterfly)
            butterfly->Update(dt);
        if (farmer)
            farmer->UpdateWhileLoading(dt);
        if (boy)
            boy->UpdateWhileLoading(dt);
        // Without this call the bar would not advance during loading, because the loop over
        // objects that updates it runs only once it is full.
        if (progress)
            progress->Update(dt);
    }
    wind.Update(dt);
    // Done after the updates, so that both look at where the butterfly is in this frame.
    if (butterfly) {
        if (farmer)
            farmer->LookAt(butterfly->GetPosition());
        if (boy)
            boy->LookAt(butterfly->GetPosition());
    }
    // Runs in both phases, unlike the swarm, which waits for the full bar.
    beeFlight.Update(dt);
}

void LoadScreenWidget::Draw()
{
    // The largest bound lies furthest back: bounds 5, 9, 5 draw as 9, then the two fives in their
    // previous order. Stability keeps equal ones from swapping and flickering. The list itself is
    // reordered, so Update follows this order too.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const LSObject* a, const LSObject* b) { return a->bound > b->bound; });
    for (LSObject* object : objects)
        object->Draw();
    if (DevMode()) {
        const IPoint mouse = Core::InputState::GetMousePos();
        SetCurrentFont("arial");
        PrintText(1010, 720, std::to_string(mouse.x), 1.0f, 1, false);
        PrintText(1010, 700, std::to_string(mouse.y), 1.0f, 1, false);
    }
    // The bees are not part of the sorted list; they lie over all objects and under the panels.
    for (int i = 0; i < swarm.Count(); ++i)
        if (GardenObject* bee = swarm.GetBee(i))
            bee->Draw();
    if (editor)
        DrawEditor();
    // Drawn after the scene to frame it. Here y grows upwards: the bottom panel is at 0 and the
    // top one at 741.
    DrawPanel(leftPanel, 0, 0);
    DrawPanel(rightPanel, 996, 0);
    DrawPanel(topPanel, 28, 741);
    DrawPanel(bottomPanel, 28, 0);
    if (gameInfo.IsScreenSaver())
        DrawPanel(logo, 850, 8);
    DrawSideBars();
    if (fade < 1.0f) {
        // The black cover thins as fade rises: 0.25 gives 255 - 63 = 192. It comes last and takes
        // the device's size, so it also darkens the panels and side bars.
        const int alpha = fade <= 0.0f ? 255 : 255 - static_cast<int>(fade * 255.0f);
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 0, 0, alpha));
        DrawIRect(IRect(0, 0, renderDevice.GetScreenWidth(), renderDevice.GetScreenHeight()));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
}

// True only if the object drawn first is a picture that hides everything behind it; an empty scene
// gives false.
bool LoadScreenWidget::DrawCoversScreen() const
{
    // Draw's order: the largest bound first, the earlier of equal ones.
    const LSObject* first = nullptr;
    for (const LSObject* object : objects)
        if (!first || object->bound > first->bound)
            first = object;
    // The exact type is required: a class derived from LSSprite could draw differently, so it
    // counts as not covering.
    if (!first || typeid(*first) != typeid(LSSprite))
        return false;
    const LSSprite& sky = static_cast<const LSSprite&>(*first);
    // Any transparency, scaling or turning could let the background show, so each must be at its
    // neutral value before the picture's place is tested.
    return sky.colour.alpha == 255 && sky.scale == 1.0f && sky.angle == 0.0f &&
           GUI::PictureCoversScreen(sky.texture, sky.position.x, sky.position.y);
}

void LoadScreenWidget::DrawEditor()
{
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(100, 100, 100, 100));
    DrawIRect(IRect(0, 0, 1024, 768));
    PopColor();
    for (int s = 0; s < points.Count(); ++s) {
        PurchasePoints& set = points.At(s);
        // The editor works on list 1 of each set. The set's own choice is put back afterwards, so
        // that showing the overlay does not change it.
        const int kept = set.currentList;
        set.currentList = 1;
        PushColor(s == currentSet ? Color(51, 159, 28, 255) : Color(96, 243, 251, 255));
        for (int i = 0; i < set.GetPointCount(); ++i) {
            const Vector3 a = set.GetPointStart(i), b = set.GetPointEnd(i);
            DrawLine(a.x, a.y, b.x, b.y);
            SquareOutline(a);
            SquareOutline(b);
        }
        PopColor();
        PushColor(Color(255, 0, 0, 255));
        // The second pass shows z as height added to y: a point at y = 300 with z = -10 has its
        // red end at 290, next to the flat line of the first pass.
        for (int i = 0; i < set.GetPointCount(); ++i) {
            const Vector3 a = set.GetPointStart(i), b = set.GetPointEnd(i);
            DrawLine(b.x, b.y + b.z, a.x, a.y + a.z);
        }
        PopColor();
        set.currentList = kept;
    }
    if (selected) {
        PushColor(Color(255, 0, 0, 255));
        DrawIRect(IRect(static_cast<int>(selected->x) - 3, static_cast<int>(selected->y) - 3, 7, 7));
        PopColor();
    }
    Render::TextureUploader::SetTexturing(true);
    // Without point sets the overlay names none.
    if (const PurchasePoints* set = points.Find(currentSet)) {
        SetCurrentFont("arial");
        PrintText(50, 600, "Name: " + set->GetDisplayName(), 1.0f, 0, false);
    }
}

void LoadScreenWidget::AcceptMessage(const Message& message)
{
    if (message.is("Loaded")) {
        // The screensaver only passes the news on: the bar, the figures and the cursor are left as
        // they are.
        if (gameInfo.IsScreenSaver()) {
            Core::messageManager.putMessage(Message("LoadScreenSaver"));
            return;
        }
        if (progress)
            progress->AcceptMessage(message);
        else
            loadedWithoutBar = true;
        if (butterfly)
            butterfly->TakeOff();
        if (farmer)
            farmer->StartBlink();
        gameSounds().PlaySample("EndLoading", false);
        if (Core::application)
            Core::application->useCustomCursor = gameInfo.isCustomCursor();
        if (DevMode() && Core::guiManager().HasLayer("DebugLayer"))
            Core::screen().setDebugLayer("DebugLayer");
        for (LSObject* object : objects)
            object->AcceptMessage(message);
    } else if (message.is("RecreateISpyResources")) {
        StartResourceTool();
    } else if (message.is("TestMode")) {
        // Brings the scene to life much as "Loaded" does, but without the sound and the cursor
        // change; the flag also keeps MouseUp from starting the cross-fade.
        testMode = true;
        if (progress)
            progress->AcceptMessage(message);
        else
            loadedWithoutBar = true;
        if (butterfly)
            butterfly->TakeOff();
        if (farmer)
            farmer->StartBlink();
    } else if (message.is("Release")) {
    } else if (message.is("OnHand")) {
        // The farmer's answer says whether it leaves at once.
        if (farmer && butterfly)
            butterfly->Startle(farmer->ButterflyOnHand(true));
    } else if (message.is("OnBoy") || message.is("FlipButterfly")) {
        if (butterfly)
            butterfly->Startle(true);
    } else if (message.is("FlyAroundBoy")) {
        if (boy)
            boy->WatchButterfly(true);
    } else if (message.is("KeyPress")) {
        // Leaving developer mode closes the editor at the next key, before the key can act.
        if (!DevMode()) {
            editor = false;
            return;
        }
        if (progress)
            progress->AcceptMessage(message);
        // Text that is not a number gives 0, which matches no key; "-33" gives Page Up.
        DevKey(static_cast<int>(std::strtol(message.getData().c_str(), nullptr, 10)));
    }
}

void LoadScreenWidget::StartResourceTool()
{
    std::string error;
    if (!Platform::StartProgram(kResourceTool, {}, error))
        appLog.Write(std::string(kResourceTool) + " could not be started: " + error, "Gray");
}

// Keys pass three gates: the editor key works at any time, the set and save keys need an open
// editor, and the rest also need a selected point.
void LoadScreenWidget::DevKey(int key)
{
    if (key == kKeyEditor) {
        editor = !editor;
        return;
    }
    if (!editor)
        return;
    const int sets = points.Count();
    switch (key) {
    case kKeyPageUp:
        if (sets > 0)
            currentSet = (currentSet + 1) % sets;
        return;
    case kKeyPageDown:
        // Adding sets before the step back avoids a negative remainder: of 3 sets, 0 goes to (0 +
        // 3 - 1) % 3 = 2. The test for sets > 0 prevents a division by zero.
        if (sets > 0)
            currentSet = (currentSet + sets - 1) % sets;
        return;
    case kKeySave:
        SaveBeeSettings();
        return;
    default:
        break;
    }
    if (!selected)
        return;
    switch (key) {
    case kKeyLeft:
        // The arrows change only the height z, by 10 sideways and by 1 up or down; x and y are
        // changed by dragging.
        selected->z -= 10.0f;
        break;
    case kKeyUp:
        selected->z += 1.0f;
        break;
    case kKeyRight:
        selected->z += 10.0f;
        break;
    case kKeyDown:
        selected->z -= 1.0f;
        break;
    case kKeyDelete:
        // Uses the set the point was picked from, since Page Up and Page Down may have changed
        // currentSet meanwhile.
        if (PurchasePoints* set = points.Find(selectedSet)) {
            const int kept = set->currentList;
            set->currentList = 1;
            set->RemovePoint(selectedIndex);
            set->currentList = kept;
        }
        // The pointer led into the list that has just changed, so it must not be used again.
        selected = nullptr;
        break;
    default:
        break;
    }
}

bool LoadScreenWidget::MouseDown(const IPoint& point)
{
    if (gameInfo.IsScreenSaver()) {
        appLog.LogError("LoadScreen mouseDown");
        Core::messageManager.putMessage(Message("CloseWindow"));
    }
    // One press in five makes the farmer smile. The draw comes first in the condition, so it is
    // used up even when there is no farmer; the boy has a draw of his own.
    if (Rand5() == 0 && farmer) {
        farmer->SetSmile(true);
        farmer->StartBlink();
    }
    if (Rand5() == 0 && boy)
        boy->LookIfHeadClicked(false);
    if (!DevMode())
        editor = false;
    if (editor) {
        const IPoint mouse = Core::InputState::GetMousePos();
        if (Core::InputState::IsRightButtonDown())
            AddPoint(mouse);
        else
            PickPoint(mouse);
    }
    (void)point;
    return false;
}

void LoadScreenWidget::AddPoint(const IPoint& mouse)
{
    // Without a current set there is nothing to add to.
    PurchasePoints* set = points.Find(currentSet);
    if (!set)
        return;
    const Vector3 at(static_cast<float>(mouse.x), static_cast<float>(mouse.y), -10.0f);
    const int kept = set->currentList;
    set->currentList = 1;
    // Both ends start under the mouse. The end is then selected and dragged, so moving the mouse
    // pulls the line out from its start.
    set->AddPoint(at, at);
    set->currentList = kept;
    selectedSet = currentSet;
    selectedIndex = static_cast<int>(set->points[1].size()) - 1;
    // Taken only after the point is added, because growing the vector can move its elements.
    selected = &set->points[1].back().end;
    dragging = true;
}

void LoadScreenWidget::PickPoint(const IPoint& mouse)
{
    dragging = true;
    selected = nullptr;
    // Both distances must be under the limit: 3 pixels off is a hit, 4 is not.
    const auto near = [&mouse](const Vector3& p) {
        return std::fabs(p.x - static_cast<float>(mouse.x)) < kPickDistance &&
               std::fabs(p.y - static_cast<float>(mouse.y)) < kPickDistance;
    };
    for (int s = 0; s < points.Count(); ++s) {
        std::vector<PurchasePoint>& list = points.At(s).points[1];
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The start is tested first, so it wins where both ends coincide, as in a new point
            // that was not dragged.
            Vector3* hit = near(list[i].start) ? &list[i].start : near(list[i].end) ? &list[i].end : nullptr;
            if (hit) {
                selected = hit;
                selectedSet = s;
                selectedIndex = static_cast<int>(i);
                break;
            }
        }
    }
}

void LoadScreenWidget::MouseUp(const IPoint& /*point*/)
{
    // A release before the bar is full does nothing here, so the player cannot leave the screen
    // early.
    if (IsFull() && !testMode)
        Core::messageManager.putMessage(Message("StartCross"));
    // Only the drag ends; the point stays selected for the arrow and delete keys.
    dragging = false;
}

void LoadScreenWidget::MouseMove(const IPoint& point)
{
    if (gameInfo.IsScreenSaver()) {
        // An x of 0 stands for no earlier position, so the first move is only noted and its jump
        // is not measured.
        if (lastMouse.x == 0) {
            lastMouse = point;
        } else if (sinceMove > kMoveMinTime) {
            const float dx = static_cast<float>(point.x - lastMouse.x);
            const float dy = static_cast<float>(point.y - lastMouse.y);
            // A move of 30 by 40 pixels is 2500 squared: in 0.02 s that makes 125000 and closes
            // the window, in 0.05 s 50000 and does not.
            if ((dx * dx + dy * dy) / sinceMove > kMoveLimit) {
                appLog.LogError("LoadScreen mouse move");
                Core::messageManager.putMessage(Message("CloseWindow"));
            }
        }
    }
    if (butterfly)
        butterfly->OnMouse(point);
    // Reset only after the speed test above has used it.
    sinceMove = 0.0f;
    if (editor && dragging && selected) {
        selected->x += static_cast<float>(point.x - lastMouse.x);
        selected->y += static_cast<float>(point.y - lastMouse.y);
    }
    // Must stay last: both the speed test and the drag need the previous position for their
    // differences.
    lastMouse = point;
}

GUI::Widget* CreateLoadScreenWidget(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<LoadScreenWidget>(element);
}
