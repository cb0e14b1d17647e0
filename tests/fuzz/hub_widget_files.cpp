// The hub's settings files from outside. The input is the text of
// "SlotIcons.xml", a zero byte, and the text of "LevelComplete.xml": the slot
// table is read and every accessor asked for every row and column around the
// table, and a money text takes kind 15 from the second file and plays it.
#include "controls/Lock.h"
#include "controls/MoneyCounter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string slots = input.substr(0, split);
    const std::string keys = split == std::string::npos ? std::string() : input.substr(split + 1);

    SlotIcons table;
    table.LoadText(slots, "SlotIcons.xml");
    const int rows = table.GetPurchaseCount();
    for (int row = -1; row <= rows; ++row) {
        const int columns = table.GetIconCount(row);
        for (int column = -1; column <= columns; ++column) {
            table.GetIconTexture(row, column);
            table.GetIconName(row, column);
            table.GetTrianglePos(row, column);
            for (int kind = 0; kind < 4; ++kind)
                table.GetIconParam(row, column, kind);
        }
        table.GetMinPrice(row, false);
        table.GetMinPrice(row, true);
        table.GetIconsPosition(row);
        table.GetToolTipPosition(row);
        table.GetName(row);
        table.GetStateToolTip(row);
        table.GetTextWidth(row);
        if (const SlotIconsPurchase* p = table.GetPurchase(row)) {
            p->GetPriceRange(false);
            p->GetPriceRange(true);
        }
    }

    LetterText text("-25", IPoint(10, 10), IPoint(0, 0), -0.1f, 1.0f);
    text.SetKindFromLevelComplete(keys, "LevelComplete.xml");
    for (float t = -0.5f; t <= 1.5f; t += 0.125f) {
        const float values[] = {text.SizeAt(t), text.AlphaAt(t), text.StretchAt(t),
                                text.AngleAt(t), text.ShiftXAt(t), text.ShiftYAt(t)};
        (void)values;
    }
    while (!text.IsFinished()) {
        text.Update(0.25f);
        text.Draw();
    }
    return 0;
}
