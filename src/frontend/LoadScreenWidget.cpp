#include "frontend/LoadScreenWidget.h"

#include "frontend/LSPlane.h"
#include "base/BoundedXml.h"

#include "app/Input.h"
#include "core/Log.h"
#include "core/Message.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cstring>

const char* const LoadScreenWidget::kObjectsFile = "LoadScreen_Objects.xml";

LoadScreenWidget::LoadScreenWidget(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    LoadObjects();
}

LoadScreenWidget::~LoadScreenWidget()
{
    ClearScene();
}

void LoadScreenWidget::ClearScene()
{
    objects.clear();
    owned.clear();
    butterfly = nullptr;
    farmer = nullptr;
    boy = nullptr;
}

void LoadScreenWidget::LoadObjects()
{
    ClearScene();
    LSXml::FileNotes notes(kObjectsFile);

    std::vector<char> text;
    rapidxml::xml_document<char> document;
    const LSNode* root = nullptr;
    bool found = false;
    if (ReadBoundedGameXmlText(kObjectsFile, text, kMaxFileSize, kMaxFileDepth, found)) {
        try {
            document.parse<0>(text.data());
            root = document.first_node();
            if (!root)
                appLog.LogError(std::string(kObjectsFile) + " has no root element; the load screen stays empty");
        } catch (const rapidxml::parse_error& e) {
            appLog.LogError(std::string(kObjectsFile) + ": Error while parsing XML-file: " + e.what() +
                            "; the load screen stays empty");
        }
    } else if (!found) {
        appLog.LogError(std::string(kObjectsFile) + " was not found; the load screen stays empty");
    }

    for (const LSNode* node = LSXml::Child(LSXml::Child(root, "Objects"), "Object"); node;
         node = node->next_sibling("Object")) {
        if (LSObject* object = CreateObject(node)) {
            owned.emplace_back(object);
            objects.push_back(object);
        }
    }
    beeFlight.Load(LSXml::Child(root, "BeeCont"));
    beeFlight.CollectBees(objects);
}

LSObject* LoadScreenWidget::CreateObject(const LSNode* node)
{
    const std::string type = LSXml::Text(node, "type");
    if (type == "Sprite")
        return new LSSprite(node);
    if (type == "Blick")
        return new LoadScreenBlick(node);
    if (type == "Cloud")
        return new LSCloud(node);
    if (type == "LSTree")
        return new LSTree(node, &wind);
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
    if (type == "LSPartition")
        return new LSBackPartition(node);
    // A later figure of a type takes the earlier one's place in the plot;
    // the earlier one stays in the scene.
    if (type == "Butterfly") {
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
    if (fade < 1.0f)
        fade = std::min(1.0f, fade + 3.0f * dt);
    const IPoint mouse = Core::InputState::GetMousePos();
    for (LSObject* object : objects) {
        object->MouseMove(mouse);
        if (!loaded && object == farmer)
            farmer->UpdateWhileLoading(dt);
        else if (!loaded && object == boy)
            boy->UpdateWhileLoading(dt);
        else
            object->Update(dt);
    }
    wind.Update(dt);
    if (butterfly) {
        if (farmer)
            farmer->LookAt(butterfly->GetPosition());
        if (boy)
            boy->LookAt(butterfly->GetPosition());
    }
    beeFlight.Update(dt);
}

void LoadScreenWidget::Draw()
{
    std::stable_sort(objects.begin(), objects.end(),
                     [](const LSObject* a, const LSObject* b) { return a->bound > b->bound; });
    for (LSObject* object : objects)
        object->Draw();
    if (fade < 1.0f) {
        const int alpha = fade <= 0.0f ? 255 : 255 - static_cast<int>(fade * 255.0f);
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, 0, 0, alpha));
        DrawIRect(IRect(0, 0, renderDevice.GetScreenWidth(), renderDevice.GetScreenHeight()));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
}

void LoadScreenWidget::AcceptMessage(const Message& message)
{
    if (message.is("Loaded")) {
        loaded = true;
        if (butterfly)
            butterfly->TakeOff();
        if (farmer)
            farmer->StartBlink();
        for (LSObject* object : objects)
            object->AcceptMessage(message);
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
    }
}

void LoadScreenWidget::MouseMove(const IPoint& point)
{
    if (butterfly)
        butterfly->OnMouse(point);
}

GUI::Widget* CreateLoadScreenWidget(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<LoadScreenWidget>(element);
}
