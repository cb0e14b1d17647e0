// The ranch scene's messages about the characters, the animals and the ranch objects.
#include "Garden.h"

void Garden::AddCharacterRows(MessageRows& rows)
{
    (void)rows;
}
