// The boot-manager start and its report file, on the host against a fake
// firmware: the paging, Esc to the table, \DRVSCOPE.TXT, the last lines.
#include <gtest/gtest.h>

#include <string>

#include "fake_firmware.h"
#include "report_capture.h"
#include "report_file.h"

namespace {

const std::u16string kReportName = u"\\DRVSCOPE.TXT";

void Write(const std::string& s) {
  // In pieces as the console writer sends them: one statement at a time.
  size_t at = 0;
  while (at < s.size()) {
    const size_t end = s.find("\r\n", at);
    const size_t n = (end == std::string::npos ? s.size() : end + 2) - at;
    ASSERT_TRUE(ReportCaptureWrite(reinterpret_cast<const uint8_t*>(s.data() + at), static_cast<uint16_t>(n)));
    at += n;
  }
}

std::string Report() {
  std::string r = "DRVSCOPE : banner\r\n\r\n";
  for (int i = 0; i < 60; ++i) r += "  drive line " + std::to_string(i) + "\r\n";
  r += "  Temp\x82rature : 50 \xf8" "C\r\n";  // code page 437: é and °
  r += "\r\nDisk Where  Kind\r\n   0 IDE    disk\r\n";
  return r;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(UefiReportFile, WritesTheBytesAndReplacesAnEarlierLongerFile) {
  FakeFirmware fw;
  fw.files[kReportName] = std::string(5000, 'x');
  const std::string report = "line\r\n\x82t\x82\r\n";
  EXPECT_TRUE(WriteReportFile(reinterpret_cast<const uint8_t*>(report.data()), static_cast<uint32_t>(report.size())));
  EXPECT_EQ(fw.files[kReportName], report);
  EXPECT_EQ(fw.files.size(), 1u);  // nothing else written
}

TEST(UefiReportFile, FailsWithoutAFileSystemOrWhenTheWriteFails) {
  FakeFirmware fw;
  fw.has_file_system = false;
  EXPECT_FALSE(WriteReportFile(reinterpret_cast<const uint8_t*>("x"), 1));
  fw.has_file_system = true;
  fw.writes_fail = true;
  EXPECT_FALSE(WriteReportFile(reinterpret_cast<const uint8_t*>("x"), 1));
}

TEST(UefiBootStart, PagesTheReportWritesItWholeAndWaitsForAKey) {
  FakeFirmware fw;
  fw.typed_early = {Key(u'q')};  // before the program asked: dropped
  fw.keys = {Key(u' '), Key(u' '), Key(u'\r'), Key(u'\r')};
  ReportCaptureStart();
  const std::string report = Report();
  Write(report);
  ReportCaptureFinish();
  EXPECT_EQ(fw.files[kReportName], report);
  const std::string screen = fw.ScreenUtf8();
  EXPECT_EQ(Count(screen, "-- Any key: next page, Esc: the table --"), 2u);  // 66 lines on screens of 24
  EXPECT_EQ(Count(screen, "drive line 59\r\n"), 1u);
  EXPECT_NE(screen.find("Temp\u00e9rature : 50 \u00b0C"), std::string::npos);
  EXPECT_NE(screen.find("The report has been written to \\DRVSCOPE.TXT.\r\nPress a key to return to the firmware."),
            std::string::npos);
  EXPECT_EQ(fw.key_reads, 3);  // two prompts and the last key
  EXPECT_EQ(fw.keys.size(), 1u);
}

TEST(UefiBootStart, EscAtAPromptSkipsToTheTableAndTheFileStaysWhole) {
  FakeFirmware fw;
  fw.keys = {EscKey(), Key(u'\r')};
  ReportCaptureStart();
  const std::string report = Report();
  Write(report);
  ReportCaptureFinish();
  EXPECT_EQ(fw.files[kReportName], report);
  const std::string screen = fw.ScreenUtf8();
  EXPECT_NE(screen.find("drive line 20\r\n"), std::string::npos);
  EXPECT_EQ(screen.find("drive line 40\r\n"), std::string::npos);  // skipped
  EXPECT_NE(screen.find("Disk Where  Kind\r\n   0 IDE    disk\r\n"), std::string::npos);
  EXPECT_EQ(fw.key_reads, 2);
}

TEST(UefiBootStart, SaysSoWhenTheFileCannotBeWritten) {
  FakeFirmware fw;
  fw.rows = 100;  // the whole report on one screen: no prompt
  fw.writes_fail = true;
  fw.keys = {Key(u'\r')};
  ReportCaptureStart();
  Write(Report());
  ReportCaptureFinish();
  const std::string screen = fw.ScreenUtf8();
  EXPECT_EQ(Count(screen, "-- Any key"), 0u);
  EXPECT_NE(screen.find("The report could not be written to \\DRVSCOPE.TXT."), std::string::npos);
  EXPECT_EQ(fw.key_reads, 1);
}

TEST(UefiBootStart, WithoutACaptureTheOutputIsNotKept) {
  FakeFirmware fw;
  EXPECT_FALSE(ReportCaptureWrite(reinterpret_cast<const uint8_t*>("x"), 1));
  ReportCaptureFinish();  // nothing to write, no key waited for
  EXPECT_TRUE(fw.files.empty());
  EXPECT_EQ(fw.key_reads, 0);
}

}  // namespace
