/*
 * Each new Dog puts itself in the global pointer, replacing an earlier one; its behaviours have
 * empty bodies.
 */
#include "Dog.h"

Dog* dogInstance = nullptr;

Dog::Dog() : PeopleParent("Dog", 2) { dogInstance = this; }

Dog::~Dog() { ForgetInstance(dogInstance, this); }

void Dog::WalkTo(const IPoint&, int, float) {}
void Dog::FastFinishCurrentBehaviuor(bool) {}
void Dog::RunTo(const IPoint&, int, float) {}
void Dog::GoInKennel(float) {}
void Dog::RunPlayBall(float) {}
