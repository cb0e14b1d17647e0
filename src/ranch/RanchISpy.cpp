#include "ranch/RanchISpy.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "hub/RanchISpyPanel.h"
#include "ispy/DrawnPoint.h"
#include "ranch/Garden.h"
#include "ranch/RanchISpyBee.h"
#include "ranch/RanchISpyBug.h"
#include "ranch/RanchISpyItem.h"

#include "app/Input.h"
#include "base/BoundedXml.h"
#include "core/DiskIndex.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/GuiServices.h"
#include "platform/DurableFile.h"
#include "platform/InputFeed.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

std::vector<RanchISpyItem*>* RanchISpyItemList = nullptr;
const TText* RanchISpyCountText = nullptr;
bool RanchISpyEditMode = false;
Spline RanchISpyScaleCurve;
CreaturePoints* RanchISpyBeePoints = nullptr;
Vector3 RanchISpyFindTarget;
bool RanchISpyDialogPending = false;
RanchISpyPanel* CurrentRanchISpyPanel = nullptr;

float RanchISpyScaleAt(float u)
{
    return RanchISpyScaleCurve.keyCount() == 0 ? 1.0f : RanchISpyScaleCurve.getGlobalFrame(u);
}

namespace {

std::string Attribute(const GardenXmlNode* element, const char* name) { return GardenAttribute(element, name); }

const TText* TextOf(const std::string& id) { return GUI::services().GetText(id); }

bool DevMode() { return gameInfo.getGlobalBool("DevMode", false); }

// The feed's test action "find" asked for the search of the ranch being
// played to be finished: one hidden item is found a frame, as clicks would
// find them, until none is left.
bool testFindAll = false;

// The file read and parsed; false when it cannot be read or parsed (then
// nothing is reported: the search simply has no levels).
bool ReadSettings(std::vector<char>& text, rapidxml::xml_document<char>& document)
{
    bool found = false;
    if (!ReadBoundedGameXmlText(RanchISpyGame::kSettingsFile, text, RanchISpyGame::kMaxFileSize,
                                RanchISpyGame::kMaxFileDepth, found))
        return false;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("RanchISpy", std::string(RanchISpyGame::kSettingsFile) +
                                           ": Error while parsing XML-file: " + e.what());
        return false;
    }
    return document.first_node() != nullptr;
}

RanchISpyItem* MakeItem(const GardenXmlNode* element)
{
    const std::string type = Attribute(element, "type");
    const std::string name = Attribute(element, "name");
    if (type == "Bee")
        return new RanchISpyBee(element, name);
    if (type == "Bug")
        return new RanchISpyBug(element, name);
    if (type == "CheckRect")
        return new RanchISpyCheckRect(element, name);
    return new RanchISpyItem(element, name);
}

// The indices a saved game of this level lists; empty when none is saved
// for it.
std::set<int> SavedIndices(const std::string& level)
{
    std::set<int> ids;
    const TiXmlElement* saved = gameInfo.GetSavedRanchISpy();
    if (!saved || level.empty() || gameInfo.GetSavedRanchISpyName() != level)
        return ids;
    for (const TiXmlElement* item = saved->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
        int id = -1;
        const char* text = item->Attribute("id");
        if (text && Core::ScanInt(text, id) && id >= 0)
            ids.insert(id);
    }
    return ids;
}

} // namespace

RanchISpyGame::RanchISpyGame()
{
    // Only a feed can ask for it (a test run), never a key or a click.
    Platform::RegisterFeedTestAction("find", [] {
        if (!RanchISpyItemList || RanchISpyItemList->empty()) {
            appLog.WriteError("RanchISpy", "\"find\": no search of the ranch is being played");
            return;
        }
        testFindAll = true;
    });
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ReadSettings(text, document))
        return;
    RanchISpyScaleCurve.Clear();
    const GardenXmlNode* curve = document.first_node()->first_node("spline_size");
    for (const GardenXmlNode* key = curve ? curve->first_node("key") : nullptr; key; key = key->next_sibling("key"))
        RanchISpyScaleCurve.addKey(GardenFloatAttribute(key, "value", 0.0f));
    RanchISpyScaleCurve.CalculateGradient(false);
}

RanchISpyGame::~RanchISpyGame()
{
    WithdrawTake();
    if (!items.empty())
        SaveProgress();
    DeleteItems();
    // The hub's panel outlives the ranch: it must not reach these any more.
    if (RanchISpyItemList == &items)
        RanchISpyItemList = nullptr;
    RanchISpyCountText = nullptr;
    if (givenBeePoints && RanchISpyBeePoints == givenBeePoints)
        RanchISpyBeePoints = nullptr;
}

void RanchISpyGame::DeleteItems()
{
    take = TakeRequest();
    leftOut = nullptr;
    for (RanchISpyItem* item : items)
        delete item;
    items.clear();
}

void RanchISpyGame::OfferTake()
{
    take = TakeRequest();
    OfferTakeAction(this, [this] {
        if (RanchISpyItemList != &items || items.empty()) {
            LogTakeError("take: no search of the ranch is being played");
            return;
        }
        if (RanchISpyDialogPending) {
            LogTakeError("take: the search of the ranch waits for its dialogue");
            return;
        }
        take.pending = true;
    });
}

void RanchISpyGame::WithdrawTake()
{
    take = TakeRequest();
    WithdrawTakeAction(this);
}

namespace {
// How often a take looks for an item it cannot see, ten frames apart.
const int kTakeLooks = 12;
} // namespace

void RanchISpyGame::RunTake()
{
    if (take.wait > 0) {
        --take.wait;
        return;
    }
    if (take.clicked) {
        // The press and the release are over: the item must be found.
        const bool still = std::any_of(items.begin(), items.end(), [this](const RanchISpyItem* item) {
            return item == take.clicked && item->IsHidden();
        });
        if (still)
            LogTakeError("the click at (" + std::to_string(take.at.x) + ", " + std::to_string(take.at.y) +
                         ") did not take " + take.name);
        take.clicked = nullptr;
    }
    if (!take.pending || RanchISpyDialogPending || RanchISpyEditMode)
        return;
    take.pending = false;
    auto next = std::find_if(items.begin(), items.end(), [](const RanchISpyItem* item) { return item->IsHidden(); });
    if (next == items.end()) {
        LogTakeError("take: the search " + levelName + " has nothing hidden left");
        return;
    }
    RanchISpyItem* item = *next;
    const DrawnArea area = FindDrawnArea([this, item](bool out) { leftOut = out ? item : nullptr; });
    if (!area.drawn) {
        LogTakeError("take: the screen could not be drawn to find " + item->name);
        return;
    }
    if (area.pixels == 0) {
        // Someone walking by may hide it for a moment, as from a player:
        // it is looked for again for two seconds.
        if (++take.looks < kTakeLooks) {
            take.pending = true;
            take.wait = 10;
            return;
        }
        take.looks = 0;
        LogTakeError(item->name + " has no visible point");
        return;
    }
    take.looks = 0;
    if (Platform::FeedOnRealTime()) {
        // The display's pointer clicks it: what it takes is the test's to see.
        LogTake(item->name, area.deepest);
        return;
    }
    take.clicked = item;
    take.name = item->name;
    take.at = area.deepest;
    take.wait = 8;
    LogTake(item->name, area.deepest);
    Platform::FeedClickAt(area.deepest.x, area.deepest.y);
}

GardenObject* RanchISpyGame::Item(int i) const { return items[i]; }

void RanchISpyGame::CollectItems(std::vector<GardenObject*>& list) const
{
    for (RanchISpyItem* item : items)
        if (item != leftOut)
            list.push_back(item);
}

void RanchISpyGame::SetCountText()
{
    const int left = static_cast<int>(items.size());
    RanchISpyCountText = left > 0 && left <= static_cast<int>(nameTexts.size()) ? nameTexts[left - 1].text : nullptr;
}

void RanchISpyGame::LoadLevel(const std::string& name, CreaturePoints* beePoints)
{
    if (beePoints)
        RanchISpyBeePoints = givenBeePoints = beePoints;
    DeleteItems();
    nameTexts.clear();
    selectedItem = -1;
    testFindAll = false;   // a new search is played by the player

    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ReadSettings(text, document))
        return;
    const GardenXmlNode* root = document.first_node();
    const GardenXmlNode* level = nullptr;
    if (!name.empty()) {
        levelName = name;
        for (const GardenXmlNode* l = root->first_node("level"); l && !level; l = l->next_sibling("level"))
            if (Attribute(l, "name") == name)
                level = l;
        if (!level) {
            ReportAssertion("Assertion failed", "No find level: " + name + " !", ".\\src\\RanchISpy", 735);
            return;
        }
    } else {
        for (const GardenXmlNode* l = root->first_node("level"); l; l = l->next_sibling("level"))
            if (Attribute(l, "name") == levelName) {
                level = l->next_sibling("level");
                break;
            }
        if (!level)
            level = root->first_node("level");
        if (!level)
            return;
        levelName = Attribute(level, "name");
        if (!HasGardenAttribute(level, "name"))
            ReportAssertion("Assertion failed", "A level has no name", "RanchISpy", __LINE__);
    }

    // A saved game of this level makes only the items it lists; the word
    // forms stay one per item element.
    const std::set<int> saved = SavedIndices(levelName);
    int savedFound = 0;
    if (!saved.empty()) {
        int counter = 0;
        for (const GardenXmlNode* e = level->first_node("item"); e; e = e->next_sibling("item"), ++counter)
            savedFound += saved.count(counter) ? 1 : 0;
    }
    int counter = 0;
    for (const GardenXmlNode* e = level->first_node("item"); e; e = e->next_sibling("item"), ++counter) {
        if (savedFound == 0 || saved.count(counter)) {
            RanchISpyItem* item = MakeItem(e);
            item->index = counter;
            items.push_back(item);
        }
        ItemNameText record;
        record.nameTextId = Attribute(e, "name_text");
        record.text = TextOf(record.nameTextId);
        nameTexts.push_back(record);
    }

    // A level without one of its parts still runs, with "" or (0, 0).
    for (const char* needed : {"garden_progress", "sound_find"})
        if (!HasGardenAttribute(level, needed))
            ReportAssertion("Assertion failed", "Level " + levelName + " has no " + needed, "RanchISpy", __LINE__);
    for (const char* needed : {"text_pos_0", "text_pos_1"})
        if (!level->first_node(needed))
            ReportAssertion("Assertion failed", "Level " + levelName + " has no " + needed, "RanchISpy", __LINE__);
    gardenProgress = Attribute(level, "garden_progress");
    premiumProgress = HasGardenAttribute(level, "premium_progress") ? Attribute(level, "premium_progress")
                                                                     : gardenProgress;
    findSound = Attribute(level, "sound_find");
    RanchISpyItemList = &items;
    OfferTake();

    Message init("Init", levelName);
    const GardenXmlNode* pos0 = level->first_node("text_pos_0");
    const GardenXmlNode* pos1 = level->first_node("text_pos_1");
    init.getVariables().setPoint("text_pos_0", pos0 ? IPoint(pos0) : IPoint(0, 0));
    init.getVariables().setPoint("text_pos_1", pos1 ? IPoint(pos1) : IPoint(0, 0));
    init.getVariables().setInt("count_item", static_cast<int>(items.size()));
    if (CurrentRanchISpyPanel)
        CurrentRanchISpyPanel->AcceptMessage(init);
    SetCountText();
    RanchISpyEditMode = false;
}

void RanchISpyGame::Update(float dt)
{
    RunTake();
    if (testFindAll && RanchISpyItemList == &items && !RanchISpyDialogPending && !RanchISpyEditMode) {
        for (RanchISpyItem* item : items)
            if (item->IsHidden()) {
                item->AcceptMessage(Message("Find"));
                break;
            }
    }
    for (std::size_t i = 0; i < items.size();) {
        if (!items[i]->UpdateSearch(dt)) {
            ++i;
            continue;
        }
        delete items[i];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        if (!items.empty()) {
            SetCountText();
        } else {
            RanchISpyItemList = nullptr;
            testFindAll = false;
            WithdrawTake();
            if (CurrentRanchISpyPanel)
                CurrentRanchISpyPanel->AcceptMessage(Message("OnEmptyItems"));
            RanchISpyCountText = nullptr;
        }
    }
}

void RanchISpyGame::DrawEditMarks()
{
    if (RanchISpyEditMode && selectedItem >= 0 && selectedItem < ItemCount())
        items[selectedItem]->DrawEditMarks();
}

bool RanchISpyGame::MouseDown(const IPoint& point)
{
    if (RanchISpyEditMode) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i]->MouseDown(point))
                continue;
            if (Core::InputState::IsKeyDown(17)) {
                RanchISpyItem* clone = items[i]->Clone();
                items.push_back(clone);
                if (!nameTexts.empty())
                    nameTexts.push_back(nameTexts.back());
            }
            selectedItem = static_cast<int>(i);
            AcceptMessage(Message("ActivateItemEdit"));
            return true;
        }
        return false;
    }
    if (RanchISpyDialogPending || Core::InputState::IsRightButtonDown())
        return false;
    for (RanchISpyItem* item : items) {
        if (!item->MouseDown(point))
            continue;
        const int id = gameSounds().PlaySample(findSound, false);
        gameSounds().SetSampleVolume(id, 0.3f);
        return true;
    }
    return false;
}

void RanchISpyGame::MouseUp(const IPoint& point)
{
    for (RanchISpyItem* item : items)
        item->MouseUp(point);
}

void RanchISpyGame::MouseMove(const IPoint& point)
{
    for (RanchISpyItem* item : items)
        item->MouseMove(point);
}

void RanchISpyGame::MouseWheel(int steps)
{
    for (RanchISpyItem* item : items)
        item->MouseWheel(steps);
}

Message RanchISpyGame::QueryState(const Message& query) { return GetHintPosition(query); }

Message RanchISpyGame::GetHintPosition(const Message& query)
{
    if (!query.is("GetHintPosition"))
        return Message();
    std::vector<RanchISpyItem*> hidden;
    for (RanchISpyItem* item : items)
        if (item->IsHidden())
            hidden.push_back(item);
    if (hidden.empty())
        return Message();
    RanchISpyItem* chosen = hidden[RandomUInt(0u, static_cast<unsigned>(hidden.size()))];
    Message answer("NotEmpty");
    answer.getVariables().setFPoint("point", chosen->GetCenter());
    return answer;
}

void RanchISpyGame::SaveProgress()
{
    TiXmlElement saved("SavedRanchISpy");
    saved.SetAttribute("nameISpy", levelName.c_str());
    bool any = false;
    for (RanchISpyItem* item : items) {
        if (!item->IsHidden())
            continue;
        TiXmlElement child("item");
        child.SetAttribute("id", std::to_string(item->index).c_str());
        saved.InsertEndChild(child);
        any = true;
    }
    gameInfo.SetSavedRanchISpy(any ? &saved : nullptr);
}

void RanchISpyGame::AcceptMessage(const Message& message)
{
    if (message.is("SaveProgress")) {
        SaveProgress();
        return;
    }
    if (message.is("Clear") || message.is("FinishRanchISpy")) {
        DeleteItems();
        WithdrawTake();
        return;
    }
    if (message.is("RestartRanchISpy")) {
        LoadLevel(levelName, nullptr);
        return;
    }
    if (message.is("ActivateItemEdit")) {
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i]->AcceptMessage(Message(static_cast<int>(i) == selectedItem ? "ActivateEdit" : "DesActivateEdit"));
        return;
    }
    if (message.is("KeyPress") && DevMode()) {
        int key = 0;
        if (Core::ScanInt(message.getData().c_str(), key)) {
            if (key == 43) {
                std::vector<RanchISpyItem*> hidden;
                for (RanchISpyItem* item : items)
                    if (item->IsHidden())
                        hidden.push_back(item);
                if (hidden.empty())
                    return;
                hidden[RandomUInt(0u, static_cast<unsigned>(hidden.size()))]->AcceptMessage(Message("Find"));
            } else {
                OnKey(key);
            }
        }
    }
    // The items may have changed above: the list is walked by position.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->AcceptMessage(message);
}

void RanchISpyGame::OnKey(int key)
{
    const int count = ItemCount();
    switch (key) {
    case 115:
        SaveProgress();
        break;
    case 121:
        if (CurrentRanchISpyPanel)
            CurrentRanchISpyPanel->LoadSettings();
        LoadLevel(levelName, nullptr);
        RanchISpyEditMode = false;
        break;
    case -120:
        WriteLevelBack();
        break;
    case -116:
        RanchISpyEditMode = !RanchISpyEditMode;
        selectedItem = RanchISpyEditMode && count > 0 ? 0 : -1;
        AcceptMessage(Message("ActivateItemEdit"));
        break;
    case -46:
        if (count >= 2 && selectedItem >= 0 && selectedItem < count) {
            items[selectedItem]->AcceptMessage(Message("SetDelete"));
            AcceptMessage(Message("KeyPress", "-34"));
        }
        break;
    case -34:
        if (count == 0)
            break;
        selectedItem = selectedItem + 1 >= count || selectedItem < -1 ? 0 : selectedItem + 1;
        AcceptMessage(Message("ActivateItemEdit"));
        break;
    case -33:
        if (count == 0)
            break;
        selectedItem = selectedItem - 1 < 0 || selectedItem > count ? count - 1 : selectedItem - 1;
        AcceptMessage(Message("ActivateItemEdit"));
        break;
    default:
        break;
    }
}

void RanchISpyGame::WriteLevelBack()
{
    Xml::TiXmlDocument document;
    if (!LoadBoundedXml(document, kSettingsFile, kMaxFileSize, kMaxFileDepth) || !document.RootElement())
        return;
    TiXmlElement* level = nullptr;
    for (TiXmlElement* l = document.RootElement()->FirstChildElement("level"); l && !level;
         l = l->NextSiblingElement("level"))
        if (l->Attribute("name") && levelName == l->Attribute("name"))
            level = l;
    if (!level)
        return;
    std::unique_ptr<TiXmlNode> pos0, pos1;
    if (const TiXmlElement* p = level->FirstChildElement("text_pos_0"))
        pos0.reset(p->Clone());
    if (const TiXmlElement* p = level->FirstChildElement("text_pos_1"))
        pos1.reset(p->Clone());
    level->Clear();
    if (pos0)
        level->InsertEndChild(*pos0);
    if (pos1)
        level->InsertEndChild(*pos1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        TiXmlElement element("item");
        items[i]->SaveToXml(&element);
        element.SetAttribute("name_text", i < nameTexts.size() ? nameTexts[i].nameTextId.c_str() : "");
        level->InsertEndChild(element);
    }

    // A new file takes the old one's name only once it is written in full.
    TiXmlPrinter printer;
    document.Accept(&printer);
    std::string path = FindDiskPath(kSettingsFile);
    if (path.empty())
        path = kSettingsFile;
    const std::string temporary = path + ".tmp";
    std::string error;
    if (!Platform::WriteFileSynced(temporary, printer.Str(), error) ||
        !Platform::ReplaceFile(temporary, path, error)) {
        std::remove(temporary.c_str());
        appLog.WriteError("RanchISpy", path + " was not saved: " + error);
        return;
    }
    ForgetDiskIndex();
}
