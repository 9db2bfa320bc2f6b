// The channels the program looks at, built once at start and walked by the
// driver.
//
// Without /A: the primary and the secondary, as the program has always
// known them (the primary's drives are waited for even when its bus
// floats). With /A: the four fixed positions, then every native channel of
// the PCI IDE functions in bus, device, function order, a function's
// primary before its secondary; every channel is probed by reads first.
#pragma once
#include <stdint.h>

#include "hw/channel.h"
#include "hw/pci.h"

// The four fixed positions and the two channels of up to eight PCI IDE
// functions in native mode: more than any PC has (the list's room is
// counted against the one 64 KiB segment the program, its data and its
// stack share); a function past them is left out of the list.
inline constexpr uint8_t kMaxNativeFunctions = 8;
inline constexpr uint8_t kMaxChannels = 4 + 2 * kMaxNativeFunctions;

struct ChannelList {
  IdeChannel channels[kMaxChannels];
  uint8_t count;
};

extern ChannelList Channels;
// What the PCI scan found (under /A), for the lines of the functions the
// program does not read.
extern StorageFunctions StorageScan;

// The list from a scan already made: the legacy pair alone, or with
// `every` the four fixed positions and the native channels.
void BuildChannelList(const StorageFunctions& scan, bool every, ChannelList& list);
// Scans PCI (with `every` only) and builds Channels.
void DiscoverChannels(bool every);
// The PCI IDE function that serves the legacy channel of `kind` in
// compatibility mode, or nullptr.
const PciFunction* CompatibilityFunction(const StorageFunctions& scan, ChannelKind kind);
