// The ranch's big tree: its branches grow with the player's progress, and
// the objects of the state shown join the ranch's drawing list.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

class GardenObject;

class MegaTree
{
public:
    MegaTree() = default;
    ~MegaTree();
    MegaTree(const MegaTree&) = delete;
    MegaTree& operator=(const MegaTree&) = delete;

    // Reads the tree's description. No branch is made yet.
    void Load(const std::string& fileName);
    // Picks the state shown from the player's values.
    void ChooseState();
    void Update(float dt);
    void SetActive(bool on);
    // The mouse over the branches.
    void MouseMove(const IPoint& point);
    // Appends the objects of the state shown.
    void GetObjects(std::vector<GardenObject*>& list);

    const std::string& FileName() const { return fileName; }
    // How often a state was chosen.
    int StateChoices() const { return stateChoices; }

private:
    std::string fileName;
    std::vector<GardenObject*> branches;
    int stateChoices = 0;
};
