/*
 * Builds morphers from XML, moves their meshes and draws them in two passes. ForEachMorpher walks
 * the database file, CreateMorpherFromXml expands the listed vertices and triangles into two
 * meshes of equal length, and the constructor pairs their vertices and prepares a bent path where
 * one is asked for. After Start, Update turns time into progress and SetProgress places
 * currentVertices, which Draw then uses for both pictures. MorphMap shares the finished morphers
 * by name.
 */
#include "trophies/Morpher.h"

#include "base/ContentXml.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this file alone.
const std::string kMorphersDbFile = "MorphersDB.xml";

MorphMap morphMap;

namespace {

// The coordinate pair of a position over the image's size (0 for an image
// without size).
float Ratio(float value, int size) { return size > 0 ? value / static_cast<float>(size) : 0.0f; }

// Path keys and tangents far inside the float range, so that evaluating the
// path cannot overflow.
bool InRange(float value) { return std::fabs(value) < 1.0e15f; }

} // namespace

// ---- the morpher ----------------------------------------------------------------------------

Morpher::Morpher(Render::Texture* source, const VertexBuffer& sourceMesh, Render::Texture* destination,
                 const VertexBuffer& destinationMesh, float lifetime_, bool sourceFading_, bool flipH_, bool flipV_,
                 float x, float y)
    : sourceTexture(source), destinationTexture(destination), lifetime(lifetime_), sourceFading(sourceFading_),
      flipH(flipH_), flipV(flipV_), position(x, y)
{
    // Update divides by the lifetime, so zero, negative, NaN and infinite values must not remain.
    if (!(lifetime > 0.0f) || !std::isfinite(lifetime))
        lifetime = 1.0f;
    if (sourceTexture) {
        sourceBitmapRect = sourceTexture->GetBitmapRect();
        sourceTextureRect = sourceTexture->GetTextureRect();
    }
    // Coordinates over the image, not over a padded texture: the texture's
    // own adjustment at drawing scales them onto the padded texture.
    const int width = sourceBitmapRect.width, height = sourceBitmapRect.height;
    // Vertices are used in pairs, so a surplus in the longer mesh is dropped.
    const int count = std::min(sourceMesh.GetVertexCount(), destinationMesh.GetVertexCount());

    sourceVertices.Resize(count);
    destinationVertices.Resize(count);
    paths.assign(static_cast<std::size_t>(count), SplinePath<FPoint>());
    for (int i = 0; i < count; ++i) {
        const Vertex& given = sourceMesh.GetVertices()[static_cast<std::size_t>(i)];
        Vertex& s = sourceVertices.GetVertices()[static_cast<std::size_t>(i)];
        Vertex& d = destinationVertices.GetVertices()[static_cast<std::size_t>(i)];
        s = given;
        // In a picture 64 wide, a vertex at x = 16 gets u = 0.25. The source picture's size is the
        // measure for both meshes.
        s.u = Ratio(s.x, width);
        s.v = Ratio(s.y, height);
        d = destinationMesh.GetVertices()[static_cast<std::size_t>(i)];
        d.u = Ratio(d.x, width);
        d.v = Ratio(d.y, height);

        // The parameters are read from the given mesh because s.u and s.v have just been
        // overwritten with picture coordinates. With both at 0 the path stays empty, which
        // SetProgress takes as a straight way.
        const float p = given.u, q = given.v;
        if (p == 0.0f && q == 0.0f)
            continue;
        // Bent twice as far for the tangents, then the middle key put back
        // where the vertex stands at half the morph.
        const FPoint from(s.x, s.y), to(d.x, d.y);
        const FPoint way = to - from;
        // This is the way turned by a quarter, with the same length, so q is a fraction of the
        // distance travelled. From (0,0) to (100,0) with p = 0.5 and q = 0.2, across is (0,-100):
        // the tangents are computed with the middle key at (50,-40), and the key then goes to
        // (50,-20).
        const FPoint across(way.y, -way.x);
        SplinePath<FPoint>& path = paths[static_cast<std::size_t>(i)];
        path.addKey(from);
        path.addKey(from + p * way + 2.0f * q * across);
        path.addKey(to);
        path.CalculateGradient(false);
        path.keys[1].value = from + p * way + q * across;
        // Parameters so large that the path leaves the float range would
        // put the vertex nowhere: it moves straight instead.
        for (const SplineKey<FPoint>& key : path.keys)
            if (!InRange(key.value.x) || !InRange(key.value.y) || !InRange(key.gradient.x) ||
                !InRange(key.gradient.y)) {
                // NaN ends up here too, as it fails every comparison in InRange.
                appLog.LogError("Morpher: the path of vertex " + std::to_string(i) +
                                " leaves the number range; the vertex moves straight");
                // Clearing changes the keys the loop is walking over, so the loop must be left at
                // once.
                path.Clear();
                break;
            }
    }
    // Until Start is called, the mesh stands at its source places.
    currentVertices.Resize(count);
    for (int i = 0; i < count; ++i)
        currentVertices.GetVertices()[static_cast<std::size_t>(i)] = sourceVertices.GetVertices()[static_cast<std::size_t>(i)];
}

void Morpher::Start()
{
    direction = 1.0f;
    // This must come before SetProgress, which does nothing on a morpher that has not started.
    started = true;
    SetProgress(0.0f);
}

void Morpher::SetProgress(float t)
{
    if (!started)
        return;
    // NaN is caught separately because min and max do not clamp it dependably.
    const float p = std::isnan(t) ? 0.0f : std::min(std::max(t, 0.0f), 1.0f);
    progress = p;
    alpha = Math::Round(p * 255.0f);
    // Time follows progress, so an Update after a direct SetProgress goes on from there. With
    // lifetime 2 and p = 0.2, time is 0.4 and alpha 51.
    time = lifetime * p;
    std::vector<Vertex>& current = currentVertices.GetVertices();
    const std::vector<Vertex>& from = sourceVertices.GetVertices();
    const std::vector<Vertex>& to = destinationVertices.GetVertices();
    for (std::size_t i = 0; i < current.size(); ++i) {
        Vertex& v = current[i];
        if (paths[i].keyCount() > 0) {
            const FPoint at = paths[i].getGlobalFrame(p);
            v.x = at.x;
            v.y = at.y;
        } else if (p <= 0.0f) {
            v.x = from[i].x;
            v.y = from[i].y;
        } else if (p >= 1.0f) {
            v.x = to[i].x;
            v.y = to[i].y;
        } else {
            v.x = from[i].x + p * (to[i].x - from[i].x);
            v.y = from[i].y + p * (to[i].y - from[i].y);
        }
    }
}

void Morpher::Update(float dt)
{
    if (!started || !std::isfinite(dt))
        return;
    float t = time + dt * direction;
    // The time beyond an end is dropped, not reflected. With lifetime 2, time 1.9 and dt 0.3, the
    // sum 2.2 becomes 2; with ping-pong the direction turns and the next 0.3 leads to 1.7.
    if (t < 0.0f || t > lifetime) {
        if (pingPong)
            direction = -direction;
        t = std::min(std::max(t, 0.0f), lifetime);
    }
    SetProgress(t / lifetime);
}

int Morpher::SourceAlpha() const
{
    // The source starts to fade only when the destination is practically opaque, so the background
    // does not show through halfway. At alpha 51 the passes have 255 and 102, at alpha 200 they
    // have 110 and 255.
    const int faded = sourceFading ? std::max(0, 2 * alpha - 255) : 0;
    return 255 - faded;
}

int Morpher::DestinationAlpha() const { return sourceFading ? std::min(2 * alpha, 255) : alpha; }

// Both passes share the positions in currentVertices and overwrite its coordinates and colour, so
// each pass must fill and draw before the next begins.
void Morpher::DrawPass(Render::Texture* texture, const VertexBuffer& coordinates, int passAlpha)
{
    if (passAlpha <= 0 || !texture)
        return;
    texture->Bind(0, 0);
    // Alpha goes into the top byte over white, so the texture keeps its own colours: 128 gives
    // 0x80FFFFFF.
    const uint32_t colour = (static_cast<uint32_t>(passAlpha) << 24) | 0xFFFFFFu;
    std::vector<Vertex>& current = currentVertices.GetVertices();
    const std::vector<Vertex>& given = coordinates.GetVertices();
    for (std::size_t i = 0; i < current.size(); ++i) {
        // AdjustUV works on copies. Adjusting the stored coordinates would scale them again with
        // every draw.
        float u = given[i].u, v = given[i].v;
        texture->AdjustUV(u, v);
        current[i].u = u;
        current[i].v = v;
        current[i].color = colour;
    }
    if (current.empty())
        return;
    currentVertices.dirty = true;
    currentVertices.DrawModulated();
}

void Morpher::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    // Scaling by -1 alone would throw the picture to the other side of its position; the shift by
    // its width brings it back. The vertical flip does the same with the height.
    if (flipH) {
        renderDevice.Translate(Vector3(static_cast<float>(sourceBitmapRect.width) + 0.5f, 0.0f, 0.0f));
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    }
    if (flipV) {
        renderDevice.Translate(Vector3(0.0f, static_cast<float>(sourceBitmapRect.height) - 0.5f, 0.0f));
        renderDevice.Scale(1.0f, -1.0f, 1.0f);
    }
    DrawPass(sourceTexture, sourceVertices, SourceAlpha());
    DrawPass(destinationTexture, destinationVertices, DestinationAlpha());
    // A pass with nothing to draw returns from DrawPass only, so the push above is matched in
    // every case.
    renderDevice.PopMatrix();
}

// ---- reading --------------------------------------------------------------------------------

namespace {

// The pieces of a "," list, empty pieces skipped.
std::vector<std::string> Pieces(const char* text)
{
    std::vector<std::string> pieces;
    if (!text)
        return pieces;
    std::string piece;
    for (const char* c = text;; ++c) {
        // The end of the text closes a piece just as a comma does, so the last one is not lost.
        // "10,,20" gives "10" and "20": a gap moves later values forward instead of counting as 0.
        if (*c == ',' || *c == '\0') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
            if (*c == '\0')
                break;
        } else {
            piece += *c;
        }
    }
    return pieces;
}

// A piece read with "%f": text that starts no number reads as 0. False for
// a value that is not finite.
bool PieceFloat(const std::string& piece, float& value)
{
    value = 0.0f;
    Core::ScanFloat(piece.c_str(), value);
    return std::isfinite(value);
}

// The first `count` pieces of the list as floats; false when it has fewer
// or one of them is not finite.
bool ReadFloats(const char* text, int count, float* out)
{
    const std::vector<std::string> pieces = Pieces(text);
    // A missing attribute yields no pieces and fails here; surplus pieces are ignored. On failure,
    // out may be partly written.
    if (static_cast<int>(pieces.size()) < count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!PieceFloat(pieces[static_cast<std::size_t>(i)], out[i]))
            return false;
    return true;
}

// Absent or exactly "0": false; any other text: true.
bool ReadFlag(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text && std::string(text) != "0";
}

// A path parameter: 0 when absent, unreadable or not finite.
float ReadParameter(const TiXmlElement* element, const char* name)
{
    float value = 0.0f;
    const char* text = element->Attribute(name);
    if (!text || !Core::ScanFloat(text, value) || !std::isfinite(value))
        return 0.0f;
    return value;
}

Render::Texture* TextureOf(const TiXmlElement* element, const char* name)
{
    const char* id = element->Attribute(name);
    // A morpher may lack a texture: DrawPass leaves out the pass of a null one.
    return id ? Core::resourceManager.GetTexture(id) : nullptr;
}

} // namespace

std::unique_ptr<Morpher> CreateMorpherFromXml(const TiXmlElement* element, const std::string& name)
{
    // This is the one refusal without a log line.
    if (!element)
        return nullptr;
    auto skip = [&](const std::string& why) {
        appLog.LogError("Morpher \"" + name + "\" is skipped: " + why);
        return std::unique_ptr<Morpher>();
    };
    // Starting from 0 makes an absent lifetime fail the check below instead of reaching the
    // constructor's fallback of 1.
    float lifetime = 0.0f;
    const char* lifetimeText = element->Attribute("lifetime");
    if (lifetimeText)
        Core::ScanFloat(lifetimeText, lifetime);
    if (!(lifetime > 0.0f) || !std::isfinite(lifetime))
        return skip("its \"lifetime\" is not a positive number");
    float position[2] = {0.0f, 0.0f};
    if (!ReadFloats(element->Attribute("position"), 2, position))
        return skip("its \"position\" is not two numbers x,y");

    std::vector<Vertex> sources, destinations;
    VertexBuffer sourceMesh, destinationMesh;
    std::vector<Vertex> sourceTriangles, destinationTriangles;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string kind = child->Value();
        if (kind == "vertex") {
            float s[3], d[3];
            if (!ReadFloats(child->Attribute("src"), 3, s) || !ReadFloats(child->Attribute("dst"), 3, d))
                return skip("vertex " + std::to_string(sources.size()) + " lacks \"src\" or \"dst\" x,y,z");
            // p and q travel in the vertex's u and v, where the constructor looks for them. The
            // destination needs none, as its u and v are computed there.
            sources.emplace_back(s[0], s[1], s[2], 0xFFFFFFFFu, ReadParameter(child, "p"), ReadParameter(child, "q"));
            destinations.emplace_back(d[0], d[1], d[2], 0xFFFFFFFFu, 0.0f, 0.0f);
        } else if (kind == "triangle") {
            const std::vector<std::string> pieces = Pieces(child->Attribute("indices"));
            if (pieces.size() < 3)
                return skip("a triangle lacks three \"indices\"");
            for (int k = 0; k < 3; ++k) {
                int index = 0;
                Core::ScanInt(pieces[static_cast<std::size_t>(k)].c_str(), index);
                // The size is that of the list so far, so vertices must stand above the triangles
                // that use them.
                if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
                    return skip("a triangle names vertex " + std::to_string(index) + ", not listed before it");
                // Each corner gets its own copy: 4 vertices in 2 triangles become 6 entries.
                // Copies of one vertex carry the same values and so move alike, which keeps shared
                // edges closed.
                sourceTriangles.push_back(sources[static_cast<std::size_t>(index)]);
                destinationTriangles.push_back(destinations[static_cast<std::size_t>(index)]);
            }
        }
    }
    // Corners were added to both lists in pairs, so the sizes agree. The resize must come first
    // because std::copy writes into existing elements. Without triangles the meshes are empty and
    // nothing is drawn.
    sourceMesh.Resize(static_cast<int>(sourceTriangles.size()));
    destinationMesh.Resize(static_cast<int>(destinationTriangles.size()));
    std::copy(sourceTriangles.begin(), sourceTriangles.end(), sourceMesh.GetVertices().begin());
    std::copy(destinationTriangles.begin(), destinationTriangles.end(), destinationMesh.GetVertices().begin());
    return std::unique_ptr<Morpher>(new Morpher(TextureOf(element, "src_texture_id"), sourceMesh,
                                                TextureOf(element, "dst_texture_id"), destinationMesh, lifetime,
                                                ReadFlag(element, "source_fading"), ReadFlag(element, "flip_h"),
                                                ReadFlag(element, "flip_v"), position[0], position[1]));
}

// ---- the dictionary -------------------------------------------------------------------------

MorphMap::MorphMap() {}

MorphMap::~MorphMap() {}

namespace {

// Calls `visit` with every "Morpher" element of the file's root and its
// name; elements without a name are logged and left out.
template <class Visit> void ForEachMorpher(const std::string& file, Visit visit)
{
    // The document lives only during this call, so a visitor must not keep the element.
    TiXmlDocument doc;
    if (!LoadContentXml(file, doc))
        return;
    const TiXmlElement* root = doc.RootElement();
    for (const TiXmlElement* e = root ? root->FirstChildElement("Morpher") : nullptr; e;
         e = e->NextSiblingElement("Morpher")) {
        const char* name = e->Attribute("name");
        if (!name) {
            appLog.LogError(file + ": a \"Morpher\" without a name is skipped");
            continue;
        }
        visit(std::string(name), e);
    }
}

} // namespace

void MorphMap::Load(const std::string& file)
{
    ForEachMorpher(file, [this](const std::string& name, const TiXmlElement* e) {
        std::shared_ptr<Morpher> morpher(CreateMorpherFromXml(e, name).release());
        // An element that cannot be built leaves an earlier morpher of the same name in place.
        if (morpher)
            morphers[name] = morpher;
    });
}

void MorphMap::RemoveListed(const std::string& file)
{
    // Erasing a name that is not held does nothing, and a morpher still held through a pointer
    // from Get lives on.
    ForEachMorpher(file, [this](const std::string& name, const TiXmlElement*) { morphers.erase(name); });
}

void MorphMap::Reload(const std::string& file)
{
    // Removing first means that a listed morpher that can no longer be built disappears instead of
    // staying in its old form.
    RemoveListed(file);
    Load(file);
}

std::shared_ptr<Morpher> MorphMap::Get(const std::string& name) const
{
    auto found = morphers.find(name);
    if (found == morphers.end()) {
        appLog.LogError("MorphMap: no morpher named \"" + name + "\"");
        return nullptr;
    }
    // Callers share one object, so starting it or setting its progress shows for everyone who
    // holds it.
    return found->second;
}
