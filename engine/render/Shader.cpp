/*
 * Reads the text of a vertex and a pixel program from disk, keeps it in memory and makes device
 * programs from it on demand. A description element fills two tables of constant registers; Load
 * then checks the texts, Upload makes the device programs and enters the object in the render
 * device's list, and Bind and the constant setters work on the device. The kept text is what lets
 * the reset hooks delete the device programs and build them again. Creating and deleting go
 * through the UploadQueue, while binding and setting constants call the device directly.
 */
#include "render/Shader.h"

#include "core/File.h"
#include "core/Log.h"
#include "render/RenderDevice.h"
#include "render/UploadQueue.h"

#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Render {

namespace {

using Kind = Platform::GlDevice::ProgramKind;

Platform::GlDevice& Gl() { return renderDevice.GetDevice(); }

void LogShaderError(const std::string& text)
{
    appLog.WriteError("Shader program", text);
}

// A register number: decimal digits only (an optional sign), in int range,
// not negative.
bool ParseRegister(const char* text, int& out)
{
    if (!text || !*text)
        return false;
    // strtol reports overflow through errno and does not clear it, so an old ERANGE would refuse a
    // good number. "12" gives 12; "12a" stops at the "a" and "-1" is negative, so both are refused
    // and `out` keeps its value.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < 0 || value > INT_MAX)
        return false;
    out = int(value);
    return true;
}

// The children of one kind, in document order; a later name replaces the
// register of an earlier one.
void ReadParams(TiXmlElement* element, const char* childName, std::map<std::string, int>& table)
{
    for (TiXmlElement* child = element->FirstChildElement(childName); child;
         child = child->NextSiblingElement(childName)) {
        const char* name = child->Attribute("name");
        const char* reg = child->Attribute("register");
        int value = 0;
        if (!name || !ParseRegister(reg, value)) {
            LogShaderError(std::string(childName) + " without a \"name\" or a usable \"register\" skipped" +
                           (name ? std::string(" (name ") + name + ")" : std::string()));
            continue;
        }
        table[name] = value;
    }
}

// Text of a program file, checked for the header of its kind.
bool ReadProgramFile(const std::string& file, Kind kind, std::string& text)
{
    int size = 0;
    std::unique_ptr<char[]> data = ReadWholeFile(file, &size);
    if (!data) {
        LogShaderError("Shader file " + file + " could not be read");
        return false;
    }
    std::string read(data.get(), size_t(size));
    // The GL wants the header as the very first characters, so leading blanks are cut from the
    // text handed on. An empty file fails the comparison as well, and `text` is written on success
    // only.
    size_t start = 0;
    while (start < read.size() && std::isspace(static_cast<unsigned char>(read[start])))
        ++start;
    const char* header = kind == Kind::Vertex ? "!!ARBvp1.0" : "!!ARBfp1.0";
    if (read.compare(start, std::string(header).size(), header) != 0) {
        LogShaderError("Shader file " + file + " does not start with " + header);
        return false;
    }
    text = read.substr(start);
    return true;
}

// Compiles once and throws the result away: true when the GL takes the
// text, or when there is no device to ask yet.
bool TrialCompile(const std::string& file, Kind kind, const std::string& text)
{
    if (!renderDevice.IsCreated())
        return true;
    bool ok = true;
    // The function works on references to locals, and `ok` is read right after, so this counts on
    // Run having finished it before returning.
    UploadQueue::Instance().Run([&] {
        std::string error;
        const unsigned id = Gl().CreateProgram(kind, text, error);
        if (!id) {
            LogShaderError("Shader file " + file + ": " + error);
            ok = false;
        }
        Gl().DeleteProgram(kind, id);
    });
    return ok;
}

// The hooks get the program as an argument and capture nothing, so setting them once on the device
// is enough for every program.
void InstallResetHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    RenderDeviceImpl::ResetHooks& hooks = renderDevice.GetResetHooks();
    hooks.releaseShaders = [](ShaderProgramDX8* p) { p->DeleteDeviceShaders(); };
    hooks.recreateShaders = [](ShaderProgramDX8* p) { p->CreateDeviceShaders(); };
}

} // namespace

ShaderProgram::~ShaderProgram() = default;

ShaderProgramDX8* ShaderProgramDX8::Create(TiXmlElement* element)
{
    if (!element)
        return nullptr;
    ShaderProgramDX8* program = new ShaderProgramDX8(element);
    const char* ps = element->Attribute("ps");
    const char* vs = element->Attribute("vs");
    // A missing attribute becomes an empty name, which Load skips, so a program may consist of one
    // stage.
    if (!program->Load(vs ? vs : "", ps ? ps : "")) {
        delete program;
        return nullptr;
    }
    return program;
}

ShaderProgramDX8::ShaderProgramDX8(TiXmlElement* element)
{
    if (!element)
        return;
    ReadParams(element, "VSParam", vertexParams);
    ReadParams(element, "PSParam", pixelParams);
}

ShaderProgramDX8::~ShaderProgramDX8()
{
    Release();
}

bool ShaderProgramDX8::Load(const std::string& vertexFile, const std::string& pixelFile)
{
    // The pixel file is tried even after the vertex file failed, so one call logs the errors of
    // both. A stage that fails keeps its former text. Device programs that exist already are not
    // touched: new text takes effect after DeleteDeviceShaders, because CreateDeviceShaders skips
    // a stage that has a handle.
    bool ok = true;
    std::string text;
    if (!vertexFile.empty()) {
        if (ReadProgramFile(vertexFile, Kind::Vertex, text) && TrialCompile(vertexFile, Kind::Vertex, text))
            vertexCode = text;
        else
            ok = false;
    }
    if (!pixelFile.empty()) {
        if (ReadProgramFile(pixelFile, Kind::Fragment, text) && TrialCompile(pixelFile, Kind::Fragment, text))
            pixelCode = text;
        else
            ok = false;
    }
    return ok;
}

void ShaderProgramDX8::CreateDeviceShaders()
{
    UploadQueue::Instance().Run([this] {
        std::string error;
        if (!vertexShader && !vertexCode.empty()) {
            vertexShader = Gl().CreateProgram(Kind::Vertex, vertexCode, error);
            if (!vertexShader)
                LogShaderError("Vertex program not created: " + error);
        }
        if (!pixelShader && !pixelCode.empty()) {
            pixelShader = Gl().CreateProgram(Kind::Fragment, pixelCode, error);
            if (!pixelShader)
                LogShaderError("Pixel program not created: " + error);
        }
    });
}

void ShaderProgramDX8::DeleteDeviceShaders()
{
    // The handles are copied and zeroed first, so the function given to the queue does not need
    // this object.
    const unsigned vs = vertexShader, ps = pixelShader;
    vertexShader = pixelShader = 0;
    if (!vs && !ps)
        return;
    UploadQueue::Instance().Run([vs, ps] {
        Gl().DeleteProgram(Kind::Vertex, vs);
        Gl().DeleteProgram(Kind::Fragment, ps);
    });
}

// Without a device this only registers the program; the kept text is then compiled when
// CreateDeviceShaders is next called.
void ShaderProgramDX8::Upload()
{
    InstallResetHooks();
    if (renderDevice.IsCreated())
        CreateDeviceShaders();
    renderDevice.AddShaderProgram(this);
}

// The destructor runs this too: neither the device's list nor currentShaderProgram may keep a
// pointer to a deleted program. The texts and tables stay, so Upload can follow again.
void ShaderProgramDX8::Release()
{
    if (renderDevice.IsCreated())
        DeleteDeviceShaders();
    if (renderDevice.currentShaderProgram == this)
        renderDevice.currentShaderProgram = nullptr;
    renderDevice.RemoveShaderProgram(this);
}

void ShaderProgramDX8::Bind()
{
    // currentShaderProgram follows the vertex stage; a program with a pixel stage alone leaves it
    // as it was.
    if (vertexShader) {
        Gl().SetProgram(Kind::Vertex, vertexShader);
        renderDevice.currentShaderProgram = this;
    }
    if (pixelShader)
        Gl().SetProgram(Kind::Fragment, pixelShader);
}

void ShaderProgramDX8::Unbind()
{
    // The vertex program stays until the next drawing routine sets its
    // vertex format.
    Gl().SetProgram(Kind::Fragment, 0);
    renderDevice.currentShaderProgram = nullptr;
}

void ShaderProgramDX8::SetVertexConstant(const std::string& name, const float* data, int count)
{
    const int reg = vertexParams[name];
    // Four floats fill one register: 16 floats sent to register 4 fill registers 4 to 7.
    Gl().SetProgramConstants(Kind::Vertex, reg, data, count >> 2);
}

bool ShaderProgramDX8::HasVertexParam(const std::string& name)
{
    return vertexParams.count(name) != 0;
}

void ShaderProgramDX8::SetPixelConstant(const std::string& name, const float* data, int count)
{
    const int reg = pixelParams[name];
    Gl().SetProgramConstants(Kind::Fragment, reg, data, count >> 2);
}

bool ShaderProgramDX8::HasPixelParam(const std::string& name)
{
    return pixelParams.count(name) != 0;
}

} // namespace Render
