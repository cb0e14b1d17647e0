/*
 * Counts a cash figure toward the real amount and moves floating texts along spline curves. The
 * money methods change and store the real amount at once, while Update walks the shown one after
 * it in steps. Update does its work only if a Draw has come since the last one, so the two must
 * alternate. MoneyChangeText owns one LetterText at a time, passes Update and Draw on to it and
 * drops it once its time reaches 1.
 */
#include "controls/MoneyCounter.h"

#include "base/ContentXml.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "controls/TextureBlick.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/GuiServices.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

// ---- LetterText ------------------------------------------------------------------------------

const char* const LetterText::kLevelCompleteFile = "LevelComplete.xml";

namespace {

void Keys(SplinePath<float>& curve, std::initializer_list<float> keys)
{
    for (float k : keys)
        curve.addKey(k);
}

// An attribute read as a float; 0, logged, when it is missing.
float KeyAttribute(const TiXmlElement* element, const char* name, const std::string& file)
{
    const char* text = element->Attribute(name);
    if (!text) {
        appLog.WriteError(file, std::string("a \"") + element->Value() + "\" has no \"" + name + "\"; 0 is taken");
        return 0.0f;
    }
    float value = 0.0f;
    // Text that is no number, or reads as infinity or NaN, gives 0 as well, but without a log
    // line.
    if (std::sscanf(text, "%f", &value) != 1 || !std::isfinite(value))
        value = 0.0f;
    return value;
}

int TruncByte(float value)
{
    // Written as a negation so that NaN also ends at 0. The limits come before the cast because
    // converting a float outside int's range is undefined; 229.5 is cut to 229.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return int(value);
}

} // namespace

LetterText::LetterText(const std::string& text, const IPoint& position, const IPoint& offset, float startTime,
                       float speed)
    : position(position), text(text), offset(offset), time(startTime), speed(speed)
{
    // Gives the text usable curves from the start; a later SetKind throws them away and builds its
    // own.
    SetKind(1);
}

LetterText::~LetterText() = default;

bool LetterText::IsFinished() const
{
    return time >= 1.0f;
}

void LetterText::Update(float dt)
{
    // The pause runs on plain dt and only the curves' time is scaled. With a start of -0.5 and a
    // speed of 2, the text waits 0.5 and then lives for another 0.5.
    if (time < 0.0f)
        time += dt;
    else
        time += speed * dt;
}

void LetterText::ClearCurves()
{
    for (SplinePath<float>* c : {&sizeX, &alpha, &kx, &angle, &dx, &dy})
        c->Clear();
}

void LetterText::FinishCurves()
{
    // Comes after the last key is added, in both ways of setting a kind.
    for (SplinePath<float>* c : {&sizeX, &alpha, &kx, &angle, &dx, &dy})
        c->CalculateGradient(false);
}

void LetterText::SetKind(int newKind)
{
    kind = newKind;
    ClearCurves();
    switch (newKind) {
    case 1:
        Keys(sizeX, {0.5f, 1, 1, 1, 0.5f});
        Keys(alpha, {0, 1, 1, 1, 1, 0});
        Keys(kx, {1, 1});
        break;
    case 2:
        Keys(sizeX, {1.3f, 1.3f});
        Keys(alpha, {0, 1, 1, 1, 1, 0});
        Keys(kx, {1.2f, 1, 1.01f, 1, 1.2f});
        break;
    case 3:
        Keys(sizeX, {1, 1.1f});
        Keys(alpha, {0, 1, 1, 1, 1, 0});
        Keys(kx, {0.7f, 1, 1, 1, 1, 1.5f});
        break;
    case 4:
        Keys(sizeX, {0.7f, 1, 1, 1.1f, 0.5f});
        Keys(alpha, {0, 1, 1, 1, 0});
        Keys(kx, {1, 1});
        break;
    case 5: {
        Keys(sizeX, {2.3f, 1, 1.02f, 1.04f, 1.06f, 1.08f, 1.1f, 0.4f});
        Keys(alpha, {0, 1, 1, 1, 1, 1, 1, 1, 0});
        Keys(kx, {1, 1});
        // The first and last angles are random, so two texts of this kind turn differently. With
        // the last one the angle has eight keys, as many as sizeX.
        const float first = RandomFloat(-80.0f, 80.0f);
        Keys(angle, {first, 5, 0, 0, 0, 0, -5});
        angle.addKey(RandomFloat(-20.0f, 20.0f));
        break;
    }
    case 6:
        Keys(sizeX, {1.5f, 1, 1.02f, 1.03f, 1.5f});
        Keys(alpha, {0, 1, 1, 1, 0});
        Keys(kx, {1.3f, 1, 1, 1, 1.3f});
        break;
    case 7:
        Keys(sizeX, {1, 1.3f});
        Keys(alpha, {0, 1, 1, 1, 1, 1, 0});
        Keys(kx, {1.3f, 1, 1, 1, 1.3f});
        break;
    case 8:
        Keys(sizeX, {0, 1, 1, 1.1f, 2, 5});
        Keys(alpha, {0, 1, 1, 1, 0});
        Keys(kx, {1, 1});
        break;
    case 9:
        Keys(sizeX, {0.75f, 1, 1, 1, 1, 1, 0.8f});
        Keys(alpha, {0, 1, 1, 1, 1, 1, 0});
        Keys(kx, {0.7f, 1.1f, 1, 1, 1, 1, 1.5f});
        Keys(angle, {20, 0, 0, 0, 0, 0});
        angle.addKey(RandomFloat(-100.0f, 100.0f));
        // Both shifts are keyed 0 until a random last key, so the text keeps its place and flies
        // off at the end, up to 250 on each axis.
        Keys(dx, {0, 0, 0, 0, 0, 0});
        dx.addKey(RandomFloat(-250.0f, 250.0f));
        Keys(dy, {0, 0, 0, 0, 0, 0});
        dy.addKey(RandomFloat(-250.0f, 250.0f));
        break;
    case 10:
        Keys(sizeX, {0, 0.95f, 0.9f, 0.95f, 1, 0.45f});
        Keys(alpha, {0, 1, 1, 1, 1, 0});
        Keys(kx, {0.3f, 1, 1, 1, 1, 1});
        Keys(dy, {0, 12});
        break;
    case 11:
        Keys(sizeX, {0.5f, 1.05f, 1, 1.1f, 0.5f});
        Keys(alpha, {0, 1, 1, 1, 1, 1, 0});
        Keys(kx, {1, 1});
        break;
    case 12:
        Keys(sizeX, {3, 1, 1, 1, 1.1f, 0.5f});
        Keys(alpha, {0, 1, 1, 1, 1, 0});
        Keys(kx, {1, 1});
        break;
    case 13:
        Keys(sizeX, {0, 1, 1, 1, 1.1f, 0.5f});
        Keys(alpha, {0, 1, 1, 1, 1, 0});
        Keys(kx, {1, 1});
        break;
    case 14:
        Keys(sizeX, {1, 1, 1.02f, 1.04f, 1.06f});
        Keys(alpha, {0, 1, 1, 1, 1, 0});
        Keys(kx, {1.3f, 1, 1.02f, 1, 1.02f, 1, 1.3f});
        break;
    case 15: {
        // The curves are already cleared here, so a failed load leaves all six empty; the zero
        // fill below passes over kind 15 too.
        TiXmlDocument doc;
        if (LoadContentXml(kLevelCompleteFile, doc))
            ReadLevelComplete(doc.RootElement(), kLevelCompleteFile);
        else
            appLog.WriteError("LetterText", "kind 15 without its key file: nothing shows");
        break;
    }
    default:
        appLog.WriteError("LetterText", "no kind " + std::to_string(newKind) + "; nothing shows");
        break;
    }
    // The curves a kind leaves out are constant 0.
    for (SplinePath<float>* c : {&angle, &dx, &dy})
        if (newKind != 15 && c->keyCount() == 0)
            Keys(*c, {0, 0});
    FinishCurves();
}

void LetterText::SetKindFromLevelComplete(const std::string& documentText, const std::string& file)
{
    kind = 15;
    // Clearing before the parse means that a bad document leaves empty curves, not those of the
    // previous kind.
    ClearCurves();
    TiXmlDocument doc;
    if (ParseContentXml(documentText, file, doc))
        ReadLevelComplete(doc.RootElement(), file);
    FinishCurves();
}

void LetterText::ReadLevelComplete(const TiXmlElement* root, const std::string& file)
{
    // The element is sought among the root's children; a root that itself bears this name does not
    // count.
    const TiXmlElement* keys = root ? root->FirstChildElement("LevelComplete") : nullptr;
    if (!keys) {
        appLog.WriteError(file, "has no \"LevelComplete\"; the text shows nothing");
        return;
    }
    // Keys are added in document order, and each curve may have its own number of them. Elements
    // with other names are skipped without a log line.
    for (const TiXmlElement* e = keys->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->ValueStr();
        if (name == "SizeX") {
            sizeX.addKey(KeyAttribute(e, "key", file));
        } else if (name == "Alpha") {
            alpha.addKey(KeyAttribute(e, "key", file));
        } else if (name == "Kx") {
            kx.addKey(KeyAttribute(e, "key", file));
        } else if (name == "Angle") {
            const float a = KeyAttribute(e, "key", file);
            // One number stands for a range: 30 gives a random angle from -30 to 30, drawn anew at
            // each read.
            angle.addKey(RandomFloat(-a, a));
        } else if (name == "Dx" || name == "Dy") {
            const float low = KeyAttribute(e, "keyMin", file);
            const float high = KeyAttribute(e, "keyMax", file);
            (name == "Dx" ? dx : dy).addKey(RandomFloat(low, high));
        }
    }
    // The two arrays are matched by index, so they must keep the same order and length, and the
    // loop's 6 must follow them.
    const char* names[] = {"SizeX", "Alpha", "Kx", "Angle", "Dx", "Dy"};
    const SplinePath<float>* curves[] = {&sizeX, &alpha, &kx, &angle, &dx, &dy};
    for (int i = 0; i < 6; ++i)
        if (curves[i]->keyCount() == 0)
            appLog.WriteError(file, std::string("no \"") + names[i] + "\" keys; that curve stays 0");
}

void LetterText::Draw()
{
    // Nothing shows during the pause or past the end; a NaN time fails the test too.
    if (!(time >= 0.0f && time <= 1.0f))
        return;
    const int a = TruncByte(alpha.getGlobalFrame(time) * 255.0f);
    const float s = sizeX.getGlobalFrame(time);
    const float k = kx.getGlobalFrame(time);
    // Half of the stretch widens the text and the same factor lowers it, which keeps its area. A
    // kx of 1.3 gives d = 1.15, so at size 1 the text is 1.15 wide and about 0.87 high.
    const float d = (k - 1.0f) * 0.5f + 1.0f;
    const float turn = angle.getGlobalFrame(time);
    const float shiftX = dx.getGlobalFrame(time);
    const float shiftY = dy.getGlobalFrame(time);
    // A stretch of -1 would flatten the text to nothing.
    if (d == 0.0f || !std::isfinite(s / d))
        return;

    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    if (!noShadow) {
        // The inner push keeps the shadow's offset and larger scale away from the text drawn after
        // it.
        renderDevice.PushMatrix();
        // The shadow moves away as the text grows: size 1 gives (1 + 3) * 1.5 = 6, added on x and
        // taken off on y.
        const float r = (s + 3.0f) * 1.5f;
        renderDevice.Translate(Vector3(shiftX + r, shiftY - r, 0.0f));
        renderDevice.Translate(Vector3(float(position.x), float(position.y), 0.0f));
        renderDevice.Scale(1.2f * s * d, 1.2f * s / d, 1.0f);
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), turn);
        SetCurrentFontAlphaOnly(font);
        // Larger text casts a fainter shadow. At size 1 the divisor is 2.4, so an alpha of 255
        // becomes 106; the zero test below guards the division, as a size of -0.6 would give 0.
        const float shade = 1.5f * s + 0.9f;
        PushColor(Color(0, 0, 0, shade != 0.0f ? TruncByte(float(a) / shade) : 0));
        PrintTextAtPoint(offset, text, 1.0f, 2, true);
        PopColor();
        renderDevice.PopMatrix();
    }
    renderDevice.Translate(Vector3(float(position.x) + shiftX, float(position.y) + shiftY, 0.0f));
    renderDevice.Scale(s * d, s / d, 1.0f);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), turn);
    PushColor(Color(255, 255, 255, a));
    SetCurrentFont(font);
    PrintTextAtPoint(offset, text, 1.0f, alignment, true);
    PopColor();
    renderDevice.PopMatrix();
}

// ---- MoneyCounter ----------------------------------------------------------------------------

MoneyCounter::MoneyCounter()
{
    glintTexture = Core::resourceManager.GetTexture("#MoneySpace");
    signTexture = Core::resourceManager.GetTexture("#SignMoney");
    if (signTexture) {
        signTexture->SetFilter(1);
        signTexture->SetAddressMode(1);
    }
    LoadMoney();
    // A new counter shows the stored cash at once instead of counting up from 0.
    shown = money;
}

void MoneyCounter::LoadMoney()
{
    glow = 0.0f;
    // A profile without "Cash" starts from the global "StartCash", or from 0 without that. The
    // shown figure is left alone, so a later call makes it count to the loaded amount.
    money = gameInfo.getLocalInt("Cash", gameInfo.getGlobalInt("StartCash", 0));
}

void MoneyCounter::Store()
{
    gameInfo.setLocalInt("Cash", money);
}

void MoneyCounter::SetMoney(int amount)
{
    glow = 0.0f;
    money = amount;
    Store();
}

void MoneyCounter::AddMoney(int amount, float newDelay)
{
    // The new delay replaces what was left of the old one; it does not add to it.
    delay = newDelay;
    money += amount;
    // A gain of 20 adds 0.2 to the flash, and 33 or more reaches the cap at once. The swell grows
    // by the same 0.045 whatever the amount.
    flash = std::min(0.33f, flash + float(amount) / 100.0f);
    swell = std::min(1.35f, swell + 0.045f);
    Store();
}

void MoneyCounter::SpendMoney(int price, float newDelay)
{
    money -= price;
    delay = newDelay;
    Store();
}

void MoneyCounter::Update(float dt)
{
    if (!drawn)
        return;
    // Draw sets the flag again. While the counter is not drawn, its delay, count and fades all
    // stand still.
    drawn = false;
    // The frame that uses up the delay still returns here, so counting starts with the next one.
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    if (money != shown) {
        // The glow climbs to 0.5 and waits there while the figure counts, then runs on to 1 and
        // drops to 0. Draw takes the sine of pi times it, so 0.5 is the brightest point.
        glow = std::min(0.5f, glow + dt);
    } else if (glow > 0.0f) {
        glow += dt;
        if (glow > 1.0f)
            glow = 0.0f;
    }
    if (money != shown) {
        stepTime += dt;
        const float step = shown < money ? 0.025f : 0.015f;
        // At most one step is made per call, and the time left over is carried to the next.
        if (stepTime > step) {
            stepTime -= step;
            // In 64 bits: the difference of two ints may not fit in one.
            const long long d = (long long)money - (long long)shown;
            // A wide gap closes by a tenth and a narrow one by 1: 250 moves 25, the remaining 225
            // moves 22. From 10 down the single steps land exactly on the amount.
            const long long move = std::llabs(d) <= 10 ? (d > 0 ? 1 : -1) : d / 10;
            shown = int((long long)shown + move);
            GUI::services().PlaySample("ChangeMoney");
        }
    }
    if (swell > 1.0f || flash > 0.0f) {
        // A full swell of 1.35 is gone after 1 unit of time, a full flash of 0.33 after about
        // 0.83.
        swell = std::max(1.0f, swell - 0.35f * dt);
        flash = std::max(0.0f, flash - 0.4f * dt);
    }
}

void MoneyCounter::Draw(const FPoint& origin)
{
    const std::string text = "$" + std::to_string(shown);
    const IPoint p(Math::Round(origin.x) + 285, Math::Round(origin.y) + 13);
    // The delay holds the flash back until the figure may count.
    if (delay <= 0.0f && (flash > 0.0f || swell > 1.0f)) {
        SetCurrentFont("Stat_Text");
        PrintTextAtPoint(p, text, 1.0f, 1, false);
        PushAlpha(flash);
        // The second print lies over the plain one with the flash as its alpha; blend mode and
        // alpha are put back for whatever is drawn next.
        renderDevice.SetBlendMode(2);
        PrintTextAtPoint(p, text, 1.0f, 1, false);
        renderDevice.SetBlendMode(0);
        PopAlpha();
    } else {
        SetCurrentFont("Stat_Text");
        PrintTextAtPoint(p, text, 1.0f, 1, false);
        if (glow > 0.0f) {
            // The sine can fall just below 0 when glow is 1, hence the lower limit.
            const float a = std::max(0.0f, 0.7f * std::sin(float(M_PI) * glow));
            renderDevice.SetBlendMode(2);
            PushAlpha(a);
            SetCurrentFont("Stat_Text");
            PrintTextAtPoint(p, text, 1.0f, 1, false);
            PopAlpha();
            renderDevice.SetBlendMode(0);
        }
    }
    if (GlintNames.count("MoneyCounter") && glintTexture) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(174.0f, 10.0f, 0.0f));
        // The clock's fraction repeats from 0 up to 1: 12.3 gives 0.3.
        const float phase = RanchClock - std::floor(RanchClock);
        DrawTextureBlick(glintTexture, glintTexture->textureWidth / 10, glintTexture->textureHeight / 5, 5.0f,
                         phase, 150, Color(255, 255, 255, 255));
        renderDevice.PopMatrix();
    }
    // Wherever the hub's board stands, the figure is on screen (with the
    // board slid out it still shows at the screen's edge), so it counts
    // toward the real amount in every frame it is drawn.
    drawn = true;
}

// ---- MoneyChangeText -------------------------------------------------------------------------

namespace {

std::string UnitText()
{
    Core::TextTable& table = Core::GetTextTable();
    TText* t = table.GetText("Baks");
    // The table's own emptyText is recognised by its address; the unit is then empty and a price
    // of 50 reads "-50".
    return t == &table.emptyText ? std::string() : t->GetText();
}

} // namespace

MoneyChangeText::MoneyChangeText() = default;
MoneyChangeText::~MoneyChangeText() = default;

void MoneyChangeText::Show(int price, const IPoint& position, float delay)
{
    // The delay turns into a negative start time, which LetterText counts off as its pause. A
    // price still afloat is destroyed and replaced.
    text.reset(new LetterText("-" + std::to_string(price) + UnitText(), position, IPoint(0, 0), -delay, 1.0f));
    text->font = "BigMoney";
    // Has to follow the constructor, which sets kind 1.
    text->SetKind(kind);
    text->alignment = 2;
    active = true;
}

void MoneyChangeText::Update(float dt)
{
    if (!active)
        return;
    text->Update(dt);
    // The text and the active flag are dropped together; Update and Draw test only the flag before
    // they use the pointer.
    if (text->IsFinished()) {
        text.reset();
        active = false;
    }
}

void MoneyChangeText::Draw()
{
    if (active)
        text->Draw();
}

void MoneyChangeText::Clear()
{
    if (active) {
        text.reset();
        active = false;
    }
}

void MoneyChangeText::ToggleKind()
{
    // A text already afloat keeps the curves it was shown with.
    kind = kind == 12 ? 1 : 12;
}
