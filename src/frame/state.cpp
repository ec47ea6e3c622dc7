// Definitions of the shared state; everything starts at zero except the
// cursor step mode, as a fresh program's static data would.
#include "frame/state.h"

PictureHeader picture_header;
char current_name[NAME_SIZE];
char fatal_message[FATAL_MESSAGE_SIZE];

volatile int16_t keep_going;
int16_t jump_mode = 1;
int16_t current_palette;

int16_t NodeValues[50][50];
int8_t EdgeRuns[50][50][2];
int16_t *GridRows;
int16_t *GridColumns;
int16_t BottomEdge[410];
int16_t RightEdge[410];

PoolPosition CellIndex[50][50];
int16_t *RecordPool[POOL_BLOCKS];

uint8_t *line_save_buffers;
PrintScreenHandler saved_print_screen_vector;
