// A progress bar (layer type "ProgressBar"): a back picture, and a front
// picture whose part between "from" and "to" is revealed with the progress
// while its right end travels with the fill. "SetProgress" (a whole
// percentage) sets the target, reached at once or at the bar's speed.
#pragma once

#include "gui/Widget.h"

class TiXmlElement;

namespace GUI {

class ProgressBar : public Widget
{
public:
	ProgressBar(const std::string& name, TiXmlElement* element);

	void Draw() override;
	void Update(float dt) override;
	void AcceptMessage(const Message& message) override;

	float GetProgress() const { return _progress; }
	float GetTarget() const { return _target; }

protected:
	int _from = 0;
	int _to = 0;
	float _progress = 0.0f;
	float _target = 0.0f;
	float _speed = 0.0f;
	Render::Texture* _back = nullptr;
	Render::Texture* _front = nullptr;
};

Widget* CreateProgressBar(TiXmlElement* element);

} // namespace GUI
