/*
 * Fills the layer maps from XML files and owns the layers until they are deleted. A file goes
 * through Read in two passes: first its include scripts, then its layers, sorted by IsAlternative
 * into two maps. Pointers handed out earlier must stay valid, so a layer pushed out by a reload,
 * or refused by AddLayer, moves to _replaced instead of being deleted. DeleteAllLayers moves
 * everything to _doomed, and PurgeRetired frees that list under the screen lock, at once or when
 * the screen is no longer busy.
 */
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/XmlRead.h"
#include "core/IResourceManager.h"
#include "core/LoaderGate.h"

#include "core/Xml.h"

namespace Core {

GUIManager::~GUIManager()
{
	for (auto& kv : _layers) {
		delete kv.second;
	}
	for (auto& kv : _alternative) {
		delete kv.second;
	}
	for (Layer* l : _replaced) {
		delete l;
	}
	for (Layer* l : _doomed) {
		delete l;
	}
}

void GUIManager::LoadLayers(const std::string& path)
{
	GUI::services().LogLine("Loading " + path);
	Read(path, false);
}

void GUIManager::ReloadLayers(const std::string& path)
{
	Read(path, true);
}

void GUIManager::Read(const std::string& path, bool reload)
{
	Xml::TiXmlDocument doc;
	if (!GUI::services().LoadXml(doc, path)) {
		GUI::services().LogError("Layer file \"" + path + "\" could not be read; no layers loaded from it");
		return;
	}
	TiXmlElement* root = doc.FirstChildElement();
	if (root == nullptr) {
		GUI::services().LogError("Layer file \"" + path + "\" has no root element; no layers loaded from it");
		return;
	}

	// All includes run before any layer is built, wherever they stand. Until
	// then nothing of the file is built: a frame waiting on a loader may run
	// between the steps of those scripts.
	{
		// The braces end this object's life before the first layer is built, so it covers the
		// include scripts alone.
		Core::ScriptsAtAStep atAStep;
		for (TiXmlElement* inc = root->FirstChildElement("include"); inc != nullptr;
		     inc = inc->NextSiblingElement("include")) {
			GUI::services().RunLuaFile(GUI::XmlText(inc));
		}
	}

	for (TiXmlElement* el = root->FirstChildElement("Layer"); el != nullptr;
	     el = el->NextSiblingElement("Layer")) {
		// Name and kind are known only once the layer is built, so a duplicate is fully
		// constructed, its widgets included, before it is turned away.
		Layer* layer = new Layer(el, path);
		// Names are compared within one map only: a normal and an alternative layer may both be
		// called "Main" without an error.
		auto& map = layer->IsAlternative() ? _alternative : _layers;
		auto it = map.find(layer->GetName());
		if (it == map.end()) {
			map[layer->GetName()] = layer;
		} else if (reload) {
			// The screen or a script may still point to the old one.
			_replaced.push_back(it->second);
			it->second = layer;
		} else {
			GUI::services().ShowError("Error!", (layer->IsAlternative()
				? "Альтернативный слой " : "Слой ") + layer->GetName() + " уже загружен!");
			delete layer;
		}
		GUI::services().AdvanceLoadScreen();
	}
}

Layer* GUIManager::getLayer(const std::string& name) const
{
	// Alternative layers are not searched, so asking for one by name logs the error and gives
	// null. HasLayer looks in the same map silently and suits a mere test.
	auto it = _layers.find(name);
	if (it == _layers.end()) {
		GUI::services().LogError("Слой " + name + " не найден!");
		return nullptr;
	}
	return it->second;
}

bool GUIManager::HasLayer(const std::string& name) const
{
	return _layers.count(name) != 0;
}

void GUIManager::AddLayer(Layer* layer)
{
	if (layer == nullptr) {
		return;
	}
	if (!_layers.emplace(layer->GetName(), layer).second) {
		// The caller may still use it; it lives on unlisted.
		_replaced.push_back(layer);
	}
}

void GUIManager::DeleteAllLayers()
{
	ScreenGuard guard(ScreenLock());
	// The screen has to drop its pointers before the layers move to _doomed, because the purge
	// below may free them within this call.
	screen().ForgetAllLayers();
	for (auto& kv : _layers) {
		_doomed.push_back(kv.second);
	}
	for (auto& kv : _alternative) {
		_doomed.push_back(kv.second);
	}
	_doomed.insert(_doomed.end(), _replaced.begin(), _replaced.end());
	_replaced.clear();
	_layers.clear();
	_alternative.clear();
	if (!screen().IsBusy()) {
		PurgeRetired();
	}
}

void GUIManager::PurgeRetired()
{
	ScreenGuard guard(ScreenLock());
	std::vector<Layer*> doomed;
	// Emptying the member first keeps the loop on a private list: a layer destructor that reaches
	// DeleteAllLayers or PurgeRetired cannot alter it or delete a layer twice.
	doomed.swap(_doomed);
	for (Layer* l : doomed) {
		delete l;
	}
}

GUIManager& guiManager()
{
	static GUIManager instance;
	return instance;
}

} // namespace Core
