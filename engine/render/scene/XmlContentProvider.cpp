/*
 * Builds a model tree from XML text. Parse checks the nesting, lets rapidxml parse the buffer in
 * place and hands the model element to a ModelReader. That reads the nodes with their meshes, then
 * binds the bones to nodes by name, then reads the animations, whose channels also look nodes up;
 * both lookups need the finished tree. A broken rule throws a FormatError from wherever it is
 * found, and Parse turns it into a log line and a null result, so no half-built model is returned.
 * Names and values point into the buffer, which must outlive the reading.
 */
#include "render/scene/ContentProvider.h"

#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/IResourceManager.h"
#include "core/Xml.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"
#include "render/scene/Animation.h"
#include "render/scene/SkinnedMesh.h"

#include <rapidxml.hpp>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace SceneGraph {

ContentProvider::~ContentProvider() = default;

namespace {

typedef rapidxml::xml_node<char> XmlNode;

// A file that breaks the format's rules; the text says how.
struct FormatError : std::runtime_error
{
    explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

std::string Where(const XmlNode* element)
{
    return "\"" + std::string(element->name(), element->name_size()) + "\"";
}

// Throws when the attribute is absent. One that is present but empty passes, and its text is
// returned as it stands.
const char* Required(const XmlNode* element, const char* name)
{
    const rapidxml::xml_attribute<char>* a = element->first_attribute(name);
    if (!a)
        throw FormatError(Where(element) + " lacks the attribute \"" + name + "\"");
    // The pointer leads into the parse buffer and can be used as a C string because parse<0>
    // writes the terminators there.
    return a->value();
}

// Returns null for an absent attribute, so callers can tell it from an empty one.
const char* Optional(const XmlNode* element, const char* name)
{
    const rapidxml::xml_attribute<char>* a = element->first_attribute(name);
    return a ? a->value() : nullptr;
}

XmlNode* RequiredChild(const XmlNode* element, const char* name)
{
    XmlNode* child = element->first_node(name);
    if (!child)
        throw FormatError(Where(element) + " lacks the element \"" + name + "\"");
    return child;
}

// Numbers read as the C library's atoi and atof do: text that is no number
// reads as 0.
int ToInt(const char* text)
{
    // The 0 set here remains the result if the scan stores nothing.
    int value = 0;
    Core::ScanInt(text, value);
    return value;
}

float ToFloat(const char* text)
{
    float value = 0.0f;
    Core::ScanFloat(text, value);
    return value;
}

int RequiredInt(const XmlNode* element, const char* name) { return ToInt(Required(element, name)); }
float RequiredFloat(const XmlNode* element, const char* name) { return ToFloat(Required(element, name)); }

size_t CountChildren(const XmlNode* element, const char* name)
{
    size_t n = 0;
    for (const XmlNode* c = element->first_node(name); c; c = c->next_sibling(name))
        ++n;
    return n;
}

// Sixteen attributes "_11" to "_44", row by row.
Matrix4 ReadMatrixAttributes(const XmlNode* element)
{
    Matrix4 m;
    char name[4] = {'_', '1', '1', 0};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The name is rebuilt in place for each cell: r = 1, c = 2 gives "_23". A missing cell
            // throws, so a matrix is read whole or refused.
            name[1] = char('1' + r);
            name[2] = char('1' + c);
            m(r, c) = RequiredFloat(element, name);
        }
    return m;
}

// An element without a "matrix" child gets the identity; a child that is present must carry all
// sixteen cells.
Matrix4 ReadMatrixChild(const XmlNode* element)
{
    const XmlNode* matrix = element->first_node("matrix");
    return matrix ? ReadMatrixAttributes(matrix) : Matrix4();
}

// Reads one model element. The members carry what the reading steps share: the element for looking
// up meshes and materials by id, the model for finding nodes by name, and the bones still waiting
// for their nodes.
class ModelReader
{
public:
    ModelReader(XmlNode* model_) : model(model_) {}

    std::shared_ptr<ModelNode> Build();

private:
    SceneNodePtr ReadNode(XmlNode* element, const SceneNodeWeak& parent);
    std::shared_ptr<Mesh> ReadMesh(XmlNode* element);
    BonePtr ReadBone(XmlNode* element, int vertexCount);
    std::shared_ptr<Material> ReadMaterial(const char* id);
    AnimationPtr ReadAnimation(XmlNode* element);
    static void AddMeshNodes(ModelNode& modelNode, const SceneNodePtr& node);

    XmlNode* model;
    std::shared_ptr<ModelNode> modelNode;
    // Every bone of the file with the name of its node.
    std::vector<BonePtr> bones;
};

std::shared_ptr<ModelNode> ModelReader::Build()
{
    const char* name = Optional(model, "name");
    modelNode = std::make_shared<ModelNode>(name ? name : "");

    for (XmlNode* element = model->first_node("node"); element; element = element->next_sibling("node")) {
        // The model node is passed as parent and held weakly, so the modelNode member keeps it
        // alive while the tree is built.
        SceneNodePtr node = ReadNode(element, modelNode);
        modelNode->AddNode(node);
        AddMeshNodes(*modelNode, node);
    }

    // Bones are bound once the whole tree stands. Every bone is bound to the
    // node of its name, also when meshes share a skeleton.
    for (const BonePtr& bone : bones) {
        // This must wait for the loop above: a bone may name a node that stands later in the file
        // than its mesh. A name that is not found refuses the whole model.
        SceneNodePtr node = modelNode->FindNode(bone->GetNodeName());
        if (!node)
            throw FormatError("a bone names the node \"" + bone->GetNodeName() + "\", which the model lacks");
        bone->SetNode(node);
    }

    if (XmlNode* animations = model->first_node("animations"))
        for (XmlNode* a = animations->first_node("animation"); a; a = a->next_sibling("animation"))
            modelNode->AddAnimation(ReadAnimation(a));
    return modelNode;
}

// Walks the subtree, parents before children, and enters each mesh node (kind 4) in the model
// node's own children table. That table is thus a flat index by name beside the real tree; of two
// mesh nodes with one name, the first one met stays.
void ModelReader::AddMeshNodes(ModelNode& target, const SceneNodePtr& node)
{
    if (node->GetKind() == 4)
        target.AddChild(node);
    for (const auto& item : node->GetChildren())
        AddMeshNodes(target, item.second);
}

// Reads an element and, by recursion, the nodes below it. Each child gets the node just made as
// its parent, so the node must already be held by a shared pointer.
SceneNodePtr ModelReader::ReadNode(XmlNode* element, const SceneNodeWeak& parent)
{
    const std::string name = Required(element, "name");
    SceneNodePtr node;
    // The node's type has to be settled before it is made: a single "mesh" child is enough for a
    // MeshNode.
    if (element->first_node("mesh")) {
        auto meshNode = std::make_shared<MeshNode>(name, parent);
        for (XmlNode* m = element->first_node("mesh"); m; m = m->next_sibling("mesh"))
            meshNode->AddMesh(ReadMesh(m));
        node = meshNode;
    } else {
        node = std::make_shared<SceneNode>(name, parent);
    }
    node->SetBindMatrix(ReadMatrixChild(element));
    for (XmlNode* child = element->first_node("node"); child; child = child->next_sibling("node"))
        node->AddChild(ReadNode(child, node));
    return node;
}

// Returns the first element with the id and passes over those without one. A null container gives
// null, so callers can hand in the result of first_node unchecked.
XmlNode* FindById(XmlNode* container, const char* elementName, const char* id)
{
    if (!container)
        return nullptr;
    for (XmlNode* e = container->first_node(elementName); e; e = e->next_sibling(elementName)) {
        const char* eid = Optional(e, "id");
        if (eid && std::strcmp(eid, id) == 0)
            return e;
    }
    return nullptr;
}

std::shared_ptr<Mesh> ModelReader::ReadMesh(XmlNode* element)
{
    if (const char* ref = Optional(element, "ref")) {
        // From here on the definition stands in for the referring element, so its bones and
        // material are the ones read. Each reference builds a mesh and bones of its own, which
        // lets two nodes use one definition.
        element = FindById(model->first_node("meshes"), "mesh", ref);
        if (!element)
            throw FormatError("no mesh definition has the id \"" + std::string(ref) + "\"");
    }

    XmlNode* vertices = RequiredChild(element, "vertices");
    XmlNode* faces = RequiredChild(element, "faces");
    const int vertexCount = RequiredInt(vertices, "count");
    const int faceCount = RequiredInt(faces, "count");
    // The counts size the device buffers, so they must match what the file
    // gives before anything is made.
    if (vertexCount < 0 || CountChildren(vertices, "vertex") != size_t(vertexCount))
        throw FormatError("the vertex count " + std::to_string(vertexCount) + " differs from the vertices given");
    if (faceCount < 0 || CountChildren(faces, "face") != size_t(faceCount))
        throw FormatError("the face count " + std::to_string(faceCount) + " differs from the faces given");

    // A face gives three indices, so 12 faces make room for 36.
    auto data = std::make_shared<MeshData>(vertexCount, faceCount * 3);
    for (XmlNode* v = vertices->first_node("vertex"); v; v = v->next_sibling("vertex")) {
        MeshVertex vertex;
        vertex.x = RequiredFloat(v, "x");
        vertex.y = RequiredFloat(v, "y");
        vertex.z = RequiredFloat(v, "z");
        vertex.nx = RequiredFloat(v, "nx");
        vertex.ny = RequiredFloat(v, "ny");
        vertex.nz = RequiredFloat(v, "nz");
        vertex.tu = RequiredFloat(v, "tu");
        vertex.tv = RequiredFloat(v, "tv");
        data->AddVertex(vertex);
    }
    for (XmlNode* f = faces->first_node("face"); f; f = f->next_sibling("face")) {
        for (const char* corner : {"a", "b", "c"}) {
            // Indices are 16 bits wide; the stored value must name a vertex.
            const uint16_t index = uint16_t(unsigned(RequiredInt(f, corner)) & 0xFFFFu);
            // The masked value is what gets compared: 65537 becomes 1, and -1 becomes 65535, which
            // is refused unless the mesh has at least 65536 vertices.
            if (index >= vertexCount)
                throw FormatError("a face uses the vertex " + std::to_string(index) + " of " +
                                  std::to_string(vertexCount));
            data->indices.push_back(index);
        }
    }

    std::vector<BonePtr> meshBones;
    XmlNode* bonesElement = element->first_node("bones");
    if (bonesElement && RequiredInt(bonesElement, "count") > 0)
        for (XmlNode* b = bonesElement->first_node("bone"); b; b = b->next_sibling("bone"))
            meshBones.push_back(ReadBone(b, vertexCount));

    std::shared_ptr<Mesh> mesh;
    // Only the sign of the count matters: a positive one reads the bone elements that are there,
    // while 0 makes a plain mesh even if some are listed.
    if (bonesElement && RequiredInt(bonesElement, "count") > 0) {
        auto skinned = std::make_shared<SoftwareSkinnedMesh>(vertexCount, faceCount);
        // The order of adding sets the bone index by which influences and matrices refer to each
        // other.
        for (const BonePtr& bone : meshBones)
            skinned->AddBone(bone);
        mesh = skinned;
    } else {
        mesh = std::make_shared<Mesh>(vertexCount, faceCount);
    }
    // Upload needs the data and, for a skinned mesh, the bones, from which it collects the
    // influences; so it follows both.
    mesh->SetData(data);
    mesh->Upload();

    // A material is optional, and an id that no definition has is passed over too, whereas an
    // unknown mesh "ref" refuses the model.
    if (const char* materialId = Optional(element, "material"))
        if (std::shared_ptr<Material> material = ReadMaterial(materialId))
            mesh->SetMaterial(material);
    return mesh;
}

BonePtr ModelReader::ReadBone(XmlNode* element, int vertexCount)
{
    auto content = std::make_shared<BoneContent::Content>();
    // The bone keeps just the name for now; Build looks the node up later.
    content->nodeName = Required(element, "node");
    content->offset = ReadMatrixChild(element);
    for (XmlNode* w = element->first_node("weight"); w; w = w->next_sibling("weight")) {
        const int vertex = RequiredInt(w, "vertex");
        // CollectInfluences would silently skip such a vertex, so the file is refused here
        // instead. The weights themselves are kept as written and not scaled to a sum of 1.
        if (vertex < 0 || vertex >= vertexCount)
            throw FormatError("a bone weight names the vertex " + std::to_string(vertex) + " of " +
                              std::to_string(vertexCount));
        content->weights.emplace_back(vertex, RequiredFloat(w, "weight"));
    }
    auto bone = std::make_shared<BoneContent>(content);
    // The mesh and this list hold the same bone object, so binding it in Build also binds it for
    // the mesh.
    bones.push_back(bone);
    return bone;
}

// Returns null for an unknown id. The parts of a material are optional, and an absent one leaves
// the Material's defaults; a colour that is present must have all its attributes.
std::shared_ptr<Material> ModelReader::ReadMaterial(const char* id)
{
    XmlNode* element = FindById(model->first_node("materials"), "material", id);
    if (!element)
        return nullptr;
    auto material = std::make_shared<Material>();
    if (XmlNode* d = element->first_node("diffuse")) {
        const float rgba[4] = {RequiredFloat(d, "r"), RequiredFloat(d, "g"), RequiredFloat(d, "b"),
                               RequiredFloat(d, "a")};
        std::memcpy(material->diffuse, rgba, sizeof rgba);
        // The format has no ambient colour of its own here; the diffuse one serves for both.
        std::memcpy(material->ambient, rgba, sizeof rgba);
    }
    if (XmlNode* s = element->first_node("specular")) {
        // Specular and emissive colours are read without an alpha, which is set to 1.
        const float rgba[4] = {RequiredFloat(s, "r"), RequiredFloat(s, "g"), RequiredFloat(s, "b"), 1.0f};
        std::memcpy(material->specular, rgba, sizeof rgba);
        material->power = RequiredFloat(s, "power");
    }
    if (XmlNode* e = element->first_node("emissive")) {
        const float rgba[4] = {RequiredFloat(e, "r"), RequiredFloat(e, "g"), RequiredFloat(e, "b"), 1.0f};
        std::memcpy(material->emissive, rgba, sizeof rgba);
    }
    if (XmlNode* t = element->first_node("texture")) {
        if (const char* textureName = Optional(t, "name")) {
            // The resource manager keeps owning the texture; its coordinates
            // repeat across the mesh.
            if (Render::Texture* texture = Core::resourceManager.GetTexture(textureName, true)) {
                texture->addressMode = 0;
                // With null_deleter the last reference frees nothing, so the texture must stay
                // with the manager for as long as the material uses it.
                material->SetTexture(std::shared_ptr<Render::Texture>(texture, null_deleter()));
            }
        }
    }
    return material;
}

// Appends the time and x, y, z of each key to a channel's list; positions and scalings share it,
// with the key type taken from the list. A missing list element adds nothing.
template <class Key>
void ReadVectorKeys(XmlNode* list, const char* keyName, std::vector<Key>& out)
{
    if (!list)
        return;
    for (XmlNode* k = list->first_node(keyName); k; k = k->next_sibling(keyName)) {
        Key key;
        key.time = RequiredFloat(k, "time");
        key.x = RequiredFloat(k, "x");
        key.y = RequiredFloat(k, "y");
        key.z = RequiredFloat(k, "z");
        out.push_back(key);
    }
}

AnimationPtr ModelReader::ReadAnimation(XmlNode* element)
{
    const std::string name = Required(element, "name");
    const double duration = RequiredFloat(element, "duration");
    double ticksPerSecond = RequiredFloat(element, "ticksPerSec");
    // A rate of 0, which is also what text that is no number gives, is replaced by the duration:
    // 40 ticks at 40 ticks a second make one second.
    if (ticksPerSecond == 0.0)
        ticksPerSecond = duration;
    auto animation = std::make_shared<KeyFramedAnimation>(name, duration, ticksPerSecond);

    for (XmlNode* c = element->first_node("channel"); c; c = c->next_sibling("channel")) {
        SceneNodePtr node = modelNode->FindNode(Required(c, "node"));
        // A channel for an unknown node is dropped and the rest of the animation still loads,
        // unlike a bone, whose missing node refuses the model.
        if (!node)
            continue;
        auto channel = std::make_shared<KeyFramedAnimationChannel>(node->GetName(), animation);
        // The accessors give the channel's own lists, so the keys are written straight into it.
        ReadVectorKeys(c->first_node("positions"), "position", channel->Positions());
        ReadVectorKeys(c->first_node("scalings"), "scaling", channel->Scalings());
        if (XmlNode* list = c->first_node("rotations"))
            for (XmlNode* k = list->first_node("rotation"); k; k = k->next_sibling("rotation"))
                channel->Rotations().push_back({RequiredFloat(k, "time"), RequiredFloat(k, "x"),
                                                RequiredFloat(k, "y"), RequiredFloat(k, "z"),
                                                RequiredFloat(k, "w")});
        if (XmlNode* list = c->first_node("transforms"))
            for (XmlNode* k = list->first_node("transform"); k; k = k->next_sibling("transform"))
                channel->Transforms().push_back({RequiredFloat(k, "time"), ReadMatrixAttributes(k)});
        // Keys stand in file order until here, so the sorting has to follow the last list read.
        channel->SortKeys();
        animation->AddChannel(node, channel);
    }
    return animation;
}

} // namespace

// An unreadable file gives null, the same result as text that does not parse, so callers cannot
// tell the two apart by the return value.
std::shared_ptr<ModelNode> XmlContentProvider::Load(const std::string& path)
{
    std::vector<char> buffer;
    try {
        buffer = Render::ReadFileToBuffer(path);
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    return Parse(buffer, path);
}

std::shared_ptr<ModelNode> XmlContentProvider::LoadFromText(const std::string& text, const std::string& source)
{
    // The parser writes into its buffer, so it works on a copy and the caller's text stays as it
    // was.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return Parse(buffer, source);
}

std::shared_ptr<ModelNode> XmlContentProvider::Parse(std::vector<char>& buffer, const std::string& source)
{
    // rapidxml reads up to a zero byte and is given no length, so one must end the buffer. A
    // buffer that already has it is left alone.
    if (buffer.empty() || buffer.back() != '\0')
        buffer.push_back('\0');
    // This runs before the parse because both the parser and ReadNode recurse once per nesting
    // level. The size less 1 leaves out the terminator.
    if (!Xml::CheckNesting(buffer.data(), buffer.size() - 1, source))
        return nullptr;
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error&) {
        return nullptr;
    }
    XmlNode* model = document.first_node("model");
    if (!model)
        return nullptr;
    try {
        // The reader and what it has built are released when a FormatError unwinds; on success the
        // returned pointer keeps the model.
        return ModelReader(model).Build();
    } catch (const FormatError& error) {
        appLog.WriteError("Model", source + ": " + error.what() + "; the model is not loaded");
        return nullptr;
    }
}

} // namespace SceneGraph
