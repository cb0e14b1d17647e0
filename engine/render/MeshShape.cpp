/*
 * Reads animated meshes from XML, works out their vertex positions for a given time and draws them
 * under a perspective camera. LoadText parses the document and has MeshShape::Load check and copy
 * each mesh, so nothing points into the XML afterwards. From then on a time or frame change runs
 * through one chain: choose `frame` and `fraction`, let Interpolate aim `current` at the
 * positions, and let BuildPositions copy them into the vertex buffer, which Draw uploads. The
 * index checks in Load are what allow the later steps to index without checks of their own.
 * MeshShapeSet owns its shapes and passes calls on to them. Drawing belongs between ShapeCamera's
 * Apply and Restore.
 */
#include "render/MeshShape.h"
#include "render/RenderTarget.h"

#include "core/File.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "core/IResourceManager.h"
#include "core/Xml.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

typedef rapidxml::xml_node<char> Node;

void LogMeshError(const std::string& text) { appLog.WriteError("Mesh shapes", text); }

// Attribute readers: false when the attribute is missing. Numbers read as
// atoi and atof read them (in the "C" locale): what does not start with a
// number is 0.
const char* Attribute(Node* node, const char* name)
{
    rapidxml::xml_attribute<char>* a = node->first_attribute(name);
    return a ? a->value() : nullptr;
}

bool IntAttribute(Node* node, const char* name, int& out)
{
    const char* text = Attribute(node, name);
    if (!text)
        return false;
    out = 0;
    Core::ScanInt(text, out);
    return true;
}

bool FloatAttribute(Node* node, const char* name, float& out)
{
    const char* text = Attribute(node, name);
    if (!text)
        return false;
    out = 0.0f;
    Core::ScanFloat(text, out);
    return true;
}

} // namespace

// ---- MeshShape --------------------------------------------------------------------

void MeshShape::Play(bool restart)
{
    // Without `restart` the shape goes on from its present time. A finished shape still stands at
    // `length`, so unless its time was moved back the next Update finishes it again.
    state = Playing;
    if (restart)
        time = 0.0f;
}

// Has an effect only while playing. UpdateFrame may switch the state to Finished, and the last
// frame is still built in the same call. There is no looping; Play(true) starts over.
void MeshShape::Update(float dt)
{
    if (frames.empty() || state != Playing)
        return;
    time += dt;
    UpdateFrame();
    Interpolate();
    BuildPositions();
}

// `f` is not clamped. While playing, only the time changes and the next Update rebuilds the
// positions. Otherwise they are rebuilt here, and an `f` of 1 or more also makes a stopped shape
// Finished, through UpdateFrame. A smaller `f` leaves the state alone, so a finished shape remains
// Finished.
void MeshShape::SetTimeFraction(float f)
{
    time = length * f;
    if (state != Playing) {
        UpdateFrame();
        Interpolate();
        BuildPositions();
    }
}

void MeshShape::SetFrame(int i)
{
    const int n = int(frames.size());
    i = std::max(0, std::min(i, n - 1));
    fraction = 0.0f;
    frame = i;
    // Frames are spread evenly with the first at 0 and the last at `length`: with 5 frames and
    // length 2, frame 3 lies at 1.5. Keeping `time` in step lets a playing shape carry on from
    // here, since Update works the frame out from the time again.
    time = n > 1 ? length / float(n - 1) * float(i) : 0.0f;
    if (state != Playing) {
        Interpolate();
        BuildPositions();
    }
}

void MeshShape::SetFrameRate(float fps)
{
    // n frames span n - 1 intervals, so 31 frames at 30 per second last 1 second. Zero, negative
    // and tiny rates leave the length as it was. `time` is not rescaled, so a change in mid-play
    // shifts the frame shown.
    if (!frames.empty() && fps > 1.1920929e-7f)
        length = float(frames.size() - 1) / fps;
}

// Rebuilds the first frame at once, even if the shape was playing. Length, texture and placement
// are kept.
void MeshShape::Reset()
{
    time = 0.0f;
    fraction = 0.0f;
    state = Stopped;
    frame = 0;
    Interpolate();
    BuildPositions();
}

// Splits the time into a whole frame and the fraction towards the next. With 5 frames and length 2
// an interval lasts 0.5, so time 1.25 gives p = 2.5: frame 2, fraction 0.5. Reaching `length` is
// what sets Finished.
void MeshShape::UpdateFrame()
{
    const int n = int(frames.size());
    if (n == 0)
        return;
    if (length <= time) {
        frame = n - 1;
        fraction = 0.0f;
        state = Finished;
        time = length;
        return;
    }
    // With a single frame the division by n - 1 gives an infinite interval, so p becomes 0 and the
    // clamps below settle on frame 0.
    const float p = time / (length / float(n - 1));
    frame = Math::Floor(p);
    fraction = p - float(frame);
    // A time before the start, or one frame's worth of rounding at the end,
    // stays on the frames that exist.
    if (frame < 0 || !std::isfinite(p)) {
        frame = 0;
        fraction = 0.0f;
    } else if (frame >= n - 1) {
        frame = n - 1;
        fraction = 0.0f;
    }
}

// Leaves `current` pointing either straight at a stored frame, with no copy, or at `interpolated`.
// Since it may point into `frames`, that vector must not be changed without running this again.
void MeshShape::Interpolate()
{
    if (frames.empty())
        return;
    // `frame` is a public member, so it is brought into range before it is used as an index.
    frame = std::max(0, std::min(frame, int(frames.size()) - 1));
    if (fraction == 0.0f || frame + 1 >= int(frames.size())) {
        current = &frames[size_t(frame)];
        return;
    }
    const std::vector<Vector3>& a = frames[size_t(frame)];
    const std::vector<Vector3>& b = frames[size_t(frame) + 1];
    // Load gave `interpolated` the size of frame 0 and refused frames of another size, so `a` and
    // `b` both reach j. Going from 2 to 6 at fraction 0.25 gives 3.
    for (size_t j = 0; j < interpolated.size(); ++j) {
        interpolated[j].x = a[j].x + (b[j].x - a[j].x) * fraction;
        interpolated[j].y = a[j].y + (b[j].y - a[j].y) * fraction;
        interpolated[j].z = a[j].z + (b[j].z - a[j].z) * fraction;
    }
    current = &interpolated;
}

// The vertex buffer is not indexed: face i owns entries 3i to 3i + 2, and a shared corner is
// written once per face. Colour and uv do not depend on the frame, so Load calls this once.
void MeshShape::BuildTextureCoordinates()
{
    std::vector<Vertex>& v = vertexBuffer.GetVertices();
    for (size_t i = 0; i < faces.size() && 3 * i + 2 < v.size(); ++i) {
        const int idx[3] = {faces[i].a, faces[i].b, faces[i].c};
        for (int k = 0; k < 3; ++k) {
            Vertex& out = v[3 * i + size_t(k)];
            out.color = 0xFFFFFFFF;
            out.u = uvs[size_t(idx[k])].first;
            out.v = uvs[size_t(idx[k])].second;
        }
    }
}

// Writes only x, y and z, leaving the colour and uv set at load time. Nothing reaches the device
// until Draw uploads the buffer.
void MeshShape::BuildPositions()
{
    if (!current)
        return;
    std::vector<Vertex>& v = vertexBuffer.GetVertices();
    for (size_t i = 0; i < faces.size() && 3 * i + 2 < v.size(); ++i) {
        const int idx[3] = {faces[i].a, faces[i].b, faces[i].c};
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = (*current)[size_t(idx[k])];
            Vertex& out = v[3 * i + size_t(k)];
            out.x = p.x;
            out.y = p.y;
            out.z = p.z;
        }
    }
}

// Clears the old contents first, so a shape can be loaded again. Reading comes first, then the
// cross-checks, then the buffers. On false, what was read so far remains in the shape; LoadText
// discards such a shape.
bool MeshShape::Load(Node* mesh, Node* root)
{
    time = 0.0f;
    length = 1.0f;
    visible = true;
    frame = 0;
    fraction = 0.0f;
    state = Stopped;
    texture = nullptr;
    target = nullptr;
    scale = Vector3(1, 1, 1);
    rotation = Vector3(0, 0, 0);
    position = Vector3(0, 0, 0);
    interpolated.clear();
    frames.clear();
    uvs.clear();
    faces.clear();
    current = nullptr;

    const char* meshName = mesh ? Attribute(mesh, "name") : nullptr;
    if (!meshName) {
        LogMeshError("A mesh has no \"name\".");
        return false;
    }
    name = meshName;
    const std::string who = "Mesh " + name;

    if (Node* list = mesh->first_node("faces")) {
        for (Node* f = list->first_node("face"); f; f = f->next_sibling("face")) {
            Face face{0, 0, 0};
            if (!IntAttribute(f, "a", face.a) || !IntAttribute(f, "b", face.b) || !IntAttribute(f, "c", face.c)) {
                LogMeshError(who + ": a face lacks \"a\", \"b\" or \"c\".");
                return false;
            }
            faces.push_back(face);
        }
    }

    if (Node* tex = mesh->first_node("texture")) {
        int id = 0;
        if (!IntAttribute(tex, "id", id)) {
            LogMeshError(who + ": its texture has no \"id\".");
            return false;
        }
        // `id` is a position in the document's texture list, counted from 0: id 2 steps over two
        // entries. A negative id or one past the end does not refuse the mesh; the shape has no
        // texture and is not drawn until it is given one or a target.
        if (id >= 0 && root) {
            Node* entry = nullptr;
            if (Node* list = root->first_node("textures")) {
                entry = list->first_node("texture");
                for (int k = 0; entry && k < id; ++k)
                    entry = entry->next_sibling("texture");
            }
            if (entry) {
                const char* textureName = Attribute(entry, "name");
                if (!textureName) {
                    LogMeshError(who + ": texture " + std::to_string(id) + " of the list has no \"name\".");
                    return false;
                }
                texture = Core::resourceManager.GetTexture(textureName, true);
            }
        }
        for (Node* uv = tex->first_node("uv"); uv; uv = uv->next_sibling("uv")) {
            float u = 0.0f, v = 0.0f;
            if (!FloatAttribute(uv, "u", u) || !FloatAttribute(uv, "v", v)) {
                LogMeshError(who + ": a uv lacks \"u\" or \"v\".");
                return false;
            }
            uvs.emplace_back(u, v);
        }
    }

    if (Node* list = mesh->first_node("frames")) {
        for (Node* f = list->first_node("frame"); f; f = f->next_sibling("frame")) {
            std::vector<Vector3> positions;
            for (Node* v = f->first_node("vertex"); v; v = v->next_sibling("vertex")) {
                Vector3 p;
                if (!FloatAttribute(v, "x", p.x) || !FloatAttribute(v, "y", p.y) || !FloatAttribute(v, "z", p.z)) {
                    LogMeshError(who + ": a vertex lacks \"x\", \"y\" or \"z\".");
                    return false;
                }
                positions.push_back(p);
            }
            // Interpolate pairs vertices of neighbouring frames by index, so frames of different
            // sizes cannot be mixed.
            if (!frames.empty() && positions.size() != frames.front().size()) {
                LogMeshError(who + ": frame " + std::to_string(frames.size()) + " has " +
                             std::to_string(positions.size()) + " vertices, frame 0 has " +
                             std::to_string(frames.front().size()) + ".");
                return false;
            }
            frames.push_back(std::move(positions));
        }
    }

    if (!faces.empty() && frames.empty()) {
        LogMeshError(who + " has faces but no frames.");
        return false;
    }
    const long vertexCount = frames.empty() ? 0 : long(frames.front().size());
    for (size_t i = 0; i < faces.size(); ++i) {
        for (int index : {faces[i].a, faces[i].b, faces[i].c}) {
            // One index picks both a position and a uv pair, so it must lie within both lists.
            // With 4 vertices but 3 uv pairs, index 3 is refused.
            if (index < 0 || index >= vertexCount || size_t(index) >= uvs.size()) {
                LogMeshError(who + ": face " + std::to_string(i) + " names vertex " + std::to_string(index) +
                             ", but there are " + std::to_string(vertexCount) + " vertices and " +
                             std::to_string(uvs.size()) + " uv pairs.");
                return false;
            }
        }
    }

    if (!frames.empty()) {
        // Both sizes must be set before the calls below: the builders stop at the end of the
        // vertex buffer, and Interpolate loops over the size of `interpolated`. Interpolate in
        // turn must precede BuildPositions, which does nothing while `current` is null.
        vertexBuffer.Resize(int(3 * faces.size()));
        interpolated.assign(frames.front().size(), Vector3());
    }
    BuildTextureCoordinates();
    Interpolate();
    BuildPositions();
    return true;
}

Matrix4 MeshShape::GetWorldMatrix() const
{
    return Matrix4::Translation(position) * Matrix4::Scaling(scale) * Matrix4::RotationX(rotation.x) *
           Matrix4::RotationY(rotation.y) * Matrix4::RotationZ(rotation.z);
}

void MeshShape::Draw()
{
    // A target takes precedence over a texture, so when both are set the texture is not used.
    if (frames.empty() || (!texture && !target) || !visible)
        return;
    // A holder without a target has no picture to lay on the mesh.
    if (target && !target->target)
        return;
    // The caller's matrix mode is kept and put back at the end, and the world matrix is pushed
    // because LoadMatrix replaces it.
    const int mode = renderDevice.GetMatrixMode();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.LoadMatrix(GetWorldMatrix());

    if (target) {
        target->Bind();
        renderDevice.SetAlphaBlending(false);
    } else {
        texture->Bind(0, 0);
    }
    // The texture may be null when a target is set, so it is asked only without one.
    const bool paddedTarget = target && target->target->IsPadded();
    if (paddedTarget || (!target && texture->IsSizeAdjusted())) {
        // The coordinates are adjusted on a copy that is uploaded; the
        // buffer keeps the unadjusted ones for the next frame.
        std::vector<Vertex>& v = vertexBuffer.GetVertices();
        const std::vector<Vertex> kept = v;
        for (Vertex& p : v) {
            if (paddedTarget) {
                FPoint uv(p.u, p.v);
                target->target->ScaleToTexture(uv);
                p.u = uv.x;
                p.v = uv.y;
            } else {
                texture->AdjustUV(p.u, p.v);
            }
        }
        vertexBuffer.Upload(-1);
        // Later frames rewrite positions but not uv. Without this copy back, a factor of 0.5 would
        // turn 0.8 into 0.4 on this draw and 0.2 on the next.
        v = kept;
    } else {
        vertexBuffer.Upload(-1);
    }
    vertexBuffer.Draw(-1);
    if (target)
        renderDevice.SetAlphaBlending(true);

    // Selected again so that the pop hits the stack that was pushed, whatever mode the calls in
    // between left.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PopMatrix();
    renderDevice.SetMatrixMode(mode);
}

// ---- MeshShapeSet -------------------------------------------------------------------

MeshShapeSet::~MeshShapeSet()
{
    Clear();
}

// Deletes the shapes, so pointers obtained from FindShape are invalid afterwards. Textures and
// targets are not deleted. A `frameCount` of -1 lets the next file set the count anew.
void MeshShapeSet::Clear()
{
    for (MeshShape* s : shapes)
        delete s;
    shapes.clear();
    frameCount = -1;
}

bool MeshShapeSet::Load(const std::string& fileName)
{
    int size = 0;
    std::unique_ptr<char[]> data = ReadWholeFile(fileName, &size);
    if (!data) {
        LogMeshError("The mesh file " + fileName + " could not be read.");
        return false;
    }
    return LoadText(fileName, std::string(data.get(), size_t(size)));
}

// `text` is taken by value because rapidxml parses in place: it writes into the characters, and
// its nodes point at them. Both live until this function returns.
bool MeshShapeSet::LoadText(const std::string& label, std::string text)
{
    // Must come before the parse, because rapidxml recurses for each nested element and deep
    // nesting would use up the stack.
    if (!Xml::CheckNesting(text.data(), text.size(), label))
        return false;
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(&text[0]);
    } catch (const rapidxml::parse_error& e) {
        LogMeshError("The mesh file " + label + " does not parse: " + e.what());
        return false;
    }
    Node* root = document.first_node();
    if (!root) {
        LogMeshError("The mesh file " + label + " has no root element.");
        return false;
    }
    bool any = false;
    for (Node* mesh = root->first_node("mesh"); mesh; mesh = mesh->next_sibling("mesh")) {
        std::unique_ptr<MeshShape> shape(new MeshShape());
        if (!shape->Load(mesh, root)) {
            LogMeshError("The mesh file " + label + " is refused from that mesh on.");
            return false;
        }
        // The first mesh sets the count for the whole set. It also binds files loaded later, until
        // Clear.
        if (frameCount == -1) {
            frameCount = shape->GetFrameCount();
        } else if (shape->GetFrameCount() != frameCount) {
            LogMeshError("The mesh file " + label + ": mesh " + shape->name + " has " +
                         std::to_string(shape->GetFrameCount()) + " frames, the others " +
                         std::to_string(frameCount) + ".");
            return false;
        }
        // Until this point the unique_ptr frees a refused mesh on return; from here on the set
        // owns the shape.
        shapes.push_back(shape.release());
        any = true;
    }
    if (!any)
        LogMeshError("The mesh file " + label + " has no mesh.");
    return any;
}

// Like the other setters of the set, this reaches only shapes already loaded; a mesh added later
// starts with its own defaults.
void MeshShapeSet::SetScale(const Vector3& v)
{
    for (MeshShape* s : shapes)
        s->scale = v;
}

void MeshShapeSet::SetRotation(const Vector3& v)
{
    for (MeshShape* s : shapes)
        s->rotation = v;
}

void MeshShapeSet::SetPosition(const Vector3& v)
{
    for (MeshShape* s : shapes)
        s->position = v;
}

void MeshShapeSet::Play(bool restart)
{
    for (MeshShape* s : shapes)
        s->Play(restart);
}

void MeshShapeSet::Reset()
{
    for (MeshShape* s : shapes)
        s->Reset();
}

void MeshShapeSet::Update(float dt)
{
    for (MeshShape* s : shapes)
        s->Update(dt);
}

void MeshShapeSet::Draw()
{
    for (MeshShape* s : shapes)
        s->Draw();
}

void MeshShapeSet::SetTime(float fraction)
{
    for (MeshShape* s : shapes)
        s->SetTimeFraction(fraction);
}

void MeshShapeSet::SetFrameRate(float fps)
{
    for (MeshShape* s : shapes)
        s->SetFrameRate(fps);
}

void MeshShapeSet::SetFrame(int i)
{
    for (MeshShape* s : shapes)
        s->SetFrame(i);
}

int MeshShapeSet::GetFrameCount() const
{
    // The first shape can answer for the rest because LoadText refuses differing counts. An empty
    // set gives 0 here, while `frameCount` is -1.
    return shapes.empty() ? 0 : shapes.front()->GetFrameCount();
}

// Asks only the first shape, which holds as long as the shapes are driven together through the
// set. An empty set does not count as finished.
bool MeshShapeSet::IsFinished() const
{
    return !shapes.empty() && shapes.front()->state == MeshShape::Finished;
}

// Names are not checked for duplicates when loading; the first match in file order wins.
MeshShape* MeshShapeSet::FindShape(const std::string& name)
{
    for (MeshShape* s : shapes)
        if (s->name == name)
            return s;
    return nullptr;
}

// Unlike the texture and target setters, this changes every shape of that name. An unknown name is
// ignored.
void MeshShapeSet::SetShapeVisible(const std::string& name, bool visible)
{
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        if ((*it)->name == name)
            (*it)->visible = visible;
}

bool MeshShapeSet::SetShapeTexture(const std::string& name, Render::Texture* texture)
{
    MeshShape* s = FindShape(name);
    if (!s)
        return false;
    s->texture = texture;
    return true;
}

// The set only borrows the target, which must outlive its use here. Passing null makes Draw fall
// back to the shape's texture.
bool MeshShapeSet::SetShapeTarget(const std::string& name, RenderTargetHolder* target)
{
    MeshShape* s = FindShape(name);
    if (!s)
        return false;
    s->target = target;
    return true;
}

// Null means either that no shape has this name or that the shape has no texture.
Render::Texture* MeshShapeSet::GetShapeTexture(const std::string& name)
{
    MeshShape* s = FindShape(name);
    return s ? s->texture : nullptr;
}

// ---- ShapeCamera ----------------------------------------------------------------------

ShapeCamera::ShapeCamera()
{
    SetPerspective(25.0f, 0.01f, 1000.0f, 1.3333334f);
}

// Only stores values; the device sees them at the next Apply. Half the angle gives the half width
// at the near plane: 25 degrees and 0.01 give tan(12.5°) × 0.01, about 0.00222, and an aspect of
// 4:3 makes the half height about 0.00166. `aspectRatio` must not be 0.
void ShapeCamera::SetPerspective(float fov, float zNear, float zFar, float aspectRatio)
{
    fieldOfView = fov;
    nearPlane = zNear;
    farPlane = zFar;
    aspect = aspectRatio;
    const float degree = 3.1415927f / 180.0f;
    halfWidth = std::tan(fov * degree * 0.5f) * zNear;
    halfHeight = halfWidth / aspectRatio;
}

// Each call needs a matching Restore, or the projection stack keeps growing.
void ShapeCamera::Apply()
{
    const int mode = renderDevice.GetMatrixMode();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PushMatrix();
    renderDevice.SetProjectionOffCenter(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
    const Matrix4 view = Matrix4::Translation(-position) * Matrix4::RotationZ(-rotation.z) *
                         Matrix4::RotationY(-rotation.y) * Matrix4::RotationX(-rotation.x) *
                         Matrix4::Scaling(scale);
    // The view goes into the projection matrix because MeshShape::Draw loads its own world matrix,
    // which would wipe out a view kept there.
    renderDevice.MultMatrix(view);
    renderDevice.SetMatrixMode(mode);
}

void ShapeCamera::Restore()
{
    const int mode = renderDevice.GetMatrixMode();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PopMatrix();
    renderDevice.SetMatrixMode(mode);
}
