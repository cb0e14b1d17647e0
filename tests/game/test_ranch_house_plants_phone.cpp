// The farm house and its door, the plants and the telephone.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "fauna/Dog.h"
#include "ranch/Garden.h"
#include "ranch/GardenPhone.h"
#include "ranch/RanchHouse.h"
#include "ranch/RanchPlant.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"

#include "core/Random.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

namespace {

struct Element
{
    explicit Element(const std::string& xml) : text(xml.begin(), xml.end())
    {
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    const GardenXmlNode* node() const { return document.first_node(); }
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

class SampleLog : public GameSounds
{
public:
    SampleLog() { SetGameSounds(this); }
    ~SampleLog() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        return static_cast<int>(played.size());
    }
    std::vector<std::string> played;
};

class RanchPieces : public ::testing::Test
{
protected:
    RanchPieces()
    {
        SeedRandom(11);
        shelf.Add("House", controlstest::Solid(64, 64, Color(180, 180, 180)));
        shelf.Add("Window", controlstest::Solid(8, 8, Color(255, 255, 0)));
        shelf.Add("BrokenWindow", controlstest::Solid(6, 6, Color(20, 20, 20)));
        shelf.Add("Bush", controlstest::Solid(20, 40, Color(0, 160, 0)));
        shelf.Add("SproutBush", controlstest::Solid(10, 12, Color(0, 220, 0)));
        shelf.Add("Handset", controlstest::Solid(12, 6, Color(20, 20, 20)));
        shelf.Add("PhoneBody", controlstest::Solid(20, 30, Color(120, 0, 0)));
        garden = std::make_unique<Garden>("Garden");
        previousGarden = gameInfo.getLocalInt("GardenLevelNumber", 0);
        previousBuy = gameInfo.getLocalInt("PlantBuyLevelNumber", 0);
    }
    ~RanchPieces() override
    {
        gameInfo.setLocalInt("GardenLevelNumber", previousGarden);
        gameInfo.setLocalInt("PlantBuyLevelNumber", previousBuy);
    }
    int Reports() const
    {
        const std::string text = log.Text();
        int n = 0;
        for (std::size_t at = text.find("GardenObjects, line"); at != std::string::npos;
             at = text.find("GardenObjects, line", at + 1))
            ++n;
        return n;
    }
    template <class T> std::unique_ptr<T> Make(const std::string& xml, const std::string& name)
    {
        Element element(xml);
        return std::make_unique<T>(element.node(), name);
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    controlstest::PictureShelf shelf;
    SampleLog sounds;
    std::unique_ptr<Garden> garden;
    int previousGarden = 0;
    int previousBuy = 0;
};

const float kFrame = 1.0f / 60.0f;

// ---- the house ----------------------------------------------------------------------------

Message LightOn(bool left)
{
    Message message("LightOn");
    message.getVariables().setBool("Left", left);
    return message;
}

TEST_F(RanchPieces, TheLightFollowsItsSideAndTheBrokenWindowsCollect)
{
    for (bool lightLeft : {false, true}) {
        const std::string side = lightLeft ? "true" : "false";
        auto house = Make<ZirizHouse>("<Object type='ZirizHouse' x='100' y='200' yBound='0' texID='House'>"
                                      "<Light texLight='Window' left='" + side + "' x='5' y='6'/></Object>",
                                      "House");
        house->AcceptMessage(LightOn(false));
        EXPECT_EQ(house->decoration.lightOn, !lightLeft) << side;
        house->AcceptMessage(LightOn(true));
        EXPECT_TRUE(house->decoration.lightOn) << side;
        house->AcceptMessage(Message("LightOff"));
        EXPECT_FALSE(house->decoration.lightOn) << side;
    }
    auto house = Make<RanchHouseAppear>("<Object type='RanchHouseAppear' x='100' y='200' yBound='0' texID='House'/>",
                                        "House");
    Message broken("AddBroken");
    broken.getVariables().setPoint("pos", IPoint(130, 240));
    house->AcceptMessage(broken);
    house->AcceptMessage(broken);
    EXPECT_EQ(house->decoration.brokenPoints.size(), 2u);
    house->AcceptMessage(Message("DeleteBroken"));
    EXPECT_TRUE(house->decoration.brokenPoints.empty());
    // Without a Light child nothing lights.
    house->AcceptMessage(LightOn(false));
    house->Draw();
    EXPECT_EQ(Reports(), 0);
}

TEST_F(RanchPieces, ALoadedHouseShowsAtOnceAndABoughtOneCrossFades)
{
    auto house = Make<RanchHouseAppear>("<Object type='RanchHouseAppear' x='100' y='200' yBound='0' texID='House'>"
                                        "<posBuy x='90' y='150'/></Object>",
                                        "House");
    EXPECT_FLOAT_EQ(house->sinceBuilt, 3.0f);
    EXPECT_FLOAT_EQ(house->buyPosition.x, 90.0f);
    house->SetHighlight(1, -1000.0f);
    EXPECT_FLOAT_EQ(house->sinceBuilt, 0.0f);
    for (int frame = 0; frame < 120 && house->highlightMode; ++frame)
        house->Update(kFrame);
    EXPECT_EQ(house->highlightMode, 0);
    house->Update(1.5f);
    EXPECT_NEAR(house->sinceBuilt, 1.5f, 0.02f);

    TiXmlElement element("Object");
    house->SaveToXml(&element);
    EXPECT_STREQ(element.Attribute("type"), "RanchHouseAppear");
    EXPECT_STREQ(element.FirstChildElement("posBuy")->Attribute("x"), "90");
    EXPECT_EQ(element.FirstChildElement("Light"), nullptr);
}

TEST_F(RanchPieces, ALightWithoutItsAttributesIsReported)
{
    auto house = Make<ZirizHouse>("<Object type='ZirizHouse' x='1' y='2' yBound='0' texID='House'><Light/></Object>",
                                  "House");
    EXPECT_EQ(Reports(), 2);
    EXPECT_EQ(house->decoration.lightTexture, nullptr);
    house->AcceptMessage(LightOn(false));
    house->Draw();
    TiXmlElement element("Object");
    house->SaveToXml(&element);
    EXPECT_STREQ(element.Attribute("type"), "ZirizHouse");
    EXPECT_EQ(element.FirstChildElement("Light"), nullptr);
}

TEST_F(RanchPieces, TheDoorOpensForACharacterInFrontAndClosesWhenAllHaveGone)
{
    auto door = Make<HouseDoor>("<Object type='HouseDoor' x='520' y='600' yBound='0' texID='Nowhere'/>", "Door");
    // The missing animation is logged as an error (no assertion); the door still works.
    EXPECT_EQ(Reports(), 0);
    EXPECT_NE(log.Text().find("Door has no animation Nowhere; it is not drawn"), std::string::npos);
    Dog dog;
    struct Case
    {
        int from;
        float x, y;
        int after;
    };
    // (650, 650) lies between the boxes: a closed door stays closed, an
    // open one stays open.
    const Case cases[] = {{HouseDoor::Closed, 650, 650, HouseDoor::Closed},
                          {HouseDoor::Open, 650, 650, HouseDoor::Open},
                          {HouseDoor::Closed, 560, 670, HouseDoor::Opening},
                          {HouseDoor::Open, 700, 650, HouseDoor::Closing},
                          {HouseDoor::Closed, 614, 670, HouseDoor::Closed}};
    for (const Case& c : cases) {
        door->doorState = c.from;
        dog.x = c.x;
        dog.y = c.y;
        door->Update(kFrame);
        EXPECT_EQ(door->doorState, c.after) << c.x << "," << c.y;
    }
    // Without frames an opening ends at once.
    door->doorState = HouseDoor::Opening;
    door->Update(kFrame);
    EXPECT_EQ(door->doorState, HouseDoor::Open);

    door->AcceptMessage(Message("Close"));
    door->AcceptMessage(Message("Open"));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Gate2", "Gate1"}));
}

TEST_F(RanchPieces, TheDoorsBuyPauseIsKeptOrReplaced)
{
    auto door = Make<HouseDoor>("<Object type='HouseDoor' x='520' y='600' yBound='0' buyPause='4'/>", "Door");
    door->SetHighlight(1, -1000.0f);
    EXPECT_FLOAT_EQ(door->highlightPause, 4.0f);
    door->SetHighlight(1, 2.5f);
    EXPECT_FLOAT_EQ(door->highlightPause, 2.5f);
    EXPECT_FLOAT_EQ(door->buyPause, 2.5f);
    // A third into the buy, an open door starts closing with its sound.
    door->doorState = HouseDoor::Open;
    door->highlightPause = 0.0f;
    door->highlightProgress = 0.4f;
    door->Draw();
    EXPECT_EQ(door->doorState, HouseDoor::Closing);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Gate2"}));
}

// ---- the plants ---------------------------------------------------------------------------

std::string PlantXml(int startLevel, const std::string& type = "RanchPlant")
{
    return "<Object type='" + type + "' x='300' y='200' yBound='0' texID='Bush' buyPause='7'>"
           "<AdditionalParams amp='4' timeScale='1.5' x='10' y='2' startLevel='" + std::to_string(startLevel) +
           "' xRostok='5' yRostok='1'/></Object>";
}

TEST_F(RanchPieces, PlantsGrowWithTheLevelsPlayed)
{
    gameInfo.setLocalInt("PlantBuyLevelNumber", 0);
    gameInfo.setLocalInt("GardenLevelNumber", 0);
    struct Case
    {
        int startLevel;
        int stage; // n = 6 - startLevel, wrapped above 15 (2^31 + 6 leaves 14)
    };
    const Case cases[] = {{4, 0}, {3, 1}, {-1, 2}, {-9, 2}, {-10, 0}, {-16, 2}, {INT_MIN, 2}, {INT_MAX, 0}};
    for (const Case& c : cases) {
        auto plant = Make<RanchPlant>(PlantXml(c.startLevel), "Bush");
        EXPECT_EQ(plant->stage, c.stage) << c.startLevel;
    }
    // Later levels move the stage on "SetState"; "SetRostok" makes a sprout.
    auto plant = Make<RanchPlant>(PlantXml(4), "Bush");
    gameInfo.setLocalInt("GardenLevelNumber", 1);
    plant->AcceptMessage(Message("SetState"));
    EXPECT_EQ(plant->stage, 1);
    plant->AcceptMessage(Message("SetRostok"));
    EXPECT_EQ(plant->stage, 1);
    EXPECT_EQ(Reports(), 0);
}

TEST_F(RanchPieces, ABoughtPlantStartsAsASproutAfterTwoSeconds)
{
    gameInfo.setLocalInt("PlantBuyLevelNumber", 0);
    gameInfo.setLocalInt("GardenLevelNumber", 0);
    auto plant = Make<RanchPlant>(PlantXml(-1), "Bush");
    EXPECT_EQ(plant->stage, 2);
    EXPECT_FLOAT_EQ(plant->buyPause, 2.0f);
    plant->SetHighlight(1, 5.0f);
    EXPECT_EQ(plant->stage, 1);
    EXPECT_FLOAT_EQ(plant->highlightPause, 2.0f);
    EXPECT_GE(plant->scale, 0.7f);
    EXPECT_LT(plant->scale, 1.0f);
    EXPECT_FLOAT_EQ(plant->CurrentScale(), 0.0f);
    for (int frame = 0; frame < 60 * 4 && plant->highlightMode; ++frame)
        plant->Update(kFrame);
    EXPECT_EQ(plant->highlightMode, 0);
    EXPECT_FLOAT_EQ(plant->CurrentScale(), plant->scale);

    TiXmlElement element("Object");
    plant->SaveToXml(&element);
    EXPECT_STREQ(element.Attribute("buyPause"), "2");
    const TiXmlElement* params = element.FirstChildElement("AdditionalParams");
    ASSERT_NE(params, nullptr);
    std::vector<std::string> order;
    for (const TiXmlAttribute* a = params->FirstAttribute(); a; a = a->Next())
        order.push_back(a->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"startLevel", "amp", "timeScale", "xRostok", "yRostok", "x", "y"}));
}

TEST_F(RanchPieces, TheMousePushIsBoundedAndTheWindSettlesAtZero)
{
    gameInfo.setLocalInt("PlantBuyLevelNumber", 0);
    gameInfo.setLocalInt("GardenLevelNumber", 0);
    auto plant = Make<RanchPlant>(PlantXml(-1), "Bush");
    // Foot at (310, 202), 40 high: a fast sweep right through it.
    plant->lastMouse = IPoint(200, 210);
    plant->MouseMove(IPoint(310, 210));
    EXPECT_FLOAT_EQ(plant->windSpeed, 700.0f / 400.0f * 100.0f / 80.0f);
    // Left, and not at all once it moves fast.
    plant->windSpeed = 0.0f;
    plant->MouseMove(IPoint(305, 210));
    EXPECT_LT(plant->windSpeed, 0.0f);
    plant->windSpeed = 5.0f;
    plant->MouseMove(IPoint(315, 210));
    EXPECT_FLOAT_EQ(plant->windSpeed, 5.0f);
    // Above the plant: no push.
    plant->windSpeed = 0.0f;
    plant->MouseMove(IPoint(300, 260));
    EXPECT_FLOAT_EQ(plant->windSpeed, 0.0f);

    plant->windSpeed = 2.0f;
    float bent = 0.0f;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        plant->Update(kFrame);
        bent = std::max(bent, plant->wind);
    }
    EXPECT_GT(bent, 0.5f);
    EXPECT_EQ(plant->wind, 0.0f);
    EXPECT_EQ(plant->windSpeed, 0.0f);

    auto old = Make<RanchPlantOld>(PlantXml(0, "RanchPlantOld"), "Bush");
    old->lastMouse = IPoint(200, 210);
    old->MouseMove(IPoint(310, 210));
    EXPECT_FLOAT_EQ(old->windSpeed, 600.0f / 400.0f * 100.0f / 80.0f);
}

TEST_F(RanchPieces, ABoughtOldPlantEndsVisible)
{
    auto old = Make<RanchPlantOld>(PlantXml(0, "RanchPlantOld"), "Bush");
    old->SetHighlight(1, -1000.0f);
    EXPECT_FLOAT_EQ(old->highlightPause, 7.0f);
    for (int frame = 0; frame < 60 * 10; ++frame)
        old->Update(kFrame);
    EXPECT_EQ(old->highlightMode, 0);
    old->AcceptMessage(Message("SetWindVector"));
    TiXmlElement element("Object");
    old->SaveToXml(&element);
    std::vector<std::string> order;
    for (const TiXmlAttribute* a = element.FirstChildElement("AdditionalParams")->FirstAttribute(); a; a = a->Next())
        order.push_back(a->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"amp", "timeScale", "x", "y"}));
}

TEST_F(RanchPieces, APlantWithoutItsParametersIsReported)
{
    auto plant = Make<RanchPlant>("<Object type='RanchPlant' x='1' y='2' yBound='0' texID='Bush'/>", "Bush");
    EXPECT_EQ(Reports(), 1);
    EXPECT_FLOAT_EQ(plant->amp, 0.0f);
    auto carrot = Make<RanchCarrot>("<Object type='RanchCarrot' x='1' y='2' yBound='0' texID='Bush'>"
                                    "<AdditionalParams x='1' y='1'/></Object>",
                                    "Bush");
    EXPECT_EQ(Reports(), 1 + 5);
    carrot->stage = 2;
    carrot->Draw();
}

// ---- the telephone ------------------------------------------------------------------------

Message WithPause(const char* name, float pause)
{
    Message message(name);
    message.getVariables().setFloat("pause", pause);
    return message;
}

std::unique_ptr<GardenPhone> MakePhone()
{
    Element element("<Object type='Phone' x='400' y='300' yBound='0' texID='Handset'/>");
    return std::make_unique<GardenPhone>(element.node(), "Phone1");
}

TEST_F(RanchPieces, ThePhoneWaitsItsPauseThenFadesInATenth)
{
    auto phone = MakePhone();
    EXPECT_TRUE(phone->activeObject);
    phone->AcceptMessage(WithPause("StartDisappear", 2.0f));
    for (int frame = 0; frame < 120; ++frame)
        phone->Update(kFrame);
    EXPECT_FLOAT_EQ(phone->visibility, 1.0f);
    for (int frame = 0; frame < 7; ++frame)
        phone->Update(kFrame);
    EXPECT_FLOAT_EQ(phone->visibility, 0.0f);

    // While ringing "StartAppear" only stops the ringing; the second one
    // brings the phone back after its pause.
    phone->AcceptMessage(Message("StartDzin"));
    phone->AcceptMessage(WithPause("StartAppear", 1.0f));
    EXPECT_FALSE(phone->ringing);
    EXPECT_TRUE(phone->disappearing);
    phone->AcceptMessage(WithPause("StartAppear", 1.0f));
    EXPECT_FALSE(phone->disappearing);
    for (int frame = 0; frame < 66; ++frame)
        phone->Update(kFrame);
    EXPECT_GT(phone->visibility, 0.0f);
    for (int frame = 0; frame < 7; ++frame)
        phone->Update(kFrame);
    EXPECT_FLOAT_EQ(phone->visibility, 1.0f);
}

TEST_F(RanchPieces, ThePhoneRingsASecondAndPausesASecond)
{
    auto phone = MakePhone();
    phone->AcceptMessage(Message("StartDzin"));
    // Half a second, then a ring; the next ring two seconds later.
    int rings = 0;
    std::vector<int> startFrames;
    for (int frame = 1; frame <= 60 * 5; ++frame) {
        phone->Update(kFrame);
        if (static_cast<int>(sounds.played.size()) > rings) {
            rings = static_cast<int>(sounds.played.size());
            startFrames.push_back(frame);
        }
    }
    ASSERT_GE(startFrames.size(), 2u);
    EXPECT_NEAR(startFrames[0] * kFrame, 0.5f, 2.0f * kFrame);
    EXPECT_NEAR((startFrames[1] - startFrames[0]) * kFrame, 2.0f, 3.0f * kFrame);
    EXPECT_EQ(sounds.played[0], "PhoneDzin");
    phone->AcceptMessage(Message("EndDzin"));
    const std::size_t before = sounds.played.size();
    for (int frame = 0; frame < 60 * 3; ++frame)
        phone->Update(kFrame);
    EXPECT_EQ(sounds.played.size(), before);
}

TEST_F(RanchPieces, ThePhoneTakesClicksOnItsSmallArea)
{
    auto phone = MakePhone();
    struct Case
    {
        int dx, dy;
        bool over;
    };
    const Case cases[] = {{0, 0, true},   {-1, -1, true}, {19, 29, true},  {-2, 5, false},
                          {20, 5, false}, {5, 30, false}, {5, -25, false}, {5, 55, false}};
    for (const Case& c : cases) {
        const IPoint at(400 + c.dx, 300 + c.dy);
        phone->MouseMove(at);
        EXPECT_EQ(phone->MouseDown(at), c.over) << c.dx << "," << c.dy;
        EXPECT_EQ(phone->IsMouseOver(), c.over);
    }
    TiXmlElement element("Object");
    phone->SaveToXml(&element);
    EXPECT_STREQ(element.Attribute("type"), "Phone");
    EXPECT_STREQ(element.Attribute("texID"), "Handset");
}

} // namespace
