// A round button (layer type "RoundButton"): a face ("core") with a second
// face over it that shows from the bottom by the blend factor ("core2"),
// shadows cross-faded by how far it is pressed, a caption picture that pulses
// and glows under the mouse, a plate behind it and particle effects. The
// mouse counts only inside the circle of half the face's width. It posts
// "down" on a press and "press" on a completed click, under its name, and
// plays "RoundButtonOnMouse" and "RoundButtonClick". It takes "Active"
// (integer > 0 enables) and "BlendFactor" (integer, 255 shows all of core2).
//
// Its element is read by the button alone: children "position",
// "textOffset", "pressOffset" (x, y), "ball" (core, core2, text, shadowText,
// angle, magic, activeMagic), "shadow" (normal or pressed) and "board" (tex,
// x, y); attributes "visible" and "active".
#pragma once

#include "gui/EffectsContainer.h"
#include "gui/Widget.h"

class TiXmlElement;
class ParticleEffect;

namespace GUI {

class RoundButton : public Widget
{
public:
	RoundButton(const std::string& name, TiXmlElement* element);
	~RoundButton() override;

	bool MouseDown(const IPoint& point) override;
	void MouseUp(const IPoint& point) override;
	void MouseMove(const IPoint& point) override;
	void Draw() override;
	void Update(float dt) override;
	void AcceptMessage(const Message& message) override;

	float GetRadius() const { return _radius; }
	bool IsActive() const { return _active; }
	// 0..1 while pressed, up to 2 while a click plays out.
	float GetPressAmount() const { return _press; }
	int GetHighlight() const { return _highlight; }
	float GetGlow() const { return _glow; }
	float GetBlendFactor() const { return _blend; }
	bool IsClicking() const { return _clicked; }
	// Whether the point lies on the round face (edges included).
	bool IsOnFace(const IPoint& point) const;

private:
	void ReadXml(TiXmlElement* element);
	// Moves to the face's centre, shifted by the press and turned by the
	// angle when it is more than one degree.
	void BeginFaceFrame();
	void DrawCentred(Render::Texture* texture);
	void DrawImage(Render::Texture* texture, float x, float y);

	Render::Texture* _core = nullptr;
	Render::Texture* _core2 = nullptr;
	Render::Texture* _normalShadow = nullptr;
	Render::Texture* _pressedShadow = nullptr;
	Render::Texture* _caption = nullptr;
	Render::Texture* _captionShadow = nullptr;
	Render::Texture* _board = nullptr;
	IPoint _boardOffset;
	float _radius = 0.0f;
	float _angle = 0.0f;
	bool _active = true;
	float _press = 0.0f;
	FPoint _pressShift;
	int _highlight = 0;
	float _glow = 0.0f;
	float _phase = 0.0f;
	bool _clicked = false;
	float _blend = 0.0f;
	IPoint _textOffset;
	IPoint _pressOffset;
	// The button's own effects, drawn in the face's frame (the widget's
	// container would draw them a second time, at its corner).
	EffectsContainer _faceEffects;
	ParticleEffect* _activeMagic = nullptr;
};

Widget* CreateRoundButton(TiXmlElement* element);

} // namespace GUI
