/*
 * Keeps a shown progress and a target, both as fractions, and draws the shown one as a front
 * picture over a back picture. A "SetProgress" message sets the target, Update moves the shown
 * value towards it, and Draw reads only the shown value.
 */
#include "gui/ProgressBar.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "gui/XmlRead.h"

#include "core/Convert.h"
#include "core/Message.h"
#include "core/Xml.h"
#include "render/Draw2D.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>

namespace GUI {

ProgressBar::ProgressBar(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	if (element == nullptr) {
		return;
	}
	TiXmlElement* texture = element->FirstChildElement("texture");
	const char* back = texture != nullptr ? texture->Attribute("back") : nullptr;
	const char* front = texture != nullptr ? texture->Attribute("front") : nullptr;
	if (back != nullptr) {
		_back = services().GetTexture(back);
	}
	if (front != nullptr) {
		_front = services().GetTexture(front);
	}
	TiXmlElement* scale = element->FirstChildElement("scale");
	const bool hasFrom = ReadIntAttribute(scale, "from", _from);
	const bool hasTo = ReadIntAttribute(scale, "to", _to);
	const bool hasRange = hasFrom && hasTo;
	if (back == nullptr || front == nullptr || !hasRange) {
		LogXmlProblem("ProgressBar \"" + _name + "\" lacks its \"texture\" back and front or its \"scale\" from and to");
	}
	int position = 0;
	if (ReadIntAttribute(scale, "position", position)) {
		_progress = _target = static_cast<float>(position) * 0.01f;
	}
	ReadFloatAttribute(scale, "speed", _speed);
}

void ProgressBar::Draw()
{
	Services& s = services();
	s.DrawTexture(_back, _position);
	// Also keeps the divisions by the texture size below from having a zero divisor.
	if (_front == nullptr || _front->textureWidth <= 0 || _front->textureHeight <= 0) {
		return;
	}
	Render::Texture& t = *_front;
	const float tw = static_cast<float>(t.textureWidth);
	const float v = static_cast<float>(t.imageHeight) / static_cast<float>(t.textureHeight);
	const int x = _position.x;
	const int y = _position.y;
	// With from 10, to 110 and progress 0.5 the fill is 50: the left end covers 10 pixels, the
	// middle covers 50 from x + 10, and the right end starts at x + 60.
	const float fill = static_cast<float>(_to - _from) * _progress;
	t.Bind(0, 0);
	DrawFloatRectUV(static_cast<float>(x), static_cast<float>(y), static_cast<float>(_from),
		static_cast<float>(t.imageHeight), 0.0f, _from / tw, 0.0f, v);
	DrawFloatRectUV(static_cast<float>(x + _from), static_cast<float>(y), fill, static_cast<float>(t.imageHeight),
		_from / tw, (_from + fill) / tw, 0.0f, v);
	DrawFloatRectUV(static_cast<float>(x + _from) + fill, static_cast<float>(y),
		static_cast<float>(t.imageWidth - _to), static_cast<float>(t.imageHeight), _to / tw, t.imageWidth / tw,
		0.0f, v);
}

void ProgressBar::Update(float dt)
{
	if (_speed == 0.0f || _progress == _target) {
		return;
	}
	// A negative speed in a file still moves towards the target.
	const float step = std::fabs(_speed) * dt;
	if (_progress < _target) {
		// Landing exactly on the target, not past it, is what lets the equality test above stop
		// the movement.
		_progress = _progress + step >= _target ? _target : _progress + step;
	} else {
		_progress = _progress - step <= _target ? _target : _progress - step;
	}
}

void ProgressBar::AcceptMessage(const Message& message)
{
	if (!message.is("SetProgress")) {
		return;
	}
	// A new target ends a movement under way: the bar jumps to the old target and goes on from
	// there.
	if (_target != _progress) {
		_progress = _target;
	}
	_target = static_cast<float>(StringToInt(message.getData())) * 0.01f;
	if (_target > 1.0f) {
		_target = 1.0f;
	}
	// Update does nothing at speed 0, so the value has to be set here.
	if (_speed == 0.0f) {
		_progress = _target;
	}
}

Widget* CreateProgressBar(TiXmlElement* element)
{
	return new ProgressBar(WidgetNameOf(element), element);
}

} // namespace GUI
