// Sources of model content: a provider reads one model file and builds its
// model node with the node tree, meshes, bones and animations.
#pragma once

#include "render/scene/SceneNode.h"

#include <memory>
#include <string>
#include <vector>

namespace SceneGraph {

class ContentProvider
{
public:
    virtual ~ContentProvider();
    // The model built from the file, or empty when nothing could be built.
    virtual std::shared_ptr<ModelNode> Load(const std::string& path) = 0;
};

// Reads the XML model format. It keeps no state: make one for each load.
//
// A file that cannot be opened, that is not well-formed XML or that has no
// "model" element gives an empty result silently; the caller decides what
// to report. A file that has a model but breaks the format's rules (a
// missing required attribute or element, counts that differ from the
// elements given, an index past the vertices, a mesh reference without a
// definition, a bone whose node is not in the model) is refused whole, with
// a log line that says why.
class XmlContentProvider : public ContentProvider
{
public:
    std::shared_ptr<ModelNode> Load(const std::string& path) override;
    // The same from text already in memory; `source` names it in the log.
    std::shared_ptr<ModelNode> LoadFromText(const std::string& text, const std::string& source);

private:
    // Parses the zero-terminated text in place and builds the model.
    std::shared_ptr<ModelNode> Parse(std::vector<char>& buffer, const std::string& source);
};

} // namespace SceneGraph
