#pragma once
// A drawing test on the shipped content: the render tests' offscreen frame
// (RenderTest) with content/ as the working folder from SetUp to TearDown.

#include "ContentFolder.h"

#include "../render/RenderFixture.h"

#include <gtest/gtest.h>

namespace testsupport {

class ContentRenderTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(contentFolder.Enter());
    }
    void TearDown() override
    {
        EXPECT_TRUE(contentFolder.Leave());
        RenderTest::TearDown();
    }

    ContentFolder contentFolder;
};

} // namespace testsupport
