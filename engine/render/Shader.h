// Shader programs: a vertex program and a pixel program read from text
// files, with tables that map constant names to constant registers. The
// resource manager loads, uploads and releases them by group; the render
// device keeps the uploaded ones so that a reset can rebuild them.
//
// The program files are assembly programs of the GL ("!!ARBvp1.0" for the
// vertex file, "!!ARBfp1.0" for the pixel file), chosen because they keep
// the register model the tables speak of: constant register n is
// program.env[n] of the program's kind, four floats each. A vertex program
// reads the engine's vertex arrays as vertex.position, vertex.color and
// vertex.texcoord[0] (the arrays stand in for a vertex declaration) and
// finishes its position with state.matrix.program[0] (see
// Platform::GlDevice). Files are read from the disk, not from the packs.
#pragma once

#include <map>
#include <string>

class TiXmlElement;

namespace Render {

class ShaderProgram
{
public:
    virtual ~ShaderProgram();
    virtual bool Load(const std::string& vertexFile, const std::string& pixelFile) = 0;
    virtual void Upload() = 0;
    virtual void Release() = 0;
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    // `count` floats from `data`, four per register; a count that is not a
    // multiple of four drops the rest.
    virtual void SetVertexConstant(const std::string& name, const float* data, int count) = 0;
    virtual bool HasVertexParam(const std::string& name) = 0;
    virtual void SetPixelConstant(const std::string& name, const float* data, int count) = 0;
    virtual bool HasPixelParam(const std::string& name) = 0;
};

class ShaderProgramDX8 : public ShaderProgram
{
public:
    // A program from its description element ("vs", "ps" and the
    // "VSParam"/"PSParam" children), or null when a file does not load.
    static ShaderProgramDX8* Create(TiXmlElement* element);

    // Fills the parameter tables from the element's children. An entry
    // without "name" or a usable "register" is skipped with a log line.
    explicit ShaderProgramDX8(TiXmlElement* element = nullptr);
    ~ShaderProgramDX8() override;
    ShaderProgramDX8(const ShaderProgramDX8&) = delete;
    ShaderProgramDX8& operator=(const ShaderProgramDX8&) = delete;

    // Reads and checks each named file; its text replaces the kept code.
    // When the device is up the text is also compiled once as a trial, so
    // that a program with errors is refused here (with the GL's message in
    // the log) rather than at its upload. True when no file failed.
    bool Load(const std::string& vertexFile, const std::string& pixelFile) override;
    void Upload() override;
    void Release() override;
    void Bind() override;
    void Unbind() override;
    void SetVertexConstant(const std::string& name, const float* data, int count) override;
    bool HasVertexParam(const std::string& name) override;
    void SetPixelConstant(const std::string& name, const float* data, int count) override;
    bool HasPixelParam(const std::string& name) override;

    // Device side, used around a device reset: deletes both device programs
    // and zeroes the handles; makes them again from the kept code.
    void DeleteDeviceShaders();
    void CreateDeviceShaders();

    unsigned vertexShader = 0;   // GL program names, 0 when none
    unsigned pixelShader = 0;
    std::string vertexCode;      // the program texts ("" when none)
    std::string pixelCode;
    std::map<std::string, int> vertexParams;
    std::map<std::string, int> pixelParams;
};

} // namespace Render
