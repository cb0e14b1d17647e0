/*
 * Drives the farmer's figure from two keys, globalState and localState, which together select a
 * list of animation names. LoadSkeleton fills the lists and creates the figure; mouse input,
 * messages and the idle timer change the local state and queue names from the list it selects.
 * Update refills an empty queue and hands the figure one name whenever its animation finishes, so
 * a queued reaction waits for the running animation. StartFirst bypasses the queue and switches at
 * once. The last chosen outfit is kept in the player's data, which lets the next choice avoid it.
 */
#include "trophies/TrophyRoomFermer.h"

#include "base/ContentXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "core/Log.h"
#include "core/Message.h"
#include "customers/SkeletalAnimation.h"
#include "render/RenderDevice.h"
#include "trophies/TrophyXml.h"

#include <cstdlib>

const char* const kFermerStateNormal = "STATE_NORMAL";
const char* const kFermerStateActive = "STATE_ACTIVE";
const char* const kFermerStateTalk = "STATE_TALK";
const char* const kFermerSkeletonFile = "TrophyRoomSkeletalFermer.xml";

namespace {

const char* const kLastStateValue = "LastTrophyRoomFermerState";
const char* const kFingerState = "WITH_A_FINGER";

// One of the indices below `count` whose name is not `excluded`, drawn
// evenly; -1 when every name is the excluded one.
int DrawExcept(const std::vector<std::string>& names, std::size_t count, const std::string& excluded)
{
    // For three names with the second excluded, allowed is {0, 2}; a draw of 0.7 gives 0.7 * 2 =
    // 1.4, so entry 1, which is index 2.
    std::vector<int> allowed;
    for (std::size_t i = 0; i < count && i < names.size(); ++i)
        if (names[i] != excluded)
            allowed.push_back(static_cast<int>(i));
    if (allowed.empty())
        return -1;
    return allowed[static_cast<std::size_t>(TrophyRandom01() * static_cast<float>(allowed.size()))];
}

} // namespace

TrophyRoomFermer::TrophyRoomFermer()
    : localState(kFermerStateNormal), idleTimer(5.0f + 2.0f * TrophyRandom01()), globalState("WITH_A_CUP")
{
}

TrophyRoomFermer::~TrophyRoomFermer() = default;

void TrophyRoomFermer::StartFirst()
{
    if (!figure)
        return;
    // CurrentList creates an empty list for an unknown pair of states, so an empty list is normal
    // here and leaves the running animation alone.
    const std::vector<std::string>& list = CurrentList();
    if (!list.empty())
        figure->SetAnimation(list.front());
    auto order = drawOrders.find(globalState);
    if (order != drawOrders.end())
        figure->SetDrawOrder(order->second);
}

void TrophyRoomFermer::LoadSkeleton(const TiXmlElement* element, const std::string& skeletonFile)
{
    // Dropped first, so that a failed load below ends without a figure instead of with the old
    // one.
    figure.reset();
    globalNames.clear();
    queue.clear();
    animations.clear();
    position = TrophyPoint(TrophyChild(element, "position"));
    const TiXmlElement* states = TrophyChild(element, "Animations");
    for (const TiXmlElement* g = states ? states->FirstChildElement("GlobalState") : nullptr; g;
         g = g->NextSiblingElement("GlobalState")) {
        const std::string name = TrophyText(g, "name");
        std::map<std::string, std::vector<std::string>> locals;
        for (const TiXmlElement* s = g->FirstChildElement("State"); s; s = s->NextSiblingElement("State")) {
            std::vector<std::string>& list = locals[TrophyText(s, "name")];
            // When a state name occurs twice in one outfit, the later list replaces the earlier.
            list.clear();
            for (const TiXmlElement* a = s->FirstChildElement("anim"); a; a = a->NextSiblingElement("anim"))
                list.push_back(TrophyText(a, "name"));
        }
        animations[name] = locals;
        globalNames.push_back(name);
        std::vector<DrawOrderEntry> order;
        const TiXmlElement* drawOrder = g->FirstChildElement("DrawOrder");
        for (const TiXmlElement* b = drawOrder ? drawOrder->FirstChildElement("Bone") : nullptr; b;
             b = b->NextSiblingElement("Bone")) {
            DrawOrderEntry entry;
            entry.boneName = TrophyText(b, "nameBone");
            const char* draw = b->Attribute("draw");
            // A bone without the attribute is drawn; a value other than "true" hides it.
            entry.draw = !draw || std::string(draw) == "true";
            order.push_back(entry);
        }
        drawOrders[name] = order;
    }
    if (globalNames.empty())
        appLog.LogError("The trophy room's farmer has no \"GlobalState\": he keeps his outfit");

    const std::string last = gameInfo.getLocalString(kLastStateValue, "");
    const int chosen = DrawExcept(globalNames, globalNames.size(), last);
    // With no outfit but the stored one to choose from, globalState stays as it is. The choice is
    // stored before the skeleton file is read, so it counts even if that fails.
    if (chosen >= 0) {
        globalState = globalNames[static_cast<std::size_t>(chosen)];
        gameInfo.setLocalString(kLastStateValue, globalState);
    }

    std::unique_ptr<SkeletonDocument> document(new SkeletonDocument());
    if (!document->LoadFile(skeletonFile)) {
        ReportAssertion("Assertion failed", "File TrophyRoomSkeletalFermer.xml not found!", "TrophyRoomFermer",
                        __LINE__);
        return;
    }
    figure.reset(new SkeletalAnimation());
    figure->Load(document->Root(), 0);
    StartFirst();
}

void TrophyRoomFermer::SetNewState()
{
    queue.clear();
    const std::string last = gameInfo.getLocalString(kLastStateValue, "");
    // The last name of the file is left out.
    const std::size_t count = globalNames.empty() ? 0 : globalNames.size() - 1;
    const int chosen = DrawExcept(globalNames, count, last);
    if (chosen < 0)
        return;
    globalState = globalNames[static_cast<std::size_t>(chosen)];
    gameInfo.setLocalString(kLastStateValue, globalState);
    StartFirst();
}

int TrophyRoomFermer::RandomAnimationIndex()
{
    const std::vector<std::string>& list = CurrentList();
    if (list.empty())
        return -1;
    const std::string current = figure ? figure->GetAnimationName() : std::string();
    const float n = static_cast<float>(list.size());
    const int i = static_cast<int>(TrophyRandom01() * n);
    // A single redraw makes repeats rarer without ruling them out: with 4 different names the
    // chance falls from 1/4 to 1/16. A list of one name still yields that name.
    if (list[static_cast<std::size_t>(i)] != current)
        return i;
    return static_cast<int>(TrophyRandom01() * n);
}

void TrophyRoomFermer::QueueRandom(int times)
{
    const int i = RandomAnimationIndex();
    if (i < 0)
        return;
    const std::string name = CurrentList()[static_cast<std::size_t>(i)];
    for (int k = 0; k < times; ++k)
        queue.push_back(name);
}

std::string TrophyRoomFermer::PopAnimation()
{
    if (queue.empty())
        return std::string();
    std::string front = queue.front();
    queue.pop_front();
    return front;
}

void TrophyRoomFermer::Update(float dt)
{
    if (!figure)
        return;
    idleTimer -= dt;
    if (idleTimer < 0.0f)
        idleTimer = -1.0f;
    figure->Update(dt);
    if (queue.empty()) {
        // The queue runs empty as soon as its last name is handed to the figure, so the return to
        // the normal state is prepared while the reaction still plays. In the finger outfit the
        // farmer gets normal animations only.
        if (globalState == kFingerState) {
            localState = kFermerStateNormal;
            QueueRandom(1);
        } else if (localState == kFermerStateActive || localState == kFermerStateTalk) {
            localState = kFermerStateNormal;
            QueueRandom(1);
        } else if (idleTimer < 0.0f) {
            idleTimer = 3.0f + TrophyRandom01() * 2.0f;
            // k runs from 1 to 4, so about one expiry in four brings a livelier animation.
            // Otherwise nothing is queued now, and the next update takes the branch below.
            const int k = 1 + static_cast<int>(TrophyRandom01() * 4.0f);
            if (k == 2) {
                localState = kFermerStateActive;
                QueueRandom(1);
            }
        } else {
            QueueRandom(1 + static_cast<int>(TrophyRandom01() * 2.0f));
        }
    }
    if (figure->IsAnimationFinished()) {
        const std::string next = PopAnimation();
        if (!next.empty())
            figure->SetAnimation(next);
    }
}

void TrophyRoomFermer::Draw()
{
    if (!figure)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(position.x), static_cast<float>(position.y), 0.0f));
    figure->Draw();
    renderDevice.PopMatrix();
}

void TrophyRoomFermer::MouseMove(const IPoint& point)
{
    // Half the sum of both distances must exceed 0.5: a move by (1, 0) gives 0.5 and is ignored,
    // (1, 1) gives 1.0 and counts. While he is already talking, further moves queue nothing more.
    const float d = static_cast<float>(std::abs(point.x - lastMouse.x) + std::abs(point.y - lastMouse.y)) * 0.5f;
    if (d > 0.5f && localState != kFermerStateTalk) {
        localState = kFermerStateTalk;
        QueueRandom(1);
    }
    lastMouse = point;
}

bool TrophyRoomFermer::MouseDown(const IPoint& point)
{
    // Draw shifts the figure by position, so the point is shifted back before the test.
    if (!figure || !figure->HitTest(IPoint(point.x - position.x, point.y - position.y)))
        return false;
    localState = kFermerStateTalk;
    queue.clear();
    QueueRandom(1);
    return true;
}

void TrophyRoomFermer::AcceptMessage(const Message& message)
{
    if (message.is("KeyPress") && gameInfo.getGlobalBool("DevMode", false)) {
        int key = 0;
        Core::ScanInt(message.getData().c_str(), key);
        if (key != 114)
            return;
        TiXmlDocument doc;
        if (!LoadContentXml("TrophyRoom_Settings.xml", doc))
            return;
        LoadSkeleton(doc.RootElement()->FirstChildElement("Fermer"));
    } else if (message.is("StartActiveAnimation")) {
        queue.clear();
        localState = kFermerStateActive;
        QueueRandom(1);
    } else if (message.is("TalkAbout")) {
        queue.clear();
        localState = kFermerStateTalk;
        QueueRandom(1);
    } else if (message.is("SetNewState")) {
        SetNewState();
    } else if (message.is("SetAppearAnimation")) {
        queue.clear();
        // The finger outfit is not stored as the last one, so the next choice still avoids the
        // outfit before it. It lasts until SetNewState or a load picks another.
        globalState = kFingerState;
        localState = kFermerStateNormal;
        StartFirst();
    } else if (message.is("TrophyAppear")) {
        if (figure)
            figure->SetNextAnimation("23");
    } else if (message.is("Program Change Bone's Texture") || message.is("Start Programmable Animation") ||
               message.is("End Programmable Animation")) {
        // The message's data names the bone; the bubble sends "head". Without a figure or such a
        // bone the command is dropped.
        Bone* bone = figure ? figure->FindBone(message.getData()) : nullptr;
        if (bone)
            bone->ProgrammableCommand(message);
    }
}
