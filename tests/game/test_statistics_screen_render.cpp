// The statistics screen as the player sees it, offscreen with the content's
// layout, panel, chicken, fonts and button: half a second after "show" the
// shade is half in around the panel and the chicken has landed; once the
// buttons take part the shade is whole, the total is written and the "next"
// button is drawn.
#include "statistics/Match3Statistic.h"
#include "ContentRenderTest.h"

#include "base/GameInfo.h"
#include "Match3TestSupport.h"

#include "../render/RenderFixture.h"

#include "core/IResourceManager.h"
#include "core/Message.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <unistd.h>

namespace {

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
            for (const char* name : {"Stat_Text", "Stat_Total_Money", "TextInPanel"}) {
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

} // namespace
