#pragma once

#include <string>

// A time-driven object: advanced once per frame by the controller manager
// until it reports that it is finished. Screen transitions, scrolling and
// highlight effects are controllers.
class IController
{
public:
	IController() : name("noname") {}
	explicit IController(const std::string& controllerName) : name(controllerName) {}
	virtual ~IController() {}

	virtual void Update(float dt) = 0;
	// Finishing actions (end handlers, layer pops) run inside this call.
	virtual bool IsFinished() = 0;

	std::string name;
	float time = 0.0f;      // the controller's own clock or progress
	bool finished = false;  // set by the manager once IsFinished answered true
	bool paused = false;    // a paused controller is asked IsFinished but not updated
};
