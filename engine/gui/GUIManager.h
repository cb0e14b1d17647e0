#pragma once

#include <map>
#include <string>
#include <vector>

class Layer;

namespace Core {

// Every loaded layer by name, for the program's lifetime. Alternative layers
// are kept apart and never handed out.
class GUIManager
{
public:
	GUIManager() = default;
	~GUIManager();
	GUIManager(const GUIManager&) = delete;
	GUIManager& operator=(const GUIManager&) = delete;

	// Reads a layer file: its "include" scripts run first, then each "Layer"
	// element becomes a layer. A name already loaded keeps its first layer
	// and the second is reported.
	void LoadLayers(const std::string& path);
	// The same without the log line; a layer of a name already loaded
	// replaces the earlier one.
	void ReloadLayers(const std::string& path);

	// The normal layer of that name; null with an error line when none.
	Layer* getLayer(const std::string& name) const;
	bool HasLayer(const std::string& name) const;
	// Enters a layer built by code (takes ownership); a name already present
	// keeps its first layer.
	void AddLayer(Layer* layer);

	// Deletes every loaded layer. The screen forgets them first; while the
	// screen is working through its update or delivery they are deleted
	// once it has finished.
	void DeleteAllLayers();

	// Deletes layers whose deletion had to wait (called by the screen).
	void PurgeRetired();

private:
	void Read(const std::string& path, bool reload);

	std::map<std::string, Layer*> _layers;
	std::map<std::string, Layer*> _alternative;
	// Layers replaced on reload: the screen or a script may still point to
	// them, so they live until all layers are deleted.
	std::vector<Layer*> _replaced;
	// Layers whose deletion waits for the screen to finish its work.
	std::vector<Layer*> _doomed;
};

// The program-wide layer manager (the script global "GUI").
GUIManager& guiManager();

} // namespace Core
