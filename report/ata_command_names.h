// ATA commands and error bits by name, as smartctl names them in a drive's
// error log: the names are the standard's and read the same in every
// language.
#pragma once
#include <stdint.h>

// "READ DMA EXT", "SMART READ DATA" (SMART by its features register),
// "SET FEATURES (features 02h)"; a command the table lacks as its opcode,
// "command 0Bh".
void PutAtaCommand(uint8_t command, uint8_t features);
// The error register's bits set, by name from bit 7 down ("ICRC, ABRT");
// "error 00h" when none is. A name that would pass column 79 (with the
// comma after it) goes on the next line, indented.
void PutAtaErrorBits(uint8_t error);
// ", " and then `width` characters to come, or, where they would pass
// column 79, "," and a new line indented under the log's entries.
void PutLogSeparator(uint8_t width);
