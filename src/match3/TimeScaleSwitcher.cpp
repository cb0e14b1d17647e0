#include "match3/TimeScaleSwitcher.h"

#include "core/Convert.h"
#include "render/Font.h"
#include "render/RenderDevice.h"

namespace {

const char* const kSpeeds[] = {"1.0", "0.5", "0.2", "0.1", "3.0", "10.0", "30.0", "100.0"};
const int kSpeedCount = sizeof(kSpeeds) / sizeof(kSpeeds[0]);

float SpeedAt(int i)
{
    return ParseFloat(kSpeeds[i]);
}

} // namespace

void TimeScaleSwitcher::OnKey(int code)
{
    bool faster;
    if (code == kScrollLockKey)
        faster = true;
    else if (code == kPauseKey)
        faster = false;
    else
        return;
    for (int step = 1; step <= kSpeedCount; ++step) {
        const int next = (index + step) % kSpeedCount;
        const float value = SpeedAt(next);
        if (faster ? value >= 1.0f : value <= 1.0f) {
            index = next;
            return;
        }
    }
}

float TimeScaleSwitcher::GetScale() const
{
    return SpeedAt(index);
}

const std::string& TimeScaleSwitcher::GetText() const
{
    static const std::string texts[kSpeedCount] = {kSpeeds[0], kSpeeds[1], kSpeeds[2], kSpeeds[3],
                                                   kSpeeds[4], kSpeeds[5], kSpeeds[6], kSpeeds[7]};
    return texts[index];
}

void TimeScaleSwitcher::Draw() const
{
    if (index == 0)
        return;
    SetCurrentFont("arial");
    const RenderDeviceImpl& device = renderDevice;
    PrintText(device.GetScreenWidth() - 10, device.GetScreenHeight() - 50,
                      "time scale " + GetText(), 1.0f, 1, false);
}
