// A textured picture (layer type "Panel") that takes presses only where its
// texture is opaque; it may be drawn mirrored left to right ("flippedHor").
// Hovering a panel alone never shows the cursor's active look. Several game
// panels derive from it.
#pragma once

#include "gui/Widget.h"

class TiXmlElement;

namespace GUI {

class Panel : public Widget
{
public:
	Panel(const std::string& name, TiXmlElement* element);

	void Draw() override;
	bool MouseDown(const IPoint& point) override;
	void MouseMove(const IPoint& point) override;

	Render::Texture* GetTexture() const { return _texture; }
	bool IsFlipped() const { return _flipped; }

protected:
	// The texture is opaque at the point (in the parent's frame); a panel
	// without a texture counts its whole rectangle as opaque.
	bool IsOpaqueAt(const IPoint& point) const;

	Render::Texture* _texture = nullptr;
	bool _flipped = false;
};

Widget* CreatePanel(TiXmlElement* element);

} // namespace GUI
