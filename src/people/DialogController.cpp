#include "people/DialogController.h"

#include "base/BoundedXml.h"
#include "controls/WideScreen.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

const std::size_t kMaxDialogFileSize = 4 * 1024 * 1024;
const int kMaxDialogFileDepth = 32;

} // namespace

void DialogController::LoadDialogs(GUI::Widget* newOwner, const std::string& file)
{
    endFunction.clear();
    dialogNames.clear();
    owner = newOwner;
    Xml::TiXmlDocument doc;
    if (!LoadBoundedXml(doc, file, kMaxDialogFileSize, kMaxDialogFileDepth) || !doc.RootElement()) {
        appLog.WriteError("DialogController", "no dialogues read from \"" + file + "\"");
        return;
    }
    for (TiXmlElement* dialog = doc.RootElement()->FirstChildElement("Dialogs"); dialog;
         dialog = dialog->NextSiblingElement("Dialogs")) {
        const char* name = dialog->Attribute("Name");
        if (!name) {
            appLog.WriteError("DialogController", file + ": a dialogue without \"Name\" is left out");
            continue;
        }
        dialogNames.push_back(name);
    }
}

bool DialogController::HasDialog(const std::string& name) const
{
    return std::find(dialogNames.begin(), dialogNames.end(), name) != dialogNames.end();
}

void DialogController::StartDialog(const std::string& name, const std::string& function, int alpha)
{
    shadeAlpha = std::max(0, std::min(255, alpha));
    endFunction = function;
    if (!HasDialog(name))
        return;
    activeName = name;
    fade = 0.0f;
    state = FadingIn;
}

void DialogController::CloseDialog()
{
    endFunction.clear();
    if (state == Idle || state == FadingOut)
        return;
    FinishDialog();
}

void DialogController::FinishDialog()
{
    state = FadingOut;
    fade = 1.0f;
}

void DialogController::ContinueDialog()
{
    if (state == Idle || state == FadingOut)
        return;
    FinishDialog();
}

void DialogController::MouseDown(const IPoint&)
{
    ContinueDialog();
}

void DialogController::MouseMove(const IPoint&) {}

void DialogController::Update(float dt)
{
    if (state == FadingIn) {
        fade += dt;
        if (fade > 1.0f) {
            fade = 1.0f;
            state = Shown;
        }
    } else if (state == FadingOut) {
        fade -= dt;
        if (fade < 0.0f) {
            fade = 0.0f;
            state = Idle;
            if (!endFunction.empty()) {
                const std::string function = endFunction;
                endFunction.clear();
                CallLuaFunction(function.c_str());
            }
            if (owner)
                owner->AcceptMessage(Message("OnKillDialog"));
        }
    }
}

void DialogController::Draw()
{
    if (state == Idle)
        return;
    int alpha = shadeAlpha;
    if (state != Shown)
        alpha = fade <= 0.0f ? 0 : fade >= 1.0f ? shadeAlpha : static_cast<int>(fade * float(shadeAlpha));
    BeginWideScreenDraw();
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, static_cast<unsigned char>(alpha)));
    DrawSizedRect(0.0f, 0.0f, 1024.0f, 768.0f);
    if (IsWideScreen()) {
        const float height = float(renderDevice.GetScreenHeight());
        DrawSizedRect(-208.0f, 0.0f, 208.0f, height);
        DrawSizedRect(float(renderDevice.GetScreenWidth()), 0.0f, 208.0f, height);
    }
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    EndWideScreenDraw();
}

void DialogController::StartNextDialog()
{
    if (dialogNames.empty())
        return;
    auto at = std::find(dialogNames.begin(), dialogNames.end(), activeName);
    std::string next = dialogNames.front();
    if (at != dialogNames.end() && at + 1 != dialogNames.end())
        next = *(at + 1);
    StartDialog(next, std::string(), 100);
}
