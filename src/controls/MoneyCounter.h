// The hub's money: the counter that shows the player's cash as "$" and a
// figure that counts toward the real amount, and the price that floats up
// when something is bought. Neither is a widget: the hub owns them and calls
// them every frame.
#pragma once

#include "core/Spline.h"
#include "core/Types.h"

#include <memory>
#include <string>

class TiXmlElement;

namespace Render {
class Texture;
}

// A text drawn under six key curves over a normalised time 0..1 (after an
// optional pause): size, alpha, stretch, angle and shift.
class LetterText
{
public:
    static const char* const kLevelCompleteFile; // "LevelComplete.xml"

    LetterText(const std::string& text, const IPoint& position, const IPoint& offset, float startTime, float speed);
    virtual ~LetterText();

    virtual bool IsFinished() const;
    virtual void Update(float dt);
    virtual void Draw();

    // Rebuilds the curves for a kind 1 to 15; 15 reads "LevelComplete.xml".
    // Other kinds leave the curves empty (every value 0: nothing shows).
    void SetKind(int kind);
    // Kind 15 from the text of a "LevelComplete.xml" (the file name for the
    // log); a missing element or attribute is logged and left out or read
    // as 0.
    void SetKindFromLevelComplete(const std::string& text, const std::string& file);

    // The curves' values at a time.
    float SizeAt(float t) const { return sizeX.getGlobalFrame(t); }
    float AlphaAt(float t) const { return alpha.getGlobalFrame(t); }
    float StretchAt(float t) const { return kx.getGlobalFrame(t); }
    float AngleAt(float t) const { return angle.getGlobalFrame(t); }
    float ShiftXAt(float t) const { return dx.getGlobalFrame(t); }
    float ShiftYAt(float t) const { return dy.getGlobalFrame(t); }

    IPoint position;
    std::string text;
    SplinePath<float> sizeX, alpha, kx, angle, dx, dy;
    IPoint offset;
    int kind = 1;
    std::string font = "TextInPanel17";
    bool noShadow = false;
    float time = 0.0f;
    float speed = 1.0f;
    int alignment = 2;

private:
    void ClearCurves();
    void ReadLevelComplete(const TiXmlElement* root, const std::string& file);
    void FinishCurves();
};

// The player's money on the hub: the real amount is the profile's "Cash";
// the shown amount counts toward it, one step at a time, in the frames in
// which the counter is drawn.
class MoneyCounter
{
public:
    MoneyCounter();

    void LoadMoney();
    void SetMoney(int amount);
    void AddMoney(int amount, float delay);
    void SpendMoney(int price, float delay);
    int GetMoney() const { return money; }
    int GetShownMoney() const { return shown; }

    void Update(float dt);
    void Draw(const FPoint& origin);

    float GetDelay() const { return delay; }
    float GetGlow() const { return glow; }
    float GetFlash() const { return flash; }
    float GetSwell() const { return swell; }
    bool IsDrawn() const { return drawn; }

private:
    void Store();

    Render::Texture* glintTexture = nullptr;
    Render::Texture* signTexture = nullptr;
    int shown = 0;
    float stepTime = 0.0f;
    int money = 0;
    float delay = 0.0f;
    float glow = 0.0f;
    float flash = 0.0f;
    float swell = 1.0f;
    bool drawn = true;
};

// The last price paid, floating up as "-" + price + "Baks".
class MoneyChangeText
{
public:
    MoneyChangeText();
    ~MoneyChangeText();

    void Show(int price, const IPoint& position, float delay);
    void Update(float dt);
    void Draw();
    void Clear();
    // 13 → 12 → 1 → 12 ...: the kind of the next Show.
    void ToggleKind();

    bool IsActive() const { return active; }
    int GetKind() const { return kind; }
    LetterText* GetText() const { return text.get(); }

private:
    bool active = false;
    std::unique_ptr<LetterText> text;
    int kind = 13;
};
