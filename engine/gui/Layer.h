#pragma once

#include "core/Types.h"
#include "core/Message.h"

#include <map>
#include <string>
#include <vector>

class TiXmlElement;
class MessageFunc;

namespace Render {
class Texture;
}

namespace GUI {
class Widget;
}

// A screen of the game: a named set of widgets read from a layer file, an
// optional background, the resource groups it needs while shown and a
// message handler. The layer owns its widgets, nested ones included.
class Layer
{
public:
	// An empty layer built by code.
	explicit Layer(const std::string& name);
	// A layer read from its element; sourceFile names the layer file in logs.
	explicit Layer(TiXmlElement* element, const std::string& sourceFile = std::string());
	virtual ~Layer();

	Layer(const Layer&) = delete;
	Layer& operator=(const Layer&) = delete;

	void ReadXml(TiXmlElement* element);

	void AddWidget(GUI::Widget* widget);
	GUI::Widget* getWidget(const std::string& name) const;
	bool HasWidget(const std::string& name) const;
	void RemoveWidget(GUI::Widget* widget);
	void RemoveWidgetsNamed(const std::string& name);
	const std::vector<GUI::Widget*>& GetWidgets() const { return _widgets; }

	// The widget that last took a press and holds it (an old-style button).
	// Only recorded: input goes to the widgets as always. Removing the widget
	// forgets it.
	void SetCapturedWidget(GUI::Widget* widget) { _captured = widget; }
	GUI::Widget* GetCapturedWidget() const { return _captured; }

	void Init();
	void Deinit();
	void KeyPress(int key);
	void HandleMessage(const Message& message);
	void Update(float dt);
	void Draw(float scaleFactor = 1.0f, float extraAngle = 0.0f);

	bool MouseDown(const IPoint& point);
	void MouseUp(const IPoint& point);
	void MouseMove(const IPoint& point);
	void MouseDoubleClick(const IPoint& point);
	void MouseWheel(int steps);

	// A screen point in the layer's frame: the layer's rotation about its
	// centre is undone and its position taken off; its scale is not.
	IPoint ScreenToLayer(const IPoint& point) const;

	// Takes ownership of the handler (null removes it).
	void SetHandler(MessageFunc* handler);
	MessageFunc* GetHandler() const { return _handler; }

	const std::string& GetName() const { return _name; }
	bool IsAlternative() const { return _alternative; }
	const std::vector<std::string>& GetResourceGroups() const { return _groups; }
	Render::Texture* GetBackground() const { return _background; }

	// Driven by transitions.
	void SetPosition(float x, float y, float z = 0.0f) { _posX = x; _posY = y; _posZ = z; }
	float GetPositionX() const { return _posX; }
	float GetPositionY() const { return _posY; }
	void SetAngle(float degrees) { _angle = degrees; }
	float GetAngle() const { return _angle; }
	void SetScale(float scale) { _scale = scale; }
	float GetScale() const { return _scale; }
	// Whether the layer, drawn in place, hides the whole screen under it:
	// unmoved, unturned and at its own size, with a background picture of
	// opaque pixels over the whole screen or a top-level widget that covers
	// the screen.
	bool CoversScreen() const;
	float GetCentreX() const { return _centreX; }
	float GetCentreY() const { return _centreY; }

private:
	void ReadControls(TiXmlElement* controls, GUI::Widget* parent);
	std::vector<GUI::Widget*> TopLevelWidgets() const;
	void DeleteWidgetTree(GUI::Widget* widget);

	Render::Texture* _background = nullptr;
	std::map<std::string, GUI::Widget*> _byName;
	std::vector<GUI::Widget*> _widgets;
	std::vector<std::string> _groups;
	MessageFunc* _handler = nullptr;
	GUI::Widget* _captured = nullptr;
	std::string _name;
	std::string _sourceFile;
	bool _alternative = false;
	float _posX = 0.0f, _posY = 0.0f, _posZ = 0.0f;
	float _centreX = 0.0f, _centreY = 0.0f, _centreZ = 0.0f;
	float _angle = 0.0f;
	float _scale = 1.0f;
};
