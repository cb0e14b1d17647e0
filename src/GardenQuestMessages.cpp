// The ranch scene's messages about quests, letters, the newspaper, the phone and the persons' stories.
#include "Garden.h"

void Garden::AddQuestRows(MessageRows& rows)
{
    (void)rows;
}
