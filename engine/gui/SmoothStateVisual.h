// The look of a button-like widget: a texture with an optional text that
// changes between states by a short cross-fade. Changes are queued, so quick
// successive changes play one after the other.
#pragma once

#include "core/Types.h"

#include <deque>
#include <string>

class TText;

namespace Render {
class Texture;
}

class SmoothStateVisual
{
public:
	// One look. Texture and text may be null; the text is not owned. Without
	// a text, a state with hasText prints its plain label in its font.
	struct State
	{
		Render::Texture* texture = nullptr;
		TText* text = nullptr;
		IPoint textOffset;
		std::string label;
		std::string font;
		float textScale = 1.0f;
		Color color;
		bool hasText = false;
	};

	static constexpr float kDefaultSpeed = 7.0f;

	explicit SmoothStateVisual(Render::Texture* texture);
	SmoothStateVisual(Render::Texture* texture, float speed);
	SmoothStateVisual(Render::Texture* texture, TText* text, int offsetX, int offsetY);
	virtual ~SmoothStateVisual() {}

	void SetAlpha(float alpha) { _alpha = alpha; }
	float GetAlpha() const { return _alpha; }
	Render::Texture* GetTexture() const { return _current.texture; }

	// Queue a change to the texture (without text); nothing when nothing is
	// queued and the texture is the current one. A texture already queued
	// is dropped with everything queued after it, then appended anew.
	void SetState(Render::Texture* texture);
	// The same with a text at an offset; a null texture is always queued.
	void SetState(Render::Texture* texture, TText* text, int offsetX, int offsetY);
	// Queues any look (the drop rule as for the forms above).
	void SetState(const State& state);

	// With a change queued, the fade advances by speed * dt; at its end the
	// oldest queued state becomes current (one per update).
	void Update(float dt);
	// The current state, and while fading the incoming one over it.
	void Draw(const IPoint& position);

	const State& GetCurrentState() const { return _current; }
	std::size_t GetPendingCount() const { return _pending.size(); }
	float GetFade() const { return _fade; }
	float GetSpeed() const { return _speed; }

private:
	void Queue(const State& state, bool dropSame);
	void DrawState(const State& state, const IPoint& position, float alpha);

	float _alpha = 1.0f;
	float _speed = kDefaultSpeed;
	State _current;
	float _fade = 1.0f;
	std::deque<State> _pending;
};
