/*
 * Keeps the node tree of a model, poses it, copies it and draws it. A ModelNode has two tables
 * that can share nodes: the top nodes are the roots of the posed tree, and the inherited children
 * table lists the mesh nodes to draw. Update resets local matrices to the bind pose, lets the
 * animations add to them and then derives world matrices from the top down, which drawing reads;
 * so Update has to run before DrawAll. Cloning must rebuild the links between tables, bones and
 * animation channels, which it does by node name.
 */
#include "render/scene/SceneNode.h"

#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"
#include "render/scene/Animation.h"
#include "render/scene/SkinnedMesh.h"

namespace SceneGraph {

// ---- scene node ---------------------------------------------------------------

SceneNode::SceneNode(const std::string& name_, const SceneNodeWeak& parent_, int kindCode_)
    : scale(0.0f, 0.0f, 0.0f), kindCode(kindCode_), name(name_), parent(parent_)
{
}

SceneNode::~SceneNode() = default;

// The copy keeps this node's parent until the caller sets another, as CloneChildrenInto does for
// the children it clones.
SceneNodePtr SceneNode::Clone() const
{
    SceneNodePtr copy(new SceneNode(*this));
    CloneChildrenInto(copy);
    return copy;
}

void SceneNode::CloneChildrenInto(const SceneNodePtr& self) const
{
    // A freshly copied node still lists the original's children; they must go first, since emplace
    // would keep them over the clones.
    self->children.clear();
    for (const auto& item : children) {
        SceneNodePtr child = item.second->Clone();
        child->SetParent(self);
        self->children.emplace(item.first, child);
    }
}

// The parent's world matrix must already be up to date, which is why Update computes its own
// matrix before it visits the children.
void SceneNode::ComputeWorldMatrix()
{
    if (SceneNodePtr p = parent.lock())
        worldMatrix = localMatrix * p->worldMatrix;
    else
        worldMatrix = localMatrix;
}

void SceneNode::Update(float dt)
{
    ComputeWorldMatrix();
    for (const auto& item : children)
        item.second->Update(dt);
}

// A second child of the same name is ignored. The child's parent is not set here, so the caller
// has to do that.
void SceneNode::AddChild(const SceneNodePtr& child)
{
    if (child)
        children.emplace(child->GetName(), child);
}

namespace {

// A match in this table wins over any deeper one; after that the subtrees are searched depth first
// in name order. Among nodes of equal name, only the first one met can be found.
SceneNodePtr FindIn(const std::map<std::string, SceneNodePtr>& table, const std::string& name)
{
    auto it = table.find(name);
    if (it != table.end())
        return it->second;
    for (const auto& item : table)
        if (SceneNodePtr found = item.second->FindNode(name))
            return found;
    return nullptr;
}

} // namespace

SceneNodePtr SceneNode::FindNode(const std::string& wanted) const
{
    return FindIn(children, wanted);
}

void SceneNode::ResetPose()
{
    localMatrix = bindMatrix;
    for (const auto& item : children)
        item.second->ResetPose();
}

// The local matrix is set as well, so the node stands in its bind pose even before the first
// update.
void SceneNode::SetBindMatrix(const Matrix4& m)
{
    bindMatrix = m;
    localMatrix = m;
    Matrix4::Decompose(m, scale, rotation, translation);
}

// ---- mesh node ------------------------------------------------------------------

MeshNode::MeshNode(const std::string& name_, const SceneNodeWeak& parent_)
    : SceneNode(name_, parent_, KindMesh)
{
}

MeshNode::~MeshNode() = default;

SceneNodePtr MeshNode::Clone() const
{
    std::shared_ptr<MeshNode> copy(new MeshNode(*this));
    // The copied list still holds the original's meshes, so each is replaced by a clone. No null
    // check is made, as AddMesh turns null meshes away.
    for (auto& mesh : copy->meshes)
        mesh = mesh->Clone();
    CloneChildrenInto(copy);
    return copy;
}

void MeshNode::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // The world matrix already contains the parents' transforms, so it replaces the current matrix
    // instead of being multiplied onto it.
    renderDevice.LoadMatrix(worldMatrix);
    for (const auto& mesh : meshes)
        mesh->Draw();
    renderDevice.PopMatrix();
}

void MeshNode::AddMesh(const std::shared_ptr<Mesh>& mesh)
{
    if (!mesh)
        return;
    meshes.push_back(mesh);
    // The bounds are read once, at this moment: a mesh given its data later does not widen them.
    if (mesh->GetData())
        bounds.Add(mesh->GetData()->bounds);
}

// ---- model node -------------------------------------------------------------------

ModelNode::ModelNode(const std::string& name_) : SceneNode(name_, SceneNodeWeak(), KindModel) {}

ModelNode::~ModelNode() = default;

// The first node of a name stays, whereas AddAnimation below replaces an earlier animation of the
// same name.
void ModelNode::AddNode(const SceneNodePtr& node)
{
    if (node)
        topNodes.emplace(node->GetName(), node);
}

void ModelNode::AddAnimation(const AnimationPtr& animation)
{
    if (animation)
        animations[animation->GetName()] = animation;
}

AnimationPtr ModelNode::GetAnimation(const std::string& animationName) const
{
    auto it = animations.find(animationName);
    return it == animations.end() ? nullptr : it->second;
}

SceneNodePtr ModelNode::FindNode(const std::string& wanted) const
{
    return FindIn(topNodes, wanted);
}

void ModelNode::Update(float dt)
{
    // ResetPose walks only the children table, so the top nodes need their own pass. Without the
    // reset, the poses added by the animations would pile up from update to update.
    ResetPose();
    for (const auto& item : topNodes)
        item.second->ResetPose();
    for (const auto& item : animations)
        item.second->AdvanceTime(dt);
    // The model is the root: its world matrix is its local one, and it must be set before the top
    // nodes multiply by it.
    worldMatrix = localMatrix;
    for (const auto& item : topNodes)
        item.second->Update(dt);
}

SceneNodePtr ModelNode::Clone() const
{
    return CloneModel();
}

namespace {

void RebindBones(const ModelNode& model, const SceneNodePtr& node)
{
    // The static_cast below checks nothing itself, so nodes of other kinds have to be turned away
    // here.
    if (node->GetKind() != 4)
        return;
    for (const auto& mesh : static_cast<MeshNode&>(*node).GetMeshes()) {
        // Plain meshes have no bones and are passed over. A bone whose name is not found in the
        // model is given an empty node.
        if (auto skinned = std::dynamic_pointer_cast<SkinnedMesh>(mesh))
            for (const auto& bone : skinned->GetBones())
                bone->SetNode(model.FindNode(bone->GetNodeName()));
    }
}

void RebindBonesBelow(const ModelNode& model, const SceneNodePtr& node)
{
    RebindBones(model, node);
    for (const auto& item : node->GetChildren())
        RebindBonesBelow(model, item.second);
}

} // namespace

std::shared_ptr<ModelNode> ModelNode::CloneModel() const
{
    // The copy's own children table holds clones of the mesh nodes; both
    // tables still point at this model's nodes and animations.
    std::shared_ptr<ModelNode> copy(new ModelNode(*this));
    CloneChildrenInto(copy);

    for (auto& item : copy->topNodes) {
        // The qualified call searches the cloned mesh nodes, as the override would search the top
        // nodes, which still belong to the original. A clone found there is reused, so that both
        // tables share one node instead of posing one and drawing another.
        SceneNodePtr node = copy->SceneNode::FindNode(item.first);
        if (!node)
            node = item.second->Clone();
        node->SetParent(copy);
        item.second = node;
    }
    // Point the mesh-node table into the copied tree. A mesh node nested
    // below another node keeps that node as its parent, so the copy is posed
    // exactly like the model it came from.
    for (auto& item : copy->children)
        if (SceneNodePtr found = copy->FindNode(item.first))
            item.second = found;
    // Bones follow the copy's nodes of their names; every mesh node of the
    // copied tree is visited, also one whose name another mesh node took.
    for (const auto& item : copy->children)
        RebindBones(*copy, item.second);
    // The table above reaches one mesh node per name; this walk through the tree reaches the rest.
    for (const auto& item : copy->topNodes)
        RebindBonesBelow(*copy, item.second);

    for (auto& item : copy->animations) {
        AnimationPtr animation = item.second->Clone();
        // The cloned channels still refer to the original's nodes. This must follow the rebuilding
        // of the top nodes, since FindNode searches those.
        animation->RebindChannels([&copy](const SceneNodePtr& node) { return copy->FindNode(node->GetName()); });
        item.second = animation;
    }
    return copy;
}

void ModelNode::Draw()
{
    if (drawSkeleton)
        DrawSkeleton();
    if (drawBounds)
        DrawBounds();
}

void ModelNode::DrawAll()
{
    // MeshNode::Draw does not descend to its children, so a nested mesh node is drawn through its
    // own entry in this table.
    for (const auto& item : children)
        item.second->Draw();
    Draw();
}

namespace {

// The state both overlays draw in: world matrix pushed, lighting off,
// textures unbound, their colour on the colour stack.
class OverlayState
{
public:
    explicit OverlayState(const Color& color)
    {
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        // Read before lighting is switched off, so that the destructor can put the caller's
        // setting back.
        lighting = renderDevice.GetDevice().GetRenderState(Platform::RenderState::Lighting) != 0;
        renderDevice.SetLighting(false);
        Render::TextureUploader::UnbindAllTextures();
        PushColor(color);
    }
    ~OverlayState()
    {
        PopColor();
        Render::TextureUploader::SetTexturing(true);
        renderDevice.SetLighting(lighting);
        // The mode is selected again so that the pop hits the world stack, even if the mode was
        // changed in between.
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PopMatrix();
    }

private:
    bool lighting = false;
};

// With row vectors the translation lies in row 3, which makes it the node's origin in world space.
Vector3 Origin(const SceneNode& node)
{
    return Vector3(node.worldMatrix(3, 0), node.worldMatrix(3, 1), node.worldMatrix(3, 2));
}

void DrawBones(const SceneNode& node)
{
    for (const auto& item : node.GetChildren()) {
        renderDevice.DrawLine(Origin(node), Origin(*item.second));
        DrawBones(*item.second);
    }
}

} // namespace

void ModelNode::DrawSkeleton()
{
    OverlayState state(Color(255, 255, 255, 255));
    // The line ends are already in world space, so a world matrix would transform them twice.
    renderDevice.LoadIdentity();
    for (const auto& item : topNodes) {
        renderDevice.DrawLine(Origin(*this), Origin(*item.second));
        DrawBones(*item.second);
    }
}

void ModelNode::DrawBounds()
{
    BoundingBox box;
    // The nodes' bounds are joined as they are, without the nodes' own matrices; only the model's
    // world matrix places the box.
    for (const auto& item : children)
        box.Add(item.second->bounds);
    // Without this return the corners would be infinite. It comes before the overlay state, so
    // nothing has to be restored.
    if (box.IsEmpty())
        return;
    OverlayState state(Color(255, 0, 0, 255));
    renderDevice.LoadMatrix(worldMatrix);
    const Vector3& a = box.minimum;
    const Vector3& b = box.maximum;
    // Corners 0 to 3 run round the face at a.z, and 4 to 7 run the same way at b.z, so corner i +
    // 4 faces corner i.
    const Vector3 corner[8] = {Vector3(a.x, a.y, a.z), Vector3(b.x, a.y, a.z), Vector3(b.x, b.y, a.z),
                               Vector3(a.x, b.y, a.z), Vector3(a.x, a.y, b.z), Vector3(b.x, a.y, b.z),
                               Vector3(b.x, b.y, b.z), Vector3(a.x, b.y, b.z)};
    // Each pass draws one edge of either face and the edge joining them, 12 in all; for i = 3 the
    // modulo closes the loops with 3-0 and 7-4.
    for (int i = 0; i < 4; ++i) {
        renderDevice.DrawLine(corner[i], corner[(i + 1) % 4]);
        renderDevice.DrawLine(corner[4 + i], corner[4 + (i + 1) % 4]);
        renderDevice.DrawLine(corner[i], corner[4 + i]);
    }
}

} // namespace SceneGraph
