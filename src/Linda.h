// Linda, the ranch's visitor.
#pragma once

#include "PeopleParent.h"

class Linda : public PeopleParent
{
public:
    // Becomes the current Linda.
    Linda();
    ~Linda() override;

    // Activated, her dialogue state is reset and she comes to her place;
    // deactivated, she finishes what she does, walks away and says
    // "NotActiveLinda".
    virtual void SetActiveLinda(bool on);

    bool IsActive() const { return active; }

private:
    bool active = false;
};

// The living Linda, or null.
extern Linda* lindaInstance;
