/*
 * Owns a list of bees and decides when they fly out and where to. Update advances the bees among
 * the first sendCount in the list; once those of type 0 are all home it draws between a rest and
 * another outing, while a timer sends every bee of type 0 to a newly picked point set. Buying and
 * quest messages switch the swarm off and on through enabled, which Update checks first, whereas
 * StopForQuest and Resume hold and release the bees one by one. Update and ShowBeesOfType share
 * sendCount, so it must be set before bees are shown.
 */
#include "fauna/RanchCreatures.h"
#include "fauna/ZirizBee.h"

#include "base/GameInfo.h"

#include "core/Random.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

float SwarmRand() { return static_cast<float>(RandomDraw()) / 32768.0f; }

} // namespace

BeeSwarm::BeeSwarm() : pause(100.0f + 50.0f * SwarmRand()) {}

BeeSwarm::~BeeSwarm() { Clear(); }

void BeeSwarm::Clear()
{
    for (ZirizBee* bee : bees)
        delete bee;
    bees.clear();
}

// The index is not checked here: i must be at least 0 and below Count().
GardenObject* BeeSwarm::GetBee(int i) const { return bees[static_cast<std::size_t>(i)]; }

void BeeSwarm::LoadFromXml(const rapidxml::xml_node<char>* root, CreaturePoints* sets)
{
    points = sets;
    changedSets.clear();
    // The old bees are deleted before the null check, so a null root leaves an empty swarm rather
    // than the previous one.
    Clear();
    if (!root)
        return;
    for (const rapidxml::xml_node<char>* element = root->first_node("Bee"); element;
         element = element->next_sibling("Bee")) {
        ZirizBee* bee = new ZirizBee(element, points);
        bees.push_back(bee);
        bee->body.LoadTextures();
    }
}

void BeeSwarm::Update(float dt)
{
    if (!enabled)
        return;
    if (!waiting) {
        bool allHome = true;
        const int taking = std::min(Count(), sendCount);
        // UpdateFlight still runs for the remaining type 0 bees after one is found to be out. A
        // sendCount of 0 takes no bees and therefore counts as all home.
        for (int i = 0; i < taking; ++i)
            if (bees[static_cast<std::size_t>(i)]->beeType == 0 && !bees[static_cast<std::size_t>(i)]->UpdateFlight(dt))
                allHome = false;
        if (allHome) {
            // The draw is cut to a whole number: 0 to 6 choose the rest, higher values the free
            // outing.
            if (static_cast<int>(10.0f * SwarmRand()) < 7) {
                // A short rest, then all of them across again.
                pause = 2.0f + 8.0f * SwarmRand();
                pauseTime = 0.0f;
                if (points && points->IsStartPointSet(chosenSet) && static_cast<int>(10.0f * SwarmRand()) > 7) {
                    sendCount = RandomInt(2, 5);
                    ShowBeesOfType(0, true, -1);
                    SetStayHomeOfType(0, true);
                }
                waiting = true;
            } else {
                // A free outing of one to three bees.
                pause = 100.0f + 200.0f * SwarmRand();
                pauseTime = 0.0f;
                sendCount = 1 + static_cast<int>(3.0f * SwarmRand());
                ShowBeesOfType(0, true, -1);
                SetStayHomeOfType(0, false);
                waiting = false;
            }
        }
    }

    pauseTime += dt;
    if (pauseTime > pause) {
        waiting = false;
        pause = 100.0f + 200.0f * SwarmRand();
        pauseTime = 0.0f;
        if (points)
            chosenSet = static_cast<int>(2.0f * SwarmRand()) == 0 ? points->PickRandomStartPoint() : points->PickRandomHive();
        for (ZirizBee* bee : bees)
            if (bee->beeType == 0)
                bee->SendTo(chosenSet);
    }
}

void BeeSwarm::AcceptMessage(const Message& message)
{
    if (message.is("HiveStartBuy") || message.is("HiveStopForQuest")) {
        sendCount = 0;
        waiting = false;
        ShowBeesOfType(0, false, -1);
        enabled = false;
    } else if (message.is("HiveEndBuy") || message.is("HiveQuestEnd")) {
        sendCount = RandomInt(0, 10) >= 8 ? 3 : 2;
        // Without points the -1 tells ShowBeesOfType to leave the current set of the bees alone.
        const int hive = points ? points->PickRandomHive() : -1;
        waiting = false;
        enabled = true;
        ShowBeesOfType(0, true, hive);
    } else if (message.is("KeyPress")) {
        if (!gameInfo.getGlobalBool("DevMode", false))
            for (ZirizBee* bee : bees)
                bee->AcceptMessage(message);
    } else {
        for (ZirizBee* bee : bees)
            bee->AcceptMessage(message);
    }
}

void BeeSwarm::StopForQuest()
{
    stopped = true;
    waiting = false;
    pauseTime = 0.0f;
    // The timer in Update keeps counting while the bees are held, so a long pause puts off the
    // next send-off.
    pause = 1000.0f;
    for (ZirizBee* bee : bees) {
        bee->held = true;
        bee->SetState(11);
    }
}

void BeeSwarm::Resume()
{
    stopped = false;
    pause = 100.0f + 200.0f * SwarmRand();
    pauseTime = 0.0f;
    for (ZirizBee* bee : bees) {
        bee->held = false;
        bee->SetState(0);
    }
}

void BeeSwarm::SendMessageToBees(const std::string& setName)
{
    changedSets.push_back(setName);
    for (ZirizBee* bee : bees)
        bee->OnSetChanged(setName);
}

void BeeSwarm::ShowBeesOfType(int type, bool visible, int set)
{
    // The limit counts places in the list, not bees of the type. With sendCount 3 and types 0, 1,
    // 0, 0, the first and third bee get the new visibility and the fourth is hidden by the second
    // loop.
    const int shown = std::min(Count(), sendCount);
    for (int i = 0; i < shown; ++i) {
        ZirizBee* bee = bees[static_cast<std::size_t>(i)];
        if (bee->beeType != type)
            continue;
        bee->visible = visible;
        if (set != -1) {
            bee->currentSet = set;
            bee->stayHome = false;
            bee->returnTarget = -1;
            bee->SetState(0);
        }
    }
    for (int i = std::max(0, sendCount); i < Count(); ++i)
        if (bees[static_cast<std::size_t>(i)]->beeType == type)
            bees[static_cast<std::size_t>(i)]->visible = false;
}

void BeeSwarm::SetStayHomeOfType(int type, bool value)
{
    for (ZirizBee* bee : bees)
        if (bee->beeType == type)
            bee->stayHome = value;
}

void BeeSwarm::MouseMove(const IPoint& point)
{
    for (ZirizBee* bee : bees)
        bee->MouseMove(point);
}

void BeeSwarm::SaveToXml(TiXmlElement* parent) const
{
    for (ZirizBee* bee : bees)
        bee->SaveToXml(parent);
}
