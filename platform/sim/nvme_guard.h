// The no-harm guarantee for NVMe controllers, enforced on the simulated PC.
//
// The program may borrow a controller's admin queue the BIOS left running,
// and nothing else: it writes the admin SQ's slots the controller has
// fetched or never been given, INTMS and INTMC (not under MSI-X, where
// they are undefined), the SQ 0 tail doorbell and the CQ 0 head doorbell.
// A tail doorbell hands the controller every entry between its old and its
// new value, and each must be one the program may send: Identify of a
// namespace (CNS 00h), of the controller (01h) or of the active namespace
// list (02h), Get Log Page of the SMART / health log (02h), or Get Features
// of the Number of Queues (07h), not fused, with PRPs, and whatever data
// it moves landing wholly in the program's own buffers. A head doorbell
// may release only completions the controller has posted. Every other
// write to a controller's registers, its completion queue, or a slot of
// its SQ that it has not fetched yet is forbidden: a CC write (enable,
// reset, shutdown), AQA/ASQ/ACQ, NSSR, the I/O queues' doorbells, the
// MSI-X table; and so is every other admin command (Set Features, Format
// NVM, Sanitize, namespace management, firmware, Abort, I/O queues,
// Asynchronous Event Request, ...).
//
// The controller's state is read from the controller as it is at the
// write (its registers, its queue positions, its PCI header), never from
// what the machine was configured with.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "sim/machine/machine.h"

// nullopt: the address is neither a controller's registers nor one of its
// queues; "": permitted; else why it is forbidden.
std::optional<std::string> NvmeWriteVerdict(Machine& machine, uint32_t address, uint32_t value);

// The name of an admin opcode, for messages ("Set Features").
std::string NvmeOpcodeName(uint8_t opcode);
