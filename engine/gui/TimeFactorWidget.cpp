/*
 * Changes the game speed with Ctrl and the mouse wheel and briefly shows the new speed as text.
 * Show starts the cycle, Update takes it from Shown through Fading to Hidden, and Draw follows the
 * phase.
 */
#include "gui/TimeFactorWidget.h"
#include "gui/GameSpeed.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "gui/XmlRead.h"

#include "core/Xml.h"
#include "render/Text.h"

#include <tinyxml.h>

namespace GUI {

TimeFactorWidget::TimeFactorWidget(const std::string& name, TiXmlElement* element)
	: Widget(name)
{
	if (element == nullptr) {
		return;
	}
	TiXmlElement* position = element->FirstChildElement("position");
	if (position != nullptr) {
		ReadIntAttribute(position, "x", _textPosition.x);
		ReadIntAttribute(position, "y", _textPosition.y);
	}
	TiXmlElement* format = element->FirstChildElement("textFormat");
	const bool hasFormat = format != nullptr && format->Attribute("value") != nullptr;
	if (hasFormat) {
		_textFormat = format->Attribute("value");
	}
	// Only logged: the widget still works with whichever value was given and the default for the
	// other.
	if (position == nullptr || !hasFormat) {
		LogXmlProblem("TimeFactorWidget \"" + _name + "\" lacks \"position\" or \"textFormat\" value");
	}
}

void TimeFactorWidget::Show()
{
	// Restarting the timer lets a new step during the fade bring the text back at full strength.
	_timer = 0.0f;
	_phase = Shown;
	_shownText = TText(_textFormat, "Speed: " + GetSpeedText() + " x");
}

void TimeFactorWidget::MouseWheel(int steps)
{
	if (steps == 0 || !services().IsControlDown()) {
		return;
	}
	// Only the sign counts, so a turn of 3 changes the speed by one step. Show comes last because
	// it reads the speed for its text.
	if (steps < 0) {
		StepSpeedDown();
	} else {
		StepSpeedUp();
	}
	Show();
}

void TimeFactorWidget::Update(float dt)
{
	// The frame's time step is scaled by the game speed; the text keeps to
	// real seconds.
	const float factor = GetSpeedFactor();
	// At factor 2 a step of 0.032 counts as 0.016 real seconds. A factor of 0 cannot be divided
	// by, so dt is taken as it is.
	const float real = factor > 0.0f ? dt / factor : dt;
	if (_phase == Shown) {
		_timer += real;
		if (_timer > _showTime) {
			_phase = Fading;
			_timer = 0.0f;
		}
	} else if (_phase == Fading) {
		_timer += real;
		if (_timer > _fadeTime) {
			_phase = Hidden;
			_timer = 0.0f;
		}
	}
}

void TimeFactorWidget::Draw()
{
	const float x = static_cast<float>(_textPosition.x);
	const float y = static_cast<float>(_textPosition.y);
	if (_phase == Shown) {
		_shownText.Draw(x, y);
	} else if (_phase == Fading) {
		Services& s = services();
		// Update leaves this phase once the timer passes _fadeTime, so the alpha falls from 1
		// towards 0 without going negative.
		s.PushAlpha(1.0f - _timer / _fadeTime);
		_shownText.Draw(x, y);
		s.PopAlpha();
	}
}

Widget* CreateTimeFactorWidget(TiXmlElement* element)
{
	return new TimeFactorWidget(WidgetNameOf(element), element);
}

} // namespace GUI
