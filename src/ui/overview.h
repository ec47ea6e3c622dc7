// NEW: the overview picture of the whole set, saved as all.orx.
#pragma once

void new_overview_picture(void);
