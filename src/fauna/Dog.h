// The ranch's dog.
#pragma once

#include "people/PeopleParent.h"

class Dog : public PeopleParent
{
public:
    // Becomes the ranch's dog.
    Dog();
    ~Dog() override;

    // The dog's walk (action kind 2).
    void WalkTo(const IPoint& point, int pathFlag, float speed) override;
    void FastFinishCurrentBehaviuor(bool finishAll) override;
    // The dog's run (action kind 3).
    virtual void RunTo(const IPoint& point, int pathFlag, float speed);
    // Into or out of the kennel, to sleep.
    virtual void GoInKennel(float factor);
    virtual void RunPlayBall(float factor);
};

// The ranch's dog, or null.
extern Dog* dogInstance;
