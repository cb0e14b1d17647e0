// The ranch's birds, held by value and driven together: they are made from
// the "Bird" elements of the bird settings, switched on and off by type,
// scared off by rain, sent away from places being rebuilt, and every 40 to
// 120 seconds gathered on one point of a gathering place. The first letter
// bird brings the letters.
#pragma once

#include "fauna/Bird.h"

#include <string>
#include <utility>
#include <vector>

class BirdFlock
{
public:
    BirdFlock() = default;
    virtual ~BirdFlock() = default;

    // Replaces the birds (type 3 elements make none) and the gathering
    // places from the "Birds" element; the perch sets and the leaves stay
    // the ranch's.
    virtual void LoadFromXml(const rapidxml::xml_node<char>* element, CreaturePoints* points,
                             std::vector<GardenObject*>* leaves);
    // Every bird's "Bird" element, then a "PointsForSat" per gathering place.
    virtual void SaveToXml(TiXmlElement* element);
    virtual void Update(float dt);
    virtual void SetAlpha(float value);
    // Birds of the type join (true) or leave the ranch.
    virtual void SetPresentByType(bool present, int type);
    // Rain: the present birds are scared off to the margins, and called
    // back when it ends.
    virtual void SetScaredOn();
    virtual void SetScaredOff();
    // The birds perched at the place fly off; an empty name disturbs all.
    virtual void SendMessage(const std::string& place, bool force);
    // The birds leave the mail boxes and the first letter bird brings the
    // letter; whether one started.
    virtual bool OnLetterReady();
    // While it rains no bird takes the mouse.
    virtual bool MouseDown(const IPoint& point);
    virtual bool MouseMove(const IPoint& point);
    virtual bool IsUnderMouse();

    int Count() const { return static_cast<int>(birds.size()); }
    Bird* At(int i) { return &birds[i]; }

    CreaturePoints* Points() const { return points; }
    std::vector<GardenObject*>* Leaves() const { return leaves; }
    bool IsScared() const { return scared; }
    // What the flock was told, in order (for the tests and the developer).
    const std::vector<std::pair<int, int>>& GroupFlags() const { return groupFlags; }
    const std::vector<std::pair<std::string, int>>& SetMessages() const { return setMessages; }
    int LetterBirdRequests() const { return letterBirdRequests; }

    std::vector<Bird> birds;
    float gatherTimer = 100.0f;
    std::vector<std::string> gatherPlaces;

protected:
    bool Raining() const;

    CreaturePoints* points = nullptr;
    std::vector<GardenObject*>* leaves = nullptr;
    bool scared = false;
    std::vector<std::pair<int, int>> groupFlags;
    std::vector<std::pair<std::string, int>> setMessages;
    int letterBirdRequests = 0;
};
