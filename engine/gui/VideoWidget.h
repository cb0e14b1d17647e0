// A video played from a file into a rectangle (layer type "VideoWidget"):
// child "file" (path), child "rectangle" (x, y, width, height: position,
// size, hit rectangle and the picture's place) and the attribute "frameDrop"
// (late frames are dropped unless it says something other than "true"). It
// is frozen and static. A file that cannot be played leaves it empty.
#pragma once

#include "gui/Widget.h"

#include <memory>

class TiXmlElement;

namespace MM {
class VideoStream;
}

namespace GUI {

class VideoWidget : public Widget
{
public:
	VideoWidget(const std::string& name, TiXmlElement* element);
	~VideoWidget() override;

	void Update(float dt) override;
	void Draw() override;

	const std::string& GetPath() const { return _path; }
	bool DropsFrames() const { return _frameDrop; }
	// Null when the file could not be played.
	MM::VideoStream* GetStream() const { return _stream.get(); }

private:
	std::unique_ptr<MM::VideoStream> _stream;
	std::string _path;
	bool _frameDrop = true;
	// The picture's texture coordinates: left, right, lower and upper edge.
	float _u1 = 0.0f, _u2 = 1.0f, _v1 = 0.0f, _v2 = 1.0f;
};

Widget* CreateVideoWidget(TiXmlElement* element);

} // namespace GUI
