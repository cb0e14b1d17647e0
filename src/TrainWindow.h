// The tutorial window: a layer pushed over the screen whose tutorial widget
// shows one text.
#pragma once

#include <string>

namespace GUI {
class Widget;
}

// Shows the tutorial layer `layerName` with the text `textId`: the layer on
// top tells the rest ("OnShowWindow"), the layer is pushed and its widget
// "TrainWindow" gets "SetTextId" and "Init". Answers that widget; null
// (logged) when the layer is not loaded, null when it has no such widget.
GUI::Widget* ShowTrainWindowLayer(const std::string& layerName, const std::string& textId);

// The name of the widget under the tutorial window; empty when there is
// none.
std::string FindWidgetUnderTrainWindow();
