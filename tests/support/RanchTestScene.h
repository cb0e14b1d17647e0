#pragma once
// A small ranch scene for tests. It keeps what the ranch scene asks of its
// objects every frame, without the rest of the ranch: objects by name
// (made through the scene's factory from a file of `Object` elements), the
// drawing list in depth order with the blinking and aura marks and the aura
// list, the overlays after all bodies, updates with the removal of finished
// transient objects, and the mouse for the objects drawn in the frame only.

#include "Garden.h"
#include "GardenObjects.h"

#include "core/Log.h"
#include "core/XmlDepth.h"

#include <rapidxml.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ranchtest {

class RanchTestScene
{
public:
    enum Mark { Unmarked, Blinking, Aura };

    RanchTestScene() = default;
    RanchTestScene(const RanchTestScene&) = delete;
    RanchTestScene& operator=(const RanchTestScene&) = delete;
    ~RanchTestScene()
    {
        for (GardenObject* object : transients)
            delete object;
    }

    // Takes the object; a name already there replaces the old one.
    GardenObject* Add(GardenObject* object)
    {
        if (!object)
            return nullptr;
        objects[object->name].reset(object);
        return object;
    }
    // Flying objects: updated and drawn, deleted once finished.
    void AddTransient(GardenObject* object) { transients.push_back(object); }

    // Makes every `Object` element of the text (under any root) through the
    // scene's factory; the type "GardenObjectWithEffect", which the factory
    // does not know, is made here. Returns how many were made. A text
    // nested deeper than 100 elements is not read.
    int Load(const std::string& text)
    {
        if (XmlNestingDepth(text) > 100) {
            appLog.Write("RanchTestScene: the objects are nested too deep", "Red");
            return 0;
        }
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        rapidxml::xml_document<char> document;
        try {
            document.parse<0>(buffer.data());
        } catch (const rapidxml::parse_error& error) {
            appLog.Write(std::string("RanchTestScene: ") + error.what(), "Red");
            return 0;
        }
        const GardenXmlNode* root = document.first_node();
        const GardenXmlNode* list = root ? root->first_node("Objects") : nullptr;
        int made = 0;
        for (const GardenXmlNode* node = list ? list->first_node("Object") : nullptr; node;
             node = node->next_sibling("Object")) {
            const std::string name = GardenAttribute(node, "name");
            const std::string type = GardenAttribute(node, "type");
            GardenObject* object = nullptr;
            if (type == "GardenObjectWithEffect")
                object = new GardenObjectWithEffect(node, name);
            else if (gardenInstance)
                object = gardenInstance->CreateObject(type, node, name);
            if (Add(object))
                ++made;
        }
        return made;
    }
    int LoadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return Load(text.str());
    }

    GardenObject* Find(const std::string& name)
    {
        auto it = objects.find(name);
        return it == objects.end() ? nullptr : it->second.get();
    }

    // The objects drawn this frame: every object not hidden, each followed
    // by its children, then the transient ones; sorted by depth.
    std::vector<GardenObject*> DrawList()
    {
        std::vector<GardenObject*> list;
        for (auto& entry : objects) {
            if (hidden.count(entry.first))
                continue;
            list.push_back(entry.second.get());
            std::vector<GardenObject*> children;
            entry.second->CollectChildren(children);
            list.insert(list.end(), children.begin(), children.end());
        }
        list.insert(list.end(), transients.begin(), transients.end());
        Garden::SortByDepth(list);
        return list;
    }

    void Draw()
    {
        for (auto& entry : objects)
            entry.second->SetActive(false);
        for (GardenObject* object : transients)
            object->SetActive(false);
        const std::vector<GardenObject*> list = DrawList();
        for (GardenObject* object : list) {
            object->SetActive(true);
            const auto marked = marks.find(object->name);
            const Mark mark = marked == marks.end() ? Unmarked : marked->second;
            if (mark == Blinking) {
                object->DrawBlinking();
                continue;
            }
            object->Draw();
            if (mark == Aura || auraNames.count(object->name))
                object->DrawAura(time);
        }
        for (GardenObject* object : list)
            object->DrawOverlay();
    }

    void Update(float dt)
    {
        time += dt;
        for (auto& entry : objects)
            entry.second->Update(dt);
        for (auto it = transients.begin(); it != transients.end();) {
            (*it)->Update(dt);
            if ((*it)->IsFinished()) {
                delete *it;
                it = transients.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The first active object that takes the press ends it; its click
    // sound, or "NoPlaySample", is recorded in `clickSounds`.
    bool MouseDown(const IPoint& point)
    {
        for (GardenObject* object : Active())
            if (object->MouseDown(point)) {
                clickSounds.push_back(object->IsClickSampleEnabled() ? "Click " + object->name : "NoPlaySample");
                return true;
            }
        return false;
    }
    void MouseMove(const IPoint& point)
    {
        for (GardenObject* object : Active())
            object->MouseMove(point);
    }
    void MouseUp(const IPoint& point)
    {
        for (GardenObject* object : Active())
            object->MouseUp(point);
    }

    std::map<std::string, std::unique_ptr<GardenObject>> objects;
    std::vector<GardenObject*> transients;
    // Objects left out of the drawing list.
    std::set<std::string> hidden;
    // The design-mode selection's marks and the list shown with aura.
    std::map<std::string, Mark> marks;
    std::set<std::string> auraNames;
    // The scene's running time, given to DrawAura.
    float time = 0.0f;
    std::vector<std::string> clickSounds;

private:
    std::vector<GardenObject*> Active()
    {
        std::vector<GardenObject*> list;
        for (auto& entry : objects)
            if (entry.second->IsActive())
                list.push_back(entry.second.get());
        for (GardenObject* object : transients)
            if (object->IsActive())
                list.push_back(object);
        return list;
    }
};

} // namespace ranchtest
