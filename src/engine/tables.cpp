// Definitions of the engine's tables.
#include "engine/tables.h"

#include <cstring>

int16_t NodeValues[50][50];
int8_t EdgeRuns[50][50][2];
int16_t *GridRows;
int16_t *GridColumns;

void engine_tables_reset(void) {
    std::memset(NodeValues, 0, sizeof NodeValues);
    std::memset(EdgeRuns, 0, sizeof EdgeRuns);
}
