/*
 * Wraps one tool-tip box that both messages share, so a new one replaces the last. Each sets the
 * text, places the box, drops the wait and starts the hide timer.
 */
#include "frontend/LinkNotice.h"

#include "controls/HintWindow.h"
#include "render/Text.h"
#include "render/TextTable.h"

LinkNotice::LinkNotice() : box(new HintWindow("", IPoint(0, 0), IPoint(0, 0), 200, "#QuestTooltipTexture", true)) {}

LinkNotice::~LinkNotice() = default;

void LinkNotice::Show(const IPoint& point)
{
    box->SetText(Core::GetTextTable().GetText("LinkNotOpened"));
    box->ShowAt(point);
    box->SetWaitTime(0.0f);
    box->HideAfter(kShowTime);
}

void LinkNotice::ShowPlace(const IPoint& point, const std::string& place)
{
    const TText* words = Core::GetTextTable().GetText("LinkOpenYourself");
    if (!words) {
        Show(point);
        return;
    }
    // The place is the player's own path or a web address: text, never
    // markup.
    std::string escaped;
    // Doubling # and % and putting a backslash before braces keeps them literal: "a{1}#2" becomes
    // "a\{1\}##2".
    for (char c : place) {
        if (c == '{' || c == '}')
            escaped += '\\';
        else if (c == '#' || c == '%')
            escaped += c;
        escaped += c;
    }
    std::unique_ptr<TText> fresh(new TText(words->style, words->GetSource() + "\n" + escaped));
    box->SetText(fresh.get());
    // The previous text is released only after the box has been given the new one.
    placeText = std::move(fresh);
    box->ShowAt(point);
    box->SetWaitTime(0.0f);
    box->HideAfter(kPlaceShowTime);
}

void LinkNotice::Update(float dt) { box->Update(dt); }

void LinkNotice::Draw() { box->Draw(); }

bool LinkNotice::Visible() const { return box->drawAlpha > 0.0f; }
