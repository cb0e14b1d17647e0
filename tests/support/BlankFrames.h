#pragma once
// A streamed animation's frames that hold no pixels (8 x 8 each): an
// animation on them only keeps its time.

#include "render/StreamingAnimation.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

class BlankFrames : public Render::Detail::AnimationDataProvider
{
public:
    explicit BlankFrames(int frames, const std::string& path = "fake") : AnimationDataProvider(path)
    {
        frameWidth = frameHeight = textureWidth = textureHeight = 8;
        frameCount = frames;
        places.resize(std::size_t(frames));
    }
    void Load() override {}
    void Unload() override {}
    void DecodeFrame(int) override {}
    IRect CopyFrame(int, uint8_t*) override { return IRect(); }
};

} // namespace testsupport
