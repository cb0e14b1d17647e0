/*
 * Gives ranch objects their default behaviour: an object owns its children and passes updates and
 * messages on to them, while drawing, mouse and linking do nothing until a subclass overrides
 * them.
 */
#include "GardenObjects.h"

GardenObject::GardenObject(const std::string& objectName) : name(objectName) {}

GardenObject::~GardenObject()
{
    // Each child must have a single owner, since a pointer also deleted elsewhere would be freed
    // twice.
    for (GardenObject* child : children)
        delete child;
}

void GardenObject::SetActive(bool on) { active = on; }
bool GardenObject::IsActive() const { return active; }

void GardenObject::CollectChildren(std::vector<GardenObject*>& list)
{
    // Adds direct children only; grandchildren are not visited.
    list.insert(list.end(), children.begin(), children.end());
}

bool GardenObject::HasChildren() const { return !children.empty(); }
const std::vector<GardenObject*>& GardenObject::GetChildren() const { return children; }

void GardenObject::Draw() {}
void GardenObject::DrawAura(float) {}
void GardenObject::DrawOverlay() {}

void GardenObject::Update(float dt)
{
    // An override that skips this base method must update its children itself.
    for (GardenObject* child : children)
        child->Update(dt);
}

bool GardenObject::IsFinished() { return false; }
bool GardenObject::MouseDown(const IPoint&) { return false; }
void GardenObject::LinkObjects(GardenObjectMap&, Garden*) {}
float GardenObject::GetYBound() const { return yBound; }
IRect GardenObject::GetRect() const { return IRect(static_cast<int>(x), static_cast<int>(y), 0, 0); }

void GardenObject::AcceptMessage(const Message& message)
{
    for (GardenObject* child : children)
        child->AcceptMessage(message);
}

Message GardenObject::QueryState(const Message&) { return Message(); }
