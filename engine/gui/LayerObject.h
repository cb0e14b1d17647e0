// The objects of a layered animation's layers, read from the children of a
// "Layer" element: pictures ("Texture"), particle effects ("Effect"), frame
// animations ("Animation") and cells of the symbol sheet ("Symbol"). The
// cut-scene script moves them through their common fields and sends them
// commands; their layer uploads, draws and releases them; the animation's
// player advances them.
#pragma once

#include "core/Types.h"

#include <memory>
#include <string>

class ParticleEffect;
class TiXmlElement;

namespace Render {
class Animation;
class Texture;
}

class LayerObject
{
public:
	virtual ~LayerObject();

	virtual void Draw() = 0;
	virtual void Update(float dt) = 0;
	// A command word of the object's kind; unknown words are ignored.
	virtual void Do(const std::string& command) = 0;
	virtual void Release() = 0;
	virtual void Upload() = 0;

	std::string name;
	// The centre in the layer's frame.
	float x = 0.0f;
	float y = 0.0f;
	float scale = 1.0f;
	float scaleX = 1.0f;
	float scaleY = 1.0f;
	// Degrees, counter-clockwise.
	float angle = 0.0f;
	// The rotation pivot's offset from the centre, in unscaled pixels.
	float rotX = 0.0f;
	float rotY = 0.0f;
	bool visible = true;
	Color color{255, 255, 255, 255};

protected:
	// The frame that pictures, symbols and animations draw in: the colour
	// pushed, moved to the pivot and turned by the angle.
	void BeginFrame();
	void EndFrame();
};

// A picture: a resource texture ("#" and its id), a picture file loaded at
// upload, or, without a texture, a rectangle of the element's size in the
// object's colour.
class LoTexture : public LayerObject
{
public:
	explicit LoTexture(TiXmlElement* element);
	~LoTexture() override;

	void Draw() override;
	void Update(float dt) override;
	// "WrapH", "WrapV": mirror left to right, top to bottom (no command
	// takes the mirroring back); "Additive", "Alpha": the blending.
	void Do(const std::string& command) override;
	void Release() override;
	void Upload() override;

	Render::Texture* GetTexture() const { return _texture; }
	bool IsMirroredH() const { return _mirrorH; }
	bool IsMirroredV() const { return _mirrorV; }
	bool IsAdditive() const { return _additive; }

private:
	Render::Texture* _texture = nullptr;
	std::unique_ptr<Render::Texture> _fileTexture;
	std::string _fileName;
	float _width = 0.0f;
	float _height = 0.0f;
	bool _mirrorH = false;
	bool _mirrorV = false;
	bool _hasTexture = false;
	bool _additive = false;
	bool _resource = false;
	bool _uploaded = false;
};

// A copy of a library effect, drawn at the object's centre and faded by the
// colour's alpha.
class LoEffect : public LayerObject
{
public:
	explicit LoEffect(TiXmlElement* element);
	~LoEffect() override;

	void Draw() override;
	void Update(float dt) override;
	// "Reset": a fresh copy when there is none, placed and restarted;
	// "Finish": the effect goes at once.
	void Do(const std::string& command) override;
	void Release() override {}
	void Upload() override {}

	ParticleEffect* GetEffect() const { return _effect.get(); }

private:
	void MakeEffect();

	std::unique_ptr<ParticleEffect> _effect;
	std::string _effectName;
};

// One 52 x 52 cell of the 1024 x 512 symbol sheet "#ReceiversSymbols",
// stepping through 40 cells a cycle, 0.7 cycles a second, from its start
// cell. Cells are counted row by row from the sheet's top left, 19 a row.
class LoSymbol : public LayerObject
{
public:
	LoSymbol(TiXmlElement* element, int startCell);

	void Draw() override;
	void Update(float dt) override { _time += dt; }
	void Do(const std::string&) override {}
	void Release() override {}
	void Upload() override {}

	// The cell shown after `time` seconds.
	static int CellAt(int startCell, float time);
	// The texture coordinates of a cell: left, right, lower and upper edge.
	static FRect CellUV(int cell);

	int GetStartCell() const { return _startCell; }
	float GetTime() const { return _time; }

private:
	Render::Texture* _sheet = nullptr;
	int _startCell = 0;
	float _time = 0.0f;
};

// The current frame of a copy of an animation resource.
class LoAnimation : public LayerObject
{
public:
	explicit LoAnimation(TiXmlElement* element);
	~LoAnimation() override;

	void Draw() override;
	void Update(float dt) override;
	void Do(const std::string&) override {}
	void Release() override;
	void Upload() override;

	Render::Animation* GetAnimation() const { return _animation.get(); }

private:
	std::shared_ptr<Render::Animation> _animation;
	std::string _animationId;
};

// The engine's own kinds by element name ("Texture", "Effect", "Animation",
// "Symbol"), named by the element's "name"; null for an element without a
// name, of another kind, or a "Symbol" without "startFrame" (logged).
LayerObject* CreateEngineLayerObject(TiXmlElement* element);
