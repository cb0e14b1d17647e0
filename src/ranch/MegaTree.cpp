#include "ranch/MegaTree.h"

#include "ranch/GardenObjects.h"

MegaTree::~MegaTree()
{
    for (GardenObject* branch : branches)
        delete branch;
}

void MegaTree::Load(const std::string& name) { fileName = name; }

void MegaTree::ChooseState() { ++stateChoices; }

void MegaTree::Update(float dt)
{
    for (GardenObject* branch : branches)
        branch->Update(dt);
}

void MegaTree::SetActive(bool on)
{
    for (GardenObject* branch : branches)
        branch->SetActive(on);
}

void MegaTree::GetObjects(std::vector<GardenObject*>& list) { list.insert(list.end(), branches.begin(), branches.end()); }

void MegaTree::MouseMove(const IPoint& point)
{
    for (GardenObject* branch : branches)
        branch->MouseMove(point);
}
