#pragma once

#include <string>

class TiXmlElement;

namespace Render {
class Animation;
class Texture;
class VolumeTexture;
class StreamingAnimation;
class ModelAnimation;
class ShaderProgram;
} // namespace Render

// The hook through which the game takes part in the life of every resource.
// The resource manager never uploads or releases a resource itself: it asks
// the factory, which the game may replace with a subclass (to count uploads
// for its load screen, for instance). The base class does the plain work.
//
// Kinds in creation order: frame animation, texture, volume texture,
// streaming animation, model animation, shader program. Loading, copying,
// uploading and releasing run through the kinds the other way round.
//
// Kinds whose classes the engine does not build yet get an empty base
// operation (creation and copying give none); their own code fills the slot.
class ResourceFactory
{
public:
    virtual ~ResourceFactory();

    // Bracket every group upload, explicit or automatic, even an empty one.
    virtual void BeginGroupUpload(const std::string& group);
    virtual void EndGroupUpload();

    virtual Render::Animation* CreateAnimation(TiXmlElement* element);
    virtual Render::Texture* CreateTexture(TiXmlElement* element);
    virtual Render::VolumeTexture* CreateVolumeTexture(TiXmlElement* element);
    virtual Render::StreamingAnimation* CreateStreamingAnimation(TiXmlElement* element);
    virtual Render::ModelAnimation* CreateModelAnimation(TiXmlElement* element);
    virtual Render::ShaderProgram* CreateShaderProgram(TiXmlElement* element);

    // Create through the matching Create operation; the result is also stored
    // through `out` when one is given.
    virtual Render::ShaderProgram* LoadShaderProgram(TiXmlElement* element, Render::ShaderProgram** out);
    virtual Render::ModelAnimation* LoadModelAnimation(TiXmlElement* element, Render::ModelAnimation** out);
    virtual Render::StreamingAnimation* LoadStreamingAnimation(TiXmlElement* element,
                                                               Render::StreamingAnimation** out);
    virtual Render::VolumeTexture* LoadVolumeTexture(TiXmlElement* element, Render::VolumeTexture** out);
    virtual Render::Texture* LoadTexture(TiXmlElement* element, Render::Texture** out);
    virtual Render::Animation* LoadAnimation(TiXmlElement* element, Render::Animation** out);

    // Shader programs are not copied: none.
    virtual Render::ShaderProgram* CloneShaderProgram(Render::ShaderProgram* program);
    virtual Render::ModelAnimation* CloneModelAnimation(Render::ModelAnimation* animation);
    virtual Render::StreamingAnimation* CloneStreamingAnimation(Render::StreamingAnimation* animation);
    virtual Render::VolumeTexture* CloneVolumeTexture(Render::VolumeTexture* texture);
    virtual Render::Texture* CloneTexture(Render::Texture* texture);
    virtual Render::Animation* CloneAnimation(Render::Animation* animation);

    // Make a registered resource ready to draw. The manager has marked the
    // entry uploaded before it calls these and looks at no result.
    virtual void UploadShaderProgram(Render::ShaderProgram* program);
    virtual void UploadModelAnimation(Render::ModelAnimation* animation);
    virtual void UploadStreamingAnimation(Render::StreamingAnimation* animation);
    virtual void UploadVolumeTexture(Render::VolumeTexture* texture);
    // Decodes the texture's image from its own path and uploads it; the
    // decoded pixels are freed afterwards.
    virtual void UploadTexture(Render::Texture* texture);
    virtual void UploadAnimation(Render::Animation* animation);

    // Free what the upload took; the resource stays registered.
    virtual void ReleaseShaderProgram(Render::ShaderProgram* program);
    virtual void ReleaseModelAnimation(Render::ModelAnimation* animation);
    virtual void ReleaseStreamingAnimation(Render::StreamingAnimation* animation);
    virtual void ReleaseVolumeTexture(Render::VolumeTexture* texture);
    virtual void ReleaseTexture(Render::Texture* texture);
    virtual void ReleaseAnimation(Render::Animation* animation);
};

// The process-wide factory. The application installs a base factory when it
// is constructed and the game replaces it; the factory is not owned here and
// must live to the end of the program. Until one is installed a built-in base
// factory answers, so the resource manager always has one to call.
void SetResourceFactory(ResourceFactory* factory);
ResourceFactory* GetResourceFactory();
