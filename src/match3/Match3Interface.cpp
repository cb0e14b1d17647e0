/*
 * Draws and runs the frame around the match-3 board: panels, buttons, swaying leaves, farmer,
 * clock corner, money counter and tooltip. LoadSettings builds the parts from XML and leaves the
 * state at Loaded; StartLevel or a message then sets Shown, and the eye button's messages switch
 * between Shown and EyeView. Update turns the state into the value slide, from which DrawBack and
 * DrawFront both compute how far their parts have moved in. Mouse presses and moves count only
 * while Shown. News for the board and the statistic goes out as messages to widgets found by name.
 */
#include "match3/Match3Interface.h"

#include "base/ContentXml.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/HandButton.h"
#include "controls/HintWindow.h"
#include "base/InterpolateByte.h"
#include "people/LittlePeople.h"
#include "base/LuaCalls.h"
#include "match3/Match3Clock.h"
#include "match3/Match3Tutorial.h"
#include "controls/WideScreen.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kSettingsFile = "match3InterfaceSettings.xml";
// Compared with the number in the text of a "KeyPress" message, and only in developer mode.
const int kDevReloadKey = 114;
// A settings file cannot grow the tree beyond this many leaves.
const int kMaxLeaves = 256;

int IntAttribute(const TiXmlElement* element, const char* name)
{
    // A missing element or attribute reads as 0, so callers can pass on the result of Child
    // without testing it.
    int value = 0;
    if (element && element->Attribute(name))
        Core::ScanInt(element->Attribute(name), value);
    return value;
}

float FloatAttribute(const TiXmlElement* element, const char* name)
{
    float value = 0.0f;
    if (element && element->Attribute(name))
        Core::ScanFloat(element->Attribute(name), value);
    return value;
}

const TiXmlElement* Child(const TiXmlElement* element, const char* name)
{
    // Passing null through lets lookups be chained: a missing parent simply gives a missing child.
    return element ? element->FirstChildElement(name) : nullptr;
}

Render::Texture* TextureNamed(const char* name)
{
    return name && *name ? Core::resourceManager.GetTexture(name) : nullptr;
}

InterfaceLayer ReadLayer(const TiXmlElement* element)
{
    InterfaceLayer layer;
    if (!element)
        return layer;
    layer.texture = TextureNamed(element->Attribute("texture"));
    layer.x = IntAttribute(element, "x");
    layer.y = IntAttribute(element, "y");
    return layer;
}

void DrawLayer(const InterfaceLayer& layer)
{
    if (layer.texture)
        layer.texture->Draw(IPoint(layer.x, layer.y));
}

void ReadColor(const TiXmlElement* element, unsigned char colour[3])
{
    const char* names[3] = {"r", "g", "b"};
    // Clamped before the narrowing cast: 300 becomes 255, where the cast alone would wrap it to
    // 44.
    for (int i = 0; i < 3; ++i)
        colour[i] = static_cast<unsigned char>(std::min(255, std::max(0, IntAttribute(element, names[i]))));
}

bool DevMode()
{
    // The null test lets this be asked while no game info exists; the answer is then false.
    return gameInfoInstance && gameInfoInstance->getGlobalBool("DevMode", false);
}

int IntOfText(const std::string& text)
{
    int value = 0;
    Core::ScanInt(text.c_str(), value);
    return value;
}

// The widget of a loaded layer, or none.
GUI::Widget* FindWidget(const std::string& layerName, const std::string& widgetName)
{
    Core::GUIManager& layers = Core::guiManager();
    // The layer is asked for only once it is known to be loaded, so a message to an absent screen
    // finds no widget.
    if (!layers.HasLayer(layerName))
        return nullptr;
    Layer* layer = layers.getLayer(layerName);
    return layer ? layer->getWidget(widgetName) : nullptr;
}

void SendToScreen(const Message& message)
{
    // Without the board's widget the message is dropped silently, unlike in SendToStatistic, which
    // logs it.
    if (GUI::Widget* screen = FindWidget("Match3", "Match3"))
        screen->AcceptMessage(message);
}

// A point variable of a message; (0, 0) when it is missing or not a point.
IPoint PointVariable(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    auto it = values.find(name);
    if (it != values.end()) {
        if (const IPoint* point = boost::get<IPoint>(&it->second))
            return *point;
        // Fractions are cut towards zero: 12.9 becomes 12.
        if (const FPoint* point = boost::get<FPoint>(&it->second))
            return IPoint(static_cast<int>(point->x), static_cast<int>(point->y));
    }
    return IPoint();
}

void PlaySample(const char* name)
{
    gameSounds().PlaySample(name, false);
}

} // namespace

// ---- money counter ------------------------------------------------------------------------------

void InterfaceMoney::Update(float dt)
{
    // Rolls the shown sum towards the target, at most one step per call and one per 0.1 s. Far
    // away a step is a tenth of the gap, near the end it is 1: from 0 to 250 the counter shows 25,
    // then 47, as 225 / 10 is cut to 22.
    if (shown == target)
        return;
    timer += dt;
    if (!(timer > 0.1f))
        return;
    // Subtracting instead of zeroing keeps the surplus time, so the pace does not depend on the
    // frame rate.
    timer -= 0.1f;
    // Widened first, since the difference of two ints may not fit in an int.
    const long long difference = static_cast<long long>(target) - shown;
    // A gap of 10 or less goes one by one; from 11 on the division gives at least 1, so the
    // counter cannot stall short of the target.
    if (difference <= 10 && difference >= -10)
        shown += difference > 0 ? 1 : -1;
    else
        shown += static_cast<int>(difference / 10);
}

// ---- construction and settings ------------------------------------------------------------------

Match3Interface::Match3Interface() : farmer(InterfaceCharacter::Farmer)
{
    leftPanel = Core::resourceManager.GetTexture("#LeftPanel");
    rightPanel = Core::resourceManager.GetTexture("#RightPanel");
    topPanel = Core::resourceManager.GetTexture("#TopPanel");
    bottomPanel = Core::resourceManager.GetTexture("#BottomPanel");
    toolTip.reset(new HintWindow("", IPoint(0, 0), IPoint(0, 0), 200, "#QuestTooltipTexture", true));
    toolTip->SetShowDelay(0.3f);
}

Match3Interface::~Match3Interface()
{
    DeleteButtons();
}

void Match3Interface::DeleteButtons()
{
    // The buttons are owned through raw pointers. Setting them to null matters because
    // LoadSettings may return before it makes new ones, and the other methods test for null.
    delete menuButton;
    delete helpButton;
    delete eyeButton;
    menuButton = helpButton = nullptr;
    eyeButton = nullptr;
}

void Match3Interface::LoadSettings(GUI::Widget* owner_)
{
    // This can run again on a live interface (the developer key), so the old buttons go first. If
    // the file cannot be read, the interface stays without buttons but keeps its earlier layers,
    // colours and leaves.
    DeleteButtons();
    slide = 0.0f;
    owner = owner_;
    state = Loaded;

    TiXmlDocument document;
    if (!LoadContentXml(kSettingsFile, document))
        return;
    const TiXmlElement* root = document.RootElement();
    // "Settings" may be the root itself or a child of it.
    if (root && std::string(root->Value()) != "Settings")
        root = root->FirstChildElement("Settings");
    if (!root) {
        appLog.WriteError("Match3", std::string(kSettingsFile) + " has no \"Settings\" element");
        return;
    }

    const TiXmlElement* layers = Child(root, "Layers");
    leftUpAddPanel = ReadLayer(Child(layers, "left_up_addPanel"));
    leftUpPanel = ReadLayer(Child(layers, "left_up_panel"));
    vegetablesPanel = ReadLayer(Child(layers, "math3vegetables"));
    timerCorner.Load(Child(layers, "match3Clock"), gameInfo.IsBonusLevel());

    const TiXmlElement* buttons = Child(root, "Buttons");
    const TiXmlElement* menu = Child(buttons, "MenuButton");
    const TiXmlElement* help = Child(buttons, "HelpButton");
    const TiXmlElement* eye = Child(buttons, "EyeButton");
    // The button gets its owner here, which is why the owner is stored before the file is read. A
    // missing element puts the button at (0, 0).
    menuButton = new HandButtonSimple("match3MenuButton", owner, IntAttribute(menu, "x"), IntAttribute(menu, "y"),
                                      TextureNamed("menu_normal"), TextureNamed("menu_active"),
                                      TextureNamed("menu_pressed"));
    helpButton = new HandButtonSimple("match3HelpButton", owner, IntAttribute(help, "x"), IntAttribute(help, "y"),
                                      TextureNamed("help_normal"), TextureNamed("help_active"),
                                      TextureNamed("help_pressed"));
    eyeButton = new HandButtonWithBlick("match3EyeButton", owner, IntAttribute(eye, "x"), IntAttribute(eye, "y"),
                                        TextureNamed("eye_normal"), TextureNamed("eye_active"),
                                        TextureNamed("eye_pressed"));

    farmer.LoadFarmer();

    const TiXmlElement* colours = Child(root, "BackColorOptions");
    ReadColor(Child(colours, "color1"), color1);
    ReadColor(Child(colours, "color2"), color2);
    // A reload replaces the leaves instead of adding to them.
    leaves.clear();
    for (const TiXmlElement* leaf = Child(Child(root, "SuperTree"), "Leaves"); leaf;
         leaf = leaf->NextSiblingElement("Leaves")) {
        if (static_cast<int>(leaves.size()) >= kMaxLeaves) {
            appLog.WriteError("Match3", std::string(kSettingsFile) + " has more than " + std::to_string(kMaxLeaves) +
                                            " leaves; the rest are left out");
            break;
        }
        SuperTreeLeaf l;
        l.texture = TextureNamed(leaf->Attribute("tex"));
        // A random start keeps leaves with the same settings from swaying in step.
        l.phase = RandomDraw() / 32768.0f * 3.0f;
        l.amp = FloatAttribute(leaf, "amp");
        l.timeScale = FloatAttribute(leaf, "timeScale");
        l.dx = FloatAttribute(leaf, "dx");
        l.dy = FloatAttribute(leaf, "dy");
        const TiXmlElement* pos = Child(leaf, "Pos");
        const TiXmlElement* centre = Child(leaf, "PosCenter");
        l.pos = IPoint(IntAttribute(pos, "x"), IntAttribute(pos, "y"));
        l.posCenter = IPoint(IntAttribute(centre, "x"), IntAttribute(centre, "y"));
        leaves.push_back(l);
    }
    // Update counts this down and holds everything still until it has run out.
    pause = FloatAttribute(root, "pause");

    if (toolTip->drawAlpha > 0.0f)
        toolTip->Hide(0.0f);
    money.Reset();
}

void Match3Interface::SetClock(Match3Clock* value)
{
    clock = value;
    // The corner keeps the pointer too, so both must be changed together; the destructor here does
    // not delete the clock.
    timerCorner.SetClock(value);
}

void Match3Interface::LoadTimerBackdrop()
{
    timerCorner.LoadBackdrop();
}

// ---- level start and end --------------------------------------------------------------------------

void Match3Interface::HideToolTipNow()
{
    // Covers a window that is visible, fading or marked as shown, so that no tooltip lingers
    // across a change of state.
    if (toolTip->drawAlpha > 0.0f || toolTip->fading || toolTip->shown)
        toolTip->HideNow();
}

void Match3Interface::StartLevel()
{
    lastMouse = IPoint(-1, -1);
    toolTipShown = false;
    HideToolTipNow();
    timerCorner.AcceptMessage(Message("StartLevel"));
    inputEnabled = true;
    money.Reset();
    // A point outside the screen takes the hover off the buttons, which may have kept it from the
    // last level.
    for (HandButton* button : {static_cast<HandButton*>(menuButton), static_cast<HandButton*>(helpButton),
                               static_cast<HandButton*>(eyeButton)})
        if (button)
            button->MouseMove(IPoint(-1, -1), nullptr);
    // From 0 the panels slide in again; Update needs half a second for the whole way.
    slide = 0.0f;
    state = Shown;
    PlaySample("panel_in");
    moneyVisible = true;
}

void Match3Interface::SendToStatistic(const Message& message)
{
    // Bonus levels have a statistic layer of their own; the widget has the same name in both.
    const std::string layerName = gameInfo.IsBonusLevel() ? "BonusMatch3Statistic" : "Match3Statistic";
    GUI::Widget* statistic = FindWidget(layerName, "Statistic");
    if (!statistic) {
        appLog.WriteError("Match3", "No widget \"Statistic\" in the layer \"" + layerName + "\"; \"" +
                                        message.getPublisher() + "\" is dropped");
        return;
    }
    statistic->AcceptMessage(message);
}

void Match3Interface::FinishLevel()
{
    timerCorner.AcceptMessage(Message("FinishLevel"));
    Message finish("FinishLevel");
    // The target is reported, not the shown sum, because the counter may still be rolling.
    finish.getVariables().setInt("money", money.target);
    finish.getVariables().setFloat("time", timerCorner.GetTimeLeft());
    SendToStatistic(finish);
    // From here on presses and hovers are ignored, while Update and drawing go on.
    inputEnabled = false;
}

// ---- update ---------------------------------------------------------------------------------------------

void Match3Interface::Update(float dt)
{
    // While the pause lasts nothing below runs, the clock corner included. Setting it to 0
    // afterwards keeps it from sinking further, so a later pause counts in full.
    pause -= dt;
    if (pause > 0.0f)
        return;
    pause = 0.0f;

    toolTip->Update(dt);
    if (menuButton)
        menuButton->Update(dt);
    if (helpButton)
        helpButton->Update(dt);
    if (eyeButton)
        eyeButton->Update(dt);
    for (SuperTreeLeaf& leaf : leaves)
        leaf.phase += dt * leaf.timeScale;
    farmer.Update(dt);
    timerCorner.Update(dt);
    money.Update(dt);
    // The slide covers its range of 0 to 1 in half a second. In the state Loaded it stays where it
    // is.
    if (state == EyeView)
        slide = std::max(0.0f, slide - 2.0f * dt);
    else if (state == Shown)
        slide = std::min(1.0f, slide + 2.0f * dt);
    // Asked after the corner's own update, so the answer takes this frame's time into account.
    if (timerCorner.CheckTimeOut())
        SendToScreen(Message("TimeOutBegin"));
    moneyJar.Update(dt);
}

// ---- drawing ----------------------------------------------------------------------------------------------

void Match3Interface::DrawLeaf(const SuperTreeLeaf& leaf) const
{
    if (!leaf.texture)
        return;
    const float p = leaf.phase;
    // The product of two sines of different speed makes an uneven sway, never wider than amp.
    const float angle = std::sin(p) * leaf.amp * std::sin(2.2f * p + 4.0f);
    const float sx = std::sin(3.0f * p) * leaf.dx, sy = std::cos(2.4f * p) * leaf.dy;
    renderDevice.PushMatrix();
    // The origin is moved to the leaf's centre and the picture drawn back by the same amount, so
    // the leaf turns about posCenter. With no turn and no shift it lies exactly at pos.
    renderDevice.Translate(Vector3(float(leaf.pos.x + leaf.posCenter.x) + sx,
                                   float(leaf.pos.y + leaf.posCenter.y) + sy, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    leaf.texture->Draw(IPoint(-leaf.posCenter.x, -leaf.posCenter.y));
    renderDevice.PopMatrix();
}

void Match3Interface::DrawMoney() const
{
    SetCurrentFont("Stat_Money");
    PrintText(money.position.x, money.position.y, MoneyText(), 1.0f, 1, true);
}

void Match3Interface::DrawBack()
{
    // The eased slide drives the opacity, the background colours and the shift of the whole left
    // side. The clamps below hold the opacity and the shift in range whatever the easing returns.
    const float e = ease(slide, 1.0f, 0.0f);
    PushAlpha(std::min(1.0f, std::max(0.0f, e)));

    // The low colour comes from color1 and lies along y = 0, the high one from color2 along y =
    // 768.
    Color low(InterpolateByte(255, color1[0], e), InterpolateByte(255, color1[1], e),
              InterpolateByte(255, color1[2], e));
    Color high(InterpolateByte(255, color2[0], e), InterpolateByte(255, color2[1], e),
               InterpolateByte(255, color2[2], e));
    renderDevice.SetBlendMode(1);
    // The gradient is plain colour. Texturing must be on again before the leaves, which are
    // pictures.
    Render::TextureUploader::SetTexturing(false);
    DrawQuadColored(Vector3(0.0f, 0.0f, 0.0f), Vector3(1024.0f, 0.0f, 0.0f), Vector3(0.0f, 768.0f, 0.0f),
                    Vector3(1024.0f, 768.0f, 0.0f), low, low, high, high, 0.0f, 1.0f, 0.0f, 1.0f);
    Render::TextureUploader::SetTexturing(true);
    renderDevice.SetBlendMode(0);

    renderDevice.PushMatrix();
    // Only what follows moves in from the left, from -200 at e = 0 to 0 at e = 1; the gradient
    // above stays in place. The order below is also the stacking order.
    renderDevice.Translate(Vector3(std::min(0.0f, std::max(-200.0f, -200.0f + 200.0f * e)), 0.0f, 0.0f));
    for (const SuperTreeLeaf& leaf : leaves)
        DrawLeaf(leaf);
    timerCorner.Draw(gameInfo.isRelaxMode());
    DrawLayer(vegetablesPanel);
    farmer.Draw();
    if (moneyVisible)
        DrawMoney();
    moneyJar.Draw();
    renderDevice.PopMatrix();
    PopAlpha();
}

void Match3Interface::DrawFront()
{
    // The frame's borders do not depend on the slide and stay in the eye view too.
    if (leftPanel)
        leftPanel->Draw(IPoint(0, 0));
    if (rightPanel)
        rightPanel->Draw(IPoint(996, 0));
    if (topPanel)
        topPanel->Draw(IPoint(28, 741));
    if (bottomPanel)
        bottomPanel->Draw(IPoint(28, 0));
    DrawSideBars();

    const float e = ease(slide, 1.0f, 0.0f);
    renderDevice.PushMatrix();
    // The upper panel and the buttons come down from above: 200 up at e = 0, 100 at e = 0.5, in
    // place at e = 1.
    renderDevice.Translate(Vector3(0.0f, std::min(200.0f, std::max(0.0f, 200.0f - 200.0f * e)), 0.0f));
    BeginWideScreenDraw();
    DrawLayer(leftUpPanel);
    if (IsWideScreen())
        DrawLayer(leftUpAddPanel);
    for (HandButton* button : {static_cast<HandButton*>(menuButton), static_cast<HandButton*>(helpButton),
                               static_cast<HandButton*>(eyeButton)})
        if (button)
            button->Draw(IPoint(0, 0), 1.0f);
    if (gameInfoInstance && gameInfoInstance->getGlobalBool("NeedDrawDebag", false))
        Core::screen().DrawDebugInfo("arial");
    EndWideScreenDraw();
    renderDevice.PopMatrix();

    // Drawn after the matrix is restored, so the tooltip does not slide with the panels and lies
    // over them.
    toolTip->Draw();
    if (DevMode()) {
        SetCurrentFont("arial");
        PrintText(20, 100, GetUsedMemory(), 1.0f, 0, false);
    }
}

// ---- mouse ------------------------------------------------------------------------------------------------

bool Match3Interface::MouseDown(const IPoint& point)
{
    if (state != Shown || !inputEnabled)
        return false;
    // The first button that takes the press ends the search; then the clock corner is asked, and
    // the farmer only if the corner declines. True tells the caller that the press is used up.
    for (HandButton* button : {static_cast<HandButton*>(menuButton), static_cast<HandButton*>(helpButton),
                               static_cast<HandButton*>(eyeButton)})
        if (button && button->MouseDown(point))
            return true;
    return timerCorner.MouseDown(point) || farmer.MouseDown(point);
}

std::string Match3Interface::MoneyText() const
{
    // A sum of 150 reads "$150", in a bonus level "150".
    return (gameInfo.IsBonusLevel() ? "" : "$") + std::to_string(money.shown);
}

const char* Match3Interface::ToolTipId() const
{
    // Null means that no button is hovered, which UpdateToolTip takes as the order to hide.
    if (menuButton && menuButton->hovered)
        return "Match3MenuButtonToolTip";
    if (eyeButton && eyeButton->hovered)
        return "Match3EyeButtonToolTip";
    if (helpButton && helpButton->hovered)
        return "Match3HelpButtonToolTip";
    return nullptr;
}

void Match3Interface::UpdateToolTip(const IPoint& point)
{
    const char* id = ToolTipId();
    if (!id) {
        toolTip->Hide(0.0f);
        toolTipShown = false;
        return;
    }
    // The window follows the mouse on every move, but text and Show are set only when it is
    // neither visible nor fading. Moving over a button with the window open therefore only shifts
    // it.
    toolTip->SetPosition(point);
    const bool visible = toolTip->drawAlpha > 0.0f;
    toolTipShown = visible;
    if (!visible && !toolTip->fading) {
        toolTip->SetText(Core::GetTextTable().GetText(id));
        toolTip->Show(false);
    }
}

void Match3Interface::MouseMove(const IPoint& point)
{
    if (state != Shown)
        return;
    if (inputEnabled) {
        const Match3Tutorial* tutorial = Match3Tutorial::Instance();
        // In the eye step of the tutorial only the eye button reacts, without a tooltip. Any other
        // active tutorial blocks hovering altogether.
        if (tutorial && tutorial->GetStepName() == "TutorialMatch3Eye") {
            if (eyeButton)
                eyeButton->MouseMove(point, nullptr);
        } else if (!tutorial || !tutorial->IsActive()) {
            if (menuButton)
                menuButton->MouseMove(point, nullptr);
            if (helpButton)
                helpButton->MouseMove(point, nullptr);
            timerCorner.MouseMove(point);
            if (eyeButton)
                eyeButton->MouseMove(point, nullptr);
            UpdateToolTip(point);
        }
    }
    lastMouse = point;
}

void Match3Interface::MouseUp(const IPoint& point)
{
    // Done before the state is tested, so a release closes the tooltip even when the buttons do
    // not get it.
    if (toolTip->drawAlpha > 0.0f || toolTip->fading)
        toolTip->HideNow();
    if (state != Shown || !inputEnabled)
        return;
    // Unlike a press, the release goes to every button, wherever the mouse is now.
    for (HandButton* button : {static_cast<HandButton*>(menuButton), static_cast<HandButton*>(helpButton),
                               static_cast<HandButton*>(eyeButton)})
        if (button)
            button->MouseUp(point);
}

// ---- messages -----------------------------------------------------------------------------------------------

void Match3Interface::AcceptMessage(const Message& message)
{
    // The first chain handles what concerns the interface itself; the part below it passes the
    // message on to the farmer and the clock corner. The eye button's two messages mirror each
    // other: state, sound, jar and clock lock must be changed in both.
    if (message.is("EyeButtonPressed")) {
        HideToolTipNow();
        state = EyeView;
        PlaySample("panel_out");
        moneyJar.AcceptMessage(Message("Rotate", "out"));
        SendToScreen(Message("LockClock"));
    } else if (message.is("EyeButtonUnpressed")) {
        HideToolTipNow();
        state = Shown;
        PlaySample("panel_in");
        moneyJar.AcceptMessage(Message("Rotate", "in"));
        SendToScreen(Message("UnlockClock"));
    } else if (message.is("StartMatch3Interface")) {
        HideToolTipNow();
        state = Shown;
        PlaySample("panel_in");
        moneyJar.AcceptMessage(Message("Reset"));
    } else if (message.is("chip dead")) {
        // Only the target grows, by the price the Lua script returns; the shown sum rolls after it
        // in Update.
        money.target += CallLuaIntFunction("getMoneyFor", "GoldenPiece");
    } else if (message.is("Set Money")) {
        money.target = IntOfText(message.getData());
    } else if (message.is("Set Money Now")) {
        // Setting both sums at once leaves no gap to roll through.
        money.target = money.shown = IntOfText(message.getData());
    } else if (message.is("EndFarmerAnim")) {
        farmer.AcceptMessage(message);
    } else if (message.is("KeyPress")) {
        if (DevMode() && IntOfText(message.getData()) == kDevReloadKey) {
            LoadSettings(owner);
            // LoadSettings ends in the state Loaded with the slide at 0; without this line the
            // panels would stay out and the mouse would be ignored.
            state = Shown;
        }
    } else if (message.is("MoneyStartFlyInBanka")) {
        moneyJar.Throw(PointVariable(message, "pos_screen_money"));
    } else if (message.is("Show statistic") || message.is("Finish statistic")) {
        moneyJar.AcceptMessage(message);
    }

    // With input off the farmer gets no "CustomerIn" or "CustomerOut", while the clock corner
    // still does. Every other message reaches both in either case.
    if (inputEnabled) {
        farmer.AcceptMessage(message);
        timerCorner.AcceptMessage(message);
    } else if (message.is("CustomerIn") || message.is("CustomerOut")) {
        timerCorner.AcceptMessage(message);
    } else {
        farmer.AcceptMessage(message);
        timerCorner.AcceptMessage(message);
    }
}
