// Lines of the extended block that the ATAPI block of a packet device
// prints as well, from the same decoded fields.
#pragma once
#include "report/identify_fields.h"

// ATA versions, PIO modes, Multiword DMA and Ultra DMA, each left out as the
// extended block leaves it out.
void PrintVersionAndModeLines(const DecodedIdentify& f);
// Checksum: correct, wrong or not provided.
void PrintChecksum(const DecodedIdentify& f);
