/*
 * Runs controllers through two lists: additions wait in _new until FlushNew moves them to _active,
 * where Update advances them and drops the finished ones. Controllers are deleted here unless they
 * are in _borrowed.
 */
#include "gui/ControllerManager.h"
#include "gui/IController.h"

namespace Core {

ControllerManager::~ControllerManager()
{
	Clear();
}

void ControllerManager::addController(IController* controller)
{
	if (controller == nullptr) {
		return;
	}
	_new.push_back(controller);
	_hasNew = true;
}

void ControllerManager::addBorrowedController(IController* controller)
{
	if (controller == nullptr || !_borrowed.insert(controller).second) {
		return; // already running
	}
	addController(controller);
}

void ControllerManager::Dispose(IController* controller)
{
	// Nothing erased means it was not borrowed, so it is owned and deleted.
	if (_borrowed.erase(controller) == 0) {
		delete controller;
	}
}

void ControllerManager::FlushNew()
{
	_hasNew = false;
	// A controller may add others while it is updated; they join the new
	// list behind the ones taken here and wait for the next flush.
	std::list<IController*> batch;
	batch.swap(_new);
	for (IController* c : batch) {
		// Each newcomer gets one update of zero length before it joins the active list.
		c->Update(0.0f);
	}
	_active.splice(_active.end(), batch);
	if (!_new.empty()) {
		_hasNew = true;
	}
}

void ControllerManager::RemoveFinished()
{
	for (auto it = _active.begin(); it != _active.end();) {
		if ((*it)->finished) {
			IController* c = *it;
			it = _active.erase(it);
			Dispose(c);
		} else {
			++it;
		}
	}
}

void ControllerManager::Update(float dt)
{
	// Drops controllers marked finished since the last frame before they are updated again.
	RemoveFinished();
	for (IController* c : _active) {
		// Asked before the update, so a controller that ends during its own Update is found in the
		// next frame.
		if (c->IsFinished()) {
			c->finished = true;
		} else {
			if (!c->paused) {
				c->Update(dt);
			}
			c->finished = false;
		}
	}
	RemoveFinished();
}

void ControllerManager::Clear()
{
	for (IController* c : _active) {
		Dispose(c);
	}
	for (IController* c : _new) {
		Dispose(c);
	}
	_active.clear();
	_new.clear();
	_hasNew = false;
}

ControllerManager& controllerManager()
{
	static ControllerManager instance;
	return instance;
}

} // namespace Core
