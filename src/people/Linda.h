// Linda, the ranch's visitor.
#pragma once

#include "people/PeopleParent.h"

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

    // Whether she was last activated (the ranch object's own active flag is
    // another thing).
    bool IsLindaActive() const { return lindaActive; }

private:
    bool lindaActive = false;
};

// The living Linda, or null.
extern Linda* lindaInstance;
