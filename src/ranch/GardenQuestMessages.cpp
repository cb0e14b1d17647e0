// The ranch scene's messages about quests, letters, the newspaper, the phone and the persons' stories.
//
// A quest runs from "StartQuest" (mode 2) to "FinishQuest" (mode 0);
// "ChangeQuest" clears the running quest and stays in quest mode. The
// persons are reached through their current instances and the ranch objects
// by name; a missing one is skipped with one log line per name.
#include "ranch/Garden.h"

#include "base/CrashReport.h"
#include "base/GameGlobals.h"
#include "ranch/GardenValues.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "base/LuaCalls.h"
#include "people/Tom.h"

#include "core/Log.h"
#include "core/Random.h"

namespace {

// The position in this table is the quest number used by the switch in StartQuest and by Tom's
// quest calls, so reordering the names changes which quest gets which preparation. QuestNumber
// counts to five by itself and has to follow a change of length.
const char* const kQuests[] = {"Iter1History2", "Iter2History1", "Iter3History1", "Iter4History1", "Iter5History1"};
// All three get StartQuest5 in quest 4, and EndQuest whenever a quest is finished or changed.
const char* const kQuestAnimals[] = {"Chicken1", "Chicken2", "Induk"};
const int kBenchKind = 9;
const int kHouseKind = 19;

// A string value of the message; empty when it is missing or of another kind.
std::string StringValue(const Message& message, const char* name) { return ReadGardenValue<std::string>(message, name); }

// Builds the phone's messages: TakePhone sends a pause of 0, DropPhone one of 0.2.
Message WithPause(const char* name, float pause)
{
    Message message(name);
    message.getVariables().setFloat("pause", pause);
    return message;
}

} // namespace

// Matches the whole name exactly: "Iter3History1" gives 2, while an unknown or empty name gives
// -1, which callers have to test before passing the number on.
int Garden::QuestNumber(const std::string& questName)
{
    for (int i = 0; i < 5; ++i)
        if (questName == kQuests[i])
            return i;
    return -1;
}

// The pointer is only tested for null. The log key joins person and message, such as
// "person:Tom:EndHistory", so the same absence is logged once for each message name and not on
// each call.
bool Garden::PersonPresent(const GardenObject* person, const char* personName, const std::string& messageName)
{
    if (person)
        return true;
    if (reportedNames.insert(std::string("person:") + personName + ":" + messageName).second)
        appLog.Write(std::string("Garden: no ") + personName + " for the message " + messageName, "Gray");
    return false;
}

// Shared start of GoToFindItem and GoToUseItem: cuts short what Tom is doing, then finds the
// running quest's number. A missing Tom does not stop the lookup, since the caller can still hand
// the result back without him. The answer is -1, with an assertion report, when the stored name is
// not in kQuests.
int Garden::PrepareTomForQuestItem(const Message& message)
{
    if (PersonPresent(tomInstance, "Tom", message.getPublisher()))
        tomInstance->FastFinishCurrentBehaviuor(true);
    // StartQuest stored this name, so the two item messages rely on it having run before.
    const std::string questName = gameInfo.getLocalString("QuestName", "");
    const int quest = QuestNumber(questName);
    if (quest < 0)
        ReportAssertion("Assertion failed", "No such Quest: " + questName, "Garden", __LINE__);
    return quest;
}

// Joins the level of the house kind to the word, so at level 2 the phone is the object "Phone2".
std::string Garden::CurrentPhoneName() const { return "Phone" + std::to_string(LevelOfKind(kHouseKind)); }

// True tells the caller to start Tom's walk. False means that handBack, the message that would
// report the walk's result, has been queued instead, so the quest can go on without the walk and
// the caller must not start one.
bool Garden::TomWalksToQuestItem(const Message& handBack)
{
    if (tomInstance && tomInstance->WalksToQuestItems())
        return true;
    appLog.Write("Garden: no Tom walks to " + StringValue(handBack, "to") + "; " + handBack.getPublisher() +
                     " comes back in the next update",
                 "Gray");
    // Queued and not accepted on the spot, so that the result is handled after the row that asked
    // for the walk has ended.
    questHandBacks.push_back(handBack);
    return false;
}

void Garden::RunQuestHandBacks()
{
    std::vector<Message> due;
    // Accepting a message can run a row that queues another hand-back. Emptying the member first
    // keeps the loop's vector unchanged, and such a newcomer waits for the next call.
    due.swap(questHandBacks);
    for (const Message& message : due)
        AcceptMessage(message);
}

// Opens Tom's passages for the quest numbered 0 to 4; the rows that end or change a quest pass
// false with -1.
void Garden::SetQuestWalkOpenings(bool open, int quest, const std::string& messageName)
{
    if (PersonPresent(tomInstance, "Tom", messageName))
        tomInstance->SetQuestTransparent(open, quest);
}

// Appends pairs of message name and handler. The handlers capture nothing: they work on the garden
// passed to them and on the global instances, so the table holds no reference to a particular
// garden.
void Garden::AddQuestRows(MessageRows& rows)
{
    // ---- the quest's course -----------------------------------------------------------------
    rows.emplace_back("StartQuest", [](Garden& g, const Message& m) {
        const std::string name = m.getData();
        // While the mode is 2, StartRain stops the rain instead of starting one.
        g.mode = 2;
        g.showQuestHelp = true;
        g.questController.LoadQuest(name);
        // In the main menu the persons are left out of dialog mode, though the quest is loaded all
        // the same.
        if (!g.mainMenuMode)
            g.persController.SetDialogModeAll(true);
        // PrepareTomForQuestItem reads the name back from here when Tom is sent to an item.
        gameInfo.setLocalString("QuestName", name);
        // Zero marks the start; later progress sets a random wait, and the end or change of a
        // quest sets -1.
        g.questHintTimer = 0.0f;
        g.SendToPerson(littlePeopleInstance, "LittlePeople", Message("HideLeyka"));
        switch (QuestNumber(name)) {
        case 0:
            g.SetQuestWalkOpenings(true, 0, "StartQuest");
            break;
        case 1:
            // Both doors stay locked until GoToUseItem sees the magnet being taken to the spring.
            g.SendToObject("DoorOldLeft", Message("Lock"));
            g.SendToObject("DoorOldRight", Message("Lock"));
            g.SetQuestWalkOpenings(true, 1, "StartQuest");
            // The beds of the first place get this message here, those of the second place in
            // quest 4.
            for (const char* bed : {"Bed0Mex", "Bed0Amer", "Bed0Eur"})
                g.SendToObject(bed, Message("StartQuest2"));
            break;
        case 2:
            g.SetQuestWalkOpenings(true, 2, "StartQuest");
            break;
        case 3: {
            g.SetQuestWalkOpenings(true, 3, "StartQuest");
            g.SendToObject("Chicken1", Message("StartQuest"));
            // Without a bench there is nothing to prepare; the glints of the
            // tutorial go all the same, so none is left over from before.
            const std::string bench = g.GetPurchaseStyleSuffix(kBenchKind);
            if (!bench.empty()) {
                // A bench is made of two objects whose names share the style suffix, so both have
                // to be told.
                g.SendToObject("BenchP0" + bench, Message("BenchPrepareForQuest"));
                g.SendToObject("BenchP1" + bench, Message("BenchPrepareForQuest"));
            }
            break;
        }
        case 4:
            g.SetQuestWalkOpenings(true, 4, "StartQuest");
            for (const char* animal : kQuestAnimals)
                g.SendToObject(animal, Message("StartQuest5"));
            for (const char* bed : {"Bed1Mex", "Bed1Amer", "Bed1Eur"})
                g.SendToObject(bed, Message("StartQuest2"));
            break;
        // An unknown name still gets the common steps above; only the preparation of its own is
        // left out, and the assertion comes when Tom is first sent to an item.
        default:
            break;
        }
        GlintNames.clear();
    });
    rows.emplace_back("FinishQuest", [](Garden& g, const Message& m) {
        // This row sends FinishQuest to the hub itself. If the hub passes it back, the nested call
        // ends here; otherwise the two would call each other without end.
        if (g.finishingQuest) {
            if (g.reportedNames.insert("returned:" + m.getPublisher()).second)
                appLog.Write("Garden: FinishQuest came back from the hub while the quest was finishing; dropped",
                             "Gray");
            return;
        }
        // Holds the flag for the length of the row and lowers it on leaving the scope, even by an
        // exception. A flag left standing would make later FinishQuest messages be dropped.
        struct Finishing {
            bool& flag;
            explicit Finishing(bool& f) : flag(f) { flag = true; }
            ~Finishing() { flag = false; }
        } finishing(g.finishingQuest);
        g.questController.ClearQuest();
        g.SendToHub(Message("FinishQuest"));
        // Leaving mode 2 lets StartRain work again, provided rain is enabled.
        g.mode = 0;
        g.showQuestHelp = false;
        g.persController.SetDialogModeAll(false);
        g.questHintTimer = -1.0f;
        g.SetQuestWalkOpenings(false, -1, "FinishQuest");
        if (g.questController.questName == kQuests[0])
            g.megaTree.ChooseState();
        // Sent whatever the quest was, although only quests 3 and 4 told these animals of their
        // start.
        for (const char* animal : kQuestAnimals)
            g.SendToObject(animal, Message("EndQuest"));
        g.SendToObject("Gamak", Message("Init"));
    });
    rows.emplace_back("ChangeQuest", [](Garden& g, const Message&) {
        // Unlike FinishQuest, this tells the hub nothing and leaves the mode, the quest help and
        // the persons' dialog mode as they are, ready for the next StartQuest.
        g.questController.ClearQuest();
        g.questHintTimer = -1.0f;
        g.SetQuestWalkOpenings(false, -1, "ChangeQuest");
        for (const char* animal : kQuestAnimals)
            g.SendToObject(animal, Message("EndQuest"));
    });

    // ---- Tom and the quest items ----------------------------------------------------------------
    rows.emplace_back("GoToFindItem", [](Garden& g, const Message& m) {
        const int quest = g.PrepareTomForQuestItem(m);
        // Made before the walk is tried, because it is what gets queued when Tom cannot go. Its
        // "to" value holds the item, which the log line also reads.
        Message found("Find Quest Item");
        found.getVariables().setString("to", m.getData());
        if (quest >= 0 && g.TomWalksToQuestItem(found))
            tomInstance->FindQuestItem(quest, m.getData());
    });
    rows.emplace_back("GoToUseItem", [](Garden& g, const Message& m) {
        const int quest = g.PrepareTomForQuestItem(m);
        const std::string to = StringValue(m, "to");
        const std::string from = StringValue(m, "from");
        if (quest < 0)
            return;
        // The magnet on its rope opens the old doors on the way to the spring.
        if (quest == 1 && from == "MagnitNaVerevke" && to == "Rodnik") {
            // Undoes the locks set at the start of quest 1. It comes before Tom is asked to walk,
            // so the doors open even when the use is handed back without him.
            g.SendToObject("DoorOldLeft", Message("UnLock"));
            g.SendToObject("DoorOldRight", Message("UnLock"));
        }
        // Carries both names, so the quest controller can tell which item was used on what when no
        // Tom reports it.
        Message use("Use Quest Item");
        use.getVariables().setString("to", to);
        use.getVariables().setString("from", from);
        if (g.TomWalksToQuestItem(use))
            tomInstance->UseQuestItem(quest, to, from);
    });

    // ---- the quest controller and the hint timer ---------------------------------------------
    for (const char* name : {"OnEndFlyFindedQuestItem", "Set Status To Item", "Sent Message To Script", "Quest Command"})
        rows.emplace_back(name, [](Garden& g, const Message& m) { g.questController.AcceptMessage(m); });
    // Also receives the hand-back queued by GoToFindItem. The hub is told to unlock the quest
    // before the controller handles the find.
    rows.emplace_back("Find Quest Item", [](Garden& g, const Message& m) {
        g.SendToHub(Message("UnLockQuest"));
        g.questController.AcceptMessage(m);
        g.questHintTimer = RandomFloat(20.0f, 30.0f);
    });
    // The same handling for both, without the unlocking that a find brings; "Use Quest Item" is
    // also the hand-back of GoToUseItem.
    for (const char* name : {"Script Quest Command", "Use Quest Item"})
        rows.emplace_back(name, [](Garden& g, const Message& m) {
            g.questController.AcceptMessage(m);
            g.questHintTimer = RandomFloat(20.0f, 30.0f);
        });
    rows.emplace_back("HideAllQuestToolTips", [](Garden& g, const Message&) { g.questController.HideAllToolTips(); });
    rows.emplace_back("HideAllQuestToolTipsNow",
                      [](Garden& g, const Message&) { g.questController.HideAllToolTipsNow(); });
    rows.emplace_back("SaveQuestProgress", [](Garden& g, const Message&) { g.questController.SaveQuest(); });
    rows.emplace_back("ConsiderMouse", [](Garden& g, const Message&) { g.questController.MovePersons(); });
    rows.emplace_back("QuestUpdateTimer",
                      [](Garden& g, const Message&) { g.questHintTimer = RandomFloat(20.0f, 30.0f); });
    // The wait drawn here is shorter than the 20 to 30 used elsewhere, and dialog mode is switched
    // on without asking about the main menu.
    rows.emplace_back("ShopStartQuest", [](Garden& g, const Message&) {
        g.questHintTimer = RandomFloat(15.0f, 25.0f);
        g.persController.SetDialogModeAll(true);
    });
    rows.emplace_back("SetShowQuestHelp", [](Garden& g, const Message&) { g.showQuestHelp = true; });
    rows.emplace_back("SetNotShowQuestHelp", [](Garden& g, const Message&) { g.showQuestHelp = false; });
    rows.emplace_back("QuestKuricaJump",
                      [](Garden& g, const Message&) { g.SendToObject("Chicken1", Message("QuestJump")); });
    rows.emplace_back("BenchStartAction", [](Garden& g, const Message& m) {
        // An empty suffix means that there is no bench. Otherwise the message goes on unchanged,
        // with its data, to both halves.
        const std::string bench = g.GetPurchaseStyleSuffix(kBenchKind);
        if (bench.empty())
            return;
        g.SendToObject("BenchP0" + bench, m);
        g.SendToObject("BenchP1" + bench, m);
    });

    // ---- stories ------------------------------------------------------------------------------
    rows.emplace_back("StartHistory", [](Garden& g, const Message& m) {
        // Set before Tom is looked for, so it holds without him too.
        g.lindaActive = false;
        if (g.PersonPresent(tomInstance, "Tom", m.getPublisher()))
            tomInstance->PlaceAtStartAndWait();
    });
    rows.emplace_back("EndHistory", [](Garden& g, const Message& m) {
        // Each person is checked separately, so one who is missing does not keep the others from
        // ending their part.
        if (g.PersonPresent(tomInstance, "Tom", m.getPublisher()))
            tomInstance->FastFinishCurrentBehaviuor(false);
        if (g.PersonPresent(littlePeopleInstance, "LittlePeople", m.getPublisher()))
            littlePeopleInstance->FastFinishCurrentBehaviuor(false);
        if (g.PersonPresent(lindaInstance, "Linda", m.getPublisher()))
            lindaInstance->SetActiveLinda(false);
    });
    rows.emplace_back("StartNewspaper", [](Garden& g, const Message& m) {
        if (g.PersonPresent(littlePeopleInstance, "LittlePeople", m.getPublisher()))
            littlePeopleInstance->TakeNewspaper();
        g.SendToPerson(tomInstance, "Tom", Message("StartNewspaper"));
    });
    rows.emplace_back("StartQuestNewspaper", [](Garden& g, const Message& m) {
        if (g.PersonPresent(littlePeopleInstance, "LittlePeople", m.getPublisher()))
            littlePeopleInstance->ReadNewspaper();
    });
    rows.emplace_back("FinishLetter",
                      [](Garden&, const Message& m) { CallLuaFunctionWithString("AfterLetterFunc", m.getData()); });
    rows.emplace_back("LetterReady", [](Garden& g, const Message&) { g.birds.OnLetterReady(); });
    // The phone's name is worked out when the message arrives, so after a change of level the
    // calls reach the current phone.
    rows.emplace_back("PhoneCall",
                      [](Garden& g, const Message&) { g.SendToObject(g.CurrentPhoneName(), Message("StartDzin")); });
    rows.emplace_back("TakePhone", [](Garden& g, const Message&) {
        g.SendToObject(g.CurrentPhoneName(), WithPause("StartDisappear", 0.0f));
    });
    rows.emplace_back("DropPhone", [](Garden& g, const Message&) {
        g.SendToObject(g.CurrentPhoneName(), WithPause("StartAppear", 0.2f));
    });

    // ---- the persons' dialogues ---------------------------------------------------------------
    rows.emplace_back("SetTalkActivePerson",
                      [](Garden& g, const Message& m) { g.persController.SetActivePerson(m.getData()); });
    rows.emplace_back("EndWaitPerson",
                      [](Garden& g, const Message& m) { g.persController.FinishBehaviourOf(m.getData()); });
    rows.emplace_back("ClickInDialog",
                      [](Garden& g, const Message& m) { g.persController.OnPersonClick(m.getData()); });
}
