// The old-style button (layer type "OldButton"): normal, active, pressed and
// disabled textures shown through a cross-fading visual, a text, sounds on
// hover and press, and the messages "down", "up" and "press" under its name.
// Its signal mode decides what presses it: "input" (the mouse button),
// "output" (hovering) or "both".
#pragma once

#include "gui/SmoothStateVisual.h"
#include "gui/Widget.h"

#include <memory>

class TiXmlElement;

namespace GUI {

class Button : public Widget
{
public:
	enum SignalMode { SignalInput = 0, SignalOutput = 1, SignalBoth = 2 };
	enum State { StateNormal = 0, StateActive = 1, StatePressed = 2, StateDisabled = 3 };

	Button(const std::string& name, TiXmlElement* element);
	~Button() override;

	bool HitTest(const IPoint& point) override;
	bool MouseDown(const IPoint& point) override;
	void MouseUp(const IPoint& point) override;
	void MouseMove(const IPoint& point) override;
	void Draw() override;
	void Update(float dt) override;
	void AcceptMessage(const Message& message) override;

	int GetState() const { return _state; }
	int GetSignalMode() const { return _signal; }
	SmoothStateVisual& GetVisual() { return *_visual; }

protected:
	void Press();
	void Release();
	// Queues the look of the current state.
	void Look();
	void Post(const char* event);

	std::string _hoverSound;
	std::string _pressSound;
	IPoint _textPosition;
	TText _pressedText;
	int _signal = SignalInput;
	int _orientation = 0;
	Render::Texture* _normalTexture = nullptr;
	Render::Texture* _pressedTexture = nullptr;
	Render::Texture* _activeTexture = nullptr;
	Render::Texture* _disabledTexture = nullptr;
	std::unique_ptr<SmoothStateVisual> _visual;
	bool _clientRect = false;
	int _state = StateNormal;
};

Widget* CreateOldButton(TiXmlElement* element);

} // namespace GUI
