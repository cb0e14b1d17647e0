/*
 * Holds one current look and a queue of looks to come, and cross-fades from the current one to the
 * front of the queue. The SetState forms filter out needless changes and pass the rest to Queue,
 * Update runs the fade and promotes the front look, and Draw shows the result without changing it.
 * Looks are told apart by their texture alone.
 */
#include "gui/SmoothStateVisual.h"
#include "gui/GuiServices.h"

#include "render/Font.h"
#include "render/Text.h"

#include <algorithm>

SmoothStateVisual::SmoothStateVisual(Render::Texture* texture)
{
	_current.texture = texture;
}

SmoothStateVisual::SmoothStateVisual(Render::Texture* texture, float speed)
	: _speed(speed)
{
	_current.texture = texture;
}

SmoothStateVisual::SmoothStateVisual(Render::Texture* texture, TText* text, int offsetX, int offsetY)
{
	_current.texture = texture;
	_current.text = text;
	_current.textOffset = IPoint(offsetX, offsetY);
	_current.hasText = true;
}

void SmoothStateVisual::SetState(Render::Texture* texture)
{
	if (_pending.empty() && texture == _current.texture) {
		return;
	}
	State state;
	state.texture = texture;
	Queue(state, true);
}

void SmoothStateVisual::SetState(Render::Texture* texture, TText* text, int offsetX, int offsetY)
{
	// A null texture gives nothing to compare by, so such a look is queued each time and drops
	// none of those waiting.
	if (_pending.empty() && texture == _current.texture && texture != nullptr) {
		return;
	}
	State state;
	state.texture = texture;
	state.text = text;
	state.textOffset = IPoint(offsetX, offsetY);
	state.hasText = true;
	Queue(state, texture != nullptr);
}

void SmoothStateVisual::SetState(const State& state)
{
	if (state.hasText) {
		if (_pending.empty() && state.texture == _current.texture && state.texture != nullptr) {
			return;
		}
		Queue(state, state.texture != nullptr);
	} else {
		if (_pending.empty() && state.texture == _current.texture) {
			return;
		}
		Queue(state, true);
	}
}

void SmoothStateVisual::Queue(const State& state, bool dropSame)
{
	if (dropSame) {
		auto same = std::find_if(_pending.begin(), _pending.end(),
			[&state](const State& s) { return s.texture == state.texture; });
		// With A, B, C queued, asking for B leaves A, B. Without a match the range is empty and
		// nothing is erased. _fade is left alone, so a fade under way carries on towards whatever
		// is now in front.
		_pending.erase(same, _pending.end());
	}
	_pending.push_back(state);
}

void SmoothStateVisual::Update(float dt)
{
	if (_pending.empty()) {
		return;
	}
	// _fade runs from 1 down to 0, so a change takes 1 / _speed seconds, about 0.14 s at the
	// default 7.
	_fade -= _speed * dt;
	if (_fade <= 0.0f) {
		_current = _pending.front();
		_pending.pop_front();
		_fade = 1.0f;
	}
}

void SmoothStateVisual::Draw(const IPoint& position)
{
	if (_pending.empty()) {
		DrawState(_current, position, _alpha);
		return;
	}
	const State& next = _pending.front();
	// The stronger look goes first at full alpha with the weaker one over it, so the pair does not
	// turn translucent halfway. At _fade 0.7 the next look lies on top at 0.3; at 0.2 the old one
	// lies on top at 0.2.
	if (_fade >= 0.5f) {
		DrawState(_current, position, _alpha);
		DrawState(next, position, _alpha * (1.0f - _fade));
	} else {
		DrawState(next, position, _alpha);
		DrawState(_current, position, _alpha * _fade);
	}
}

void SmoothStateVisual::DrawState(const State& state, const IPoint& position, float alpha)
{
	GUI::Services& s = GUI::services();
	if (state.texture != nullptr) {
		s.PushAlpha(alpha);
		s.DrawTexture(state.texture, position);
		s.PopAlpha();
	}
	if (!state.hasText) {
		return;
	}
	const float x = static_cast<float>(position.x + state.textOffset.x);
	const float y = static_cast<float>(position.y + state.textOffset.y);
	if (state.text != nullptr) {
		s.PushAlpha(alpha);
		state.text->Draw(x, y);
		s.PopAlpha();
	} else {
		Color c = state.color;
		// Clamped before the cast, since converting a float outside the range of the type is
		// undefined. A colour alpha of 200 at alpha 0.5 gives 100.
		c.alpha = static_cast<unsigned char>(std::max(0.0f, std::min(255.0f, c.alpha * alpha)));
		s.PushColor(c);
		SetCurrentFont(state.font);
		PrintTextAt(x, y, state.label, state.textScale, 2, true);
		s.PopColor();
	}
}
