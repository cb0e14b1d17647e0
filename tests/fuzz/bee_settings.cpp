// The ranch's bee settings from outside: the input's first part is
// Ranch_BeeSettings.xml, read with the ranch's bounds into the point sets
// and the swarm; its last bytes (up to 3000, a quarter of it) steer 3000
// frames: each byte picks a time step (0 among them), a hive message, the
// rain's stop and resume, a changed set by each set's name, a mouse move
// over a bee or a developer key. No position may become NaN.
#include "../support/FuzzSupport.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "fauna/RanchCreatures.h"
#include "fauna/ZirizBee.h"

#include "core/Random.h"

#include <rapidxml.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const float kSteps[] = {0.0f, 0.016f, 0.05f, 0.2f, 1.0f, 7.0f};
const char* const kMessages[] = {"HiveStartBuy", "HiveEndBuy", "HiveStopForQuest", "HiveQuestEnd", "KeyPress", "Other"};

void CheckFinite(const ZirizBee& bee)
{
    for (float v : {bee.x, bee.y, bee.yBound, bee.position.x, bee.position.y, bee.position.z, bee.tilt})
        if (!std::isfinite(v))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = fuzzsupport::OwnFolder("bee_settings");
    static fuzzsupport::SilentSounds sounds;
    fuzzsupport::InFolder inside(folder);
    SeedRandom(1);
    std::size_t steer = size / 4;
    if (steer > 3000)
        steer = 3000;
    const std::size_t fileSize = size - steer;
    fuzzsupport::WriteFile(folder / "Ranch_BeeSettings.xml", data, fileSize);
    const uint8_t* control = data + fileSize;

    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText("Ranch_BeeSettings.xml", text, 4u << 20, 32, found))
        return 0;
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        return 0;
    }
    const rapidxml::xml_node<char>* root = document.first_node();
    if (!root)
        return 0;

    CreaturePoints points;
    points.LoadFromXml(root);
    // As the ranch opens them: every set at the variant the input picks.
    points.MarkStartPointsByName(steer > 0 ? control[0] % 5 : 0);
    BeeSwarm swarm;
    swarm.LoadFromXml(root, &points);

    for (int frame = 0; frame < 3000; ++frame) {
        const uint8_t b = static_cast<std::size_t>(frame) + 1 < steer ? control[frame + 1] : 0;
        switch (b % 8) {
        case 0:
        case 1:
        case 2:
            break;
        case 3:
            swarm.AcceptMessage(Message(kMessages[(b / 8) % (sizeof kMessages / sizeof *kMessages)],
                                        std::to_string(b)));
            break;
        case 4:
            if (b & 8)
                swarm.StopForQuest();
            else
                swarm.Resume();
            break;
        case 5: {
            const int set = (b / 8) % (points.Count() + 1);
            swarm.SendMessageToBees(set < points.Count() ? points.At(set).name : std::string("Hive"));
            break;
        }
        case 6:
            if (swarm.Count() > 0) {
                const ZirizBee* bee = swarm.BeeAt((b / 8) % swarm.Count());
                const float dx = static_cast<float>((b % 16) - 8), dy = static_cast<float>((b / 16) % 16 - 8);
                if (std::fabs(bee->x) < 1.0e6f && std::fabs(bee->y) < 1.0e6f)
                    swarm.MouseMove(IPoint(static_cast<int>(bee->x + dx), static_cast<int>(bee->y + dy)));
            }
            break;
        default:
            gameInfo.setGlobalBool("DevMode", (b & 8) != 0);
            swarm.AcceptMessage(Message("KeyPress", "-115"));
            break;
        }
        swarm.Update(kSteps[(b / 3) % (sizeof kSteps / sizeof *kSteps)]);
        for (int i = 0; i < swarm.Count(); ++i)
            CheckFinite(*swarm.BeeAt(i));
    }
    gameInfo.setGlobalBool("DevMode", false);
    return 0;
}
