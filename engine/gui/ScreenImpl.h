#pragma once

#include "core/Types.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class Layer;

namespace Core {

class ResourceLock;

// The program-wide recursive lock of the screen: its update, drawing and
// every change of its stack hold it, so a loading thread may change the stack
// while the main thread runs. It is the resource manager's lock, which the
// loading of resources takes as well; the main thread runs queued uploads
// while it waits for it.
ResourceLock& ScreenLock();
typedef std::lock_guard<ResourceLock> ScreenGuard;

// The screen: the stack of layers shown (bottom first), a debug layer drawn
// and fed above them, and the transitions that fade, zoom, spin or slide
// layers in and out. It points to layers; the layer manager owns them.
class ScreenImpl
{
public:
	enum TransitionKind { REPLACE = 0, APPEND = 1, ELIMINATE = 2 };

	enum TransitionFlags {
		SPIN = 0x04,
		SLIDE = 0x20,
		ZOOM = 0x40,
		FADE = 0x80,
		ONE_SECOND = 0x100,
		EASE = 0x200
	};

	struct Transition
	{
		float t = 0.0f;
		int flags = 0;
		std::string script;
		int kind = REPLACE;
		std::vector<Layer*> layers;
	};

	ScreenImpl();
	ScreenImpl(const ScreenImpl&) = delete;
	ScreenImpl& operator=(const ScreenImpl&) = delete;

	void pushLayer(Layer* layer);
	void pushLayer(const std::string& name);
	void popLayer();
	void Clear();
	void fadeToLayer(Layer* layer, const std::string& script, int flags);
	void fadeToLayer(const std::string& name, const std::string& script, int flags);
	void appendLayer(Layer* layer, const std::string& script, int flags);
	void appendLayer(const std::string& name, const std::string& script, int flags);
	void eliminateLayers(int count, const std::string& script, int flags);
	void eliminateLayer(const std::string& script, int flags);
	void eliminateLayer(const std::string& name, const std::string& script, int flags);
	void RemoveLayer(const std::string& name);
	void setDebugLayer(Layer* layer);
	void setDebugLayer(const std::string& name);
	bool isLayerOnScreen(const std::string& name) const;
	std::string getMainLayerName() const;
	void StoreSnapShot();
	void LoadSnapShot();

	Layer* GetTopLayer() const;
	Layer* GetUnderTopLayer() const;
	Layer* GetDebugLayer() const { return _debugLayer; }
	const std::vector<Layer*>& GetStack() const { return _stack; }
	const std::deque<Transition>& GetTransitions() const { return _transitions; }

	// The input lock: while transitions run, presses, releases, double
	// clicks, wheel steps and keys are held back; moves still pass.
	int GetTransitionCount() const { return static_cast<int>(_transitions.size()); }
	bool IsInputLocked() const { return !_transitions.empty(); }

	// Input from the window: the top layer, then the debug layer. All but
	// the move are dropped while the input is locked.
	void MouseMove(const IPoint& point);
	void MouseDown(const IPoint& point);
	void MouseUp(const IPoint& point);
	void MouseDoubleClick(const IPoint& point);
	void MouseWheel(int steps);
	void KeyPress(int key);

	void DeliverMessages();
	void Update(float dt);
	void Draw();
	// Developer overlay: the stack's layer names and the resource groups
	// that have something uploaded, over a dimmed screen.
	void DrawDebugInfo(const std::string& fontName);

	// The eased visible amount of a transition.
	float EaseValue(float g) const;
	static float TransitionDuration() { return 0.5f; }

	// Drops every reference to layers (stack, transitions, snapshot, debug
	// layer) without calling into them: used when all layers are deleted.
	void ForgetAllLayers();
	// True while the screen is working through an update, a delivery or
	// input; layers must not be deleted then.
	bool IsBusy() const { return _busy > 0; }

private:
	class BusyScope;
	friend class BusyScope;

	void StackChanged();
	void RemoveAllWithDeinit();
	void QueueTransition(int kind, std::vector<Layer*> layers, const std::string& script, int flags);
	void CompleteTransition(Transition& tr);
	void DrawTransition(const Transition& tr);

	std::vector<Layer*> _stack;
	Layer* _debugLayer = nullptr;
	Layer* _topLayer = nullptr;
	std::deque<Transition> _transitions;
	std::vector<Layer*> _snapshot;
	int _savedFadeScreens = 0;
	std::atomic<int> _busy{0};
	// Counts ForgetAllLayers calls, so a call that runs a layer's handler can
	// tell whether every layer was dropped meanwhile.
	unsigned _generation = 0;
};

// The program-wide screen (the script global "Screen").
ScreenImpl& screen();

} // namespace Core
