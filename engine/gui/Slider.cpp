/*
 * Turns mouse positions into a knob offset and posts it as a percentage. The state shared by the
 * methods is _pos, in pixels from the start of the track, which dragging keeps between 0 and
 * _length. Hit tests and drawing build the knob's place from the same sum of position, offset,
 * _min and _pos, so they have to change together. The constructor reads the geometry and textures
 * first and then creates the visual that fades between knob looks.
 */
#include "gui/Slider.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"

#include "core/Convert.h"
#include "core/Message.h"
#include "core/Xml.h"
#include "render/Texture.h"

#include <tinyxml.h>

namespace GUI {

Slider::Slider(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	setFreeze(true);
	for (TiXmlElement* child = element != nullptr ? element->FirstChildElement() : nullptr; child != nullptr;
	     child = child->NextSiblingElement()) {
		const std::string tag = child->ValueStr();
		if (tag == "manipulatorOffset") {
			if (TiXmlElement* point = child->FirstChildElement()) {
				ReadIntAttribute(point, "x", _manipulatorOffset.x);
				ReadIntAttribute(point, "y", _manipulatorOffset.y);
			}
		} else if (tag == "state") {
			auto texture = [child](const char* attribute, Render::Texture*& out) {
				if (const char* texName = child->Attribute(attribute)) {
					out = services().GetTexture(texName);
					return true;
				}
				return false;
			};
			if (texture("inactive", _inactive)) {
				const int width = _inactive != nullptr ? _inactive->imageWidth : 0;
				// Limits read earlier keep their length; otherwise the track is as long as the
				// image. The reference width is fixed here, so the order of elements matters: with
				// a 200 wide image, limits of 10 to 190 that follow this element change the length
				// to 180 but leave the reference at 200.
				if (_min == 0 && _max == 0) {
					_length = width;
				}
				_referenceWidth = _length;
			}
			texture("active", _active);
			texture("manipulator", _manipulator);
			texture("manipulator_active", _manipulatorActive);
			texture("manipulator_pressed", _manipulatorPressed);
			texture("manipulator_shadow", _manipulatorShadow);
		} else if (tag == "limitOffsets") {
			ReadIntAttribute(child, "min", _min);
			// The length changes only when "max" is given; "min" alone just shifts the start.
			if (ReadIntAttribute(child, "max", _max)) {
				_length = _max - _min;
			}
		}
	}
	_knob.reset(new SmoothStateVisual(_manipulator, SmoothStateVisual::kDefaultSpeed));
	if (_manipulator != nullptr) {
		_knobRect = IRect(0, 0, _manipulator->imageWidth, _manipulator->imageHeight);
	}
}

int Slider::GetPercent() const
{
	if (_length == 0) {
		return 0;
	}
	// Cut off, not rounded: 50 of 180 is 27.8 and gives 27, while GetPos answers 28.
	return static_cast<int>(static_cast<float>(_pos) / static_cast<float>(_length) * 100.0f);
}

void Slider::Post(const Message& message)
{
	Core::messageManager.putMessage(message);
}

bool Slider::OverKnob(const IPoint& point) const
{
	const int x = _position.x + _manipulatorOffset.x + _min + _pos + _knobRect.x;
	const int y = _position.y + _manipulatorOffset.y + _knobRect.y;
	return point.x >= x && point.x <= x + _knobRect.width && point.y >= y && point.y <= y + _knobRect.height;
}

void Slider::ShowKnob(Render::Texture* texture)
{
	if (texture != nullptr && texture != _knob->GetTexture()) {
		_knob->SetState(texture);
	}
}

bool Slider::MouseDown(const IPoint& point)
{
	// A further press during a drag is taken but does not restart it.
	if (_pressed) {
		return true;
	}
	Services& s = services();
	if (OverKnob(point)) {
		_pressed = true;
		_pressPoint = point;
		_dragStart = _pos;
		s.CursorShowPressed();
		ShowKnob(_manipulatorPressed);
		return true;
	}
	const int trackX = _position.x + _manipulatorOffset.x + _min;
	const int trackY = _position.y + _manipulatorOffset.y;
	if (point.x >= trackX && point.x <= trackX + _length && point.y >= trackY
		&& point.y <= trackY + _knobRect.height) {
		// The knob's left edge jumps to the point. No drag starts, so letting go after a track
		// click posts no "up".
		_pos = point.x - trackX;
		Post(Message(_name, GetPercent()));
		s.CursorShowPressed();
		return true;
	}
	return false;
}

void Slider::MouseMove(const IPoint& point)
{
	Services& s = services();
	if (_pressed) {
		s.CursorShowPressed();
		// Measured from where the drag began, so the knob keeps its distance to the cursor:
		// pressed at x = 100 with _pos 40, a move to 130 gives 70.
		_pos = _dragStart + (point.x - _pressPoint.x);
		if (_pos > _length) {
			_pos = _length;
		}
		if (_pos < 0) {
			_pos = 0;
		}
		Post(Message(_name, GetPercent()));
		return;
	}
	if (OverKnob(point)) {
		s.CursorShowActive();
		ShowKnob(_manipulatorActive);
	} else {
		ShowKnob(_manipulator);
	}
}

void Slider::MouseUp(const IPoint& point)
{
	if (!_pressed) {
		return;
	}
	_pressed = false;
	Post(Message(_name, "up", GetPercent()));
	ShowKnob(OverKnob(point) ? _manipulatorActive : _manipulator);
}

void Slider::Update(float dt)
{
	_knob->Update(dt);
}

void Slider::Draw()
{
	Services& s = services();
	s.PushColor(_color);
	s.DrawTexture(_inactive, _position);
	if (_active != nullptr && _referenceWidth != 0) {
		// The filled share includes the part before the minimum: _min 10 and _pos 90 over a
		// reference of 200 give 0.5.
		_active->DrawPart(_position, static_cast<float>(_min + _pos) / static_cast<float>(_referenceWidth));
	}
	const IPoint knob(_position.x + _manipulatorOffset.x + _min + _pos, _position.y + _manipulatorOffset.y);
	s.DrawTexture(_manipulatorShadow, knob);
	_knob->Draw(knob);
	s.PopColor();
}

void Slider::AcceptMessage(const Message& message)
{
	if (message.is("SetPos")) {
		_pos = static_cast<int>(StringToFloat(message.getData()) / 100.0f * static_cast<float>(_length));
	}
}

Message Slider::QueryState(const Message& query)
{
	if (query.is("GetPos")) {
		int percent = 0;
		if (_length != 0) {
			// Rounded to make up for the cut in SetPos: 28 percent of 180 is stored as 50, which
			// is 27.8 and is answered as 28.
			percent = static_cast<int>(static_cast<float>(_pos) / static_cast<float>(_length) * 100.0f + 0.5f);
		}
		return Message(_name, std::to_string(percent));
	}
	return Message();
}

Widget* CreateSlider(TiXmlElement* element)
{
	return new Slider(WidgetNameOf(element), element);
}

} // namespace GUI
