/*
 * Keeps the players' profiles in memory and in one XML file. Load checks the file, turns to the
 * backup when it is damaged, and lets Read fill the global values and the players map; Save builds
 * the document anew and swaps it in through a temporary file. In between, the local getters and
 * setters work on activePlayer, which shares an entry of the map or, when the active name has
 * none, holds a spare profile. Ranch data hangs below the profile and is chosen by the active
 * ranch id and the edition.
 */
#include "base/GameInfo.h"

#include "base/CrashReport.h"
#include "core/XmlDepth.h"

#include "app/Application.h"
#include "core/Convert.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "render/TextTable.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "platform/DurableFile.h"
#include "platform/MessageBox.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

// File names are put straight behind it, as in userFolder + "GameInfo.xml", so a folder stored
// here needs its closing slash.
std::string userFolder;
GameInfo gameInfo;

namespace {

const char kNewPlayer[] = "~NewPlayer";
const int kDefaultStageValue = 120;
// Matches the results 1 to 5 of getGardenIter; a further stage needs both changed.
const int kStageCount = 5;
// A range of more values than this is not shuffled.
const long long kMaxDeckSize = 65536;
// Profile files beyond this size, or nested deeper than this, are not ours.
const long long kMaxProfileBytes = 64LL * 1024 * 1024;
const int kMaxProfileDepth = 200;
// A progress text of another length is only logged when a ranch is loaded, and kept with the
// length it has.
const std::size_t kProgressDigits = 20;

void LogProfile(const std::string& text)
{
    appLog.LogError("GameInfo.xml: " + text);
}

std::string Attribute(const TiXmlElement* element, const char* name)
{
    // A null element counts as one without the attribute, so the saved-position getters can pass a
    // slot that holds nothing.
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

// A required int attribute read like "%d". False (logged) when missing; a
// text that is not a number is logged and reads as 0.
bool RequiredInt(const TiXmlElement* element, const char* name, int& out, const std::string& where)
{
    const char* text = element->Attribute(name);
    if (!text) {
        LogProfile(where + " without " + name + " skipped");
        return false;
    }
    out = 0;
    if (!Core::ScanInt(text, out))
        LogProfile(where + ": " + name + " \"" + text + "\" is not a number, read as 0");
    return true;
}

// Any element from the first one named `first` on, whatever their names.
template <class Visit>
void ForEachFrom(const TiXmlElement* parent, const char* first, Visit visit)
{
    if (!parent)
        return;
    for (const TiXmlElement* child = parent->FirstChildElement(first); child; child = child->NextSiblingElement())
        visit(child);
}

template <class Visit>
void ForEachNamed(const TiXmlElement* parent, const char* name, Visit visit)
{
    if (!parent)
        return;
    // Elements with other tags in between are passed over, unlike in ForEachFrom. The visitor must
    // not remove the child, because the loop steps on from it.
    for (const TiXmlElement* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name))
        visit(child);
}

// ---- reading the profile file ---------------------------------------------------

enum class ProfileState { Missing, Damaged, Usable };

// Reads and parses a profile file. A file that exists but cannot be used as
// one (too large, nested too deeply, not well-formed, no "GameInfo" under
// its root) is damaged; `problem` says why.
ProfileState ReadProfile(const std::string& path, TiXmlDocument& doc, std::string& problem)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return ProfileState::Missing;
    // Something other than a file, such as a folder, stands in the way under this name. It counts
    // as damaged and not as missing, so that Load tries to set it aside.
    if (!std::filesystem::is_regular_file(status)) {
        problem = "not a file";
        return ProfileState::Damaged;
    }
    // The size is looked at before reading, so that a huge file is never pulled into memory.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > static_cast<std::uintmax_t>(kMaxProfileBytes)) {
        problem = "larger than " + std::to_string(kMaxProfileBytes) + " bytes";
        return ProfileState::Damaged;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot be opened";
        return ProfileState::Damaged;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Tested on the plain text, because TinyXML reads nested elements by recursion and very deep
    // text could use up the stack before Parse returned an error.
    if (XmlNestingDepth(text) > kMaxProfileDepth) {
        problem = "nested deeper than " + std::to_string(kMaxProfileDepth) + " elements";
        return ProfileState::Damaged;
    }
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (doc.Error()) {
        problem = std::string("not well-formed (") + doc.ErrorDesc() + ", line " + std::to_string(doc.ErrorRow()) +
                  ")";
        return ProfileState::Damaged;
    }
    const TiXmlElement* root = doc.RootElement();
    // Being well-formed is not enough: Read, InspectProfileFile and LoadGardenState follow the
    // root and its GameInfo without testing them, and rely on Usable to promise that both exist.
    if (!root || !root->FirstChildElement("GameInfo")) {
        problem = "no GameInfo element";
        return ProfileState::Damaged;
    }
    return ProfileState::Usable;
}

// ---- purchases ------------------------------------------------------------------

// A "Hive" list whose first state has progress 0 (or that is empty) is never
// stored.
bool HiveRefused(const std::string& name, const GameInfo::PurchaseList& list)
{
    // Asked both when reading the file and in SetPurchase. While no hive list is stored,
    // GetPurchase answers three states of progress 0 instead.
    return name == "Hive" && (list.empty() || list.front().progress == 0);
}

void ReadPurchases(const TiXmlElement* element, const char* tag, GameInfo::PurchaseMap& purchases,
                   const std::string& ranchId)
{
    purchases.clear();
    ForEachNamed(element, tag, [&](const TiXmlElement* list) {
        const char* name = list->Attribute("name");
        const std::string where = std::string(tag) + " of ranch " + ranchId;
        if (!name) {
            LogProfile(where + " without name skipped");
            return;
        }
        GameInfo::PurchaseList states;
        ForEachNamed(list, "Object", [&](const TiXmlElement* object) {
            PurchaseState state;
            const std::string objectWhere = where + " " + name + ": Object";
            // Both attributes are required. An Object that lacks one is dropped as a whole, while
            // the others of its list still count.
            if (RequiredInt(object, "progress", state.progress, objectWhere) &&
                RequiredInt(object, "num", state.num, objectWhere))
                states.push_back(state);
        });
        // Comes before the test for a second list, so a refused "Hive" list does not block a later
        // one that is usable.
        if (HiveRefused(name, states))
            return;
        if (purchases.count(name)) {
            LogProfile(where + ": second list of " + name + " skipped");
            return;
        }
        purchases.emplace(name, std::move(states));
    });
}

// A new child element at the end of the parent. The document is built in
// place: inserting a finished element copies its whole subtree.
TiXmlElement* AddChild(TiXmlNode* parent, const char* tag)
{
    TiXmlElement* child = new TiXmlElement(tag);
    // The parent owns the child from here on; the returned pointer is for filling it in, not for
    // deleting.
    parent->LinkEndChild(child);
    return child;
}

void WritePurchases(TiXmlElement* element, const char* tag, const GameInfo::PurchaseMap& purchases)
{
    for (const auto& item : purchases) {
        TiXmlElement* list = AddChild(element, tag);
        list->SetAttribute("name", item.first);
        for (const PurchaseState& state : item.second) {
            TiXmlElement* object = AddChild(list, "Object");
            object->SetAttribute("progress", state.progress);
            object->SetAttribute("num", state.num);
        }
    }
}

void WriteValueElement(TiXmlElement* parent, const char* tag, const std::string& value)
{
    AddChild(parent, tag)->SetAttribute("value", value);
}

// The "value" of a required child element; false (logged) when missing.
bool ReadValueElement(const TiXmlElement* parent, const char* tag, std::string& out, const std::string& where)
{
    const TiXmlElement* element = parent->FirstChildElement(tag);
    const char* value = element ? element->Attribute("value") : nullptr;
    // On failure out stays untouched, so a field passed in keeps the value it had, for a ranch the
    // default of a new record.
    if (!value) {
        LogProfile(where + " without " + tag + " value");
        return false;
    }
    out = value;
    return true;
}

void WriteNames(TiXmlElement* parent, const char* listTag, const char* itemTag, const std::set<std::string>& names)
{
    TiXmlElement* list = AddChild(parent, listTag);
    for (const std::string& name : names)
        AddChild(list, itemTag)->SetAttribute("name", name);
}

void ReadNames(const TiXmlElement* parent, const char* listTag, const char* itemTag, std::set<std::string>& names,
               const std::string& player)
{
    // The names are added to those already in the set, and a repeated name counts once. A profile
    // without the list element adds nothing, since ForEachFrom accepts a null parent.
    ForEachFrom(parent->FirstChildElement(listTag), itemTag, [&](const TiXmlElement* item) {
        const char* name = item->Attribute("name");
        if (name)
            names.insert(name);
        else
            LogProfile(std::string(listTag) + " of " + player + ": entry without name skipped");
    });
}

std::unique_ptr<TiXmlElement> CopyOf(const TiXmlElement* element)
{
    if (!element)
        return nullptr;
    // Clone copies the whole subtree. The profile needs a copy of its own, because the document it
    // is read from ends with Load.
    return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(element->Clone()));
}

// The saved element goes under its slot's name, so that it is found there
// when the file is read again.
void WriteSaved(TiXmlElement* parent, const char* tag, const std::unique_ptr<TiXmlElement>& saved)
{
    if (!saved)
        return;
    // InsertEndChild inserts a copy, so only the copy is renamed, and the profile's element
    // outlives the document being written.
    TiXmlNode* copy = parent->InsertEndChild(*saved);
    copy->SetValue(tag);
}

// ---- the ranch scene and the hub ------------------------------------------------

// The ranch scene writes its state into the active ranch when it is told
// "SaveGarden", and resets itself for a new player. Only a living ranch
// scene is told.
RanchHooks& ranchHooks()
{
    // Built at the first call, so SetRanchHooks works whatever the order in which the program's
    // global objects are constructed.
    static RanchHooks hooks;
    return hooks;
}

void SaveGardenState()
{
    // An unset hook means that there is no ranch scene; the state stored last then simply stays in
    // the profile.
    if (ranchHooks().storeState)
        ranchHooks().storeState();
}

void ResetGardenForNewQuest()
{
    if (ranchHooks().resetForNewQuest)
        ranchHooks().resetForNewQuest();
}

void SendToWidget(const std::string& layerName, const std::string& widgetName, const std::string& message)
{
    Core::GUIManager& gui = Core::guiManager();
    // A layer or widget that is not there is logged and the message dropped. ContinueSavedGame
    // therefore still reaches the shop when the garden is not loaded.
    if (!gui.HasLayer(layerName)) {
        appLog.LogError("ContinueSavedGame: no layer " + layerName + ", " + message + " not sent");
        return;
    }
    GUI::Widget* widget = gui.getLayer(layerName)->getWidget(widgetName);
    if (!widget) {
        appLog.LogError("ContinueSavedGame: no widget " + widgetName + " in layer " + layerName + ", " + message +
                        " not sent");
        return;
    }
    widget->AcceptMessage(Message(message));
}

std::string TextOf(const std::string& id)
{
    Core::TextTable& table = Core::GetTextTable();
    TText* text = table.GetText(id);
    // A text missing from the table is logged there; the id stands in.
    return text == &table.emptyText ? id : text->GetText();
}

} // namespace

// Both hooks are replaced together. A default-built RanchHooks takes them away, which has to
// happen before anything they refer to is destroyed.
void SetRanchHooks(RanchHooks hooks) { ranchHooks() = std::move(hooks); }

// ---- PlayerInfo -----------------------------------------------------------------

GameInfo::PlayerInfo::PlayerInfo() = default;
GameInfo::PlayerInfo::~PlayerInfo() = default;

void GameInfo::PlayerInfo::SetActiveRanch(const std::string& id)
{
    // The id is held twice: the field is used to find the ranch, while the value "ActiveRanch"
    // goes to the file and sets the field again in ReadPlayer. Changing only one would make the
    // next start open another ranch.
    activeRanchId = id;
    values.setString("ActiveRanch", id);
}

// ---- RanchRecord ----------------------------------------------------------------

void GameInfo::RanchRecord::Load(const TiXmlElement* element, GameInfo& info)
{
    *this = RanchRecord();
    // The record has just been reset, so whatever the element lacks keeps the default of a new
    // one.
    id = Attribute(element, "ranchId");
    const std::string where = "ranch " + id;
    std::string text;
    if (ReadValueElement(element, "GardenProgress", text, where))
        progress = info.CheckProgress(text, false);
    // Remembered so that Save writes the premium data back in the standard edition too. Otherwise
    // one save there would remove it from the file.
    premiumRead =
        element->FirstChildElement("GardenPremiumProgress") || element->FirstChildElement("NewPremiumPurchase");
    if (const TiXmlElement* premiumElement = element->FirstChildElement("GardenPremiumProgress")) {
        if (const char* value = premiumElement->Attribute("value"))
            premiumProgress = info.CheckProgress(value, true);
        else
            LogProfile(where + ": GardenPremiumProgress without value");
    }
    for (const std::string* digits : {&progress, &premiumProgress}) {
        // Both texts are tested even if the file had none; the length is reported and nothing is
        // refused.
        if (digits->size() != kProgressDigits)
            LogProfile(where + ": progress \"" + *digits + "\" has " + std::to_string(digits->size()) + " digits, not " +
                       std::to_string(kProgressDigits));
    }
    ReadValueElement(element, "DogName", dogName, where);
    ReadValueElement(element, "RanchName", ranchName, where);
    ReadPurchases(element, "NewPurchase", purchases, id);
    // The standard edition keeps them too, to write them back as they were.
    premiumPurchases.clear();
    ReadPurchases(element, "NewPremiumPurchase", premiumPurchases, id);
}

void GameInfo::RanchRecord::Save(TiXmlElement* element, bool premium) const
{
    WritePurchases(element, "NewPurchase", purchases);
    WriteValueElement(element, "GardenProgress", progress);
    if (premium || premiumRead) {
        WriteValueElement(element, "GardenPremiumProgress", premiumProgress);
        WritePurchases(element, "NewPremiumPurchase", premiumPurchases);
    }
    WriteValueElement(element, "DogName", dogName);
    WriteValueElement(element, "RanchName", ranchName);
    // The id written is the record's own field, not the key in the player's map, so whoever adds a
    // record must set it.
    element->SetAttribute("ranchId", id);
}

// ---- GameInfo: construction and values ------------------------------------------

GameInfo::GameInfo() : activePlayer(std::make_shared<PlayerInfo>())
{
    setGlobalBool("NeedDrawDebag", false);
}

GameInfo::~GameInfo() = default;

void GameInfo::SetActiveProfile(PlayerPtr profile)
{
    // Null turns into a fresh profile, so the accessors can use activePlayer without a test. Such
    // a profile is not in players, and what is set on it is not written by Save.
    activePlayer = profile ? std::move(profile) : std::make_shared<PlayerInfo>();
}

void GameInfo::GetLocalValue(std::string& out, const std::string& name, const std::string& def)
{
    out = activePlayer->values.getString(name, def);
}

void GameInfo::setLocalString(const std::string& name, const std::string& text)
{
    activePlayer->values.setString(name, text);
}

int GameInfo::getLocalInt(const std::string& name, int def)
{
    return activePlayer->values.getInt(name, def);
}

bool GameInfo::getLocalBool(const std::string& name, bool def)
{
    return activePlayer->values.getBool(name, def);
}

float GameInfo::getLocalFloat(const std::string& name, float def)
{
    return activePlayer->values.getFloat(name, def);
}

std::string GameInfo::getLocalString(const std::string& name, const std::string& def)
{
    return activePlayer->values.getString(name, def);
}

void GameInfo::setLocalInt(const std::string& name, int value)
{
    activePlayer->values.setInt(name, value);
}

void GameInfo::setLocalBool(const std::string& name, bool value)
{
    activePlayer->values.setBool(name, value);
}

void GameInfo::setLocalFloat(const std::string& name, float value)
{
    activePlayer->values.setFloat(name, value);
}

int GameInfo::getInt(const std::string& name)
{
    // Without "Local" in the name, these short forms work on the global values, which are shared
    // by all players.
    return getGlobalInt(name, 0);
}

float GameInfo::getFloat(const std::string& name)
{
    return getGlobalFloat(name, 0.0f);
}

void GameInfo::setBool(const std::string& name, bool value)
{
    setGlobalBool(name, value);
}

// ---- profiles -------------------------------------------------------------------

bool GameInfo::AddNewPlayer(const std::string& name)
{
    if (players.count(name))
        return false;
    // The profile has to be in the map and active before anything else here, because the local
    // setters below write into activePlayer.
    players[name] = std::make_shared<PlayerInfo>();
    setActivePlayer(name);
    setLocalString("uniqueName", IntToString(NextUniqueId()));
    PlayerInfo& player = *activePlayer;
    player.shownHints.clear();
    player.seenStory.clear();
    setLocalBool("HintsEnabled", true);
    setLocalString("next level type", "match3");
    setLocalInt("GardenLevelNumber", 0);
    setLocalInt("Cash", getGlobalInt("StartCash", 0));
    setLocalFloat("TotalTime", 0.0f);
    // The time lives in two places, the local value "TotalTime" and this field, which is the one
    // GetTotalTime answers; both start at zero.
    player.totalTime = 0.0f;
    // With no ranch in the profile yet, the id is "0".
    const std::string ranchId = IntToString(static_cast<int>(player.ranches.size()));
    AddRanch(ranchId);
    SetActiveRanch(ranchId);
    SetSavedLevel(nullptr);
    player.LoadStatInfo(name);
    player.shownHints.clear();
    // The profile and its ranch are complete and active by now, so a living ranch scene resets
    // itself against the new player.
    ResetGardenForNewQuest();
    setCustomCursor(true);
    if (getGlobalBool("IsSaveStat", false)) {
        NewStatRow("Time");
        SetStatValue("Time", "Lvl", "0");
        SetStatValue("Time", "Iter", "0");
        SetStatValue("Time", "GardenT", "0");
    }
    return true;
}

void GameInfo::RenamePlayer(const std::string& newName, const std::string& oldName)
{
    // A new name that is empty or the same is ignored without a log line; an unknown old name or a
    // taken new one is logged, and no profile is touched.
    if (newName.empty() || newName == oldName)
        return;
    auto old = players.find(oldName);
    if (old == players.end()) {
        appLog.LogError("RenamePlayer: no profile " + oldName + " to rename");
        return;
    }
    if (players.count(newName)) {
        appLog.LogError("RenamePlayer: " + oldName + " not renamed, a profile " + newName + " exists");
        return;
    }
    // The profile is shared, not copied. Both names lead to it for a moment, so that
    // setActivePlayer can find the new entry before the old one is erased.
    players[newName] = old->second;
    if (oldName == activeName)
        setActivePlayer(newName);
    players.erase(oldName);
}

void GameInfo::DeletePlayer(const std::string& name)
{
    // An unknown name is no error. Deleting the active player takes the profile out of the map,
    // but activePlayer keeps it alive, no longer saved, until another profile is made active.
    players.erase(name);
}

bool GameInfo::setActivePlayer(const std::string& name)
{
    // The name is kept even if no profile has it; a spare, empty profile then takes the calls.
    activeName = name;
    auto it = players.find(name);
    SetActiveProfile(it == players.end() ? nullptr : it->second);
    setString("local:ActivePlayer", name);
    // Writes the value back to itself, or "1" where there is none, so that it exists in the
    // profile by the time the texts are updated.
    setLocalString("Match3LevelNumberForShow", getLocalString("Match3LevelNumberForShow", "1"));
    if (Core::TextTable* table = Core::TextTable::Live())
        table->UpdateTexts();
    const bool custom = isCustomCursor();
    if (Core::application)
        Core::application->useCustomCursor = custom;
    // The answer is the player's cursor option and says nothing about whether the profile was
    // found.
    return custom;
}

bool GameInfo::isPlayerExist(const std::string& name) const
{
    return players.count(name) != 0;
}

std::string GameInfo::getPlayerName(int index) const
{
    // The index counts in the map's own order, so adding or deleting a player can move the others.
    // Outside the range the answer is an empty name.
    if (index < 0 || static_cast<std::size_t>(index) >= players.size())
        return std::string();
    return std::next(players.begin(), index)->first;
}

bool GameInfo::NoPlayers() const
{
    return players.empty();
}

int GameInfo::NextUniqueId()
{
    // Hands out 0, 1, 2 and so on. The counter is a global value and does not go back when a
    // player is deleted, so a new player does not get the id of a deleted one.
    const int id = getGlobalInt("nextUniqueId", 0);
    setGlobalInt("nextUniqueId", id + 1);
    return id;
}

// ---- hints and story ------------------------------------------------------------

void GameInfo::ShowHint(const std::string& name)
{
    activePlayer->shownHints.insert(name);
}

bool GameInfo::HintWasShowed(const std::string& name)
{
    return activePlayer->shownHints.count(name) != 0;
}

void GameInfo::HintClear(const std::string& name)
{
    activePlayer->shownHints.erase(name);
}

void GameInfo::ClearShowedHints()
{
    activePlayer->shownHints.clear();
}

bool GameInfo::IsHintDone(const std::string& name)
{
    // With hints switched off each hint counts as done, so a caller need not ask for the option as
    // well.
    return !isHintsEnabled() || HintWasShowed(name);
}

void GameInfo::AddHistory(const std::string& name)
{
    activePlayer->seenStory.insert(name);
    // The previous entry must be moved before it is overwritten: after "A" and then "B",
    // LastLastHistory is "A" and LastHistory "B". KillSomeHistory of "B" takes "A" back from
    // there; only one step is remembered.
    setLocalString("LastLastHistory", getLocalString("LastHistory", ""));
    setLocalString("LastHistory", name);
}

bool GameInfo::HistoryWasNotShow(const std::string& name)
{
    return activePlayer->seenStory.count(name) == 0;
}

void GameInfo::KillSomeHistory(const std::string& name)
{
    if (activePlayer->seenStory.erase(name) == 0)
        return;
    setLocalString("LastHistory", getLocalString("LastLastHistory", ""));
}

// ---- bonus levels ---------------------------------------------------------------

std::map<int, GameInfo::BonusLevel>& GameInfo::GetBonusLevels()
{
    return activePlayer->bonusLevels;
}

void GameInfo::SetBonusLevelInfo(const BonusLevel& level)
{
    // The level's own number is the key, so a second result for the same level replaces the first.
    activePlayer->bonusLevels[level.number] = level;
}

// ---- saved positions ------------------------------------------------------------

void GameInfo::SetSavedLevel(const TiXmlElement* element)
{
    // Null empties the slot. The copy is finished before the old element is freed, so even the
    // slot's own element may be passed in.
    activePlayer->savedLevel = CopyOf(element);
}

void GameInfo::SetSavedQuest(const TiXmlElement* element)
{
    activePlayer->savedQuest = CopyOf(element);
}

void GameInfo::SetSavedRanchISpy(const TiXmlElement* element)
{
    activePlayer->savedRanchISpy = CopyOf(element);
}

TiXmlElement* GameInfo::GetSavedLevel()
{
    // The profile stays the owner. The pointer is null for an empty slot and ends with the next
    // SetSavedLevel or with the profile itself.
    return activePlayer->savedLevel.get();
}

TiXmlElement* GameInfo::GetSavedQuest()
{
    return activePlayer->savedQuest.get();
}

TiXmlElement* GameInfo::GetSavedRanchISpy()
{
    return activePlayer->savedRanchISpy.get();
}

std::string GameInfo::GetSavedLevelType()
{
    return Attribute(activePlayer->savedLevel.get(), "type");
}

std::string GameInfo::GetSavedQuestName()
{
    return Attribute(activePlayer->savedQuest.get(), "nameQuest");
}

std::string GameInfo::GetSavedRanchISpyName()
{
    return Attribute(activePlayer->savedRanchISpy.get(), "nameISpy");
}

// ---- flags and other ------------------------------------------------------------

float GameInfo::GetTotalTime()
{
    return activePlayer->totalTime;
}

void GameInfo::FillDeck(RandomDeck& deck, int low, int high, std::optional<int> avoid)
{
    if (high < low)
        high = low;
    deck.values.clear();
    // Counted in long long, because an int could not step past a high that is the largest int, and
    // the loop condition would never turn false.
    for (long long value = low; value <= high; ++value)
        deck.values.push_back(static_cast<int>(value));
    const long long n = static_cast<long long>(deck.values.size());
    for (long long swap = 0; swap < 2 * n; ++swap) {
        // Scales a draw to a position in the deck: with n = 10, a draw of 20000 gives 200000 /
        // 32768 = 6. This relies on draws from 0 to 32767; a larger one would index beyond the
        // end.
        const long long a = static_cast<long long>(RandomDraw()) * n / 32768;
        const long long b = static_cast<long long>(RandomDraw()) * n / 32768;
        std::swap(deck.values[static_cast<std::size_t>(a)], deck.values[static_cast<std::size_t>(b)]);
    }
    // Keeps the value dealt last from coming again as the first of the new deck. With a single
    // value there is nothing to swap, and it repeats.
    if (deck.values.size() >= 2 && avoid && deck.values[0] == *avoid)
        std::swap(deck.values[0], deck.values[1]);
    deck.position = 0;
}

int GameInfo::getRandom(const std::string& key, int low, int high)
{
    if (high < low)
        high = low;
    // Reckoned in long long, as the distance between two ints may not fit an int. The range is
    // refused before any deck is made, so the key's present deck stays untouched.
    if (static_cast<long long>(high) - low + 1 > kMaxDeckSize) {
        appLog.LogError("getRandom " + key + ": the range " + IntToString(low) + ".." + IntToString(high) +
                        " is too large, answering " + IntToString(low));
        return low;
    }
    // Values are dealt like cards: each key has a shuffled deck of its own, and while the range
    // stays the same every value comes once before the deck is shuffled again.
    auto it = randomDecks.find(key);
    if (it == randomDecks.end()) {
        it = randomDecks.emplace(key, RandomDeck()).first;
        FillDeck(it->second, low, high, std::nullopt);
    }
    RandomDeck& deck = it->second;
    const std::size_t lengthBefore = deck.values.size();
    if (static_cast<std::size_t>(deck.position) >= deck.values.size())
        FillDeck(deck, low, high, std::nullopt);
    int value = deck.values[static_cast<std::size_t>(deck.position)];
    // The deck may have been built for another range under the same key. A card outside the range
    // asked for now makes a new deck, and its first card is dealt.
    if (value < low || value > high) {
        FillDeck(deck, low, high, std::nullopt);
        value = deck.values[0];
    }
    ++deck.position;
    // The deck is refilled as soon as its last card is dealt, while value is still at hand as the
    // one to avoid.
    if (static_cast<std::size_t>(deck.position) >= lengthBefore)
        FillDeck(deck, low, high, value);
    return value;
}

int GameInfo::GetLevelsSincePlantBuy()
{
    // Bought at level 7 and now at level 10 gives 3; a profile without a purchase counts from 0.
    return getLocalInt("GardenLevelNumber", 0) - getLocalInt("PlantBuyLevelNumber", 0);
}

int GameInfo::GetGardenLevelIndex()
{
    // The number starts at 0 for a new player, so 0 and 1 both give index 0, and 2 gives 1.
    return std::max(0, getLocalInt("GardenLevelNumber", 0) - 1);
}

void GameInfo::ContinueSavedGame()
{
    SendToWidget("Garden", "Garden", "LoadGarden");
    SendToWidget("Shop", "Shop", "InitShop");
}

// ---- options --------------------------------------------------------------------

bool GameInfo::isHintsEnabled()
{
    return getLocalBool("HintsEnabled", false);
}

bool GameInfo::isCustomCursor()
{
    return getLocalBool("CustomCursor", false);
}

void GameInfo::setCustomCursor(bool on)
{
    // Stored in the profile and passed to the running application at once; without an application
    // setActivePlayer passes it on later.
    setLocalBool("CustomCursor", on);
    if (Core::application)
        Core::application->useCustomCursor = on;
}

// ---- ranches --------------------------------------------------------------------

const GameInfo::RanchRecord& GameInfo::ActiveRanchForReading()
{
    // Reading must not create a ranch, so an unknown active id is answered with one shared default
    // record. ActiveRanchForWriting adds a record in the same case.
    static const RanchRecord defaultRecord;
    auto it = activePlayer->ranches.find(activePlayer->activeRanchId);
    return it == activePlayer->ranches.end() ? defaultRecord : it->second;
}

GameInfo::RanchRecord& GameInfo::ActiveRanchForWriting()
{
    const std::string& id = activePlayer->activeRanchId;
    auto it = activePlayer->ranches.find(id);
    if (it == activePlayer->ranches.end()) {
        it = activePlayer->ranches.emplace(id, RanchRecord()).first;
        // The record needs the id besides the key, as Save writes the field.
        it->second.id = id;
    }
    return it->second;
}

GameInfo::PurchaseMap& GameInfo::ActivePurchases()
{
    RanchRecord& ranch = ActiveRanchForWriting();
    // A reference into the active ranch, so changes go straight into the profile. The edition
    // picks the list, and the other edition's list stays as it is.
    return premium ? ranch.premiumPurchases : ranch.purchases;
}

std::string& GameInfo::ActiveProgress()
{
    RanchRecord& ranch = ActiveRanchForWriting();
    return premium ? ranch.premiumProgress : ranch.progress;
}

void GameInfo::AddRanch(const std::string& id)
{
    // An id that already exists is used again: its progress and purchases stay, and only its name
    // is set back to the default.
    RanchRecord& ranch = activePlayer->ranches[id];
    ranch.id = id;
    ranch.ranchName = TextOf("Joe's Farm");
}

void GameInfo::SetActiveRanch(const std::string& id)
{
    setLocalString("ActiveRanch", id);
    activePlayer->SetActiveRanch(id);
}

std::string GameInfo::GetActiveRanchId()
{
    return activePlayer->activeRanchId;
}

GameInfo::RanchRecord& GameInfo::GetActiveRanch()
{
    return ActiveRanchForWriting();
}

// Answers a copy, so changes to it do not reach the profile; GetActiveRanch is the way to change
// the active record. Asking for an unknown id adds an empty ranch under it, which then counts in
// GetNumberOfRanches.
GameInfo::RanchRecord GameInfo::GetRanch(const std::string& id)
{
    auto it = activePlayer->ranches.find(id);
    if (it == activePlayer->ranches.end()) {
        it = activePlayer->ranches.emplace(id, RanchRecord()).first;
        it->second.id = id;
    }
    return it->second;
}

void GameInfo::SetRanchName(const std::string& id, const std::string& name)
{
    auto it = activePlayer->ranches.find(id);
    if (it == activePlayer->ranches.end()) {
        it = activePlayer->ranches.emplace(id, RanchRecord()).first;
        it->second.id = id;
    }
    it->second.ranchName = name;
}

int GameInfo::GetNumberOfRanches()
{
    return static_cast<int>(activePlayer->ranches.size());
}

std::string GameInfo::GetNumberOfRanchesText()
{
    return IntToString(GetNumberOfRanches());
}

std::optional<std::string> GameInfo::GetRanchIdByIndex(int index)
{
    // A bad index has an answer of its own, since an empty text could be a real id:
    // ActiveRanchForWriting stores a record under "" while no ranch is active.
    if (index < 0 || index >= GetNumberOfRanches())
        return std::nullopt;
    return std::next(activePlayer->ranches.begin(), index)->first;
}

std::string GameInfo::GetDogName()
{
    return ActiveRanchForReading().dogName;
}

void GameInfo::SetDogName(const std::string& name)
{
    ActiveRanchForWriting().dogName = name;
}

std::string GameInfo::GetGardenProgress()
{
    const RanchRecord& ranch = ActiveRanchForReading();
    return premium ? ranch.premiumProgress : ranch.progress;
}

void GameInfo::SetGardenProgress(const std::string& text)
{
    // Checked before ActiveProgress is written, so digits above their limits are lowered before
    // they reach the profile.
    const std::string checked = CheckProgress(text, premium);
    ActiveProgress() = checked;
}

bool GameInfo::IsRanchReady()
{
    // Ready means that no digit is 0 any more; GetNumberOfPurchase then counts the whole text.
    return GetGardenProgress().find('0') == std::string::npos;
}

int GameInfo::GetNumberOfPurchase()
{
    const std::string progress = GetGardenProgress();
    // Counts the digits in front of the first 0, not all that are set: "32010" gives 2, although a
    // 1 follows later.
    const std::size_t zero = progress.find('0');
    return static_cast<int>(zero == std::string::npos ? progress.size() : zero);
}

int GameInfo::getGardenIter()
{
    // Four purchases make a stage: 0 to 3 give 1, 4 to 7 give 2, and 16 or more give 5.
    const int n = GetNumberOfPurchase();
    if (n < 4)
        return 1;
    if (n < 8)
        return 2;
    if (n < 12)
        return 3;
    if (n < 16)
        return 4;
    return 5;
}

int GameInfo::GetGardenStageValue()
{
    // Stages count from 1 and the list from 0. The list may be shorter than five or empty, as long
    // as LoadGardenState has not filled it; the default value then applies.
    const std::size_t stage = static_cast<std::size_t>(getGardenIter() - 1);
    return stage < stageValues.size() ? stageValues[stage] : kDefaultStageValue;
}

int GameInfo::GetNumberOfFinishedRanches()
{
    int finished = 0;
    for (const auto& item : activePlayer->ranches) {
        // The same test as IsRanchReady, made on each ranch of the player with the progress of the
        // edition that runs.
        const std::string& progress = premium ? item.second.premiumProgress : item.second.progress;
        if (progress.find('0') == std::string::npos)
            ++finished;
    }
    return finished;
}

GameInfo::PurchaseList GameInfo::GetPurchase(const std::string& objectName)
{
    const RanchRecord& ranch = ActiveRanchForReading();
    const PurchaseMap& purchases = premium ? ranch.premiumPurchases : ranch.purchases;
    auto it = purchases.find(objectName);
    if (it != purchases.end())
        return it->second;
    // An object without a stored list answers its untouched states, numbered from 0, without
    // storing them: "Beds" gives progress 0 with num 0 and num 1. The counts are fixed here by
    // name, and any other name has one state.
    int count = 1;
    if (objectName == "Hive" || objectName == "Bridge")
        count = 3;
    else if (objectName == "Lantern")
        count = 8;
    else if (objectName == "Beds")
        count = 2;
    PurchaseList list;
    for (int num = 0; num < count; ++num)
        list.push_back(PurchaseState{0, num});
    return list;
}

void GameInfo::SetPurchase(const std::string& objectName, const PurchaseList& list)
{
    // A refused hive list changes nothing: a list stored earlier stays.
    if (HiveRefused(objectName, list))
        return;
    ActivePurchases()[objectName] = list;
}

void GameInfo::ClearPurchases()
{
    ActivePurchases().clear();
}

std::string GameInfo::CheckProgress(const std::string& text, bool premiumCheck)
{
    // This global switches the whole check on. Without it the text passes unchanged, in the
    // standard edition too, although that one compares with '3' and not with the global's text.
    if (!hasGlobal("progress_for_check"))
        return text;
    const std::string check = getGlobalText("progress_for_check", "");
    std::string repaired = text;
    for (std::size_t i = 0; i < repaired.size(); ++i) {
        const unsigned char digit = static_cast<unsigned char>(repaired[i]);
        char limit;
        if (premiumCheck) {
            // Digits beyond the end of the check text have no limit and are left as they are.
            if (i >= check.size())
                break;
            limit = check[i];
        } else {
            limit = '3';
        }
        // With the check text "12" a premium progress of "1402" becomes "1202": the 4 is lowered
        // to its limit 2, and the last two digits have none. Characters are compared by code, and
        // each one lowered is reported and counted in "NumOfAssert".
        if (digit > static_cast<unsigned char>(limit)) {
            repaired[i] = limit;
            ReportAssertion("Assertion failed", "Check progress warning. Pepairing number " + IntToString(int(i)),
                            __FILE__, __LINE__);
        }
    }
    return repaired;
}

// ---- the profile file -----------------------------------------------------------

std::string GameInfo::ProfilePath()
{
    return userFolder + "GameInfo.xml";
}

ProfileFileState InspectProfileFile(const std::string& path, int& version, std::string& problem)
{
    TiXmlDocument doc;
    // Only reads: neither gameInfo nor the file is changed. The version is set for a usable file
    // alone, and problem is filled in for a damaged one alone.
    switch (ReadProfile(path, doc, problem)) {
    case ProfileState::Missing:
        return ProfileFileState::Missing;
    case ProfileState::Damaged:
        return ProfileFileState::Damaged;
    case ProfileState::Usable:
        break;
    }
    version = 0;
    ReadIntAttribute(doc.RootElement()->FirstChildElement("GameInfo"), "version", version);
    return ProfileFileState::Usable;
}

bool SetDamagedProfileAside(const std::string& path, std::string& kept, std::string& error)
{
    return Platform::MoveToFreeName(path, path + ".damaged", kept, error);
}

PlayerNotice DamagedProfileNotice(const std::string& path, const std::string& problem, const std::string& kept,
                                  const std::string& error, ProfileRestart restart)
{
    PlayerNotice notice;
    notice.caption = "Saved game damaged";
    notice.text = "The saved game of your players could not be read: the file\n" + path + "\nis " + problem + ".\n\n";
    // An empty kept stands for a failed move, and error then holds the reason.
    if (!kept.empty())
        notice.text += "It is kept as\n" + kept + "\n\n";
    else
        notice.text += "It could not be set aside (" + error + ") and stays where it is.\n\n";
    switch (restart) {
    case ProfileRestart::FromBackup:
        notice.text += "The game goes on from the last good copy it saved.";
        break;
    case ProfileRestart::FromStart:
        notice.text += "The game starts again from the beginning.";
        break;
    case ProfileRestart::AsItWas:
        notice.text += "The game starts without the players it held.";
        break;
    }
    return notice;
}

void GameInfo::Load()
{
    const std::string path = ProfilePath();
    TiXmlDocument doc;
    std::string problem;
    // A missing or a usable file ends the function inside this switch, so everything after it
    // deals with a damaged one. If the backup is no help either, the data in memory stays
    // untouched.
    switch (ReadProfile(path, doc, problem)) {
    case ProfileState::Missing:
        appLog.LogError("GameInfo.xml: no player file at " + path);
        return;
    case ProfileState::Usable:
        Read(doc);
        return;
    case ProfileState::Damaged:
        break;
    }
    std::string kept, error;
    // Moved away before anything else, because the next Save puts a new file at this path. If the
    // move fails, that is logged and the backup is still tried.
    if (SetDamagedProfileAside(path, kept, error))
        LogProfile(path + " is " + problem + "; set aside as " + kept);
    else
        LogProfile(path + " is " + problem + "; " + error);
    const std::string backup = path + ".bak";
    TiXmlDocument backupDoc;
    std::string backupProblem;
    switch (ReadProfile(backup, backupDoc, backupProblem)) {
    case ProfileState::Usable:
        LogProfile("reading the backup " + backup);
        Read(backupDoc);
        break;
    case ProfileState::Missing:
        LogProfile("no backup at " + backup + "; the player data stays as it was");
        break;
    case ProfileState::Damaged:
        LogProfile("the backup " + backup + " is " + backupProblem + "; the player data stays as it was");
        break;
    }
}

void GameInfo::Read(const TiXmlDocument& doc)
{
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* info = root->FirstChildElement("GameInfo");
    // The globals must come before the players: reading a ranch calls CheckProgress, which looks
    // up the global "progress_for_check".
    ReadGlobals(info);
    if (!ReadIntAttribute(info, "version", version))
        LogProfile("GameInfo without version");
    // The old profiles go only here, after ReadProfile has found the file usable, so a load that
    // fails keeps them.
    players.clear();
    const TiXmlElement* list = root->FirstChildElement("Players");
    if (!list)
        LogProfile("no Players element");
    ForEachNamed(list, "Player", [&](const TiXmlElement* player) { ReadPlayer(player); });
    if (!players.empty()) {
        const TiXmlElement* active = root->FirstChildElement("ActivePlayer");
        const char* name = active ? active->Attribute("name") : nullptr;
        if (!name)
            LogProfile("no ActivePlayer name");
        activeName = name ? name : "";
        auto it = players.find(activeName);
        // Sets the profile directly and not through setActivePlayer, so loading writes no local
        // values and refreshes neither texts nor cursor. An active name without a profile gets a
        // spare one.
        SetActiveProfile(it == players.end() ? nullptr : it->second);
    } else {
        activeName.clear();
        SetActiveProfile(nullptr);
    }
    // Set after the globals are read, so a true that was stored in the file does not last.
    setGlobalBool("NeedDrawDebag", false);
}

void GameInfo::ReadPlayer(const TiXmlElement* element)
{
    const char* nameText = element->Attribute("name");
    if (!nameText) {
        LogProfile("Player without name skipped");
        return;
    }
    const std::string name = nameText;
    const std::string where = "Player " + name;
    auto player = std::make_shared<PlayerInfo>();
    player->values.Load(element);
    if (const char* total = element->Attribute("TotalTime")) {
        if (!Core::ScanFloat(total, player->totalTime)) {
            LogProfile(where + ": TotalTime \"" + total + "\" is not a number, read as 0");
            player->totalTime = 0.0f;
        }
    }
    player->scriptValues.Load(element->FirstChildElement("Lua_Info"));
    ReadNames(element, "ShowedHints", "Hint", player->shownHints, name);
    ReadNames(element, "HistoryInfo", "History", player->seenStory, name);
    player->savedLevel = CopyOf(element->FirstChildElement("SavedLevel"));
    player->savedQuest = CopyOf(element->FirstChildElement("SavedQuest"));
    player->savedRanchISpy = CopyOf(element->FirstChildElement("SavedRanchISpy"));
    ForEachNamed(element->FirstChildElement("Ranches"), "OneRanch", [&](const TiXmlElement* ranch) {
        const char* id = ranch->Attribute("ranchId");
        if (!id) {
            LogProfile(where + ": OneRanch without ranchId skipped");
            return;
        }
        // The first ranch with an id is kept, whereas a second Player of the same name replaces
        // the first.
        if (player->ranches.count(id)) {
            LogProfile(where + ": second OneRanch " + id + " skipped");
            return;
        }
        RanchRecord record;
        // The record is handed this object because it needs CheckProgress and the globals behind
        // it.
        record.Load(ranch, *this);
        player->ranches.emplace(id, std::move(record));
    });
    player->LoadStatInfo(name);
    if (players.count(name))
        LogProfile("a second Player " + name + " replaces the first");
    players[name] = player;
    // Brings the stored value into the field used for lookups. A player without the value gets an
    // empty id, and the ranch getters then answer defaults.
    player->SetActiveRanch(player->values.getString("ActiveRanch", ""));
    // The player is already in the map here; the bonus levels still arrive there because the map
    // shares the same object.
    ForEachNamed(element->FirstChildElement("Bonuses"), "level", [&](const TiXmlElement* levelElement) {
        BonusLevel level;
        const std::string levelWhere = where + ": bonus level";
        if (!RequiredInt(levelElement, "number", level.number, levelWhere) ||
            !RequiredInt(levelElement, "star", level.star, levelWhere))
            return;
        // Only number and star are required; without "show" the level keeps its default. If a
        // number comes twice, the later entry stays.
        if (levelElement->Attribute("show"))
            RequiredInt(levelElement, "show", level.show, levelWhere);
        player->bonusLevels[level.number] = level;
    });
}

void GameInfo::BuildDocument(TiXmlDocument& doc)
{
    TiXmlElement* root = AddChild(&doc, "root");

    TiXmlElement* info = AddChild(root, "GameInfo");
    info->SetAttribute("version", version);
    // The names count from 1 while the list counts from 0, so the first value is "LoadGarden_1";
    // LoadGardenState turns this back.
    for (std::size_t i = 0; i < stageValues.size(); ++i)
        info->SetAttribute("LoadGarden_" + std::to_string(i + 1), IntToString(stageValues[i]));
    WriteGlobals(info);

    TiXmlElement* list = AddChild(root, "Players");
    std::string activeToWrite;
    for (const auto& item : players) {
        // The entry "~NewPlayer" is never written. While it is the active one, building the
        // document also changes the game's state: the first other player becomes active, or none
        // if there is no other.
        if (item.first == kNewPlayer) {
            if (activeName != kNewPlayer)
                continue;
            if (players.size() == 1) {
                activeName.clear();
                activeToWrite.clear();
            } else {
                auto other = players.begin();
                // "~NewPlayer" may itself stand first. There are at least two entries on this
                // branch, so the next one exists.
                if (other->first == kNewPlayer)
                    ++other;
                activeName = other->first;
                activeToWrite = activeName;
            }
            auto it = players.find(activeName);
            SetActiveProfile(it == players.end() ? nullptr : it->second);
            continue;
        }
        const PlayerInfo& player = *item.second;
        TiXmlElement* element = AddChild(list, "Player");
        element->SetAttribute("name", item.first);
        element->SetAttribute("TotalTime", ToString(player.totalTime));
        player.values.Save(element);
        player.scriptValues.Save(AddChild(element, "Lua_Info"));
        WriteNames(element, "ShowedHints", "Hint", player.shownHints);
        WriteNames(element, "HistoryInfo", "History", player.seenStory);
        WriteSaved(element, "SavedLevel", player.savedLevel);
        WriteSaved(element, "SavedQuest", player.savedQuest);
        WriteSaved(element, "SavedRanchISpy", player.savedRanchISpy);
        TiXmlElement* bonuses = AddChild(element, "Bonuses");
        for (const auto& level : player.bonusLevels) {
            TiXmlElement* levelElement = AddChild(bonuses, "level");
            levelElement->SetAttribute("number", level.second.number);
            levelElement->SetAttribute("star", level.second.star);
            levelElement->SetAttribute("show", level.second.show);
        }
        TiXmlElement* ranches = AddChild(element, "Ranches");
        for (const auto& ranch : player.ranches)
            ranch.second.Save(AddChild(ranches, "OneRanch"), premium);
        // Writing the statistics files is a side effect of building the document, for each player
        // written.
        if (getGlobalBool("IsSaveStat", false))
            player.WriteStatFiles();
        // Set only when a player is written, so a file without players gets an empty active name
        // and does not point at someone who is not in it.
        activeToWrite = activeName;
    }

    AddChild(root, "ActivePlayer")->SetAttribute("name", activeToWrite);
}

void GameInfo::StoreGardenState()
{
    if (screenSaver)
        return;
    SaveGardenState();
}

bool GameInfo::Save()
{
    // Nothing is to be stored in this mode, so the answer is success; false is kept for a failed
    // write.
    if (screenSaver)
        return true;
    // Must run before the document is built, or the file would hold the ranch as the scene stored
    // it the time before.
    SaveGardenState();
    setGlobalBool("OldLevelSystem", false);
    // Reset in the live profile and not just in the file, so the count of failed checks starts
    // again with each save.
    setLocalInt("NumOfAssert", 0);
    setGlobalBool("NeedDrawActiveSound", false);

    TiXmlDocument doc;
    BuildDocument(doc);
    TiXmlPrinter printer;
    doc.Accept(&printer);

    const std::string path = ProfilePath();
    // The new text is first written whole under a name of its own. The old file is not touched
    // until ReplaceFile, so a full disk or a crash while writing leaves it as it was.
    const std::string temporary = path + ".tmp";
    std::string error;
    if (!Platform::WriteFileSynced(temporary, printer.Str(), error)) {
        LogProfile("not saved, the old file stays: " + error);
        TellSaveProblem(error);
        return false;
    }
    // The file about to be replaced becomes the backup, unless it is damaged
    // (a damaged file must never replace a good backup).
    TiXmlDocument old;
    std::string problem;
    // Without a usable old file the present backup stays. A copy that fails is only logged, and
    // the save goes on without it.
    if (ReadProfile(path, old, problem) == ProfileState::Usable &&
        !Platform::KeepCopy(path, path + ".bak", error))
        LogProfile("no backup made: " + error);
    if (!Platform::ReplaceFile(temporary, path, error)) {
        LogProfile("not saved, the old file stays: " + error);
        // The temporary file is of no more use once the swap has failed, and the next save writes
        // it anew.
        std::remove(temporary.c_str());
        TellSaveProblem(error);
        return false;
    }
    appLog.WriteBlack("GameInfo.xml: saved");
    return true;
}

void GameInfo::TellSaveProblem(const std::string& reason)
{
    // Save may fail again and again, so the player is told once and later failures go to the log
    // alone.
    if (saveProblemTold)
        return;
    saveProblemTold = true;
    ShowPlayerNotice(SaveProblemNotice(userFolder, reason));
}

PlayerNotice SaveProblemNotice(const std::string& folder, const std::string& reason)
{
    PlayerNotice notice;
    notice.caption = "Your progress is not saved";
    notice.text = "The game cannot save your progress in the folder\n" + folder + "\n(" + reason +
                  ").\n\nThe game goes on and tries again at every step: what you play is kept once a save "
                  "succeeds. Free some space on the disk, or make the folder writable.";
    return notice;
}

void ShowPlayerNotice(const PlayerNotice& notice)
{
    if (GetErrorBoxHook()) {
        ShowError(notice.caption, notice.text);
        return;
    }
    // Before the game's window is up: a box of its own.
    appLog.WriteError(notice.caption, notice.text);
    Platform::ShowStandaloneErrorBox(notice.caption, notice.text);
}

void GameInfo::LoadGardenState()
{
    TiXmlDocument doc;
    std::string problem;
    // Reads the file anew for the stage values alone and leaves players and globals as they are.
    // If the file is not usable, the present values stay.
    if (ReadProfile(ProfilePath(), doc, problem) != ProfileState::Usable) {
        // ReadProfile leaves problem empty for a missing file, so a reason is added only for a
        // damaged one.
        LogProfile("stage values not read" + (problem.empty() ? std::string() : ": the file is " + problem));
        return;
    }
    const TiXmlElement* info = doc.RootElement()->FirstChildElement("GameInfo");
    // All five places are filled with the default first, both to give each index below a place and
    // to leave 120 where the file has no such attribute.
    stageValues.assign(kStageCount, kDefaultStageValue);
    for (int n = 1; n <= kStageCount; ++n)
        ReadIntAttribute(info, ("LoadGarden_" + std::to_string(n)).c_str(), stageValues[static_cast<std::size_t>(n - 1)]);
}
