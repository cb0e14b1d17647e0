#include "fauna/Dog.h"

#include "core/Log.h"

Dog* dogInstance = nullptr;

Dog::Dog() : PeopleParent("Dog", 2) { dogInstance = this; }

Dog::~Dog() { ForgetInstance(dogInstance, this); }

void Dog::WalkTo(const IPoint&, int, float) {}
void Dog::FastFinishCurrentBehaviuor(bool) {}
void Dog::RunTo(const IPoint&, int, float) {}
// Until the dog's behaviours are in, these two say what was asked of them.
void Dog::GoInKennel(float factor) { appLog.Write("Dog: GoInKennel " + std::to_string(factor), "Gray"); }
void Dog::RunPlayBall(float factor) { appLog.Write("Dog: RunPlayBall " + std::to_string(factor), "Gray"); }
