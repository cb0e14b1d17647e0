// Small builders of model-file text for the scene-graph tests.
#pragma once

#include "render/scene/ContentProvider.h"

#include <string>

namespace stest {

// A unit quad (0..size in x and y) as the inside of a "mesh" element:
// vertices, faces and whatever `extra` adds (bones, attributes go in `attrs`).
inline std::string QuadMesh(float size = 1.0f, const std::string& extra = "", const std::string& attrs = "")
{
    const std::string s = std::to_string(size);
    auto vertex = [](const std::string& x, const std::string& y) {
        return "<vertex x=\"" + x + "\" y=\"" + y + "\" z=\"0\" nx=\"0\" ny=\"0\" nz=\"-1\" tu=\"0\" tv=\"0\"/>";
    };
    return "<mesh" + attrs + "><vertices count=\"4\">" + vertex("0", "0") + vertex(s, "0") + vertex("0", s) +
           vertex(s, s) + "</vertices><faces count=\"2\"><face a=\"0\" b=\"1\" c=\"2\"/><face a=\"1\" b=\"3\" c=\"2\"/>" +
           "</faces>" + extra + "</mesh>";
}

inline std::string Translation(float x, float y, float z)
{
    return "<matrix _11=\"1\" _12=\"0\" _13=\"0\" _14=\"0\" _21=\"0\" _22=\"1\" _23=\"0\" _24=\"0\" "
           "_31=\"0\" _32=\"0\" _33=\"1\" _34=\"0\" _41=\"" + std::to_string(x) + "\" _42=\"" + std::to_string(y) +
           "\" _43=\"" + std::to_string(z) + "\" _44=\"1\"/>";
}

inline SceneGraph::ModelNodePtr Load(const std::string& text)
{
    return SceneGraph::XmlContentProvider().LoadFromText(text, "test model");
}

} // namespace stest
