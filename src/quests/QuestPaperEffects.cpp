/*
 * Brings a task's text in letter by letter with a sparkle running along each line, then draws the
 * finished text as a whole. The string lays out its lines as separate timed letters, each with a
 * later start than the one before it in its line, and advances them and the sparkles from its own
 * Update. Waiting is held as negative progress: Start sets it to minus the delay, and Update
 * brings it up to zero before the effect plays. Init must come before Start, because the layout is
 * built from the text, position and delay that Init sets.
 */
#include "quests/QuestPaperEffects.h"

#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kLetterFont = "QuestPaper";

float SparkleLerp(float a, float b, float t) { return a + (b - a) * t; }

// The length of the well-formed character at pos, or 0.
std::size_t Utf8LetterLength(const std::string& text, std::size_t pos)
{
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only begin overlong forms and nothing above F4 is a valid lead, so these
    // bytes give 0, as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    // A character cut off by the end of the text counts as broken; the check also keeps the loop
    // below inside the string.
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80)
            return 0;
    return length;
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

// Each byte ends up in exactly one letter, so the letters joined give the text again, and each
// step moves at least one byte, so the loop ends even on broken input.
std::vector<std::string> SplitLetters(const std::string& text)
{
    std::vector<std::string> letters;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = Utf8LetterLength(text, pos);
        if (length == 0) {
            // A broken sequence: its first byte and the continuation bytes
            // that follow (at most three) make one letter.
            length = 1;
            // For example, the bytes E2 82 followed by "A" give one broken letter of two bytes and
            // then "A".
            while (length < 4 && pos + length < text.size() && IsUtf8Continuation(text[pos + length]))
                ++length;
        }
        letters.push_back(text.substr(pos, length));
        pos += length;
    }
    return letters;
}

// ---- the timed effect -------------------------------------------------------------------------

void QuestPaperEffect::Reset()
{
    state = 0;
    progress = 0.0f;
    speed = 1.0f;
    position = IPoint(0, 0);
    delay = 0.0f;
}

void QuestPaperEffect::Start()
{
    state = 1;
    progress = -delay;
}

// The delay runs in plain seconds and speed counts only from zero on. A letter with delay 0.25 and
// speed 4 waits a quarter of a second, then plays for another quarter.
void QuestPaperEffect::Update(float dt)
{
    if (state != 1)
        return;
    if (progress < 0.0f)
        progress += dt;
    else
        progress += dt * speed;
    if (progress >= 1.0f) {
        progress = 1.0f;
        state = 2;
    }
}

// ---- one letter -------------------------------------------------------------------------------

QuestPaperTextAppear::QuestPaperTextAppear(const std::string& letter, const std::string& fontName, float startDelay,
                                           const IPoint& at, float letterSpeed)
    : text(letter), font(fontName)
{
    delay = startDelay;
    position = at;
    speed = letterSpeed;
}

void QuestPaperTextAppear::Draw()
{
    if (state == 2) {
        SetCurrentFont(font);
        PrintText(position.x, position.y, text, 1.0f, 0, false);
        return;
    }
    if (state != 1 || progress < 0.0f)
        return;
    // The letter is fully opaque after the first quarter of its run.
    const float alpha = std::min(4.0f * progress, 1.0f);
    const float t = std::min(1.0f, std::max(0.0f, progress));
    // Rises from 0 to 1 at half time and falls back to 0, so the letter grows to double height and
    // ends at its normal size, with no jump when the plain drawing takes over.
    const float s = std::sin(3.14159265358979f * t);
    const float height = static_cast<float>(GetFontHeight(font));
    PushAlpha(alpha);
    SetCurrentFont(font);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // The shift offsets the stretch. With height 20 and s = 1, a letter covering -20..0 is scaled
    // to -40..0 and moved to -30..10, so its middle stays at -10.
    renderDevice.Translate(Vector3(0.0f, height * s * 0.5f, 0.0f));
    renderDevice.Scale(1.0f, 1.0f + s, 1.0f);
    PrintText(position.x, position.y, text, 1.0f, 0, false);
    renderDevice.PopMatrix();
    PopAlpha();
}

// ---- the sparkle --------------------------------------------------------------------------------

QuestPaperSparkle::QuestPaperSparkle() : container(new EffectsContainer()) {}
QuestPaperSparkle::~QuestPaperSparkle() = default;
// Start moves each sparkle into a vector, and the container is held by a unique_ptr, so the type
// can be moved but not copied.
QuestPaperSparkle::QuestPaperSparkle(QuestPaperSparkle&&) noexcept = default;
QuestPaperSparkle& QuestPaperSparkle::operator=(QuestPaperSparkle&&) noexcept = default;

void QuestPaperSparkle::Update(float dt)
{
    // The effect stays valid while the container holds it alive.
    if (effect && !container->Holds(effect))
        effect = nullptr;
    if (delay > 0.0f) {
        delay -= dt;
        if (delay <= 0.0f) {
            effect = container->AddEffect("Quest");
            if (effect) {
                effect->SetPosition(FPoint(start.x + 3.0f, start.y + 3.0f));
                effect->Reset();
            }
        }
        if (delay > 0.0f)
            return;
    }
    // The run takes a third of a second. It starts in the same call that creates the effect, and
    // progress advances even if no effect was made.
    progress += dt * 3.0f;
    if (!effect)
        return;
    if (progress < 1.0f) {
        effect->SetPosition(FPoint(SparkleLerp(start.x + 3.0f, end.x + 3.0f, progress),
                                   SparkleLerp(start.y + 3.0f, end.y + 3.0f, progress)));
    } else {
        effect->Finish();
        effect = nullptr;
    }
}

// ---- the task text ------------------------------------------------------------------------------

QuestPaperString::QuestPaperString() = default;
QuestPaperString::~QuestPaperString() = default;

void QuestPaperString::Init(const std::string& textId, const IPoint& at)
{
    speed = 2.0f;
    delay = 0.1f;
    progress = 0.0f;
    state = 0;
    position = at;
    text = Core::GetTextTable().GetText(textId);
}

// Can be called again: the old letters and sparkles are dropped and the layout is built anew.
// Without a text there are none.
void QuestPaperString::Start()
{
    progress = -delay;
    state = 1;
    letters.clear();
    sparkles.clear();
    if (text) {
        for (std::size_t l = 0; l < text->lines.size(); ++l) {
            const TLine& line = text->lines[l];
            const TextSize size = line.GetSize();
            const float lineDelay = delay + static_cast<float>(l) * 0.1f;
            const IPoint origin(position.x - size.width / 2, position.y - size.height * static_cast<int>(l + 1));
            QuestPaperSparkle sparkle;
            sparkle.start = IPoint(origin.x, origin.y + size.height / 2);
            sparkle.end = IPoint(origin.x + size.width, origin.y + size.height / 2);
            sparkle.delay = lineDelay;
            sparkles.push_back(std::move(sparkle));
            std::string before;
            const std::vector<std::string> characters = SplitLetters(line.GetText());
            for (std::size_t i = 0; i < characters.size(); ++i) {
                // The text before the letter is measured as a whole, in the same font the letters
                // are drawn with.
                const int x = origin.x + GetStringWidth(before, kLetterFont);
                // In the first line, letter index 20 waits 0.1 + 0.3 = 0.4 seconds and, at speed
                // 4, is in after about 0.65.
                letters.emplace_back(characters[i], kLetterFont, lineDelay + static_cast<float>(i) * 0.015f,
                                     IPoint(x, origin.y), 4.0f);
                before += characters[i];
            }
        }
    }
    for (QuestPaperTextAppear& letter : letters)
        letter.Start();
}

void QuestPaperString::Update(float dt)
{
    if (state == 0)
        return;
    if (state == 1) {
        progress += dt;
        // Stays true when there are no letters, so an empty or missing text is complete at the
        // first update.
        bool allIn = true;
        for (QuestPaperTextAppear& letter : letters) {
            letter.Update(dt);
            allIn = allIn && letter.state == 2;
        }
        if (allIn)
            state = 2;
    }
    // Sparkles run on after the letters are in: a line of one letter is complete at about 0.35
    // seconds, its sparkle at about 0.43.
    for (QuestPaperSparkle& sparkle : sparkles)
        sparkle.Update(dt);
}

void QuestPaperString::Draw()
{
    if (state == 0)
        return;
    if (state == 1) {
        for (QuestPaperTextAppear& letter : letters)
            letter.Draw();
    } else if (state == 2 && text) {
        // Once the letters are in, one call draws the whole text in their place.
        text->Draw(static_cast<float>(position.x), static_cast<float>(position.y));
    }
    for (QuestPaperSparkle& sparkle : sparkles)
        sparkle.container->Draw();
}

// Sizes the stroke through a finished task; without a text it gives 0, and only the stroke's fixed
// margin is left.
int QuestPaperString::TextWidth() const { return text ? text->GetSize().width : 0; }
