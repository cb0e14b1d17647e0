#include "frontend/LinkNotice.h"

#include "controls/HintWindow.h"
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

void LinkNotice::Update(float dt) { box->Update(dt); }

void LinkNotice::Draw() { box->Draw(); }

bool LinkNotice::Visible() const { return box->drawAlpha > 0.0f; }
