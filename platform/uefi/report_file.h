// \DRVSCOPE.TXT on the medium the program was started from (the loaded
// image's device, through its simple file system): the report's bytes as
// written, replacing a file of that name. The only thing the program ever
// writes to a disk.
#pragma once
#include <stdint.h>

bool WriteReportFile(const uint8_t* data, uint32_t length);
