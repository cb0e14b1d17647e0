// The tutorial window: a layer pushed over the screen whose tutorial widget
// shows one text.
#pragma once

#include <initializer_list>
#include <string>

class Layer;

namespace GUI {
class Widget;
}

// The screen a tutorial window stands over: the first widget of these
// names on the screen's layers from the top down. A layer that holds none
// of them (a tutorial's own layer, the ranch's fading picture over the shop)
// is looked through; with `belowTop` the top layer (the tutorial's own) is
// left out. Null when no layer holds one; `layer`, when given, receives the
// layer that holds it.
GUI::Widget* ScreenWidgetUnder(std::initializer_list<const char*> names, Layer** layer = nullptr, bool belowTop = false);

// Shows the tutorial layer `layerName` with the text `textId`: the screen
// under it hears "OnShowWindow" (its widget "Shop", else "ISpyField", else
// "TrophyRoom", ScreenWidgetUnder), the layer is pushed and its widget
// "TrainWindow" gets "SetTextId" (unless the id is empty) and "Init".
// Answers that widget; null (logged) when the layer is not loaded, null when
// it has no such widget.
GUI::Widget* ShowTrainWindowLayer(const std::string& layerName, const std::string& textId);

// The name of the first of "Shop", "ISpyField", "TrophyRoom" and "Match3"
// below the top layer, the tutorial window's (ScreenWidgetUnder); empty when
// none is there.
std::string FindWidgetUnderTrainWindow();

// Reads "Tutorial_GUI.xml" again: each of its layers that is loaded loses
// its widgets "TrainWindow" and "DialogWindow" and reads its element again;
// the others are built and added.
void LoadTutorialLayers();
