/*
 * Gives the creature classes a base behaviour with little effect: a butterfly keeps its name and
 * alpha, while flock and swarm ignore what they are given.
 */
#include "RanchCreatures.h"

Butterfly::Butterfly(const std::string& n) : name(n) {}
void Butterfly::Update(float) {}
void Butterfly::SetAlpha(float value) { alpha = value; }
GardenObject* Butterfly::Object() { return nullptr; }

void BirdFlock::Update(float) {}
void BirdFlock::SetAlpha(float) {}
bool BirdFlock::IsUnderMouse() { return false; }

void BeeSwarm::Update(float) {}
void BeeSwarm::AcceptMessage(const Message&) {}

void SendChickenToCoop(std::vector<GardenObject*>&) {}
