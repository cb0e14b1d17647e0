// The ranch's big tree: a set of growth states, each a list of swaying
// branches, of which the player's progress picks one; the branches of the
// state shown join the ranch's drawing list.
#pragma once

#include "ranch/GardenLawn.h"

#include "core/Types.h"

#include <map>
#include <string>
#include <vector>

class GardenObject;

// A crown of the tree; the mouse is over it anywhere inside its picture's
// rectangle.
class MegaBranch : public GardenLeaves
{
public:
    MegaBranch(const GardenXmlNode* element, const std::string& name);

    void Draw() override;
    void MouseMove(const IPoint& point) override;
};

class MegaTree
{
public:
    // The largest description read, and its deepest nesting.
    static const std::size_t kMaxFileSize = 4 * 1024 * 1024;
    static constexpr int kMaxFileDepth = 32;

    MegaTree() = default;
    ~MegaTree();
    MegaTree(const MegaTree&) = delete;
    MegaTree& operator=(const MegaTree&) = delete;

    // Reads the states and the progress table; a file that cannot be read
    // leaves the tree as it was. The state shown becomes 0.
    void Load(const std::string& fileName);
    // Picks the state shown from the player's ranch, purchases and stories.
    void ChooseState();
    void Update(float dt);
    void SetActive(bool on);
    // The mouse over the branches.
    void MouseMove(const IPoint& point);
    // Appends the branches of the state shown.
    void GetObjects(std::vector<GardenObject*>& list);

    const std::string& FileName() const { return fileName; }
    // How often a state was chosen.
    int StateChoices() const { return stateChoices; }
    int CurrentState() const { return currentState; }
    int StateCount() const { return static_cast<int>(states.size()); }
    const std::vector<int>& PurchaseCounts() const { return purchaseCounts; }
    const std::map<int, int>& ProgressToState() const { return progressToState; }

private:
    // The branches of the state shown; none past the states read.
    const std::vector<MegaBranch*>* Current() const;
    void Clear();

    std::string fileName;
    std::vector<int> purchaseCounts;
    std::vector<std::vector<MegaBranch*>> states;
    int currentState = 0;
    std::map<int, int> progressToState;
    int stateChoices = 0;
};
