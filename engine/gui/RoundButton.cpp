/*
 * Draws a round push button and turns mouse calls into "down" and "press" messages under its own
 * name. The mouse methods change flags such as _hovered, _pressed and _clicked; Update turns these
 * into the press shift, highlight and glow, and Draw reads the results. So Update has to run for a
 * press or a hover to show. The radius for hit tests comes from the core picture.
 */
#include "gui/RoundButton.h"

#include "core/Message.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "core/Xml.h"
#include "gui/GuiServices.h"
#include "gui/ParticleEffect.h"
#include "gui/WidgetFactory.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

// Press, click and glow speeds, per second.
const float kPressSpeed = 5.0f;
const float kGlowUp = 5.0f;
const float kGlowDown = 2.5f;

Render::Texture* TextureOf(TiXmlElement* element, const char* attribute)
{
	const char* name = element->Attribute(attribute);
	return name != nullptr ? services().GetTexture(name) : nullptr;
}

IPoint PointOf(TiXmlElement* element)
{
	IPoint p;
	ReadIntAttribute(element, "x", p.x);
	ReadIntAttribute(element, "y", p.y);
	return p;
}

// The image may fill only part of its texture: 100 pixels in a texture 128 wide end at u = 0.78. A
// texture of no width gives 1 instead of dividing by zero.
float UMax(const Render::Texture* t)
{
	return t->textureWidth > 0 ? static_cast<float>(t->imageWidth) / t->textureWidth : 1.0f;
}

float VMax(const Render::Texture* t)
{
	return t->textureHeight > 0 ? static_cast<float>(t->imageHeight) / t->textureHeight : 1.0f;
}

} // namespace

RoundButton::RoundButton(const std::string& name, TiXmlElement* element)
	: Widget(name)
{
	setFreeze(true);
	setUpdate(true);
	// The pulse starts at a random point, so buttons created together do not pulse in step.
	_phase = RandomFloat(0.0f, 3.14f);
	if (element != nullptr) {
		ReadXml(element);
	}
}

RoundButton::~RoundButton() = default;

void RoundButton::ReadXml(TiXmlElement* element)
{
	if (TiXmlElement* position = element->FirstChildElement("position")) {
		setPosition(PointOf(position));
	}
	if (TiXmlElement* offset = element->FirstChildElement("textOffset")) {
		_textOffset = PointOf(offset);
	}
	if (TiXmlElement* offset = element->FirstChildElement("pressOffset")) {
		_pressOffset = PointOf(offset);
	}
	ReadBoolAttribute(element, "visible", _visible);
	ReadBoolAttribute(element, "active", _active);

	if (TiXmlElement* ball = element->FirstChildElement("ball")) {
		if (ball->Attribute("core") != nullptr) {
			_core = TextureOf(ball, "core");
			if (_core != nullptr) {
				// Uses _position, so the position element has to be read before this one.
				SetRect(IRect(_position.x, _position.y, _core->imageWidth, _core->imageHeight));
				_radius = _core->imageWidth / 2.0f;
			}
		}
		_core2 = TextureOf(ball, "core2");
		_caption = TextureOf(ball, "text");
		_captionShadow = TextureOf(ball, "shadowText");
		ReadFloatAttribute(ball, "angle", _angle);
		for (const char* which : {"magic", "activeMagic"}) {
			const char* effectName = ball->Attribute(which);
			if (effectName == nullptr) {
				continue;
			}
			// An unknown effect is reported by the library and left out.
			ParticleEffect* effect = _faceEffects.AddEffect(effectName);
			if (effect == nullptr) {
				continue;
			}
			effect->SetPosition(FPoint(0.0f, 0.0f));
			effect->Reset();
			if (std::string(which) == "activeMagic") {
				// A plain pointer kept beside the list that draws the effect; Draw asks the list
				// whether it still holds it before using it.
				_activeMagic = effect;
			}
		}
	}
	if (_core == nullptr) {
		services().LogError("RoundButton \"" + _name + "\" has no \"core\" picture; it never takes the mouse");
	}

	for (TiXmlElement* shadow = element->FirstChildElement("shadow"); shadow != nullptr;
	     shadow = shadow->NextSiblingElement("shadow")) {
		if (shadow->Attribute("normal") != nullptr) {
			_normalShadow = TextureOf(shadow, "normal");
		} else if (shadow->Attribute("pressed") != nullptr) {
			_pressedShadow = TextureOf(shadow, "pressed");
		}
	}
	for (TiXmlElement* board = element->FirstChildElement("board"); board != nullptr;
	     board = board->NextSiblingElement("board")) {
		if (board->Attribute("tex") != nullptr) {
			_board = TextureOf(board, "tex");
			_boardOffset = PointOf(board);
			break;
		}
	}
}

// Tests a circle whose centre lies one radius right of and below _position. With radius 50 and dx
// 30 the limit for dy is sqrt(2500 - 900) = 40. The early return on dx keeps the root's argument
// from going negative.
bool RoundButton::IsOnFace(const IPoint& point) const
{
	if (!(_radius > 0.0f)) {
		return false;
	}
	const float dx = point.x - (_position.x + _radius);
	const float dy = point.y - (_position.y + _radius);
	if (std::fabs(dx) > _radius) {
		return false;
	}
	return std::fabs(dy) <= std::sqrt(_radius * _radius - dx * dx);
}

void RoundButton::MouseMove(const IPoint& point)
{
	if (_static || !_active) {
		return;
	}
	if (!IsOnFace(point)) {
		_hovered = false;
		return;
	}
	// The sound plays on entering the face only, and not while the button is held.
	if (!_hovered && !_pressed) {
		services().PlaySound("RoundButtonOnMouse");
	}
	_hovered = true;
	services().CursorShowActive();
}

bool RoundButton::MouseDown(const IPoint& point)
{
	Services& s = services();
	if (s.IsRightButtonDown() || _static) {
		return false;
	}
	// The sound and the message go out before the base class is asked; the return value is the
	// base class's answer.
	if (_active && _hovered && !_pressed) {
		s.PlaySound("RoundButtonClick");
		Core::messageManager.putMessage(Message(_name, "down"));
		s.CursorShowNormal();
	}
	const bool taken = Widget::MouseDown(point);
	if (!_active && taken) {
		s.CursorShowNormal();
	}
	return taken;
}

void RoundButton::MouseUp(const IPoint& point)
{
	// A release counts only while hovered, so dragging off the face before letting go cancels the
	// press.
	if (_hovered && _active && _pressed) {
		Core::messageManager.putMessage(Message(_name, "press"));
		_clicked = true;
	}
	_pressed = false;
	MouseMove(point);
}

void RoundButton::AcceptMessage(const Message& message)
{
	if (message.is("Active")) {
		_active = message.getIntegerParam() > 0;
		if (_active) {
			// The pointer may rest on the face already, and MouseMove ignored it while the button
			// was inactive.
			MouseMove(services().GetMousePos());
		}
	} else if (message.is("BlendFactor")) {
		_blend = message.getIntegerParam() / 255.0f;
	}
}

void RoundButton::Update(float dt)
{
	if (_clicked) {
		// The click runs the amount up to 1 and, mirrored, back down.
		_press += kPressSpeed * dt;
		if (_press >= 2.0f) {
			_clicked = false;
			_press = 0.0f;
		}
	} else if (_pressed && _hovered) {
		_press = std::min(1.0f, _press + kPressSpeed * dt);
	} else {
		_press = std::max(0.0f, _press - kPressSpeed * dt);
	}
	// The second half of a click is mirrored: a _press of 1.4 gives 0.6. A click that begins with
	// the button fully held starts at 1 and so only runs back, in 0.2 s.
	const float amount = _press > 1.0f ? 2.0f - _press : _press;
	const float e = ease(amount, 0.3f, 0.3f);
	_pressShift = FPoint(_pressOffset.x * e, _pressOffset.y * e);
	// Truncated; the small allowance keeps steps that add up to a whole
	// (0.1 s five times a second) from ending just below it.
	_highlight = std::max(0, std::min(255, static_cast<int>(e * 255.0f + 1e-3f)));
	_phase += 4.0f * dt;
	// Full glow takes 0.2 s to build up and 0.4 s to fade.
	if (_hovered) {
		_glow = std::min(1.0f, _glow + kGlowUp * dt);
	} else {
		_glow = std::max(0.0f, _glow - kGlowDown * dt);
	}
}

void RoundButton::DrawImage(Render::Texture* texture, float x, float y)
{
	if (texture == nullptr) {
		return;
	}
	services().DrawTextureRect(texture, x, y, static_cast<float>(texture->imageWidth),
		static_cast<float>(texture->imageHeight), 0.0f, UMax(texture), 0.0f, VMax(texture));
}

void RoundButton::DrawCentred(Render::Texture* texture)
{
	if (texture != nullptr) {
		DrawImage(texture, -texture->imageWidth / 2.0f, -texture->imageHeight / 2.0f);
	}
}

// Leaves the matrix pushed, so each call needs a PopMatrix. The origin becomes the face centre,
// moved by the press shift, which is where DrawCentred expects it. An angle of 1 or less draws
// unturned.
void RoundButton::BeginFaceFrame()
{
	Services& s = services();
	s.PushMatrix();
	s.Translate(_position.x + _radius + _pressShift.x, _position.y + _radius + _pressShift.y, 0.0f);
	if (_angle > 1.0f) {
		s.Rotate(_angle);
	}
}

void RoundButton::Draw()
{
	Services& s = services();
	const float shown = _highlight / 255.0f;
	if (_board != nullptr) {
		DrawImage(_board, static_cast<float>(_position.x + _boardOffset.x),
			static_cast<float>(_position.y + _boardOffset.y));
	}

	BeginFaceFrame();
	DrawCentred(_core);
	if (_core2 != nullptr && _blend > 0.0f) {
		// The second face shows from its bottom edge up to the blend factor.
		const float w = static_cast<float>(_core2->imageWidth);
		const float h = static_cast<float>(_core2->imageHeight);
		// Height and v range shrink by the same factor, so the picture is cropped and not
		// squashed.
		s.DrawTextureRect(_core2, -w / 2.0f, -h / 2.0f, w, h * _blend, 0.0f, UMax(_core2), 0.0f,
			VMax(_core2) * _blend);
	}
	if (_activeMagic != nullptr && _faceEffects.Holds(_activeMagic)) {
		_activeMagic->SetAlpha(_glow);
	}
	_faceEffects.Draw();
	s.PopMatrix();

	const float textX = _position.x + _textOffset.x + _pressShift.x;
	const float textY = _position.y + _textOffset.y + _pressShift.y;
	if (_captionShadow != nullptr) {
		s.PushAlpha(shown);
		DrawImage(_captionShadow, textX, textY);
		s.PopAlpha();
	}
	if (_caption != nullptr) {
		const float cx = textX + _caption->imageWidth / 2.0f;
		const float cy = textY + _caption->imageHeight / 2.0f;
		// Swings between 0.98 and 1.02 without glow, and between 1.08 and 1.12 at full glow. The
		// translations around the scale keep the caption's centre in place.
		const float pulse = std::sin(_phase) * 0.02f + 1.0f + _glow * 0.1f;
		s.PushMatrix();
		s.Translate(cx, cy, 0.0f);
		s.Scale(pulse, pulse, 1.0f);
		s.Translate(-cx, -cy, 0.0f);
		DrawImage(_caption, textX, textY);
		if (_glow > 0.0f) {
			// At full glow this moves between 0.4 and 1. The clamp matters at low glow: 0.2 with
			// the sine at -1 gives -0.16.
			const float a = std::max(0.0f, std::min(1.0f, std::sin(_phase) * 0.3f + _glow * 0.7f));
			s.SetAdditiveBlend(true);
			s.PushAlpha(a);
			DrawImage(_caption, textX, textY);
			s.PopAlpha();
			s.SetAdditiveBlend(false);
		}
		if (_captionShadow != nullptr) {
			s.PushAlpha(shown);
			DrawImage(_captionShadow, textX, textY);
			s.PopAlpha();
		}
		s.PopMatrix();
	}

	BeginFaceFrame();
	if (_normalShadow != nullptr) {
		// The two shadows cross-fade: when shown is 0.25 the normal one has alpha 0.75 and the
		// pressed one 0.25.
		s.PushAlpha(1.0f - shown);
		DrawCentred(_normalShadow);
		s.PopAlpha();
	}
	if (_pressedShadow != nullptr) {
		s.PushAlpha(shown);
		DrawCentred(_pressedShadow);
		s.PopAlpha();
	}
	s.PopMatrix();
}

Widget* CreateRoundButton(TiXmlElement* element)
{
	return new RoundButton(WidgetNameOf(element), element);
}

} // namespace GUI
