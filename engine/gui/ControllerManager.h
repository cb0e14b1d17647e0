#pragma once

#include <cstddef>
#include <list>
#include <set>

class IController;

namespace Core {

// The running controllers. Owns every controller handed to it and deletes it
// once it has reported that it is finished.
class ControllerManager
{
public:
	ControllerManager() = default;
	~ControllerManager();
	ControllerManager(const ControllerManager&) = delete;
	ControllerManager& operator=(const ControllerManager&) = delete;

	// Takes ownership. The controller waits in the new list until FlushNew.
	void addController(IController* controller);
	// The same for a controller that lives elsewhere (a static object): it is
	// run like the others but never deleted, also not by Clear.
	void addBorrowedController(IController* controller);

	// Gives every new controller Update(0) and moves them to the running list.
	void FlushNew();
	bool HasNew() const { return _hasNew; }

	void Update(float dt);

	// Deletes every controller, new and running.
	void Clear();

	std::size_t Count() const { return _active.size() + _new.size(); }

private:
	void RemoveFinished();
	void Dispose(IController* controller);

	std::list<IController*> _active;
	std::list<IController*> _new;
	std::set<IController*> _borrowed;
	bool _hasNew = false;
};

// The program-wide controller manager (the script global "kernel").
ControllerManager& controllerManager();

} // namespace Core
