#pragma once
// The timed pieces of the end-of-level statistics screen: the effects the
// panel is built from (a wiped-in line, a text, an icon, the counting money,
// the trophy score and the total) and the four fly players that carry the
// level's rewards into the panel (the money, the time bonus, the coin shower
// and the bonus-level stars).
//
// An effect waits for its pause, comes in over one unit of its timer and then
// stays shown. Each reads its settings from one element of the statistics
// layout; curves are runs of child elements with "key" and "time".

#include "core/Spline.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <memory>
#include <string>
#include <vector>

class Message;
class ParticleEffect;
class TiXmlElement;
class Layer;

namespace Render {
class Animation;
class Texture;
}

namespace statfx {

// The curve named `name`: every child of that name adds ("time", "key") in
// document order, then the tangents are worked out. Fewer than two keys is
// logged under `owner`; such a curve answers its only value or 0.
void ReadCurve(const TiXmlElement* element, const char* name, KeyedCurve& curve, const std::string& owner);
// The same keys as (time, value) pairs, unsorted.
std::vector<std::pair<float, float>> ReadKeyList(const TiXmlElement* element, const char* name,
                                                 const std::string& owner);
// A "%f" attribute; a missing one is logged under `owner` and reads as 0.
float RequiredFloat(const TiXmlElement* element, const char* name, const std::string& owner);
// The child's "x" and "y"; a missing child is logged and reads as (0, 0).
IPoint RequiredPoint(const TiXmlElement* element, const char* name, const std::string& owner);

// The layer of the statistics screen: "BonusMatch3Statistic" on bonus
// levels, else "Match3Statistic".
std::string StatisticsLayerName();
// A layer by name, or null; a missing one is logged when `report` is set.
Layer* FindLayer(const std::string& name, bool report);
// "Rand" to the widget "Caption" of that layer, when both are there.
void SendRandToCaption(const std::string& layerName);
// Sets the layer's drawing scale, when the layer is there.
void SetLayerScale(const std::string& layerName, float scale);
// "$" and the amount, or the amount alone.
std::string MoneyText(int amount, bool dollar);

} // namespace statfx

// One timed effect of the statistics panel.
class StatEffect
{
public:
    enum State { Idle = 0, Appearing = 1, Shown = 2, Finished = 4 };

    StatEffect() = default;
    StatEffect(const StatEffect&) = delete;
    StatEffect& operator=(const StatEffect&) = delete;
    // A looped fly sound still playing stops.
    virtual ~StatEffect();

    // Reads the layout element. The base puts the timing back to its start
    // and reads nothing.
    virtual void Reset(const TiXmlElement* element);
    virtual void Draw();
    virtual void Update(float dt);
    // Nothing leads an effect to state 4, so this answers false in play.
    virtual bool IsFinished();
    // Shows the effect at once, whatever its timer.
    virtual void StartDisappear();
    // Runs the presentation from its pause.
    virtual void Start();
    virtual void AcceptMessage(const Message& message);

    bool flySoundPlayed = false;
    std::string flySound;
    std::string finishSound;
    int sampleId = -1;
    int state = Idle;
    float t = 0.0f;
    float timeScale = 1.0f;
    IPoint position;
    float pause = 0.0f;

protected:
    // "pause", "timeScale", the optional sounds and "Pos".
    void ReadTiming(const TiXmlElement* element, const std::string& owner);
    void PlayFinishSound();
    // Fades the looped fly sound to silence over 0.1 s and lets go of it.
    void FadeOutLoop();
    // The flights with a looped fly sound (trophy, total): starting lets go of
    // a loop still sounding and starts the fly sound looped; advancing runs
    // the pause, then t up to 1 with the loop's volume following sin(pi t),
    // and lands in state Shown with the loop faded out.
    void StartFlyLoop();
    void AdvanceFlyLoop(float dt);
};

// A picture wiped in from its right-hand end.
class Line : public StatEffect
{
public:
    void Reset(const TiXmlElement* element) override;
    void Draw() override;

    Render::Texture* texture = nullptr;
};

// One text fading in (one character of a typed line).
class TextAppear : public StatEffect
{
public:
    TextAppear() = default;
    TextAppear(const std::string& text, const std::string& font, const IPoint& position, float pause,
               float timeScale, const Color& colour = Color());
    void Draw() override;

    std::string text;
    std::string fontName;
    // The ink of the text the letter belongs to (its style's "color").
    Color colour;
};

// A picture growing in, with an optional additive glow.
class Icon : public StatEffect
{
public:
    void Reset(const TiXmlElement* element) override;
    void Draw() override;

    Render::Texture* texture = nullptr;
    bool additive = false;
    KeyedCurve sizeCurve;
    KeyedCurve alphaCurve;
};

// The trophy bonus: a picture, its caption and its money fly in; when it
// lands the panel bumps.
class STrophy : public StatEffect
{
public:
    ~STrophy() override { FadeOutLoop(); }
    void Reset(const TiXmlElement* element) override;
    void Draw() override;
    void Update(float dt) override;
    void StartDisappear() override;
    void Start() override;
    void AcceptMessage(const Message& message) override;

    Render::Texture* texture = nullptr;
    int money = 0;
    float panelPause = 0.0f;
    IPoint textureOffset;
    IPoint captionOffset;
    IPoint moneyOffset;
    EffectsContainer effects;
    bool landed = false;
    KeyedCurve sizeCurve;
    KeyedCurve panelSizeCurve;
    KeyedCurve alphaCurve;
    std::string caption;
};

// A money amount that counts up towards its target.
class Money : public StatEffect
{
public:
    void Reset(const TiXmlElement* element) override;
    void Draw() override;
    void Update(float dt) override;
    void StartDisappear() override;
    void AcceptMessage(const Message& message) override;

    int target = 0;
    float shown = 0.0f;
    float countSpeed = 100.0f;
    std::string fontName;
    EffectsContainer effects;
    bool startEffectDone = true;
    bool dollar = true;
};

// The level's total: a picture and the money fly in; when it lands the panel
// bumps and the caption changes.
class Total : public StatEffect
{
public:
    ~Total() override { FadeOutLoop(); }
    void Reset(const TiXmlElement* element) override;
    void Draw() override;
    void Update(float dt) override;
    void StartDisappear() override;
    void Start() override;
    void AcceptMessage(const Message& message) override;

    Render::Texture* texture = nullptr;
    int money = 0;
    float panelPause = 0.0f;
    IPoint textureOffset;
    IPoint moneyOffset;
    EffectsContainer effects;
    bool landed = false;
    KeyedCurve sizeCurve;
    KeyedCurve panelSizeCurve;
    KeyedCurve alphaCurve;
    bool dollar = true;
};

// ---- fly players ------------------------------------------------------------------------------

// The level's money leaves the board's money counter, swells and flies into
// the panel.
class StatMoneyFly
{
public:
    enum State { Resting = 0, Waiting = 1, Swelling = 2, Flying = 3, Stopped = 4 };

    StatMoneyFly() = default;
    StatMoneyFly(const StatMoneyFly&) = delete;
    StatMoneyFly& operator=(const StatMoneyFly&) = delete;

    void Read(const TiXmlElement* element);
    void Start(int money);
    void Update(float dt);
    void Draw();
    void Stop();

    KeyedCurve xCurve, yCurve;
    KeyedCurve sizeCurve, angleCurve, alphaCurve, panelSizeCurve;
    std::vector<std::pair<float, float>> xKeys, yKeys;
    int halfWidth = 0;
    EffectsContainer effects;
    ParticleEffect* running = nullptr;
    std::string effectName;
    std::string text;
    float t = 0.0f;
    float timeScale = 1.0f;
    float pause = 0.0f;
    int state = Resting;

private:
    // The running effect, when the container still holds it.
    ParticleEffect* Running();
    void FinishRunning();
    void DrawText(float alpha);
};

// The time bonus: a burst of "$" signs around an arc, from which spinning
// digits fly into the panel.
class StatTimeFly
{
public:
    struct Item
    {
        KeyedCurve xCurve, yCurve;
        int kind = 0; // 0 a "$", 1 a digit
        float t = 0.0f;
        int halfWidth = 0;
        float spin = 0.0f;
        float maxAlpha = 1.0f;
        std::string text;
    };

    void Read(const TiXmlElement* element);
    void Start(float ratio);
    void Update(float dt);
    void Draw();
    void Stop() { Update(10.0f); }

    std::vector<std::pair<float, float>> xKeys, yKeys;
    float timeScale = 1.0f;
    float flySoundTimer = 0.0f;
    float counterSoundTimer = 0.0f;
    float pause = 0.0f;
    std::vector<std::unique_ptr<Item>> items;
};

// Spinning coins on a wobbling path.
class StatCoinShower
{
public:
    struct Coin
    {
        float delay = 0.0f;
        float t = 0.0f;
        float speed = 1.0f;
        float amplitude = 0.0f;
        float startAngle = 0.0f;
        float endAngle = 0.0f;
        IPoint offset;
    };

    // A null element leaves the shower disabled.
    void Read(const TiXmlElement* element);
    void Start(int amount);
    void Update(float dt);
    void Draw();
    void Stop();

    KeyedCurve xCurve, yCurve, sizeCurve, alphaCurve;
    float timer = -10.0f;
    float timeScale = 1.0f;
    float pause = 0.0f;
    bool disabled = true;
    std::shared_ptr<Render::Animation> animation;
    std::vector<std::unique_ptr<Coin>> coins;
};

// One star of a bonus level, flying into its place in the row.
class StatBonusStar
{
public:
    StatBonusStar() = default;
    StatBonusStar(const StatBonusStar&) = delete;
    StatBonusStar& operator=(const StatBonusStar&) = delete;

    // Star `index` stands 40 further right and starts 0.3 s later than the
    // one before.
    void Read(const TiXmlElement* element, int index);
    void Update(float dt);
    void Draw();
    void Stop() { Update(30.0f); }

    EffectsContainer effects;
    KeyedCurve xCurve, yCurve, panelSizeCurve, sizeCurve, alphaCurve;
    float panelProgress = 0.0f;
    float t = 0.0f;
    float timeScale = 1.0f;
    float pause = 0.0f;
    Render::Texture* texture = nullptr;
};

// `count` stars read from one element, each placed by its index.
std::vector<std::unique_ptr<StatBonusStar>> ReadBonusStars(const TiXmlElement* element, int count);

// ---- tips -------------------------------------------------------------------------------------

class TText;

// The particle trail that runs along one line of a tip while it is typed.
struct TipLineEffect
{
    IPoint start;
    IPoint end;
    float delay = 0.0f;
    float t = 0.0f;
    EffectsContainer effects;
    ParticleEffect* running = nullptr;

    void Update(float dt);
    // The running trail when the container still holds it.
    ParticleEffect* Running();
};

// The game tip under the results: the next tip the player has not seen is
// typed letter by letter, then the player pages through the tips seen so far
// with the screen's two arrows. The profile value "CurrentTips" is the last
// tip introduced.
class Tips : public StatEffect
{
public:
    Tips();
    ~Tips() override;

    void Reset(const TiXmlElement* element) override;
    void Start() override;
    void Update(float dt) override;
    void Draw() override;
    void StartDisappear() override;
    void AcceptMessage(const Message& message) override;

    bool CanGoNext() const;
    bool CanGoPrev() const;
    // Direct calls page even when they may not, after reporting it.
    void SetNextTip();
    void SetPrevTip();
    // Sends "Enable"/"Disable" to the arrows of the statistics layer.
    void SetArrows();

    // The text of tip `number` ("Tips" and the number).
    static TText* TipText(int number);

    std::vector<std::unique_ptr<TextAppear>> letters;
    TText* currentPage = nullptr;
    TText* nextPage = nullptr;
    float switchProgress = 0.0f;
    int currentTip = 1;
    int numberOfTips = 1;
    bool switching = false;
    std::vector<std::unique_ptr<TipLineEffect>> lineTrails;
    float lineSoundTimer = 0.0f;
    int lineSoundsLeft = 0;

private:
    void FadeOutTyping();
};
