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

}  // namespace
