// The hub's developer keys: with "DevMode" on, key presses jump through the
// story, finish a level at once with a known reward (and undo that again),
// buy or sell the next purchase, and reload settings, panels and dialogues.
#include "hub/Shop.h"

#include "base/ContentXml.h"
#include "base/GameInfo.h"
#include "base/LuaCalls.h"
#include "controls/MyCursor.h"
#include "controls/TrainWindow.h"
#include "people/LittlePeople.h"
#include "ranch/Garden.h"

#include "app/Cursor.h"
#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "platform/DurableFile.h"

#include <boost/variant/get.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const int kKeyShift = 16;
const int kKeyF2 = 113;
const std::size_t kHotLines = 3;

bool ShiftHeld() { return Core::InputState::IsKeyDown(kKeyShift); }

// The player file's bytes; false when it cannot be read.
bool ReadPlayerFile(std::string& bytes)
{
    // Binary mode keeps line ends as they are on disk, so RevertHotFinish can write back the same
    // bytes.
    std::ifstream in(GameInfo::ProfilePath(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return static_cast<bool>(in) || in.eof();
}

void KeepLast(std::list<std::string>& lines, const std::string& line)
{
    lines.push_back(line);
    while (lines.size() > kHotLines)
        lines.pop_front();
}

} // namespace

// The message data holds the key code as a decimal number, so 'f' arrives as "102"; text that is
// no number becomes 0 and ends in default. The ranch, the letter and, in a newspaper story, the
// newspaper get the message before the switch runs.
void Shop::OnKeyPress(const Message& message)
{
    if (!gameInfo.getGlobalBool("DevMode", false))
        return;
    SendToRanch(message);
    letter.AcceptMessage(message);
    if (mode == Story && historyKind == 1)
        newspaper.AcceptMessage(message);

    int key = 0;
    if (!Core::ScanInt(message.getData().c_str(), key))
        key = 0;
    switch (key) {
    case '>':
        logo.StartAppear();
        break;
    case '{':
        fireworks.Clear();
        gameInfo.setLocalBool("EndOfGameShowed", false);
        gameInfo.SetGardenProgress("11111111111111111111");
        AcceptMessage(Message("InitShop"));
        break;
    case ';':
        // The saved quest is cleared first, then ranch and shop handle SaveQuestProgress; Save
        // comes last, so the file is written after both.
        gameInfo.SetSavedQuest(nullptr);
        SendToRanch(Message("SaveQuestProgress"));
        AcceptMessage(Message("SaveQuestProgress"));
        gameInfo.Save();
        break;
    case 'l':
        // Load replaces gameInfo, so the ranch and the quest state are brought in line afterwards.
        // "121" is the code of 'y', sent to the ranch alone: the shop's own 'y' case does not run.
        // The key 'n' loads without these steps.
        gameInfo.Load();
        SendToRanch(Message("KeyPress", "121"));
        ReinitQuestState();
        SendToRanch(Message("ToAllClearAction"));
        break;
    case '\\': {
        Core::GUIManager& manager = Core::guiManager();
        if (manager.HasLayer("MyManors"))
            if (Layer* layer = manager.getLayer("MyManors"))
                if (GUI::Widget* manors = layer->getWidget("MyManors"))
                    manors->AcceptMessage(Message("Reset"));
        Core::messageManager.putMessage(Message("PushManorsPanel"));
        break;
    }
    case '"':
        Core::messageManager.putMessage(Message("PushMoreGames"));
        break;
    case 'y':
        if (mode != RanchISpy) {
            LoadTutorialLayers();
            dialogs.LoadDialogs(this, "DialogWindowBeforeISpy.xml");
        }
        break;
    case 't':
    case 'T':
        dialogs.StartNextDialog();
        break;
    case 'r':
        if (MyCursor* cursor = dynamic_cast<MyCursor*>(Core::GetCurrentCursor()))
            cursor->LoadSettings();
        break;
    case -122: {
        // The name is copied before players are added and deleted; the temporary name lets the new
        // player exist beside the old one until that is deleted.
        const std::string current = gameInfo.getName();
        gameInfo.AddNewPlayer("~NewPlayer");
        gameInfo.DeletePlayer(current);
        gameInfo.RenamePlayer(current, "~NewPlayer");
        gameInfo.ContinueSavedGame();
        break;
    }
    case 'i':
        if (mode == Quest)
            CallLuaFunctionWithString("SkipISpyInQuest", historyName);
        break;
    case 'k':
        LoadSettings();
        SendToRanch(message);
        break;
    case 'q':
        SendToRanch(Message("ChangeQuest"));
        StartHistory();
        break;
    case '[':
        AcceptMessage(Message("InitShop"));
        break;
    case '/':
        StoryShortcut();
        break;
    case '*':
        if (mode != MainMenu)
            letter.StartNext(0.0f);
        break;
    case '.':
        AcceptMessage(Message("StartTutorialAboutBed"));
        break;
    case 'o':
    case 'O':
        RanchISpyShortcut();
        break;
    case 'b':
        for (int i = 0; i < 4; ++i) {
            PurchaseSlot* slot = ShownShopSlot(i);
            if (!slot || !slot->forSale)
                continue;
            // The timer becomes 30 plus a random share of 30: a draw of 16384 gives 30 + 30 * 0.5
            // = 45.
            slotEffectTimer = 30.0f + 30.0f * float(RandomDraw()) / 32768.0f;
            slot->Attract(1.5f);
            if (PurchaseSlot* design = SlotAt(designSlots, firstShopSlot + i)) {
                design->forSale = false;
                design->tickFade = 1.0f;
            }
            break;
        }
        break;
    case '+':
        if (mode != RanchISpy)
            BuyNextPurchase();
        break;
    case '-':
        SellLastPurchase();
        break;
    case ']':
        ReloadPanels();
        break;
    case 'm':
        moneyChangeText.ToggleKind();
        break;
    case -119:
        levelTypeSelector.AcceptMessage(Message("Show"));
        break;
    case 'h':
        AcceptMessage(Message("TutorialReset"));
        break;
    case 'n':
        gameInfo.Load();
        break;
    case 'f':
    case 'F':
        if (ShiftHeld())
            RevertHotFinish();
        else
            HotFinish();
        break;
    default:
        break;
    }
}

// Does something only in RanchShop and Quest. Shift in RanchShop starts a letter and leaves the
// mode alone; the other two branches end in Story with historyKind 1, the pair for which drawing,
// mouse and keys go to the newspaper.
void Shop::StoryShortcut()
{
    if (mode == RanchShop && ShiftHeld()) {
        letter.Start("Collector1", 5.0f);
        SendToRanch(Message("LetterReady"));
    } else if (mode == RanchShop) {
        newspaper.StartNext(4.7f);
        SetShade(true, 4.7f, 0.5f);
        mode = Story;
        historyKind = 1;
        SendToRanch(Message("StartNewspaper"));
    } else if (mode == Quest) {
        AcceptMessage(Message("FinishQuest"));
        SendToRanch(Message("FinishQuest"));
        // With the little people at (300, 200) the photo starts from (280, 240), without them from
        // (-20, 40).
        IPoint from(-20, 40);
        if (littlePeopleInstance)
            from += IPoint(static_cast<int>(littlePeopleInstance->x), static_cast<int>(littlePeopleInstance->y));
        newspaper.questPhoto.Start("Foto_Bridge", from, 0.0f);
        SetShade(true, 0.0f, 1.5f);
        mode = Story;
        historyKind = 1;
    }
}

// Clears the saved RanchISpy in both branches. With Shift it then only sends the panel its out
// message; without Shift it starts the game with the debug flag.
void Shop::RanchISpyShortcut()
{
    gameInfo.SetSavedRanchISpy(nullptr);
    if (ShiftHeld()) {
        ranchISpyPanel.AcceptMessage(Message("RanchISpyPanelOut"));
        Core::InputState::SetKeyDown(kKeyShift, false);
        return;
    }
    historyName.clear();
    mode = RanchISpy;
    HideAllPanelsNow();
    Message start("StartRanchISpy", "");
    start.getVariables().setBool("start_debug", true);
    SendToRanch(start);
    historyName = ranchISpyPanel.GetLevelName();
    gameInfo.setLocalString("RanchISpy", historyName);
}

// Takes the first shop slot for sale from the shown page on, flips forSale in both lists at the
// same index, and tells the ranch. With nothing left for sale no Buy is sent, but InitMegatree
// still is.
void Shop::BuyNextPurchase()
{
    if (mode == Design || mode == Buy)
        AcceptMessage(Message("BackButtonPress"));
    const int count = static_cast<int>(shopSlots.size());
    int i = firstShopSlot < 0 ? 0 : firstShopSlot;
    while (i < count && !shopSlots[i]->forSale)
        ++i;
    if (i < count) {
        shopSlots[i]->forSale = false;
        shopSlots[i]->attract = 0.0f;
        shopSlots[i]->tickFade = -0.4f;
        if (PurchaseSlot* design = SlotAt(designSlots, i)) {
            design->forSale = true;
            design->attract = 0.0f;
        }
        SendToRanch(Message("SetActivePurchase", std::to_string(i)));
        int level = 0;
        for (int f = 0; f < 4; ++f) {
            // A held key picks the level: code 115 gives f = 2 and level 3, and no key gives 0.
            // Its state is cleared so that one press serves one purchase.
            if (Core::InputState::IsKeyDown(kKeyF2 + f)) {
                level = f + 1;
                Core::InputState::SetKeyDown(kKeyF2 + f, false);
                break;
            }
        }
        Message buy("Buy", std::to_string(level));
        buy.getVariables().setBool("from_designe", mode == Design);
        SendToRanch(buy);
        fadeState = 0;
        mode = RanchShop;
        // Read after Buy was sent, so a change the ranch makes on it counts. With iter 2 and
        // firstShopSlot 0, 0 < 4 turns the page to slot 4 and uploads "Garden2Iter"; with
        // firstShopSlot 4 the page stays.
        const int iter = gameInfo.getGardenIter();
        if (firstShopSlot < (iter - 1) * 4) {
            firstShopSlot += 4;
            if (iter >= 2 && iter <= 5)
                Core::resourceManager.UploadGroup("Garden" + std::to_string(iter) + "Iter");
        }
    }
    SendToRanch(Message("InitMegatree"));
}

// Mirror of BuyNextPurchase: the slot just before the first one for sale is taken as the last
// bought. If no slot is for sale, the search ends at count and the last slot is given back; if
// slot 0 is for sale, nothing is sold.
void Shop::SellLastPurchase()
{
    if (mode == Design || mode == Buy)
        AcceptMessage(Message("BackButtonPress"));
    const int count = static_cast<int>(shopSlots.size());
    int i = firstShopSlot < 0 ? 0 : firstShopSlot;
    while (i < count && !shopSlots[i]->forSale)
        ++i;
    // When the first slot for sale opens a page, the last bought one is on the page before: with i
    // = 4 and firstShopSlot 4 the page goes back to 0 and slot 3 is sold.
    if (i > 1 && i % 4 == 0 && firstShopSlot > 0)
        firstShopSlot -= 4;
    --i;
    if (i >= 0 && i < count) {
        shopSlots[i]->forSale = true;
        shopSlots[i]->attract = 0.0f;
        if (PurchaseSlot* design = SlotAt(designSlots, i)) {
            design->forSale = false;
            design->attract = 0.0f;
            design->tickFade = -0.4f;
        }
        SendToRanch(Message("SetActivePurchase", std::to_string(i)));
        SendToRanch(Message("Sell", "0"));
        fadeState = 0;
        mode = RanchShop;
    }
    SendToRanch(Message("InitMegatree"));
}

// If the settings file cannot be read or has no root element, the old panels stay as they are.
void Shop::ReloadPanels()
{
    TiXmlDocument doc;
    if (!LoadContentXml(kSettingsFile, doc) || !doc.RootElement())
        return;
    TiXmlElement* root = doc.RootElement();
    const bool premium = gameInfo.PremiumMode();
    trophyPanel = ReadPanel(root, "TrophyPanel", true);
    if (premium)
        extrasPanel = ReadPanel(root, "ExtrasPanel", true);
    if (gameInfo.HasMoreButton())
        morePanel = ReadPanel(root, "MorePanel", true);
    menuPanelLeft = ReadPanel(root, "MenuPanelLeft", true);
    trainSkipPanel = ReadPanel(root, "TrainSkipPanel", true);
    menuPanelRight = ReadPanel(root, "MenuPanelRight", true);
    shopPanelLeft = ReadPanel(root, "ShopPanelLeft", true);
    shopPanelRight = ReadPanel(root, "ShopPanelRight", true);
    menuPanel = ReadPanel(root, "MenuPanel", true);
    usersPanel = ReadPanel(root, "UsersPanel", true);
    skipHistoryPanel = ReadPanel(root, "SkipHistoryPanel", true);
    shopPanel = ReadPanel(root, "ShopPanel", true);
    designPanel = ReadPanel(root, "designPanel", true);
    if (premium)
        guidePanel = ReadPanel(root, "GuidePanel", true);
    // The two buttons come from the panel just replaced, so they must be looked up again in the
    // new one.
    designLeftButton = RequireButton(designPanel.get(), "designPanel", "left");
    designRightButton = RequireButton(designPanel.get(), "designPanel", "right");
}

// Returns whether the file was read, not whether the level was found: an unknown level gives true
// with money 0. Both outputs are reset first, so HotFinish can ignore the result and go on with 0
// and an empty list.
bool Shop::ReadHotPlayMoney(int level, int& money, std::list<std::string>& helpWords)
{
    money = 0;
    helpWords.clear();
    TiXmlDocument doc;
    if (!LoadContentXml("HotPlayMoney.xml", doc) || !doc.RootElement())
        return false;
    const std::string id = std::to_string(level);
    for (TiXmlElement* e = doc.RootElement()->FirstChildElement("level"); e; e = e->NextSiblingElement("level")) {
        const char* text = e->Attribute("id");
        // Ids are compared as text, so "07" does not match level 7; the first match ends the
        // search even if its amount is no number.
        if (text && id == text) {
            int value = 0;
            const char* amount = e->Attribute("money");
            if (amount && Core::ScanInt(amount, value))
                money = value;
            break;
        }
    }
    for (TiXmlElement* e = doc.RootElement()->FirstChildElement("help_germaniya"); e;
         e = e->NextSiblingElement("help_germaniya"))
        if (const char* word = e->Attribute("value"))
            helpWords.push_back(word);
    return true;
}

// Copies the player file before anything is changed, lets Lua finish the level and name it, adds
// the reward, saves, and only then has Lua set up the shop again.
void Shop::HotFinish()
{
    std::string snapshot;
    if (!ReadPlayerFile(snapshot)) {
        appLog.WriteError("Shop", "The player file " + GameInfo::ProfilePath() + " could not be read; no revert point");
        snapshot.clear();
    }
    // Pushed even when empty, so the stack holds one entry for each finish and a revert takes back
    // the matching one. An empty player file counts like an unread one.
    gameInfoSnapshots.push_back(snapshot);

    gameInfo.SetSavedLevel(nullptr);
    gameInfo.SetSavedQuest(nullptr);
    gameInfo.SetSavedRanchISpy(nullptr);

    Message result = CallLuaFunctionForResult("HotFinishLevel");
    VariableSet& values = result.getVariables();
    int level = 0;
    std::string type;
    try {
        // A missing value keeps its default. "Level" is read first, so a "type" of the wrong kind
        // still leaves the level in use.
        if (values.findName("Level"))
            level = values.getInt("Level");
        if (values.findName("type"))
            type = values.getString("type");
    } catch (const boost::bad_get&) {
        appLog.WriteError("Shop", "HotFinishLevel answered a \"Level\" or \"type\" of the wrong kind");
    }

    int reward = 0;
    std::list<std::string> words;
    ReadHotPlayMoney(level, reward, words);

    gameInfo.setLocalBool("AfterCollector", type == "collector");
    gameInfo.setLocalBool("AfterISpy", type == "ISpy");
    gameInfo.setLocalInt("MoneyInLevel", reward);
    // Summed as long long and clamped, because an int sum could overflow: 2147483000 + 5000
    // becomes 2147483647. Without a "Cash" value the count starts from "StartCash".
    const long long cash =
        static_cast<long long>(gameInfo.getLocalInt("Cash", gameInfo.getGlobalInt("StartCash", 0))) + reward;
    gameInfo.setLocalInt("Cash", static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, cash))));

    AcceptMessage(Message("SaveGameInfo"));
    CallLuaFunction("HotInitShop");

    std::string line = "Type:" + type + " Level:" + std::to_string(level);
    if (reward > 0)
        line += " Money:" + std::to_string(reward);
    line += " Next:" + gameInfo.getLocalString("next level type", "match3");
    KeepLast(hotLevelLines, line);

    hotHelpWords.clear();
    if (type == "ISpy")
        hotHelpWords = words;
}

// Takes back the latest finish still on the stack; repeated calls walk further back, and an empty
// stack does nothing.
void Shop::RevertHotFinish()
{
    if (gameInfoSnapshots.empty())
        return;
    const std::string snapshot = gameInfoSnapshots.back();
    gameInfoSnapshots.pop_back();
    if (snapshot.empty()) {
        appLog.WriteError("Shop", "No copy of the player file was taken before that finish; the file stays");
    } else {
        const std::string path = GameInfo::ProfilePath();
        const std::string temporary = path + ".tmp";
        std::string error;
        // The bytes go to a temporary file that then replaces the real one, so a failed write does
        // not touch the old player file; the leftover is removed.
        if (!Platform::WriteFileSynced(temporary, snapshot, error) || !Platform::ReplaceFile(temporary, path, error)) {
            std::remove(temporary.c_str());
            appLog.WriteError("Shop", "The player file " + path + " was not restored, the old one stays: " + error);
        }
    }
    // Runs also when nothing was restored; the game then goes on from the file as it stands. Load
    // must come before SaveGameInfo, or the state after the finish would be saved over the
    // restored file.
    gameInfo.Load();
    SendToRanch(Message("KeyPress", "121"));
    AcceptMessage(Message("SaveGameInfo"));
    Core::InputState::SetKeyDown(kKeyShift, false);
    KeepLast(hotLevelLines, "Revert");
    hotHelpWords.clear();
    AcceptMessage(Message("StartInitShop"));
    SendToRanch(Message("ToAllClearAction"));
}
