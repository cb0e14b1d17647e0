// What a person does when its queue runs dry: the mode logic (quest, hidden
// objects, main menu, dialogue, screensaver, rain), the script callbacks,
// random actions by weight, and talks about new purchases.
#include "people/PeopleParent.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "base/LuaCalls.h"

#include "core/LuaBridge.h"
#include "core/Random.h"

#include <algorithm>

namespace {

// Refills an empty action queue according to the person's mode, and picks random actions, walks
// and purchase talks. ChooseBehaviour turns dialogState into the name of a script function,
// CallPersonScript runs it, and GuardEmptyQueue adds a wait when nothing was queued, so the refill
// loop comes to an end. Strong rain takes another way out: the loop stops and the person is sent
// back to their place. Random choices change their own weights, so what was just picked affects
// the next draw.
const IPoint kToolStore(203, 455);

} // namespace

bool PeopleParent::IsStrongRain() { return gardenInstance && gardenInstance->IsPowerRain(); }

bool PeopleParent::CallPersonScript(const std::string& function)
{
    if (!Core::IsLuaFunction(function.c_str())) {
        // The prefix keeps this report apart from the one GuardEmptyQueue files for the same
        // function.
        ReportOnce("script:" + function, "No script function " + function);
        return false;
    }
    CallLuaFunction(function.c_str());
    return true;
}

bool PeopleParent::CallPersonScript(const std::string& function, const std::string& argument)
{
    if (!Core::IsLuaFunction(function.c_str())) {
        ReportOnce("script:" + function, "No script function " + function);
        return false;
    }
    CallLuaFunctionWithString(function.c_str(), argument);
    return true;
}

bool PeopleParent::CallPersonScript(const std::string& function, const Message& argument)
{
    if (!Core::IsLuaFunction(function.c_str())) {
        ReportOnce("script:" + function, "No script function " + function);
        return false;
    }
    CallLuaFunctionWithMessage(function.c_str(), argument);
    return true;
}

// ChooseBehaviour loops for as long as the queue is empty, so without this wait a script that
// queues nothing would be called again and again within one update.
void PeopleParent::GuardEmptyQueue(const std::string& function)
{
    if (!actions.empty())
        return;
    ReportOnce("empty:" + function, "The behaviour " + function + " queued no action for " + personName);
    Wait(1.0f);
}

void PeopleParent::PushRecentState(const std::string& state)
{
    recentStates.push_back(state);
    // The five newest states are kept, with the oldest at the front.
    while (recentStates.size() > 5)
        recentStates.erase(recentStates.begin());
}

void PeopleParent::ChooseBehaviour()
{
    bool sheltering = false;
    while (actions.empty()) {
        // Whoever runs out of actions gives up the object in hand: its record now says it lies in
        // the tool store, where the next walk to it will lead.
        if (!heldObject.empty()) {
            auto found = usableObjects.find(heldObject);
            if (found != usableObjects.end()) {
                found->second.place = kToolStore;
                found->second.direction = 1;
            }
            heldObject.clear();
        }
        if (gameInfo.IsScreenSaver()) {
            if (IsStrongRain()) {
                sheltering = true;
                break;
            }
            if (talkActive)
                ToRanch(Message("SetTalkActivePerson", "NoBody"));
            if (name == "Linda") {
                Wait(100.0f);
            } else {
                RunRandomAction(false);
                GuardEmptyQueue(personName + "_RunRandomActionScreensaver");
            }
            continue;
        }
        std::string function;
        switch (dialogState) {
        case 7:
            AcceptMessage(Message("SetBehaviour", "Quest"));
            function = personName + "_Quest_Logic";
            break;
        case 9:
            // State 9 is dropped to 0 and the loop goes round again, so the same call picks an
            // ordinary behaviour through the default case.
            dialogState = 0;
            continue;
        case 8:
            function = personName + "_ISpy_Logic";
            break;
        case 3:
            if (IsStrongRain()) {
                sheltering = true;
                break;
            }
            function = personName + "_RunRandomActionInMainMenu";
            break;
        default:
            // A person in a dialogue is handled before the rain test, so rain does not pull them
            // out of the conversation.
            if (dialogSide != 0) {
                PushRecentState(GetState());
                function = personName + "_Dialog_Action";
                break;
            }
            if (IsStrongRain()) {
                sheltering = true;
                break;
            }
            if (talkActive)
                ToRanch(Message("SetTalkActivePerson", "NoBody"));
            AcceptMessage(Message("SetBehaviour", "None"));
            PushRecentState(GetState());
            function = personName + "_Logic";
            break;
        }
        // The breaks above leave just the switch; this one leaves the loop before a script is
        // called with an empty name.
        if (sheltering)
            break;
        CallPersonScript(function);
        GuardEmptyQueue(function);
    }
    if (sheltering)
        ReturnToPlace();
}

// Draws one action with a chance in proportion to its weight. With weights 10 and 30, a draw of
// 16384 gives r = 20, which falls in the second range, 10 to 40. The chosen weight is multiplied
// by its onSelectMul, and the others climb by a tenth of their maximum up to that maximum.
void PeopleParent::RunRandomAction(bool silent)
{
    float total = 0.0f;
    for (const auto& entry : stateWeights)
        total += entry.second.weight;
    const float r = static_cast<float>(RandomDraw()) / 32768.0f * total;
    std::string chosen;
    bool found = false;
    float lower = 0.0f;
    for (auto& entry : stateWeights) {
        StateWeight& w = entry.second;
        // The range is fixed before the weight below changes, so all the ranges still add up to
        // the total that r was scaled to.
        const float upper = lower + w.weight;
        if (!found && r >= lower && r < upper) {
            found = true;
            chosen = entry.first;
            w.weight *= w.onSelectMul;
        } else {
            w.weight = std::min(w.maxWeight, w.weight + 0.1f * w.maxWeight);
        }
        lower = upper;
    }
    if (!found)
        ReportAssertion("Assertion failed", "No eny random action", "PeopleParent", __LINE__);
    const bool quiet = silent || dialogState == 5;
    // The screensaver script receives the quiet flag inside its message; elsewhere quietness
    // selects a different function.
    if (gameInfo.IsScreenSaver()) {
        Message message("RandomAction");
        message.getVariables().setString("nameAction", chosen);
        message.getVariables().setBool("silenty", quiet);
        CallPersonScript(personName + "_RunRandomActionScreensaver", message);
    } else if (quiet) {
        CallPersonScript(personName + "_RunRandomActionMolcha", chosen);
    } else {
        CallPersonScript(personName + "_RunRandomAction", chosen);
    }
}

bool PeopleParent::RunNewAction()
{
    // While alpha is exactly 0 the person cannot be seen, so the talk waits and the purchase stays
    // in the list.
    if (newPurchases.empty() || alpha == 0.0f)
        return false;
    FastFinishCurrentBehaviuor(true);
    // Tested again after the finishing call, because front() below needs an entry.
    if (newPurchases.empty())
        return false;
    if (dialogState == 0 || dialogState == 5 || gameInfo.IsScreenSaver()) {
        const std::pair<int, bool> purchase = newPurchases.front();
        const Message message(GetPurchaseName(purchase.first));
        CallPersonScript(purchase.second ? "TalkAfterDesign" : "TalkAfterPurchase", message);
        // The purchase is removed by a message on the last queued action and not here, since
        // RunTalkingAboutPurchase reads the front entry to find a matching talk.
        LastAction().startMessages.push_back(TimedMessage{Message("DeleteLastBuyingPurchase"), 0.0f});
        return true;
    }
    Wait(1.0f);
    return false;
}

OutPurchasePoint PeopleParent::FindNearestPoint(int kind) const
{
    OutPurchasePoint best;
    best.point = IPoint(0, 0);
    best.arrow = 0;
    auto found = outPurchasePoints.find(kind);
    if (found == outPurchasePoints.end())
        return best;
    // Distances are compared squared, so the limit is 2000 units. An unknown kind, or points that
    // all lie farther off, give point (0, 0) with arrow 0.
    float bestDistance = 4000000.0f;
    for (const OutPurchasePoint& p : found->second) {
        const float dx = static_cast<float>(p.point.x) - x, dy = static_cast<float>(p.point.y) - y;
        const float d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

void PeopleParent::SetInDialog(bool in)
{
    if (in) {
        FastFinishCurrentBehaviuor(true);
        dialogSide = 1;
    } else if (dialogSide != 0) {
        // Cleared before StandUp, which may close the text bubble: CloseTextBubble rearranges end
        // messages while dialogSide is not zero. Leaving when not in a dialogue does nothing.
        dialogSide = 0;
        StandUp();
    }
}

// ---- walking about ----------------------------------------------------------------------------

namespace {

// A random walk's cell is drawn at most this often.
const int kMaxCellDraws = 1000;

} // namespace

// Queues up to count walks, some followed by a pause with a phrase. A walk for which no cell turns
// up is left out, and the result is true even then.
bool PeopleParent::RunRandomWalking(int count, const std::string& phraseSet)
{
    for (int walk = 0; walk < count; ++walk) {
        bool found = false;
        IPoint target;
        for (int draw = 0; draw < kMaxCellDraws && !found; ++draw) {
            const int line = 10 + RandomInt(0, 80);
            const int cellIndex = 10 + RandomInt(0, 80);
            const PathCell* cell = GetCell(line, cellIndex);
            if (!cell || !cell->open || cell->numPerson == 2)
                continue;
            const double px = cell->x, py = double(cell->y) + cell->h;
            const double dx = double(x) - px, dy = double(y) - py;
            // The target must lie more than 100 units away (10000 is the square) and inside the
            // given margins, so that a walk is visible as one and ends on the screen.
            if (dx * dx + dy * dy <= 10000.0 || px < 30.0 || px > 780.0 || py < 50.0 || py > 520.0)
                continue;
            if (IsOnHeightEdge(line, cellIndex))
                continue;
            target = IPoint(cell->x, cell->y + cell->h);
            found = true;
        }
        if (!found) {
            ReportOnce("randomwalk", personName + " finds no cell to walk to at random; that walk is left out");
            continue;
        }
        WalkTo(target, -1, 1.0f);
        AddStartMessageToLastAction(Message("SetBehaviour", "RandomWalking"));
        const float r = RandomFloat(0.0f, 10.0f);
        // One draw decides both whether there is a pause and how long it is: below 3 the next walk
        // follows directly, otherwise the wait lasts r, from 3 upwards.
        if (r >= 3.0f) {
            AddWaitAction(r, -1, false, 0, 1.0f);
            AddStartMessageToLastAction(Message("TalkPhrase", phraseSet));
        }
    }
    return true;
}
