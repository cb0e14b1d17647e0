// The line effects of the quest paper: a task's text comes up letter by
// letter, each letter swelling in and fading up, while a sparkle runs along
// each text line; once every letter is in, the line is drawn as one text.
#pragma once

#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class EffectsContainer;
class ParticleEffect;
class TText;

// A small timed effect: 0 idle, 1 appearing (a negative progress is the
// start delay running), 2 shown.
class QuestPaperEffect
{
public:
    virtual ~QuestPaperEffect() = default;

    virtual void Reset();
    virtual void Draw() {}
    virtual void Update(float dt);
    virtual bool IsFinished() const { return state == 4; }
    virtual void Start();
    virtual void Spare() {}

    int state = 0;
    float progress = 0.0f;
    float speed = 1.0f;
    IPoint position;
    float delay = 0.0f;
};

// One letter.
class QuestPaperTextAppear : public QuestPaperEffect
{
public:
    QuestPaperTextAppear(const std::string& letter, const std::string& fontName, float startDelay,
                         const IPoint& at, float letterSpeed);
    void Draw() override;

    std::string text;
    std::string font;
};

// The sparkle along one text line: it starts after its delay and crosses the
// line in a third of a second; its particles die out in its own container.
struct QuestPaperSparkle
{
    QuestPaperSparkle();
    ~QuestPaperSparkle();
    QuestPaperSparkle(QuestPaperSparkle&&) noexcept;
    QuestPaperSparkle& operator=(QuestPaperSparkle&&) noexcept;

    void Update(float dt);

    IPoint start;
    IPoint end;
    float delay = 0.0f;
    float progress = 0.0f;
    std::unique_ptr<EffectsContainer> container;
    ParticleEffect* effect = nullptr;
};

// One task text made of letters.
class QuestPaperString : public QuestPaperEffect
{
public:
    QuestPaperString();
    ~QuestPaperString() override;

    virtual void Init(const std::string& textId, const IPoint& at);
    // Builds the letters and the sparkles and starts them.
    void Start() override;
    void Update(float dt) override;
    void Draw() override;
    // The width of the whole text; 0 without one.
    int TextWidth() const;

    std::vector<QuestPaperTextAppear> letters;
    TText* text = nullptr;
    std::vector<QuestPaperSparkle> sparkles;
};

// The letters of a UTF-8 text: each well-formed character is one letter; a
// broken sequence (a bad lead byte with the continuation bytes after it, or
// a character cut short) is one letter too. Nothing past the text is read.
std::vector<std::string> SplitLetters(const std::string& text);
