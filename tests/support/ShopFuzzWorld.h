#pragma once
// The set-up of the hub's fuzz targets: a ranch that only counts what it is
// told, and the hub's world: the game's screen offscreen, a picture shelf,
// the GUI's sounds recorded, a cursor, and "SlotIcons.xml" in the working
// folder with nine purchases of two icons each.

#include "ranch/Garden.h"

#include "../game/ControlsTestSupport.h"
#include "FuzzSupport.h"

#include <fstream>
#include <string>

namespace hubtest {

class RecordingGarden : public Garden
{
public:
    RecordingGarden() : Garden("Garden") {}
    void AcceptMessage(const Message&) override { ++count; }
    bool MouseDown(const IPoint&) override { return false; }
    void MouseUp(const IPoint&) override {}
    void MouseMove(const IPoint&) override {}
    int count = 0;
};

struct ShopFuzzWorld {
    ShopFuzzWorld()
    {
        std::string table = "<SlotIcons><Purchases>";
        for (int i = 0; i < 9; ++i)
            table += "<Purchase Name='P' numObjects='2'><Icon tex='icon' price='5' designPrice='8'/>"
                     "<Icon tex='icon' price='7' designPrice='9'/><PosIcons x='400' y='300'/></Purchase>";
        std::ofstream("SlotIcons.xml") << table << "</Purchases></SlotIcons>";
    }
    fuzzsupport::OffscreenScreen display{"shop fuzz"};
    controlstest::PictureShelf shelf;
    controlstest::SoundLog sounds;
    controlstest::CursorScope cursor;
};

} // namespace hubtest
