// The tutorial window: a layer pushed over the screen whose tutorial widget
// shows one text.
#pragma once

#include <string>

namespace GUI {
class Widget;
}

// Shows the tutorial layer `layerName` with the text `textId`: the screen
// under it hears "OnShowWindow" (the top layer's widget "Shop", else
// "ISpyField", else "TrophyRoom"), the layer is pushed and its widget
// "TrainWindow" gets "SetTextId" (unless the id is empty) and "Init".
// Answers that widget; null (logged) when the layer is not loaded, null when
// it has no such widget.
GUI::Widget* ShowTrainWindowLayer(const std::string& layerName, const std::string& textId);

// The first of "Shop", "ISpyField", "TrophyRoom" and "Match3" that the
// layer just below the top holds; empty when it holds none of them.
std::string FindWidgetUnderTrainWindow();

// Reads "Tutorial_GUI.xml" again: each of its layers that is loaded loses
// its widgets "TrainWindow" and "DialogWindow" and reads its element again;
// the others are built and added.
void LoadTutorialLayers();
