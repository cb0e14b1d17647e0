/*
 * Accepts jingle requests and ignores them, leaving sound and music untouched.
 */
#include "JingleController.h"

void PlayJingle(const std::string&, float, float)
{
}
