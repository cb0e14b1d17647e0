// The shipped options layer of the hub (content/hub) with the game's widget
// types registered: every widget is built with its pictures and animations,
// and the layer draws offscreen; its title is written on the title board
// and each switch's label stands clear of its box and of the others. The shipped slot table and money text keys
// read without a gap.
#include "controls/CaptionDialog.h"
#include "controls/CheckBox.h"
#include "controls/ChickenPanel.h"
#include "controls/EggButton.h"
#include "controls/Lock.h"
#include "controls/MoneyCounter.h"

#include "HubTestSupport.h"

#include "app/ResourceManager.h"
#include "core/DiskIndex.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "render/Font.h"
#include "render/StreamingAnimation.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tinyxml.h>

namespace {

// Builds the options layer from the shipped XML with real pictures, and reads the shipped tables
// the same way, so a bad name or path shows up as a null widget, a blank pixel or a log line. The
// fixture moves the process into the content folder and lends the program its own resource
// manager, loaded with the hub, widget and shop groups, before a test body runs. Tests then
// register widget types, load the layer, look its widgets up by name, step time and probe pixels.
// Directory, resource manager, widget registry and text table are shared by the whole process, so
// each has to be put back.
class HubContent : public hubtest::HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        previous = std::filesystem::current_path();
        // The resource files and layers are named by relative paths, so the directory must change
        // before the first of them is loaded.
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        ForgetDiskIndex();
        Core::SetResourceManager(&manager);
        manager.LoadResourceFile("hub/resources.xml");
        manager.LoadResourceFile("widgets/resources.xml");
        manager.LoadResourceFile("hub/shop_resources.xml");
        manager.UploadGroup("Hub");
        manager.UploadGroup("Shop");
        manager.UploadGroup("Widgets");
    }
    void TearDown() override
    {
        // The manager is a member and is destroyed after TearDown, so the program has to point at
        // its own manager again before that.
        Core::SetResourceManager(&Core::ProgramResourceManager());
        std::filesystem::current_path(previous);
        ForgetDiskIndex();
        HubTest::TearDown();
    }
    // The cleared scene is opaque black, so a picture pixel that is itself pure black would count
    // as not drawn; the probes below need points with some colour.
    bool Drawn(int x, int y) { return rtest::Pixel(x, y) != 0xFF000000u; }

    std::filesystem::path previous;
    Core::ResourceManagerImpl manager;
};

TEST_F(HubContent, TheOptionsLayerBuildsEveryWidgetAndDraws)
{
    // The loader creates widgets by the type name in the XML, so the types have to be registered
    // before LoadLayers.
    GUI::RegisterWidgetType("CaptionDialog", &CreateCaptionDialog);
    GUI::RegisterWidgetType("CaptionDialogNew", &CreateCaptionDialogNew);
    GUI::RegisterWidgetType("CheckBoxQuillet", &CreateCheckBoxQuillet);
    GUI::RegisterWidgetType("EggButton", &CreateEggButton);
    GUI::RegisterWidgetType("ChickenPanel", &CreateChickenPanel);
    GUI::RegisterEngineWidgetTypes();
    Core::GUIManager gui;
    gui.LoadLayers("hub/options.xml");
    ASSERT_TRUE(gui.HasLayer("Options"));
    Layer* layer = gui.getLayer("Options");
    auto* title = dynamic_cast<CaptionDialog*>(layer->getWidget("title"));
    auto* switches = dynamic_cast<CaptionDialogNew*>(layer->getWidget("switches"));
    auto* music = dynamic_cast<CheckBox*>(layer->getWidget("Music"));
    auto* environment = dynamic_cast<CheckBox*>(layer->getWidget("Environment"));
    auto* chickens = dynamic_cast<ChickenPanel*>(layer->getWidget("chickens"));
    auto* back = dynamic_cast<EggButton*>(layer->getWidget("back"));
    // A dynamic_cast gives null both for a missing widget and for one of another type, so this one
    // line checks names and types together.
    ASSERT_TRUE(title && switches && music && environment && chickens && back);
    EXPECT_NE(title->GetBoard(), nullptr);
    EXPECT_TRUE(music->IsChecked());
    EXPECT_FALSE(environment->IsChecked());
    for (const auto& chicken : chickens->chickens)
        for (const auto& animation : chicken.animations) {
            ASSERT_NE(animation, nullptr);
            EXPECT_GT(animation->GetFrameCount(), 1);
        }

    layer->Init();
    // The chickens fall for one second: the first 0.6 s leaves them in the air, the second lands
    // them. The panel's bounce runs down at three times the frame time, 1 - 1.8, so it is over in
    // that same frame and the probes meet a resting panel.
    layer->Update(0.6f);
    layer->Update(0.6f);
    renderDevice.BeginScene();
    layer->Draw(1.0f, 0.0f);
    EXPECT_TRUE(Drawn(512, 560));                    // the title board
    EXPECT_TRUE(Drawn(300, 300));                    // the switches board
    // The sums below are a widget's position plus a point inside its picture.
    EXPECT_TRUE(Drawn(200 + 20, 330 + 20));          // a check box
    EXPECT_TRUE(Drawn(860 + 53, 300 + 65));          // the egg
    EXPECT_TRUE(Drawn(600 + 10, 60 + 50));           // the chicken panel
    EXPECT_TRUE(Drawn(600 + 170 + 65, 60 + 90 + 40)); // the fat chicken, landed
    EXPECT_TRUE(Drawn(40 + 100, 30 + 28));            // the engine's back button
    layer->Deinit();
    // Every widget found its pictures (the layer's background belongs to
    // the first content's resources, not read here).
    EXPECT_EQ(Log().find("has no \""), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Resource not found"), std::string::npos) << Log();
    // The registry outlives the test, so it is emptied for the next one.
    GUI::ClearWidgetTypes();
}

bool Overlap(const IRect& a, const IRect& b)
{
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: x 0 with
    // width 10 against x 10 fails at 10 < 10.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(HubContent, TheOptionsTitleIsWrittenAndNoLabelTouchesABox)
{
    // The fonts first, then the hub's texts, lent to the program's table.
    for (const char* name : {"BigMoney", "ButtonNormal"}) {
        TiXmlElement font("font");
        font.SetAttribute("name", name);
        ReadFontElement(&font);
    }
    Core::TextTable texts;
    ASSERT_TRUE(texts.LoadTextsXml("hub/texts.xml"));
    std::vector<std::string> lent;
    // emplace inserts only ids the program's table lacks, and just those are remembered; an id
    // already there keeps its text and survives the clean-up at the end.
    for (const auto& entry : texts.texts)
        if (Core::GetTextTable().texts.emplace(entry.first, entry.second).second)
            lent.push_back(entry.first);
    GUI::RegisterWidgetType("CaptionDialog", &CreateCaptionDialog);
    GUI::RegisterWidgetType("CaptionDialogNew", &CreateCaptionDialogNew);
    GUI::RegisterWidgetType("CheckBoxQuillet", &CreateCheckBoxQuillet);
    GUI::RegisterWidgetType("EggButton", &CreateEggButton);
    GUI::RegisterWidgetType("ChickenPanel", &CreateChickenPanel);
    GUI::RegisterEngineWidgetTypes();
    {
        // The inner block destroys the layers before the lent texts are erased and the widget
        // types cleared.
        Core::GUIManager gui;
        gui.LoadLayers("hub/options.xml");
        Layer* layer = gui.getLayer("Options");
        ASSERT_NE(layer, nullptr);
        EXPECT_NE(layer->getWidget("titleText"), nullptr);

        Render::Texture* box = manager.GetTexture("hub_box_normal");
        ASSERT_NE(box, nullptr);
        const IRect boxSize = box->GetBitmapRect();
        std::vector<IRect> labels, boxes;
        for (const char* name : {"Music", "Sound", "Environment", "Fullscreen"}) {
            SCOPED_TRACE(name);
            auto* check = dynamic_cast<CheckBox*>(layer->getWidget(name));
            ASSERT_NE(check, nullptr);
            const IPoint at = check->getPosition();
            const TextSize size = check->GetLabel().GetSize();
            // An empty label would pass every overlap check below, so a real width is required
            // first.
            EXPECT_GT(size.width, 20);
            // The label is written downwards from its point, aligned by its style.
            IPoint p(at.x + check->GetLabelOffset().x, at.y + check->GetLabelOffset().y);
            const int align = check->GetLabel().GetStyle().align;
            if (align == TextStyle::AlignCenter)
                p.x -= size.width / 2;
            else if (align == TextStyle::AlignRight)
                p.x -= size.width;
            // The y axis points up and the point is the label's upper edge: a centred 40 × 20
            // label at (100, 200) covers x 80 to 120 and y 180 to 200.
            labels.push_back(IRect(p.x, p.y - size.height, size.width, size.height));
            boxes.push_back(IRect(at.x, at.y, boxSize.width, boxSize.height));
        }
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = 0; j < labels.size(); ++j) {
                // Here i may equal j, since a label must also stay clear of its own box; only the
                // label against itself is skipped.
                EXPECT_FALSE(Overlap(labels[i], boxes[j])) << "label " << i << " over box " << j;
                if (i != j)
                    EXPECT_FALSE(Overlap(labels[i], labels[j])) << "labels " << i << " and " << j;
            }

        layer->Init();
        layer->Update(0.6f);
        layer->Update(0.6f);
        renderDevice.BeginScene();
        layer->Draw(1.0f, 0.0f);
        // The title's dark letters on the title board.
        int ink = 0;
        for (int y = 540; y < 580; ++y)
            for (int x = 440; x < 584; ++x) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                // Each match adds 1. Asking for more red than blue keeps the black of an undrawn
                // scene (0 > 0 is false) out of the count.
                ink += c.r < 120 && c.r > c.b && c.g < 90;
            }
        EXPECT_GT(ink, 80);
        layer->Deinit();
    }
    for (const std::string& id : lent)
        Core::GetTextTable().texts.erase(id);
    GUI::ClearWidgetTypes();
}

TEST_F(HubContent, TheShippedTablesAndTheirPicturesRead)
{
    SlotIcons table;
    table.Load();
    // An ASSERT, because the loop below indexes 20 rows without asking again.
    ASSERT_EQ(table.GetPurchaseCount(), 20);
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < table.GetIconCount(row); ++column)
            EXPECT_NE(table.GetIconTexture(row, column), nullptr) << row << "," << column;
    EXPECT_EQ(table.purchases[0].GetPriceRange(false), "$200 - $300");

    LetterText text("-10", IPoint(0, 0), IPoint(0, 0), 0.0f, 1.0f);
    text.SetKind(15);
    EXPECT_FLOAT_EQ(text.SizeAt(0.0f), 0.2f);
    EXPECT_FLOAT_EQ(text.AlphaAt(1.0f), 0.0f);

    Lock lock;
    lock.LoadTextures();
    lock.position = IPoint(400, 400);
    MoneyCounter counter;
    EXPECT_NE(counter.GetMoney(), -1);
    renderDevice.BeginScene();
    lock.Draw();
    // This is y 367, 33 pixels below the lock's position: the picture hangs under its point.
    EXPECT_TRUE(Drawn(400, 400 - 2 - 51 + 20));
    EXPECT_EQ(Log().find("has no"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Resource not found"), std::string::npos) << Log();
}

} // namespace
