// The resource through which models enter the game: a description entry
// names a model file and places the model with a scaling, a rotation and a
// translation. Each user takes a clone, whose model it can update and draw
// on its own.
#pragma once

#include "render/scene/SceneNode.h"

#include <memory>

class TiXmlElement;

namespace Render {

class ModelAnimation
{
public:
    ModelAnimation() = default;
    virtual ~ModelAnimation();
    // A new resource with a clone of the model (none when this one has none).
    virtual ModelAnimation* Clone();

    // Reads the model file named by the entry's "path" and places it. A file
    // that gives no model is reported and leaves the resource without one.
    static ModelAnimation* Create(TiXmlElement* element);

    const std::shared_ptr<SceneGraph::ModelNode>& GetModel() const { return model; }
    void SetModel(const std::shared_ptr<SceneGraph::ModelNode>& m) { model = m; }

private:
    std::shared_ptr<SceneGraph::ModelNode> model;
};

} // namespace Render
