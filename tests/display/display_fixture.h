// The display tests' fixture: a fresh test folder and program state with
// the shipped font loaded and the palettes built, as start-up leaves them
// before it draws anything.
#pragma once

#include "support/harness.h"

#include "display/palette.h"
#include "display/text.h"

class DisplayTest : public OrxTest {
  protected:
    void SetUp() override {
        OrxTest::SetUp();
        load_font();
        build_palettes();
    }
};
