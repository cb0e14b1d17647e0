/*
 * Reads Tom's settings file into lists of points and animations, then carries him through a queue
 * of actions. Queueing methods such as RunFall append records, StartFirstAction starts the front
 * one, Update moves a fall along and drops its record when the animation ends, and Draw shows the
 * result. moveKind, heldObject and currentAnim are shared between these steps and decide which
 * animation is advanced and drawn. The defaults must be set before the settings are read, and a
 * queued fall holds an index into fallPoints, so reading the settings again can outdate it.
 */
#include "people/Tom.h"
#include "people/SettingsXml.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/GameSounds.h"
#include "base/LuaCalls.h"
#include "ranch/Garden.h"

#include "app/Application.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cmath>

// SetUp overwrites this in both constructors, so with several Toms it points to the one
// constructed last.
Tom* tomInstance = nullptr;

namespace {

const char* const kTomSettingsFile = "Tom_Settings.xml";
// Limits handed to ReadBoundedXmlText: 4 * 1024 * 1024 is 4194304 bytes. The deepest element read
// below is six levels down (root, Behaviour, QuestPoints, a quest, FindPoint, Pos), well within a
// depth of 24.
const std::size_t kTomSettingsMaxSize = 4 * 1024 * 1024;
const int kTomSettingsMaxDepth = 24;
const int kTomProjectTextures = 8;
const float kTomPi = 3.14159f;

// Where a hunted butterfly waits relative to the hunt point, by walking direction.
const IPoint kNetOffsets[8] = {IPoint(0, -40), IPoint(-30, -30), IPoint(-60, 0), IPoint(-30, 30),
                               IPoint(0, 40),  IPoint(30, 30),   IPoint(60, 0),  IPoint(30, -30)};

// rfind with start position 0 can match at the very beginning only, so the rest of the text is not
// searched.
bool TomStartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void TomReport(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "Tom", line); }

// ---- reading the settings file ----------------------------------------------------------------

class TomSettingsReader
{
public:
    explicit TomSettingsReader(const std::string& source) : source(source) {}

    // __LINE__ is expanded here, so all reports made through this method carry the same line
    // number; the wording of `what` has to tell them apart.
    void Missing(const std::string& what) const { TomReport(source + ": missing " + what, __LINE__); }

    static bool Text(const GardenXmlNode* e, const char* attr, std::string& out)
    {
        // A null element counts as a missing attribute. An attribute that is present but empty
        // still returns true, with an empty string.
        const rapidxml::xml_attribute<char>* a = e ? e->first_attribute(attr) : nullptr;
        if (!a)
            return false;
        out.assign(a->value(), a->value_size());
        return true;
    }
    static bool Int(const GardenXmlNode* e, const char* attr, int& out)
    {
        // Presence is asked first because the getter's default of 0 could not be told from a
        // written 0.
        if (!HasGardenAttribute(e, attr))
            return false;
        out = GardenIntAttribute(e, attr, 0);
        return true;
    }
    static bool Float(const GardenXmlNode* e, const char* attr, float& out)
    {
        if (!HasGardenAttribute(e, attr))
            return false;
        out = GardenFloatAttribute(e, attr, 0.0f);
        return true;
    }
    // A child element with "x" and "y" (0 when absent); false without it.
    static bool Point(const GardenXmlNode* parent, const char* name, IPoint& out)
    {
        const GardenXmlNode* e = parent ? parent->first_node(name) : nullptr;
        if (!e)
            return false;
        out = IPoint(GardenIntAttribute(e, "x", 0), GardenIntAttribute(e, "y", 0));
        return true;
    }
    // A null parent is an empty list, so callers can pass the result of first_node unchecked. With
    // a null name the search also meets text nodes, which the type test drops. A `return` inside
    // `f` skips just that element and the loop goes on with the next.
    template <class F> static void Each(const GardenXmlNode* parent, const char* name, F f)
    {
        if (!parent)
            return;
        for (const GardenXmlNode* e = parent->first_node(name); e; e = e->next_sibling(name))
            if (e->type() == rapidxml::node_element)
                f(e);
    }
    static std::vector<IPoint> Points(const GardenXmlNode* parent, const char* name)
    {
        std::vector<IPoint> out;
        Each(parent, name, [&](const GardenXmlNode* e) {
            out.push_back(IPoint(GardenIntAttribute(e, "x", 0), GardenIntAttribute(e, "y", 0)));
        });
        return out;
    }

    const std::string source;
};

} // namespace

// ---- construction -------------------------------------------------------------------------------

Tom::Tom() : PeopleParent("Tom") { SetUp(); }

// SetUp has to come first: it clears the lists that LoadSettings fills. The default constructor
// reads no file, so there the lists stay empty until settings are loaded.
Tom::Tom(const GardenXmlNode* element, const std::string& objectName) : PeopleParent(element, objectName, 1)
{
    SetUp();
    LoadSettings();
}

void Tom::SetUp()
{
    questFindPoints.clear();
    questUsePoints.clear();
    fallPoints.clear();
    talkWithChickenPoints.clear();
    catchChickenPoints.clear();
    rogatkaPoints.clear();
    playDogPoints.clear();
    kickBallPoints.clear();
    butterflyPoints.clear();
    currentPlayDogPoint = -1;
    lastButterflyPoint = -1;
    tutorialPoints.clear();
    fallAnimations.clear();
    dialogState = 0;
    standAnimBase = "Tom_Neytral";
    currentAnim = "Tom_Neytral0";
    personName = "Tom";
    newPurchases.clear();
    activeObject = true;
    netOffsets.assign(kNetOffsets, kNetOffsets + 8);
    tomInstance = this;
}

Tom::~Tom() { ForgetInstance(tomInstance, this); }

GardenObject* CreateTom(const GardenXmlNode* element, const std::string& name) { return new Tom(element, name); }

// Indexing the map creates the "Ball" entry when the settings named none, and a garden without a
// ball stores null. Reading a PeopleObjects element clears this map, so the link has to be made
// after the settings are read.
void Tom::LinkObjects(GardenObjectMap& objects, Garden*)
{
    auto found = objects.find("Ball");
    usableObjects["Ball"].object = found != objects.end() ? found->second : nullptr;
}

void Tom::SaveToXml(TiXmlElement* element)
{
    // This changes the live object as well: after a save yBound stays at savedYBound.
    yBound = savedYBound;
    GardenObject::SaveToXml(element);
    if (element)
        element->SetAttribute("type", "Tom");
}

// ---- the settings file --------------------------------------------------------------------------

void Tom::LoadSettings()
{
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(kTomSettingsFile, text, kTomSettingsMaxSize, kTomSettingsMaxDepth, found))
        return;
    LoadSettingsText(text, kTomSettingsFile);
}

// Takes the text by const reference and parses copies, because the parser writes into its buffer:
// one copy for the common elements, one for Tom's own. Elements with missing parts are reported
// and left out, while the rest of the file is still read.
void Tom::LoadSettingsText(const std::vector<char>& fileText, const std::string& source)
{
    // The common elements parse their own copy (the parser works in place).
    std::vector<char> common = fileText;
    ReadCommonSettingsText(common, source);

    // Emptied before the parse, so reading twice does not double the entries, and text that fails
    // to parse leaves the lists empty instead of keeping old values. usableObjects is not among
    // them; it is cleared further down, once a PeopleObjects element has been found.
    runAnimRates.clear();
    fallAnimations.clear();
    tutorialPoints.clear();
    fallPoints.clear();
    questFindPoints.clear();
    questUsePoints.clear();
    butterflyPoints.clear();
    catchChickenPoints.clear();
    rogatkaPoints.clear();
    talkWithChickenPoints.clear();
    playDogPoints.clear();
    kickBallPoints.clear();

    // The document's nodes point into this buffer, so it must stay alive and unresized while they
    // are read. What is kept afterwards is copied into strings and numbers.
    std::vector<char> text = fileText;
    rapidxml::xml_document<char> document;
    const GardenXmlNode* root = settingsxml::ParseRoot(text, document);
    if (!root)
        return;
    const TomSettingsReader r(source);

    // The objects he carries: eight pictures each, a place and direction 1.
    if (const GardenXmlNode* objects = root->first_node("PeopleObjects")) {
        usableObjects.clear();
        TomSettingsReader::Each(objects, "Object", [&](const GardenXmlNode* e) {
            std::string objectName;
            IPoint start;
            if (!TomSettingsReader::Text(e, "name", objectName) || !TomSettingsReader::Point(e, "StartPos", start)) {
                r.Missing("Object name or StartPos");
                return;
            }
            std::vector<Render::Texture*> textures;
            bool complete = true;
            // Pictures after the eighth are ignored, but a ProjectTexture without an id rejects
            // the whole object wherever it stands, even in ninth place.
            TomSettingsReader::Each(e, "ProjectTexture", [&](const GardenXmlNode* t) {
                std::string id;
                if (!TomSettingsReader::Text(t, "id", id))
                    complete = false;
                else if (textures.size() < kTomProjectTextures)
                    textures.push_back(Core::resourceManager.GetTexture("#" + id));
            });
            if (!complete || textures.size() < kTomProjectTextures) {
                TomReport(source + ": the object " + objectName + " needs eight ProjectTexture with an id; skipped",
                       __LINE__);
                return;
            }
            // Reached with exactly eight textures. A second object of the same name overwrites the
            // pictures, place and direction of the first.
            UsableObject& object = usableObjects[objectName];
            object.textures = textures;
            object.place = start;
            object.direction = 1;
        });
    }

    // Rate looks these up by position, 0 to 4 being the folded walking directions. The order in
    // the file therefore matters, and a skipped element moves the later rates down by one.
    TomSettingsReader::Each(root->first_node("RunAnimV"), "RunAnimVOne", [&](const GardenXmlNode* e) {
        float v = 0.0f;
        if (TomSettingsReader::Float(e, "v", v))
            runAnimRates.push_back(v);
        else
            r.Missing("RunAnimVOne v");
    });
    if (!root->first_node("RunAnimV"))
        r.Missing("RunAnimV");

    // The key is the name that a fall action carries: RunFall builds "Tom_Fall1" to "Tom_Fall3",
    // so the settings need FallAnim elements with matching names for those falls to be drawn.
    TomSettingsReader::Each(root, "FallAnim", [&](const GardenXmlNode* e) {
        std::string animName;
        if (!TomSettingsReader::Text(e, "name", animName)) {
            r.Missing("FallAnim name");
            return;
        }
        fallAnimations[animName] = Core::resourceManager.GetStreamingAnimation(animName);
    });

    TomSettingsReader::Each(root->first_node("Train"), "Point", [&](const GardenXmlNode* e) {
        std::string pointName;
        IPoint at;
        int arrow = 0;
        if (!TomSettingsReader::Text(e, "name", pointName) || !TomSettingsReader::Int(e, "x", at.x) || !TomSettingsReader::Int(e, "y", at.y) ||
            !TomSettingsReader::Int(e, "arrow", arrow)) {
            r.Missing("Train Point name, x, y or arrow");
            return;
        }
        // Keyed by name, so of two points with the same name the later one stays.
        tutorialPoints[pointName] = std::make_pair(at, arrow);
    });

    const GardenXmlNode* behaviour = root->first_node("Behaviour");
    if (!behaviour)
        return; // reported by the common reader

    // The position in this list is what a queued fall remembers. Several points may share a name
    // and differ in arrow; RunFall chooses among them.
    TomSettingsReader::Each(behaviour->first_node("FallPoints"), "Point", [&](const GardenXmlNode* e) {
        FallPoint point;
        if (!TomSettingsReader::Text(e, "name", point.name) || !TomSettingsReader::Int(e, "arrow", point.arrow) ||
            !TomSettingsReader::Point(e, "Pos1", point.pos1) || !TomSettingsReader::Point(e, "Pos2", point.pos2)) {
            r.Missing("FallPoints Point name, arrow, Pos1 or Pos2");
            return;
        }
        // Pos3 is optional, and -1 marks it as absent. StartFirstAction tests only x, so a written
        // Pos3 with x = -1 also counts as none and the landing place is computed from the arrow.
        if (!TomSettingsReader::Point(e, "Pos3", point.pos3))
            point.pos3 = IPoint(-1, -1);
        fallPoints.push_back(point);
    });

    // One entry per child, whatever its name: its find points, then (a
    // second pass) its use points.
    const GardenXmlNode* quests = behaviour->first_node("QuestPoints");
    // Both passes push one list per quest element, even an empty one. The two vectors therefore
    // have equal length, and the same index means the same quest in both. Dropping empty lists
    // would break that pairing.
    for (int pass = 0; pass < 2 && quests; ++pass) {
        for (const GardenXmlNode* quest = quests->first_node(); quest; quest = quest->next_sibling()) {
            if (quest->type() != rapidxml::node_element)
                continue;
            std::vector<QuestPoint> list;
            TomSettingsReader::Each(quest, pass == 0 ? "FindPoint" : "UsePoint", [&](const GardenXmlNode* e) {
                QuestPoint point;
                std::string needRun;
                // The chain stops at the first missing attribute. The unfinished point is thrown
                // away, but the quest's list is still pushed with the points that were complete.
                bool ok = TomSettingsReader::Text(e, pass == 0 ? "nameItem" : "toItem", point.item) &&
                          TomSettingsReader::Text(e, "needRun", needRun) && TomSettingsReader::Int(e, "arrow", point.arrow);
                if (pass == 1)
                    ok = ok && TomSettingsReader::Text(e, "fromItem", point.fromItem) && TomSettingsReader::Float(e, "time", point.time);
                if (!ok) {
                    r.Missing(pass == 0 ? "FindPoint nameItem, needRun or arrow"
                                        : "UsePoint toItem, fromItem, needRun, arrow or time");
                    return;
                }
                // Only the exact text "true" counts; "True" or "1" gives false. The attribute
                // itself is required, unlike anim and text, which may be absent and then keep the
                // values a new QuestPoint has.
                point.needRun = needRun == "true";
                TomSettingsReader::Text(e, "anim", point.anim);
                TomSettingsReader::Text(e, "text", point.text);
                point.points = TomSettingsReader::Points(e, "Pos");
                list.push_back(point);
            });
            (pass == 0 ? questFindPoints : questUsePoints).push_back(list);
        }
    }

    butterflyPoints = TomSettingsReader::Points(behaviour->first_node("ButterflyPoints"), "Point");

    // Here and in the lists below, a record is filled locally and pushed only when all its
    // required parts were found, so the behaviour code does not meet a half-read point.
    TomSettingsReader::Each(behaviour->first_node("CatchChickenPoints"), "Point", [&](const GardenXmlNode* e) {
        CatchChickenPoint p;
        if (!TomSettingsReader::Text(e, "name", p.name) || !TomSettingsReader::Text(e, "nameFallPoint", p.nameFallPoint) ||
            !TomSettingsReader::Text(e, "nameFallPoint2", p.nameFallPoint2) || !TomSettingsReader::Text(e, "state", p.state) ||
            !TomSettingsReader::Int(e, "numRound", p.numRound) || !TomSettingsReader::Int(e, "arrowFall", p.arrowFall) ||
            !TomSettingsReader::Int(e, "arrowFall2", p.arrowFall2) || !TomSettingsReader::Point(e, "PosWalk", p.posWalk) ||
            !TomSettingsReader::Point(e, "PosSlink", p.posSlink) || !TomSettingsReader::Point(e, "PosChicken", p.posChicken)) {
            r.Missing("an attribute or position of a CatchChickenPoints Point");
            return;
        }
        catchChickenPoints.push_back(p);
    });

    TomSettingsReader::Each(behaviour->first_node("RogatkaPoints"), "Point", [&](const GardenXmlNode* e) {
        RogatkaPoint p;
        if (!TomSettingsReader::Text(e, "name", p.name) || !TomSettingsReader::Int(e, "arrow", p.arrow) ||
            !TomSettingsReader::Int(e, "shootCount", p.shootCount) || !TomSettingsReader::Text(e, "whatHappend", p.whatHappend) ||
            !TomSettingsReader::Float(e, "minDisp", p.minDisp) || !TomSettingsReader::Float(e, "maxDisp", p.maxDisp) ||
            !TomSettingsReader::Text(e, "nameObject", p.nameObject) || !TomSettingsReader::Point(e, "PosTom", p.posTom) ||
            !TomSettingsReader::Point(e, "PosPopal", p.posPopal) || !TomSettingsReader::Point(e, "PosNePopal", p.posNePopal)) {
            r.Missing("an attribute or position of a RogatkaPoints Point");
            return;
        }
        GetPurchaseKind(p.nameObject, true);
        // The stones are optional: without PosStone elements the list is empty and the point is
        // still kept.
        p.stones = TomSettingsReader::Points(e, "PosStone");
        rogatkaPoints.push_back(p);
    });

    TomSettingsReader::Each(behaviour->first_node("TalkWithChickenPoints"), "Point", [&](const GardenXmlNode* e) {
        TalkWithChickenPoint p;
        if (!TomSettingsReader::Text(e, "name", p.name) || !TomSettingsReader::Int(e, "arrowTom", p.arrowTom) ||
            !TomSettingsReader::Int(e, "arrowChicken", p.arrowChicken) || !TomSettingsReader::Point(e, "PosTom", p.posTom) ||
            !TomSettingsReader::Point(e, "PosChicken", p.posChicken)) {
            r.Missing("an attribute or position of a TalkWithChickenPoints Point");
            return;
        }
        talkWithChickenPoints.push_back(p);
    });

    TomSettingsReader::Each(behaviour->first_node("PlayDogPoints"), "Point", [&](const GardenXmlNode* e) {
        PlayDogPoint p;
        if (!TomSettingsReader::Text(e, "name", p.name) || !TomSettingsReader::Int(e, "arrowTom", p.arrowTom) ||
            !TomSettingsReader::Int(e, "arrowDog", p.arrowDog) || !TomSettingsReader::Point(e, "PosTom", p.posTom) ||
            !TomSettingsReader::Point(e, "PosDog", p.posDog)) {
            r.Missing("an attribute or position of a PlayDogPoints Point");
            return;
        }
        // A throw point is not checked like the required parts above: a missing x, y or arrow
        // simply becomes 0.
        TomSettingsReader::Each(e, "PosThrowBall", [&](const GardenXmlNode* t) {
            p.throwPoints.emplace_back(IPoint(GardenIntAttribute(t, "x", 0), GardenIntAttribute(t, "y", 0)),
                                       GardenIntAttribute(t, "arrow", 0));
        });
        playDogPoints.push_back(p);
    });

    TomSettingsReader::Each(behaviour->first_node("KickBallPoints"), "Point", [&](const GardenXmlNode* e) {
        KickBallPoint p;
        if (!TomSettingsReader::Text(e, "name", p.name) || !TomSettingsReader::Int(e, "arrowTom", p.arrowTom) ||
            !TomSettingsReader::Point(e, "PosTom", p.posTom)) {
            r.Missing("an attribute or position of a KickBallPoints Point");
            return;
        }
        p.ballPoints = TomSettingsReader::Points(e, "PosBall");
        kickBallPoints.push_back(p);
    });
}

// ---- the mouse ----------------------------------------------------------------------------------

bool Tom::InBox(const IPoint& point) const
{
    // The box is 50 wide, centred on x, and 60 high, starting at y. The low edges belong to it and
    // the high ones do not: at x = 100, y = 200 it takes whole points from 75 to 124 across and
    // 200 to 259 down. Once his y reaches 732 nothing hits him.
    const float px = static_cast<float>(point.x), py = static_cast<float>(point.y);
    return x - 25.0f <= px && px < x + 25.0f && y <= py && py < y + 60.0f && y < 732.0f;
}

void Tom::MouseMove(const IPoint& point)
{
    underMouse = false;
    if (!InBox(point)) {
        mouseOver = false;
        return;
    }
    // In strong rain, unless he is standing (moveKind 0), he does not count as under the mouse.
    // mouseOver is left as it was, so the two flags can differ here; leaving the box clears both.
    if (IsStrongRain() && moveKind != 0)
        return;
    underMouse = true;
    mouseOver = true;
}

// ---- the frame ----------------------------------------------------------------------------------

Render::StreamingAnimation* Tom::FindFallAnimation(const std::string& animName) const
{
    // The map may hold an empty pointer for a name, so callers have to treat null as either an
    // unknown name or an animation that was not obtained.
    auto found = fallAnimations.find(animName);
    return found != fallAnimations.end() ? found->second.get() : nullptr;
}

void Tom::Draw()
{
    if (specialAnimActive) {
        DrawSpecialAnimation();
        return;
    }
    // Decided once and kept, so that PushAlpha and PopAlpha stay paired on this path.
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    renderDevice.PushMatrix();
    // From here on drawing is relative to his position, which is why the fall is drawn at its
    // animation offset alone, without adding x and y.
    renderDevice.Translate(Vector3(x, y, 0.0f));
    backEffects.Draw();
    // Falls have their own animation map, so they do not go through DrawBody. A moveKind other
    // than 0, 1 or 6 draws a body only while he is walking; otherwise just the effects appear.
    if (walking || moveKind == 0 || moveKind == 1) {
        DrawBody();
    } else if (moveKind == 6) {
        if (Render::StreamingAnimation* fall = FindFallAnimation(currentAnim)) {
            lastOffsetAnim = currentAnim;
            fall->DrawAt(GetAnimOffset(currentAnim, mirrored));
        }
    }
    frontEffects.Draw();
    renderDevice.PopMatrix();
    if (faded)
        PopAlpha();
}

void Tom::Update(float dt)
{
    // At exactly 0 everything stops, not just the drawing: the queue, a running fall and the net
    // sound all wait until alpha changes.
    if (alpha == 0.0f)
        return;
    // The ranch may run frames while the loader thread still runs the
    // game's scripts (so he must not touch them yet): he stands. With
    // nothing to do and no behaviour script afterwards, likewise.
    if (Core::application && Core::application->loading)
        return;
    if (actions.empty() && dialogState == 0 && dialogSide == 0 && !Core::IsLuaFunction("Tom_Logic"))
        return;
    // The parent goes first and may start another action, so moveKind is read only afterwards.
    PeopleParent::Update(dt);
    if (moveKind == 6) {
        Render::StreamingAnimation* fall = FindFallAnimation(currentAnim);
        // Starts as true so that a fall whose animation cannot be found ends at once instead of
        // blocking the queue.
        bool over = true;
        if (fall) {
            fall->Update(dt);
            over = !fall->IsPlaying() || fall->HasCycled();
        }
        if (over && !actions.empty() && actions.front().type == 7) {
            // Copied because erase destroys the record while its messages are still to be sent.
            // The record also leaves the queue before the messages go out, so whoever handles them
            // finds the finished fall already gone.
            const ActionRecord done = actions.front();
            actions.erase(actions.begin());
            SendMessages(done.timedMessages);
            SendMessages(done.endMessages);
            // The messages may have queued something; a behaviour is chosen only when they did
            // not. The second test is needed because ChooseBehaviour may leave the queue empty
            // too.
            if (actions.empty())
                ChooseBehaviour();
            if (!actions.empty())
                StartFirstAction();
        }
        // The glide runs on its own clock, apart from the animation, and lasts until fallProgress
        // reaches 1. The eased share e is held between 0 and 1, so he cannot overshoot: from x =
        // 100 to 200, e = 0.25 puts him at 125. After that he is set exactly on the target.
        fallProgress += dt;
        if (fallProgress < 1.0f) {
            const float e = ease(fallProgress, 0.0f, 0.6f);
            const float sx = static_cast<float>(fallStart.x), sy = static_cast<float>(fallStart.y);
            const float tx = static_cast<float>(fallTarget.x), ty = static_cast<float>(fallTarget.y);
            x = e <= 0.0f ? sx : e >= 1.0f ? tx : sx + e * (tx - sx);
            y = e <= 0.0f ? sy : e >= 1.0f ? ty : sy + e * (ty - sy);
        } else {
            x = static_cast<float>(fallTarget.x);
            y = static_cast<float>(fallTarget.y);
        }
        return;
    }
    if (walking || !TomStartsWith(currentAnim, "Tom_Lovit"))
        return;
    if (Render::StreamingAnimation* net = FindAnimation(currentAnim)) {
        // A frame can last several updates, so the flag lets the sound play once when frame 1
        // comes up and is rearmed when any other frame shows.
        if (net->GetCurrentFrame() != 1) {
            netSoundPlayed = false;
        } else if (!netSoundPlayed) {
            gameSounds().PlaySample("BoyWithNet", false);
            netSoundPlayed = true;
        }
    }
}

// ---- move animations ----------------------------------------------------------------------------

bool Tom::ChooseMoveAnim(std::string& base, const std::vector<float>*& rates, float& factor) const
{
    // Returns false when he holds something he has no moving animation for, and then base and
    // rates are not set. Callers must stop on false, since their rates pointer is still null.
    factor = 1.0f;
    // The net outranks moveKind: even a slink with it uses Tom_RunNet, the run rates and factor 1.
    if (heldObject == "Net") {
        base = "Tom_RunNet";
        rates = &runAnimRates;
        return true;
    }
    if (!heldObject.empty())
        return false;
    switch (moveKind) {
    case 3:
        base = "Tom_Run";
        rates = &runAnimRates;
        break;
    case 4:
        base = "Tom_RunChicken";
        rates = &runAnimRates;
        break;
    case 5:
        base = "Tom_Slink";
        rates = &walkAnimRates;
        factor = 0.7f;
        break;
    default:
        base = "Tom_Walk";
        rates = &walkAnimRates;
        break;
    }
    return true;
}

float Tom::Rate(const std::vector<float>& rates, int d, const char* list)
{
    // SetMoveAnim divides by the result, so it must be above 0. A missing, zero or negative entry
    // gives 1 instead, and is reported once for each list and direction, because this is asked
    // again with every movement.
    if (d >= 0 && static_cast<std::size_t>(d) < rates.size() && rates[d] > 0.0f)
        return rates[d];
    const std::string key = std::string(list) + std::to_string(d);
    if (reportedNames.insert("rate:" + key).second)
        TomReport(std::string("No ") + list + " rate above 0 for direction " + std::to_string(d) + " of Tom", __LINE__);
    return 1.0f;
}

void Tom::SetMoveAnim(int moveDirection, float advance)
{
    // Directions 5 to 7 are mirror images of 3 to 1, so 6 becomes 2. Direction 8 folds to 0, while
    // -1 and 9 both end as -1 and are refused.
    const int d = moveDirection > 4 ? 8 - moveDirection : moveDirection;
    if (d < 0 || d > 4)
        return;
    std::string base;
    const std::vector<float>* rates = nullptr;
    float factor = 1.0f;
    if (!ChooseMoveAnim(base, rates, factor))
        return;
    // With the net in hand the animation advances only while running; in other move kinds it keeps
    // its frame.
    if (heldObject == "Net" && moveKind != 3)
        return;
    // A larger rate means slower legs: an advance of 30 at rate 60 gives 0.5, and slinking, with
    // its factor of 0.7, gives 0.35.
    const float amount = advance / Rate(*rates, d, rates == &runAnimRates ? "run" : "walk") * factor;
    // All five directions advance by the same amount, not just the visible one, so that a turn
    // does not freeze the others and make the step jump.
    for (int i = 0; i < 5; ++i)
        if (Render::StreamingAnimation* animation = FindAnimation(base + std::to_string(i)))
            animation->Update(amount);
}

void Tom::DrawWalkFrame(int walkDirection)
{
    if (walkDirection < 0 || walkDirection > 7)
        return;
    std::string base;
    const std::vector<float>* rates = nullptr;
    float factor = 1.0f;
    if (!ChooseMoveAnim(base, rates, factor)) {
        // Asked every frame: said once per object.
        if (reportedNames.insert("hold:" + heldObject).second)
            TomReport("Tom can't go with such object as: " + heldObject, __LINE__);
        return;
    }
    const std::string walkName = base + std::to_string(MirrorDirection(walkDirection));
    lastOffsetAnim = walkName;
    Render::StreamingAnimation* animation = FindAnimation(walkName);
    if (!animation)
        return;
    if (animation->IsMirrored() != mirrored)
        animation->SetMirrored(mirrored);
    animation->DrawAt(GetAnimOffset(walkName, mirrored));
}

// ---- stand animations ---------------------------------------------------------------------------

void Tom::StartStandAnim(float time)
{
    // Picks the standing animation that follows from what he holds, then from the animation that
    // has just played. An animation not in the map leads to plain Tom_Neytral without asking the
    // script.
    stayAnimSpeed = 1.0f;
    std::string standName = "Tom_Neytral";
    if (heldObject == "Net") {
        standName = "Tom_StayWithNet";
    } else if (heldObject == "Ball") {
        standName = "Tom_PlayBall";
    } else if (animations.count(currentAnim)) {
        const std::string& current = currentAnim;
        // The prefix also matches the sitting animations themselves, so a seated Tom stays seated
        // and draws one of the three again. Played in reverse the same names mean he is getting
        // up, so that case falls through to the script's choice; the `!reversed` tests below work
        // alike.
        if (TomStartsWith(current, "Tom_Sit") && !reversed) {
            const int r = RandomInt(0, 7);
            standName = r < 3 ? "Tom_SittingOne" : r < 6 ? "Tom_SittingTwo" : "Tom_SittingCandy";
        } else if (TomStartsWith(current, "Tom_StayNearWall") || current == "Tom_ToStayNearWall1") {
            standName = "Tom_StayNearWall";
        } else if (TomStartsWith(current, "Tom_ToDanceOne") && !reversed) {
            standName = "Tom_DanceOne";
        } else if (TomStartsWith(current, "Tom_ToRogatka") && !reversed) {
            standName = "Tom_StayRogatka";
        } else if (TomStartsWith(current, "Tom_Rogatka")) {
            standName = "Tom_StayRogatka";
        } else if (current == "Tom_ToHandUp1" && !reversed) {
            standName = "Tom_HandUp";
        } else if (current == "Tom_ToTalkPlayer1" && !reversed) {
            standName = "Tom_TalkPlayerOne";
        } else {
            // The script picks the idle animation, with a separate function while talk is queued.
            // An empty answer keeps Tom_Neytral.
            const std::string chosen = CallLuaStringFunctionWithFloat(
                talkQueue.empty() ? "TomGetNameIdleAnim" : "TomGetNameIdleAnimForTalk", time);
            if (!chosen.empty())
                standName = chosen;
        }
    }
    currentAnim = GetAnimName(standName, MirrorDirection(direction));
    auto found = animations.find(currentAnim);
    if (found != animations.end() && found->second) {
        found->second->SetMirrored(mirrored);
        found->second->SetPlayback(Render::StreamingAnimation::PlayLoop);
        found->second->Play(true);
    }
    // Cleared only now because the choices above read it; left set, it would make the next stand
    // look like the end of a reversed animation.
    reversed = false;
    moveKind = 0;
}

// ---- actions ------------------------------------------------------------------------------------

void Tom::StartFirstAction()
{
    // The parent's start may change the queue, so the front record is looked at only after it.
    // Type 7, the fall, is completed here; other types are left to the parent.
    PeopleParent::StartFirstAction();
    if (actions.empty() || actions.front().type != 7)
        return;
    const ActionRecord& action = actions.front();
    yBound = savedYBound;
    // Written as a negated range so that a NaN is reported too. The value is used all the same.
    if (!(action.animSpeed >= 0.0f && action.animSpeed <= 10.0f))
        TomReport("Bad _stayAnimTimeScale", __LINE__);
    stayAnimSpeed = action.animSpeed;
    reversed = action.reversed;
    mirrored = action.mirrored;
    currentAnim = action.name;
    if (Render::StreamingAnimation* fall = FindFallAnimation(currentAnim)) {
        fall->SetMirrored(mirrored);
        fall->SetPlayback(0);
        fall->SetFrame(fall->GetFirstFrame());
        fall->Play(true);
    }
    fallStart = IPoint(GardenTrunc(x), GardenTrunc(y));
    // A fall stores an index, not the point itself, so it is checked again at the start. When it
    // no longer fits, he falls on the spot.
    if (action.fallPoint < 0 || static_cast<std::size_t>(action.fallPoint) >= fallPoints.size()) {
        // The settings were read anew since the fall was queued.
        TomReport("No fall point " + std::to_string(action.fallPoint) + " for the fall " + action.name, __LINE__);
        fallTarget = fallStart;
    } else {
        const FallPoint& point = fallPoints[static_cast<std::size_t>(action.fallPoint)];
        if (point.pos3.x != -1) {
            fallTarget = point.pos3;
        } else {
            // Without Pos3 he lands 100 away: sideways for arrow 2, and 30 degrees towards smaller
            // y for 1 or larger y for 3. Mirrored falls go towards larger x, others towards
            // smaller. From (400, 300), unmirrored with arrow 1, c is about 86.6 and s about 50,
            // so he lands near (313, 250).
            const float c = 100.0f * std::cos(kTomPi / 6.0f), s = 100.0f * std::sin(kTomPi / 6.0f);
            const float sign = mirrored ? 1.0f : -1.0f;
            const float fx = static_cast<float>(fallStart.x), fy = static_cast<float>(fallStart.y);
            if (point.arrow == 1)
                fallTarget = IPoint(GardenTrunc(fx + sign * c), GardenTrunc(fy - s));
            else if (point.arrow == 2)
                fallTarget = IPoint(GardenTrunc(fx + sign * 100.0f), GardenTrunc(fy));
            else if (point.arrow == 3)
                fallTarget = IPoint(GardenTrunc(fx + sign * c), GardenTrunc(fy + s));
        }
    }
    // Set last, after the parent's start, so that Draw and Update treat him as falling. Clearing
    // fallProgress restarts the glide; otherwise a second fall would begin at its target.
    moveKind = 6;
    fallProgress = 0.0f;
}

void Tom::AppendWalk(int type, const IPoint& point, int direction, float speed)
{
    ActionRecord action;
    action.type = type;
    action.target = point;
    action.direction = direction;
    action.walkSpeed = speed;
    AppendAction(action);
}

// The numbers 3, 4 and 5 are action types, which are counted differently from moveKind: a fall is
// type 7 but moveKind 6, and ChooseMoveAnim reads moveKind 4 as Tom_RunChicken although type 4 is
// a slink. Do not compare one with the other.
void Tom::RunTo(const IPoint& point, int direction, float speed) { AppendWalk(3, point, direction, speed); }
void Tom::SlinkTo(const IPoint& point, int direction, float speed) { AppendWalk(4, point, direction, speed); }
void Tom::RunChickenTo(const IPoint& point, int direction, float speed) { AppendWalk(5, point, direction, speed); }

void Tom::AddFallAction(const std::string& animation, int fallPointIndex, bool mirror)
{
    ActionRecord action;
    action.type = 7;
    action.name = animation;
    action.count = 1;
    action.animSpeed = 1.0f;
    action.mirrored = mirror;
    action.reversed = false;
    action.fallPoint = fallPointIndex;
    AppendAction(action);
}

void Tom::RunFall(const std::string& pointName, int arrow)
{
    // Reduces the arrow to 1 to 3 plus a mirror flag, as falls exist for those three only. -1, 0
    // and 8 become 1, 4 becomes 3, and 5 to 7 become 3 to 1 mirrored; 8 is mirrored as well.
    bool mirror = false;
    if (arrow == -1)
        arrow = 1;
    if (arrow > 4) {
        arrow = 8 - arrow;
        mirror = true;
    }
    if (arrow == 4)
        arrow = 3;
    if (arrow == 0)
        arrow = 1;
    // This arrow, then the ones below down to 1, then the ones above up to 3.
    std::vector<int> tries{arrow};
    // For arrow 6, folded to 2, the order is 2, 1, 3; for 5, folded to 3, it is 3, 2, 1.
    for (int a = std::min(arrow - 1, 3); a >= 1; --a)
        tries.push_back(a);
    for (int a = std::max(arrow + 1, 1); a <= 3; ++a)
        tries.push_back(a);
    int found = -1;
    for (int a : tries) {
        // The inner loop does not stop at a match, so of several points with the same name and
        // arrow the last one is used.
        for (std::size_t i = 0; i < fallPoints.size(); ++i)
            if (fallPoints[i].name == pointName && fallPoints[i].arrow == a)
                found = static_cast<int>(i);
        if (found >= 0) {
            // The arrow found replaces the one asked for, so that the facing and the Tom_Fall
            // animation fit the point. The mirror flag still comes from the request.
            arrow = a;
            break;
        }
    }
    if (found < 0) {
        TomReport("No such fall point: " + pointName + "4", __LINE__);
        return;
    }
    const FallPoint& point = fallPoints[static_cast<std::size_t>(found)];
    // The three actions are queued behind whatever is already waiting: run to the approach point,
    // run to the edge, fall. When no point was found, nothing is queued at all.
    RunTo(point.pos1, -1, 1.0f);
    RunTo(point.pos2, arrow, 1.0f);
    AddFallAction("Tom_Fall" + std::to_string(arrow), found, mirror);
}

void Tom::AddTutorialAnim(int steps)
{
    int previous = 0;
    for (int step = 0; step < steps; ++step) {
        // A draw equal to the previous one is repeated. previous starts at 0, which no draw can
        // give, so the first is always accepted. Draws above 7 all mean Tom_Neytral, so that one
        // can still follow itself.
        int r = 1 + RandomInt(0, 12);
        while (r == previous)
            r = 1 + RandomInt(0, 12);
        previous = r;
        switch (r) {
        case 1:
            AddAnimByCountAction("Tom_ToTalkPlayer", 1.0f, 1, false);
            break;
        case 2:
            AddAnimByCountAction("Tom_TalkPlayerOne", 1.0f, 1, false);
            break;
        case 3:
            AddAnimByCountAction("Tom_TalkPlayerTwo", 1.0f, 1, false);
            break;
        case 4:
            AddAnimByCountAction("Tom_Hlopaet", 1.0f, 1, false);
            break;
        case 5:
            // The lead-in is played forwards, then the dance, then the lead-in in reverse, so he
            // is back in his first pose before the next step.
            AddAnimByCountAction("Tom_ToDanceOne", 1.0f, 1, false);
            AddAnimByCountAction("Tom_DanceOne", 1.0f, RandomInt(1, 3), false);
            AddReversedAnimAction("Tom_ToDanceOne", 1.0f, 1, false);
            break;
        case 6:
            AddAnimByCountAction("Tom_DanceTwo", 1.0f, RandomInt(1, 3), false);
            break;
        case 7:
            AddAnimByCountAction("Tom_DanceThree", 1.0f, RandomInt(1, 3), false);
            break;
        default:
            AddAnimByCountAction("Tom_Neytral", 1.0f, 1, false);
            break;
        }
    }
    // The message sits on the last queued action and so marks the end of the whole series. With
    // steps at 0 or below it goes to whatever was last in the queue already, and an empty queue
    // gets none.
    if (!actions.empty())
        AddEndMessageToLastAction(Message("AddTutorialAnim"));
}

void Tom::ReturnToPlace()
{
    // An exact comparison, so he must stand on the whole-number place itself: at 400.5 for a home
    // of 400 he still runs. Already there, he queues a wait instead.
    if (x != static_cast<float>(homePlace.x) || y != static_cast<float>(homePlace.y))
        RunTo(homePlace, homeDirection, 1.0f);
    else
        Wait(5.0f);
}
