/*
 * Reads typed values out of rapidxml elements for the load screen, and builds a flight path from
 * an element's points. The readers accept a null element and fall back to a default, zero, empty
 * text or null, so a bad file still yields usable values. What they find wrong goes through one
 * note function, which hands it to the innermost live collector on the thread, or straight to the
 * log when there is none. A collector writes its notes as a single line when it is destroyed.
 */
#include "frontend/LSObject.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"

#include <rapidxml.hpp>

#include <cmath>

// ---- reading elements -------------------------------------------------------------------------

namespace LSXml {

namespace {

// The notes of the file being read on this thread, if any.
thread_local FileNotes* current = nullptr;

// The most notes one line names.
const int kNamedNotes = 8;

// "Object \"Cloud\"" for an element with a type, else its name.
std::string ElementName(const LSNode* node)
{
    if (!node)
        return "the file";
    std::string name(node->name(), node->name_size());
    if (const char* type = Attribute(node, "type"))
        name += " \"" + std::string(type) + "\"";
    return name;
}

} // namespace

const char* Attribute(const LSNode* node, const char* name)
{
    if (!node)
        return nullptr;
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

bool Has(const LSNode* node, const char* name)
{
    return Attribute(node, name) != nullptr;
}

std::string Text(const LSNode* node, const char* name)
{
    const char* text = Attribute(node, name);
    return text ? std::string(text) : std::string();
}

// The default covers only a missing attribute; text that does not scan gives 0. The float reader
// does the same, so a "WidthQuad" it cannot scan becomes 0 rather than 12, and the lattice then
// falls back to one quad.
int Int(const LSNode* node, const char* name, int absent)
{
    const char* text = Attribute(node, name);
    if (!text)
        return absent;
    int value = 0;
    if (!Core::ScanInt(text, value))
        return 0;
    return value;
}

float Float(const LSNode* node, const char* name, float absent)
{
    const char* text = Attribute(node, name);
    if (!text)
        return absent;
    float value = 0.0f;
    if (!Core::ScanFloat(text, value))
        return 0.0f;
    // Infinity or NaN would spread through every later sum, so it is replaced here and noted.
    if (!std::isfinite(value)) {
        Note(node, "\"" + std::string(name) + "\" is no finite number (0)");
        return 0.0f;
    }
    return value;
}

// Only absence is noted; text that is present but does not scan becomes 0 silently.
int Int(const LSNode* node, const char* name)
{
    if (!Has(node, name))
        Note(node, "\"" + std::string(name) + "\" is missing (0)");
    return Int(node, name, 0);
}

float Float(const LSNode* node, const char* name)
{
    if (!Has(node, name))
        Note(node, "\"" + std::string(name) + "\" is missing (0)");
    return Float(node, name, 0.0f);
}

std::string RequiredText(const LSNode* node, const char* name)
{
    if (!Has(node, name))
        Note(node, "\"" + std::string(name) + "\" is missing (0)");
    return Text(node, name);
}

// Passing null through lets lookups be chained: an absent "attributes" child simply yields every
// default.
const LSNode* Child(const LSNode* node, const char* name)
{
    return node ? node->first_node(name) : nullptr;
}

const LSNode* RequiredChild(const LSNode* node, const char* name)
{
    const LSNode* child = Child(node, name);
    if (!child)
        Note(node, "the child \"" + std::string(name) + "\" is missing (0)");
    return child;
}

IPoint Point(const LSNode* node)
{
    if (!node)
        return IPoint(0, 0);
    return IPoint(Int(node, "x"), Int(node, "y"));
}

Render::Texture* Texture(const LSNode* node, const char* name)
{
    const std::string id = RequiredText(node, name);
    if (id.empty())
        return nullptr;
    return Core::resourceManager.GetTexture(id, true);
}

void Note(const LSNode* node, const std::string& what)
{
    const std::string note = ElementName(node) + ": " + what;
    if (current)
        current->Add(note);
    else
        appLog.LogError("Load screen: " + note);
}

// Collectors nest like a stack through `outer`, so they must be destroyed in reverse order of
// creation, on the thread that made them.
FileNotes::FileNotes(const std::string& name) : file(name), outer(current)
{
    current = this;
}

FileNotes::~FileNotes()
{
    current = outer;
    if (count == 0)
        return;
    std::string text;
    for (const std::string& note : notes) {
        if (!text.empty())
            text += "; ";
        text += note;
    }
    // With eleven different notes, eight are named and the line ends in "and 3 more".
    if (count > static_cast<int>(notes.size()))
        text += "; and " + std::to_string(count - static_cast<int>(notes.size())) + " more";
    appLog.LogError(file + ": " + text);
}

void FileNotes::Add(const std::string& note)
{
    ++count;
    if (static_cast<int>(notes.size()) < kNamedNotes || notes.count(note))
        notes.insert(note);
}

} // namespace LSXml

int LSTrunc(float value)
{
    const float limit = 1.0e6f;
    // Written as a negated comparison so that NaN fails it too and gives 0. Converting a float
    // beyond int's range is undefined, hence the clamp: 2.5e7 gives 1000000, while -3.7 passes and
    // truncates to -3.
    if (!(std::fabs(value) < limit))
        return value > 0.0f ? static_cast<int>(limit) : (value < 0.0f ? -static_cast<int>(limit) : 0);
    return static_cast<int>(value);
}

// ---- the plane's flight path -------------------------------------------------------------------

LSTrajectory::LSTrajectory(const LSNode* node)
{
    for (const LSNode* p = LSXml::Child(node, "Point"); p; p = p->next_sibling("Point"))
        path.addKey(FPoint(LSXml::Float(p, "x"), LSXml::Float(p, "y")));
    path.CalculateGradient(false);
    const char* flagText = LSXml::Attribute(node, "flag");
    // Any text other than exactly "0" sets the flag, even an empty one.
    flag = flagText && std::string(flagText) != "0";
    // No speed would make the flight endless, or run it backwards.
    if (const char* text = LSXml::Attribute(node, "speed")) {
        // A rejected value leaves `speed` as it was initialised.
        float value = 0.0f;
        if (Core::ScanFloat(text, value) && std::isfinite(value) && value > 0.0f)
            speed = value;
        else
            LSXml::Note(node, "\"speed\" " + std::string(text) + " is no number above 0 (150)");
    }
    // Compares only the two ends: a path from x 900 to x 100 counts as leftwards whatever it does
    // between.
    leftwards = path.getGlobalFrame(1.0f).x < path.getGlobalFrame(0.0f).x;
}

bool LSTrajectory::HasPoints(const LSNode* node)
{
    return LSXml::Child(node, "Point") != nullptr;
}
