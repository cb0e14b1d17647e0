/*
 * Builds a screen out of typed elements of a settings file and passes input and time on to them. A
 * load checks and parses the whole file before it touches the old items, so a bad file changes
 * nothing on the screen. The items stay in file order, which the mouse and updates follow, while
 * drawing uses a copy sorted by layer. The guide window is shared between that list and a pointer
 * of its own, which lets the wheel reach it directly. The back button is made in code at the end
 * of each load and gets presses before the items.
 */
#include "quests/QuestGuide.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "controls/HandButton.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "gui/WidgetFactory.h"

const char* const kQuestGuideSettingsFile = "QuestGuide_Settings.xml";

namespace {

Render::Texture* TextureById(const char* id) { return Core::resourceManager.GetTexture(id, true); }

std::string TypeOf(const BonusXmlNode* element)
{
    // The value is copied by its size, so it need not end in a zero byte.
    const rapidxml::xml_attribute<char>* a = element->first_attribute("type");
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

} // namespace

QuestGuide::QuestGuide(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    frame.Load();
    LoadSettings();
}

QuestGuide::~QuestGuide() = default;

void QuestGuide::LoadSettings(const std::string& file)
{
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(file, text, kMaxSettingsSize, kMaxSettingsDepth, found)) {
        // Only a missing file is logged here; a file that was found but refused returns without a
        // further word.
        if (!found)
            appLog.WriteError("QuestGuide", file + " not found; the quest guide keeps what it had");
        return;
    }
    LoadSettingsText(text, file);
}

void QuestGuide::LoadSettingsText(std::vector<char>& text, const std::string& file)
{
    // rapidxml parses in place and its nodes point into `text`, so the buffer must outlive the
    // document and the items must take what they need while they are constructed.
    rapidxml::xml_document<char> document;
    const BonusXmlNode* root = ParseSettingsText(document, text, "QuestGuide", file, "the quest guide keeps what it had");
    if (!root)
        return;
    // The items note their gaps in this one object, and a single report follows the whole load.
    BonusXmlGaps gaps;
    // The old items go only now, after a successful parse; clearing sooner would empty the screen
    // on a bad file.
    items.clear();
    for (const BonusXmlNode* e = root->first_node("Item"); e; e = e->next_sibling("Item")) {
        if (e->type() != rapidxml::node_element)
            continue;
        const std::string type = TypeOf(e);
        if (type == "QuestGuideItem") {
            items.push_back(std::make_shared<BonusItem>(e, this, &gaps));
        } else if (type == "QuestGuideTexture") {
            items.push_back(std::make_shared<BonusTexture>(e, this, &gaps));
        } else if (type == "QuestGuideCloud") {
            items.push_back(std::make_shared<BonusCloud>(e, this, &gaps));
        } else if (type == "QuestGuideVetka") {
            items.push_back(std::make_shared<BonusVetka>(e, this, &gaps));
        } else if (type == "QuestGuideWindow") {
            // With several window elements the last one gets the wheel, though each is in the list
            // and is drawn.
            window = std::make_shared<GuideWindow>(e, this, &gaps);
            items.push_back(window);
        }
    }
    backButton.reset(new HandButtonWithBlick("BonusBack", this, 93, 38, TextureById("TrophyBackButtonNormal"),
                                             TextureById("TrophyBackButtonActive"),
                                             TextureById("TrophyBackButtonPressed")));
    gaps.Report(file);
}

bool QuestGuide::MouseDown(const IPoint& point)
{
    // The first taker ends the search, so the button wins over an item under the same point.
    if (backButton && backButton->MouseDown(point))
        return true;
    for (const BonusItemPtr& item : items)
        if (item->MouseDown(point))
            return true;
    return false;
}

void QuestGuide::MouseUp(const IPoint& point)
{
    if (backButton)
        backButton->MouseUp(point);
    // The release goes to each item, not just to the one that took the press, so none has to be
    // remembered here.
    for (const BonusItemPtr& item : items)
        item->MouseUp(point);
}

void QuestGuide::MouseMove(const IPoint& point)
{
    for (const BonusItemPtr& item : items)
        item->MouseMove(point);
    bool handled = false;
    if (backButton)
        backButton->MouseMove(point, &handled);
}

void QuestGuide::MouseWheel(int delta)
{
    if (window)
        window->MouseWheel(delta);
}

void QuestGuide::Update(float dt)
{
    for (const BonusItemPtr& item : items)
        item->Update(dt);
    if (backButton)
        backButton->Update(dt);
}

void QuestGuide::Draw()
{
    // Sorting the member itself would change the order in which items are offered a press.
    std::vector<BonusItemPtr> sorted = items;
    SortByLayerIndex(sorted);
    for (const BonusItemPtr& item : sorted)
        item->Draw();
    frame.Draw(backButton.get());
}

void QuestGuide::AcceptMessage(const Message& message)
{
    if (message.is("KeyPress")) {
        if (gameInfo.getGlobalBool("DevMode", false) && message.getData() == "114") {
            LoadSettings();
            AcceptMessage(Message("Appear"));
        }
    } else if (message.is("Reset") || message.is("Init")) {
        LoadSettings();
    }
}

GUI::Widget* CreateQuestGuide(TiXmlElement* element) { return new QuestGuide(GUI::WidgetNameOf(element), element); }
