#pragma once
// Shared helpers of the customers' table tests: a resource manager that has
// every vegetable picture and chip animation asked for (bare objects, or
// uploaded solid pictures for drawing tests), and the table's settings files
// written into the current folder.

#include "ControlsTestSupport.h"

#include "core/Xml.h"
#include "render/Animation.h"
#include "render/Texture.h"

#include "../core/FilesTestUtil.h"

#include <map>
#include <memory>
#include <string>

namespace vegtest {

// "veg"N and the jar's pictures exist (38 x 40 and 154 x 80), and so do the
// animations "chip"N (one 44 x 44 frame) and "chip_coin" (36 frames). With
// `upload` the pictures are uploaded solid colours: a vegetable red, a chip
// blue, the coin yellow, the jar's back green, its front clear and its shade
// grey.
class TableShelf : public controlstest::PictureShelf
{
public:
    explicit TableShelf(bool upload_ = false) : upload(upload_) {}

    Render::Texture* GetTexture(const std::string& name, bool setFilter) override
    {
        const std::string key = !name.empty() && name[0] == '#' ? name.substr(1) : name;
        if (!Find(key)) {
            if (key.compare(0, 3, "veg") == 0)
                Make(key, 38, 40, Color(255, 0, 0));
            else if (key == "banka_money_back")
                Make(key, 154, 80, Color(0, 255, 0));
            else if (key == "banka_money_front")
                Make(key, 154, 80, Color(0, 0, 0, 0));
            else if (key == "banka_money_shade")
                Make(key, 154, 80, Color(60, 60, 60));
        }
        return PictureShelf::GetTexture(name, setFilter);
    }

    std::shared_ptr<Render::Animation> GetAnimation(const std::string& id) override
    {
        if (id.compare(0, 4, "chip") != 0 || noAnimations)
            return nullptr;
        const bool coin = id == "chip_coin";
        const std::string sheet = "sheet_" + id;
        if (!Find(sheet))
            Make(sheet, coin ? 264 : 44, coin ? 264 : 44, coin ? Color(255, 255, 0) : Color(0, 0, 255));
        TiXmlDocument doc;
        doc.Parse(("<animation id='" + id + "' texture='#" + sheet + "'><frames width='44' height='44' count='" +
                   (coin ? "36" : "1") + "'/><playback fps='16'/></animation>")
                      .c_str());
        return std::shared_ptr<Render::Animation>(Render::Animation::Create(doc.RootElement()));
    }

    bool upload;
    bool noAnimations = false;

private:
    void Make(const std::string& key, int w, int h, const Color& colour)
    {
        if (upload) {
            Add(key, controlstest::Solid(w, h, colour));
            return;
        }
        std::unique_ptr<Render::Texture> t(new Render::Texture());
        t->imageWidth = t->textureWidth = w;
        t->imageHeight = t->textureHeight = h;
        Add(key, std::move(t));
    }
};

// A flight that rises at 100 px/s, slowing by 400 px/s², and travels at 1
// (± 0.1) of its way a second.
const char* const kFlight = "<FlyVegetable dy='100' d2y='-400' timeScaleFly='1'/>";

// Table settings: piles from (100, 500) a step of (0, -100) apart, the
// kinds given, the flight given, and a jar at (500, 300) with `coins`
// places 5 px apart.
inline std::string TableFile(const std::string& kinds, const std::string& flight = kFlight, int coins = 12)
{
    std::string text = "<VegetablesOnTable><Settings><PosFirstKuchi x='100' y='500'/>"
                       "<ShiftKuchi x='0' y='-100'/></Settings>" +
                       kinds + flight + "<CustomerMoneys x='500' y='300'>";
    for (int i = 0; i < coins; ++i)
        text += "<Pos x='" + std::to_string(5 * i) + "' y='0'/>";
    return text + "</CustomerMoneys></VegetablesOnTable>";
}

// A kind of the given id with slots at x offsets (y 0), no scatter, no
// angle and scale 1.
inline std::string Kind(int id, const std::string& xs)
{
    std::string text = "<Vegetable id='" + std::to_string(id) +
                       "' minAngle='0' maxAngle='0' scale_min='1' scale_max='1'>";
    std::size_t at = 0;
    while (at < xs.size()) {
        std::size_t end = xs.find(',', at);
        if (end == std::string::npos)
            end = xs.size();
        text += "<Pos x='" + xs.substr(at, end - at) + "' y='0'/>";
        at = end + 1;
    }
    return text + "<Scatter x='0' y='0'/></Vegetable>";
}

// The bees' settings without particle effects.
inline void WriteBees()
{
    filestest::WriteFile("Binuses_GUI.xml", "<Root><Bonuses><BeesEffect effectTime='1' effectTimeR='0'/>"
                                            "</Bonuses></Root>");
}

} // namespace vegtest
