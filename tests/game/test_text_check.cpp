// The text-layout check of unattended runs, on layers built to break its
// rules beside texts that keep them: texts leaving the window, two widgets'
// texts on one spot, tool-tips leaving the window, a character's words
// under a dialogue's bubble; and what it leaves alone
// (lines of one text, a widget's own texts, other layers, tool-tip texts,
// texts nobody sees).
#include "controls/HintWindow.h"

#include "../render/RenderFixture.h"
#include "../render/TextTestUtil.h"
#include "ControlsTestSupport.h"

#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/Text.h"
#include "render/TextCheck.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

// A widget that draws its word twice, the second a pixel off (a shadow),
// and the tool-tip it is given.
class Overlay : public GUI::Widget
{
public:
    Overlay(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element) {}
    void Draw() override
    {
        SetCurrentFont("default");
        PrintTextAt(float(_position.x), float(_position.y), "Shadowed", 1.0f, 2, false);
        PrintTextAt(float(_position.x + 1), float(_position.y + 1), "Shadowed", 1.0f, 2, false);
        if (tip)
            tip->Draw();
    }
    static HintWindow* tip;
};

HintWindow* Overlay::tip = nullptr;

GUI::Widget* CreateOverlay(TiXmlElement* element)
{
    return new Overlay(GUI::WidgetNameOf(element), element);
}

// A tool-tip with the text, fully visible, its box centred above the anchor.
std::unique_ptr<HintWindow> VisibleTip(TText& text, const IPoint& anchor)
{
    std::unique_ptr<HintWindow> tip(new HintWindow("", anchor, IPoint(0, 0), 0, "#none", false));
    tip->SetText(&text);
    tip->HideAfter(10.0f);
    tip->Update(0.0f);
    return tip;
}

class TextCheckRun : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        UnloadAllFonts();
        texttest::LoadTestFont("default");
        GUI::RegisterEngineWidgetTypes();
        GUI::RegisterWidgetType("Overlay", &CreateOverlay);
        ASSERT_TRUE(doc.LoadFile(std::string(HM_TEST_DATA) + "/gui/text_check.xml"));
        for (TiXmlElement* e = doc.RootElement()->FirstChildElement("Layer"); e; e = e->NextSiblingElement("Layer"))
            layers.emplace_back(new Layer(e, "text_check.xml"));
        TextCheck::Start(1024, 768, [this](const std::string& line) { faults.push_back(line); });
    }
    void TearDown() override
    {
        TextCheck::Stop();
        Overlay::tip = nullptr;
        layers.clear();
        UnloadAllFonts();
        RenderTest::TearDown();
    }

    void DrawFrame(long frame, const std::vector<HintWindow*>& tips = {})
    {
        TextCheck::BeginFrame(frame);
        for (auto& layer : layers)
            layer->Draw(1.0f, 0.0f);
        for (HintWindow* tip : tips)
            tip->Draw();
        TextCheck::EndFrame();
    }

    // The fault lines holding every piece.
    int Count(const std::vector<std::string>& pieces) const
    {
        int n = 0;
        for (const std::string& line : faults) {
            bool all = true;
            for (const std::string& piece : pieces)
                all = all && line.find(piece) != std::string::npos;
            n += all ? 1 : 0;
        }
        return n;
    }

    texttest::ContentFolder folder;
    PictureShelf shelf;
    SoundLog services;
    TiXmlDocument doc;
    std::vector<std::unique_ptr<Layer>> layers;
    std::vector<std::string> faults;
};

TEST_F(TextCheckRun, EachBrokenRuleIsReportedOnceWithTextOwnerAndFrame)
{
    // Inside the window, laid over the "Price" text by the overlay widget:
    // the tip covers what lies under it.
    TText covering("", "Covering tip");
    std::unique_ptr<HintWindow> inside = VisibleTip(covering, IPoint(300, 290));
    Overlay::tip = inside.get();
    // Wider than the window: no place keeps it inside.
    std::string words = "A tip far too wide for the edge,";
    while (words.size() < 400)
        words += " and for any place in the window it could be moved to";
    TText wide("", words);
    std::unique_ptr<HintWindow> outside = VisibleTip(wide, IPoint(1010, 600));

    // Overlaps count at once; a box cut by the edge once it stands still
    // there for a second frame.
    DrawFrame(7, {outside.get()});
    EXPECT_EQ(faults.size(), 1u);
    DrawFrame(8, {outside.get()});
    DrawFrame(9, {outside.get()});

    const struct {
        std::vector<std::string> pieces;
    } expected[] = {
        {{"the text \"Out on the right\" of Broken/farRight", "leaves the window 1024x768", "in frame 8"}},
        {{"the text \"Pushed up\" of Broken/pushedUp", "leaves the window", "in frame 8"}},
        {{"\"Price\" of Broken/price", "\"Label\" of Broken/label", "overlap", "in frame 7"}},
        {{"the tool-tip \"A tip far too wide for the edge,", "leaves the window", "in frame 8"}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Count(e.pieces), 1) << e.pieces.front();
    std::string all;
    for (const std::string& line : faults)
        all += line + "\n";
    EXPECT_EQ(faults.size(), std::size(expected)) << all;
    for (const std::string& line : faults)
        EXPECT_EQ(line.rfind("Text layout fault: ", 0), 0u) << line;
}

// Words drawn on a board must stay on it: the money beside its board stood
// on the screen's frame. The plate's box goes through the world matrix as
// the texts do.
TEST_F(TextCheckRun, ATextLeavingItsPlateIsReportedOnce)
{
    SetCurrentFont("default");
    for (long frame = 3; frame <= 4; ++frame) {
        TextCheck::BeginFrame(frame);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(50.0f, 0.0f, 0.0f));
        {
            const TextCheck::PlateScope plate(100.0f, 100.0f, 300.0f, 140.0f);
            PrintTextAt(120.0f, 110.0f, "On the board", 1.0f, 0, false);
            PrintTextAt(280.0f, 110.0f, "Off the board", 1.0f, 0, false);
        }
        PrintTextAt(400.0f, 110.0f, "No board", 1.0f, 0, false);
        renderDevice.PopMatrix();
        TextCheck::EndFrame();
    }
    std::string all;
    for (const std::string& line : faults)
        all += line + "\n";
    EXPECT_EQ(faults.size(), 1u) << all;
    EXPECT_EQ(Count({"the text \"Off the board\"", "leaves its plate (150,100)-(350,140)", "in frame 3"}), 1) << all;
}

// A dialogue's bubble covers the screen under it: a character's words
// there, of any layer, drawn before or after it, are a fault; the bubble's
// own words are not, nor words beside it, nor a screen's other texts.
TEST_F(TextCheckRun, WordsUnderOrOnACoverAreReportedOnce)
{
    SetCurrentFont("default");
    int bubble = 0;
    const std::string ranch = "Ranch", hub = "Hub";
    for (long frame = 5; frame <= 6; ++frame) {
        TextCheck::BeginFrame(frame);
        {
            const TextCheck::LayerScope layer(ranch);
            PrintTextAt(160.0f, 140.0f, "A button under", 1.0f, 0, false);
            const TextCheck::SpeechScope speech;
            PrintTextAt(150.0f, 110.0f, "Chatter under", 1.0f, 0, false);
            PrintTextAt(500.0f, 110.0f, "Chatter beside", 1.0f, 0, false);
        }
        {
            const TextCheck::LayerScope layer(hub);
            renderDevice.PushMatrix();
            renderDevice.Translate(Vector3(50.0f, 0.0f, 0.0f));
            const TextCheck::CoverScope cover(&bubble);
            TextCheck::RecordCover("the bubble", 50.0f, 100.0f, 250.0f, 160.0f);
            PrintTextAt(120.0f, 130.0f, "Its own words", 1.0f, 0, false);
            renderDevice.PopMatrix();
        }
        {
            const TextCheck::LayerScope layer(ranch);
            const TextCheck::SpeechScope speech;
            PrintTextAt(120.0f, 145.0f, "Chatter on", 1.0f, 0, false);
        }
        TextCheck::EndFrame();
    }
    std::string all;
    for (const std::string& line : faults)
        all += line + "\n";
    EXPECT_EQ(faults.size(), 2u) << all;
    for (const char* text : {"\"Chatter under\"", "\"Chatter on\""})
        EXPECT_EQ(Count({text, "lie under or on the bubble (100,100)-(300,160)", "in frame 5"}), 1) << all;
}

TEST_F(TextCheckRun, BoxesAreInWindowPixelsThroughTheLayersAndWidgetsMoves)
{
    DrawFrame(1);
    DrawFrame(2);
    // "Pushed up" (44 x 10: P 6, five small letters 25, a space 3, two small
    // letters 10) centred at 500 in a panel at (500, 700), hanging
    // from 75 above it.
    EXPECT_EQ(Count({"\"Pushed up\"", "at (478,765)-(522,775)"}), 1);
}

TEST_F(TextCheckRun, TextsNobodySeesAreNotChecked)
{
    const struct {
        const char* what;
        std::function<void()> draw;
    } cases[] = {
        {"hidden under a layer that covers the screen",
         [&] {
             renderDevice.GetDevice().SetBackBufferDrawsHidden(true);
             DrawFrame(1);
             renderDevice.GetDevice().SetBackBufferDrawsHidden(false);
         }},
        {"fully transparent",
         [&] {
             PushAlpha(0.0f);
             DrawFrame(1);
             PopAlpha();
         }},
        {"moved by a screen change",
         [&] {
             const TextCheck::UncheckedScope moving;
             DrawFrame(1);
         }},
        {"outside a frame",
         [&] {
             for (auto& layer : layers)
                 layer->Draw(1.0f, 0.0f);
             TextCheck::EndFrame();
         }},
    };
    for (const auto& c : cases) {
        c.draw();
        EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults.front());
        faults.clear();
    }
    // Sliding through the window's edge, a text never stands still there.
    for (int frame = 1; frame <= 3; ++frame) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(0.0f, float(-20 * frame), 0.0f));
        DrawFrame(frame);
        renderDevice.PopMatrix();
    }
    EXPECT_EQ(Count({"leaves the window"}), 0);
    // Drawn plainly, the same layers are reported (started again, the
    // overlap reported while sliding counts anew).
    faults.clear();
    TextCheck::Start(1024, 768, [this](const std::string& line) { faults.push_back(line); });
    DrawFrame(2);
    DrawFrame(3);
    EXPECT_EQ(faults.size(), 3u);
}

} // namespace
