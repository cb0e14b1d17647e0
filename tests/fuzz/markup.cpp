// Lays out arbitrary marked-up text: runs, escapes, variable and text
// references, wrapping at arbitrary widths, justification and style
// replacement. No layout may read outside its text or fail to end.
//
// The first byte chooses the settings (ignoreSpaces, alignment, width);
// the rest is the source.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Convert.h"
#include "core/GameInfo.h"
#include "render/TextTable.h"
#include "render/Font.h"
#include "render/Text.h"
#include "render/Texture.h"

namespace {

// Variables answer text that holds markup and markers of its own.
class FuzzGameInfo : public IGameInfo {
public:
    void GetLocalValue(std::string& out, const std::string& name, const std::string&) override
    {
        out = "{" + name + "}#" + name + "#%" + name;
    }
    void setLocalString(const std::string&, const std::string&) override {}
};

std::string Description()
{
    std::string text = "ascent = 8\ndescent = 2\nheight = 12\nxOffset = 1\nyOffset = 1\nnumChars = 200\n";
    for (int c = 0; c < 200; ++c) {
        const int code = c < 100 ? 32 + c : 0xA0 + c * 37;
        text += "char = " + std::to_string(code) + "; A = " + std::to_string(c % 3) + "; B = " +
                std::to_string(1 + c % 7) + "; C = " + std::to_string(c % 2) + "; x = 0; y = 0; \n";
    }
    return text;
}

// A font that counts as loaded without a drawing device: its texture is
// marked uploaded and is never released.
void RegisterFont(const std::string& name)
{
    FontMetrics metrics(name, Description(), 64, 64, 1, 0);
    Render::Texture* texture = new Render::Texture();
    texture->deviceTexture = 1;
    texture->uploaded = 1;
    metrics.texture = texture;
    LoadFont(metrics);
    FindFont(name)->sharedTexture = true;
}

bool Setup()
{
    RegisterFont("default");
    RegisterFont("big");
    static FuzzGameInfo info;
    info.temps["v"].setString("value {scale=2}x{} #v#");
    Core::GetTextTable().texts["t"] = new TText("", "ref #v# {font=big}%t%{}");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    (void)ready;
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);

    SetIgnoreSpaces((flags & 1) != 0);
    static const char* const aligns[] = {"left", "right", "center", "width"};
    std::string spec = "align=" + std::string(aligns[(flags >> 1) & 3]);
    const int widths[] = {0, 1, 7, 40, 200, -3, 10000, 13};
    spec += " width=" + std::to_string(widths[(flags >> 3) & 7]);
    if (flags & 0x40)
        spec += " scale=0.5";
    if (flags & 0x80)
        spec += " font=missing";

    // The text's own parts (the source also runs through a whole layout).
    std::string substituted = source;
    SubstituteTextReferences(substituted);
    SplitTextRuns(source);
    TextStyle style;
    ApplyStyleSpec(style, source);

    TText text(spec, source);
    volatile std::size_t n = text.GetText().size() + std::size_t(text.GetSize().width);
    (void)n;

    TText copy(text);
    copy.Refresh();
    copy.Relayout();
    TextStyle wider = copy.GetStyle();
    wider.width += 17.0f;
    wider.color = Color(1, 2, 3, 4);
    copy.ReplaceStyle(copy.GetStyle(), wider);
    copy.Justify();
    text = copy;

    SetIgnoreSpaces(false);
    return 0;
}
