#pragma once
// Ranch objects for tests: a stand-in object class that the tests put into
// rows of the ranch scene's factory, with a shared journal of what the
// scene asked of the objects.

#include "ranch/Garden.h"
#include "ranch/GardenObjects.h"
#include "ranch/RanchISpyItem.h"

#include <rapidxml.hpp>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ranchtest {

// What the objects were told, in order: "Draw Name", "Overlay Name",
// "Update Name", "Link Name", "Message Name Text" and "Delete Name".
inline std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// An object that places itself at (77, 77) (the loader's values replace
// that), makes the children its element lists under "Children" through the
// scene's factory, answers "IsDart" with its element's "dart" attribute and
// "IsActive" with `activeAnswer`, and finishes when told to.
class TestObject : public GardenObject
{
public:
    TestObject(const GardenXmlNode* element, const std::string& objectName) : GardenObject(objectName)
    {
        x = y = 77.0f;
        if (!element)
            return;
        if (const rapidxml::xml_attribute<char>* dart = element->first_attribute("dart"))
            isDart = std::string(dart->value()) == "true";
        const GardenXmlNode* list = element->first_node("Children");
        for (const GardenXmlNode* child = list ? list->first_node() : nullptr; child && gardenInstance;
             child = child->next_sibling()) {
            const rapidxml::xml_attribute<char>* name = child->first_attribute("name");
            const rapidxml::xml_attribute<char>* type = child->first_attribute("type");
            if (GardenObject* made = gardenInstance->CreateObject(type ? type->value() : "", child,
                                                                  name ? name->value() : ""))
                children.push_back(made);
        }
    }
    ~TestObject() override { Journal().push_back("Delete " + name); }

    void Draw() override { Journal().push_back("Draw " + name); }
    void DrawOverlay() override { Journal().push_back("Overlay " + name); }
    void Update(float dt) override
    {
        Journal().push_back("Update " + name);
        GardenObject::Update(dt);
    }
    bool IsFinished() override { return finished; }
    void LinkObjects(GardenObjectMap&, Garden*) override { Journal().push_back("Link " + name); }
    void AcceptMessage(const Message& message) override
    {
        Journal().push_back("Message " + name + " " + message.getPublisher());
        if (message.is("Finish"))
            finished = true;
    }
    Message QueryState(const Message& query) override
    {
        if (query.is("IsDart"))
            return Message(isDart ? "true" : "false");
        if (query.is("IsActive"))
            return Message(activeAnswer);
        return Message();
    }

    bool isDart = false;
    bool finished = false;
    std::string activeAnswer = "Active";
};

inline GardenObject* CreateTestObject(const GardenXmlNode* element, const std::string& name)
{
    return new TestObject(element, name);
}

// Gives rows of the factory the test object (or another creator) while it
// lives and puts their creators back afterwards.
class ScopedCreators
{
public:
    ScopedCreators(std::initializer_list<const char*> types, GardenObjectCreator creator = &CreateTestObject)
    {
        for (const char* type : types)
            saved.emplace_back(type, Garden::SetObjectCreator(type, creator));
    }
    ~ScopedCreators()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            Garden::SetObjectCreator(it->first, it->second);
    }
    ScopedCreators(const ScopedCreators&) = delete;
    ScopedCreators& operator=(const ScopedCreators&) = delete;

private:
    std::vector<std::pair<std::string, GardenObjectCreator>> saved;
};

// An item of the ranch's hidden-object search that notes what reaches it
// ("ISpy Down", "ISpy Up", "ISpy Move", "ISpy Message Name"); never hidden,
// so a save keeps nothing of it.
class SearchProbe : public RanchISpyItem
{
public:
    bool MouseDown(const IPoint&) override
    {
        Journal().push_back("ISpy Down");
        return false;
    }
    void MouseUp(const IPoint&) override { Journal().push_back("ISpy Up"); }
    void MouseMove(const IPoint&) override { Journal().push_back("ISpy Move"); }
    void AcceptMessage(const Message& message) override { Journal().push_back("ISpy Message " + message.getPublisher()); }
    bool IsHidden() const override { return false; }
};

// Puts a probe into the scene's search (the search deletes it).
inline void AddSearchProbe(Garden& garden) { garden.ranchISpy.items.push_back(new SearchProbe()); }

} // namespace ranchtest
