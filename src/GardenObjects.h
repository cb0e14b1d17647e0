// The things that stand on the ranch: buildings, plants, decorations, the
// persons and the animals. Every one is a GardenObject made by the ranch
// scene's factory from its element of the purchase file, kept by the scene
// under its name and drawn in depth order every frame.
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <map>
#include <string>
#include <vector>

class Garden;
class GardenObject;

typedef std::map<std::string, GardenObject*> GardenObjectMap;

class GardenObject
{
public:
    explicit GardenObject(const std::string& name);
    // Deletes the children.
    virtual ~GardenObject();
    GardenObject(const GardenObject&) = delete;
    GardenObject& operator=(const GardenObject&) = delete;

    // Objects the scene drew in the current frame are active; only they
    // take the mouse.
    virtual void SetActive(bool on);
    virtual bool IsActive() const;
    // Appends the children to the list.
    virtual void CollectChildren(std::vector<GardenObject*>& list);
    virtual bool HasChildren() const;
    virtual const std::vector<GardenObject*>& GetChildren() const;

    virtual void Draw();
    virtual void DrawAura(float time);
    virtual void DrawOverlay();
    virtual void Update(float dt);
    // A flying dart or stone is removed by the scene once this says so.
    virtual bool IsFinished();
    virtual bool MouseDown(const IPoint& point);
    // Looks up the objects this one works with.
    virtual void LinkObjects(GardenObjectMap& objects, Garden* garden);
    virtual float GetYBound() const;
    virtual IRect GetRect() const;
    virtual void AcceptMessage(const Message& message);
    virtual Message QueryState(const Message& query);

    const std::string& GetName() const { return name; }

    std::string type;
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    float yBound = 0.0f;
    float alpha = 1.0f;
    bool active = false;
    // Made through the scene's factory; owned here.
    std::vector<GardenObject*> children;
};
