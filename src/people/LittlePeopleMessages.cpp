// The ranch hand's message handler: his behaviour number, seats, hive, the
// barn door, the phone, shopping, the main menu, the tutorial, the click on
// a ranch object, talk and dreams, and the developer keys. What belongs to
// the ranch goes on to the ranch scene; names he does not know go to the
// script hook "Vurir_AcceptMessage" and then to the person's handler.
#include "people/LittlePeople.h"
#include "people/MessageValues.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "base/LuaCalls.h"
#include "ranch/Garden.h"

#include "app/Cursor.h"
#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"

#include <tinyxml.h>

#include <cstdlib>

namespace {

const int kShiftKey = 16;
const int kControlKey = 17;
// Limits handed to LoadBoundedXml for the phone dialogues: 4194304 bytes and 32 levels of nesting.
const std::size_t kMaxPhoneDialogSize = 4 * 1024 * 1024;
const int kMaxPhoneDialogDepth = 32;

// The caller passes its own __LINE__; taken in here it would name this helper for every report.
void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "LittlePeople", line); }

void ShowPressedCursor()
{
    if (Core::Cursor* cursor = Core::GetCurrentCursor())
        cursor->ShowPressed();
}

// " 1" .. "10": the number that picks one of ten texts or animations.
std::string Numbered(const char* base) { return base + std::to_string(RandomInt(1, 11)); }

bool OneOf(const Message& message, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (message.is(n))
            return true;
    return false;
}

// Turns a behaviour name from the scripts into the number the rest of the class compares. An
// unknown name gives back the current number, so a wrong name changes nothing. Two names may share
// a number: "DartDream" and "DartsDream" are both 5.
int BehaviourCode(const std::string& name, int current)
{
    // Codes 12 and 21 are not in this table, so SetBehaviour cannot switch to them by name; 21 is
    // set directly by StartMainMenuMode. OnStartAction compares against these same numbers, so a
    // changed code must be changed there too.
    static const std::pair<const char*, int> kCodes[] = {
        {"GoInHouse", 8},    {"RandomWalking", 6}, {"FeedDogDream", 11}, {"StayWithDog", 9},
        {"TalkWithDog", 10}, {"ShearDream", 2},    {"LeykaDream", 1},    {"SittingDream", 3},
        {"ShovelDream", 18}, {"PhoneDream", 13},   {"MilkDream", 16},    {"KresloDream", 20},
        {"HoneyDream", 19},  {"GrabliDream", 17},  {"DartDream", 5},     {"DartsDream", 5},
        {"TeaDream", 15},    {"Talk", 7},          {"None", 0},          {"Quest", 22},
        {"Dialog", 23},      {"ButterflyDream", 24}, {"FeedHen", 4},     {"Sprinkler", 25}};
    for (const auto& code : kCodes)
        if (name == code.first)
            return code.second;
    return current;
}

// The scripts the developer key 'k' runs again, in this order.
const char* const kReloadedScripts[] = {
    "LP_Logic.lua",       "Person_Logic.lua",  "gui.lua",          "history.lua",          "Vurir.lua",
    "Tom.lua",            "Linda.lua",         "Tom_ActiveTalk.lua", "Vurir_ActiveTalk.lua", "Linda_ActiveTalk.lua",
    "TalkAbsent.lua",     "TalkAppear.lua",    "TalkGood.lua",     "Dialog_Logic.lua",     "Quests.lua",
    "RanchISpy_Logic.lua", "match3.lua"};

} // namespace

// One chain of names in which the first match wins. It is entered again from within: stopping him
// sends StandChair, CloseHive and others through here, so a branch that calls
// FastFinishCurrentBehaviuor must set its own state afterwards if the stop would overwrite it.
void LittlePeople::AcceptMessage(const Message& message)
{
    // These go to the ranch unchanged. Sitting and standing also keep onChair in step, which
    // FinishAllButCurrentAction reads to decide whether the chair must be freed.
    if (OneOf(message, {"ToTomFinishOnlyCurAction", "ToDogFinishOnlyCurAction", "GetChair", "SitChair",
                        "StandChair", "StartSprinkler", "ClickInDialog"})) {
        ToRanch(message);
        if (message.is("SitChair"))
            onChair = true;
        else if (message.is("StandChair"))
            onChair = false;
    } else if (message.is("SitGamak")) {
        inHammock = true;
        ToRanch(message);
    } else if (message.is("StandGamak")) {
        inHammock = false;
        ToRanch(message);
    } else if (message.is("OpenHive")) {
        // Without "num" the number is 0, which StopTools takes as no open hive, as it does the -1
        // set by CloseHive.
        hiveNumber = MessageValue(message, "num", 0);
        ToRanch(message);
    } else if (message.is("CloseHive")) {
        hiveNumber = -1;
        ToRanch(message);
    } else if (message.is("StartHelloPlayer")) {
        CallLuaFunctionWithMessage("StartHelloPlayer", message);
    } else if (message.is("AddWalkToObjectAction")) {
        OnWalkToObject(message.getData());
    } else if (message.is("CheckWalkThrowSaray")) {
        // The check is made only with empty hands.
        if (heldObject.empty())
            CheckWalkThrowSaray();
    } else if (message.is("EnterDoor")) {
        OnEnterDoor(message);
    } else if (message.is("StartFeedHen")) {
        ToRanch(message);
    } else if (message.is("ReadyToDialog")) {
        ToRanch(Message("PersReadyToDialog", "Vurir"));
    } else if (message.is("FinishDialogAction")) {
        ToRanch(Message("FinishDialogAction", "Vurir"));
    } else if (message.is("FinishWatercan")) {
        yBound = savedYBound;
        watercanParticles.StopSound();
    } else if (message.is("StartBuyDog")) {
        WalkTo(IPoint(695, 258), 1, 1.0f);
        Wait(15.0f);
    } else if (message.is("SetBehaviour")) {
        // "TeaDream" gives 15, for example, while a name missing from the table keeps the present
        // number.
        behaviourNumber = BehaviourCode(message.getData(), behaviourNumber);
    } else if (message.is("PlaySoundTakeLeyka")) {
        // nothing: the take animation has its own sound
    } else if (message.is("ToGarden_ScareFountain")) {
        ToRanch(Message("ScareButterflies", "Fountain"));
        ToRanch(Message("UnScareButterflies", "Fountain"));
    } else if (message.is("DogClearPeopleAction")) {
        // Only behaviour 9, StayWithDog, is broken off. With false, the ranch is not sent
        // SetTalkActivePerson.
        if (behaviourNumber == 9)
            FastFinishCurrentBehaviuor(false);
    } else if (message.is("StartReadLetter")) {
        if (!IsStrongRain() && dialogState != 4) {
            FastFinishCurrentBehaviuor(true);
            // Queued after the stop has emptied the queue, so the long wait comes after any
            // putting back of tools. EndReadLetter stops him again and so removes what is left of
            // it.
            Wait(1000.0f);
        }
    } else if (message.is("EndReadLetter")) {
        if (dialogState != 4)
            FastFinishCurrentBehaviuor(true);
    } else if (message.is("SkipPhrase")) {
        phoneDialogs.ContinueDialog();
    } else if (message.is("SkipDialog")) {
        phoneCallTimer = 0.0f;
        // Set to 0 before the stop below, which would return at once on behaviour 12 and leave the
        // queue full.
        behaviourNumber = 0;
        phoneDialogs.CloseDialog();
        FastFinishCurrentBehaviuor(true);
        ToRanch(Message("DropPhone"));
    } else if (message.is("StartPhoneCall")) {
        ToRanch(Message("PhoneCall"));
    } else if (message.is("StopTalkPhone")) {
        behaviourNumber = 0;
        ToShop(Message("EndHistoryMode"));
    } else if (message.is("ContinueTalkPhone")) {
        // The upper bound is not included, so k is 0, 1 or 2. It is kept in lastPhoneTalk as well
        // as used for the animation.
        const int k = RandomInt(0, 3);
        lastPhoneTalk = k;
        AddAnimByCountAction(GetPhoneTalkAnim(k), 0.5f, 1, false);
        // This message leads back to this branch when the animation ends, so he goes on talking,
        // one animation after another, until the queue is cleared.
        AddEndMessageToLastAction(Message("ContinueTalkPhone"));
    } else if (message.is("StartDialog")) {
        ToRanch(Message("TakePhone"));
        // The name was chosen beforehand, for instance by NextPhoneDialog. It is cleared once
        // used, so it does not carry over into a later call.
        phoneDialogs.StartDialog(phoneDialogName, std::string(), phoneDialogs.shadeAlpha);
        phoneDialogName.clear();
    } else if (message.is("StartDropPhone")) {
        ToRanch(Message("DropPhone"));
    } else if (message.is("StartTakePhone")) {
        ToRanch(Message("TakePhone"));
    } else if (message.is("StartAction")) {
        OnStartAction(message);
    } else if (message.is("CallBirdToEat")) {
        ToRanch(Message("CallBirdToCage"));
    } else if (message.is("TalkWithDog")) {
        Message talk("ToDog_TalkWithMan");
        // A missing position reads as (0, 0) and a missing arrow as 0, so the dog's message
        // carries both values in any case.
        talk.getVariables().setPoint("posDog", MessageValue(message, "posDog", IPoint(0, 0)));
        talk.getVariables().setInt("arrowDog", MessageValue(message, "arrowDog", 0));
        ToRanch(talk);
        // Picks one of PeopleCallDog1 to PeopleCallDog3, the bound 4 being left out.
        gameSounds().PlaySample("PeopleCallDog" + std::to_string(RandomInt(1, 4)), false);
    } else if (message.is("HideLeyka")) {
        auto can = usableObjects.find("Leyka");
        if (can != usableObjects.end() && can->second.object) {
            can->second.object->x = 93.0f;
            can->second.object->y = 360.0f;
        }
    } else if (message.is("DropLeyka")) {
        // The watering animations count as well as the held object, so the sound and yBound are
        // put right even when heldObject no longer names the can.
        if (heldObject == "Leyka" || currentAnim == "Watercan1" || currentAnim == "Watercan7") {
            yBound = savedYBound;
            watercanParticles.StopSound();
            heldObject.clear();
            auto can = usableObjects.find("Leyka");
            if (can != usableObjects.end() && can->second.object)
                can->second.object->x = -500.0f;
        } else if (!heldObject.empty()) {
            heldObject.clear();
        }
    } else if (message.is("CallButterfly")) {
        Message call("PeopleCallButterfly");
        call.getVariables().setPoint("pos", MessageValue(message, "pos", IPoint(0, 0)));
        ToRanch(call);
    } else if (message.is("ScareButterfly")) {
        ToRanch(Message("PeopleScareButterfly"));
    } else if (message.is("Rotate")) {
        // Text that is no number reads 0; the drawing indexes by the
        // direction, so one outside 0..7 is refused.
        const int turn = std::atoi(message.getData().c_str());
        if (turn >= 0 && turn <= 7)
            direction = turn;
        else
            Report("Vurir can't turn to direction " + message.getData(), __LINE__);
    } else if (message.is("FeedDog")) {
        ToRanch(Message("ToDog_GoEat"));
    } else if (message.is("StartFeedDog")) {
        ToRanch(Message("ToDog_StartFeedDog"));
    } else if (message.is("LoadSettings")) {
        LoadSettings();
    } else if (message.is("BeginShopping")) {
        // Shopping does not start while he is already shopping (1), in the tutorial (9), in state
        // 4 or in strong rain.
        if (dialogState == 1 || dialogState == 9 || IsStrongRain() || dialogState == 4)
            return;
        FastFinishCurrentBehaviuor(true);
        // Set after the stop, which still has to see the old state: in state 7 it delivers the
        // quest messages waiting in the queue.
        dialogState = 1;
        const OutPurchasePoint p = FindNearestPoint(GetPurchaseKind(message.getData(), true));
        WalkTo(p.point, p.arrow, 2.0f);
        Wait(-1.0f);
    } else if (message.is("EndBuy") || message.is("IsBuy")) {
        if (dialogState == 9 || dialogState == 4)
            return;
        // Stopping him ends the walk and the wait that BeginShopping queued. Only then does the
        // script learn whether something was bought.
        FastFinishCurrentBehaviuor(true);
        dialogState = 0;
        if (message.is("EndBuy"))
            CallLuaFunction("Vurir_NotBuy");
        else
            CallLuaFunctionWithString("Vurir_IsBuy", message.getData());
    } else if (message.is("StartMainMenuMode")) {
        FastFinishCurrentBehaviuor(true);
        dialogState = 3;
        // Must follow the stop, which sets the number to 0.
        behaviourNumber = 21;
    } else if (message.is("EndMainMenuMode")) {
        FastFinishCurrentBehaviuor(true);
        dialogState = 0;
        // Set here as well because the stop returns early in a dialogue or on behaviour 12 and
        // then leaves the number alone.
        behaviourNumber = 0;
    } else if (message.is("SendAddDart")) {
        Message dart("AddDart");
        dart.getVariables().setPoint("pos", MessageValue(message, "pos", IPoint(0, 0)));
        dart.getVariables().setFloat("timeScale", MessageValue(message, "timeScale", 0.0f));
        ToRanch(dart);
    } else if (message.is("SendDeleteDart")) {
        ToRanch(Message("DeleteDart"));
    } else if (message.is("TalkText")) {
        // "Empty" stands for no text and is dropped. In dialogState 5 nothing is said at all.
        if (message.getData() != "Empty" && dialogState != 5)
            AddTalkText(message.getData());
    } else if (message.is("TalkTextByTime")) {
        if (message.getData() != "Empty" && dialogState != 5)
            AddTalkTextByTime(message.getData(), MessageValue(message, "time", 0.0f));
    } else if (message.is("ShowDreamCloud")) {
        std::string picture = message.getData();
        // The texture name needs a leading "#": "Rose" becomes "#Rose", and "#Rose" stays as it
        // is. The empty test comes first so that picture[0] is read only when there is a
        // character.
        if (picture.empty() || picture[0] != '#')
            picture = "#" + picture;
        AddPictureToTalkQueue(MessageValue(message, "time", 0.0f), Core::resourceManager.GetTexture(picture));
    } else if (message.is("TalkPhrase")) {
        auto set = phraseSets.find(message.getData());
        std::string id;
        // ChoosePhrase fills id and reports whether it found one. An unknown set or a failed
        // choice leaves him silent.
        if (set != phraseSets.end() && ChoosePhrase(set->second, id))
            AddTalkText(id);
    } else if (message.is("RunHearts")) {
        // The effect may be missing, and then nothing is shown. The sideways offset depends on
        // which way he is mirrored: at x = 400 the hearts start at 395 or 410.
        if (ParticleEffect* hearts = overlayEffects.AddEffect("Heart")) {
            hearts->SetPosition(mirrored ? FPoint(x - 5.0f, y + 80.0f) : FPoint(x + 10.0f, y + 80.0f));
            hearts->Reset();
        }
    } else if (message.is("BuyNewPurchase") || message.is("DesignPurchase")) {
        const int kind = GetPurchaseKind(message.getData(), true);
        const bool designed = message.is("DesignPurchase");
        // A designed purchase whose kind is already waiting is not entered twice. A bought one is
        // added in any case.
        if (designed)
            for (const auto& waiting : newPurchases)
                if (waiting.first == kind)
                    return;
        newPurchases.emplace_back(kind, designed);
        // The newest purchase moves to the front and the former front goes to the back: A, B with
        // C added becomes C, B, A.
        if (newPurchases.size() > 1)
            std::swap(newPurchases.front(), newPurchases.back());
    } else if (message.is("KeyPress")) {
        // Keys reach the developer commands only when the global DevMode is set; it counts as off
        // when absent.
        if (gameInfo.getGlobalBool("DevMode", false))
            OnKeyPress(message);
    } else if (message.is("StartHelloTutorial") || message.is("SetSkipTutorial")) {
        // nothing
    } else if (message.is("StartTutorial") && dialogState != 7) {
        auto point = trainPoints.find(message.getData());
        if (point == trainPoints.end())
            return;
        const ArrowPoint target = point->second;
        FastFinishCurrentBehaviuor(false);
        // State 9 blocks FastFinishCurrentBehaviuor, so it is set after the stop. The walk and the
        // animation are queued last, or the stop would clear them.
        dialogState = 9;
        WalkTo(target.position, target.arrow, 6.0f);
        AddTutorialAnim(3);
    } else if (message.is("StartActionAfterTutorial")) {
        CallLuaFunctionWithString("LP_AfterTutorial", message.getData());
    } else if (message.is("EndTutorial")) {
        if (dialogState == 9) {
            // The state must leave 9 before the stop, which would otherwise return without doing
            // anything. It goes back to 3 if the garden is in its main menu, else to 0; without a
            // garden it is 0.
            dialogState = gardenInstance && gardenInstance->IsMainMenuMode() ? 3 : 0;
            FastFinishCurrentBehaviuor(true);
        }
    } else if (message.is("AddTutorialAnim")) {
        if (dialogState == 9)
            AddTutorialAnim(30);
    } else {
        // The script hook runs first and the parent's handler gets the same message after it,
        // whatever the script did.
        CallLuaFunctionWithMessage("Vurir_AcceptMessage", message);
        PeopleParent::AcceptMessage(message);
    }
}

// ---- a click on a bought ranch object -----------------------------------------------------------

void LittlePeople::OnStartAction(const Message& message)
{
    // Clicks less than 2 after the last started action are ignored. The timer is set to 0 whenever
    // a click here starts something, so quick clicks do not restart him over and over.
    if (IsStrongRain() || dialogState == 4 || startActionTimer < 2.0f)
        return;
    if (behaviourNumber == 12) {
        // On the phone a click only tells the scripts, while he walks.
        if (walking) {
            Message click("OnClick");
            click.getVariables().setFloat("TimeFromLastClick", timeSincePhrase);
            CallLuaFunctionWithMessage("OnClick", click);
            timeSincePhrase = 0.0f;
        }
        return;
    }
    // Both names read as empty when missing. An empty purchase matches no branch below, so nothing
    // is started.
    const std::string purchase = MessageValue(message, "name", std::string());
    const std::string objectName = MessageValue(message, "nameObject", std::string());
    // The dream of a behaviour started now always shows its cloud.
    dreamFlag = false;
    // Common start of the branches: restart the click timer, then end what he does. The Beds
    // branch does the same by hand, as it stops him without his companions.
    auto stop = [this] {
        startActionTimer = 0.0f;
        FastFinishCurrentBehaviuor(true);
    };
    // Remembered before any stop, because stopping sets behaviourNumber to 0 and the tests below
    // need what he was doing when clicked.
    const int doing = behaviourNumber;
    if (purchase == "Beds") {
        static const char* const kWorks[3] = {"GroundWatercan", "Dig", "GrabliWork"};
        static const int kCodes[3] = {1, 18, 17};
        static const char* const kTools[3] = {"Leyka", "Shovel", "Grabli"};
        // One draw picks work, code and tool together, so the three arrays must keep the same
        // order. The range is checked before r is used as an index.
        const int r = gameInfo.getRandom("StartAction", 0, 3);
        if (r >= 0 && r < 3) {
            const bool toolAnim = r == 0 ? currentAnim == "Watercan1" || currentAnim == "Watercan7"
                                         : currentAnim == (r == 1 ? "Shovel1" : "Grabli1");
            // True while he has the chosen job but has not yet taken up its tool. With r = 1 that
            // is behaviour 18, no Shovel in hand and no Shovel1 playing; the click then leaves him
            // to go on. Once he holds the tool, a click starts the work anew.
            const bool onTheWay = doing == kCodes[r] && heldObject != kTools[r] && !toolAnim;
            if (!onTheWay) {
                startActionTimer = 0.0f;
                VariableSet work;
                work.setString("actionName", kWorks[r]);
                // The first four characters of the object's name form the position name: "Beds12"
                // gives "Beds". A shorter name is passed whole.
                work.setString("posName", objectName.substr(0, 4));
                FastFinishCurrentBehaviuor(false);
                // Set between the stop, which would reset it to 0, and the script call that starts
                // the work.
                behaviourNumber = kCodes[r];
                CallLuaFunctionWithVariables("StartActionOnClick", work);
            }
        }
        ShowPressedCursor();
    } else if (purchase == "Dartboard") {
        if (doing != 5) {
            stop();
            RunDarts(Numbered("PlayDarts"), std::string());
            ShowPressedCursor();
        }
    } else if (purchase == "Bush") {
        // 0 means the shears and 1 the watering. If the draw falls on what he is already doing, he
        // is not disturbed and only the cursor answers.
        const int r = RandomInt(0, 2);
        if (r == 0 && doing != 2) {
            stop();
            RunShearObject(objectName, Numbered("Shears"));
        } else if (r == 1 && doing != 1) {
            stop();
            RunWaterObject(objectName, Numbered("WatercanBush"));
        }
        ShowPressedCursor();
    } else if (purchase == "Bench") {
        if (doing != 3) {
            stop();
            // The script chooses the sitting action, unlike the branches that queue theirs
            // directly.
            CallLuaFunctionWithString("Vurir_RunRandomAction", "Sitting");
            ShowPressedCursor();
        }
        ShowPressedCursor();
    } else if (purchase == "Kennel") {
        if (doing != 11) {
            stop();
            RunFeedDog(std::string());
        }
        ShowPressedCursor();
    } else if (purchase == "Phone") {
        if (doing != 13) {
            stop();
            RunTalkPhone(Numbered("TalkPhone"));
        }
        ShowPressedCursor();
    } else if (purchase == "Kreslo") {
        if (doing != 20) {
            stop();
            RunRockingChair(Numbered("RockingInChair"));
        }
        ShowPressedCursor();
    } else if (purchase == "Chicken") {
        if (doing != 4) {
            stop();
            RunFeedHen(std::string(), Numbered("FeedHen"));
        }
        ShowPressedCursor();
    } else if (purchase == "Flowerbed") {
        // The tool he was not already using: the behaviour he had when the
        // click came decides.
        const int r = RandomInt(0, 2);
        stop();
        // While shearing (2) he gets the can on either draw, and while watering (1) the shears on
        // either draw. With any other behaviour 0 gives the shears and 1 the can.
        if ((r == 0 && doing != 2) || (r == 1 && doing == 1))
            RunShearObject("Flowerbed", Numbered("Shears"));
        else
            RunWatercan("Flowerbed", -1);
        ShowPressedCursor();
    } else if (purchase == "Sprinkler") {
        if (doing != 25) {
            stop();
            RunSprinkler(Numbered("VurirRunSprinkler"));
        }
        ShowPressedCursor();
    } else if (purchase == "Hive") {
        if (doing != 19) {
            stop();
            RunHoney(Numbered("TakeHoney"), objectName);
            ShowPressedCursor();
        }
    }
    // Each branch above has to run through to here. A return added inside one would leave the flag
    // false for behaviours that are not started by a click.
    dreamFlag = true;
}

// ---- the developer keys -----------------------------------------------------------------------

void LittlePeople::OnKeyPress(const Message& message)
{
    // The data is the key's code as decimal text: "107" is 'k'. Text that is no number gives 0 and
    // matches no key.
    const int key = std::atoi(message.getData().c_str());
    if (key == 'k') {
        FastFinishCurrentBehaviuor(true);
        // In a dialogue the stop only asks the ranch to finish it, so the side is cleared here
        // before the scripts are run again.
        dialogSide = 0;
        for (const char* script : kReloadedScripts)
            RunLuaFile(script);
        return;
    }
    if ((key >= '0' && key <= '9') || key == '!' || key == '@' || key == '#' || key == '$') {
        // The script gets the character itself as text: code 53 arrives as "5".
        CallLuaFunctionWithMessage("SomeMult", Message(std::string(1, static_cast<char>(key))));
    } else if (key == 'c') {
        AcceptMessage(Message("PlayBuildSound"));
    } else if (key == 's') {
        // Switches the path editor on or off. The editor keys are tested below with the new value,
        // but 's' is not among them.
        pathMapEditor = !pathMapEditor;
    } else if ((key == 'w' || key == 'W') && Core::InputState::IsKeyDown(kShiftKey)) {
        NextPhoneDialog(Core::InputState::IsKeyDown(kControlKey));
    }
    static const char kEditorKeys[] = "aqwblzxrt[]";
    // The editor gets its keys in addition to the commands above: with the editor on, Shift and
    // 'w' both starts a phone dialogue and reaches OnEditorKey.
    if (pathMapEditor && key > 0 && key < 128)
        for (const char* c = kEditorKeys; *c; ++c)
            if (*c == key)
                OnEditorKey(key);
}

// Starts the phone dialogue that follows the last one started from here, or the one named
// "Example". The name is left in phoneDialogName, where the StartDialog message picks it up.
void LittlePeople::NextPhoneDialog(bool example)
{
    static const char kFile[] = "PhoneDialog.xml";
    // The dialogues are loaded again on each key press, so changes to the file show without a
    // restart. The same file is then read once more below, for the order of its names.
    phoneDialogs.LoadDialogs(gardenInstance, kFile);
    Xml::TiXmlDocument doc;
    // Refused or unreadable XML and a document without a root are reported alike, and no call is
    // started.
    if (!LoadBoundedXml(doc, kFile, kMaxPhoneDialogSize, kMaxPhoneDialogDepth) || !doc.RootElement()) {
        Report(std::string("Vurir can't read ") + kFile + " for the next phone dialogue", __LINE__);
        return;
    }
    std::vector<std::string> names;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("Dialogs"); e;
         e = e->NextSiblingElement("Dialogs")) {
        const char* name = e->Attribute("Name");
        // An element without a name is kept as empty text, because Attribute returns null for it
        // and a string cannot be built from null.
        names.push_back(name ? name : "");
    }
    if (names.empty()) {
        Report(std::string("Vurir has no Dialogs in ") + kFile, __LINE__);
        return;
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == lastPhoneDialog) {
            // After the last name it begins again: with A, B, C, the last played B leads to C and
            // C leads to A. A name no longer in the file leaves next at 0, the first.
            next = i + 1 < names.size() ? i + 1 : 0;
            break;
        }
    if (example) {
        phoneDialogName = "Example";
        // Forgets the place in the list, so the next press without Control does not carry on from
        // the dialogue heard before the example.
        lastPhoneDialog.clear();
    } else {
        phoneDialogName = names[next];
        lastPhoneDialog = names[next];
    }
    StartPhoneCall();
}
