// Places by the ranch's three hive entrances (0, 1, 2): where bees gather
// before they fly in, and the turn a bee's curve takes before an entrance.
#pragma once

#include "core/Math.h"

// A random point in the gathering box of the hive (z -100); other numbers
// use hive 1's box.
Vector3 GetRandomHivePoint(int hive);
// 1: (-80, -30), 2: (-100, -10), any other: (-50, -50); z 0.
Vector3 GetBeeFlightOffset(int hive);
// A random point in front of the hive that a bee's curve passes (z -180);
// other numbers as hive 1 (hive 2 shares its place).
Vector3 GetHiveFrontPoint(int hive);
