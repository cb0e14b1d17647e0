/*
 * Reads a sprite animation from an XML file and plays it in two phases, each sprite evaluating
 * nine curves per frame to find its place, look and colour. Load builds the layers, Start puts
 * them in their first phase, and Update moves each one through its states while Draw only reads
 * them. The effect holds the request to hide, because the second phase may begin only when all
 * layers are shown. Start(1) must precede a useful Start(3), since a request made while layers are
 * idle just waits.
 */
#include "match3/CompleteLevelEffect.h"

#include "base/BoundedXml.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>

namespace {

const std::size_t kMaxFileSize = 4 * 1024 * 1024;
const int kMaxFileDepth = 64;

// Element names in the order of the Curve enum: ReadCurves stores the curve of name i at index i
// and Draw reads it by enum value, so both lists must change together.
const char* const kCurveNames[CompleteLevelLayer::CurveCount] = {"splineX", "splineY", "xSize", "ySize", "angle",
                                                                 "a",       "r",       "g",     "b"};

typedef rapidxml::xml_node<char> Node;

// A decimal attribute ("%f": malformed text reads as 0); false when absent.
bool ReadNumber(const Node* node, const char* name, float& value)
{
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    if (!attribute)
        return false;
    // Zeroed before the scan so that malformed text does not leave the caller's old value. An
    // absent attribute returns earlier and leaves the value untouched.
    value = 0.0f;
    Core::ScanFloat(attribute->value(), value);
    return true;
}

// The nine curves of one phase; false, naming what is missing, when the
// group or one of its curves is absent.
bool ReadCurves(const Node* particle, const char* groupName, KeyedCurve* curves, std::string& missing)
{
    const Node* group = particle->first_node(groupName);
    if (!group) {
        missing = groupName;
        return false;
    }
    // Stops at the first absent curve, so `curves` may be partly filled on failure; Load then
    // discards the whole layer.
    for (int i = 0; i < CompleteLevelLayer::CurveCount; ++i) {
        const Node* element = group->first_node(kCurveNames[i]);
        if (!element) {
            missing = std::string(groupName) + "/" + kCurveNames[i];
            return false;
        }
        curves[i].Clear();
        for (const Node* key = element->first_node("key"); key; key = key->next_sibling("key")) {
            float time = 0.0f, value = 0.0f;
            // The results are ignored on purpose: a key without "time" or "initial" counts as 0
            // there and does not reject the sprite.
            ReadNumber(key, "time", time);
            ReadNumber(key, "initial", value);
            curves[i].AddKey(time, value);
        }
        // Runs after the last key, since the gradients depend on the full set of keys.
        curves[i].CalculateGradient();
    }
    return true;
}

// The phase's normalised time; a phase of no length is over at once.
float PhaseTime(float time, float length)
{
    // Written as a negation so that a NaN length is caught along with zero and negative ones,
    // before the division.
    if (!(length > 0.0f))
        return 1.0f;
    return time / length;
}

// Clamps a curve value to a colour channel and drops the fraction: -3 gives 0, 127.9 gives 127,
// 300 gives 255. The range is checked before the cast because converting an out-of-range float to
// int is undefined.
int Channel(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : static_cast<int>(value);
}

} // namespace

// ---- one sprite -------------------------------------------------------------------------

void CompleteLevelLayer::Update(float dt)
{
    // With pauseAppear 0.2 and appearTime 0.5, time starts at -0.2, the flight begins at 0 and the
    // state changes once time passes 0.5. Time is then set back to 0.5, so that Draw gets exactly
    // 1 as its normalised time and not an overshoot.
    if (state == Appearing) {
        time += dt;
        // A phase of no length (or less) ends as soon as its pause is over.
        if (time >= 0.0f && (time > appearTime || !(appearTime > 0.0f))) {
            state = Shown;
            time = appearTime;
        }
    } else if (state == Hiding) {
        time += dt;
        if (time >= 0.0f && (time > hideTime || !(hideTime > 0.0f))) {
            state = Hidden;
            time = hideTime;
        }
    }
}

void CompleteLevelLayer::Draw() const
{
    // A sprite waiting to appear is not drawn, but one waiting to hide is: its negative time is
    // raised to 0 below, which holds it at the start of its hide curves. A Hidden sprite is drawn
    // too, at the end of those curves.
    if (state == Idle || (state == Appearing && time < 0.0f))
        return;
    const bool appear = state == Appearing || state == Shown;
    const KeyedCurve* curves = appear ? appearCurves : hideCurves;
    const float t = appear ? PhaseTime(time, appearTime) : PhaseTime(std::max(time, 0.0f), hideTime);
    float v[CurveCount];
    for (int i = 0; i < CurveCount; ++i)
        v[i] = curves[i].GetValue(t);

    PushColor(Color(Channel(v[Red]), Channel(v[Green]), Channel(v[Blue]), Channel(v[Alpha])));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(v[X], v[Y], 0.0f));
    renderDevice.PushMatrix();
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), v[Angle]);
    renderDevice.Scale(v[WidthScale], v[HeightScale], 1.0f);
    // The shift by half the image comes after rotation and scale, so both act about the image's
    // centre; a 100 by 60 image moves by (-50, -30). Without a texture the matrices and colour are
    // still popped in balance.
    if (texture) {
        const IRect image = texture->GetBitmapRect();
        renderDevice.Translate(Vector3(-0.5f * static_cast<float>(image.width),
                                       -0.5f * static_cast<float>(image.height), 0.0f));
        texture->Bind(0, 0);
        texture->Draw(IPoint(0, 0));
    }
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
    PopColor();
}

// ---- the effect -------------------------------------------------------------------------

void CompleteLevelEffect::Load(const std::string& fileName, const IPoint& where)
{
    position = where;
    std::vector<char> text;
    bool found = false;
    // Each early return from here on leaves the old layers in place. Only a file that was not
    // found is logged here.
    if (!ReadBoundedXmlText(fileName, text, kMaxFileSize, kMaxFileDepth, found)) {
        if (!found)
            appLog.WriteError("CompleteLevelEffect", fileName + " cannot be read; the level-complete effect keeps " +
                                                         std::to_string(layers.size()) + " sprites");
        return;
    }
    rapidxml::xml_document<char> document;
    try {
        // The parser works inside `text` and its nodes point into that buffer, so `text` must
        // outlive `document` and stay unchanged while nodes are in use.
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("CompleteLevelEffect", fileName + ": Error while parsing XML-file: " + e.what() +
                                                     " at byte " + std::to_string(e.where<char>() - text.data()));
        return;
    }
    const Node* root = document.first_node("CompleteLevelEffect");
    if (!root) {
        appLog.WriteError("CompleteLevelEffect", fileName + " has no element \"CompleteLevelEffect\"; it is not read");
        return;
    }

    // Cleared only now that the root is known to exist; from here the old sprites are gone even if
    // no new one is accepted.
    layers.clear();
    int index = 0;
    for (const Node* particle = root->first_node("OneParticle"); particle;
         particle = particle->next_sibling("OneParticle"), ++index) {
        auto layer = std::make_shared<CompleteLevelLayer>();
        // Doubles as the error flag: while it is empty the next check runs, so the log names the
        // first absent item only.
        std::string missing;
        static const char* const attributes[4] = {"appearTime", "hideTime", "pauseAppear", "pauseHide"};
        float* values[4] = {&layer->appearTime, &layer->hideTime, &layer->pauseAppear, &layer->pauseHide};
        for (int i = 0; i < 4 && missing.empty(); ++i)
            if (!ReadNumber(particle, attributes[i], *values[i]))
                missing = attributes[i];
        const rapidxml::xml_attribute<char>* textureId = particle->first_attribute("textureId");
        if (missing.empty() && !textureId)
            missing = "textureId";
        if (missing.empty())
            ReadCurves(particle, "AppearSplines", layer->appearCurves, missing);
        if (missing.empty())
            ReadCurves(particle, "HideSplines", layer->hideCurves, missing);
        if (!missing.empty()) {
            // The index counts from 0 over all OneParticle elements, including those left out, so
            // it matches the place in the file and not in `layers`.
            appLog.WriteError("CompleteLevelEffect", fileName + ": the sprite " + std::to_string(index) +
                                                         " has no \"" + missing + "\"; it is left out");
            continue;
        }
        layer->texture = Core::resourceManager.GetTexture(textureId->value());
        layers.push_back(layer);
    }
}

void CompleteLevelEffect::Start(int kind)
{
    if (kind == 1) {
        hideRequested = false;
        for (const auto& layer : layers) {
            layer->state = CompleteLevelLayer::Appearing;
            // Negative time is the pause: with pauseAppear 0.3 the sprite waits 0.3 seconds before
            // its curves start.
            layer->time = -layer->pauseAppear;
        }
    } else if (kind == 3) {
        hideRequested = true;
    }
}

void CompleteLevelEffect::Update(float dt)
{
    // Checked before the layers advance, so a hide asked for during the appearance starts on the
    // update after the one that showed the last sprite. With no layers the test is true and the
    // request is simply dropped.
    const bool allShown = std::all_of(layers.begin(), layers.end(), [](const std::shared_ptr<CompleteLevelLayer>& l) {
        return l->state == CompleteLevelLayer::Shown;
    });
    if (allShown && hideRequested) {
        hideRequested = false;
        for (const auto& layer : layers) {
            layer->state = CompleteLevelLayer::Hiding;
            // All sprites enter the hide phase together; only their own pauses stagger them.
            layer->time = -layer->pauseHide;
        }
    }
    for (const auto& layer : layers)
        layer->Update(dt);
}

void CompleteLevelEffect::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(position.x), static_cast<float>(position.y), 0.0f));
    for (const auto& layer : layers)
        layer->Draw();
    renderDevice.PopMatrix();
}

bool CompleteLevelEffect::IsFinished() const
{
    // Idle layers do not count as finished, so after Reset the answer is false as long as there is
    // a layer.
    return std::all_of(layers.begin(), layers.end(), [](const std::shared_ptr<CompleteLevelLayer>& l) {
        return l->state == CompleteLevelLayer::Hidden;
    });
}

void CompleteLevelEffect::Reset()
{
    // A request left over from the last run would otherwise hide the sprites as soon as the next
    // appearance ended. Layers and position are kept, so no new Load is needed.
    hideRequested = false;
    for (const auto& layer : layers) {
        layer->state = CompleteLevelLayer::Idle;
        layer->time = 0.0f;
    }
}
