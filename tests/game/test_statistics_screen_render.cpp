// The statistics screen as the player sees it, offscreen with the content's
// layout, panel, chicken, fonts, texts and button: half a second after
// "show" the shade is half in around the panel and the chicken has landed;
// once the buttons take part the shade is whole, the total is written and
// the "next" button is drawn. Every kind of level lays its rows, figures and
// tips out inside the panel without the stars covering the words; the words
// are written in dark ink on the cream panel; the layer's ribbon carries the
// title and its arrows turn the tips' pages and look it.
#include "statistics/Match3Statistic.h"
#include "ContentRenderTest.h"

#include "base/GameInfo.h"
#include "Match3TestSupport.h"

#include "../render/RenderFixture.h"

#include "controls/RandomTexture.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "core/StringUtils.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/SmoothButton.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <unistd.h>

namespace {

// The panel's size; positions in the layout are from its lower left corner.
const IRect kPanel(0, 0, 560, 452);
const IPoint kPanelAt(232, 174);

bool Inside(const IRect& box, const IRect& outer)
{
    return box.x >= outer.x && box.y >= outer.y && box.x + box.width <= outer.x + outer.width &&
           box.y + box.height <= outer.y + outer.height;
}

bool Overlap(const IRect& a, const IRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The content's texts lent to the program's table for one test (after the
// fonts are read, so that they lay out in them); the ids it had stay.
struct ContentTexts {
    explicit ContentTexts(std::initializer_list<const char*> files)
    {
        for (const char* file : files)
            EXPECT_TRUE(table.LoadTextsXml(file)) << file;
        for (const auto& entry : table.texts)
            if (Core::GetTextTable().texts.emplace(entry.first, entry.second).second)
                lent.push_back(entry.first);
    }
    ~ContentTexts()
    {
        for (const std::string& id : lent)
            Core::GetTextTable().texts.erase(id);
    }
    Core::TextTable table;
    std::vector<std::string> lent;
};

class StatScreenPixels : public testsupport::ContentRenderTest
{
protected:
    void SetUp() override
    {
        ContentRenderTest::SetUp();
        // Loaded for each test and the effects cleared after it: other tests
        // clear the library or must not find these effects in it.
        {
            Core::resourceManager.LoadResourceFile("match3/resources.xml");
            Core::resourceManager.LoadResourceFile("match3/statistics/resources.xml");
            // The chicken on the panel is the hub's long chicken.
            Core::resourceManager.LoadResourceFile("hub/resources.xml");
            Core::resourceManager.UploadGroup("Match3");
            Core::resourceManager.UploadGroup("Chickens");
            LoadEffectLibrary("match3/StatisticsEffects.xml", "Common");
            for (const char* name : {"Stat_Text", "Stat_Total_Money", "Stat_Row_Money", "TextInPanel", "ButtonActive"}) {
                TiXmlElement font("font");
                font.SetAttribute("name", name);
                ReadFontElement(&font);
            }
        }
        gameInfo.SetBonusLevel(false);
        gameInfo.setLocalBool("RelaxMode", false);
        gameInfo.setLocalString("next level type", "match3");
        auto* layer = new Layer("Match3Statistic");
        doc.Parse("<Match3Statistic name='Statistic'><texture name='#StatPanel'/><position x='232' y='174'/>"
                  "</Match3Statistic>");
        widget = static_cast<Match3Statistic*>(CreateMatch3Statistic(doc.RootElement()));
        layer->AddWidget(widget);
        Core::guiManager().AddLayer(layer);
    }
    void TearDown() override
    {
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
        ClearEffectLibrary();
        ContentRenderTest::TearDown();
    }
    // A white screen with the statistics over it.
    void Frame()
    {
        renderDevice.BeginScene();
        Render::TextureUploader::SetTexturing(false);
        DrawSizedRect(0.0f, 0.0f, 1024.0f, 768.0f);
        Render::TextureUploader::SetTexturing(true);
        widget->Draw();
    }
    // Screen point from the top left.
    static rtest::Rgba At(int x, int y) { return rtest::PixelRgba(x, y); }
    // Pixels that differ from the panel's parchment (white writing, dark
    // lines), in a box.
    static int Marked(int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) {
                const rtest::Rgba c = At(x, y);
                n += c.b > 240 || c.r < 160 || c.b < 120;
            }
        return n;
    }

    // Pixels of the panel's dark ink (#4A3418 and its edges), in a box given
    // from the panel's lower left corner, y upwards.
    static int Ink(const IRect& box)
    {
        int n = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x) {
                const rtest::Rgba c = At(kPanelAt.x + x, kPanelAt.y + y);
                n += c.r < 150 && c.r > c.g && c.g > c.b && c.g < 120;
            }
        return n;
    }
    // "show" on the level's figures, then time until the buttons take part.
    void ShowToTheEnd()
    {
        widget->AcceptMessage(Message("show"));
        const float delay = widget->buttonDelay;
        for (float t = 0.0f; t < delay + 8.0f; t += 0.1f)
            widget->Update(0.1f);
        ASSERT_LE(widget->buttonDelay, 0.0f);
    }

    m3test::RecordingSounds sounds;
    TiXmlDocument doc;
    Match3Statistic* widget = nullptr;
};

TEST_F(StatScreenPixels, TheShadeTheFallingChickenThenTheTotalAndTheButton)
{
    widget->AcceptMessage(Message("FirstStartLayer"));
    widget->AcceptMessage(Message("start level"));
    widget->AcceptMessage(Message("Set Chips Money", "480"));
    widget->record.timePass = 30;
    widget->record.levelTime = 100;
    widget->record.timeBonus = 25;
    widget->AcceptMessage(Message("show"));
    ASSERT_GT(widget->buttonDelay, 0.5f);
    for (int i = 0; i < 5; ++i)
        widget->Update(0.1f);
    Frame();
    // Half faded in: the shade darkens the white outside the panel.
    const rtest::Rgba outside = At(100, 100);
    EXPECT_LT(outside.r, 230);
    EXPECT_GT(outside.r, 100);
    // The chicken has landed on its spot (white body, orange beak and legs).
    const IPoint spot(232 + 150 + 45, 174 + 460 + 40);
    EXPECT_EQ(widget->chickenOffset.y, 0);
    auto chickenPixels = [&] {
        int n = 0;
        for (int y = spot.y - 40; y < spot.y + 40; y += 2)
            for (int x = spot.x - 45; x < spot.x + 45; x += 2) {
                const rtest::Rgba c = At(x, y);
                n += c.r > 200 && c.g > 140 && c.b < 80;
            }
        return n;
    };
    EXPECT_GT(chickenPixels(), 3);

    const float delay = widget->buttonDelay;
    for (float t = 0.0f; t < delay + 0.5f; t += 0.1f)
        widget->Update(0.1f);
    ASSERT_LE(widget->buttonDelay, 0.0f);
    Frame();
    EXPECT_LT(At(100, 100).r, 160); // the full shade
    EXPECT_GT(chickenPixels(), 3);
    // The total is written in its place on the panel, and the button is drawn.
    EXPECT_GT(Marked(232 + 380, 174 + 215, 232 + 520, 174 + 262), 10);
    // The button lies at the panel's bottom edge (its place in the layout is
    // (220, 10) from there).
    EXPECT_GT(Marked(232 + 222, 174 + 12, 232 + 338, 174 + 52), 10);
}

// Every kind of level: the labels, stars and figures stand inside the
// panel and no star covers a letter; every tip wraps inside the panel
// between the arrows and above the "next" button.
TEST_F(StatScreenPixels, EveryKindOfLevelLaysItsRowsAndTipsOutInsideThePanel)
{
    ContentTexts texts({"text/GameTexts.xml", "match3/statistics/texts.xml"});
    TiXmlDocument layers;
    ASSERT_TRUE(layers.LoadFile("match3/statistics_layers.xml"));
    IRect arrows[2];
    int found = 0;
    for (const TiXmlElement* e = layers.RootElement()->FirstChildElement("Layer")->FirstChildElement("Controls")
                                     ->FirstChildElement("Button");
         e; e = e->NextSiblingElement("Button")) {
        const TiXmlElement* at = e->FirstChildElement("position");
        arrows[found++ % 2] = IRect(std::atoi(at->Attribute("x")) - kPanelAt.x,
                                    std::atoi(at->Attribute("y")) - kPanelAt.y, 40, 40);
    }
    ASSERT_EQ(found, 2);
    gameInfo.setGlobalInt("NumOfTips", 7);

    const struct {
        const char* section;
        bool bonus, relax;
        const char* type;
    } kinds[] = {{"normal_timed", false, false, "match3"},
                 {"normal_relaxed", false, true, "match3"},
                 {"collector_timed", false, false, "collector"},
                 {"collector_relaxed", false, true, "collector"},
                 {"bonus_level", true, false, "match3"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.section);
        gameInfo.SetBonusLevel(kind.bonus);
        gameInfo.setLocalBool("RelaxMode", kind.relax);
        widget->AcceptMessage(Message("start level"));
        widget->record.levelType = kind.type;
        widget->record.countGoldenCells = 12;
        widget->LoadLayout();
        ASSERT_EQ(widget->VariantName(), kind.section);
        std::vector<IRect> words, stars;
        for (auto& entry : widget->effectsByName) {
            const IPoint p = entry.second->position;
            if (auto* letter = dynamic_cast<TextAppear*>(entry.second.get())) {
                words.push_back(IRect(p.x, p.y, GetStringWidth(letter->text, letter->fontName),
                                      GetFontHeight(letter->fontName)));
            } else if (auto* icon = dynamic_cast<Icon*>(entry.second.get())) {
                ASSERT_NE(icon->texture, nullptr) << entry.first;
                const IRect r = icon->texture->GetBitmapRect();
                stars.push_back(IRect(p.x, p.y, r.width, r.height));
            } else if (auto* money = dynamic_cast<Money*>(entry.second.get())) {
                // Right-aligned: a five-figure sum ends at the position.
                const int width = GetStringWidth("$88888", money->fontName);
                EXPECT_GT(width, 0) << money->fontName;
                EXPECT_TRUE(Inside(IRect(p.x - width, p.y, width, GetFontHeight(money->fontName)), kPanel))
                    << entry.first;
            }
        }
        EXPECT_GE(words.size(), 5u);
        for (const IRect& w : words)
            EXPECT_TRUE(Inside(w, kPanel)) << w.x << "," << w.y;
        for (size_t i = 0; i < stars.size(); ++i) {
            const IRect& star = stars[i];
            EXPECT_TRUE(Inside(star, kPanel));
            for (size_t j = i + 1; j < stars.size(); ++j)
                EXPECT_FALSE(Overlap(star, stars[j])) << "two row stars at " << star.y << " and " << stars[j].y;
            for (const IRect& w : words)
                EXPECT_FALSE(Overlap(star, w)) << "star at " << star.x << "," << star.y << " over a letter at "
                                               << w.x << "," << w.y;
        }
        auto tip = widget->effectsByName.find("tip");
        ASSERT_EQ(tip == widget->effectsByName.end(), kind.bonus);
        if (kind.bonus)
            continue;
        auto& tips = static_cast<Tips&>(*tip->second);
        for (int shown = 0; shown < 6; ++shown) {
            gameInfo.setLocalInt("CurrentTips", shown);
            tips.Start();
            ASSERT_FALSE(tips.lineTrails.empty());
            for (const auto& line : tips.lineTrails) {
                const IRect box(line->start.x, line->start.y - 9, line->end.x - line->start.x, 19);
                EXPECT_TRUE(Inside(box, IRect(arrows[0].x + arrows[0].width, 60,
                                              arrows[1].x - arrows[0].x - arrows[0].width, kPanel.height)))
                    << "tip " << tips.currentTip << " line from " << box.x << " to " << box.x + box.width;
            }
        }
    }
    gameInfo.SetBonusLevel(false);
    gameInfo.setLocalBool("RelaxMode", false);
}

// The labels, the figures, the total, the tip and the word on the "next"
// button are written in the dark ink that reads on the cream panel.
TEST_F(StatScreenPixels, TheWordsAndFiguresAreWrittenInDarkInk)
{
    ContentTexts texts({"text/GameTexts.xml", "match3/statistics/texts.xml"});
    gameInfo.setLocalInt("CurrentTips", 1);
    widget->AcceptMessage(Message("FirstStartLayer"));
    widget->AcceptMessage(Message("start level"));
    widget->AcceptMessage(Message("Set Chips Money", "480"));
    widget->record.timePass = 30;
    widget->record.levelTime = 100;
    ShowToTheEnd();
    Frame();
    const IPoint label = widget->effectsByName.at("Cell0")->position;
    const IPoint figure = widget->effectsByName.at("cell")->position;
    const IPoint tip = widget->effectsByName.at("tip")->position;
    EXPECT_GT(Ink(IRect(label.x, label.y, 80, 18)), 40);     // "Level money"
    EXPECT_GT(Ink(IRect(figure.x - 40, figure.y, 40, 18)), 20); // "$480"
    EXPECT_GT(Ink(IRect(tip.x - 150, tip.y - 38, 300, 38)), 60);
    const IPoint total = widget->effectsByName.at("total")->position;
    EXPECT_GT(Ink(IRect(total.x + 120, total.y - 14, 100, 30)), 100) << "the total";
    // The "next" button's word, left of its arrow.
    EXPECT_GT(Ink(IRect(230, 20, 70, 24)), 40);
}

// A bonus level's screen: the money its bombs brought on their row, and the
// total under the line (the jar gets none of it).
TEST_F(StatScreenPixels, ABonusLevelShowsItsBombMoneyAndTheTotal)
{
    ContentTexts texts({"text/GameTexts.xml", "match3/statistics/texts.xml"});
    struct BonusLevel {
        BonusLevel() { gameInfo.SetBonusLevel(true); }
        ~BonusLevel() { gameInfo.SetBonusLevel(false); }
    } bonus;
    widget->AcceptMessage(Message("FirstStartLayer"));
    widget->AcceptMessage(Message("start level"));
    for (const char* bomb : {"bomb1", "bomb2", "bomb3"})
        widget->AcceptMessage(Message("stat", bomb));
    widget->record.timePass = 30;
    widget->record.levelTime = 100;
    ShowToTheEnd();
    Frame();
    ASSERT_EQ(widget->VariantName(), "bonus_level");
    EXPECT_EQ(widget->bombMoney, 80 + 90 + 100);
    const auto bomb = widget->effectsByName.find("bomb"), total = widget->effectsByName.find("total");
    ASSERT_NE(bomb, widget->effectsByName.end()) << "no row of the bombs' money";
    ASSERT_NE(total, widget->effectsByName.end()) << "no total";
    const IPoint figure = bomb->second->position, sum = total->second->position;
    EXPECT_GT(Ink(IRect(figure.x - 40, figure.y, 40, 18)), 20) << "$270";
    EXPECT_GT(Ink(IRect(sum.x + 120, sum.y - 14, 100, 30)), 100) << "the total";
}

// The layer as the game loads it: the ribbon stands centred over the
// panel and carries the title; the arrows page the tips seen so far and
// look pale while there is no page to turn to.
TEST_F(StatScreenPixels, TheRibbonCarriesTheTitleAndTheArrowsTurnThePages)
{
    ContentTexts texts({"text/GameTexts.xml", "match3/statistics/texts.xml"});
    Core::guiManager().DeleteAllLayers();
    GUI::RegisterWidgetType("Match3Statistic", &CreateMatch3Statistic);
    GUI::RegisterWidgetType("RandomTexture", &CreateRandomTexture);
    GUI::RegisterEngineWidgetTypes();
    Core::guiManager().LoadLayers("match3/statistics_layers.xml");
    ASSERT_TRUE(Core::guiManager().HasLayer("Match3Statistic"));
    Layer* layer = Core::guiManager().getLayer("Match3Statistic");
    widget = static_cast<Match3Statistic*>(layer->getWidget("Statistic"));
    GUI::Widget* left = layer->getWidget("Stat_Left_Arrow");
    GUI::Widget* right = layer->getWidget("Stat_Right_Arrow");
    ASSERT_TRUE(widget && left && right && layer->getWidget("CaptionText"));

    // Tip 1 was seen before: this screen shows tip 2, the newest.
    gameInfo.setLocalInt("CurrentTips", 1);
    gameInfo.setGlobalInt("NumOfTips", 6);
    layer->Init();
    widget->AcceptMessage(Message("FirstStartLayer"));
    widget->AcceptMessage(Message("start level"));
    ShowToTheEnd();
    auto& tips = static_cast<Tips&>(*widget->effectsByName.at("tip"));
    EXPECT_EQ(tips.currentTip, 2);
    auto frame = [&] {
        for (int i = 0; i < 5; ++i)
            layer->Update(0.2f);
        renderDevice.BeginScene();
        layer->Draw(1.0f, 0.0f);
    };
    auto arrowInk = [&](int x) { return Ink(IRect(x - kPanelAt.x + 10, 251 - kPanelAt.y + 10, 20, 20)); };
    frame();
    // The ribbon, 320 wide, is centred over the panel with the title on it.
    for (int x : {352 + 6, 672 - 6})
        EXPECT_GT(At(x, 630).r, 150) << "the ribbon at " << x;
    EXPECT_GT(Ink(IRect(512 - 60 - kPanelAt.x, 630 - 10 - kPanelAt.y, 120, 20)), 60) << "the title";
    // Back to tip 1 is open, on to a newer one is not, and it shows.
    EXPECT_TRUE(static_cast<GUI::SmoothButton*>(left)->IsEnabled());
    EXPECT_FALSE(static_cast<GUI::SmoothButton*>(right)->IsEnabled());
    EXPECT_GT(arrowInk(246), 3 * arrowInk(738) + 10);

    // The left arrow's press (the layer's script hands it on) turns back.
    const IPoint leftAt(246 + 20, 251 + 20);
    layer->MouseDown(leftAt);
    layer->MouseUp(leftAt);
    bool pressed = false;
    while (!Core::messageManager.isEmpty()) {
        const Message message = Core::messageManager.PopMessage();
        if (message.is("Stat_Left_Arrow", "press")) {
            pressed = true;
            widget->AcceptMessage(Message("Left_Arrow_Press"));
        }
    }
    ASSERT_TRUE(pressed);
    for (int i = 0; i < 5; ++i)
        widget->Update(0.1f);
    EXPECT_EQ(tips.currentTip, 1);
    EXPECT_EQ(tips.currentPage, Core::GetTextTable().GetText("Tips1"));
    EXPECT_FALSE(static_cast<GUI::SmoothButton*>(left)->IsEnabled());
    EXPECT_TRUE(static_cast<GUI::SmoothButton*>(right)->IsEnabled());
    frame();
    EXPECT_GT(arrowInk(738), 3 * arrowInk(246) + 10);
    layer->Deinit();
    Core::guiManager().DeleteAllLayers();
    GUI::ClearWidgetTypes();
    widget = nullptr;
}

} // namespace
