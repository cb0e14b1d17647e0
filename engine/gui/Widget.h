#pragma once

#include "core/Types.h"
#include "core/Message.h"
#include "gui/EffectsContainer.h"
#include "render/Text.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
class ParticleEffect;

namespace Render {
class Texture;
}

namespace GUI {

// Base of everything a layer shows. Positions and hit rectangles are in the
// parent's frame (a top-level widget's in its layer's frame), y grows upwards.
// The layer that loaded a widget owns it and its nested widgets; the child
// list only points to them.
class Widget
{
public:
	explicit Widget(const std::string& name);
	// Reads the common widget element: "freeze", "static", "visible",
	// "position" and "input_mask". Type-specific children are left to the type.
	Widget(const std::string& name, TiXmlElement* element);
	virtual ~Widget();

	Widget(const Widget&) = delete;
	Widget& operator=(const Widget&) = delete;

	virtual bool HitTest(const IPoint& point);
	virtual bool MouseDown(const IPoint& point);
	virtual void MouseDoubleClick(const IPoint& point);
	virtual void MouseUp(const IPoint& point);
	virtual void MouseMove(const IPoint& point);
	virtual void MouseWheel(int steps);
	virtual void Draw();
	virtual void Reset();
	virtual void Update(float dt);
	virtual void AcceptMessage(const Message& message);
	virtual Message QueryState(const Message& query);

	// Draws the widget and its subtree: colour, own content, children moved to
	// the widget's position, effects.
	void DrawAll();
	// Whether DrawAll now begins with a picture of opaque pixels over the
	// whole screen, so that nothing drawn before it can be seen.
	bool CoversScreen() const;

	// Dispatchers: the point is in the parent's frame.
	bool DispatchMouseDown(const IPoint& point);
	void DispatchMouseDoubleClick(const IPoint& point);
	void DispatchMouseUp(const IPoint& point);
	void DispatchMouseMove(const IPoint& point);
	void DispatchMouseWheel(int steps);
	void DispatchUpdate(float dt);

	void SetRect(const IRect& rect);
	void setPosition(const IPoint& point);
	const IPoint& getPosition() const { return _position; }
	const IPoint& getSize() const { return _size; }
	const IRect& getHitRect() const { return _hitRect; }

	void setColor(const Color& color) { _color = color; }
	Color getColor() const { return _color; }
	void setVisible(bool visible) { _visible = visible; }
	bool isVisible() const { return _visible; }
	void setUpdate(bool update) { _update = update; }
	bool getUpdate() const { return _update; }

	void setStatic(bool value) { _static = value; }
	bool isStatic() const { return _static; }
	void setFreeze(bool value) { _freeze = value; }
	bool isFrozen() const { return _freeze; }
	bool isPressed() const { return _pressed; }
	bool isHovered() const { return _hovered; }
	void setHitInset(int inset) { _hitInset = inset; }
	void setInputMask(Render::Texture* mask) { _inputMask = mask; }
	Render::Texture* getInputMask() const { return _inputMask; }

	void AddChild(Widget* child);
	// Takes a child out of the list without deleting it; false when absent.
	bool RemoveChild(Widget* child);
	const std::vector<Widget*>& getChildren() const { return _children; }
	Widget* getParent() const { return _parent; }

	// Sets the text from the text tables; a leading "#" of the key is
	// dropped. A missing key logs and leaves an empty text.
	void SetTextById(const std::string& key);
	TText& getText() { return _text; }

	ParticleEffect* AddEffect(const std::string& name);
	EffectsContainer& getEffects() { return *_effects; }

	// Where, on the layer, the origin of the widget's frame lies.
	IPoint GetFrameOrigin() const;

	const std::string& getName() const { return _name; }
	const std::string& getParentName() const { return _parentName; }
	void setParentName(const std::string& name) { _parentName = name; }
	const std::string& getLayerName() const { return _layerName; }
	void setLayerName(const std::string& name) { _layerName = name; }

protected:
	// For CoversScreen: whether Draw, in full colour, begins with such a
	// picture. None does unless it says so.
	virtual bool DrawCoversScreen() const { return false; }
	void SetCursorFeedback(bool value) { _cursorFeedback = value; }
	// Moves the widget with the mouse while pressed, at most half its size
	// beyond the screen edges.
	void Drag(const IPoint& point);
	// The cursor's active look for a widget under the mouse: shown when
	// hovering gives feedback and the widget is not static, or, without
	// feedback, while it is pressed.
	void ShowHoverCursor();

	std::vector<Widget*> _children;
	Widget* _parent = nullptr;
	bool _freeze = false;
	bool _visible = true;
	bool _cursorFeedback = true;
	bool _pressed = false;
	bool _hovered = false;
	bool _static = false;
	bool _update = false;
	IPoint _pressPoint;
	IPoint _positionAtPress;
	TText _text;
	Color _color;
	Render::Texture* _inputMask = nullptr;
	int _hitInset = 0;
	std::unique_ptr<EffectsContainer> _effects;
	std::string _name;
	std::string _parentName;
	std::string _layerName;
	IPoint _size;
	IPoint _position;
	IRect _hitRect;

private:
	void ReadXml(TiXmlElement* element);
};

} // namespace GUI
