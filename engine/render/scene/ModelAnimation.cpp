/*
 * Turns a description entry into a resource that holds a placed model, and clones such resources.
 * Create loads the model file, multiplies the optional scaling, rotation and translation into one
 * matrix and makes it the model's bind matrix. Failures are logged, and the caller still gets a
 * resource, so it has to check GetModel for an empty pointer.
 */
#include "render/scene/ModelAnimation.h"

#include "core/Log.h"
#include "core/Xml.h"
#include "render/scene/ContentProvider.h"

namespace Render {

namespace {

// The three floats "x", "y", "z" of a placement element; false (with a log
// line) when one is missing.
bool ReadXyz(const TiXmlElement* element, const std::string& path, Vector3& out)
{
    // Reading stops at the first missing attribute, so `out` may be partly overwritten on failure;
    // callers use it only on success.
    if (ReadFloatAttribute(element, "x", out.x) && ReadFloatAttribute(element, "y", out.y) &&
        ReadFloatAttribute(element, "z", out.z))
        return true;
    appLog.WriteError("Model", path + ": \"" + element->ValueStr() + "\" needs \"x\", \"y\" and \"z\"; it is ignored");
    return false;
}

} // namespace

ModelAnimation::~ModelAnimation() = default;

ModelAnimation* ModelAnimation::Clone()
{
    ModelAnimation* copy = new ModelAnimation();
    if (model)
        copy->model = model->CloneModel();
    return copy;
}

ModelAnimation* ModelAnimation::Create(TiXmlElement* element)
{
    ModelAnimation* resource = new ModelAnimation();
    if (!element)
        return resource;
    const char* path = element->Attribute("path");
    if (!path) {
        appLog.WriteError("Model", "A model animation entry has no \"path\"");
        return resource;
    }

    SceneGraph::XmlContentProvider provider;
    resource->model = provider.Load(path);
    if (!resource->model) {
        // Nothing to place: the resource stays without a model.
        appLog.WriteError("Model", std::string("The model file ") + path + " could not be read");
        return resource;
    }

    // Vectors are rows here, so the leftmost factor acts first: x = 1 scaled by 2 and moved by 5
    // gives 7, while the reverse order would give 12. An absent element leaves its step out.
    Matrix4 placement;
    Vector3 v;
    if (const TiXmlElement* scaling = element->FirstChildElement("scaling"))
        if (ReadXyz(scaling, path, v))
            placement = placement * Matrix4::Scaling(v);
    if (const TiXmlElement* rotation = element->FirstChildElement("rotation"))
        if (ReadXyz(rotation, path, v))
            placement = placement * Matrix4::RotationYawPitchRoll(v.y, v.x, v.z);
    if (const TiXmlElement* translation = element->FirstChildElement("translation"))
        if (ReadXyz(translation, path, v))
            placement = placement * Matrix4::Translation(v);
    // Set as the bind matrix because each model update resets the local matrix to it; a placement
    // put only in the local matrix would be lost.
    resource->model->SetBindMatrix(placement);
    return resource;
}

} // namespace Render
