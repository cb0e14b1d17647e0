// The ranch's rain: the cycle of dry and wet stages, the sky and the rain's
// layers, lightning and thunder, the drops' points and the puddles.
#include "ranch/Garden.h"

#include "base/GameSounds.h"
#include "ranch/GardenRainObjects.h"
#include "people/LittlePeople.h"
#include "base/LuaCalls.h"
#include "base/CrashReport.h"
#include "people/Tom.h"

#include "core/LuaBridge.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A rain of this length never ends.
const float kEndlessRain = 1000.0f;
// LoadRainPoints creates this many drop objects and RainDropCount is capped by it, so a count
// never asks for a drop that was not created.
const int kRainDrops = 50;
const int kHiveKind = 8;
const int kKennelKind = 4;
const float kPi = 3.14159265358979f;

// r: a draw of the generator in [0, 1).
float Draw01() { return static_cast<float>(RandomDraw()) / 32768.0f; }

// NaN fails both comparisons and comes back as NaN, so callers have to rule it out themselves.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void KeepLooping(void*) {}

// A missing attribute gives 0.
int IntAttribute(const GardenXmlNode* element, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    int value = 0;
    if (attribute)
        Core::ScanInt(attribute->value(), value);
    return value;
}

// The line number in the report is that of this helper, so the text has to say which call was
// refused.
void Refuse(const std::string& text) { ReportAssertion("Assertion failed", text, "Garden", __LINE__); }

// A positive finite length whose rate is finite too.
bool UsableLength(float seconds) { return std::isfinite(seconds) && seconds > 0.0f && std::isfinite(1.0f / seconds); }

} // namespace

// Eighty drops for a strength of 1, rounded to the nearest and capped: 0.5 gives 40, and from
// about 0.62 upwards it stays at 50. The negated test also sends NaN to 0.
int Garden::RainDropCount(float strength)
{
    if (!(strength > 0.0f))
        return 0;
    return std::min(static_cast<int>(std::floor(strength * 80.0f + 0.5f)), kRainDrops);
}

// ---- the cycle -------------------------------------------------------------------------------

void Garden::UpdateRain(float dt)
{
    // One progress value serves both stages, running from 0 to 1 through the dry and then the wet
    // one. The speed is one over the stage's length, so a rain of 40 seconds moves by 0.025 a
    // second.
    rainProgress += dt * rainSpeed;
    // An endless rain is held in the middle of its curve, where it is strongest, and so does not
    // reach the 1 that would end it.
    if (raining && rainProgress > 0.5f && rainDuration == kEndlessRain)
        rainProgress = 0.5f;
    if (logoSlideTime < 1.0f)
        logoSlideTime = std::min(logoSlideTime + dt, 1.0f);

    if (rainProgress >= 1.0f) {
        // Each stage begins at exactly 0; what the last step went past 1 is dropped.
        rainProgress = 0.0f;
        if (raining) {
            raining = false;
            ReleaseRainSample();
            OnRainEnded();
            // With an unusable pause the speed is 0 and the cycle stands still in its dry stage.
            rainSpeed = UsableLength(rainPause) ? 1.0f / rainPause : 0.0f;
        } else {
            // The speed is set even when rain is disabled; the stage then passes dry, and the
            // question is asked again at its end. At 0.03 an endless rain needs about 17 seconds
            // to reach its height.
            rainSpeed = rainDuration == kEndlessRain ? 0.03f : (UsableLength(rainDuration) ? 1.0f / rainDuration : 0.0f);
            if (rainEnabled) {
                raining = true;
                ReleaseRainSample();
                rainSampleId = gameSounds().PlaySample("Rain", true);
                // The loop starts silent because the strength is 0 at the start of the curve;
                // further down the volume follows the strength.
                if (rainSampleId != -1)
                    gameSounds().SetSampleVolume(rainSampleId, 0.0f);
                rainStrength = RandomFloat(rainStrengthMin, rainStrengthMax);
                rainAmplitude = RandomFloat(1.2f, 2.5f);
                rainDarkness = RandomFloat(0.2f, 2.0f);
                // Darkness times strength is kept at 1 or less: strength 0.8 allows up to 1.25.
                // The lower bound of 0.5 comes after it and wins, so strength 2.5 allows 0.4 but
                // ends at 0.5.
                if (rainStrength > 0.0f && rainDarkness > 1.0f / rainStrength)
                    rainDarkness = 1.0f / rainStrength;
                if (rainDarkness < 0.5f)
                    rainDarkness = 0.5f;
                // Comes last, because the listeners are given the strength drawn above.
                OnRainStarted(rainDuration, rainStrength);
            }
        }
    }

    // In the dry stage nothing below runs, so the timers of lightning and thunder stand still.
    if (!raining) {
        rainCurrentStrength = 0.0f;
        return;
    }
    // A single cosine hump: 0 at both ends and 1 in the middle. The amplitude lifts it above the
    // chosen strength, and the cut on the next line turns the top into a plateau. With amplitude 2
    // and strength 0.8, progress 0.25 gives 1.0, cut to 0.8.
    float strength = (0.5f - 0.5f * std::cos(2.0f * kPi * rainProgress)) * rainAmplitude;
    strength = std::min(std::max(strength, 0.0f), rainStrength);
    rainCurrentStrength = std::isfinite(strength) ? std::max(strength, 0.0f) : 0.0f;
    if (rainSampleId != -1)
        gameSounds().SetSampleVolume(rainSampleId, Clamp01(rainCurrentStrength));

    flashTimer += dt;
    // Lightning needs a strength above 0.6, so a weak rain, or the beginning and end of a strong
    // one, has none.
    if (flashTimer > flashInterval && !flashActive && rainCurrentStrength > 0.6f) {
        flashActive = true;
        flashSpline.Clear();
        // The brightness over the flash: dark, a full strike, a dip, a few random flickers, and
        // dark again, so that it does not end with a jump. DrawRain reads it by the flash's phase.
        flashSpline.addKey(0.0f);
        flashSpline.addKey(255.0f);
        flashSpline.addKey(RandomFloat(0.0f, 100.0f));
        const int more = RandomInt(0, 3);
        for (int i = 0; i < more + 1; ++i)
            flashSpline.addKey(255.0f * Draw01());
        flashSpline.addKey(0.0f);
        flashSpline.CalculateGradient(false);
        flashDuration = 0.7f + 0.5f * Draw01();
        thunderPending = true;
        flashInterval = 2.0f + 5.0f * Draw01();
        // The timer has two uses: between flashes it measures the wait, and during a flash the
        // flash's age. That is why it returns to 0 both here and when the flash ends.
        flashTimer = 0.0f;
        thunderDelay = 0.1f + 0.4f * Draw01();
    }
    if (flashActive && flashDuration <= flashTimer) {
        flashTimer = 0.0f;
        flashActive = false;
    }
    // Thunder counts down separately from the flash, 0.1 to 0.5 seconds after it began, and can
    // sound while the flash is still showing.
    if (thunderPending) {
        thunderDelay -= dt;
        if (thunderDelay < 0.0f) {
            thunderPending = false;
            // The draw stays below 1, so the floor gives 0 to 2 and the name runs from Thunder1 to
            // Thunder3.
            const int which = static_cast<int>(std::floor(3.0f * Draw01())) + 1;
            gameSounds().PlaySample("Thunder" + std::to_string(which), false);
        }
    }
}

// Does nothing when no loop is held, so it can be called on each change of stage.
void Garden::ReleaseRainSample()
{
    if (rainSampleId == -1)
        return;
    // Faded out, the loop plays to its end and stops.
    gameSounds().FadeSampleTo(rainSampleId, 0.4f, 0.0f);
    gameSounds().SetFinishCallback(rainSampleId, KeepLooping, nullptr);
    // The id is forgotten at once; otherwise the volume set in UpdateRain would work against the
    // fade.
    rainSampleId = -1;
}

// Sets up the whole cycle: with now the wet stage begins at once, without it the dry stage comes
// first. The length and the two strength bounds stay in force for the later rains of the cycle.
void Garden::StartRain(bool now, float length, float stage, float lowest, float highest)
{
    // With rain disabled or a quest running, the call ends the present rain instead of starting
    // one.
    if (!rainEnabled || mode == 2) {
        raining = false;
        rainCurrentStrength = 0.0f;
        return;
    }
    // Checked before anything is assigned, so a refused call leaves the cycle as it was.
    if (!(UsableLength(length) || length == kEndlessRain) || !std::isfinite(stage) || !std::isfinite(lowest) ||
        !std::isfinite(highest) || lowest < 0.0f || highest < 0.0f) {
        Refuse("Garden_StartRain: the rain of length " + std::to_string(length) + " at " + std::to_string(stage) +
               " with strengths " + std::to_string(lowest) + ".." + std::to_string(highest) + " is refused");
        return;
    }
    flashActive = false;
    thunderPending = false;
    flashTimer = 0.0f;
    flashInterval = 2.0f + 5.0f * Draw01();
    flashDuration = 1.0f;
    thunderDelay = 1.0f;
    rainDuration = length;
    rainAmplitude = 1.2f + 1.3f * Draw01();
    // The stage is a place on the curve from 0 to 1: with now, 0.5 begins the rain at its height
    // and 0 lets it swell.
    rainProgress = stage;
    rainStrengthMin = lowest;
    rainStrengthMax = highest;
    // When the upper bound is 0 the strength of the earlier rain is kept.
    if (highest > 0.0f)
        rainStrength = RandomFloat(lowest, highest);
    if (now) {
        raining = true;
        // From stage 0 an endless rain reaches its height in 5 seconds here, faster than when the
        // cycle begins it.
        rainSpeed = length == kEndlessRain ? 0.1f : 1.0f / length;
        OnRainStarted(rainDuration, rainStrength);
    } else {
        rainSpeed = UsableLength(rainPause) ? 1.0f / rainPause : 0.0f;
    }
}

void Garden::FinishRain()
{
    // Keeps UpdateRain from beginning another wet stage.
    rainEnabled = false;
    if (raining) {
        rainSpeed = 0.1f;
        // Jumps to the mirrored place on the curve: 0.2 becomes 0.8. The cosine has the same value
        // there, so the strength does not leap while the rain moves to its falling half.
        if (rainProgress < 0.5f)
            rainProgress = 1.0f - rainProgress;
    }
}

void Garden::SetEnableRain(bool on)
{
    // Turning it on only permits the next wet stage, while turning it off drops the strength to 0
    // at once instead of following the curve.
    rainEnabled = on;
    if (!on) {
        raining = false;
        rainCurrentStrength = 0.0f;
        ReleaseRainSample();
    }
}

void Garden::SetNextRainPause(float seconds)
{
    if (!UsableLength(seconds)) {
        Refuse("NextRainPause: a pause of " + std::to_string(seconds) + " seconds is refused");
        return;
    }
    // Used when the next dry stage is set up; one already under way keeps its speed.
    rainPause = seconds;
}

// Compares the strength chosen for this rain, not the present one, so the answer stays the same
// while the rain swells and fades.
bool Garden::IsPowerRain() const { return raining && rainStrength > strongRainThreshold; }

// The rest of the present stage, wet or dry: at progress 0.25 and speed 0.02 it is 37.5 seconds.
// The large number stands for no foreseeable end, and also avoids dividing by a speed of 0.
float Garden::GetRainTimeLeft() const
{
    if (rainDuration == kEndlessRain || rainSpeed == 0.0f)
        return 10000.0f;
    return (1.0f - rainProgress) / rainSpeed;
}

float Garden::GetRainTime() const { return rainSpeed != 0.0f ? rainProgress / rainSpeed : 0.0f; }

// ---- what the rain starts and ends -------------------------------------------------------------

void Garden::OnRainStarted(float duration, float strength)
{
    appLog.Write("Garden: the rain starts, strength " + GardenFloatText(strength), "Gray");
    // The person has to be both registered in the scene and present as an instance before being
    // placed in the rain.
    if (FindObject("Tom") && tomInstance)
        tomInstance->SetPosInRain(IPoint(512, 722), 1);
    if (FindObject("LittlePeople") && littlePeopleInstance)
        littlePeopleInstance->SetPosInRain(IPoint(512, 722), 1);

    Message message("StartRain");
    // For an endless rain the script receives the marker value 1000 as the time.
    message.getVariables().setFloat("time", duration);
    message.getVariables().setFloat("strength", strength);
    if (Core::IsLuaFunction("StartRain"))
        CallLuaFunctionWithMessage("StartRain", message);

    for (int i = 0; i < ButterfliesInPlay(); ++i)
        butterflies[i].StartFlight();
    // Butterflies react to any rain; birds, bees and the dog only to one above the threshold.
    if (strength > strongRainThreshold) {
        birds.SetScaredOn();
        if (LevelOfKind(kHiveKind) > 0)
            bees.StopForQuest();
        if (GetEffectiveLevel(kKennelKind) > 0)
            if (GardenObject* dog = FindObject("Dog"))
                dog->AcceptMessage(Message("StartRain"));
    }
}

// Calls off the reactions without asking how strong the rain was, so the bees, the birds and the
// dog are also told after a weak rain that did not disturb them.
void Garden::OnRainEnded()
{
    if (Core::IsLuaFunction("EndRain"))
        CallLuaFunction("EndRain");
    if (GetEffectiveLevel(kKennelKind) > 0)
        if (GardenObject* dog = FindObject("Dog"))
            dog->AcceptMessage(Message("EndRain"));
    for (int i = 0; i < ButterfliesInPlay(); ++i)
        butterflies[i].ResetTarget();
    if (LevelOfKind(kHiveKind) > 0)
        bees.Resume();
    birds.SetScaredOff();
}

// ---- drawing ------------------------------------------------------------------------------------

void Garden::DrawRain(float s)
{
    if (!(s > 0.0f))
        return;
    // Up to a strength of 0.3 neither the sky nor the layers show; from there the value rises to 1
    // at full strength, so 0.65 gives 0.5.
    const float a = s <= 0.3f ? 0.0f : (s - 0.3f) / 0.7f;
    const float v = rainDarkness * a;
    auto sky = [](float value) { return Color(0, 0, 64, static_cast<int>(value)); };
    // The darkness deepens over the three edges of the two quads: at v 0.5 the alphas are 16, 55
    // and 80. The quads share the middle colour, so no seam shows at 500.
    const Color low = sky(32.0f * Clamp01(v)), middle = sky(110.0f * Clamp01(v)), high = sky(160.0f * Clamp01(v));

    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetBlendMode(0);
    DrawQuadColored(Vector3(0, 0, 0), Vector3(1024, 0, 0), Vector3(0, 500, 0), Vector3(1024, 500, 0), low, low,
                    middle, middle, 0.0f, 1.0f, 0.0f, 1.0f);
    DrawQuadColored(Vector3(0, 500, 0), Vector3(1024, 500, 0), Vector3(0, 768, 0), Vector3(1024, 768, 0), middle,
                    middle, high, high, 0.0f, 1.0f, 0.0f, 1.0f);
    Render::TextureUploader::SetTexturing(true);

    // One layer per colour at most: a strength past four layers' worth adds
    // nothing.
    static const Color kLayerColors[] = {Color(255, 255, 255, 255), Color(248, 248, 255, 255),
                                         Color(232, 232, 255, 255), Color(216, 216, 255, 255)};
    const IRect image = rainTexture ? rainTexture->GetBitmapRect() : IRect();
    if (rainTexture && image.width > 0 && image.height > 0) {
        rainTexture->Bind();
        const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
        // Layers come in one after another: at a 0.5 the sum is 1.5, so the first is opaque and
        // the second half transparent. The fourth needs an a above 1, that is a strength above 1.
        for (int i = 0; i < 4 && static_cast<float>(i) < 3.0f * a; ++i) {
            Color color = kLayerColors[i];
            color.alpha = static_cast<uint8_t>(255.0f * Clamp01(3.0f * a - static_cast<float>(i)));
            PushColor(color);
            renderDevice.PushMatrix();
            renderDevice.ScaleUniform(1.0f + 0.3f * static_cast<float>(i));
            const float fi = static_cast<float>(i);
            // Each layer scrolls at its own rate, the sine varying it by up to a fifth, so the
            // layers do not move as one sheet.
            const float offV = (0.2f * std::sin(fi) + 1.0f) * (1024.0f - 200.0f * fi) * rainClock;
            // The sideways rate falls from layer to layer: it is 0 for the third, and the fourth
            // drifts the other way.
            const float offU = (0.2f * std::sin(fi + 7.0f) + 1.0f) * (100.0f - 50.0f * fi) * rainClock;
            DrawFloatRectUV(0.0f, 0.0f, 1024.0f, 768.0f, offU / w, (offU + 1024.0f) / w, offV / h, (offV + 768.0f) / h);
            renderDevice.PopMatrix();
            PopColor();
        }
    }

    if (flashActive) {
        const float phase = flashDuration > 0.0f ? flashTimer / flashDuration : 0.0f;
        float b = flashSpline.keys.empty() ? 0.0f : flashSpline.getGlobalFrame(phase);
        // The spline may swing past its keys or give no finite value, so the brightness is bounded
        // before it becomes an alpha. At full brightness the white sheet has an alpha of about 51.
        b = std::isfinite(b) ? std::min(std::max(b, 0.0f), 255.0f) : 0.0f;
        Render::TextureUploader::SetTexturing(false);
        renderDevice.SetBlendMode(2);
        PushColor(Color(255, 255, 255, static_cast<int>(255.0f * 0.2f * b / 255.0f)));
        DrawSizedRect(0.0f, 0.0f, 1024.0f, 768.0f);
        PopColor();
        renderDevice.SetBlendMode(0);
        Render::TextureUploader::SetTexturing(true);
    }
}

// ---- drops and puddles --------------------------------------------------------------------------

void Garden::InsertRainObject(GardenObject* object)
{
    // The first object of a name stays and a later one is deleted here, so the caller must not use
    // its pointer after the call.
    if (!objects.emplace(object->name, object).second)
        delete object;
}

void Garden::LoadRainPoints()
{
    // The drops hold the address of this list, so it is refilled in place and drops that already
    // exist see the new points.
    rainPoints.clear();
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (ReadSettingsDocument("RainPoints.xml", text, document))
        for (const GardenXmlNode* point = document.first_node()->first_node("RainPoints"); point;
             point = point->next_sibling("RainPoints"))
            rainPoints.emplace_back(IntAttribute(point, "x"), IntAttribute(point, "y"));
    // The drops are created after the list is filled, because each one picks its target in its
    // constructor. They are made even when the file cannot be read, and then wait for points.
    for (int i = 0; i < kRainDrops; ++i)
        InsertRainObject(new GardenRainDrop("GardenDrop" + std::to_string(i), &rainPoints));
}

void Garden::LoadPuddles()
{
    // The count also gives the names, GardenPuddle0 and onwards, by which GetPondPos finds the
    // puddles again.
    puddleCount = 0;
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ReadSettingsDocument("Puddles.xml", text, document))
        return;
    for (const GardenXmlNode* element = document.first_node()->first_node("Puddle"); element;
         element = element->next_sibling("Puddle")) {
        GardenPuddle* puddle = new GardenPuddle("GardenPuddle" + std::to_string(puddleCount));
        const rapidxml::xml_attribute<char>* texture = element->first_attribute("texture");
        // Without the attribute the puddle has no texture: it is not drawn and takes no clicks.
        puddle->SetTexture(texture ? texture->value() : "");
        puddle->LoadRings(element);
        puddle->x = static_cast<float>(IntAttribute(element, "x"));
        puddle->y = static_cast<float>(IntAttribute(element, "y"));
        puddle->yBound = 900.0f - puddle->y;
        // Everything is set before this call, which may delete the puddle if its name is taken.
        InsertRainObject(puddle);
        ++puddleCount;
    }
}

// Gives the centre of the nearest puddle that is full and wide enough, or (-1, -1) when there is
// none or the LittlePeople object is missing.
IPoint Garden::GetPondPos()
{
    IPoint answer(-1, -1);
    GardenObject* hand = FindObject("LittlePeople");
    if (!hand)
        return answer;
    // Compared with squared distances, so a puddle about 316 or more away is not considered.
    float best = 100000.0f;
    for (int i = 0; i < puddleCount; ++i) {
        GardenObject* puddle = FindObject("GardenPuddle" + std::to_string(i));
        if (!puddle)
            continue;
        Message reply = puddle->QueryState(Message("GetAlpha"));
        // The puddle answers 210 times its level, so it has to be about 0.72 full.
        if (!(reply.getVariables().getInt("alpha") > 150))
            continue;
        // Measured to the puddle's corner, whereas the answer is the centre of its rectangle.
        const float dx = hand->x - puddle->x, dy = hand->y - puddle->y;
        const float d2 = dx * dx + dy * dy;
        const IRect rect = puddle->GetRect();
        if (d2 < best && rect.width > 50) {
            best = d2;
            answer = IPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
        }
    }
    return answer;
}
