// Texture morphs: a triangle mesh cut from one picture whose vertices travel
// to their places in a second picture (in a straight line or along a bent
// path of their own) while the second picture fades in over the moving mesh
// and, optionally, the first fades out. `MorphMap` keeps the morphers of a
// database file by name; the program has one, `morphMap`, which the scripts
// fill ("Load", "Reload") and the trophies read.
#pragma once

#include "core/Spline.h"
#include "core/Types.h"
#include "render/VertexBuffer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Render {
class Texture;
}

// The morpher database file.
extern const std::string kMorphersDbFile;

class Morpher
{
public:
    // The path parameters of a bent vertex travel in the source vertices'
    // (u, v): u = p (along the way), v = q (across it). The buffers are
    // copied, not kept. A lifetime that is not positive and finite is
    // taken as 1 (the loader never builds such a morpher).
    Morpher(Render::Texture* source, const VertexBuffer& sourceMesh, Render::Texture* destination,
            const VertexBuffer& destinationMesh, float lifetime, bool sourceFading, bool flipH, bool flipV, float x,
            float y);
    Morpher(const Morpher&) = delete;
    Morpher& operator=(const Morpher&) = delete;

    // Progress 0, forwards; SetProgress and Update work from now on.
    void Start();
    // Moves the mesh to progress t (clamped to 0..1).
    void SetProgress(float t);
    // Advances the time by dt in the current direction; ping-pong turns at
    // both ends, otherwise the time stays at the end reached.
    void Update(float dt);
    // The two passes: the source picture, then the destination over it.
    void Draw();

    // The alphas of the two passes at the current progress (0: not drawn).
    int SourceAlpha() const;
    int DestinationAlpha() const;

    Render::Texture* sourceTexture = nullptr;
    Render::Texture* destinationTexture = nullptr;
    VertexBuffer sourceVertices;
    VertexBuffer destinationVertices;
    VertexBuffer currentVertices;
    std::vector<SplinePath<FPoint>> paths;
    float lifetime = 1.0f;
    float time = 0.0f;
    float progress = 0.0f;
    int alpha = 0;
    float direction = 1.0f;
    bool started = false;
    bool pingPong = false;
    bool sourceFading = false;
    bool flipH = false;
    bool flipV = false;
    FPoint position;
    IRect sourceBitmapRect;
    IRect sourceTextureRect;

private:
    void DrawPass(Render::Texture* texture, const VertexBuffer& coordinates, int passAlpha);
};

// Reads one morpher element ("src_texture_id", "dst_texture_id",
// "lifetime", "source_fading", "flip_h", "flip_v", "position", "vertex" and
// "triangle" children). Null, with a log line naming `name`, for a morpher
// that cannot be built: a lifetime that is not positive and finite, a
// position or a vertex list short of pieces, or a triangle that names a
// vertex not listed before it.
std::unique_ptr<Morpher> CreateMorpherFromXml(const TiXmlElement* element, const std::string& name = "");

class MorphMap
{
public:
    MorphMap();
    ~MorphMap();
    MorphMap(const MorphMap&) = delete;
    MorphMap& operator=(const MorphMap&) = delete;

    // Stores every "Morpher" element of the file's root under its "name";
    // a later element of a name replaces an earlier one. Elements without a
    // name and morphers that cannot be built are skipped (logged); a file
    // that does not load is logged and changes nothing.
    void Load(const std::string& file);
    // Erases every name that a "Morpher" element of the file carries.
    void RemoveListed(const std::string& file);
    // RemoveListed, then Load: names the file no longer lists stay.
    void Reload(const std::string& file);

    // The morpher under the name; an empty pointer (logged) for a name the
    // map does not hold.
    std::shared_ptr<Morpher> Get(const std::string& name) const;
    bool Has(const std::string& name) const { return morphers.count(name) != 0; }
    std::size_t Size() const { return morphers.size(); }

private:
    std::map<std::string, std::shared_ptr<Morpher>> morphers;
};

extern MorphMap morphMap;
