/*
 * Swaps the garden's object creators, its catalogue, the sample player and a script function for
 * recorders that write into one shared journal, so that a test can compare what a click or message
 * set off. The constructor prepares the files, creators and script state. Ranch() then builds the
 * garden, which makes its objects through those creators, and empties the journal for the test's
 * own lines. Destruction runs the other way round: the garden goes first, while scripts, creators
 * and sounds are still in place.
 */
#pragma once
// A ranch for the tests of its clicks and of the messages about characters,
// animals and objects. On top of RanchControl (the recording hub and the
// scene that notes its clicks) it has a catalogue of its own, with the
// twenty kinds in their order and every name the messages address as an
// object that records its clicks and messages with their values; the four
// persons are recording instances of the person classes, so that the objects
// "Tom", "Dog", "LittlePeople" and "Linda" are also the current instances.
// Samples and the script function "CheckSound" are noted in the same
// journal: "Sample Name", "CheckSound Text".

#include "RanchControlFixture.h"

#include "fauna/Dog.h"
#include "base/GameSounds.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include "core/LuaBridge.h"
#include "core/Random.h"

extern "C" {
#include <lua.h>
}

#include <map>
#include <set>
#include <sstream>

namespace ranchpeople {

using ranchtest::Journal;

// "Name", then " data" when there is one, then " key=value" per value in
// name order (points as x,y).
inline std::string Describe(const Message& message)
{
    // Numbers take the stream's default format, so a float 1.0 reads "1" just like an int 1, and
    // 0.5 reads "0.5".
    std::ostringstream text;
    text << message.getPublisher();
    if (!message.getData().empty())
        text << " " << message.getData();
    for (const auto& value : message.getVariables().values()) {
        text << " " << value.first << "=";
        // The pointer form of boost::get gives null for another type instead of throwing, so the
        // chain tries one type after the other and ends at "?" for a type not listed.
        const VariableSet::Value& v = value.second;
        if (const bool* b = boost::get<bool>(&v))
            text << (*b ? "true" : "false");
        else if (const int* i = boost::get<int>(&v))
            text << *i;
        else if (const float* f = boost::get<float>(&v))
            text << *f;
        else if (const std::string* s = boost::get<std::string>(&v))
            text << *s;
        else if (const IPoint* p = boost::get<IPoint>(&v))
            text << p->x << "," << p->y;
        else
            text << "?";
    }
    return text.str();
}

// A ranch object that notes "Down Name" and "To Name Message..." and answers
// as the test sets it.
class Thing : public GardenObject
{
public:
    Thing(const GardenXmlNode* element, const std::string& objectName) : GardenObject(element, objectName) {}
    explicit Thing(const std::string& objectName) : GardenObject(objectName) {}
    // Deletions are noted too, in the same journal. The lines written while a fixture is torn down
    // do not reach the next test, because the base fixture's destructor clears the journal last.
    ~Thing() override { Journal().push_back("Delete " + name); }
    bool MouseDown(const IPoint&) override
    {
        Journal().push_back("Down " + name);
        return takes;
    }
    // The base class is not called, so a message is noted and has no further effect on the object.
    void AcceptMessage(const Message& message) override { Journal().push_back("To " + name + " " + Describe(message)); }
    // The answer is the publisher of the returned message, the text "true" or "false". A query
    // other than "IsDart" gets an empty message.
    Message QueryState(const Message& query) override
    {
        if (query.is("IsDart"))
            return Message(isDart ? "true" : "false");
        return Message();
    }
    // Never finished, whatever the test did with the object before.
    bool IsFinished() override { return false; }
    bool takes = false;
    bool isDart = false;
};

// The person classes with their behaviours noted: "Tom RunPlayWithDog",
// "Dog Finish 1", "LittlePeople RunGamak RockingInHammock4"...
template <class Person> class Noting : public Person
{
public:
    // The journal lines use this label and not an object name from the catalogue, as the person is
    // built by its default constructor.
    explicit Noting(const char* name) : label(name) {}
    // Replaces the person's own handling, so the message starts none of the real behaviours.
    void AcceptMessage(const Message& message) override
    {
        Journal().push_back("To " + label + " " + Describe(message));
    }
    // The press is noted but reported as not taken, unlike a Thing, whose answer the test can
    // choose.
    bool MouseDown(const IPoint&) override
    {
        Journal().push_back("Down " + label);
        return false;
    }
    void MouseMove(const IPoint&) override { Journal().push_back("Move " + label); }
    // The flag is written as 1 for all behaviours and 0 otherwise, which gives lines such as "Tom
    // Finish 0".
    void FastFinishCurrentBehaviuor(bool all) override
    {
        Journal().push_back(label + " Finish " + (all ? "1" : "0"));
    }
    const std::string label;
};

// Adds Tom's own behaviours to the common notes; the overrides only write a line and start
// nothing.
class NotingTom : public Noting<Tom>
{
public:
    NotingTom() : Noting<Tom>("Tom") {}
    void RunPlayWithDog(const std::string& text, float factor) override { Note("RunPlayWithDog", text, factor); }
    void RunCatchChicken(const std::string& text, float factor) override { Note("RunCatchChicken", text, factor); }
    // The bars keep empty arguments visible: "a", "", "c" and "" give "Tom RunRogatka a||c|". The
    // result true reports the run as started.
    bool RunRogatka(const std::string& a, const std::string& b, const std::string& c, const std::string& d) override
    {
        Journal().push_back("Tom RunRogatka " + a + "|" + b + "|" + c + "|" + d);
        return true;
    }
    // The quotes make an empty text visible, as in "Tom RunPlayWithDog '' 1".
    void Note(const char* what, const std::string& text, float factor)
    {
        std::ostringstream line;
        line << "Tom " << what << " '" << text << "' " << factor;
        Journal().push_back(line.str());
    }
};

class NotingDog : public Noting<Dog>
{
public:
    NotingDog() : Noting<Dog>("Dog") {}
    // The factor is cut to a whole number, so 1.9 is noted as 1 and a test cannot tell the two
    // apart.
    void GoInKennel(float factor) override { Journal().push_back("Dog GoInKennel " + std::to_string(int(factor))); }
    void RunPlayBall(float factor) override { Journal().push_back("Dog RunPlayBall " + std::to_string(int(factor))); }
};

class NotingHand : public Noting<LittlePeople>
{
public:
    NotingHand() : Noting<LittlePeople>("LittlePeople") {}
    void RunGamak(const std::string& text) override { Journal().push_back("LittlePeople RunGamak " + text); }
};

// Has only the common notes; no behaviour of Linda's own is recorded.
class NotingLinda : public Noting<Linda>
{
public:
    NotingLinda() : Noting<Linda>("Linda") {}
};

// These functions match GardenObjectCreator, so they can be handed to Garden::SetObjectCreator.
// Only this one passes on the element and the name; the persons ignore both and use their fixed
// labels.
inline GardenObject* MakeThing(const GardenXmlNode* element, const std::string& name) { return new Thing(element, name); }
inline GardenObject* MakeTom(const GardenXmlNode*, const std::string&) { return new NotingTom; }
inline GardenObject* MakeDog(const GardenXmlNode*, const std::string&) { return new NotingDog; }
inline GardenObject* MakeHand(const GardenXmlNode*, const std::string&) { return new NotingHand; }
inline GardenObject* MakeLinda(const GardenXmlNode*, const std::string&) { return new NotingLinda; }

// Installs itself as the current game sounds for as long as it lives. The destructor sets null and
// not the earlier sounds, so two of these must not overlap.
class NotingSounds : public GameSounds
{
public:
    NotingSounds() { SetGameSounds(this); }
    ~NotingSounds() override { SetGameSounds(nullptr); }
    // Nothing is played. The second argument is left out of the journal, and every sample reports
    // 1.
    int PlaySample(const std::string& name, bool) override
    {
        Journal().push_back("Sample " + name);
        return 1;
    }
};

inline int NoteCheckSound(lua_State* L)
{
    // lua_tostring gives null for nil, so a script that calls CheckSound() without an argument is
    // noted as "(none)". A number arrives as its text.
    const char* text = lua_tostring(L, 1);
    Journal().push_back(std::string("CheckSound ") + (text ? text : "(none)"));
    // The count of values returned to Lua: none.
    return 0;
}

// The kinds in catalogue order, and per kind the names of its levels 0..3
// (blank-separated within a level).
const char* const kKinds[20][5] = {
    {"Beds", "BedsOld", "BedsP1Mex BedsP1Extra", "BedsP2Amer", "BedsP3Eur"},
    {"Spring", "SpringOld", "SpringP1Mex", "SpringP2Amer", "SpringP3Eur"},
    {"Fence", "FenceOld", "FenceP1Mex", "FenceP2Amer", "FenceP3Eur"},
    {"Store", "StoreOld", "StoreP1Mex", "StoreP2Amer", "StoreP3Eur"},
    {"Kennel", "KennelOld", "KennelP1Mex Dog", "KennelP2Amer Dog", "KennelP3Eur Dog"},
    {"Bush", "BushOld", "BushP1Mex", "BushP2Amer", "BushP3Eur"},
    {"Road", "RoadOld", "RoadP1Mex", "RoadP2Amer", "RoadP3Eur"},
    {"Flowerbed", "FlowerbedOld", "FlowerbedP1Mex", "FlowerbedP2Amer", "FlowerbedP3Eur"},
    {"Hive", "HiveOld", "Hive0Mex Hive1Mex", "Hive0Amer Hive1Amer", "Hive0Eur Hive1Eur"},
    {"Bench", "BenchOld", "BenchP1Mex", "BenchP2Amer", "BenchP3Eur"},
    {"Bridge", "BridgeOld", "BridgeP1Mex", "BridgeP2Amer", "BridgeP3Eur"},
    {"Coop", "CoopOld", "CoopP1Mex Chicken1 Chicken2", "CoopP2Amer Chicken1 Chicken2", "CoopP3Eur"},
    {"Windmill", "WindmillOld", "WindmillMex", "WindmillAmer", "WindmillEur"},
    {"Sprinkler", "SprinklerOld", "SprinklerMex", "SprinklerAmer", "SprinklerEur"},
    {"FruitGarden", "FruitGardenOld", "FruitGardenP1Mex", "FruitGardenP2Amer", "FruitGardenP3Eur"},
    {"Dartboard", "DartboardOld", "DartboardP1Mex", "DartboardP2Amer", "DartboardP3Eur"},
    {"Lantern", "LanternOld", "Lantern0P1Mex Lantern1P1Mex", "Lantern0P1Amer Lantern1P1Amer", "Lantern0P1Eur"},
    {"Cowhouse", "CowhouseOld", "CowhouseP1Mex", "CowhouseP2Amer", "CowhouseP3Eur"},
    {"Bower", "BowerOld", "BowerP1Mex", "BowerP2Amer", "BowerP3Eur"},
    {"House", "HouseP04Old", "HouseP05Mex PhoneMex Kreslo", "HouseP02Amer HouseDoorAmer", "HouseP06Eur"},
};

// Objects that no level lists but the messages address.
const char* const kLoose[] = {"Ball", "Gamak", "Cow", "Polivalka1", "Polivalka2", "Polivalka3", "Polivalka4",
                              "Polivalka5", "Polivalka6", "GardenPuddle0", "GardenPuddle1", "GardenPuddle2",
                              "Megatree2", "Lantern2P1Eur", "Lantern3P1Mex"};

// Builds the catalogue text from the two tables above. The purchases are composed first, because
// that pass also collects the object names, but they are written after the objects.
inline std::string Catalogue()
{
    // A set, since a name may stand in several levels: "Dog" is in three kennels and "Chicken1" in
    // two coops, yet each needs just one object.
    std::set<std::string> names(std::begin(kLoose), std::end(kLoose));
    std::ostringstream purchases;
    purchases << "  <Purchases>\n";
    for (const auto& kind : kKinds) {
        purchases << "    <Purchase name=\"" << kind[0] << "\" buyPause=\"1\">\n";
        // Column 0 holds the kind's name, so columns 1 to 4 are the levels 0 to 3.
        for (int level = 1; level < 5; ++level) {
            purchases << "      <Specimen>";
            // Splits at blanks: "KennelP1Mex Dog" becomes two Object elements in one Specimen.
            std::istringstream list(kind[level]);
            for (std::string name; list >> name;) {
                purchases << "<Object name=\"" << name << "\"/>";
                names.insert(name);
            }
            purchases << "</Specimen>\n";
        }
        purchases << "    </Purchase>\n";
    }
    purchases << "  </Purchases>\n";
    std::ostringstream objects;
    objects << "<Ranch>\n  <Objects>\n";
    // These three stand in neither table, so they are written by hand. "Dog" comes in through the
    // kennels' levels and must not be added here a second time.
    objects << "    <Object name=\"LittlePeople\" type=\"littlePeople\" x=\"10\" y=\"10\" yBound=\"0\"/>\n"
               "    <Object name=\"Tom\" type=\"Tom\" x=\"10\" y=\"10\" yBound=\"0\"/>\n"
               "    <Object name=\"Linda\" type=\"Linda\" x=\"10\" y=\"10\" yBound=\"0\"/>\n";
    for (const std::string& name : names) {
        // The type picks the creator: "Dog" has to reach MakeDog, while the other collected names
        // become a Thing through "staticTexture".
        if (name == "Dog")
            objects << "    <Object name=\"Dog\" type=\"Dog\" x=\"10\" y=\"10\" yBound=\"0\"/>\n";
        else
            objects << "    <Object name=\"" << name << "\" type=\"staticTexture\" x=\"1\" y=\"1\" yBound=\"0\"/>\n";
    }
    objects << "  </Objects>\n" << purchases.str() << "</Ranch>\n";
    return objects.str();
}

// The fixture itself. A test calls Ranch() first; before that there is no garden, and At() has
// nothing to look in.
class RanchPeople : public ranchcontrol::RanchControl
{
protected:
    RanchPeople()
    {
        // The base constructor has already written its own catalogue here. This one replaces it
        // before any garden is built.
        filestest::WriteFile(folder.path / "Purchases.xml", Catalogue());
        const std::pair<const char*, GardenObjectCreator> creators[] = {
            {"staticTexture", &MakeThing}, {"Tom", &MakeTom},         {"Dog", &MakeDog},
            {"littlePeople", &MakeHand},   {"Linda", &MakeLinda}};
        // SetObjectCreator returns the creator it replaces, here the ones RanchControl installed,
        // and they are kept for the destructor.
        for (const auto& creator : creators)
            mine.emplace_back(creator.first, Garden::SetObjectCreator(creator.first, creator.second));
        // The state must be open before the function can be registered, and the wrapper CheckSound
        // that scripts call is defined on top of it.
        lua_State* L = Core::OpenLuaState();
        lua_register(L, "NoteCheckSound", &NoteCheckSound);
        RunLuaString("function CheckSound(sound) NoteCheckSound(sound) end");
        // A fixed seed makes the random draws of a test the same in every run.
        SeedRandom(1);
    }
    ~RanchPeople() override
    {
        // The garden goes while the script state and the sounds still exist; the member sounds is
        // destroyed only after this body.
        garden.reset();
        Core::CloseLuaState();
        // Puts back RanchControl's creators, newest first. The base destructor then restores the
        // ones before those.
        for (auto it = mine.rbegin(); it != mine.rend(); ++it)
            Garden::SetObjectCreator(it->first, it->second);
    }

    // The scene with every purchase at the level, nothing chosen, no design
    // choices and nothing hovered.
    ranchcontrol::TestGarden& Ranch(int level = 1)
    {
        ranchcontrol::TestGarden& g = Build();
        // Sets the level on the records directly, over whatever building the garden left there.
        for (PurchaseRecord& record : g.purchaseKinds)
            record.level = level;
        g.designChoices.clear();
        g.hoveredName.clear();
        Journal().clear();
        return g;
    }
    // The cast is unchecked, so this is only for names made by MakeThing, not for "Tom", "Dog",
    // "LittlePeople" or "Linda". The base fixture's Object() does not fit here either, since no
    // object of this ranch is a MouseObject.
    Thing& At(const std::string& name) { return *static_cast<Thing*>(garden->objects.at(name)); }

    // A seed whose first draw gives r = trunc(3 * draw / 32768).
    static unsigned SeedForThird(int r)
    {
        // Has no upper limit, so r must be 0, 1 or 2. A draw of 10922 still gives 0 (32766 /
        // 32768), 10923 gives 1 and 21846 gives 2.
        for (unsigned seed = 1;; ++seed) {
            SeedRandom(seed);
            if (RandomDraw() * 3 / 32768 == r) {
                // The trial used up the draw, so the seed is set again and the next draw is the
                // one that was found.
                SeedRandom(seed);
                return seed;
            }
        }
    }

    // Created before the constructor's body runs and destroyed after the destructor's, so it
    // covers the whole life of the garden.
    NotingSounds sounds;
    std::vector<std::pair<std::string, GardenObjectCreator>> mine;
};

} // namespace ranchpeople
