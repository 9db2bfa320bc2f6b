// What a PCI function's capability list says, read only: whether it sends
// message-signalled interrupts (MSI, MSI-X) and, for a PCI Express
// function, the link it negotiated.
#pragma once
#include <stdint.h>

#include "hw/pci.h"

struct PciCapabilities {
  bool msi_on;       // MSI capability, Message Control bit 0
  bool msix_on;      // MSI-X capability, Message Control bit 15
  bool express;      // a PCI Express capability is there
  uint8_t link_speed;  // Link Status bits 3:0: 1 = 2.5 GT/s ... 6 = 64 GT/s
  uint8_t link_width;  // Link Status bits 9:4: lanes
  // MSI-X: the table's and the pending bits' dwords (offset, BAR in bits
  // 2:0) and the table's number of vectors; 0 vectors: no MSI-X.
  uint16_t msix_vectors;
  uint32_t msix_table;
  uint32_t msix_pba;
};

// Follows the list from register 34h (when status bit 4 says there is
// one), at most 48 entries, so that a list that loops still ends.
void ReadPciCapabilities(const PciFunction& function, PciCapabilities& caps);
