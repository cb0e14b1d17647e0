/*
 * Gives places and offsets by hive number, without keeping any state. The random points are drawn
 * anew on each call, so a caller that needs the same one twice must store it. Unknown numbers
 * count as hive 1 for the points but as hive 0 for the offset.
 */
#include "fauna/HivePoints.h"

#include "core/Random.h"

Vector3 GetRandomHivePoint(int hive)
{
    switch (hive) {
    case 0:
        return RandomPointInBox(Vector3(606.0f, 116.0f, -100.0f), Vector3(516.0f, 178.0f, -100.0f));
    case 2:
        return RandomPointInBox(Vector3(673.0f, 36.0f, -100.0f), Vector3(661.0f, 131.0f, -100.0f));
    default:
        return RandomPointInBox(Vector3(661.0f, 91.0f, -100.0f), Vector3(613.0f, 160.0f, -100.0f));
    }
}

Vector3 GetBeeFlightOffset(int hive)
{
    switch (hive) {
    case 1:
        return Vector3(-80.0f, -30.0f, 0.0f);
    case 2:
        return Vector3(-100.0f, -10.0f, 0.0f);
    default:
        return Vector3(-50.0f, -50.0f, 0.0f);
    }
}

Vector3 GetHiveFrontPoint(int hive)
{
    const float x = hive == 0 ? RandomFloat(380.0f, 430.0f) : RandomFloat(287.0f, 337.0f);
    const float y = RandomFloat(70.0f, 90.0f);
    return Vector3(x, y, -180.0f);
}
