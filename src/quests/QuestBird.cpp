/*
 * Lets quest commands steer a bird that otherwise perches and hops. AcceptMessage takes a command
 * other than SHOW or HIDE as the name of a spline, FlyAlongSpline loads the path and sets a delay,
 * and Update then takes birdState from TakingOff through Cruising and Landing back to Perched. The
 * look object does the movement and drawing: Update copies the item's place into it, lets it take
 * a step and copies the result back. On landing the spline's own commands go to the controller.
 */
#include "quests/QuestBird.h"

#include "quests/QuestController.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

float R() { return static_cast<float>(RandomDraw()) / 32768.0f; }

// A text variable of the message; "" when it is absent or no text.
std::string TextOf(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    auto found = values.find(name);
    if (found == values.end())
        return std::string();
    // The pointer form of boost::get yields null for another type instead of throwing.
    if (const std::string* text = boost::get<std::string>(&found->second))
        return *text;
    return std::string();
}

} // namespace

QuestBird::QuestBird(const GardenXmlNode* element, const std::string& objectName, const std::string& script,
                     QuestController* questController)
    : QuestItemRandomAura(element, objectName, script, questController)
{
    yBound = -1000.0f;
    home = Vector3(x, y, -1000.0f);
    const GardenXmlNode* birdElement = element ? element->first_node("Bird") : nullptr;
    if (birdElement) {
        // The ranch bird's reader with the quest's own picture set.
        rapidxml::xml_document<char> scratch;
        // The clone is changed in place of the quest's own element. Its nodes live in the memory
        // of scratch and vanish at the end of this block, so look has to take what it needs while
        // it is built.
        rapidxml::xml_node<char>* copy = scratch.clone_node(birdElement);
        // An old Number has to go first, or a search by name would find it before the appended
        // one.
        if (rapidxml::xml_attribute<char>* number = copy->first_attribute("Number"))
            copy->remove_attribute(number);
        copy->append_attribute(scratch.allocate_attribute("Number", "2"));
        // This replaces the whole of look, so the fields set further down have to follow it.
        look = Bird(copy, "Bird", 0, nullptr, nullptr);
        hasBird = true;
    } else {
        appLog.WriteError("QuestBird", "the quest bird " + objectName + " has no \"Bird\" element; it is not shown");
    }
    look.present = true;
    look.progress = 0.0f;
    look.wingPhase = 0.0f;
    look.flightSpeed = flightSpeed;
    look.takeOffEnd = takeOffEnd;
    look.state = Bird::Perched;
    look.x = x;
    look.y = y;
    look.yBound = yBound;
    look.target = home;
    look.hopStart = home;
    // A hop on the spot never ends the sit; the quest decides when it flies.
    look.directed = true;

    const GardenXmlNode* splinesElement = element ? element->first_node("Splines") : nullptr;
    if (splinesElement)
        for (const GardenXmlNode* s = splinesElement->first_node("Spline"); s; s = s->next_sibling("Spline")) {
            SplineRecord record;
            for (const GardenXmlNode* k = s->first_node("key"); k; k = k->next_sibling("key")) {
                // Keys far off the screen are held to a million either way.
                const auto held = [k](const char* name) {
                    return std::clamp(GardenIntAttribute(k, name, 0), -1000000, 1000000);
                };
                record.keys.push_back(IPoint(held("x"), held("y")));
            }
            for (const GardenXmlNode* m = s->first_node("message"); m; m = m->next_sibling("message")) {
                Message command("Quest Command");
                command.getVariables().setString("to", GardenAttribute(m, "to"));
                command.getVariables().setString("message", GardenAttribute(m, "message"));
                record.messages.push_back(command);
            }
            // A later spline of the same name replaces the earlier one with its keys and messages.
            splines[GardenAttribute(s, "name")] = record;
        }
}

QuestBird::~QuestBird() = default;

int QuestBird::GetWidth() const { return 2; }
int QuestBird::GetHeight() const { return 2; }

std::string QuestBird::GetCursorType() const
{
    // The name stays set after the landing, so the cursor type and the hit test keep ignoring the
    // bird until a command names a different spline.
    if (curSplineName == "FlyToKrisha")
        return "none";
    return QuestItemRandomAura::GetCursorType();
}

void QuestBird::AcceptMessage(const Message& message)
{
    if (message.is("Quest Command")) {
        // Only "message" is read here, not "to". Without it the text is empty, which clears
        // curSplineName and starts no flight unless a spline has an empty name.
        const std::string what = TextOf(message, "message");
        if (what == "SHOW" || what == "HIDE")
            QuestItemAura::AcceptMessage(Message(what));
        else
            FlyAlongSpline(what, what == "FlyToKrisha" ? 0.5f : 2.0f);
        return;
    }
    QuestItemAura::AcceptMessage(message);
}

void QuestBird::FlyAlongSpline(const std::string& splineName, float delay)
{
    // Set before the lookup: an unknown name is kept too, and GetCursorType, HitTestPixel and
    // SaveState go by it.
    curSplineName = splineName;
    auto found = splines.find(splineName);
    if (found == splines.end() || found->second.keys.empty())
        return;
    look.path.Clear();
    for (const IPoint& key : found->second.keys)
        look.path.AddPointTwice(Vector3(static_cast<float>(key.x), static_cast<float>(key.y), -100.0f));
    look.path.ComputeTangents(false);
    look.progress = 0.0f;
    // The take-off only waits here: Update moves pendingState to birdState once startDelay is used
    // up. The new path, however, is in place at once.
    pendingState = TakingOff;
    startDelay = delay;
}

void QuestBird::Update(float dt)
{
    QuestItemRandomAura::Update(dt);
    // While the delay runs, the bird's own steps are skipped, even in mid-flight. What dt has left
    // over after the delay is dropped, so the take-off starts with the next update.
    if (startDelay > 0.0f) {
        startDelay -= dt;
        return;
    }
    if (pendingState != 0) {
        birdState = pendingState;
        pendingState = 0;
    }
    QuestItemRandomAura::Update(dt);
    // The developer may have moved the item meanwhile.
    look.x = x;
    look.y = y;
    look.yBound = yBound;
    look.flightSpeed = flightSpeed;
    look.takeOffEnd = takeOffEnd;
    switch (birdState) {
    case Perched:
        if (look.sitTime <= 0.0f) {
            look.sitTime = R() * 8.0f + 2.0f;
            break;
        }
        look.sitTime -= dt;
        if (look.HopStep(dt, true))
            look.HeadStep(dt);
        break;
    case TakingOff:
        look.UpdateTakeOff(dt);
        // look tells the end of the take-off through its own state; Draw writes that state the
        // other way, from birdState.
        if (look.state == Bird::Cruising) {
            birdState = Cruising;
            look.flapTimer = 0.0f;
        }
        break;
    case Cruising:
        if (look.CruiseStep(dt)) {
            birdState = Landing;
            const Vector3 last = look.path.GetPoint(1.0f);
            look.target.x = last.x;
            look.target.y = last.y;
            look.progress = 0.0f;
            look.landingFacing = look.facing;
        }
        break;
    case Landing:
        // From here progress is a clock: it was set to 0 on leaving the cruise, and the landing
        // ends once it passes 1.
        look.progress += dt;
        look.Flap(2.0f * look.timeScale * dt, 0.4f * 3.14159265f);
        look.previousX = look.x;
        look.previousY = look.y;
        if (look.progress > 1.0f) {
            birdState = Perched;
            look.hopTilt = 0.0f;
            look.headPoseTimer = R() * 3.5f - 4.0f;
            look.flapTimer = 0.0f;
            look.progress = 1.0f;
            // Descend is not called in this last update, so the bird is set on the target
            // directly.
            look.x = look.target.x;
            look.y = look.target.y;
            look.hopStart = look.target;
            x = look.x;
            y = look.y;
            yBound = look.yBound;
            if (!curSplineName.empty()) {
                appLog.WriteBlack("Bird: " + name + " lands at the end of " + curSplineName);
                auto found = splines.find(curSplineName);
                if (found != splines.end() && controller) {
                    // The controller may clear the quest, and this bird
                    // with it, while it takes a command.
                    const std::vector<Message> commands = found->second.messages;
                    // The pointer is held in a local, since controller is a member and may be gone
                    // with the bird after the first command.
                    QuestController* questController = controller;
                    for (const Message& command : commands)
                        questController->AcceptMessage(command);
                }
            }
            // No member may be touched after the commands, so x, y and yBound were written
            // beforehand and the copy at the end is skipped.
            return;
        }
        look.Descend();
        break;
    default: break;
    }
    x = look.x;
    y = look.y;
    yBound = look.yBound;
}

bool QuestBird::HitTestPixel(const IPoint& point)
{
    if (curSplineName == "FlyToKrisha" || !hasBird)
        return false;
    if (birdState == Perched) {
        const Render::Texture* stand = look.standTexture;
        const long long w = stand ? stand->imageWidth : 0;
        const long long h = stand ? stand->imageHeight : 0;
        const long long lx = GardenTrunc(static_cast<float>(point.x) - x + look.posCenter.x);
        const long long ly = GardenTrunc(static_cast<float>(point.y) - (y + 9.0f) + look.posCenter.y);
        // A picture of 40 by 30 takes lx from -9 to 49 and ly from -4 to 46; without a picture a
        // small box around the point remains.
        return lx >= -9 && lx < w + 10 && ly >= -4 && ly < h + 17;
    }
    const long long dx = static_cast<long long>(point.x) - (static_cast<long long>(GardenTrunc(x)) - 10);
    const long long dy = static_cast<long long>(point.y) - (static_cast<long long>(GardenTrunc(y + 9.0f)) - 10);
    // In flight a square of 19 by 19 counts: with x 200 it covers 191 to 209.
    return dx >= 1 && dx <= 19 && dy >= 1 && dy <= 19;
}

IRect QuestBird::HitBox()
{
    if (!hasBird)
        return IRect(0, 0, 0, 0);
    const Render::Texture* stand = look.standTexture;
    const long long w = stand ? stand->imageWidth : 0;
    const long long h = stand ? stand->imageHeight : 0;
    // The perched box with its margin, joined with the box of the flight,
    // kept within the integers.
    const long long px = GardenTrunc(x - look.posCenter.x), py = GardenTrunc(y + 9.0f - look.posCenter.y);
    const long long fx = GardenTrunc(x), fy = GardenTrunc(y + 9.0f);
    const long long limit = 1000000000LL;
    // Edges held to a thousand million either way differ by at most 2000000000, which still fits
    // an int.
    auto clamp = [limit](long long v) { return std::min(limit, std::max(-limit, v)); };
    const long long left = clamp(std::min(px - 10, fx - 10)), right = clamp(std::max(px + w + 11, fx + 10));
    const long long top = clamp(std::min(py - 5, fy - 10)), bottom = clamp(std::max(py + h + 18, fy + 10));
    return IRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

void QuestBird::Draw()
{
    if (!hasBird)
        return;
    const float itemAlpha = alpha / 255.0f;
    const bool faded = itemAlpha < 1.0f;
    if (faded)
        PushAlpha(itemAlpha);
    // A locked of 0 gives full strength, any other value the clamped showProgress. This push has
    // no condition, so its PopAlpha has none either, while the outer pair hangs on faded.
    PushAlpha(locked == 0 ? 1.0f : std::min(1.0f, std::max(0.0f, showProgress)));
    look.x = x;
    look.y = y;
    look.alpha = 1.0f;
    look.letterMode = false;
    look.onLeaves = false;
    look.scared = false;
    // The take-off shadow starts below the bird at once.
    look.interrupted = true;
    switch (birdState) {
    case Cruising: look.state = Bird::Cruising; break;
    case Landing: look.state = Bird::Landing; break;
    case TakingOff: look.state = Bird::TakingOff; break;
    default: look.state = Bird::Perched; break;
    }
    look.Draw();
    PopAlpha();
    if (faded)
        PopAlpha();
}

void QuestBird::SaveState(TiXmlElement* element)
{
    QuestItemRandomAura::SaveState(element);
    if (element)
        element->SetAttribute("curSplineName", curSplineName.c_str());
}

void QuestBird::LoadState(TiXmlElement* element)
{
    QuestItemRandomAura::LoadState(element);
    const char* saved = element ? element->Attribute("curSplineName") : nullptr;
    curSplineName = saved ? saved : "";
    if (curSplineName.empty())
        return;
    Message command("Quest Command");
    command.getVariables().setString("message", curSplineName);
    AcceptMessage(command);
    // The first long step uses up the delay, the second starts the take-off. A name kept from a
    // finished flight is flown again too, and its commands are sent again on landing.
    Update(100.0f);
    Update(100.0f);
}

QuestItem* CreateQuestBird(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                           QuestController* controller)
{
    return new QuestBird(element, name, scriptName, controller);
}
