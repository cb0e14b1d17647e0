// Fuzzes the XML model reader: the input is read as model text; a model
// that comes out is checked (every face and weight names a vertex of its
// mesh, every bone is bound), then posed, cloned and played for a few steps.
// No device is open, so meshes have no device buffers.
#include "render/scene/Animation.h"
#include "render/scene/ContentProvider.h"
#include "render/scene/SkinnedMesh.h"

#include <cstdint>
#include <string>

namespace {

void Check(const SceneGraph::SceneNodePtr& node)
{
    if (auto meshNode = std::dynamic_pointer_cast<SceneGraph::MeshNode>(node)) {
        for (const auto& mesh : meshNode->GetMeshes()) {
            const auto& data = mesh->GetData();
            if (!data || data->vertices.size() != size_t(mesh->GetVertexCount()))
                __builtin_trap();
            for (uint16_t index : data->indices)
                if (index >= data->vertices.size())
                    __builtin_trap();   // a face outside the mesh got through
            if (auto skinned = std::dynamic_pointer_cast<SceneGraph::SkinnedMesh>(mesh))
                for (const auto& bone : skinned->GetBones()) {
                    if (!bone->GetNode())
                        __builtin_trap();   // an unbound bone got through
                    for (const auto& weight : bone->GetContent()->weights)
                        if (weight.first < 0 || size_t(weight.first) >= data->vertices.size())
                            __builtin_trap();
                }
        }
    }
    for (const auto& item : node->GetChildren())
        Check(item.second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SceneGraph::XmlContentProvider provider;
    SceneGraph::ModelNodePtr model =
        provider.LoadFromText(std::string(reinterpret_cast<const char*>(data), size), "fuzz input");
    if (!model)
        return 0;
    for (const auto& item : model->GetTopNodes())
        Check(item.second);

    SceneGraph::ModelNodePtr copy = model->CloneModel();
    for (const auto& item : copy->GetAnimations())
        item.second->Play();
    for (float step : {0.0f, 0.05f, 0.5f, 3.0f})
        copy->Update(step);
    model->Update(0.1f);
    return 0;
}
