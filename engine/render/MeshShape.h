// Mesh shapes: small textured 3D meshes animated by vertex frames (morph
// targets). A shape keeps several complete sets of vertex positions and,
// while it plays, draws the positions interpolated between the two frames
// around its time. A MeshShapeSet holds every shape of one mesh file, plays
// them together and draws them with a texture or with the picture of a
// render target; a ShapeCamera sets the perspective they are drawn with.
//
// Mesh file (XML, read from the disk):
//   <any root>
//     <textures><texture name="resource texture"/>...</textures>
//     <mesh name="...">
//       <faces><face a="0" b="1" c="2"/>...</faces>
//       <texture id="0"><uv u="0" v="0"/>...</texture>
//       <frames><frame><vertex x="0" y="0" z="0"/>...</frame>...</frames>
//     </mesh>...
// Every attribute shown must be present; faces must name vertices that
// every frame and the uv list have, and all frames the same vertex count.
// A mesh that breaks this is refused with a log line.
#pragma once

#include "core/Math.h"
#include "render/VertexBuffer.h"

#include <string>
#include <utility>
#include <vector>

namespace rapidxml { template <class Ch> class xml_node; }

namespace Render { class Texture; }
class RenderTargetHolder;

class MeshShape
{
public:
    enum State { Stopped = 0, Playing = 2, Finished = 3 };

    MeshShape() = default;
    MeshShape(const MeshShape&) = delete;
    MeshShape& operator=(const MeshShape&) = delete;

    void Play(bool restart);
    void Update(float dt);
    // time = length × f; a shape that is not playing moves at once.
    void SetTimeFraction(float f);
    // Shows frame i (kept within the frames that exist).
    void SetFrame(int i);
    void SetFrameRate(float fps);
    void Reset();
    void Draw();
    // Reads one "mesh" element; `root` is the document's root (its texture
    // list). False, with a log line, when the mesh's data is not sound.
    bool Load(rapidxml::xml_node<char>* mesh, rapidxml::xml_node<char>* root);
    // T × S × Rx × Ry × Rz of position, scale and rotation.
    Matrix4 GetWorldMatrix() const;

    int GetFrameCount() const { return int(frames.size()); }

    float time = 0.0f;
    float length = 1.0f;
    bool visible = true;
    int frame = 0;
    float fraction = 0.0f;
    VertexBuffer vertexBuffer;
    std::vector<Vector3> interpolated;
    const std::vector<Vector3>* current = nullptr;
    std::vector<std::vector<Vector3>> frames;
    std::vector<std::pair<float, float>> uvs;
    struct Face { int a, b, c; };
    std::vector<Face> faces;
    int state = Stopped;
    std::string name;
    Render::Texture* texture = nullptr;
    RenderTargetHolder* target = nullptr;
    Vector3 scale = Vector3(1, 1, 1);
    Vector3 rotation = Vector3(0, 0, 0);
    Vector3 position = Vector3(0, 0, 0);

private:
    void BuildTextureCoordinates();
    void UpdateFrame();
    void Interpolate();
    void BuildPositions();
};

class MeshShapeSet
{
public:
    MeshShapeSet() = default;
    ~MeshShapeSet();
    MeshShapeSet(const MeshShapeSet&) = delete;
    MeshShapeSet& operator=(const MeshShapeSet&) = delete;

    // Adds the meshes of a file to those loaded before. False when the file
    // cannot be read or parsed, has no mesh, or a mesh is refused (loading
    // stops there; the meshes before it stay).
    bool Load(const std::string& fileName);
    // Loading from text in memory (the file's contents); `label` names it in
    // log lines.
    bool LoadText(const std::string& label, std::string text);
    void Clear();

    void SetScale(const Vector3& v);
    void SetRotation(const Vector3& v);
    void SetPosition(const Vector3& v);
    void Play(bool restart);
    void Reset();
    void Update(float dt);
    void Draw();
    void SetTime(float fraction);
    void SetFrameRate(float fps);
    void SetFrame(int i);

    int GetFrameCount() const;
    bool IsFinished() const;
    MeshShape* FindShape(const std::string& name);
    void SetShapeVisible(const std::string& name, bool visible);
    bool SetShapeTexture(const std::string& name, Render::Texture* texture);
    bool SetShapeTarget(const std::string& name, RenderTargetHolder* target);
    Render::Texture* GetShapeTexture(const std::string& name);

    int frameCount = -1;
    std::vector<MeshShape*> shapes;
};

class ShapeCamera
{
public:
    ShapeCamera();
    // Field of view in degrees, taken horizontally.
    void SetPerspective(float fieldOfView, float nearPlane, float farPlane, float aspect);
    // Pushes the projection and sets the camera's perspective and view.
    void Apply();
    // Pops what Apply pushed.
    void Restore();

    Vector3 scale = Vector3(1, 1, 1);
    Vector3 rotation = Vector3(0, 0, 0);
    Vector3 position = Vector3(0, 0, 0);
    float halfHeight = 0.0f;
    float halfWidth = 0.0f;
    float fieldOfView = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float aspect = 0.0f;
};
