#include <gtest/gtest.h>

#include "ui/TDBGrid.h"
#include "ui/TForm.h"
#include "ui/TGroupBox.h"
#include "ui/TPanel.h"
#include "ui/TScrollBox.h"

namespace {

// The pending-manifestation screen's nesting: group box, two panels with a
// lowered inner bevel, a borderless scroll box, a filter panel on top and
// the grid filling the rest.
TEST(Alignment, GridFillsTheScreensScrollBox) {
    TForm form(nullptr);
    form.SetClientWidth(991);
    form.SetClientHeight(485);
    auto* group = new TGroupBox(&form);
    group->SetParent(&form);
    group->SetBounds(0, 0, 936, 485);
    auto* fundo = new TPanel(&form);
    fundo->SetParent(group);
    fundo->SetAlign(alClient);
    fundo->SetBevelInner(bvLowered);
    auto* pendencias = new TPanel(&form);
    pendencias->SetParent(fundo);
    pendencias->SetAlign(alClient);
    pendencias->SetBevelInner(bvLowered);
    auto* scroll = new TScrollBox(&form);
    scroll->SetParent(pendencias);
    scroll->SetAlign(alClient);
    scroll->SetBorderStyle(bsNone);
    auto* filtro = new TPanel(&form);
    filtro->SetParent(scroll);
    filtro->SetAlign(alTop);
    filtro->SetHeight(75);
    auto* grid = new TDBGrid(&form);
    grid->SetParent(scroll);
    grid->SetAlign(alClient);

    EXPECT_EQ(grid->Width(), 924);
    EXPECT_EQ(grid->Height(), 385);
    EXPECT_EQ(grid->Top(), 75);
    EXPECT_EQ(filtro->Width(), 924);
}

TEST(Alignment, AlignedChildrenStackAndFollowTheirContainer) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* group = new TGroupBox(&form);
    group->SetParent(&form);
    group->SetAlign(alClient);
    auto make = [&](TAlign align, int size) {
        auto* panel = new TPanel(&form);
        panel->SetParent(group);
        panel->SetBounds(0, 0, size, size);
        panel->SetAlign(align);
        return panel;
    };
    TPanel* top1 = make(alTop, 30);
    TPanel* top2 = make(alTop, 20);
    TPanel* bottom = make(alBottom, 10);
    TPanel* left = make(alLeft, 50);
    TPanel* right = make(alRight, 40);
    TPanel* client = make(alClient, 1);
    // Group box client area: 2 pixels around, the caption line (13 + 2) on top.
    EXPECT_EQ(top1->BoundsRect(), (TRect{2, 15, 398, 45}));
    EXPECT_EQ(top2->BoundsRect(), (TRect{2, 45, 398, 65}));
    EXPECT_EQ(bottom->BoundsRect(), (TRect{2, 288, 398, 298}));
    EXPECT_EQ(left->BoundsRect(), (TRect{2, 65, 52, 288}));
    EXPECT_EQ(right->BoundsRect(), (TRect{358, 65, 398, 288}));
    EXPECT_EQ(client->BoundsRect(), (TRect{52, 65, 358, 288}));

    // Hiding a stacked control gives its room to the others.
    top1->SetVisible(false);
    EXPECT_EQ(top2->Top(), 15);
    EXPECT_EQ(client->Top(), 35);
    // A larger font makes the caption line taller.
    form.Font().SetHeight(-15);
    EXPECT_EQ(top2->Top(), 20);
    // Resizing the form places everything again.
    form.SetBounds(0, 0, 500, 300);
    EXPECT_EQ(client->Width(), 500 - 4 - 50 - 40);
}

}  // namespace
