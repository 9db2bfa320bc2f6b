#include "sim/ide/identify_block.h"

void PutAtaText(DriveSector& block, unsigned first, unsigned words, std::string_view text) {
  auto char_at = [&](size_t i) -> uint16_t {
    return i < text.size() ? static_cast<uint8_t>(text[i]) : static_cast<uint16_t>(' ');
  };
  for (unsigned w = 0; w < words && first + w < block.size(); ++w) {
    block[first + w] = static_cast<uint16_t>(char_at(2 * w) << 8 | char_at(2 * w + 1));
  }
}

DriveSector BuildIdentifyBlock(const IdentifyFields& f) {
  DriveSector block{};
  block[0] = f.general;
  block[1] = f.cylinders;
  block[3] = f.heads;
  block[4] = f.track_bytes;
  block[5] = f.sector_bytes;
  block[6] = f.sectors;
  block[9] = f.vendor_word9;
  PutAtaText(block, 10, 10, f.serial);
  block[20] = f.buffer_type;
  block[21] = f.buffer_sectors;
  block[22] = f.ecc_bytes;
  PutAtaText(block, 23, 4, f.firmware);
  PutAtaText(block, 27, 20, f.model);
  return block;
}

DriveSector ExampleIdentifyWords() {
  return BuildIdentifyBlock(IdentifyFields{
      .general = 0x045A,
      .cylinders = 1024,
      .heads = 16,
      .track_bytes = 0x4800,
      .sector_bytes = 592,
      .sectors = 63,
      .vendor_word9 = 0,
      .serial = "      ABC0001234    ",
      .buffer_type = 3,
      .buffer_sectors = 256,
      .ecc_bytes = 4,
      .firmware = "2.05    ",
      .model = "EXAMPLE  DRIVE 540A",
  });
}

DriveConfig ExampleDrive() {
  DriveConfig drive;
  drive.identify = ExampleIdentifyWords();
  drive.rpm = 5400;
  return drive;
}

MachineConfig DefaultMachine() {
  MachineConfig machine;
  machine.master = ExampleDrive();
  return machine;
}

DriveSector WordsOfBlockBytes(const uint8_t bytes[512]) {
  DriveSector words{};
  for (size_t k = 0; k < words.size(); ++k) {
    words[k] = static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
  }
  return words;
}
