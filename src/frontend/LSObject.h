// The base of every object of the animated load scene, the banner plane's
// flight path, and the reading of the scene file's elements.
//
// Objects are built from the elements of LoadScreen_Objects.xml (read with
// rapidxml). Positions are logical screen units (1024 x 768, y upwards),
// times seconds. The load screen draws objects with a larger `bound` first,
// so they lie further back.
#pragma once

#include "core/Spline.h"
#include "core/Types.h"

#include <set>
#include <string>

class Message;
namespace Render {
class Texture;
}
namespace rapidxml {
template <class Ch> class xml_node;
}
typedef rapidxml::xml_node<char> LSNode;

// Reading the scene file's attributes: numbers like "%d" and "%f"; a present
// attribute that does not read (or reads no finite number) is 0. Optional
// values take their default when missing; a missing required one reads 0
// and is noted, and the notes of one file make one log line.
namespace LSXml {
// The attribute's text, or null when the element does not have it.
const char* Attribute(const LSNode* node, const char* name);
bool Has(const LSNode* node, const char* name);
std::string Text(const LSNode* node, const char* name);
int Int(const LSNode* node, const char* name, int absent);
float Float(const LSNode* node, const char* name, float absent);
// Required values: 0 (empty text) when missing, noted.
int Int(const LSNode* node, const char* name);
float Float(const LSNode* node, const char* name);
std::string RequiredText(const LSNode* node, const char* name);
// The first child element of that name, or null.
const LSNode* Child(const LSNode* node, const char* name);
// The same for a child the format requires: noted when missing.
const LSNode* RequiredChild(const LSNode* node, const char* name);
// A required point of integer "x" and "y"; (0, 0) parts when missing.
IPoint Point(const LSNode* node);
// The texture named by the required attribute, or null when missing.
Render::Texture* Texture(const LSNode* node, const char* name);
// Notes a gap or a bad value of the element: into the current file's notes
// (see FileNotes), else as a log line of its own.
void Note(const LSNode* node, const std::string& what);

// While one lives, the notes of the reading go to it; when it ends, one
// error line names the file and what it lacked. Without one, every note is
// its own line.
class FileNotes
{
public:
    explicit FileNotes(const std::string& file);
    ~FileNotes();
    FileNotes(const FileNotes&) = delete;
    FileNotes& operator=(const FileNotes&) = delete;

    void Add(const std::string& note);
    int Count() const { return count; }

private:
    std::string file;
    std::set<std::string> notes;
    int count = 0;
    FileNotes* outer = nullptr;
};
} // namespace LSXml

// Truncates toward zero, keeping the value within +-1e6 (none for NaN) so
// that a point read from the file always fits an int.
int LSTrunc(float value);

class LSObject
{
public:
    explicit LSObject(float bound) : bound(bound) {}
    virtual ~LSObject() = default;

    virtual void Update(float dt) = 0;
    virtual void Draw() = 0;
    virtual void MouseMove(const IPoint& /*mouse*/) {}
    virtual void AcceptMessage(const Message& /*message*/) {}

    // The depth key: larger values are drawn first.
    float bound;
};

// One flight path of the banner plane: a "Trajectory" element with its
// "Point" children, "flag" (the banner is towed unless missing or "0") and
// "speed" (150 when missing).
struct LSTrajectory
{
    LSTrajectory() = default;
    explicit LSTrajectory(const LSNode* node);

    // Whether the element gives a path to fly: at least one "Point".
    static bool HasPoints(const LSNode* node);

    SplinePath<FPoint> path;
    bool flag = false;
    // Units a second that time the flight; always above 0.
    float speed = 150.0f;
    // The path ends left of where it starts.
    bool leftwards = false;
};
