/*
 * Plays a video stream inside a widget's rectangle. The constructor takes the path, rectangle and
 * frame-drop flag from the layer element and opens the stream; Update then advances it and Draw
 * shows its current texture. A null _stream is the mark of an empty widget, so code that uses the
 * stream tests it first.
 */
#include "gui/VideoWidget.h"

#include "core/Xml.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "mm/VideoStream.h"
#include "mm/YuvTexture.h"

#include <tinyxml.h>

namespace GUI {

VideoWidget::VideoWidget(const std::string& name, TiXmlElement* element)
	: Widget(name)
{
	// The base constructor used here reads no XML, so these calls set the flags and the element's
	// own "freeze" and "static" have no effect.
	setFreeze(true);
	setStatic(true);
	setUpdate(true);
	if (element == nullptr) {
		return;
	}
	if (TiXmlElement* file = element->FirstChildElement("file")) {
		_path = GetXmlAttributeString(file, "path");
	}
	if (TiXmlElement* rect = element->FirstChildElement("rectangle")) {
		SetRect(IRect(rect));
	}
	if (const char* drop = element->Attribute("frameDrop")) {
		_frameDrop = std::string(drop) == "true";
	}

	_stream.reset(new MM::VideoStream(_path, false, _frameDrop));
	if (!_stream->IsOpen() || _stream->GetTexture() == nullptr) {
		services().LogError("VideoWidget \"" + _name + "\": the video \"" + _path +
			"\" cannot be played; the widget stays empty");
		// Without a stream, Update and Draw do nothing and the texture coordinates keep their
		// defaults.
		_stream.reset();
		return;
	}
	// The picture lies in the lower-left part of a larger texture, its top
	// row first: v runs from the picture's height down to 0.
	const Render::YuvTexture* texture = _stream->GetTexture();
	_u1 = texture->uStart;
	_u2 = texture->uEnd;
	_v1 = texture->vEnd;
	_v2 = texture->vStart;
}

VideoWidget::~VideoWidget()
{
	if (_stream) {
		_stream->Close();
		_stream.reset();
	}
}

void VideoWidget::Update(float dt)
{
	if (_stream) {
		_stream->Update(dt);
	}
}

void VideoWidget::Draw()
{
	if (!_stream || _stream->GetTexture() == nullptr) {
		return;
	}
	services().DrawTextureRect(_stream->GetTexture(), static_cast<float>(_position.x),
		static_cast<float>(_position.y), static_cast<float>(_size.x), static_cast<float>(_size.y), _u1, _u2, _v1,
		_v2);
}

Widget* CreateVideoWidget(TiXmlElement* element)
{
	return new VideoWidget(WidgetNameOf(element), element);
}

} // namespace GUI
