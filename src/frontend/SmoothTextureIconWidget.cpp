/*
 * Plays a small slide show driven by one flag: MouseMove sets hovered, and Update uses it to move
 * the brightness and the slide timer and to choose the picture. Draw then lays a dark layer over
 * the picture, the thinner the higher the brightness, and puts the frame on top. The look exists
 * only when at least one picture was loaded.
 */
#include "frontend/SmoothTextureIconWidget.h"

#include "base/GameInfo.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/SmoothStateVisual.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <algorithm>

const char* const SmoothTextureIconWidget::kLayerFile = "BonuseWidget_GUI.xml";

SmoothTextureIconWidget::SmoothTextureIconWidget(const std::string& name, TiXmlElement* element)
    : GUI::Widget(name, element)
{
    frame = Core::resourceManager.GetTexture("ExtrasScreenSaverBorder", true);
    TiXmlElement* border = element ? element->FirstChildElement("BorderPos") : nullptr;
    if (border)
        framePosition = IPoint(border);
    TiXmlElement* list = element ? element->FirstChildElement("Pictures") : nullptr;
    // Entries without a "textureId" or whose texture is not found are skipped; the rest keep their
    // file order.
    for (TiXmlElement* e = list ? list->FirstChildElement("Picture") : nullptr; e; e = e->NextSiblingElement("Picture")) {
        const char* id = e->Attribute("textureId");
        if (Render::Texture* picture = id ? Core::resourceManager.GetTexture(id, true) : nullptr)
            pictures.push_back(picture);
    }
    // Without a picture only the frame is drawn.
    if (pictures.empty())
        appLog.WriteError("Extras", "the picture viewer \"" + name + "\" has no \"Picture\"; only its frame is drawn");
    else
        look.reset(new SmoothStateVisual(pictures.front()));
}

SmoothTextureIconWidget::~SmoothTextureIconWidget() = default;

void SmoothTextureIconWidget::MouseMove(const IPoint& point)
{
    const IPoint local = point - getPosition();
    // The first picture alone defines the sensitive shape, even while another one is showing.
    hovered = !pictures.empty() && !pictures.front()->IsTransparent(local.x, local.y);
}

void SmoothTextureIconWidget::Update(float dt)
{
    if (!look)
        return;
    if (hovered) {
        // At 5 per second a full change takes 0.2 seconds; the limits keep brightness between 0
        // and 1 for a long dt.
        brightness = std::min(1.0f, brightness + 5.0f * dt);
        slideTimer += dt;
        if (slideTimer > 1.0f) {
            ++pictureIndex;
            if (pictureIndex >= int(pictures.size()))
                pictureIndex = 0;
            slideTimer = 0.0f;
            look->SetState(pictures[std::size_t(pictureIndex)]);
        }
    } else {
        brightness = std::max(0.0f, brightness - 5.0f * dt);
        // Clearing the timer gives the first picture its full second at the next hover.
        slideTimer = 0.0f;
        look->SetState(pictures.front());
    }
    look->Update(dt);
}

void SmoothTextureIconWidget::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(getPosition().x), float(getPosition().y), 0.0f));
    if (look) {
        look->Draw(IPoint(0, 0));
        Render::TextureUploader::SetTexturing(false);
        // The alpha falls from 100 when dimmed through 50 at half brightness to 0 when fully
        // bright.
        PushColor(Color(50, 50, 50, int(Math::Lerp(100.0f, 0.0f, brightness))));
        look->Draw(IPoint(0, 0));
        PopColor();
        // Texturing must be on again before the frame is drawn.
        Render::TextureUploader::SetTexturing(true);
    }
    if (frame)
        frame->Draw(framePosition);
    renderDevice.PopMatrix();
}

void SmoothTextureIconWidget::AcceptMessage(const Message& message)
{
    if (message.is("KeyPress") && gameInfo.getGlobalBool("DevMode", false) && message.getData() == "114")
        Core::guiManager().ReloadLayers(kLayerFile);
}

GUI::Widget* CreateSmoothTextureIconWidget(TiXmlElement* element)
{
    return new SmoothTextureIconWidget(GUI::WidgetNameOf(element), element);
}
