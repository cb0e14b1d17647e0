/*
 * Plays the credits as a loop of scenes read from an XML file. The cards of a scene run side by
 * side through entry, stay and exit, and once all are done Update starts the next scene. After the
 * last one it rewinds, tells the maker's logo to fade and waits with idle cards until
 * "StartScence" arrives again. Update moves the timers; Draw turns them into poses through nested
 * matrices, so a card carries its bees, extra pictures and caption along.
 */
#include "frontend/Credits.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "controls/WideScreen.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <algorithm>

const char* const kCreditsSettingsFile = "Credits_Settings.xml";

namespace {

const Vector3 kCreditsViewAxis(0.0f, 0.0f, 1.0f);

void CreditsTranslate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

Render::Texture* CreditsPictureById(const std::string& id)
{
    return id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
}

float CreditsDraw01() { return float(RandomDraw()) / 32768.0f; }

} // namespace

// ---- the parts ------------------------------------------------------------------------------

void Credits::Bee::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    start = IPoint(LogoXmlInt(element, "x", gaps), LogoXmlInt(element, "y", gaps));
    xPath.Clear();
    yPath.Clear();
    xPath.addKey(0.0f);
    yPath.addKey(0.0f);
    // For a fraction below 1, n is 0, 1 or 2, so xPath gets 1, 3 or 5 keys and the bees wander
    // differently. yPath always runs from 0 to 768.
    const int n = int(CreditsDraw01() * 3.0f);
    for (int i = 0; i < n; ++i) {
        xPath.addKey(CreditsDraw01() * 400.0f - 200.0f);
        xPath.addKey(CreditsDraw01() * 500.0f);
    }
    yPath.addKey(768.0f);
    xPath.CalculateGradient(false);
    yPath.CalculateGradient(false);
    eyes.SetLookMode(Vector3(), Vector3(), 1);
    eyes.SetBlinkMode(true, 0);
    eyes.EnableBlink(false);
    body.LoadTextures();
    body.SetShowFlag(false);
}

// Body and eyes move in every state, t only while Flying. It grows by plain dt, so the flight from
// 0 to 1 takes one second.
void Credits::Bee::Update(float dt)
{
    body.Update(dt, 0.0f, -1.0f);
    eyes.Update(dt, Vector3(xPath.getGlobalFrame(t + dt), yPath.getGlobalFrame(t + dt), 0.0f));
    if (state == Flying) {
        t += dt;
        if (t > 1.0f) {
            state = Done;
            t = 0.0f;
        }
    }
}

void Credits::Bee::Draw()
{
    // A Waiting bee is drawn too: with t at 0 it rides at `start` while its card flies in.
    if (state == Done)
        return;
    renderDevice.PushMatrix();
    CreditsTranslate(float(start.x + int(xPath.getGlobalFrame(t))), float(start.y + int(yPath.getGlobalFrame(t))));
    body.Draw();
    eyes.Draw(body.GetWingOpen());
    renderDevice.PopMatrix();
}

void Credits::AddTexture::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    picture = CreditsPictureById(LogoXmlText(element, "textureId", gaps));
    position = IPoint(LogoXmlInt(element, "x", gaps), LogoXmlInt(element, "y", gaps));
    angle = LogoXmlFloat(element, "angle", gaps);
}

void Credits::AddTexture::Draw()
{
    if (!picture)
        return;
    const float w = float(picture->imageWidth), h = float(picture->imageHeight);
    renderDevice.PushMatrix();
    CreditsTranslate(float(position.x), float(position.y));
    // Turns the picture about its centre instead of its corner: for 100 by 60 the origin goes out
    // by 50, 30 and back by the same.
    CreditsTranslate(w / 2.0f, h / 2.0f);
    renderDevice.Rotate(kCreditsViewAxis, angle);
    CreditsTranslate(-w / 2.0f, -h / 2.0f);
    picture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

// sceneTime is the stay in seconds. timeScale is the rate of the entry: 2 brings the card in
// within half a second, and it must be above 0, or the card stays in Appear and its scene does not
// end.
void Credits::Card::LoadFromXml(const LogoXmlNode* element, float sceneTime, LogoXmlGaps* gaps)
{
    time = sceneTime;
    state = Idle;
    timer = 0.0f;
    picture = CreditsPictureById(LogoXmlText(element, "tex", gaps));
    const std::string textId = LogoXmlText(element, "text", gaps);
    caption = textId.empty() ? nullptr : Core::GetTextTable().GetText(textId);
    timeScale = LogoXmlFloat(element, "timeScale", gaps);
    pause = LogoXmlFloat(element, "pause", gaps);
    captionAngle = LogoXmlFloat(element, "angleText", gaps);
    const LogoXmlNode* textPos = LogoXmlChild(element, "PosText", gaps);
    captionPosition = IPoint(LogoXmlInt(textPos, "x", gaps), LogoXmlInt(textPos, "y", gaps));
    // These paths describe the entry over 0..1; their value at 1 is also the resting pose and the
    // start of the exit.
    anglePath.Clear();
    scalePath.Clear();
    positionPath.Clear();
    for (const LogoXmlNode* e : LogoXmlChildren(element, "Angle"))
        anglePath.addKey(LogoXmlFloat(e, "key", gaps));
    for (const LogoXmlNode* e : LogoXmlChildren(element, "Scale"))
        scalePath.addKey(LogoXmlFloat(e, "key", gaps));
    for (const LogoXmlNode* e : LogoXmlChildren(element, "Pos"))
        positionPath.addKey(FPoint(LogoXmlFloat(e, "x", gaps), LogoXmlFloat(e, "y", gaps)));
    anglePath.CalculateGradient(false);
    scalePath.CalculateGradient(false);
    positionPath.CalculateGradient(false);
    bees.clear();
    for (const LogoXmlNode* e : LogoXmlChildren(element, "Bee")) {
        bees.emplace_back();
        bees.back().LoadFromXml(e, gaps);
    }
    addOns.clear();
    const LogoXmlNode* list = LogoXmlChild(element, "AddTextures", nullptr);
    for (const LogoXmlNode* e : LogoXmlChildren(list, "AddTexture")) {
        auto addOn = std::make_shared<AddTexture>();
        addOn->LoadFromXml(e, gaps);
        addOns.push_back(addOn);
    }
}

// An Idle card is neither updated nor drawn until Scene::Start runs. The bees are set back here
// because Start does not touch them.
void Credits::Card::Reset()
{
    for (Bee& bee : bees) {
        bee.t = 0.0f;
        bee.state = Bee::Waiting;
    }
    timer = 0.0f;
    state = Idle;
}

// The timer's meaning follows the state. In Appear it is the pause left while below 0, then the
// progress 0..1; in Shown it counts seconds; in Leave it is progress again. Each change of state
// here therefore sets it to 0.
void Credits::Card::Update(float dt, Credits* credits)
{
    switch (state) {
    case Idle:
    case Done:
        return;
    case Appear:
        if (timer < 0.0f) {
            // Stops at 0 so that the entry begins at the start of its paths: -0.01 with a dt of
            // 0.03 gives 0, not 0.02.
            timer = std::min(0.0f, timer + dt);
        } else {
            timer += timeScale * dt;
            if (timer >= 1.0f) {
                timer = 0.0f;
                state = Shown;
                for (Bee& bee : bees) {
                    bee.t = 0.0f;
                    bee.state = Bee::Flying;
                }
            }
        }
        break;
    case Shown:
        timer += dt;
        // Asks for wind in the last half second, from 4.5 on for a time of 5. The message goes out
        // on each update until the card leaves; windStarted in the receiver lets one gust through.
        if (timer > time - 0.5f) {
            GUI::Widget* target = Credits::Find();
            if (!target)
                target = credits;
            if (target)
                target->AcceptMessage(Message("StartWind"));
        }
        if (timer >= time) {
            timer = 0.0f;
            leaveAngle = float(RandomInt(-50, 50));
            // Drawn once per exit, so Pose blends towards a steady target. It lies well right of
            // the panel at x 996, near the resting height.
            const FPoint end = positionPath.getGlobalFrame(1.0f);
            leaveTarget = FPoint(float(1200 + RandomInt(0, 300)), end.y + float(RandomInt(-200, 200)));
            state = Leave;
        }
        break;
    case Leave:
        // The exit takes a third of a second, whatever timeScale is.
        timer += 3.0f * dt;
        if (timer >= 1.0f) {
            state = Done;
            timer = 0.0f;
        }
        break;
    }
    if (state == Appear || state == Shown || state == Leave)
        for (Bee& bee : bees)
            bee.Update(dt);
}

// Leave blends from the paths' value at 1, where Appear ended, so the card does not jump. Its
// scale heads for 0.5 itself, not for half the resting scale: from 2 it is 1.25 at e 0.5.
void Credits::Card::Pose(FPoint& p, float& angle, float& scale) const
{
    if (state == Appear) {
        p = positionPath.getGlobalFrame(timer);
        angle = anglePath.getGlobalFrame(timer);
        scale = scalePath.getGlobalFrame(timer);
    } else if (state == Leave) {
        const float e = ease(timer, 1.0f, 0.0f);
        p = LerpPoint(positionPath.getGlobalFrame(1.0f), leaveTarget, e);
        angle = Math::Lerp(anglePath.getGlobalFrame(1.0f), leaveAngle, e);
        scale = Math::Lerp(scalePath.getGlobalFrame(1.0f), 0.5f, e);
    } else {
        p = positionPath.getGlobalFrame(1.0f);
        angle = anglePath.getGlobalFrame(1.0f);
        scale = scalePath.getGlobalFrame(1.0f);
    }
}

// Makes the card's centre the origin, so bees, extra pictures and caption are placed relative to
// it and turn and scale with the card.
void Credits::Card::Draw()
{
    if (state == Idle || state == Done || timer < 0.0f)
        return;
    FPoint p;
    float angle = 0.0f, scale = 1.0f;
    Pose(p, angle, scale);
    renderDevice.PushMatrix();
    CreditsTranslate(p.x, p.y);
    renderDevice.Rotate(kCreditsViewAxis, angle);
    renderDevice.Scale(scale, scale, 1.0f);
    if (picture)
        picture->Draw(IPoint(-picture->imageWidth / 2, -picture->imageHeight / 2));
    for (Bee& bee : bees)
        bee.Draw();
    for (const auto& addOn : addOns)
        addOn->Draw();
    // Follows the bees and extra pictures so that it turns the caption alone, whose position then
    // runs along the turned axes.
    renderDevice.Rotate(kCreditsViewAxis, captionAngle);
    if (caption)
        caption->Draw(float(captionPosition.x), float(captionPosition.y));
    renderDevice.PopMatrix();
}

void Credits::Scene::Start()
{
    for (Card& card : cards) {
        // A pause of 2 starts the timer at -2; different pauses stagger the cards of a scene.
        card.timer = -card.pause;
        card.state = Card::Appear;
    }
}

void Credits::Scene::Reset()
{
    for (Card& card : cards)
        card.Reset();
}

bool Credits::Scene::IsFinished() const
{
    // Idle is not Done, so Update stays on a scene that waits for Start. A scene without cards
    // counts as finished at once.
    return std::all_of(cards.begin(), cards.end(), [](const Card& c) { return c.state == Card::Done; });
}

void Credits::Scene::Update(float dt, Credits* credits)
{
    for (Card& card : cards)
        card.Update(dt, credits);
}

void Credits::Scene::Draw()
{
    for (Card& card : cards)
        card.Draw();
}

void Credits::Leaf::LoadFromXml(const LogoXmlNode* element, LogoXmlGaps* gaps)
{
    up = LogoXmlText(element, "up", gaps) == "true";
    position = IPoint(LogoXmlInt(element, "x", gaps), LogoXmlInt(element, "y", gaps));
    animation = std::make_shared<LeafAnimation>();
    animation->LoadFromXml(element, gaps);
}

void Credits::Leaf::Draw()
{
    if (!animation)
        return;
    renderDevice.PushMatrix();
    CreditsTranslate(float(position.x), float(position.y));
    animation->Draw();
    renderDevice.PopMatrix();
}

// ---- the widget -----------------------------------------------------------------------------

Credits::Credits(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    background = CreditsPictureById("#CreditsBackground");
    panels[0] = CreditsPictureById("#LeftPanel");
    panels[1] = CreditsPictureById("#RightPanel");
    panels[2] = CreditsPictureById("#TopPanel");
    panels[3] = CreditsPictureById("#BottomPanel");
    LoadSettings();
}

Credits::~Credits()
{
    effects.KillAll();
}

GUI::Widget* Credits::Find()
{
    Core::GUIManager& manager = Core::guiManager();
    if (!manager.HasLayer("Credits"))
        return nullptr;
    Layer* layer = manager.getLayer("Credits");
    return layer ? layer->getWidget("Credits") : nullptr;
}

void Credits::LoadSettings(const std::string& file)
{
    // Kept even if reading fails, so the developer reload tries the same file again.
    settingsFile = file;
    windStarted = false;
    effects.KillAll();
    std::vector<char> text;
    if (!ReadLogoSettingsText("Credits", file, text))
        return;
    LoadSettingsText(text, file);
}

// rapidxml parses in place and its nodes point into `text`, which must therefore stay alive and
// unmoved while they are read.
void Credits::LoadSettingsText(std::vector<char>& text, const std::string& file)
{
    rapidxml::xml_document<char> document;
    const LogoXmlNode* root = ParseSettingsText(document, text, "Credits", file, "the credits stay as they were");
    if (!root)
        return;
    LogoXmlGaps gaps;
    // Old content goes only after a successful parse. sceneIndex is left alone, so a caller that
    // reloads has to rewind it.
    scenes.clear();
    for (const LogoXmlNode* e : LogoXmlChildren(root, "Scene")) {
        scenes.emplace_back();
        Scene& scene = scenes.back();
        scene.time = LogoXmlFloat(e, "time", &gaps);
        for (const LogoXmlNode* list : LogoXmlChildren(e, "List")) {
            scene.cards.emplace_back();
            scene.cards.back().LoadFromXml(list, scene.time, &gaps);
        }
    }
    if (scenes.empty())
        appLog.WriteError("Credits", file + " holds no \"Scene\"; no cards are shown");
    leaves.clear();
    for (const LogoXmlNode* e : LogoXmlChildren(LogoXmlChild(root, "Fon", nullptr), "Leave")) {
        leaves.emplace_back();
        leaves.back().LoadFromXml(e, &gaps);
    }
    if (const LogoXmlNode* logo = LogoXmlChild(root, "BrevantLogo", &gaps)) {
        auto made = std::make_shared<BrevantLogo>();
        made->Load(logo, this, &gaps);
        makerLogo = made;
    } else {
        makerLogo.reset();
    }
    gaps.Report("Credits", file);
}

// Null for an index past the end, which is how Update notices that the last scene is over.
Credits::Scene* Credits::CurrentScene()
{
    if (sceneIndex < 0 || sceneIndex >= int(scenes.size()))
        return nullptr;
    return &scenes[size_t(sceneIndex)];
}

void Credits::ResetScenes()
{
    for (Scene& scene : scenes)
        scene.Reset();
}

bool Credits::MouseDown(const IPoint&)
{
    if (!exitSent) {
        Core::messageManager.putMessage(Message("Exit"));
        exitSent = true;
    }
    return false;
}

void Credits::MouseMove(const IPoint& point)
{
    if (makerLogo)
        makerLogo->MouseMove(point);
}

void Credits::Update(float dt)
{
    if (makerLogo)
        makerLogo->Update(dt);
    for (Leaf& leaf : leaves)
        if (leaf.animation)
            leaf.animation->Update(dt);
    Scene* scene = CurrentScene();
    if (!scene)
        return;
    scene->Update(dt, this);
    if (!scene->IsFinished())
        return;
    windStarted = false;
    ++sceneIndex;
    if (Scene* next = CurrentScene()) {
        next->Start();
    } else {
        // Turns Done cards back to Idle; without it the next Update would find scene 0 finished
        // and run on without waiting for the logo.
        ResetScenes();
        sceneIndex = 0;
        if (makerLogo)
            makerLogo->StartDisappear();
    }
}

// Painted back to front: leaves not marked `up` lie under logo and cards, the others over them,
// and the panels cover cards on their way out.
void Credits::Draw()
{
    if (background)
        background->Draw(IPoint(0, 0));
    for (Leaf& leaf : leaves)
        if (!leaf.up)
            leaf.Draw();
    if (makerLogo)
        makerLogo->Draw();
    if (Scene* scene = CurrentScene())
        scene->Draw();
    for (Leaf& leaf : leaves)
        if (leaf.up)
            leaf.Draw();
    effects.Draw();
    // Goes with `panels` by index, so it must follow the loading order in the constructor.
    static const IPoint kPanelCorners[4] = {IPoint(0, 0), IPoint(996, 0), IPoint(28, 741), IPoint(28, 0)};
    for (int i = 0; i < 4; ++i)
        if (panels[i])
            panels[i]->Draw(kPanelCorners[i]);
    DrawSideBars();
}

void Credits::AcceptMessage(const Message& message)
{
    // Rewinds without starting anything: the cards stay Idle until "StartScence".
    if (message.is("Reset")) {
        if (makerLogo)
            makerLogo->Reset();
        sceneIndex = 0;
        ResetScenes();
        exitSent = false;
    } else if (message.is("StartAppear")) {
        if (makerLogo)
            makerLogo->StartAppear();
    } else if (message.is("StartScence")) {
        if (Scene* scene = CurrentScene())
            scene->Start();
    } else if (message.is("StartWind")) {
        if (!windStarted) {
            if (ParticleEffect* wind = effects.AddEffect("Veter")) {
                wind->SetPosition(FPoint(512.0f, 384.0f));
                wind->Reset();
            }
            // Set even if the effect could not be added, so the repeated messages do not try again
            // on each update.
            windStarted = true;
        }
    } else if (message.is("KeyPress")) {
        int key = 0;
        if (!gameInfo.getGlobalBool("DevMode", false) || !Core::ScanInt(message.getData().c_str(), key) ||
            key != 107)
            return;
        LoadSettings(settingsFile);
        if (makerLogo) {
            makerLogo->Reset();
            makerLogo->StartAppear();
        }
        sceneIndex = 0;
        ResetScenes();
    }
    // "Restore" and everything else: nothing.
}

GUI::Widget* CreateCredits(TiXmlElement* element)
{
    return new Credits(GUI::WidgetNameOf(element), element);
}
