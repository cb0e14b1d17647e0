#include "people/Linda.h"

Linda* lindaInstance = nullptr;

Linda::Linda() : PeopleParent("Linda") { lindaInstance = this; }

Linda::~Linda() { ForgetInstance(lindaInstance, this); }

void Linda::SetActiveLinda(bool on)
{
    lindaActive = on;
    if (on)
        dialogState = 0;
}
