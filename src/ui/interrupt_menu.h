// The menu that Print Screen opens while a zoom is computed: continue,
// change the palette, or go back to the file menu.
#pragma once

void interrupt_menu(void);
