// Particle systems drawn offscreen through the real render device: blending,
// sheet frames, mask pictures and nested systems checked by the pixels they
// leave.
#include "EffectTestSupport.h"
#include "../render/ImageTestUtil.h"

#include "core/Log.h"
#include "gui/ParticleSystemVer2.h"
#include "gui/ParticleSystemVer3.h"
#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"
#include "render/VertexBuffer.h"

#include <gtest/gtest.h>

namespace {

struct Rgb {
	int r, g, b;
};

// Each test body runs inside a scene and 2D pass that SetUp opens and TearDown closes, so tests
// can draw and read pixels straight away. The render device is shared, which is why SetUp puts its
// state back to known values every time.
class ParticleRenderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Static because each test gets a new fixture object, while the device keeps using the
		// window it was created with. The window is therefore opened once and never deleted.
		static Platform::GlWindow* window = nullptr;
		if (!renderDevice.IsCreated()) {
			window = new Platform::GlWindow();
			ASSERT_TRUE(window->Open("particle test", 800, 600, true)) << window->LastError();
			renderDevice.SetLogicalSize(800, 600);
			renderDevice.Create(800, 600, window);
		}
		renderDevice.SetLogicalSize(800, 600);
		// A test that stops early can leave colours pushed. They are popped before white is set,
		// so that white is the last colour applied.
		while (GetColorStackDepth() > 0) {
			PopColor();
		}
		renderDevice.SetColorARGB(0xFFFFFFFF);
		renderDevice.SetAlphaBlending(true);
		renderDevice.SetAlphaTest(0);
		renderDevice.SetBlendMode(0);
		renderDevice.ResetViewport();
		renderDevice.BeginScene();
		renderDevice.Begin2D();
	}
	void TearDown() override
	{
		// Closed in the reverse order of SetUp. The alpha test, off during the test, is switched
		// on again for whatever uses the shared device next.
		renderDevice.End2D();
		renderDevice.EndScene();
		renderDevice.SetAlphaTest(1);
	}

	// An opaque rectangle in a colour, drawn untextured.
	void Fill(const IRect& r, const Color& c)
	{
		// With texturing off only the pushed colour reaches the pixels. It is switched on again
		// below because the particles drawn afterwards may need a texture.
		Render::TextureUploader::SetTexturing(false);
		PushColor(c);
		DrawIRect(r);
		PopColor();
		Render::TextureUploader::SetTexturing(true);
	}

	// Reads a single pixel back. If fewer than three bytes arrive the result is -1 in each
	// channel, a value no real pixel can have.
	Rgb At(int x, int y)
	{
		std::vector<uint8_t> p;
		renderDevice.GetDevice().ReadBackBuffer(x, y, 1, 1, p);
		return p.size() >= 3 ? Rgb{p[0], p[1], p[2]} : Rgb{-1, -1, -1};
	}
};

// One particle of size 20 (40 pixels across) at the emitter, in a constant
// colour.
std::string OneParticle(const std::string& settings, int r, int g, int b, int a)
{
	// Two keys with the same value keep the channel constant over the particle's life, so the
	// expected pixels don't depend on its age.
	auto channel = [](const char* name, int v) {
		const std::string value = std::to_string(v);
		return std::string("<Param name='") + name + "'><spline><key initial='" + value + "'/><key initial='" +
		       value + "'/></spline></Param>";
	};
	return "<ParticleSystem numOfParticles='1' lifeInitial='100' " + settings +
	       "><Param name='x'/><Param name='y'/><Param name='size' initial='20'/>" + channel("red", r) +
	       channel("green", g) + channel("blue", b) + channel("alpha", a) + "</ParticleSystem>";
}

} // namespace

TEST_F(ParticleRenderTest, AdditiveAndNormalBlendingOverABackground)
{
	effecttest::TextureRecorder textures; // no texture: plain quads
	// Alpha 128 is about half. Normal blending gives red 100 * (1 - 128/255) = 50 and blue 200 *
	// 128/255 = 100. Additive blending keeps red at 100 and adds the same blue. The empty settings
	// show that additive is the default.
	const struct {
		const char* settings;
		Rgb expected;
	} cases[] = {{"additive='false'", {50, 0, 100}}, {"", {100, 0, 100}}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.settings);
		// Repainted for each case, or the second would blend over the first one's result. The
		// rectangle spans 100 to 300 and the particle 180 to 220, so the pixel at 240 is
		// background only.
		Fill(IRect(100, 100, 200, 200), Color(100, 0, 0, 255));
		auto s = effecttest::SystemFromXml(OneParticle(c.settings, 0, 0, 200, 128));
		s->SetPosition(200, 200);
		s->Reset();
		s->Update(0.0f);
		s->Draw();
		const Rgb got = At(200, 200);
		EXPECT_NEAR(c.expected.r, got.r, 2);
		EXPECT_NEAR(c.expected.g, got.g, 2);
		EXPECT_NEAR(c.expected.b, got.b, 2);
		// Outside the particle the background is untouched.
		EXPECT_EQ(100, At(240, 240).r);
	}
}

TEST_F(ParticleRenderTest, TheAlphaFactorAndTheColourStackTintParticles)
{
	effecttest::TextureRecorder textures;
	auto s = effecttest::SystemFromXml(OneParticle("additive='false'", 200, 200, 200, 255));
	s->SetPosition(400, 300);
	s->Reset();
	s->Update(0.0f);
	// Over black the result is just the particle's own share: 200 * 0.5 = 100 for red and blue.
	// The pushed colour has no green, so that channel must be exactly 0.
	Fill(IRect(350, 250, 100, 100), Color(0, 0, 0, 255));
	PushColor(Color(255, 0, 255, 255));
	s->SetAlpha(0.5f);
	s->Draw();
	PopColor();
	const Rgb got = At(400, 300);
	EXPECT_NEAR(100, got.r, 2);
	EXPECT_EQ(0, got.g);
	EXPECT_NEAR(100, got.b, 2);
}

TEST_F(ParticleRenderTest, SheetFramesComeFromTheRightPlaceOfTheTexture)
{
	// A 256 x 128 sheet of eight 64 x 64 frames in eight colours, four to a
	// row, the first row at the top of the picture.
	effecttest::LibraryScope scope;
	SetParticleTextureSource(nullptr); // the resource manager's own textures
	const uint8_t colours[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
	                               {255, 0, 255}, {0, 255, 255}, {128, 64, 0},  {255, 255, 255}};
	imgtest::PngSpec png;
	png.width = 256;
	png.height = 128;
	for (int y = 0; y < 128; ++y) {
		for (int x = 0; x < 256; ++x) {
			// Row times four plus column: the pixel at x = 70, y = 64 gives 1 * 4 + 1 = 5, the
			// second frame of the lower row.
			const uint8_t* c = colours[(y / 64) * 4 + x / 64];
			png.rows.insert(png.rows.end(), {c[0], c[1], c[2], 255});
		}
	}
	// The picture has to exist before the system is built, since the XML names it and the texture
	// is checked right after loading.
	imgtest::WriteBytes("Textures/Particles/sheet_frames.png", imgtest::MakePng(png));

	auto s = effecttest::SystemFromXml(OneParticle("texture='sheet_frames.png' isAnimation='true' "
	                                               "frameWidth='64' frameHeight='64' additive='false'",
	                                               255, 255, 255, 255));
	ASSERT_NE(nullptr, s->texture);
	s->SetPosition(300, 300);
	s->Reset();
	s->Update(0.0f);
	// These four frames touch both rows and all four columns, so swapped rows or a wrong column
	// step would show another colour.
	for (int frame : {0, 5, 2, 7}) {
		SCOPED_TRACE(frame);
		// Set by hand with no Update before the draw, so the animation can't move it on. Each
		// opaque particle covers the last one, and the sampled centre lies far from the frame's
		// edges, which allows exact comparison.
		s->particles[0].frame = frame;
		s->Draw();
		const Rgb got = At(300, 300);
		EXPECT_EQ(colours[frame][0], got.r);
		EXPECT_EQ(colours[frame][1], got.g);
		EXPECT_EQ(colours[frame][2], got.b);
	}
}

namespace {

// The twelve Params of a third-version system in their order: constant
// values, size 20 and the colour given.
std::string V3Params(int r, int g, int b)
{
	// The Params carry no names, so position alone gives them meaning: size is third and red,
	// green and blue are seventh to ninth.
	const float values[] = {0, 0, 20, 0, 0, 0, float(r), float(g), float(b), 255, 0, 0};
	std::string xml;
	for (float v : values) {
		// Equal lower and upper values leave no random spread, and equal keys at times 0 and 1
		// leave no change over life.
		const std::string t = std::to_string(v);
		xml += "<Param><Key time='0' valueLower='" + t + "' valueUpper='" + t + "'/><Key time='1' valueLower='" +
		       t + "' valueUpper='" + t + "'/></Param>";
	}
	return xml;
}

} // namespace

TEST_F(ParticleRenderTest, AMaskEmitterShowsItsPictureAndStartsParticlesOnIt)
{
	// A 40 x 40 picture: the top left quarter opaque red, the rest clear.
	effecttest::LibraryScope scope;
	SetEmitterMaskSource(nullptr); // the picture files themselves
	imgtest::PngSpec png;
	png.width = 40;
	png.height = 40;
	for (int y = 0; y < 40; ++y) {
		for (int x = 0; x < 40; ++x) {
			// The clear pixels are red too, so only alpha separates the quarters. With the alpha
			// range of 1 to 255 below, 20 * 20 = 400 of the 1600 pixels count as mask points.
			png.rows.insert(png.rows.end(), {255, 0, 0, uint8_t(x < 20 && y < 20 ? 255 : 0)});
		}
	}
	imgtest::WriteBytes("Textures/Particles/half_mask.png", imgtest::MakePng(png));
	auto s = effecttest::FromXml<ParticleSystemVer2>(
		"<ParticleSystem numOfParticles='50' lifeInitial='100' additive='false' emitterType='mask' "
		"emitterMask='half_mask.png' showEmitter='true' emitterAlphaMin='1' emitterAlphaMax='255' "
		"emitterScaleX='1' emitterScaleY='1'><Param name='size'><Key time='0'/><Key time='1'/></Param>"
		"</ParticleSystem>");
	ASSERT_TRUE(s->maskImage);
	EXPECT_NE(0u, s->maskImage->deviceTexture);
	ASSERT_EQ(1u, s->mask.Levels().size());
	EXPECT_EQ(20u * 20u, s->mask.Levels()[0].points.size());

	Fill(IRect(250, 250, 100, 100), Color(0, 0, 0, 255));
	s->SetPosition(300, 300);
	s->Reset();
	s->Update(0.0f);
	// The picture is centred on the emitter and y grows upwards, so its top left quarter lies at
	// offsets -20 to 0 in x and 0 to 20 in y.
	for (const ParticleVer2& p : s->particles) {
		EXPECT_GE(p.emitterOffset.x, -20.0f);
		EXPECT_LE(p.emitterOffset.x, 0.0f);
		EXPECT_GE(p.emitterOffset.y, 0.0f);
		EXPECT_LE(p.emitterOffset.y, 20.0f);
	}
	s->Draw();
	EXPECT_EQ(255, At(290, 310).r);
	// Near the outer corner of the red quarter, which spans 280 to 300 and 300 to 320, so this
	// also checks that the picture is drawn at its full size.
	EXPECT_EQ(255, At(281, 318).r);
	EXPECT_EQ(0, At(310, 310).r);
	EXPECT_EQ(0, At(290, 290).r);
}

TEST_F(ParticleRenderTest, ANestedSystemDrawsOnlyItsChildrenWithTheirOwnBlending)
{
	effecttest::TextureRecorder textures;
	// The child element stands inside the parent, ahead of the parent's own twelve Params.
	auto s = effecttest::FromXml<ParticleSystemVer3>(
		"<ParticleSystem numOfParticles='1' lifeInitial='100'>"
		"<ParticleSystem numOfParticles='1' lifeInitial='100' additive='false'>" +
		V3Params(0, 0, 200) + "</ParticleSystem>" + V3Params(255, 255, 255) + "</ParticleSystem>");
	ASSERT_EQ(1u, s->children.size());
	Fill(IRect(450, 250, 100, 100), Color(100, 0, 0, 255));
	s->SetPosition(500, 300);
	s->Reset();
	s->Update(0.01f);
	s->Draw();
	// The parent's white particle is not drawn; the child's covers the
	// background (normal blending, though the parent is additive).
	const Rgb got = At(500, 300);
	// An additive child would have left the background's red at 100, and a drawn white parent
	// would have raised green above 0.
	EXPECT_EQ(0, got.r);
	EXPECT_EQ(0, got.g);
	EXPECT_NEAR(200, got.b, 2);
	// The child reaches only from 480 to 520, so this pixel still shows the filled background.
	EXPECT_EQ(100, At(530, 300).r);
}
