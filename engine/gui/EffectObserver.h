// The engine's one effect observer: a controller held in a static object,
// added to the controller manager when the main loop starts. It never reports
// that it is finished, so the manager keeps running it.
#pragma once

#include "gui/IController.h"

namespace Core {

class EffectObserver : public IController
{
public:
	EffectObserver() : IController("EffectObserver") {}
	void Update(float) override {}
	bool IsFinished() override { return false; }
};

EffectObserver& effectObserver();

} // namespace Core
