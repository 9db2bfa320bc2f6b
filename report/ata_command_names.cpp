/*
 * Prints the commands and errors of a drive's log as names, falling back to hexadecimal. Command
 * names sit in packed byte tables built at compile time, which Named walks entry by entry.
 * PutAtaErrorBits puts PutLogSeparator between its names, which reads the console's column to
 * choose between staying on the line and starting a new one.
 */
#include "report/ata_command_names.h"

#include "common/build_variant.h"
#include "common/console_writer.h"
#include "messages/attribute_names.h"
#include "messages/catalogue.h"

namespace {

// The two commands whose features register can be printed too; for others it is ignored.
constexpr uint8_t kSmart = 0xB0, kSetFeatures = 0xEF;

// The commands a drive's error log is likely to hold, by opcode, packed as
// the attribute names are (opcode, length, name).
constexpr AttributeName kCommands[] = {
    {0x06, MakeMessage("DATA SET MANAGEMENT")},   {0x20, MakeMessage("READ SECTORS")},
    {0x24, MakeMessage("READ SECTORS EXT")},      {0x25, MakeMessage("READ DMA EXT")},
    {0x27, MakeMessage("READ NATIVE MAX ADDRESS EXT")}, {0x29, MakeMessage("READ MULTIPLE EXT")},
    {0x2F, MakeMessage("READ LOG EXT")},          {0x30, MakeMessage("WRITE SECTORS")},
    {0x34, MakeMessage("WRITE SECTORS EXT")},     {0x35, MakeMessage("WRITE DMA EXT")},
    {0x39, MakeMessage("WRITE MULTIPLE EXT")},    {0x3F, MakeMessage("WRITE LOG EXT")},
    {0x40, MakeMessage("READ VERIFY SECTORS")},   {0x42, MakeMessage("READ VERIFY SECTORS EXT")},
    {0x47, MakeMessage("READ LOG DMA EXT")},      {0x60, MakeMessage("READ FPDMA QUEUED")},
    {0x61, MakeMessage("WRITE FPDMA QUEUED")},    {0x90, MakeMessage("EXECUTE DEVICE DIAGNOSTIC")},
    {0x91, MakeMessage("INITIALIZE DEVICE PARAMETERS")}, {0xA0, MakeMessage("PACKET")},
    {0xA1, MakeMessage("IDENTIFY PACKET DEVICE")}, {0xB0, MakeMessage("SMART")},
    {0xB1, MakeMessage("DEVICE CONFIGURATION")},  {0xC4, MakeMessage("READ MULTIPLE")},
    {0xC5, MakeMessage("WRITE MULTIPLE")},        {0xC6, MakeMessage("SET MULTIPLE MODE")},
    {0xC8, MakeMessage("READ DMA")},              {0xCA, MakeMessage("WRITE DMA")},
    {0xE0, MakeMessage("STANDBY IMMEDIATE")},     {0xE1, MakeMessage("IDLE IMMEDIATE")},
    {0xE5, MakeMessage("CHECK POWER MODE")},      {0xE7, MakeMessage("FLUSH CACHE")},
    {0xEA, MakeMessage("FLUSH CACHE EXT")},       {0xEC, MakeMessage("IDENTIFY DEVICE")},
    {0xEF, MakeMessage("SET FEATURES")},          {0xF8, MakeMessage("READ NATIVE MAX ADDRESS")},
};
constexpr auto kPackedCommands = PackAttributeNames<PackedSize(kCommands)>(kCommands);
// SMART's subcommands, by its features register.
constexpr AttributeName kSmartFeatures[] = {
    {0xD0, MakeMessage("READ DATA")},          {0xD1, MakeMessage("READ ATTRIBUTE THRESHOLDS")},
    {0xD4, MakeMessage("EXECUTE OFF-LINE IMMEDIATE")}, {0xD5, MakeMessage("READ LOG")},
    {0xD6, MakeMessage("WRITE LOG")},          {0xD8, MakeMessage("ENABLE OPERATIONS")},
    {0xD9, MakeMessage("DISABLE OPERATIONS")}, {0xDA, MakeMessage("RETURN STATUS")},
};
constexpr auto kPackedSmartFeatures = PackAttributeNames<PackedSize(kSmartFeatures)>(kSmartFeatures);

// Error register bits 7 to 0.
constexpr Message kErrorBits[8] = {MakeMessage("ICRC"), MakeMessage("UNC"),  MakeMessage("MC"),
                                   MakeMessage("IDNF"), MakeMessage("MCR"),  MakeMessage("ABRT"),
                                   MakeMessage("NM"),   MakeMessage("AMNF")};

// Each entry is a key, a length and that many characters, so SMART takes 7 bytes and the next key
// follows. A key of 0 ends the table, hence opcode 00h can't be found and comes out in
// hexadecimal. On false, name is left as it was.
bool Named(const uint8_t* table, uint8_t key, Message& name) {
  for (const uint8_t* entry = table; entry[0] != 0; entry += 2 + entry[1]) {
    if (entry[0] == key) {
      name = Message{reinterpret_cast<const char*>(entry + 2), entry[1]};
      return true;
    }
  }
  return false;
}

void PutHex(const Message& before, uint8_t value) { Console.Put(before).Hex(value).Put(MsgHexSuffix); }

}  // namespace

void PutAtaCommand(uint8_t command, uint8_t features) {
  Message name;
  // The UEFI programs must stay within 64 KiB: they name the command by
  // its opcode alone.
  if (kUefiProgram || !Named(kPackedCommands.bytes, command, name)) {
    PutHex(MsgAtaCommand, command);
    return;
  }
  Console.Put(name);
  // A subcommand the table lacks, such as D2h, falls through to the features in parentheses.
  if (command == kSmart && Named(kPackedSmartFeatures.bytes, features, name)) {
    Console.Char(' ').Put(name);
    return;
  }
  // Where the features register says what the command did.
  if (command != kSmart && command != kSetFeatures) return;
  Console.Char(' ').Char('(');
  PutHex(MsgAtaFeatures, features);
  Console.Char(')');
}

// Callers count in width whatever must stay on the line with the text, a trailing comma included,
// since the break below writes its comma without checking for room. At column 70 with a
// two-character separator, a width of 7 just fits and 8 starts a new line.
void PutLogSeparator(uint8_t width) {
  constexpr uint8_t kLineColumns = 79, kContinuation = 6;
  if (Console.Column() + MsgLogComma.length + width <= kLineColumns) {
    Console.Put(MsgLogComma);
    return;
  }
  // The comma stays at the end of the old line, so the new one starts with a name.
  Console.Char(',').Line();
  for (uint8_t i = 0; i < kContinuation; ++i) Console.Char(' ');
}

void PutAtaErrorBits(uint8_t error) {
  // With no bit set the loop below would print nothing.
  if (kUefiProgram || error == 0) {  // the UEFI programs: the register in hexadecimal
    PutHex(MsgAtaError, error);
    return;
  }
  bool first = true;
  for (uint8_t bit = 0; bit < 8; ++bit) {
    // The shift brings register bit 7 - bit under the mask, matching the order of kErrorBits: 84h
    // passes at 0 (ICRC) and at 5 (ABRT).
    if ((error << bit & 0x80) == 0) continue;
    // Room for the name and the comma after it.
    if (!first) PutLogSeparator(static_cast<uint8_t>(kErrorBits[bit].length + 1));
    Console.Put(kErrorBits[bit]);
    first = false;
  }
}
