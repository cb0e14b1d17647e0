// The statistics screen's layout ("Statistics.xml") and the sequence that
// shows a level's figures on it.

#include "statistics/Match3Statistic.h"

#include "base/ContentXml.h"
#include "base/GameInfo.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Math.h"
#include "core/Message.h"
#include "core/StringUtils.h"
#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/Font.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <cmath>
#include <cstdio>
#include <tinyxml.h>

namespace {

const char* const kLayoutFile = "Statistics.xml";
// The letters are measured and drawn in this same font; with two different fonts the gaps between
// them would no longer fit.
const char* const kTextFont = "Stat_Text";
// The text whose ink the golden-cell count line borrows.
const char* const kCountInkText = "StatLevelMoney";

// "%f" of an attribute; missing or unreadable reads as 0.
float FloatOf(const TiXmlElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    float value = 0.0f;
    // The scan accepts "inf" and "nan" as numbers, so the finite test is needed as well. Text
    // after the number is ignored: "1.5s" reads as 1.5.
    if (!text || std::sscanf(text, "%f", &value) != 1 || !std::isfinite(value))
        return 0.0f;
    return value;
}

// Reads the leading whole number, so "12.7" gives 12; a null element, a missing attribute and
// unreadable text give 0.
int IntOf(const TiXmlElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    int value = 0;
    if (!text || std::sscanf(text, "%d", &value) != 1)
        return 0;
    return value;
}

std::string AttributeOf(const TiXmlElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? text : "";
}

// Null passes through here and through the attribute readers, so a missing element reads as zeros
// and empty texts without a check at each step.
const TiXmlElement* Child(const TiXmlElement* element, const char* name)
{
    return element ? element->FirstChildElement(name) : nullptr;
}

GUI::Widget* FindBonusWidget()
{
    Core::GUIManager& layers = Core::guiManager();
    if (!layers.HasLayer("BonusWidget"))
        return nullptr;
    Layer* layer = layers.getLayer("BonusWidget");
    return layer ? layer->getWidget("BonusWidget") : nullptr;
}

// ComputeLevelStatistics tests the same two types to leave out the bonus and the time divisor, so
// the pair has to change in both places.
bool CollectorType(const std::string& type) { return type == "collector" || type == "bonusLevel"; }

// The effect is read from its element before EnterEffect sees it, so a duplicate is read in full
// and then dropped.
template <class T> std::unique_ptr<StatEffect> MakeEffect(const TiXmlElement* element)
{
    std::unique_ptr<StatEffect> effect(new T());
    effect->Reset(element);
    return effect;
}

} // namespace

std::string Match3Statistic::VariantName() const
{
    // A bonus level comes before both other questions, so relax mode has no section of its own
    // there. Otherwise "collector" in relax mode gives "collector_relaxed", and a type such as
    // "match3" gives "normal_relaxed".
    if (gameInfo.IsBonusLevel())
        return "bonus_level";
    const bool relax = gameInfo.isRelaxMode();
    if (CollectorType(record.levelType))
        return relax ? "collector_relaxed" : "collector_timed";
    return relax ? "normal_relaxed" : "normal_timed";
}

// The map owns the effect. Its key is also the address for later messages: SendMoney looks up
// names such as "clock" and "total", and the arrow keys look up "tip".
void Match3Statistic::EnterEffect(const std::string& key, std::unique_ptr<StatEffect> effect)
{
    // The first effect of a name stays; a later one of the same name is let go.
    effectsByName.emplace(key, std::move(effect));
}

void Match3Statistic::LoadTextEffects(const TiXmlElement* element)
{
    const std::string id = AttributeOf(element, "textId");
    std::string text;
    // The letters take the ink of their text's style; the count line, which
    // has no text of its own, takes that of the rows' first text.
    Color ink;
    if (id.empty()) {
        text = "x" + std::to_string(record.countGoldenCells);
        if (TText* row = Core::GetTextTable().GetText(kCountInkText))
            ink = row->GetStyle().color;
    } else if (TText* found = Core::GetTextTable().GetText(id)) {
        text = found->GetText();
        ink = found->GetStyle().color;
    }
    const std::string name = AttributeOf(element, "name");
    const float pause = FloatOf(element, "pause");
    const float addPause = FloatOf(element, "addPause");
    const float timeScale = FloatOf(element, "timeScale");
    const TiXmlElement* pos = Child(element, "Pos");
    const IPoint at(IntOf(pos, "x"), IntOf(pos, "y"));
    // Counting and cutting go by character, not by byte, so a letter of several bytes stays whole.
    // An unknown text id leaves the text empty, and no effect is made.
    const int count = Utf8Length(text);
    for (int i = 0; i < count; ++i) {
        // A letter starts after the measured width of everything before it: if the earlier letters
        // take 30 pixels and the line starts at 200, it stands at 230.
        const int before = GetStringWidth(Utf8Substr(text, 0, i), kTextFont);
        EnterEffect(name + std::to_string(i),
                    std::make_unique<TextAppear>(Utf8Substr(text, i, 1), kTextFont, IPoint(at.x + before, at.y),
                                                 pause + float(i) * addPause, timeScale, ink));
    }
}

void Match3Statistic::LoadButtons(HandButtonList& list, const TiXmlElement* first)
{
    if (!first)
        return;
    const std::string kind = first->Value();
    for (const TiXmlElement* e = first; e; e = e->NextSiblingElement(kind.c_str())) {
        const std::string name = AttributeOf(e, "name");
        const TiXmlElement* state = Child(e, "state");
        const TiXmlElement* position = Child(e, "position");
        // The normal picture is required because its size gives the button's centre below. A
        // button without it is logged and skipped, and the ones after it still load.
        Render::Texture* normal = state ? Core::resourceManager.GetTexture(AttributeOf(state, "normal")) : nullptr;
        if (!state || !position || !normal) {
            appLog.WriteError("Match3Statistic", "The button \"" + name +
                                                     "\" needs \"state\", \"position\" and a normal texture; skipped");
            continue;
        }
        Render::Texture* active = Core::resourceManager.GetTexture(AttributeOf(state, "active"));
        Render::Texture* pressed = Core::resourceManager.GetTexture(AttributeOf(state, "pressed"));
        const IRect rect = normal->GetBitmapRect();
        // The layout gives the top left corner but the button is placed by its centre: a position
        // of 100 with a picture 60 wide gives 130. The word's offset below is counted from that
        // centre too.
        const int x = IntOf(position, "x") + rect.width / 2;
        const int y = IntOf(position, "y") + rect.height / 2;
        list.Add(new HandButtonSimple(name, this, x, y, normal, active, pressed));
        if (const TiXmlElement* word = Child(e, "text")) {
            // The entry keeps a plain pointer that this class does not delete, so the text has to
            // stay alive as long as buttonTexts refers to it.
            TText* text = Core::GetTextTable().GetText(AttributeOf(word, "id"));
            if (text)
                buttonTexts.push_back({IPoint(x + IntOf(word, "x"), y + IntOf(word, "y")), text});
            else
                appLog.WriteError("Match3Statistic", "The button \"" + name + "\" names no known text \"" +
                                                         AttributeOf(word, "id") + "\"");
        }
    }
}

void Match3Statistic::LoadLayout()
{
    TiXmlDocument document;
    if (!LoadContentXml(kLayoutFile, document)) {
        appLog.WriteError("Match3Statistic", std::string("No layout \"") + kLayoutFile + "\"; the screen stays empty");
        // Applying the empty layout clears what an earlier read left behind, so no old effects or
        // buttons stay on the screen.
        ApplyLayout(nullptr);
        return;
    }
    // The document is destroyed on return, so nothing built by ApplyLayout may hold on to its
    // elements.
    ApplyLayout(document.RootElement());
}

void Match3Statistic::ApplyLayout(const TiXmlElement* root)
{
    const bool bonus = gameInfo.IsBonusLevel();
    const bool relax = gameInfo.isRelaxMode();

    shadeRects.Clear();
    effectsByName.clear();
    // The players are made before the test for a root, because Show starts them without checking
    // for null, even when there is no layout.
    moneyFlyPlayer = std::make_unique<StatMoneyFly>();
    timeFlyPlayer = std::make_unique<StatTimeFly>();
    bonusFlyPlayer = std::make_unique<StatCoinShower>();
    bonusStars.clear();
    buttons.Clear();
    buttonTexts.clear();
    buttonDelay = 0.0f;
    if (!root)
        return;

    if (const TiXmlElement* rects = Child(root, "Rects"))
        shadeRects.Load(rects);

    const std::string variant = VariantName();
    const TiXmlElement* section = Child(root, variant.c_str());
    // A missing section is logged but does not end the read: the button delay becomes 0, and the
    // parts directly under the root, such as the buttons, still load.
    if (!section)
        appLog.WriteError("Match3Statistic", "No section \"" + variant + "\" in " + kLayoutFile);
    buttonDelay = FloatOf(section, "timeButton");

    if (section) {
        for (const TiXmlElement* e = Child(section, "Icon"); e; e = e->NextSiblingElement("Icon"))
            EnterEffect(AttributeOf(e, "name"), MakeEffect<Icon>(e));
        // The key is fixed, so of several such elements the first one stays. All kinds share one
        // map, which also makes the reading order decide who wins a name used twice.
        for (const TiXmlElement* e = Child(section, "Total"); e; e = e->NextSiblingElement("Total"))
            EnterEffect("total", MakeEffect<Total>(e));
        for (const TiXmlElement* e = Child(section, "SScore"); e; e = e->NextSiblingElement("SScore"))
            EnterEffect("sscore", MakeEffect<STrophy>(e));
        for (const TiXmlElement* e = Child(section, "Money"); e; e = e->NextSiblingElement("Money"))
            EnterEffect(AttributeOf(e, "name"), MakeEffect<Money>(e));
        for (const TiXmlElement* e = Child(section, "Line"); e; e = e->NextSiblingElement("Line"))
            EnterEffect(AttributeOf(e, "name"), MakeEffect<Line>(e));
        for (const TiXmlElement* e = Child(section, "Text"); e; e = e->NextSiblingElement("Text"))
            LoadTextEffects(e);
        if (!bonus)
            if (const TiXmlElement* tips = Child(section, "Tips"))
                EnterEffect("tip", MakeEffect<Tips>(tips));
    }

    moneyFlyPlayer->Read(Child(root, bonus ? "BonusTrainMoney" : "TrainMoney"));
    if (!relax)
        timeFlyPlayer->Read(Child(root, bonus ? "BonusTrainTime" : "TrainTime"));

    // timePass is 0 from the level's start until "FinishLevel" stores a time, so a layout read in
    // between neither asks for stars nor sends "FinishBonusLevel".
    if (bonus && record.timePass > 0) {
        if (GUI::Widget* bonusWidget = FindBonusWidget()) {
            const Message answer = bonusWidget->QueryState(Message("CountStars", std::to_string(record.timePass)));
            bonusStars = ReadBonusStars(Child(root, "TrainStar"), answer.getIntegerParam());
            Message finish("FinishBonusLevel");
            finish.getVariables().setInt("time", record.timePass);
            bonusWidget->AcceptMessage(finish);
        }
    }

    // The two collector types earn no trophy bonus, so their coin shower is given no element.
    if (section && !CollectorType(record.levelType))
        bonusFlyPlayer->Read(Child(section, "TrainHint"));
    else
        bonusFlyPlayer->Read(nullptr);

    LoadButtons(buttons, Child(root, bonus ? "BonusButton" : "Button"));
}

void Match3Statistic::SendMoney(const std::string& effect, const char* message, int amount)
{
    // An effect the layout does not have is passed over silently, so a section may leave out
    // lines.
    auto found = effectsByName.find(effect);
    if (found != effectsByName.end())
        found->second->AcceptMessage(Message(message, std::to_string(amount)));
}

void Match3Statistic::Show()
{
    const bool relax = gameInfo.isRelaxMode();
    const bool bonus = gameInfo.IsBonusLevel();

    Reset();
    fadeTimer = 0.0f;
    screenState = FadingIn;
    // This has to come before the starts below, as it replaces the effects and players. It also
    // fixes the golden-cell count in the letters and picks the section by level type, so a layout
    // read before the level would show old figures.
    LoadLayout();
    for (auto& effect : effectsByName)
        effect.second->Start();
    // The level's money in whole dollars, as its jar showed them.
    const int shownMoney = SaturatingInt(levelMoney);
    moneyFlyPlayer->Start(shownMoney);
    if (!relax) {
        // The share of the level's time left, held to 0..1.
        float ratio = 0.0f;
        // A levelTime of 100 with a timePass of 40 gives 0.6; 120 of 100 gives -0.2, which is then
        // raised to 0. Without a level time the ratio stays 0.
        if (record.levelTime > 0)
            ratio = float(record.levelTime - record.timePass) / float(record.levelTime);
        if (!(ratio > 0.0f))
            ratio = 0.0f;
        timeFlyPlayer->Start(ratio > 1.0f ? 1.0f : ratio);
    }
    // The bonus is held to its share of the level's money before the coins
    // fly; the relax merge and the total follow.
    const float share = levelMoney * 0.09f;
    // With 1000 of level money the share is 90, so a bonus of 120 becomes 90. The capped value
    // goes back into the record, where ShowFigures picks it up.
    if (float(record.bonusForTrophy) > share)
        record.bonusForTrophy = int(std::lround(share));
    bonusFlyPlayer->Start(record.bonusForTrophy);
    // This comes after the coins start because in relax mode it adds the time bonus to
    // bonusForTrophy: the coins fly for the bonus alone, while the hint line below gets the sum.
    ShowFigures();

    if (!relax) {
        // The clock, hint and bomb lines are set to 0 and then sent their amount as an addition;
        // the cell and total lines get their final figure at once.
        SendMoney("clock", "SetMoney", 0);
        SendMoney("clock", "AddMoney", record.timeBonus);
    }
    if (!bonus) {
        SendMoney("cell", "SetMoney", shownMoney);
        SendMoney("hint", "SetMoney", 0);
        SendMoney("hint", "AddMoney", record.bonusForTrophy);
    } else {
        SendMoney("bomb", "SetMoney", 0);
        SendMoney("bomb", "AddMoney", bombMoney);
    }
    SendMoney("total", "SetMoney", totalMoney);
    appLog.Write("Match3Statistic: the screen shows a total of " + std::to_string(totalMoney), "Green");
}
