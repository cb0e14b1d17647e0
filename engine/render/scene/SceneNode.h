// The node tree of the scene graph: named nodes with a bind transform, the
// current local and world transforms and bounds; mesh nodes that draw
// meshes; and the model node at the root of one model, which also owns the
// model's animations.
//
// Nodes are held through shared pointers; parents, bones and animation
// channels refer to nodes through weak pointers, so the tree has no cycles.
#pragma once

#include "core/Math.h"
#include "render/scene/Mesh.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SceneGraph {

class Animation;

class SceneNode;
typedef std::shared_ptr<SceneNode> SceneNodePtr;
typedef std::weak_ptr<SceneNode> SceneNodeWeak;

class SceneNode
{
public:
    enum { KindPlain = 1, KindMesh = 2, KindModel = 3 };

    SceneNode(const std::string& name, const SceneNodeWeak& parent, int kindCode = KindPlain);
    virtual ~SceneNode();

    // A deep copy: the children are cloned and take the copy as parent.
    virtual SceneNodePtr Clone() const;
    // 0 for a plain node, 4 for a mesh node, 16 for a model node.
    virtual int GetKind() const { return 0; }
    // Computes the world matrix, then updates the children in name order.
    virtual void Update(float dt);
    virtual void Draw() {}

    // Inserts under the child's name; a name already present keeps the
    // earlier child.
    void AddChild(const SceneNodePtr& child);
    void SetParent(const SceneNodeWeak& p) { parent = p; }
    SceneNodePtr GetParent() const { return parent.lock(); }
    // A direct child first, then depth-first through the children in name
    // order. Empty when not found.
    SceneNodePtr FindNode(const std::string& name) const;
    // local := bind here and everywhere below.
    void ResetPose();

    // Takes a bind matrix: also the local matrix, and split into translation,
    // rotation and scale.
    void SetBindMatrix(const Matrix4& m);

    const std::string& GetName() const { return name; }
    int GetKindCode() const { return kindCode; }
    const std::map<std::string, SceneNodePtr>& GetChildren() const { return children; }

    Matrix4 bindMatrix;
    Vector3 translation;
    Quaternion rotation;
    Vector3 scale;
    Matrix4 localMatrix;
    Matrix4 worldMatrix;
    BoundingBox bounds;

protected:
    SceneNode(const SceneNode&) = default;
    SceneNode& operator=(const SceneNode&) = default;
    // Replaces the children by clones of them whose parent is `self`.
    void CloneChildrenInto(const SceneNodePtr& self) const;
    void ComputeWorldMatrix();

    int kindCode;
    std::string name;
    SceneNodeWeak parent;
    std::map<std::string, SceneNodePtr> children;

    friend class ModelNode;
};

class MeshNode : public SceneNode
{
public:
    MeshNode(const std::string& name, const SceneNodeWeak& parent);
    ~MeshNode() override;

    // The copy draws clones of the meshes.
    SceneNodePtr Clone() const override;
    int GetKind() const override { return 4; }
    // Draws every mesh with the node's world matrix.
    void Draw() override;

    // Appends a mesh and widens the bounds by the mesh data's bounds.
    void AddMesh(const std::shared_ptr<Mesh>& mesh);
    const std::vector<std::shared_ptr<Mesh>>& GetMeshes() const { return meshes; }

private:
    MeshNode(const MeshNode&) = default;

    std::vector<std::shared_ptr<Mesh>> meshes;
};

typedef std::shared_ptr<Animation> AnimationPtr;

class ModelNode : public SceneNode
{
public:
    explicit ModelNode(const std::string& name);
    ~ModelNode() override;

    // An independent copy: its own nodes, meshes, bones and animations,
    // bound to each other by node name.
    SceneNodePtr Clone() const override;
    std::shared_ptr<ModelNode> CloneModel() const;
    int GetKind() const override { return 16; }
    // Resets the pose, lets the animations add theirs, and computes the
    // world matrices from the root down.
    void Update(float dt) override;
    // The debug overlays (skeleton, bounds) when they are switched on.
    void Draw() override;
    // Updates nothing: draws every mesh node of the model, then the
    // overlays.
    void DrawAll();

    // A top-level node; an existing name keeps the earlier node.
    void AddNode(const SceneNodePtr& node);
    // Replaces an animation of the same name.
    void AddAnimation(const AnimationPtr& animation);
    // Among the top-level nodes first, then depth-first below them in name
    // order.
    SceneNodePtr FindNode(const std::string& name) const;

    const std::map<std::string, SceneNodePtr>& GetTopNodes() const { return topNodes; }
    // Every mesh node of the model by name (the model node's children table).
    const std::map<std::string, SceneNodePtr>& GetMeshNodes() const { return children; }
    const std::map<std::string, AnimationPtr>& GetAnimations() const { return animations; }
    AnimationPtr GetAnimation(const std::string& name) const;

    bool drawSkeleton = false;
    bool drawBounds = false;

private:
    ModelNode(const ModelNode&) = default;
    void DrawSkeleton();
    void DrawBounds();

    std::map<std::string, SceneNodePtr> topNodes;
    std::map<std::string, AnimationPtr> animations;
};

typedef std::shared_ptr<ModelNode> ModelNodePtr;

} // namespace SceneGraph
