// A developer's game-speed switch (layer type "TimeFactorWidget"): the mouse
// wheel with Ctrl held steps the game speed up or down, and the new factor
// shows for 1.5 s of real time as "Speed: <factor> x", then fades out.
#pragma once

#include "gui/Widget.h"

class TiXmlElement;

namespace GUI {

class TimeFactorWidget : public Widget
{
public:
	enum Phase { Hidden = 0, Shown = 1, Fading = 2 };

	TimeFactorWidget(const std::string& name, TiXmlElement* element);

	void Draw() override;
	void Update(float dt) override;
	void MouseWheel(int steps) override;

	int GetPhase() const { return _phase; }
	const TText& GetShownText() const { return _shownText; }

protected:
	void Show();

	float _showTime = 1.5f;
	float _fadeTime = 0.1f;
	float _timer = 0.0f;
	std::string _textFormat;
	IPoint _textPosition;
	int _phase = Hidden;
	TText _shownText;
};

Widget* CreateTimeFactorWidget(TiXmlElement* element);

} // namespace GUI
