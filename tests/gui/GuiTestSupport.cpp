/*
 * Logs what GUI code asks of the engine during a test and builds the textures that such a test
 * draws or hit-tests. Texture and script requests go into one ordered list, which tests search by
 * prefix; with realScripts on, the script requests also reach the base services. Script handlers
 * and probe widgets write to such a list too, so their order against other calls can be checked.
 * Textures with real pixels are uploaded, which needs the shared render window opened first.
 */
#include "GuiTestSupport.h"
#include "gui/LayeredAnimation.h"
#include "gui/WidgetFactory.h"
#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <unistd.h>

#include <cstring>

#include <iomanip>
#include <sstream>

namespace guitest {

// Fallback log for probes built without their own recorder, as CreateProbe does. While it is null,
// those probes record nothing.
RecordingServices* ProbeWidget::sink = nullptr;

namespace {

// Holds the services by reference, so they must outlive the handler.
class NamedHandler : public MessageFunc
{
public:
	NamedHandler(RecordingServices& rec, const std::string& fn) : _rec(rec), _fn(fn) {}
	void operator()(const Message& m) override { _rec.Log(_fn + ":" + m.getPublisher() + ":" + m.getData()); }

private:
	RecordingServices& _rec;
	std::string _fn;
};

GUI::Widget* CreateProbe(TiXmlElement* el)
{
	return new ProbeWidget(GUI::WidgetNameOf(el), el);
}

} // namespace

MessageFunc* RecordingServices::MakeScriptHandler(const std::string& fn)
{
	Log("handler " + fn);
	if (realScripts) return GUI::Services::MakeScriptHandler(fn);
	return new NamedHandler(*this, fn);
}

void RecordingServices::PublishLayerSet(LayerSet& set)
{
	Log("publish " + set.name);
	if (realScripts) GUI::Services::PublishLayerSet(set);
}

// The classic locale keeps the decimal point the same everywhere. Four significant digits remain:
// 0.33333 gives 0.3333, and 12346 gives 1.235e+04.
std::string RecordingServices::Num(float v)
{
	std::ostringstream out;
	out.imbue(std::locale::classic());
	out << std::setprecision(4) << v;
	return out.str();
}

std::vector<std::string> RecordingServices::With(const std::string& prefix) const
{
	std::vector<std::string> out;
	for (const std::string& c : calls) {
		// Matches plain text, not whole words: "push" also finds "pushColor" and "pushAlpha"
		// entries.
		if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
	}
	return out;
}

void RegisterProbeType()
{
	GUI::RegisterWidgetType("Probe", &CreateProbe);
}

Render::Texture* RecordingServices::GetTexture(const std::string& name)
{
	Log("texture " + name);
	auto it = textures.find(name);
	if (it != textures.end()) {
		return it->second.get();
	}
	if (unknownTexturesMissing) {
		return nullptr;
	}
	// One object shared by all unknown names and by later tests, so changes to it persist.
	static Render::Texture unknown;
	return &unknown;
}

Render::Texture* RecordingServices::AddTexture(const std::string& name, int width, int height,
	std::function<bool(int, int)> clear)
{
	std::unique_ptr<Render::Texture>& t = textures[name];
	// Adding a name again destroys its earlier texture, and pointers handed out for it become
	// invalid.
	t.reset(new Render::Texture());
	t->name = name;
	t->imageWidth = t->textureWidth = width;
	t->imageHeight = t->textureHeight = height;
	if (clear) {
		SetClearPixels(*t, clear);
	}
	return t.get();
}

void SetClearPixels(Render::Texture& texture, const std::function<bool(int, int)>& clear)
{
	// Rows are rounded up to whole bytes, lowest bit first, and a set bit means opaque. With width
	// 10 a row takes 2 bytes, and x = 9 is bit 1 of the second.
	const int rowLength = (texture.imageWidth + 7) / 8;
	texture.hitMaskEnabled = 1;
	texture.hitMask.assign(static_cast<size_t>(rowLength * texture.imageHeight), 0);
	for (int y = 0; y < texture.imageHeight; ++y) {
		for (int x = 0; x < texture.imageWidth; ++x) {
			if (!clear(x, y)) {
				texture.hitMask[static_cast<size_t>(y * rowLength + x / 8)] |= static_cast<uint8_t>(1u << (x % 8));
			}
		}
	}
}

bool EnsureRenderWindow()
{
	static Platform::GlWindow* window = nullptr;
	static bool ok = false;
	// The window pointer stays set even after a failure, so opening is tried once and later calls
	// repeat the first answer.
	if (window == nullptr) {
		appLog.Open("/tmp/hm_gui_render_" + std::to_string(getpid()) + ".htm", true);
		window = new Platform::GlWindow();
		ok = window->Open("gui test", 800, 600, true);
		if (ok) {
			renderDevice.SetLogicalSize(800, 600);
			renderDevice.Create(800, 600, window);
			ok = renderDevice.IsCreated();
		}
	}
	return ok;
}

std::unique_ptr<Render::Texture> MakeGlTexture(int width, int height, const std::function<Color(int, int)>& colour)
{
	// Pixels go into the shared buffer as blue, green, red, alpha, so nothing else may fill it
	// before the upload.
	uint8_t* p = SharedImageBuffer();
	for (int y = 0; y < height; ++y) {
		for (int x = 0; x < width; ++x) {
			const Color c = colour(x, y);
			uint8_t* px = p + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
			px[0] = c.blue;
			px[1] = c.green;
			px[2] = c.red;
			px[3] = c.alpha;
		}
	}
	ImageBuffer facts;
	facts.width = width;
	facts.height = height;
	facts.bytesPerPixel = 4;
	facts.hasAlpha = true;
	std::unique_ptr<Render::Texture> t(new Render::Texture());
	t->name = "gui test texture";
	t->filter = 0;
	t->SetImage(facts);
	t->Upload(true);
	// Calls colour a second time for each pixel, so it must give the same answer both times.
	SetClearPixels(*t, [&colour](int x, int y) { return colour(x, y).alpha == 0; });
	return t;
}

} // namespace guitest
