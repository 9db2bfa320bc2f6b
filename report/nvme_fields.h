// Fields of an NVMe drive's structures as the report shows them: the
// texts of Identify Controller, the size of a namespace, the 128-bit
// counters of the health log.
#pragma once
#include <stdint.h>

#include "common/little_endian.h"
#include "common/text.h"
#include "common/wide_arith.h"
#include "hw/nvme_identify.h"
#include "hw/nvme_layouts.h"

// A 128-bit counter of the health log, lowest byte first.
inline U128 NvmeOword(const uint8_t* at) { return U128{LeQword(at + 8), LeQword(at)}; }

// A text field of `length` bytes, made safe for the screen as every drive
// text is (TrimDriveText).
void NvmeText(const uint8_t* field, uint8_t length, Text& text);

// Offsets in Identify Controller.
inline constexpr uint16_t kNvmeSerial = offsetof(NvmeIdentifyController, sn),
                          kNvmeModel = offsetof(NvmeIdentifyController, mn),
                          kNvmeFirmware = offsetof(NvmeIdentifyController, fr);
inline constexpr uint16_t kNvmeNamespaceCount = offsetof(NvmeIdentifyController, nn);

// Bytes of the namespace in its current LBA format; false when the block
// size is not 512 bytes to 64 KiB or the product does not fit 64 bits.
bool NvmeNamespaceBytes(const NvmeNamespace& ns, uint64_t& bytes);
// log2 of a format's data size (LBADS).
inline uint8_t NvmeFormatShift(uint32_t format) { return static_cast<uint8_t>(format >> 16); }
// Does FLBAS name one of the formats NLBAF says the structure describes?
inline bool NvmeFormatDescribed(const NvmeNamespace& ns) { return ns.current < ns.formats; }
