/*
 * Reads a tree's growth states from an XML description, picks one from the player's progress and
 * passes updates, activation and mouse moves to that state's branches alone. Load fills the states
 * and the table from purchases to state, ChooseState sets the index, and the forwarding methods
 * reach the branches through Current(). The tree owns its branches, so pointers handed out by
 * GetObjects dangle after the next successful Load or the destructor.
 */
#include "ranch/MegaTree.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"

#include "core/Log.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

// ---- MegaBranch ----------------------------------------------------------------------------------

MegaBranch::MegaBranch(const GardenXmlNode* element, const std::string& name) : GardenLeaves(element, name) {}

void MegaBranch::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    // The push and pop keep whatever GardenLeaves::Draw does to the world matrix from reaching the
    // objects drawn next.
    renderDevice.PushMatrix();
    GardenLeaves::Draw();
    renderDevice.PopMatrix();
}

void MegaBranch::MouseMove(const IPoint& point)
{
    const float mx = static_cast<float>(point.x), my = static_cast<float>(point.y);
    const float w = texture ? static_cast<float>(texture->imageWidth) : 0.0f;
    const float h = texture ? static_cast<float>(texture->imageHeight) : 0.0f;
    // The edges do not count: with x at 100 and a width of 50, whole-number points 101 to 149 hit.
    // Without a texture both sizes are 0 and nothing can hit.
    underMouse = mouseOver = x < mx && mx < x + w && y < my && my < y + h;
}

// ---- MegaTree ------------------------------------------------------------------------------------

MegaTree::~MegaTree() { Clear(); }

void MegaTree::Clear()
{
    for (std::vector<MegaBranch*>& state : states)
        for (MegaBranch* branch : state)
            delete branch;
    states.clear();
    purchaseCounts.clear();
    progressToState.clear();
}

void MegaTree::Load(const std::string& name)
{
    fileName = name;
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(name, text, kMaxFileSize, kMaxFileDepth, found))
        return;
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("MegaTree", name + ": Error while parsing XML-file: " + e.what() + "; the tree stays");
        return;
    }
    const GardenXmlNode* root = document.first_node();
    if (!root) {
        appLog.WriteError("MegaTree", name + " has no root element; the tree stays");
        return;
    }
    // The old branches go only once the new text has parsed and has a root, which is how a failed
    // load leaves the states as they were.
    Clear();
    for (const GardenXmlNode* state = root->first_node("state"); state; state = state->next_sibling("state")) {
        states.emplace_back();
        purchaseCounts.push_back(GardenIntAttribute(state, "purchase_count", 0));
        for (const GardenXmlNode* child = state->first_node(); child; child = child->next_sibling()) {
            if (child->type() != rapidxml::node_element)
                continue;
            states.back().push_back(new MegaBranch(child, GardenAttribute(child, "name")));
        }
    }
    for (const GardenXmlNode* row = root->first_node("progress_to_state"); row;
         row = row->next_sibling("progress_to_state"))
        progressToState[GardenIntAttribute(row, "progress", 0)] = GardenIntAttribute(row, "state", 0);
    currentState = 0;
}

void MegaTree::ChooseState()
{
    ++stateChoices;
    if (gameInfo.GetActiveRanchId() != "0") {
        // A ranch other than "0" takes state 10 before purchases are looked at; with fewer than 11
        // states read, Current() then yields nothing.
        currentState = 10;
        return;
    }
    const int n = gameInfo.GetNumberOfPurchase();
    if (gameInfo.HistoryWasNotShow("Foto_MegaTree")) {
        currentState = 0;
        return;
    }
    if (n == 0) {
        currentState = 1;
        return;
    }
    // operator[] adds an entry of 0 for a purchase count the file does not list. With rows mapping
    // 1 to state 2 and 5 to state 3, five purchases show state 3 and four show state 0.
    currentState = progressToState[n];
}

const std::vector<MegaBranch*>* MegaTree::Current() const
{
    if (currentState < 0 || currentState >= static_cast<int>(states.size()))
        return nullptr;
    return &states[static_cast<std::size_t>(currentState)];
}

void MegaTree::Update(float dt)
{
    if (const std::vector<MegaBranch*>* branches = Current())
        for (MegaBranch* branch : *branches)
            branch->Update(dt);
}

void MegaTree::SetActive(bool on)
{
    if (const std::vector<MegaBranch*>* branches = Current())
        for (MegaBranch* branch : *branches)
            branch->SetActive(on);
}

void MegaTree::MouseMove(const IPoint& point)
{
    if (const std::vector<MegaBranch*>* branches = Current())
        for (MegaBranch* branch : *branches)
            branch->MouseMove(point);
}

void MegaTree::GetObjects(std::vector<GardenObject*>& list)
{
    if (const std::vector<MegaBranch*>* branches = Current())
        list.insert(list.end(), branches->begin(), branches->end());
}
