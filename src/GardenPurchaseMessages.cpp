// The ranch scene's messages about purchases: choosing, buying, selling and the textures of purchases.
#include "Garden.h"

void Garden::AddPurchaseRows(MessageRows& rows)
{
    (void)rows;
}
