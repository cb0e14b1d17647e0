// The hint jar fed from outside. The input is read as a stream of steps:
// each byte picks what happens next (a click on the jar or elsewhere, a
// script press, a message, mouse moves, time), and the hint answers the
// screen gives are built from the following bytes (the answer's name, a
// point of either kind or none, with coordinates that may be huge or not
// numbers). A jar in each mode runs 40 s of 1/60 s frames besides; its
// butterfly and lid must stay finite.
#include "base/GameSounds.h"
#include "ispy/QuestBanka.h"

#include "core/Log.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

void NoBox(const std::string&, const std::string&) {}

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
    float Float()
    {
        switch (Next() % 6) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return 1e30f;
        case 3: return -1e9f;
        default: return static_cast<float>(Next()) * 4.0f;
        }
    }
};

// The screen the jar asks: the answers come from the input.
class FuzzScreen : public GUI::Widget
{
public:
    explicit FuzzScreen(const char* name, Bytes& in) : GUI::Widget(name), bytes(in) {}
    Message QueryState(const Message&) override
    {
        const uint8_t kind = bytes.Next();
        Message answer(kind % 4 == 0 ? "Empty" : "NotEmpty");
        switch (kind % 5) {
        case 1: answer.getVariables().setFPoint("point", FPoint(bytes.Float(), bytes.Float())); break;
        case 2: answer.getVariables().setPoint("point", IPoint(bytes.Next() * 5, bytes.Next() * 3)); break;
        case 3: answer.getVariables().setString("point", "12 34"); break;
        default: break;
        }
        return answer;
    }
    Bytes& bytes;
};

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool Finite(const QuestBanka& jar)
{
    const QuestButterfly& b = jar.butterfly;
    const QuestBankaCover& lid = jar.lid;
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.heading) && std::isfinite(b.wingAngle) &&
           std::isfinite(lid.offset.x) && std::isfinite(lid.offset.y) && std::isfinite(lid.cordAngle) &&
           std::isfinite(jar.timer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        return true;
    }();
    (void)ready;
    static Silence silence;
    SetGameSounds(&silence);
    Bytes in{data, size};
    auto* ispy = new Layer("ISpyField");
    ispy->AddWidget(new FuzzScreen("ISpyField", in));
    Core::guiManager().AddLayer(ispy);
    auto* shop = new Layer("Shop");
    shop->AddWidget(new FuzzScreen("Shop", in));
    Core::guiManager().AddLayer(shop);

    for (const char* mode : {"ispy", "quest", "ranch_ispy"}) {
        QuestBanka jar;
        jar.SetMode(mode, in.Next() % 3 == 0 ? "Iter1History2" : "");
        in.at = 1;
        float seconds = 0.0f;
        int steps = 0;
        while (seconds < 40.0f && steps++ < 20000) {
            const uint8_t step = in.Next();
            switch (step % 9) {
            case 0:
                jar.MouseMove(IPoint(QuestBanka::kJarX, QuestBanka::kJarY));
                jar.MouseDown(IPoint(QuestBanka::kJarX, QuestBanka::kJarY));
                break;
            case 1: jar.MouseMove(IPoint(in.Next() * 4, in.Next() * 3)); break;
            case 2: jar.OnClick(Message("ClickOnQuestButterfly")); break;
            case 3: jar.OnClick(Message("Clear Messages")); break;
            case 4: {
                Message add("Add After Fly Message", std::string(1, static_cast<char>('A' + step % 26)));
                if (step & 0x10)
                    add.getVariables().setInt("message", step);
                jar.AcceptMessage(add);
                break;
            }
            case 5: jar.SetMode(step & 1 ? "quest" : "other", step & 2 ? "Iter1History2" : ""); break;
            case 6: {
                const float dt = static_cast<float>(in.Next()) / 25.0f;
                jar.Update(dt);
                seconds += dt;
                break;
            }
            default:
                jar.Update(1.0f / 60.0f);
                seconds += 1.0f / 60.0f;
                break;
            }
            Check(Finite(jar));
        }
        for (int frame = 0; frame < 40 * 60; ++frame) {
            jar.Update(1.0f / 60.0f);
            if (frame % 600 == 0) {
                jar.MouseMove(IPoint(QuestBanka::kJarX, QuestBanka::kJarY));
                jar.MouseDown(IPoint(QuestBanka::kJarX, QuestBanka::kJarY));
            }
            Check(Finite(jar));
        }
    }
    Core::guiManager().DeleteAllLayers();
    SetGameSounds(nullptr);
    return 0;
}
