// What the two backends share below the platform interface: the screenshot
// file and the clean-up of saves left unfinished when the program ends.
#pragma once

#include <cstdint>

// The 640 x 480 indexed screen as a PNG in the current folder under the next
// free name screen001.png ... screen999.png; an existing file is never
// replaced. Returns false when no name is free or the file cannot be written.
bool save_screenshot(const uint8_t *framebuffer, const uint8_t *registers);

// Removes the temporary files of writes neither committed nor discarded, so
// that ending the program in the middle of a save leaves nothing behind.
void discard_unfinished_writes(void);

// Closes every open file and discards every unfinished write: a fresh
// start for the next run in the same process (the headless backend's tests).
void close_all_files(void);
