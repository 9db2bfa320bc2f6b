// The "nvme" object of a PCI function of class 010802 in a machine file:
// the controller's PCI registers, the state the BIOS left it in, its
// identify data, namespaces and health log (docs/simulated-pc.md).
#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/config/nvme_config.h"

// `where` names the object in messages; paths are taken relative to the
// machine file's directory. Throws MachineFileError.
NvmeConfig ReadNvmeObject(const std::filesystem::path& file, const nlohmann::json& j,
                          const std::string& where);
