/*
 * Builds, advances and draws the objects of a cut-scene layer. CreateEngineLayerObject makes one
 * from its XML element; whoever holds it then calls Upload before drawing and Release once it is
 * no longer shown. The common fields may change between frames, because Draw reads them afresh.
 * Pictures, symbols and animations draw between BeginFrame and EndFrame, which hold the colour and
 * the matrix, while effects bypass that frame and pass position and alpha to the particle effect
 * itself.
 */
#include "gui/LayerObject.h"

#include "core/Xml.h"
#include "gui/EffectLibrary.h"
#include "gui/GuiServices.h"
#include "gui/ParticleEffect.h"
#include "render/Animation.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>

namespace {

const char* const kSymbolSheet = "#ReceiversSymbols";
const int kSymbolCell = 52;
const int kSymbolsPerRow = 19;
const float kSheetWidth = 1024.0f;
const float kSheetHeight = 512.0f;
// Start cells beyond this could not step through a cycle.
const int kMaxStartCell = 1 << 20;

std::string NameOf(TiXmlElement* element)
{
	return GetXmlAttributeString(element, "name");
}

} // namespace

// ---- common ---------------------------------------------------------------------

LayerObject::~LayerObject() = default;

// Puts the origin on the pivot, which is the centre plus the pivot offset times scale, and turns
// about it. Pictures and animations then shift back by the same offset to land on their centre.
// scaleX and scaleY play no part here; the Draw methods apply them. Each call needs its EndFrame,
// or the pushed colour and matrix would carry over into whatever is drawn next.
void LayerObject::BeginFrame()
{
	GUI::Services& s = GUI::services();
	s.PushColor(color);
	s.PushMatrix();
	s.Translate(x + rotX * scale, y + rotY * scale, 0.0f);
	s.Rotate(angle);
}

void LayerObject::EndFrame()
{
	GUI::Services& s = GUI::services();
	s.PopMatrix();
	s.PopColor();
}

// ---- pictures ---------------------------------------------------------------------

LoTexture::LoTexture(TiXmlElement* element)
{
	name = NameOf(element);
	ReadFloatAttribute(element, "width", _width);
	ReadFloatAttribute(element, "height", _height);
	const char* textureName = element != nullptr ? element->Attribute("texture") : nullptr;
	if (textureName == nullptr) {
		// Half the size as centre puts the rectangle's corner on the layer's origin: 200 x 100
		// gives the centre (100, 50).
		x = _width / 2.0f;
		y = _height / 2.0f;
		return;
	}
	const std::string texture = textureName;
	_hasTexture = true;
	if (!texture.empty() && texture[0] == '#') {
		_resource = true;
		// A resource is looked up at once, so its image size can give the centre here. A file name
		// is only remembered; Upload loads it and sets the centre.
		_texture = GUI::services().GetTexture(texture);
		if (_texture == nullptr) {
			GUI::services().LogError("Layer object \"" + name + "\": there is no texture \"" + texture +
				"\"; it is not drawn");
			return;
		}
		_texture->SetFilter(1);
		_texture->SetAddressMode(1);
		x = _texture->imageWidth / 2.0f;
		y = _texture->imageHeight / 2.0f;
	} else {
		_fileName = texture;
	}
}

LoTexture::~LoTexture() = default;

void LoTexture::Update(float)
{
}

void LoTexture::Do(const std::string& command)
{
	if (command == "WrapH") {
		_mirrorH = true;
	} else if (command == "WrapV") {
		_mirrorV = true;
	} else if (command == "Additive") {
		_additive = true;
	} else if (command == "Alpha") {
		_additive = false;
	}
}

void LoTexture::Upload()
{
	// The flag makes repeated calls harmless and pairs each group upload with one group release,
	// since Release does nothing unless it is set.
	if (_uploaded) {
		return;
	}
	_uploaded = true;
	if (!_hasTexture) {
		return;
	}
	if (_resource) {
		if (_texture != nullptr && !_texture->group.empty()) {
			GUI::services().UploadGroup(_texture->group);
		}
		return;
	}
	// Release keeps the texture object, so a later upload only reads the file into it again and
	// _texture stays valid.
	if (_fileTexture) {
		_fileTexture->LoadImage(_fileName);
	} else {
		_fileTexture.reset(new Render::Texture(_fileName, false, 1));
		_fileTexture->SetFilter(1);
		_fileTexture->SetAddressMode(1);
		_texture = _fileTexture.get();
	}
	_fileTexture->Upload(true);
	// Every upload of a file picture sets the centre from the image size and so replaces the x and
	// y held until then.
	x = _fileTexture->imageWidth / 2.0f;
	y = _fileTexture->imageHeight / 2.0f;
}

void LoTexture::Release()
{
	if (!_uploaded) {
		return;
	}
	_uploaded = false;
	if (_resource) {
		if (_texture != nullptr && !_texture->group.empty()) {
			GUI::services().ReleaseGroup(_texture->group);
		}
	} else if (_fileTexture) {
		_fileTexture->Release();
	}
}

void LoTexture::Draw()
{
	// A texture that was named but is not there draws nothing; without this check it would fall
	// through to the plain rectangle.
	if (_hasTexture && _texture == nullptr) {
		return;
	}
	GUI::Services& s = GUI::services();
	if (_additive) {
		s.SetAdditiveBlend(true);
	}
	BeginFrame();
	if (_texture != nullptr) {
		// The corner comes from the image size, the quad from the texture size. With an image 100
		// wide, rotX 10 and scale 1, W is 120, so the corner lies 60 left of the pivot; the pivot
		// is at x + 10, which puts the left edge at x - 50 and the image centred on x.
		float W = (_texture->imageWidth + 2.0f * rotX) * scale * scaleX;
		float H = (_texture->imageHeight + 2.0f * rotY) * scale * scaleY;
		float w = _texture->textureWidth * scale * scaleX;
		float h = _texture->textureHeight * scale * scaleY;
		// Negating both the corner offset and the size flips the quad about the pivot, not about
		// the picture's centre.
		if (_mirrorH) {
			W = -W;
			w = -w;
		}
		if (_mirrorV) {
			H = -H;
			h = -h;
		}
		s.DrawTextureRect(_texture, -W / 2.0f, -H / 2.0f, w, h, 0.0f, 1.0f, 0.0f, 1.0f);
	} else {
		// A plain rectangle of the element's size; the scale factors do not
		// apply to it.
		s.DrawTextureRect(nullptr, -_width / 2.0f, -_height / 2.0f, _width, _height, 0.0f, 1.0f, 0.0f, 1.0f);
	}
	EndFrame();
	// The blend mode is shared drawing state, so it goes back to normal for whatever is drawn
	// next.
	if (_additive) {
		s.SetAdditiveBlend(false);
	}
}

// ---- effects ----------------------------------------------------------------------

LoEffect::LoEffect(TiXmlElement* element)
{
	name = NameOf(element);
	const char* effect = element != nullptr ? element->Attribute("effect") : nullptr;
	if (effect == nullptr) {
		return;
	}
	_effectName = effect;
	MakeEffect();
	if (_effect) {
		_effect->Reset();
	}
}

LoEffect::~LoEffect() = default;

void LoEffect::MakeEffect()
{
	// The library logs a name it does not hold; the object then has none.
	if (const ParticleEffect* library = GetLibraryEffect(_effectName)) {
		// The object works on its own copy, so its position, alpha and progress leave the
		// library's effect untouched.
		_effect.reset(new ParticleEffect(*library));
		_effect->name = _effectName;
	}
}

void LoEffect::Update(float dt)
{
	// A hidden effect stands still and resumes where it was; a hidden LoAnimation keeps running.
	if (visible && _effect) {
		_effect->Update(dt);
	}
}

void LoEffect::Draw()
{
	if (!_effect) {
		return;
	}
	_effect->SetPosition(FPoint(x, y));
	// Only the alpha of the colour reaches the effect, 255 giving 1.0; angle, scales and pivot are
	// not used.
	_effect->SetAlpha(color.alpha / 255.0f);
	_effect->Draw();
}

void LoEffect::Do(const std::string& command)
{
	if (command == "Reset") {
		// "Finish" drops the effect but keeps its name, from which the copy is made again here.
		if (!_effect && !_effectName.empty()) {
			MakeEffect();
		}
		if (_effect) {
			_effect->SetPosition(FPoint(x, y));
			_effect->Reset();
		}
	} else if (command == "Finish") {
		_effect.reset();
	}
}

// ---- symbols ----------------------------------------------------------------------

LoSymbol::LoSymbol(TiXmlElement* element, int startCell) : _startCell(startCell)
{
	name = NameOf(element);
	_sheet = GUI::services().GetTexture(kSymbolSheet);
	if (_sheet == nullptr) {
		GUI::services().LogError("Layer object \"" + name + "\": there is no symbol sheet \"" +
			std::string(kSymbolSheet) + "\"; it is not drawn");
	}
}

// Gives the start cell plus a step from 0 to 39. At 1 s no cycle is complete, so the step is 28;
// at 2 s one cycle is, so it is 56 - 40 = 16.
int LoSymbol::CellAt(int startCell, float time)
{
	// 40 × the fractional part of 0.7 × time, formed as 28 × time less the
	// whole cycles so that times on a cell's edge land on that cell.
	const double t = std::isfinite(time) ? static_cast<double>(time) : 0.0;
	const double cycles = std::floor(t * 0.7);
	double step = std::floor(28.0 * t - 40.0 * cycles);
	// The cycle count and the step are rounded separately and may disagree at a cycle's edge; the
	// clamp keeps the step within the 40 cells.
	step = step < 0.0 ? 0.0 : (step > 39.0 ? 39.0 : step);
	return startCell + static_cast<int>(step);
}

// Cell 20 is column 1, row 1: left is 52 / 1024, about 0.051, the upper edge 1 - 52 / 512, about
// 0.898, and the lower edge one cell height less, about 0.797.
FRect LoSymbol::CellUV(int cell)
{
	// Cells are counted from the sheet's top left; the texture's rows start
	// at its bottom edge.
	const int column = cell % kSymbolsPerRow;
	const int row = cell / kSymbolsPerRow;
	const float left = kSymbolCell * column / kSheetWidth;
	const float top = 1.0f - kSymbolCell * row / kSheetHeight;
	return FRect(left, left + kSymbolCell / kSheetWidth, top - kSymbolCell / kSheetHeight, top);
}

void LoSymbol::Draw()
{
	if (_sheet == nullptr) {
		return;
	}
	const int cell = CellAt(_startCell, _time);
	if (cell < 0) {
		return;
	}
	const FRect uv = CellUV(cell);
	GUI::Services& s = GUI::services();
	BeginFrame();
	s.Scale(scaleX * scale, scaleY * scale, 1.0f);
	s.DrawTextureRect(_sheet, -26.0f, -26.0f, 52.0f, 52.0f, uv.xStart, uv.xEnd, uv.yStart, uv.yEnd);
	EndFrame();
}

// ---- frame animations -------------------------------------------------------------

LoAnimation::LoAnimation(TiXmlElement* element)
{
	name = NameOf(element);
	_animationId = GetXmlAttributeString(element, "animation");
	_animation = GUI::services().GetAnimation(_animationId);
	if (!_animation) {
		GUI::services().LogError("Layer object \"" + name + "\": there is no animation \"" + _animationId +
			"\"; it is not drawn");
	}
}

LoAnimation::~LoAnimation() = default;

void LoAnimation::Update(float dt)
{
	if (_animation) {
		_animation->Update(dt);
	}
}

void LoAnimation::Upload()
{
	if (_animation) {
		GUI::services().UploadResource(_animationId);
	}
}

void LoAnimation::Release()
{
	if (_animation) {
		GUI::services().ReleaseResource(_animationId);
	}
}

void LoAnimation::Draw()
{
	if (!_animation) {
		return;
	}
	// The frame scaled about the pivot: a rectangle of
	// (frame + 2 × pivot offset) × scale whose corner lies half of that
	// below and left of the pivot, of the frame's scaled size.
	const float fw = static_cast<float>(_animation->GetFrameWidth());
	const float fh = static_cast<float>(_animation->GetFrameHeight());
	GUI::Services& s = GUI::services();
	BeginFrame();
	// Scaling comes first, so the shift back is in unscaled pixels. With a frame 100 wide, rotX 10
	// and scale 2, the pivot is at x + 20 and the shift of 60 counts as 120, so the left edge is
	// at x - 100, half the doubled width.
	s.Scale(scale * scaleX, scale * scaleY, 1.0f);
	s.Translate(-(fw / 2.0f + rotX), -(fh / 2.0f + rotY), 0.0f);
	_animation->DrawAt(IPoint(0, 0));
	EndFrame();
}

// ---- by element -------------------------------------------------------------------

LayerObject* CreateEngineLayerObject(TiXmlElement* element)
{
	if (element == nullptr || element->Attribute("name") == nullptr) {
		return nullptr;
	}
	const std::string kind = element->ValueStr();
	LayerObject* object = nullptr;
	if (kind == "Texture") {
		object = new LoTexture(element);
	} else if (kind == "Effect") {
		object = new LoEffect(element);
	} else if (kind == "Animation") {
		object = new LoAnimation(element);
	} else if (kind == "Symbol") {
		int startCell = 0;
		// A negative start would leave the symbol undrawn until its step made up for it, so it is
		// refused here along with a missing or oversized one.
		if (!ReadIntAttribute(element, "startFrame", startCell) || startCell < 0 || startCell > kMaxStartCell) {
			GUI::services().LogError("Symbol \"" + NameOf(element) +
				"\" has no usable \"startFrame\"; it is left out");
			return nullptr;
		}
		object = new LoSymbol(element, startCell);
	} else {
		return nullptr;
	}
	object->name = NameOf(element);
	return object;
}
