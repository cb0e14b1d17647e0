/*
 * Supplies the default way to create, copy, upload and release each kind of resource, and keeps
 * the pointer to the factory in use. The Load operations go through the virtual Create operations,
 * so overriding a Create also changes the matching Load. Uploads and releases pass straight to the
 * resource and keep no state; the manager's entries record what is uploaded. Callers ask
 * GetResourceFactory when they need it, so a newly installed factory takes effect from the next
 * such call.
 */
#include "app/ResourceFactory.h"

#include "render/Animation.h"
#include "render/Shader.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"
#include "render/VolumeTexture.h"
#include "render/scene/ModelAnimation.h"

namespace {

// Null means that the built-in factory answers.
ResourceFactory* installedFactory = nullptr;

} // namespace

// Passing null goes back to the built-in factory. The factory replaced here is not deleted.
void SetResourceFactory(ResourceFactory* factory)
{
    installedFactory = factory;
}

ResourceFactory* GetResourceFactory()
{
    // Constructed on the first call, even when another factory is installed, so it is available to
    // code that runs before main().
    static ResourceFactory builtIn;
    return installedFactory ? installedFactory : &builtIn;
}

ResourceFactory::~ResourceFactory() = default;

// Begin and End are matched even when a release cuts a stepped upload short. Pairs can nest,
// however: a stepped upload frees the manager's lock between entries, and an automatic upload of
// another group may then run its own pair. A subclass that keeps state between the two must allow
// for that.
void ResourceFactory::BeginGroupUpload(const std::string&) {}
void ResourceFactory::EndGroupUpload() {}

// This and the Create operations below return a new object that the caller has to keep or delete.
Render::Animation* ResourceFactory::CreateAnimation(TiXmlElement* element)
{
    return Render::Animation::Create(element);
}

Render::Texture* ResourceFactory::CreateTexture(TiXmlElement* element)
{
    return Render::Texture::CreateFromXml(element);
}

Render::VolumeTexture* ResourceFactory::CreateVolumeTexture(TiXmlElement* element)
{
    return Render::VolumeTexture::CreateFromXml(element);
}
Render::StreamingAnimation* ResourceFactory::CreateStreamingAnimation(TiXmlElement* element)
{
    return Render::StreamingAnimation::Create(element);
}
Render::ModelAnimation* ResourceFactory::CreateModelAnimation(TiXmlElement* element)
{
    return Render::ModelAnimation::Create(element);
}
Render::ShaderProgram* ResourceFactory::CreateShaderProgram(TiXmlElement* element)
{
    return Render::ShaderProgramDX8::Create(element);
}

namespace {

// The returned pointer and the one stored through `out` are the same object, so only one of them
// may be treated as its owner. A failed creation writes null through `out` as well, replacing what
// was there.
template <class T>
T* Store(T* made, T** out)
{
    if (out)
        *out = made;
    return made;
}

} // namespace

// Calls the virtual Create, not the class's own function, so that a subclass's version is used;
// the other Load operations do the same.
Render::ShaderProgram* ResourceFactory::LoadShaderProgram(TiXmlElement* element, Render::ShaderProgram** out)
{
    return Store(CreateShaderProgram(element), out);
}

Render::ModelAnimation* ResourceFactory::LoadModelAnimation(TiXmlElement* element, Render::ModelAnimation** out)
{
    return Store(CreateModelAnimation(element), out);
}

Render::StreamingAnimation* ResourceFactory::LoadStreamingAnimation(TiXmlElement* element,
                                                                    Render::StreamingAnimation** out)
{
    return Store(CreateStreamingAnimation(element), out);
}

Render::VolumeTexture* ResourceFactory::LoadVolumeTexture(TiXmlElement* element, Render::VolumeTexture** out)
{
    return Store(CreateVolumeTexture(element), out);
}

Render::Texture* ResourceFactory::LoadTexture(TiXmlElement* element, Render::Texture** out)
{
    return Store(CreateTexture(element), out);
}

Render::Animation* ResourceFactory::LoadAnimation(TiXmlElement* element, Render::Animation** out)
{
    return Store(CreateAnimation(element), out);
}

// Gives null for any program. The manager's GetShader hands out the registered program itself,
// shared by its callers.
Render::ShaderProgram* ResourceFactory::CloneShaderProgram(Render::ShaderProgram*) { return nullptr; }
// A null source gives a null copy, as in the other Clone operations.
Render::ModelAnimation* ResourceFactory::CloneModelAnimation(Render::ModelAnimation* animation)
{
    return animation ? animation->Clone() : nullptr;
}
Render::StreamingAnimation* ResourceFactory::CloneStreamingAnimation(Render::StreamingAnimation* animation)
{
    return animation ? animation->Clone() : nullptr;
}

// Every field is copied; the copy's device texture is its own (none yet),
// so releasing one of the two never frees the other's.
Render::VolumeTexture* ResourceFactory::CloneVolumeTexture(Render::VolumeTexture* source)
{
    if (!source)
        return nullptr;
    Render::VolumeTexture* copy = new Render::VolumeTexture();
    copy->name = source->name;
    copy->group = source->group;
    copy->path = source->path;
    copy->filter = source->filter;
    copy->addressMode = source->addressMode;
    return copy;
}

// Every field is copied, the hit mask included, except what belongs to one
// object alone: the copy has no GL texture of its own yet and does not share
// the source's private pixel copy, so releasing or deleting one of the two
// never pulls anything from under the other.
Render::Texture* ResourceFactory::CloneTexture(Render::Texture* source)
{
    if (!source)
        return nullptr;
    Render::Texture* copy = new Render::Texture();
    copy->name = source->name;
    copy->group = source->group;
    copy->path = source->path;
    copy->filter = source->filter;
    copy->addressMode = source->addressMode;
    copy->colorOperation = source->colorOperation;
    copy->textureWidth = source->textureWidth;
    copy->textureHeight = source->textureHeight;
    copy->imageWidth = source->imageWidth;
    copy->imageHeight = source->imageHeight;
    copy->hitMaskEnabled = source->hitMaskEnabled;
    copy->hitMask = source->hitMask;
    copy->alphaLimit = source->alphaLimit;
    copy->mipLevels = source->mipLevels;
    copy->compress = source->compress;
    copy->image = source->image;
    // Has to follow the assignment of the whole image, which brings over the source's pixel
    // pointer and ownership mark. Without these two lines both textures would refer to the same
    // pixels and could both free them.
    copy->image.ownsPixels = false;
    copy->image.pixels = nullptr;
    copy->cpuPixels = source->cpuPixels;
    // The dynamic state is set through the method rather than copied as a field; for a source that
    // is not dynamic the new texture keeps its initial state.
    if (source->dynamic)
        copy->SetRestoreOnReset(true);
    return copy;
}

Render::Animation* ResourceFactory::CloneAnimation(Render::Animation* animation)
{
    return animation ? animation->Clone() : nullptr;
}

// Neither tests for null nor for an earlier upload, and the same goes for the other uploads that
// do work. The manager's UploadEntry checks the entry's mark first; a direct caller has to see to
// this itself.
void ResourceFactory::UploadShaderProgram(Render::ShaderProgram* program)
{
    program->Upload();
}

// Nothing to do in the base class, and the release is empty to match. A subclass that takes
// something here should override both.
void ResourceFactory::UploadModelAnimation(Render::ModelAnimation*) {}
void ResourceFactory::UploadStreamingAnimation(Render::StreamingAnimation* animation)
{
    animation->Upload();
}

void ResourceFactory::UploadVolumeTexture(Render::VolumeTexture* texture)
{
    texture->Upload();
}

// The image must be decoded before Upload, which sends the pixels. Decoding is part of each call,
// so a texture that was released is decoded again when it is next uploaded.
void ResourceFactory::UploadTexture(Render::Texture* texture)
{
    texture->LoadImage("");
    texture->Upload(true);
}

// The manager's upload and release operations do not call this pair, since they leave the
// animations table out.
void ResourceFactory::UploadAnimation(Render::Animation*) {}

// The program object stays alive and can be uploaded again. The manager clears the entry's mark
// before it calls a release.
void ResourceFactory::ReleaseShaderProgram(Render::ShaderProgram* program)
{
    program->Release();
}

void ResourceFactory::ReleaseModelAnimation(Render::ModelAnimation*) {}
void ResourceFactory::ReleaseStreamingAnimation(Render::StreamingAnimation* animation)
{
    animation->Release();
}

void ResourceFactory::ReleaseVolumeTexture(Render::VolumeTexture* texture)
{
    texture->Release();
}

// The manager's ReleaseAll deletes the textures right after releasing them, so an override must
// not keep the pointer beyond the call.
void ResourceFactory::ReleaseTexture(Render::Texture* texture)
{
    texture->Release();
}

void ResourceFactory::ReleaseAnimation(Render::Animation*) {}
