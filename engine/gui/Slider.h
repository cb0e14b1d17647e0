// A horizontal slider (layer type "Slider"): a track, its filled part up to
// the knob, and a knob with a shadow whose looks cross-fade. Dragging the
// knob or clicking the track posts the position in percent under the
// slider's name (as the integer of the message); letting go posts "up".
// "SetPos" moves the knob silently, the query "GetPos" answers the percent.
#pragma once

#include "gui/SmoothStateVisual.h"
#include "gui/Widget.h"

#include <memory>

class TiXmlElement;

namespace GUI {

class Slider : public Widget
{
public:
	Slider(const std::string& name, TiXmlElement* element);

	bool MouseDown(const IPoint& point) override;
	void MouseUp(const IPoint& point) override;
	void MouseMove(const IPoint& point) override;
	void Update(float dt) override;
	void Draw() override;
	void AcceptMessage(const Message& message) override;
	Message QueryState(const Message& query) override;

	int GetKnobPos() const { return _pos; }
	int GetLength() const { return _length; }
	// The knob's place as a whole percentage of the track (0 for a track of
	// no length).
	int GetPercent() const;

protected:
	bool OverKnob(const IPoint& point) const;
	// Switches the knob to a look that is given and not already shown.
	void ShowKnob(Render::Texture* texture);
	void Post(const Message& message);

	int _pos = 0;
	int _dragStart = 0;
	int _min = 0;
	int _max = 0;
	int _length = 0;
	int _referenceWidth = 0;
	IPoint _manipulatorOffset;
	Render::Texture* _inactive = nullptr;
	Render::Texture* _active = nullptr;
	Render::Texture* _manipulator = nullptr;
	Render::Texture* _manipulatorActive = nullptr;
	Render::Texture* _manipulatorPressed = nullptr;
	Render::Texture* _manipulatorShadow = nullptr;
	std::unique_ptr<SmoothStateVisual> _knob;
	IRect _knobRect;
};

Widget* CreateSlider(TiXmlElement* element);

} // namespace GUI
