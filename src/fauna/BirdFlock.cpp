/*
 * Drives all birds as one list: loading fills it, Update counts down to the next gathering and
 * then moves each bird, and the remaining calls pass one order or mouse event along the list. The
 * perch sets and the leaves are borrowed pointers, handed on to the birds at loading. Group and
 * place orders are also logged in the order they came, whether or not a bird reacts.
 */
#include "fauna/BirdFlock.h"

#include "fauna/RanchCreatures.h"
#include "ranch/Garden.h"

#include "core/Random.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

float R() { return static_cast<float>(RandomDraw()) / 32768.0f; }

} // namespace

void BirdFlock::LoadFromXml(const rapidxml::xml_node<char>* element, CreaturePoints* sets,
                            std::vector<GardenObject*>* leavesList)
{
    points = sets;
    leaves = leavesList;
    birds.clear();
    if (element)
        for (const GardenXmlNode* e = element->first_node("Bird"); e; e = e->next_sibling("Bird")) {
            const int type = GardenIntAttribute(e, "type", 0);
            if (type != 3)
                birds.push_back(Bird(e, "Bird", type, points, leaves));
        }
    // The first gathering comes after 40 to 100 seconds, later ones after 40 to 120; a draw of 0.5
    // gives 70 here and 80 in Update.
    gatherTimer = R() * 60.0f + 40.0f;
    gatherPlaces.clear();
    if (element)
        for (const GardenXmlNode* e = element->first_node("PointsForSat"); e; e = e->next_sibling("PointsForSat"))
            gatherPlaces.push_back(GardenAttribute(e, "name"));
}

void BirdFlock::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    for (Bird& bird : birds)
        bird.SaveToXml(element);
    // InsertEndChild stores a copy of the temporary element and returns that copy, so the name has
    // to be set on the returned node.
    for (const std::string& place : gatherPlaces)
        element->InsertEndChild(TiXmlElement("PointsForSat"))->ToElement()->SetAttribute("name", place.c_str());
}

void BirdFlock::Update(float dt)
{
    gatherTimer -= dt;
    if (gatherTimer < 0.0f) {
        gatherTimer = R() * 80.0f + 40.0f;
        if (!gatherPlaces.empty()) {
            // The min keeps the index inside the list should the scaled draw reach its size; with
            // 3 places, 0.5 picks index 1.
            const std::size_t which =
                std::min(gatherPlaces.size() - 1, static_cast<std::size_t>(R() * static_cast<float>(gatherPlaces.size())));
            const std::string& place = gatherPlaces[which];
            if (!birds.empty() && points) {
                const int s = birds.front().FindPointSet(place);
                if (s != -1) {
                    const int p = static_cast<int>(R() * static_cast<float>(points->At(s).GetPointCount()));
                    // Shared by reference: a bird that accepts takes the value and adds 0.25, so
                    // the birds settle at 0.25, 0.5, 0.75 and so on instead of on one spot.
                    float position = 0.25f;
                    for (Bird& bird : birds)
                        if (bird.present)
                            bird.FlyToPoint(s, p, position);
                }
            }
        }
    }
    for (Bird& bird : birds)
        bird.Update(dt);
}

void BirdFlock::SetAlpha(float value)
{
    for (Bird& bird : birds)
        bird.alpha = value;
}

void BirdFlock::SetPresentByType(bool present, int type)
{
    groupFlags.push_back(std::make_pair(present ? 1 : 0, type));
    for (Bird& bird : birds)
        if (bird.birdType == type)
            bird.present = present;
}

void BirdFlock::SetScaredOn()
{
    scared = true;
    for (Bird& bird : birds)
        if (bird.present) {
            bird.scared = true;
            bird.Disturb();
        }
}

void BirdFlock::SetScaredOff()
{
    scared = false;
    for (Bird& bird : birds)
        if (bird.present) {
            bird.scared = false;
            bird.Disturb();
        }
}

void BirdFlock::SendMessage(const std::string& place, bool force)
{
    setMessages.push_back(std::make_pair(place, force ? 1 : 0));
    for (Bird& bird : birds) {
        if (place.empty())
            bird.Disturb();
        else
            bird.OnPlaceMessage(place, force);
    }
}

bool BirdFlock::OnLetterReady()
{
    ++letterBirdRequests;
    // The boxes are cleared before the delivery starts, and without force.
    for (const char* box : {"MailBoxOld", "MailBoxP0Eur", "MailBoxP0Amer", "MailBoxP0Mex"})
        SendMessage(box, false);
    // Only the first bird of type 2 is asked; if it refuses, no other is tried.
    for (Bird& bird : birds)
        if (bird.birdType == 2)
            return bird.BringLetter();
    return false;
}

bool BirdFlock::Raining() const { return gardenInstance && gardenInstance->IsRaining(); }

bool BirdFlock::MouseDown(const IPoint& point)
{
    if (Raining())
        return false;
    // List order decides: the first bird that takes the click ends the search.
    for (Bird& bird : birds)
        if (bird.MouseDown(point))
            return true;
    return false;
}

bool BirdFlock::MouseMove(const IPoint& point)
{
    if (Raining())
        return false;
    for (Bird& bird : birds) {
        bird.MouseMove(point);
        if (bird.IsUnderMouse())
            return true;
    }
    return false;
}

bool BirdFlock::IsUnderMouse()
{
    if (Raining())
        return false;
    for (const Bird& bird : birds)
        if (bird.IsUnderMouse())
            return true;
    return false;
}
