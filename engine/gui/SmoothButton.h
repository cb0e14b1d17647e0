// The engine's button (layer type "Button"): textures for the normal,
// hovered ("active"), pressed and disabled ("deactive") looks shown through a
// cross-fading visual, an optional text, the messages "down" and "press"
// under the button's name, and the sounds "ButtonClick" and "ButtonOnMouse".
// It takes the messages "Active" (integer > 0 enables), "Disable" and
// "Enable". Game buttons derive from it and keep its mouse and message
// handling.
#pragma once

#include "gui/SmoothStateVisual.h"
#include "gui/Widget.h"

#include <memory>

class TiXmlElement;

namespace GUI {

class SmoothButton : public Widget
{
public:
	SmoothButton(const std::string& name, TiXmlElement* element);
	~SmoothButton() override;

	bool MouseDown(const IPoint& point) override;
	void MouseUp(const IPoint& point) override;
	void MouseMove(const IPoint& point) override;
	void Draw() override;
	void Update(float dt) override;
	void AcceptMessage(const Message& message) override;

	bool IsEnabled() const { return _enabled; }
	SmoothStateVisual& GetVisual() { return *_visual; }

protected:
	// Queues the look of a texture: with the pressed text for the pressed
	// look and the normal text otherwise when the button has a text.
	void ShowLook(Render::Texture* texture, bool pressedLook = false);
	// The visual's current texture is opaque at the point (a button without
	// a texture counts its whole rectangle as opaque).
	bool IsOpaqueAt(const IPoint& point) const;

	float _fontScale = 1.0f;
	IPoint _textOffset;
	TText _pressedText;
	int _orientation = 0;
	Render::Texture* _normalTexture = nullptr;
	Render::Texture* _pressedTexture = nullptr;
	Render::Texture* _activeTexture = nullptr;
	Render::Texture* _deactiveTexture = nullptr;
	std::unique_ptr<SmoothStateVisual> _visual;
	bool _enabled = true;
	bool _useSound = true;

private:
	void ReadState(TiXmlElement* element);
};

Widget* CreateButton(TiXmlElement* element);

} // namespace GUI
