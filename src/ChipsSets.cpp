/*
 * Load has an empty body, so calling it changes nothing.
 */
#include "ChipsSets.h"

void ChipsSets::Load()
{
}
