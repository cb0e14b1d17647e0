/*
 * Builds the bonus-level screen from an XML settings file and keeps its icons in step with the
 * stars stored for the player. AcceptMessage drives it: "Init" fills the items, icons and
 * levelSettings that the other messages work on, so it has to come first. StartLevel sets
 * currentBonusLevel, which FinishLevel and CountStars then read to turn a time into stars. Stored
 * progress has two numbers per level, star for what was earned and show for what was last
 * presented, and the order of copying one to the other decides what the icons receive.
 */
#include "frontend/BonusWidget.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "controls/HandButton.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "render/Font.h"
#include "render/Texture.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

const char* const kBonusWidgetSettingsFile = "Premium\\BonusWidget_Settings.xml";

namespace {

Render::Texture* TextureById(const char* id) { return Core::resourceManager.GetTexture(id, true); }

bool HasPlayer() { return gameInfo.GetActivePlayerShared() != nullptr; }

// A whole decimal number and nothing else ("3", "-1"); false for "x", "",
// "3x" or a value beyond int.
bool StrictInt(const std::string& text, int& value)
{
    // strtol reads nothing from "" and leaves end at the start, which is also the end of the text,
    // so without this test "" would pass as 0.
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // For "3x" end stops at the x, short of the text's end. The int range is tested apart from
    // errno because long is wider than int on some platforms.
    if (errno != 0 || end != text.c_str() + text.size() || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = int(parsed);
    return true;
}

int ClampToInt(long long value) { return int(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, value))); }

} // namespace

BonusWidget::BonusWidget(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    // Level numbers start at 1, so -1 finds no settings, and CountStars and FinishLevel turn down
    // their work until StartLevel has run.
    currentBonusLevel = -1;
    frame.Load();
}

// Defined here because the header only forward-declares HandButtonWithBlick, and the unique_ptr
// needs the full type to delete it.
BonusWidget::~BonusWidget() = default;

// ---- settings -------------------------------------------------------------------------------

void BonusWidget::LoadSettings(const std::string& file)
{
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(file, text, kMaxSettingsSize, kMaxSettingsDepth, found)) {
        if (!found)
            appLog.WriteError("Bonus", file + " not found; the bonus screen keeps what it had");
        return;
    }
    LoadSettingsText(text, file);
}

// The rapidxml nodes point into text instead of copying it, so the buffer must stay alive and
// unchanged while document is in use.
void BonusWidget::LoadSettingsText(std::vector<char>& text, const std::string& file)
{
    rapidxml::xml_document<char> document;
    const BonusXmlNode* root = ParseSettingsText(document, text, "Bonus", file, "the bonus screen keeps what it had");
    // Leaving before the first clear() is what keeps the old screen intact when the text does not
    // parse.
    if (!root)
        return;
    BonusXmlGaps gaps;

    // counter is a bare pointer to an object that items owns, so it must be dropped together with
    // them or it would dangle when the new file has no counter.
    items.clear();
    icons.clear();
    counter = nullptr;
    iconTextures.tableOpen = TextureById("#BonusTableOpen");
    iconTextures.tableClose = TextureById("#BonusTableClose");
    iconTextures.star = TextureById("#BonusStar");

    for (const BonusXmlNode* e = root->first_node("Item"); e; e = e->next_sibling("Item")) {
        if (e->type() != rapidxml::node_element)
            continue;
        const rapidxml::xml_attribute<char>* typeAttribute = e->first_attribute("type");
        if (!typeAttribute) {
            gaps.Note("Item@type");
            continue;
        }
        const std::string type(typeAttribute->value(), typeAttribute->value_size());
        BonusItemPtr item;
        if (type == "BonusItem") {
            item = std::make_shared<BonusItem>(e, this, &gaps);
        } else if (type == "BonusCounter") {
            auto made = std::make_shared<BonusCounter>(e, this, &gaps);
            // With several counters in the file the last one gets the totals; the earlier ones are
            // still updated and drawn as items.
            counter = made.get();
            item = made;
        } else if (type == "BonusTexture") {
            item = std::make_shared<BonusTexture>(e, this, &gaps);
        } else if (type == "BonusCloud") {
            item = std::make_shared<BonusCloud>(e, this, &gaps);
        } else if (type == "BonusVetka") {
            item = std::make_shared<BonusVetka>(e, this, &gaps);
        }
        // An unknown type leaves item null and is passed over without a log entry.
        if (item)
            items.push_back(item);
    }

    const BonusXmlNode* grid = BonusXmlChild(root, "Icons", &gaps);
    iconsOrigin = IPoint(BonusXmlInt(grid, "x", &gaps), BonusXmlInt(grid, "y", &gaps));
    distanceBetweenIcons = BonusXmlInt(grid, "distance_between_icons", &gaps);
    iconCountForTiming = BonusXmlInt(grid, "const_icons", &gaps);
    distanceBetweenRows = BonusXmlInt(grid, "distance_between_rows", &gaps);
    iconsInRow = BonusXmlInt(grid, "const_icons_in_row", &gaps);
    iconsAppearTime = BonusXmlFloat(grid, "icons_appear_time", &gaps);
    levelSettings.clear();

    // k counts the icons made so far and gives level number k + 1. With 5 icons in a row, k = 6
    // lands in column 1 of row 1; from origin (100, 50) with distances 80 and 60 that is (180,
    // 110). With an appear time of 2 and a timing count of 10, its delay is 2 / 10 * 6 = 1.2.
    int k = 0;
    int column = 0;
    int row = 0;
    for (const BonusXmlNode* e = grid ? grid->first_node("Icon") : nullptr; e; e = e->next_sibling("Icon")) {
        if (e->type() != rapidxml::node_element)
            continue;
        if (k >= kMaxIcons) {
            appLog.WriteError("Bonus", file + " holds more than " + std::to_string(kMaxIcons) +
                                           " icons; the rest are left out");
            break;
        }
        if (column > iconsInRow - 1) {
            ++row;
            column = 0;
        }
        // The side alternates by row, starting with "right" for row 0; the x position does not
        // depend on it and grows with column in both cases.
        const std::string side = row % 2 == 0 ? "right" : "left";
        // Without a positive divisor every icon appears at once.
        const float delay = iconCountForTiming > 0 ? iconsAppearTime / float(iconCountForTiming) * float(k) : 0.0f;
        const IPoint where(iconsOrigin.x + distanceBetweenIcons * column, iconsOrigin.y + distanceBetweenRows * row);
        // The icon gets the address of the member iconTextures, so a reload changes the textures
        // in place and the pointer stays valid as long as the widget does.
        auto icon = std::make_shared<BonusIcon>(this, &iconTextures);
        icon->Setup(k + 1, side, delay, where);
        icons.push_back(icon);
        ++column;
        BonusLevelSettings settings;
        settings.number = k + 1;
        settings.match3Number = BonusXmlInt(e, "match3Number", &gaps);
        settings.timeStar2 = BonusXmlFloat(e, "timeStar2", &gaps);
        settings.timeStar3 = BonusXmlFloat(e, "timeStar3", &gaps);
        // The key is the number given to Setup above, which ties an icon to its settings.
        levelSettings[k + 1] = settings;
        ++k;
    }

    backButton.reset(new HandButtonWithBlick("BonusBack", this, 93, 38, TextureById("TrophyBackButtonNormal"),
                                             TextureById("TrophyBackButtonActive"),
                                             TextureById("TrophyBackButtonPressed")));
    gaps.Report(file);
}

// ---- progress -------------------------------------------------------------------------------

void BonusWidget::MarkStarsShown()
{
    if (!HasPlayer())
        return;
    // This is a copy on purpose: SetBonusLevelInfo writes to the stored progress while the loop
    // runs, and the iteration must not depend on that.
    const std::map<int, GameInfo::BonusLevel> progress = gameInfo.GetBonusLevels();
    for (const auto& entry : progress) {
        GameInfo::BonusLevel level = entry.second;
        level.show = level.star;
        gameInfo.SetBonusLevelInfo(level);
    }
}

void BonusWidget::ApplyProgress()
{
    if (!HasPlayer())
        return;
    // Taken by reference, unlike the copy in MarkStarsShown, because the lookups below rely on
    // seeing the entry stored just before them.
    std::map<int, GameInfo::BonusLevel>& progress = gameInfo.GetBonusLevels();
    // A player without progress gets an entry for the first level, since a level without one is
    // set to locked below. The icons test also guards front() against an empty grid.
    if (progress.empty() && !icons.empty()) {
        GameInfo::BonusLevel first;
        first.number = icons.front()->GetLevelNumber();
        gameInfo.SetBonusLevelInfo(first);
    }
    for (const auto& icon : icons) {
        auto entry = progress.find(icon->GetLevelNumber());
        if (entry != progress.end())
            icon->SetStars(entry->second);
        else
            icon->ResetToLocked();
    }
}

int BonusWidget::TotalStars(bool shown) const
{
    if (!HasPlayer())
        return 0;
    // Summed in a wider type and clamped at the end, so large stored values cannot overflow int.
    long long total = 0;
    for (const auto& entry : gameInfo.GetBonusLevels())
        total += shown ? entry.second.show : entry.second.star;
    return ClampToInt(total);
}

// A shorter time earns more, and timeStar2 is tested first, so it must be the larger limit for two
// stars to be reachable. With limits 120 and 60, a time of 150 gives 1, 90 gives 2, and exactly 60
// gives 3.
int BonusWidget::CountStars(float time) const
{
    auto settings = levelSettings.find(currentBonusLevel);
    if (settings == levelSettings.end()) {
        appLog.WriteError("Bonus", "stars asked for bonus level " + std::to_string(currentBonusLevel) +
                                       ", which has no settings; none earned");
        return 0;
    }
    if (time > settings->second.timeStar2)
        return 1;
    if (time > settings->second.timeStar3)
        return 2;
    return 3;
}

void BonusWidget::FinishLevel(const Message& message)
{
    const auto& values = message.getVariables().values();
    auto timeValue = values.find("time");
    // The pointer form of boost::get yields null for another type instead of throwing, so a "time"
    // that is not an int is handled like a missing one.
    const int* time = timeValue == values.end() ? nullptr : boost::get<int>(&timeValue->second);
    if (!time) {
        appLog.WriteError("Bonus", "FinishBonusLevel without its int \"time\"; nothing recorded");
        return;
    }
    // Checked before CountStars, whose 0 for an unknown level would otherwise be stored as a
    // result.
    if (levelSettings.find(currentBonusLevel) == levelSettings.end()) {
        appLog.WriteError("Bonus", "FinishBonusLevel for bonus level " + std::to_string(currentBonusLevel) +
                                       ", which has no settings; nothing recorded");
        return;
    }
    if (!HasPlayer())
        return;
    const int stars = CountStars(float(*time));
    std::map<int, GameInfo::BonusLevel>& progress = gameInfo.GetBonusLevels();
    auto entry = progress.find(currentBonusLevel);
    if (entry == progress.end()) {
        GameInfo::BonusLevel level;
        level.number = currentBonusLevel;
        level.star = stars;
        gameInfo.SetBonusLevelInfo(level);
    } else if (entry->second.star < stars) {
        // Only a better result is stored. Copying the old entry keeps its show value, so going
        // from 1 star to 3 leaves show at 1 until MarkStarsShown runs.
        GameInfo::BonusLevel level = entry->second;
        level.star = stars;
        gameInfo.SetBonusLevelInfo(level);
    }
    // Numbers start at 1 and indices at 0, so the finished level's number is the index of the next
    // icon: after level 3, icons[3] is level 4. The last level has no successor and fails the
    // test.
    if (currentBonusLevel >= 1 && currentBonusLevel < int(icons.size())) {
        const int next = icons[std::size_t(currentBonusLevel)]->GetLevelNumber();
        // An existing entry is left alone, so replaying a level does not wipe the stars of the one
        // after it.
        if (progress.find(next) == progress.end()) {
            GameInfo::BonusLevel level;
            level.number = next;
            gameInfo.SetBonusLevelInfo(level);
        }
    }
}

void BonusWidget::StartLevel(const std::string& data)
{
    int number = 0;
    // Text that is not a number and a number without settings both end up as end(), so one check
    // covers them.
    auto settings = StrictInt(data, number) ? levelSettings.find(number) : levelSettings.end();
    if (settings == levelSettings.end()) {
        appLog.WriteError("Bonus", "StartBonusLevel \"" + data + "\" names no bonus level; nothing starts");
        return;
    }
    currentBonusLevel = number;
    if (HasPlayer())
        gameInfo.setLocalInt("CurBonusLevel", settings->second.match3Number);
    // Sent after CurBonusLevel is set, so that a receiver can already read it.
    Core::messageManager.putMessage(Message("StartBonusLevel"));
}

// ---- messages -------------------------------------------------------------------------------

void BonusWidget::AcceptMessage(const Message& message)
{
    if (message.is("KeyPress")) {
        if (!gameInfo.getGlobalBool("DevMode", false))
            return;
        int key = 0;
        if (!StrictInt(message.getData(), key))
            return;
        if (key == 114) {
            LoadSettings();
            ApplyProgress();
            AcceptMessage(Message("Appear"));
        } else if (key == 119) {
            CallLuaFunction("FromBonusLevelToBonusGames");
        }
    } else if (message.is("Appear")) {
        // Here show is raised to star before the icons get their entries, so they see no
        // difference between the two.
        MarkStarsShown();
        ApplyProgress();
        for (const auto& icon : icons)
            icon->StartAppear();
    } else if (message.is("AppearStars")) {
        for (const auto& icon : icons)
            icon->AppearNewStars();
        // The counter is given the earned total here and the shown total on "Reset". With 7 shown
        // and 9 earned, "Reset" sets 7 and this call aims for 9.
        if (counter)
            counter->SetTarget(TotalStars(false));
    } else if (message.is("StartNormal")) {
        // The reverse of "Appear": the icons get their entries while show may still lag behind
        // star, and only then is the stored show raised.
        ApplyProgress();
        MarkStarsShown();
        for (const auto& icon : icons)
            icon->ShowAllStars();
    } else if (message.is("Reset")) {
        for (const auto& icon : icons)
            icon->ResetToLocked();
        if (counter)
            counter->SetCount(TotalStars(true));
    } else if (message.is("Init")) {
        LoadSettings();
        MarkStarsShown();
    } else if (message.is("StartBonusLevel")) {
        StartLevel(message.getData());
    } else if (message.is("FinishBonusLevel")) {
        FinishLevel(message);
    }
}

// The answer depends on the level last started, so before any StartLevel a "CountStars" query
// gives 0.
Message BonusWidget::QueryState(const Message& query)
{
    if (query.is("CountStars")) {
        float time = 0.0f;
        Core::ScanFloat(query.getData().c_str(), time);
        return Message(CountStars(time));
    }
    return Message();
}

// ---- mouse, update, drawing -----------------------------------------------------------------

bool BonusWidget::MouseDown(const IPoint& point)
{
    for (const auto& icon : icons)
        if (icon->MouseDown(point))
            return true;
    return backButton && backButton->MouseDown(point);
}

void BonusWidget::MouseUp(const IPoint& point)
{
    // A click may start a level, which changes nothing of the icon list.
    const std::vector<std::shared_ptr<BonusIcon>> current = icons;
    // Every icon hears the release, while MouseDown stops at the first taker. The copied shared
    // pointers keep the icons alive throughout the loop.
    for (const auto& icon : current)
        icon->MouseUp(point);
    if (backButton)
        backButton->MouseUp(point);
}

void BonusWidget::MouseMove(const IPoint& point)
{
    for (const BonusItemPtr& item : items)
        item->MouseMove(point);
    bool overIcon = false;
    for (const auto& icon : icons) {
        icon->MouseMove(point);
        if (icon->HitTest(point))
            overIcon = true;
    }
    bool handled = false;
    if (backButton)
        backButton->MouseMove(point, &handled);
    // hovered is read after the button's own MouseMove, so that it reflects this point.
    if (overIcon || (backButton && backButton->hovered))
        GUI::services().CursorShowActive();
}

void BonusWidget::Update(float dt)
{
    for (const BonusItemPtr& item : items)
        item->Update(dt);
    for (const auto& icon : icons)
        icon->Update(dt);
    if (backButton)
        backButton->Update(dt);
}

void BonusWidget::Draw()
{
    // A copy is sorted, which leaves items in file order. Icons are drawn over all items whatever
    // their layer, and the frame with the back button comes last.
    std::vector<BonusItemPtr> sorted = items;
    SortByLayerIndex(sorted);
    for (const BonusItemPtr& item : sorted)
        item->Draw();
    for (const auto& icon : icons)
        icon->Draw();
    frame.Draw(backButton.get());
}

GUI::Widget* CreateBonusWidget(TiXmlElement* element)
{
    return new BonusWidget(GUI::WidgetNameOf(element), element);
}
