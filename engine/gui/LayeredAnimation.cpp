/*
 * Plays a scripted cut-scene inside a widget. The first "Upload" message reads the layers, runs
 * the Lua script and registers a player with the controller manager. From then on the player's
 * Update advances the objects and calls the script, while the widget's Draw shows the layers, the
 * frame picture over them and the caption on top. The widget holds the layer set and the player
 * only points to it, so whichever of the two goes first clears the other's pointer. The caption
 * state is one object shared by the whole program.
 */
#include "gui/LayeredAnimation.h"

#include "core/Xml.h"
#include "gui/ControllerManager.h"
#include "gui/GuiServices.h"
#include "gui/LayerObject.h"
#include "gui/WidgetFactory.h"
#include "render/Text.h"

#include <tinyxml.h>

namespace {

const char* const kLayerFile = "mults.xml";
const char* const kScriptFile = "mult.lua";
const char* const kFramePicture = "#MultBackground";
// Where on the logical screen the layers are drawn.
const IRect kViewport(150, 28, 500, 340);

} // namespace

// ---- layers and sets --------------------------------------------------------------

AnimLayer::AnimLayer() = default;

// The layer owns its objects and the set owns its layers, so pointers from getObject and getLayer
// last only as long as the set.
AnimLayer::~AnimLayer()
{
	for (LayerObject* object : objects) {
		delete object;
	}
}

// Names are not checked for duplicates; the first match in file order wins, and null means there
// is none.
LayerObject* AnimLayer::getObject(const std::string& objectName) const
{
	for (LayerObject* object : objects) {
		if (object->name == objectName) {
			return object;
		}
	}
	return nullptr;
}

LayerSet::LayerSet() = default;

LayerSet::~LayerSet()
{
	for (AnimLayer* layer : layers) {
		delete layer;
	}
}

AnimLayer* LayerSet::getLayer(const std::string& layerName) const
{
	for (AnimLayer* layer : layers) {
		if (layer->name == layerName) {
			return layer;
		}
	}
	return nullptr;
}

// ---- caption ----------------------------------------------------------------------

CutSceneCaption& cutSceneCaption()
{
	static CutSceneCaption caption;
	return caption;
}

void SetIdTextScene(int scene, int x, int y)
{
	CutSceneCaption& c = cutSceneCaption();
	c.scene = scene;
	c.x = x;
	c.y = y;
}

void SetAlpha(int alpha)
{
	cutSceneCaption().alpha = alpha;
}

void SetSpeed(int speed)
{
	cutSceneCaption().speed = speed;
}

// Scenes 8 and 9 swap their numbers, 30 maps to "Scene_3a", and the rest of 1 to 10 map straight,
// 5 giving "Scene_5". Any other scene, such as 0 or 11, gives an empty id, on which Draw shows no
// caption.
std::string SceneCaptionTextId(int scene)
{
	switch (scene) {
	case 8:
		return "Scene_9";
	case 9:
		return "Scene_8";
	case 30:
		return "Scene_3a";
	default:
		break;
	}
	if (scene >= 1 && scene <= 10) {
		return "Scene_" + std::to_string(scene);
	}
	return std::string();
}

// ---- the widget -------------------------------------------------------------------

LayeredAnimation::LayeredAnimation(const std::string& name, TiXmlElement* /*element*/)
	: GUI::Widget(name)
{
	// The position is fixed here; the XML element is not consulted for it.
	SetRect(IRect(70, 520, _size.x, _size.y));
}

LayeredAnimation::~LayeredAnimation()
{
	// The player stays in the controller manager until it sees that its
	// widget has gone.
	if (_player != nullptr) {
		// Both pointers are cleared because the set goes with the widget: a null _set makes the
		// player's Update return early, and a null _owner keeps its destructor from reaching back
		// here.
		_player->_owner = nullptr;
		_player->_set = nullptr;
		_player = nullptr;
	}
}

void LayeredAnimation::NotLoaded(const std::string& what)
{
	// Draw may come here every frame, so only the first case is logged for each widget.
	if (_toldNotLoaded) {
		return;
	}
	_toldNotLoaded = true;
	GUI::services().LogError("LayeredAnimation \"" + _name + "\": " + what +
		" before \"Upload\" does nothing; nothing is loaded yet");
}

void LayeredAnimation::AcceptMessage(const Message& message)
{
	if (message.is("Upload")) {
		// Loading happens once; a repeated "Upload" neither reads the files again nor adds a
		// second player.
		if (!_loaded) {
			Load();
		}
		return;
	}
	const bool play = message.is("Play");
	const bool stop = message.is("Stop");
	const bool reset = message.is("Reset");
	if (!play && !stop && !reset) {
		// "Release" and anything else change nothing.
		return;
	}
	if (_player == nullptr) {
		NotLoaded("\"" + message.getPublisher() + "\"");
		return;
	}
	if (play) {
		_player->stopped = false;
	} else if (stop) {
		// Stopping halts the objects and the script's "AnimationDo", but drawing goes on with the
		// last state.
		_player->stopped = true;
	} else {
		CallScript("AnimationReset");
	}
}

Message LayeredAnimation::QueryState(const Message& query)
{
	Message answer;
	if (query.is("GetCurrentScene")) {
		answer.getVariables().setInt("SceneNumber", cutSceneCaption().scene);
	}
	return answer;
}

void LayeredAnimation::CallScript(const std::string& function)
{
	std::string error;
	if (!GUI::services().CallScriptFunction(function, std::vector<float>(), error)) {
		GUI::services().LogErrorTitled("LUA Error calling [" + _name + "]", error);
	}
}

void LayeredAnimation::ReadLayerSet()
{
	GUI::Services& s = GUI::services();
	Xml::TiXmlDocument doc;
	if (!s.LoadXml(doc, kLayerFile)) {
		s.LogError("LayeredAnimation \"" + _name + "\": \"" + std::string(kLayerFile) +
			"\" cannot be read; the cut-scene has no layers");
		return;
	}
	TiXmlElement* root = doc.RootElement();
	TiXmlElement* setElement = root != nullptr ? root->FirstChildElement("LayerSet") : nullptr;
	if (setElement == nullptr) {
		s.LogError("LayeredAnimation \"" + _name + "\": \"" + std::string(kLayerFile) +
			"\" has no \"LayerSet\"; the cut-scene has no layers");
		return;
	}
	// Only the first "LayerSet" is used. Layers and objects keep their file order, which is also
	// the drawing order, so later ones lie on top.
	_set.name = GetXmlAttributeString(setElement, "name");
	for (TiXmlElement* layerElement = setElement->FirstChildElement("Layer"); layerElement != nullptr;
	     layerElement = layerElement->NextSiblingElement("Layer")) {
		AnimLayer* layer = new AnimLayer();
		layer->name = GetXmlAttributeString(layerElement, "name");
		_set.layers.push_back(layer);
		for (TiXmlElement* child = layerElement->FirstChildElement(); child != nullptr;
		     child = child->NextSiblingElement()) {
			// Children for which no object is made are skipped, so the list holds no nulls and the
			// loops over it need no check.
			if (LayerObject* object = s.CreateLayerObject(child)) {
				layer->objects.push_back(object);
			}
		}
	}
	// Reached only when the set was read; after either error above nothing is published and the
	// set stays empty.
	s.PublishLayerSet(_set);
}

void LayeredAnimation::Load()
{
	GUI::Services& s = GUI::services();
	// Set before reading, so a file that fails is not tried again on the next "Upload". Loading
	// carries on with an empty set, and the script and the player still start.
	_loaded = true;
	ReadLayerSet();
	s.RunLuaFile(kScriptFile);
	// The script file has to run first, because the player's constructor already calls its
	// "AnimationReset". That function therefore runs once before "AnimationInit" and once more
	// after it.
	_player = new LayeredAnimationPlayer(&_set, this);
	Core::controllerManager().addController(_player);
	_frame = s.GetTexture(kFramePicture);
	if (_frame == nullptr) {
		s.LogError("LayeredAnimation \"" + _name + "\": there is no frame picture \"" + std::string(kFramePicture) +
			"\"; the layers are drawn without it");
	}
	CallScript("AnimationInit");
	CallScript("AnimationReset");
}

void LayeredAnimation::Draw()
{
	if (!_loaded) {
		NotLoaded("drawing");
		return;
	}
	GUI::Services& s = GUI::services();
	s.Begin2DInRect(kViewport);
	for (AnimLayer* layer : _set.layers) {
		if (!layer->visible) {
			// Layers load when first drawn visible and are released at the first draw after being
			// hidden. The flag limits both to the change itself, so they are not repeated every
			// frame.
			if (layer->uploaded) {
				for (LayerObject* object : layer->objects) {
					object->Release();
				}
				layer->uploaded = false;
			}
			continue;
		}
		if (!layer->uploaded) {
			for (LayerObject* object : layer->objects) {
				object->Upload();
			}
			layer->uploaded = true;
		}
		for (LayerObject* object : layer->objects) {
			// Each object gets a fresh layer transform, so nothing builds up from one to the next.
			// With the layer at x 100 and scale 2, an object at x 10 appears at 120.
			s.PushMatrix();
			s.Translate(layer->x, layer->y, 0.0f);
			s.Scale(layer->scale, layer->scale, 1.0f);
			if (object->visible) {
				object->Draw();
			}
			s.PopMatrix();
		}
	}
	s.End2DInRect();

	if (_frame != nullptr) {
		s.DrawTexture(_frame, IPoint(0, 0));
	}
	const CutSceneCaption& caption = cutSceneCaption();
	const std::string textId = SceneCaptionTextId(caption.scene);
	if (textId.empty()) {
		return;
	}
	// The text is looked up only when the id changes. A missing text becomes an empty caption and
	// its id is kept, so it is not searched for every frame.
	if (textId != _captionId) {
		_captionId = textId;
		const TText* text = s.GetText(textId);
		_caption.Assign(text != nullptr ? *text : TText());
	}
	s.PushAlpha(caption.alpha / 255.0f);
	_caption.Draw(static_cast<float>(caption.x), static_cast<float>(caption.y));
	s.PopAlpha();
}

// ---- the player -------------------------------------------------------------------

LayeredAnimationPlayer::LayeredAnimationPlayer(LayerSet* set, LayeredAnimation* owner)
	: IController("LayeredAnimationPlayer"), _set(set), _owner(owner)
{
	CallScript("AnimationReset");
}

LayeredAnimationPlayer::~LayeredAnimationPlayer()
{
	// If the player is deleted first, the widget must forget it, or later messages would use a
	// dead pointer. The comparison leaves alone a widget that points to another player.
	if (_owner != nullptr && _owner->_player == this) {
		_owner->_player = nullptr;
	}
}

void LayeredAnimationPlayer::CallScript(const std::string& function, const std::vector<float>& args)
{
	std::string error;
	if (!GUI::services().CallScriptFunction(function, args, error)) {
		GUI::services().LogErrorTitled("LUA Error calling [" + scriptName + "]", error);
	}
}

void LayeredAnimationPlayer::Update(float dt)
{
	if (stopped || _set == nullptr) {
		return;
	}
	// Objects of hidden layers go on too.
	for (AnimLayer* layer : _set->layers) {
		for (LayerObject* object : layer->objects) {
			object->Update(dt);
		}
	}
	// The script runs after the objects have advanced, so its moves and commands apply on top of
	// this step and show at the next draw.
	CallScript("AnimationDo", std::vector<float>{dt});
}

// Nothing is loaded at creation; the widget waits for its "Upload" message.
GUI::Widget* CreateLayeredAnimation(TiXmlElement* element)
{
	return new LayeredAnimation(GUI::WidgetNameOf(element), element);
}
