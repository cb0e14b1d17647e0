Note("SkeletalAnimation.lua")
