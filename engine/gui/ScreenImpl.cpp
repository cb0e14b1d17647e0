/*
 * Keeps the stack of shown layers and passes input, messages, updates and drawing on to them.
 * Transitions wait in a queue of their own: Update advances them, and a finished one changes the
 * stack or deinitialises its layers, then runs its script. Calls that run layer handlers hold a
 * BusyScope, so deletions asked for meanwhile wait until the outermost call ends. Except for
 * ForgetAllLayers, changes of the stack end in StackChanged, which must follow them because input
 * and untargeted messages go by the cached _topLayer.
 */
#include "gui/ScreenImpl.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/IResourceManager.h"
#include "core/Spline.h"
#include "render/Draw2D.h"
#include "render/TextCheck.h"
#include "render/Font.h"
#include "render/TextureUpload.h"

#include <algorithm>
#include <set>

namespace Core {

namespace {

// Rises to full in the first half and stays there: zoom, spin and slide
// with the ease bit arrive early and settle.
const KeyedCurve& easeCurve()
{
	// Built on the first call and kept. The gradient is calculated once all three keys are in.
	static const KeyedCurve curve = [] {
		KeyedCurve c;
		c.AddKey(0.0f, 0.0f);
		c.AddKey(0.5f, 1.0f);
		c.AddKey(1.0f, 1.0f);
		c.CalculateGradient();
		return c;
	}();
	return curve;
}

// Hands an event to the top layer, then to the debug layer. Both are read
// through references at the moment of use: the top layer's handler may
// change either of them.
template <class Event>
void toTopThenDebug(Layer* const& top, Layer* const& debug, Event event)
{
	if (top != nullptr) {
		event(*top);
	}
	if (debug != nullptr) {
		event(*debug);
	}
}

} // namespace

ResourceLock& ScreenLock()
{
	return resourceManager.Lock();
}

// Marks the screen busy for the length of a call; when the outermost call
// ends, layers whose deletion had to wait are deleted.
class ScreenImpl::BusyScope
{
public:
	explicit BusyScope(ScreenImpl& s) : _s(s) { ++_s._busy; }
	~BusyScope()
	{
		// A count rather than a flag, because calls nest: a popLayer from a handler inside Update
		// brings it from 2 to 1 and purges nothing, and Update's own end brings it to 0.
		if (--_s._busy == 0) {
			guiManager().PurgeRetired();
		}
	}
	BusyScope(const BusyScope&) = delete;
	BusyScope& operator=(const BusyScope&) = delete;

private:
	ScreenImpl& _s;
};

ScreenImpl::ScreenImpl()
{
}

// Brings the cached top layer in line with the stack. Queued messages are dropped because those
// without a target would otherwise reach whichever layer is on top now.
void ScreenImpl::StackChanged()
{
	_topLayer = _stack.empty() ? nullptr : _stack.back();
	messageManager.DiscardQueued();
}

// The common start of pushing, fading and appending: a null layer is ignored, Init runs before the
// layer is on the stack or in a transition, and only then does the given step follow.
template <class Then>
void ScreenImpl::InitLayerThen(Layer* layer, Then then)
{
	if (layer == nullptr) {
		return;
	}
	ScreenGuard guard(ScreenLock());
	// Declared after the guard, so it is destroyed first and the purge still runs under the screen
	// lock.
	BusyScope busy(*this);
	const unsigned generation = _generation;
	layer->Init();
	// Init led to ForgetAllLayers, so the layer may be deleted already; its pointer must not be
	// stored.
	if (generation != _generation) {
		return;
	}
	then();
}

// Puts the layer on top at once, with no transition. Messages queued during its Init are discarded
// along with the older ones.
void ScreenImpl::pushLayer(Layer* layer)
{
	InitLayerThen(layer, [&] {
		_stack.push_back(layer);
		StackChanged();
	});
}

void ScreenImpl::pushLayer(const std::string& name)
{
	pushLayer(guiManager().getLayer(name));
}

void ScreenImpl::popLayer()
{
	ScreenGuard guard(ScreenLock());
	BusyScope busy(*this);
	if (_stack.empty()) {
		return;
	}
	Layer* top = _stack.back();
	// The layer is still on the stack while its Deinit runs, unlike in Clear, which takes each
	// layer off first.
	top->Deinit();
	// The handler may have changed the stack itself; take off that layer.
	auto it = std::find(_stack.rbegin(), _stack.rend(), top);
	if (it != _stack.rend()) {
		// The base of a reverse iterator points one past its element, so stepping once more gives
		// the element itself: for the top of three layers this erases index 2.
		_stack.erase(std::next(it).base());
	}
	StackChanged();
}

// Works from the top down and rereads the stack on each pass, so layers pushed by a Deinit handler
// are removed too. It leaves _topLayer as it was; the caller has to call StackChanged afterwards.
void ScreenImpl::RemoveAllWithDeinit()
{
	while (!_stack.empty()) {
		Layer* top = _stack.back();
		_stack.pop_back();
		top->Deinit();
	}
}

// Queued transitions are left alone, so one under way can still put its layers on the emptied
// stack.
void ScreenImpl::Clear()
{
	ScreenGuard guard(ScreenLock());
	BusyScope busy(*this);
	RemoveAllWithDeinit();
	StackChanged();
}

// The entry starts at t = 0 and locks the input from this moment until Update takes it out of the
// queue.
void ScreenImpl::QueueTransition(int kind, std::vector<Layer*> layers, const std::string& script, int flags)
{
	Transition tr;
	tr.kind = kind;
	tr.layers = std::move(layers);
	tr.script = script;
	tr.flags = flags;
	_transitions.push_back(std::move(tr));
}

void ScreenImpl::fadeToLayer(Layer* layer, const std::string& script, int flags)
{
	// The old stack stays in place, updated and drawn, until the transition completes; the new
	// layer lives only in the transition until then.
	InitLayerThen(layer, [&] { QueueTransition(REPLACE, {layer}, script, flags); });
}

void ScreenImpl::fadeToLayer(const std::string& name, const std::string& script, int flags)
{
	fadeToLayer(guiManager().getLayer(name), script, flags);
}

void ScreenImpl::appendLayer(Layer* layer, const std::string& script, int flags)
{
	InitLayerThen(layer, [&] { QueueTransition(APPEND, {layer}, script, flags); });
}

void ScreenImpl::appendLayer(const std::string& name, const std::string& script, int flags)
{
	appendLayer(guiManager().getLayer(name), script, flags);
}

// The layers leave the stack at once, but their Deinit waits for the end of the transition. From
// A, B, C a count of 2 takes C, then B. A count above the stack's size takes everything; zero or
// less queues a transition without layers, which still locks the input and runs its script.
void ScreenImpl::eliminateLayers(int count, const std::string& script, int flags)
{
	ScreenGuard guard(ScreenLock());
	std::vector<Layer*> taken;
	for (int i = 0; i < count && !_stack.empty(); ++i) {
		taken.push_back(_stack.back());
		_stack.pop_back();
	}
	QueueTransition(ELIMINATE, std::move(taken), script, flags);
	StackChanged();
}

void ScreenImpl::eliminateLayer(const std::string& script, int flags)
{
	eliminateLayers(1, script, flags);
}

// Takes the topmost layer of that name. If there is none, nothing is queued and the script does
// not run.
void ScreenImpl::eliminateLayer(const std::string& name, const std::string& script, int flags)
{
	ScreenGuard guard(ScreenLock());
	for (auto it = _stack.rbegin(); it != _stack.rend(); ++it) {
		if ((*it)->GetName() == name) {
			Layer* layer = *it;
			_stack.erase(std::next(it).base());
			QueueTransition(ELIMINATE, {layer}, script, flags);
			StackChanged();
			return;
		}
	}
}

void ScreenImpl::RemoveLayer(const std::string& name)
{
	ScreenGuard guard(ScreenLock());
	BusyScope busy(*this);
	for (auto it = _stack.rbegin(); it != _stack.rend(); ++it) {
		if ((*it)->GetName() == name) {
			Layer* layer = *it;
			layer->Deinit();
			// Searched afresh because Deinit may have changed the stack, which would leave the old
			// iterator invalid.
			auto again = std::find(_stack.rbegin(), _stack.rend(), layer);
			if (again != _stack.rend()) {
				_stack.erase(std::next(again).base());
			}
			StackChanged();
			return;
		}
	}
}

// Only the pointer is set: neither Init nor Deinit is called. Null turns the debug layer off.
void ScreenImpl::setDebugLayer(Layer* layer)
{
	_debugLayer = layer;
}

void ScreenImpl::setDebugLayer(const std::string& name)
{
	setDebugLayer(guiManager().getLayer(name));
}

bool ScreenImpl::isLayerOnScreen(const std::string& name) const
{
	for (Layer* l : _stack) {
		if (l->GetName() == name) {
			return true;
		}
	}
	return false;
}

std::string ScreenImpl::getMainLayerName() const
{
	return _topLayer != nullptr ? _topLayer->GetName() : std::string();
}

void ScreenImpl::StoreSnapShot()
{
	_snapshot = _stack;
	_savedFadeScreens = GUI::services().CallIntFunction("GetFadeScreensNumber");
}

// Restores the stored pointers as they are: returning layers get no Init and replaced ones no
// Deinit. Running transitions go on.
void ScreenImpl::LoadSnapShot()
{
	ScreenGuard guard(ScreenLock());
	_stack = _snapshot;
	StackChanged();
	GUI::services().CallFunctionWithInt("SetFadeScreensNumber", _savedFadeScreens);
}

Layer* ScreenImpl::GetTopLayer() const
{
	return _topLayer;
}

Layer* ScreenImpl::GetUnderTopLayer() const
{
	return _stack.size() >= 2 ? _stack[_stack.size() - 2] : nullptr;
}

void ScreenImpl::MouseMove(const IPoint& point)
{
	BusyScope busy(*this);
	toTopThenDebug(_topLayer, _debugLayer, [&](Layer& l) { l.MouseMove(point); });
}

void ScreenImpl::MouseDown(const IPoint& point)
{
	if (IsInputLocked()) {
		return;
	}
	BusyScope busy(*this);
	toTopThenDebug(_topLayer, _debugLayer, [&](Layer& l) { l.MouseDown(point); });
}

void ScreenImpl::MouseUp(const IPoint& point)
{
	// A dropped release is not kept for later, so a press made before the transition began gets no
	// matching release from here.
	if (IsInputLocked()) {
		return;
	}
	BusyScope busy(*this);
	toTopThenDebug(_topLayer, _debugLayer, [&](Layer& l) { l.MouseUp(point); });
}

void ScreenImpl::MouseDoubleClick(const IPoint& point)
{
	if (IsInputLocked()) {
		return;
	}
	BusyScope busy(*this);
	toTopThenDebug(_topLayer, _debugLayer, [&](Layer& l) { l.MouseDoubleClick(point); });
}

void ScreenImpl::MouseWheel(int steps)
{
	if (IsInputLocked()) {
		return;
	}
	BusyScope busy(*this);
	toTopThenDebug(_topLayer, _debugLayer, [&](Layer& l) { l.MouseWheel(steps); });
}

void ScreenImpl::KeyPress(int key)
{
	if (IsInputLocked()) {
		return;
	}
	BusyScope busy(*this);
	toTopThenDebug(_topLayer, _debugLayer, [&](Layer& l) { l.KeyPress(key); });
}

// Runs until the queue is empty, so messages posted by handlers on the way are delivered in the
// same call. A named target is looked up in the layer manager and need not be on the stack. The
// debug layer gets a copy of each message, whoever else received it.
void ScreenImpl::DeliverMessages()
{
	ScreenGuard guard(ScreenLock());
	BusyScope busy(*this);
	MessageManagerImpl& queue = messageManager;
	while (!queue.isEmpty()) {
		// Taken out before delivery, since a handler may change the stack and so discard the rest
		// of the queue.
		const Message message = queue.PopMessage();
		const std::string target = message.getTargetLayer();
		if (!target.empty()) {
			if (Layer* layer = guiManager().getLayer(target)) {
				layer->HandleMessage(message);
			}
		} else if (_topLayer != nullptr) {
			_topLayer->HandleMessage(message);
		}
		if (_debugLayer != nullptr) {
			_debugLayer->HandleMessage(message);
		}
	}
}

void ScreenImpl::CompleteTransition(Transition& tr)
{
	switch (tr.kind) {
	case REPLACE: {
		// A Deinit handler may cause all layers to be dropped; the transition's own pointers must
		// then stay off the stack.
		const unsigned generation = _generation;
		RemoveAllWithDeinit();
		if (generation == _generation) {
			_stack = tr.layers;
		}
		break;
	}
	case APPEND:
		_stack.insert(_stack.end(), tr.layers.begin(), tr.layers.end());
		break;
	default:
		// These layers left the stack when the transition was queued, so only their Deinit
		// remains.
		for (Layer* l : tr.layers) {
			l->Deinit();
		}
		break;
	}
	StackChanged();
}

void ScreenImpl::Update(float dt)
{
	ScreenGuard guard(ScreenLock());
	BusyScope busy(*this);

	// Advance the transitions, oldest first. A finished one leaves the queue
	// before its script runs, so the script may queue or drop transitions.
	size_t i = 0;
	while (i < _transitions.size()) {
		Transition& tr = _transitions[i];
		if (tr.t < 1.0f) {
			// No flags means done in this update. Otherwise a dt of 0.1 adds 0.1 with ONE_SECOND
			// and 0.1 / 0.5 = 0.2 without it, so the usual transition takes half as long.
			if (tr.flags == 0) {
				tr.t += 1.0f;
			} else if (tr.flags & ONE_SECOND) {
				tr.t += dt;
			} else {
				tr.t += dt / TransitionDuration();
			}
		}
		if (tr.t < 1.0f) {
			++i;
			continue;
		}
		// Moved out first, because the erase ends the life of what tr refers to. The index stays
		// put: the next transition slides into this place.
		Transition done = std::move(tr);
		_transitions.erase(_transitions.begin() + static_cast<std::ptrdiff_t>(i));
		CompleteTransition(done);
		if (!done.script.empty()) {
			GUI::services().RunLuaString(done.script);
		}
	}

	// By index throughout: a handler called from an update may change the
	// stack or the transitions.
	for (size_t k = 0; k < _stack.size(); ++k) {
		_stack[k]->Update(dt);
	}
	// Layers in a transition are not on the stack through it, so they get their update here. The
	// outer index is checked again in the inner loop because an update may shorten the queue.
	for (size_t t = 0; t < _transitions.size(); ++t) {
		for (size_t k = 0; t < _transitions.size() && k < _transitions[t].layers.size(); ++k) {
			_transitions[t].layers[k]->Update(dt);
		}
	}
	if (_debugLayer != nullptr) {
		_debugLayer->Update(dt);
	}

	// With an empty stack nothing is delivered, not even to a named target or the debug layer.
	if (!_stack.empty()) {
		DeliverMessages();
	}
}

float ScreenImpl::EaseValue(float g) const
{
	return easeCurve().GetValue(g);
}

void ScreenImpl::DrawTransition(const Transition& tr)
{
	const TextCheck::UncheckedScope moving;
	GUI::Services& s = GUI::services();
	// The visible amount: it rises from 0 to 1 for layers coming in and falls from 1 to 0 for
	// those leaving.
	float g = tr.kind == ELIMINATE ? 1.0f - tr.t : tr.t;
	const bool fade = (tr.flags & FADE) != 0;
	const bool slide = (tr.flags & SLIDE) != 0;
	// Pushed before the easing, so the fade stays linear while zoom, spin and slide are eased.
	if (fade) {
		s.PushAlpha(g);
	}
	if (tr.flags & EASE) {
		g = EaseValue(g);
	}
	float scale = 1.0f;
	float angle = 0.0f;
	if (tr.flags & ZOOM) {
		// The low two bits choose the starting scale: 2, 0.5, 3 or 0.3. Each formula ends at 1
		// when g is 1, so there is no jump when the layer joins the stack.
		switch (tr.flags & 3) {
		case 0: scale = 2.0f - g; break;
		case 1: scale = 0.5f * g + 0.5f; break;
		case 2: scale = 3.0f - 2.0f * g; break;
		default: scale = 0.7f * g + 0.3f; break;
		}
		// Spin counts only together with zoom. Its bit is also part of the slide direction below,
		// so a slide with direction 4 to 7 does not spin by itself.
		if (tr.flags & SPIN) {
			angle = 360.0f * g;
		}
	}
	if (slide) {
		const IPoint size = s.GetScreenSize();
		const float W = static_cast<float>(size.x);
		const float H = static_cast<float>(size.y);
		const float a = 1.0f - g;
		const float b = g - 1.0f;
		float x = 0.0f, y = 0.0f;
		// The low three bits choose one of eight directions, and the offset shrinks to 0 as g
		// reaches 1. On a screen 800 wide with g = 0.25, direction 2 starts from x = 600 and
		// direction 6 from x = -600.
		switch (tr.flags & 7) {
		case 0: x = 0.0f; y = a * H; break;
		case 1: x = a * W; y = a * H; break;
		case 2: x = a * W; y = 0.0f; break;
		case 3: x = a * W; y = b * H; break;
		case 4: x = 0.0f; y = b * H; break;
		case 5: x = b * W; y = b * H; break;
		case 6: x = b * W; y = 0.0f; break;
		default: x = b * W; y = a * H; break;
		}
		s.PushMatrix();
		s.Translate(x, y, 0.0f);
	}
	for (Layer* l : tr.layers) {
		l->Draw(scale, angle);
	}
	if (slide) {
		s.PopMatrix();
	}
	if (fade) {
		s.PopAlpha();
	}
}

void ScreenImpl::Draw()
{
	ScreenGuard guard(ScreenLock());
	BusyScope busy(*this);
	// Layers under one that hides the whole screen are still drawn (their
	// effects, sounds and uploads go on) but put nothing on the screen.
	std::size_t shown = 0;
	// Looks from the top down and stops above index 0, which has nothing under it. With four
	// layers and index 2 covering the screen, 0 and 1 are drawn hidden. An empty stack fails the
	// first test.
	for (std::size_t i = _stack.size(); i-- > 1;) {
		if (_stack[i]->CoversScreen()) {
			shown = i;
			break;
		}
	}
	GUI::Services& s = GUI::services();
	for (std::size_t i = 0; i < _stack.size(); ++i) {
		if (i < shown) {
			s.SetDrawingHidden(true);
		}
		_stack[i]->Draw(1.0f, 0.0f);
		if (i < shown) {
			s.SetDrawingHidden(false);
		}
	}
	for (const Transition& tr : _transitions) {
		if (tr.t < 1.0f) {
			DrawTransition(tr);
		}
	}
	if (_debugLayer != nullptr) {
		_debugLayer->Draw(1.0f, 0.0f);
	}
}

void ScreenImpl::DrawDebugInfo(const std::string& fontName)
{
	Render::TextureUploader::SetTexturing(false);
	PushColor(Color(0, 0, 0, 64));
	DrawIRect(IRect(0, 0, 800, 600));
	PopColor();
	Render::TextureUploader::SetTexturing(true);

	SetCurrentFont(fontName);
	std::vector<Layer*> stack;
	{
		// The lock is held only for the copy, not while the text is printed.
		ScreenGuard guard(ScreenLock());
		stack = _stack;
	}
	PrintText(280, 580, "Layers(" + std::to_string(stack.size()) + "):", 1.0f, 0, false);
	int y = 560;
	for (auto it = stack.rbegin(); it != stack.rend(); ++it, y -= 15) {
		PrintText(280, y, (*it)->GetName(), 1.0f, 0, false);
	}

	const std::vector<std::string> uploaded = resourceManager.GetUploadedGroups();
	// The set sorts the names and drops duplicates, so the printed number counts distinct groups.
	const std::set<std::string> groups(uploaded.begin(), uploaded.end());
	PrintText(400, 580, "Resource groups(" + std::to_string(groups.size()) + "):", 1.0f, 0, false);
	y = 560;
	for (const std::string& g : groups) {
		PrintText(400, y, g, 1.0f, 0, false);
		y -= 15;
	}
}

void ScreenImpl::ForgetAllLayers()
{
	ScreenGuard guard(ScreenLock());
	_stack.clear();
	_transitions.clear();
	_snapshot.clear();
	_debugLayer = nullptr;
	_topLayer = nullptr;
	// Tells an InitLayerThen or a REPLACE completion still in progress further up the call chain
	// that its layer pointers are no longer to be used.
	++_generation;
}

ScreenImpl& screen()
{
	static ScreenImpl instance;
	return instance;
}

} // namespace Core
