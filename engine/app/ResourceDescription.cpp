/*
 * Turns an XML resource description into registered resources. ReadResourceDescription walks the
 * Resources elements and hands their sections to ReadResourceSection, which picks a reader by
 * name; the readers share ForEachEntry for the loop and the loading steps. The font, texture and
 * volume texture readers hold the manager's lock across entries, while the animation and shader
 * readers create the object first and lock just to register it. Document order matters: a texture
 * can be cut from a sprite sheet only if that sheet was added earlier under the same group. The
 * manager keeps what it accepts; rejected duplicates are deleted.
 */
#include "app/ResourceDescription.h"

#include <mutex>

#include "core/LoaderGate.h"
#include "core/Log.h"
#include "app/ResourceFactory.h"
#include "core/ResourceHooks.h"
#include "app/ResourceManager.h"
#include "render/SheetTextures.h"
#include "core/StringUtils.h"
#include "core/Xml.h"
#include "mm/Manager.h"
#include "app/ResourceFactory.h"
#include "render/Animation.h"
#include "render/Font.h"
#include "render/PartialTexture.h"
#include "render/Shader.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"
#include "render/VolumeTexture.h"
#include "render/scene/ModelAnimation.h"

namespace Core {

namespace {

typedef std::lock_guard<ResourceLock> Guard;

// The attribute's text, or the default when the element does not have it.
std::string AttributeOr(TiXmlElement* element, const char* name, const std::string& fallback)
{
    // The null check must come first, since a std::string cannot be built from null. An attribute
    // that is present but empty yields the empty text, not the fallback.
    const char* value = element->Attribute(name);
    return value ? std::string(value) : fallback;
}

// Tests presence alone: biteMask="false" counts as having the attribute.
bool HasAttribute(TiXmlElement* element, const char* name)
{
    return element->Attribute(name) != nullptr;
}

// Calls `read` for each child element of the given name (every child element
// when the name is null), in document order, with one loading step after each.
// A section read under the manager's lock (`held`) lets it go for the step
// when the step may hand over to a waiting frame (a loader's script read the
// description itself): every entry is registered whole before it.
template <class Read>
void ForEachEntry(TiXmlElement* section, const char* entryName, Read read,
                  std::unique_lock<ResourceLock>* held = nullptr)
{
    for (TiXmlElement* entry = section->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        // A child with another name is passed over without a loading step, so it does not count
        // towards the progress.
        if (entryName && entry->ValueStr() != entryName)
            continue;
        // A `return` inside the callback leaves just the callback, so an entry rejected for a
        // missing id still reaches the loading step below.
        read(entry);
        if (held && LoaderGate::CanHandOverHere(1)) {
            held->unlock();
            AdvanceLoadStep();
            // Taken back before the next entry, because the callbacks read and change the
            // manager's tables without locking again themselves. Other threads may have changed
            // those tables during the step, so a callback must not carry entry pointers from one
            // call to the next.
            held->lock();
        } else {
            AdvanceLoadStep();
        }
    }
}

} // namespace

// The document lives on this stack frame, so element pointers and attribute texts stay valid for
// the readers but not after the return. A file that loads without a Resources element still gives
// true.
bool ReadResourceDescription(ResourceManagerImpl& manager, const std::string& fileName)
{
    Xml::TiXmlDocument document;
    if (!document.LoadFile(fileName))
        return false;
    for (TiXmlElement* root = document.FirstChildElement("Resources"); root;
         root = root->NextSiblingElement("Resources")) {
        for (TiXmlElement* section = root->FirstChildElement(); section; section = section->NextSiblingElement())
            ReadResourceSection(manager, section);
    }
    return true;
}

// Names are compared exactly, case included: "textures" would be logged as unknown. The entries of
// an unknown section are not visited and take no loading steps.
void ReadResourceSection(ResourceManagerImpl& manager, TiXmlElement* section)
{
    const std::string& name = section->ValueStr();
    if (name == "Fonts")
        ReadFontsSection(manager, section);
    else if (name == "Sheets")
        ReadSheetsSection(manager, section);
    else if (name == "Textures")
        ReadTexturesSection(manager, section, false);
    else if (name == "Textures2D")
        ReadTexturesSection(manager, section, true);
    else if (name == "Textures3D")
        ReadVolumeTexturesSection(manager, section);
    else if (name == "Animations")
        ReadAnimationsSection(manager, section);
    else if (name == "StreamingAnimations")
        ReadStreamingAnimationsSection(manager, section);
    else if (name == "ModelAnimations")
        ReadModelAnimationsSection(manager, section);
    else if (name == "Shaders")
        ReadShadersSection(manager, section);
    else if (name == "Sounds")
        ReadSoundsSection(manager, section);
    else
        appLog.WriteBlack("Unknown resource: " + name);
}

void ReadFontsSection(ResourceManagerImpl& manager, TiXmlElement* section)
{
    std::unique_lock<ResourceLock> guard(manager.lock);
    // An entry without "name" registers nothing, not even an alias.
    ForEachEntry(
        section, "font",
        [](TiXmlElement* entry) {
            if (entry->Attribute("name"))
                ReadFontElement(entry);
        },
        &guard);
}

// Takes no lock here; AddSheet locks for itself. A null result from ReadSheetEntry adds nothing.
// An added sheet belongs to the manager, which deletes it in its destructor.
void ReadSheetsSection(ResourceManagerImpl& manager, TiXmlElement* section)
{
    const std::string sectionGroup = AttributeOr(section, "group", "Common");
    ForEachEntry(section, "sheet", [&](TiXmlElement* entry) {
        std::string group;
        if (SheetTextures* sheet = ReadSheetEntry(manager, entry, sectionGroup, &group))
            manager.AddSheet(group, sheet);
    });
}

// Holds the lock for the section, and RegisterTexture, FindSheetWithFrame and UploadTextureEntry
// take it again on the same thread, so ResourceLock has to be re-entrant. The section's upload and
// group values serve as defaults for its entries.
void ReadTexturesSection(ResourceManagerImpl& manager, TiXmlElement* section, bool textures2D)
{
    std::unique_lock<ResourceLock> guard(manager.lock);
    bool sectionUpload = true;
    ReadBoolAttribute(section, "upload", sectionUpload);
    const std::string sectionGroup = AttributeOr(section, "group", "Common");

    ForEachEntry(section, textures2D ? "texture2D" : "texture", [&](TiXmlElement* entry) {
        const char* id = entry->Attribute("id");
        if (!id)
            return;
        const std::string path = AttributeOr(entry, "path", "None");
        bool upload = sectionUpload;
        ReadBoolAttribute(entry, "upload", upload);
        const std::string group = AttributeOr(entry, "group", sectionGroup);

        Render::Texture* texture = nullptr;
        // Frames are looked up by the path without its extension: path "ui/button.png" asks the
        // group's sheets for "ui/button". The first sheet added that has the frame wins; without
        // one the texture is created from the element itself.
        const std::string frameName = RemoveExtension(path);
        if (SheetTextures* sheet = manager.FindSheetWithFrame(group, frameName)) {
            Render::PartialTexture* frame = sheet->CreateFrameTexture(frameName);
            frame->path = path;
            if (textures2D) {
                // Only the exact text "true" switches the mask on; "1" or "True" leave it off.
                frame->hitMaskEnabled = AttributeOr(entry, "biteMask", "") == "true";
                // The limit is touched when biteMask is present, whatever its value. With
                // biteMask="false" alphaLimit="40" the mask is off and the limit 40; with
                // alphaLimit alone the attribute is not read here.
                if (HasAttribute(entry, "biteMask")) {
                    frame->alphaLimit = 1;
                    ReadIntAttribute(entry, "alphaLimit", frame->alphaLimit);
                }
            }
            texture = frame;
        } else {
            texture = Render::Texture::CreateFromXml(entry);
        }
        if (!texture)
            return;
        // Name and group are set before registration, because RegisterTexture deletes the texture
        // when the id is already taken.
        texture->name = id;
        texture->group = group;

        // A new group starts with the count 0; a group that is already in use
        // keeps its count, so that its outstanding automatic requests are not
        // forgotten when a description adds to it.
        manager.textures.groupCounts.emplace(group, 0);
        // From here on use `registered`, not `texture`: for a duplicate id it is the first
        // registration's entry, and the pointer offered is dangling.
        ResourceEntry<Render::Texture>* registered = manager.RegisterTexture(id, texture, path, group);
        // Uploads this one entry and leaves the group's count alone. If the count is 0, a later
        // group request still goes through the group, but skips this entry since it is marked
        // uploaded. For a duplicate id the first registration is uploaded, if it was not yet.
        if (upload)
            manager.UploadTextureEntry(*registered);
    }, &guard);
}

// Works like the texture reader, without sheets or hit masks. Here Register reports a duplicate
// and leaves the rejected object to the caller, and a duplicate ends the entry before any upload.
void ReadVolumeTexturesSection(ResourceManagerImpl& manager, TiXmlElement* section)
{
    std::unique_lock<ResourceLock> guard(manager.lock);
    bool sectionUpload = true;
    ReadBoolAttribute(section, "upload", sectionUpload);
    const std::string sectionGroup = AttributeOr(section, "group", "Common");

    ForEachEntry(section, "texture3D", [&](TiXmlElement* entry) {
        const char* id = entry->Attribute("id");
        if (!id)
            return;
        Render::VolumeTexture* volume = Render::VolumeTexture::CreateFromXml(entry);
        if (!volume)
            return;
        const std::string path = AttributeOr(entry, "path", "None");
        bool upload = sectionUpload;
        ReadBoolAttribute(entry, "upload", upload);
        const std::string group = AttributeOr(entry, "group", sectionGroup);
        volume->name = id;
        volume->group = group;

        // As for textures: a group already in use keeps its count.
        manager.volumeTextures.groupCounts.emplace(group, 0);
        if (!manager.volumeTextures.Register(id, volume, path, group)) {
            delete volume;   // the first registration stays
            return;
        }
        // Find cannot miss here, since the registration under this id has just succeeded and the
        // lock is still held.
        if (upload)
            manager.UploadVolumeTextureEntry(*manager.volumeTextures.Find(id));
    }, &guard);
}

// Registers without uploading: the manager's group and id uploads do not visit the animations
// table. The entries get "None" in place of a path.
void ReadAnimationsSection(ResourceManagerImpl& manager, TiXmlElement* section)
{
    const std::string sectionGroup = AttributeOr(section, "group", "Common");
    ForEachEntry(section, "animation", [&](TiXmlElement* entry) {
        const char* id = entry->Attribute("id");
        if (!id)
            return;
        Render::Animation* animation = Render::Animation::Create(entry);
        const std::string group = AttributeOr(entry, "group", sectionGroup);
        // Locked after Create, so that other threads are not kept waiting while the animation is
        // built. The guard ends with the callback, before the loading step, which is why
        // ForEachEntry gets no lock to let go.
        Guard guard(manager.lock);
        if (!manager.animations.Register(id, animation, "None", group))
            delete animation; // the first registration stays
    });
}

void ReadStreamingAnimationsSection(ResourceManagerImpl& manager, TiXmlElement* section)
{
    const std::string sectionGroup = AttributeOr(section, "group", "Common");
    ForEachEntry(section, "animation", [&](TiXmlElement* entry) {
        const char* id = entry->Attribute("id");
        if (!id)
            return;
        Render::StreamingAnimation* animation = Render::StreamingAnimation::Create(entry);
        const std::string group = AttributeOr(entry, "group", sectionGroup);
        Guard guard(manager.lock);
        if (!manager.streamingAnimations.Register(id, animation, animation->GetPath(), group)) {
            delete animation; // the first registration stays
            return;
        }
        ResourceEntry<Render::StreamingAnimation>* registered = manager.streamingAnimations.Find(id);
        // An entry joining a group in use must be uploaded now, because later automatic requests
        // merely raise the count. With a count of 2 it is uploaded here; with 0 it waits for the
        // group's upload, unless the group is "Common", whose entries are uploaded on
        // registration.
        if ((manager.streamingAnimations.Count(group) > 0 || group == "Common") && !registered->uploaded) {
            UploadTimePause pause;
            // Marked before the factory call, as UploadEntry in the manager does, so an upload of
            // the group finds it done.
            registered->uploaded = true;
            GetResourceFactory()->UploadStreamingAnimation(animation);
        }
    });
}

// Follows the same upload rule as streaming animations. The base factory's upload for this kind is
// empty, so unless a subclass overrides it, just the mark changes.
void ReadModelAnimationsSection(ResourceManagerImpl& manager, TiXmlElement* section)
{
    const std::string sectionGroup = AttributeOr(section, "group", "Common");
    ForEachEntry(section, "animation", [&](TiXmlElement* entry) {
        const char* id = entry->Attribute("id");
        if (!id)
            return;
        Render::ModelAnimation* model = Render::ModelAnimation::Create(entry);
        const std::string group = AttributeOr(entry, "group", sectionGroup);
        Guard guard(manager.lock);
        if (!manager.modelAnimations.Register(id, model, "None", group)) {
            delete model; // the first registration stays
            return;
        }
        ResourceEntry<Render::ModelAnimation>* registered = manager.modelAnimations.Find(id);
        if ((manager.modelAnimations.Count(group) > 0 || group == "Common") && !registered->uploaded) {
            UploadTimePause pause;
            registered->uploaded = true;
            GetResourceFactory()->UploadModelAnimation(model);
        }
    });
}

void ReadShadersSection(ResourceManagerImpl& manager, TiXmlElement* section)
{
    const std::string sectionGroup = AttributeOr(section, "group", "Common");
    // The null name accepts child elements of any name, so in this section each child is an entry
    // and takes a loading step.
    ForEachEntry(section, nullptr, [&](TiXmlElement* entry) {
        const char* id = entry->Attribute("id");
        if (!id)
            return;
        Render::ShaderProgram* program = Render::ShaderProgramDX8::Create(entry);
        if (!program)
            return;
        const std::string group = AttributeOr(entry, "group", sectionGroup);
        Guard guard(manager.lock);
        if (!manager.shaders.Register(id, program, "None", group)) {
            delete program;   // the first registration stays
            return;
        }
        // Same rule as for streaming animations; the test for an earlier upload and the marking
        // happen inside UploadShaderEntry.
        if (manager.shaders.Count(group) > 0 || group == "Common")
            manager.UploadShaderEntry(*manager.shaders.Find(id));
    });
}

// Sounds bypass the resource manager's tables and go to MM::Manager, which the manager's group
// uploads and releases call by group name.
void ReadSoundsSection(ResourceManagerImpl&, TiXmlElement* section)
{
    ForEachEntry(section, "sample", [](TiXmlElement* entry) {
        // The reader is given a lookup function rather than the element, so it does not depend on
        // the XML classes. The function gives null for an attribute that is missing.
        MM::SoundEntry sound =
            MM::ReadSoundEntry([entry](const char* name) { return entry->Attribute(name); });
        MM::Manager::Instance()->AddSoundResource(sound);
    });
}

} // namespace Core
