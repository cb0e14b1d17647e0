// Layered cut-scenes: a set of layers of pictures, effects, frame animations
// and symbols read from "mults.xml", moved every frame by the script
// "mult.lua", drawn into a fixed window of the screen under a frame picture
// ("#MultBackground") with a caption chosen by scene number.
//
// The widget (layer type "LayeredAnimation") loads the set on its first
// "Upload" and then takes "Play", "Stop", "Reset" and "Release"; it answers
// "GetCurrentScene" with the integer "SceneNumber". Its player, a controller,
// advances the objects and calls the script's "AnimationDo" with the time
// step while it plays. The script defines "AnimationInit", "AnimationReset"
// and "AnimationDo", and reaches the set through a global table named after
// the set: set-name.layer-name.object-name, set-name.layer-name.layer.
#pragma once

#include "gui/IController.h"
#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

class LayerObject;
class LayeredAnimationPlayer;

class AnimLayer
{
public:
	AnimLayer();
	~AnimLayer();
	AnimLayer(const AnimLayer&) = delete;
	AnimLayer& operator=(const AnimLayer&) = delete;

	// The first object of that name, or null.
	LayerObject* getObject(const std::string& objectName) const;

	bool visible = true;
	bool uploaded = false;
	std::string name;
	// Owned, in file order.
	std::vector<LayerObject*> objects;
	float x = 0.0f;
	float y = 0.0f;
	float scale = 1.0f;
};

class LayerSet
{
public:
	LayerSet();
	~LayerSet();
	LayerSet(const LayerSet&) = delete;
	LayerSet& operator=(const LayerSet&) = delete;

	// The first layer of that name, or null.
	AnimLayer* getLayer(const std::string& layerName) const;

	std::string name;
	// Owned, in file order.
	std::vector<AnimLayer*> layers;
};

// The caption of the cut-scene, set by the script: the scene number picks
// the text, shown at (x, y) with the alpha.
struct CutSceneCaption
{
	int scene = 0;
	int x = 0;
	int y = 0;
	int alpha = 255;
	// Kept for the scripts; nothing reads it.
	int speed = 4;
};
CutSceneCaption& cutSceneCaption();

// The script functions of the caption.
void SetIdTextScene(int scene, int x, int y);
void SetAlpha(int alpha);
void SetSpeed(int speed);

// The text id of a scene's caption; empty when the scene has none. Scenes
// 8 and 9 show each other's texts.
std::string SceneCaptionTextId(int scene);

class LayeredAnimation : public GUI::Widget
{
public:
	LayeredAnimation(const std::string& name, TiXmlElement* element);
	~LayeredAnimation() override;

	void Draw() override;
	void AcceptMessage(const Message& message) override;
	Message QueryState(const Message& query) override;

	bool IsLoaded() const { return _loaded; }
	LayerSet& GetLayerSet() { return _set; }
	LayeredAnimationPlayer* GetPlayer() const { return _player; }

private:
	friend class LayeredAnimationPlayer;

	void Load();
	void ReadLayerSet();
	// Calls a script function of the cut-scene; a failure is logged under
	// the widget's name.
	void CallScript(const std::string& function);
	// Before the first "Upload" there is nothing to play or draw: said once.
	void NotLoaded(const std::string& what);

	LayeredAnimationPlayer* _player = nullptr;
	bool _loaded = false;
	bool _toldNotLoaded = false;
	LayerSet _set;
	Render::Texture* _frame = nullptr;
	// The caption's text, taken from the text table when the scene's text
	// id changes.
	std::string _captionId;
	TText _caption;
};

// Advances the objects of a set and runs the script's "AnimationDo" while it
// is not stopped. It lives in the controller manager; when its widget goes,
// it reports itself finished and is removed.
class LayeredAnimationPlayer : public IController
{
public:
	LayeredAnimationPlayer(LayerSet* set, LayeredAnimation* owner);
	~LayeredAnimationPlayer() override;

	void Update(float dt) override;
	bool IsFinished() override { return _owner == nullptr; }

	// Calls a script function with the player's error title.
	void CallScript(const std::string& function, const std::vector<float>& args = std::vector<float>());

	bool stopped = true;
	std::string scriptName;

private:
	friend class LayeredAnimation;
	LayerSet* _set;
	LayeredAnimation* _owner;
};

GUI::Widget* CreateLayeredAnimation(TiXmlElement* element);
