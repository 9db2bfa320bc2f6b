// The data structures the controller returns: Identify Namespace, the
// active namespace list and the SMART / health log page.
#pragma once
#include <array>
#include <cstdint>

#include "sim/config/nvme_config.h"

NvmeIdentifyBytes IdentifyNamespaceBytes(const NvmeNamespaceConfig& ns);
// Active namespace IDs above `after`, ascending, up to 1024 of them.
NvmeIdentifyBytes ActiveNamespaceList(const NvmeConfig& config, uint32_t after);
std::array<uint8_t, 512> HealthLogBytes(const NvmeHealthConfig& health);
