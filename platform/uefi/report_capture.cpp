/*
 * Copies the report into a growing pool buffer while showing it page by page, then writes the
 * buffer out as a file. ReportCaptureStart sets the state up, each write goes through Keep and
 * then Page, and ReportCaptureFinish shows the table if it was skipped to, saves and waits for a
 * key. Outside that span the active flag makes the other two calls do nothing.
 */
#include "report_capture.h"

#include "console_output.h"
#include "firmware.h"
#include "key_wait.h"
#include "pager.h"
#include "report_file.h"
#include "start_texts.h"

namespace {

bool active;
bool skipping;  // Esc: nothing more is shown until the table
bool lost;      // memory ran out: the file would not be the whole report
uint8_t* kept;
uint32_t used;
uint32_t capacity;
Pager pager;

void Keep(const uint8_t* data, uint16_t length) {
  if (lost) return;
  if (used + length > capacity) {
    // Doubling keeps the copies few, and adding length makes the piece fit even from zero: 100
    // bytes give a capacity of 100, then 50 more give 250.
    const uint32_t bigger = capacity * 2 + length;
    void* fresh = nullptr;
    if (EfiError(Uefi.boot->AllocatePool(EfiLoaderData, bigger, &fresh))) {
      lost = true;
      return;
    }
    uint8_t* to = static_cast<uint8_t*>(fresh);
    for (uint32_t i = 0; i < used; ++i) to[i] = kept[i];
    if (kept != nullptr) Uefi.boot->FreePool(kept);
    kept = to;
    capacity = bigger;
  }
  for (uint16_t i = 0; i < length; ++i) kept[used + i] = data[i];
  used += length;
}

// The prompt on the screen's last row; false when the key was Esc.
bool NextPageWanted() {
  ConsoleShowText(kTextMore);
  const EFI_INPUT_KEY key = WaitForKey();
  ConsoleShowText("\r");
  for (const char* c = kTextMore; *c != 0; ++c) ConsoleShowText(" ");
  ConsoleShowText("\r");
  pager.NextPage();
  return key.ScanCode != kScanEsc;
}

// Shows the bytes a screen at a time; with `skippable`, Esc at a prompt
// stops the showing.
void Page(const uint8_t* data, uint32_t length, bool skippable) {
  while (length > 0 && !(skippable && skipping)) {
    // Without skippable the pause still comes, but Esc counts as another key.
    if (pager.Full() && !NextPageWanted() && skippable) {
      skipping = true;
      return;
    }
    const uint16_t piece = length > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(length);
    const uint16_t n = pager.Fits(data, piece);
    ConsoleShow(data, n);
    pager.Shown(data, n);
    data += n;
    length -= n;
  }
}

}  // namespace

void ReportCaptureStart() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = Uefi.system->ConOut;
  UINTN columns = 80, rows = 25;
  if (out->Mode == nullptr || EfiError(out->QueryMode(out, static_cast<UINTN>(out->Mode->Mode), &columns, &rows))) {
    columns = 80;
    rows = 25;
  }
  pager.Start(static_cast<uint16_t>(columns > 255 ? 255 : columns), static_cast<uint16_t>(rows > 255 ? 255 : rows));
  DropTypedKeys();
  skipping = false;
  lost = false;
  kept = nullptr;
  used = capacity = 0;
  active = true;
}

bool ReportCaptureWrite(const uint8_t* data, uint16_t length) {
  if (!active) return false;
  // Kept even after Esc, when Page shows nothing: the table and the file are taken from these
  // bytes.
  Keep(data, length);
  Page(data, length, true);
  return true;
}

void ReportCaptureFinish() {
  if (!active) return;
  // After a failed allocation the kept bytes stop early, so their last paragraph need not be the
  // table.
  if (skipping && !lost) {
    const uint32_t table = LastParagraph(kept, used);
    ConsoleShowText("\r\n");
    pager.Shown(reinterpret_cast<const uint8_t*>("\r\n"), 2);
    Page(kept + table, used - table, false);
  }
  const bool saved = !lost && WriteReportFile(kept, used);
  ConsoleShowText(saved ? kTextSaved : kTextNotSaved);
  ConsoleShowText(kTextReturn);
  WaitForKey();
  ConsoleShowText("\r\n");
  active = false;
}
