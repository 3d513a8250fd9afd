/*
 * Checks how a run's standard output gathers bytes and when it passes them on, against a fake
 * platform that counts the writes and can be told to fail them. Bytes collected wait until they
 * reach the hand-over size, or until a flush, a beep, a report or the close sends them out in the
 * order they came. After a failed write, what was waiting is dropped and a later report goes out
 * alone. When standard output is the terminal, the same calls end in rows of the display instead.
 */
#include "services/standard_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "services/run.h"
#include "services/run_display.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

using testing::failure_of;

class StandardOutputTest : public ::testing::Test {
 protected:
  testing::FakePlatform os;
  kolmaker::Run run{os};
  // Refers to the output that the run owns, so it must be declared after the run.
  StandardOutput& out = run.output();
};

TEST_F(StandardOutputTest, TheDocumentIsHandedOverInLargeWrites) {
  for (int i = 0; i < 1500; ++i) out.collect(" a & b \\\\\r\n");
  EXPECT_LE(os.streams_fake.writes, 1);
  out.close();
  // Each piece is 11 bytes, CR LF included; the 16,500 in all stay below one hand-over of 64 KB.
  EXPECT_EQ(os.streams_fake.output.size(), 1500u * 11);
  EXPECT_LE(os.streams_fake.writes, 2);
  EXPECT_TRUE(os.streams_fake.closed);
}

TEST_F(StandardOutputTest, LinesGoOutAsTheBytesAndTheirEndWould) {
  // Past one hand-over, so that a write falls between the lines.
  std::string expected;
  // The lines come to 96,890 bytes, more than one hand-over and less than two: one write falls
  // within the loop and the close makes the second. Both ways of collecting a line are mixed,
  // since they must give the same bytes.
  for (int i = 0; i < 7000; ++i) {
    const std::string line = " row " + std::to_string(i) + " \\\\";
    if (i % 3 == 0) {
      out.collect_line(line, "\r\n");
    } else {
      out.collect(line, "\r\n");
    }
    expected += line + "\r\n";
  }
  out.collect_line("", "\r\n");
  expected += "\r\n";
  EXPECT_EQ(os.streams_fake.writes, 1);
  EXPECT_GE(os.streams_fake.output.size(), 64u * 1024);
  out.close();
  EXPECT_EQ(os.streams_fake.output, expected);
  EXPECT_EQ(os.streams_fake.writes, 2);
}

TEST_F(StandardOutputTest, LinesAreHandedOverTheMomentTheyReachAHandOver) {
  // Lines of 64 bytes with their ends: the 1,024th reaches 64 KB exactly.
  const std::string line(62, 'x');
  // 1,023 lines are 65,472 bytes, one line short of the hand-over.
  for (int i = 0; i < 1023; ++i) out.collect_line(line, "\r\n");
  EXPECT_EQ(os.streams_fake.writes, 0);
  out.collect_line(line, "\r\n");
  EXPECT_EQ(os.streams_fake.writes, 1);
  EXPECT_EQ(os.streams_fake.output.size(), StandardOutput::kHandOverSize);
}

TEST_F(StandardOutputTest, WhatIsCollectedGoesOutBeforeAnythingElse) {
  out.collect("document ");
  out.write_now("\a");
  out.collect("more ");
  out.write_report("report");
  EXPECT_EQ(os.streams_fake.output, "document \amore report");
}

// Rows handed over from where they are stored come out in their place among
// the bytes collected, however the collection ends.
TEST_F(StandardOutputTest, StoredBytesGoOutInTheirPlace) {
  // Both strings outlive every output below, as bytes handed over from where they are stored have
  // to stay there until they are written.
  const std::string rows(5000, 'r');
  const std::string more(4500, 'm');
  struct Case {
    const char* name;
    void (*end)(StandardOutput& o);
    std::string tail;
  };
  const Case cases[] = {
      {"the close", [](StandardOutput& o) { o.close(); }, ""},
      {"a beep", [](StandardOutput& o) { o.write_now("\a"); }, "\a"},
      {"a report", [](StandardOutput& o) { o.write_report("report"); },
       "report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The run is new for each case but the platform is shared, so its output and its closed mark
    // are reset by hand.
    kolmaker::Run fresh(os);
    StandardOutput& fresh_out = fresh.output();
    os.streams_fake.output.clear();
    os.streams_fake.closed = false;
    fresh_out.collect("head ");
    fresh_out.collect_stored(rows);
    fresh_out.collect(" middle ");
    // A second piece, and a short one, are collected as any bytes.
    fresh_out.collect_stored(more);
    fresh_out.collect_stored(" short");
    fresh_out.collect(" foot");
    // The 9,524 bytes so far are under the hand-over size, so it is the ending of each case that
    // brings them out.
    EXPECT_EQ(os.streams_fake.output, "");
    c.end(fresh_out);
    EXPECT_EQ(os.streams_fake.output,
              "head " + rows + " middle " + more + " short foot" + c.tail);
  }
}

TEST_F(StandardOutputTest, AFailedWriteOfStoredBytesIsNotTriedAgain) {
  const std::string rows(5000, 'r');
  os.streams_fake.fail_writes_with = ENOSPC;
  out.collect("head ");
  out.collect_stored(rows);
  EXPECT_EQ(failure_of([&] { out.flush(); }), Failure::disk_full);
  os.streams_fake.fail_writes_with = 0;
  // The disk has room again, yet neither the head nor the stored rows come back: the failed flush
  // gave up both.
  out.write_report("report");
  EXPECT_EQ(os.streams_fake.output, "report");
}

// Which failure the system's word is, failure_test holds; here, that the
// word of the write is the one raised.
TEST_F(StandardOutputTest, AFailedWriteIsReportedWithItsNumber) {
  struct Case {
    int os_error;
    std::optional<Failure> failure;
  };
  for (const Case& c : {Case{ENOSPC, Failure::disk_full},
                        Case{EPIPE, Failure::device_io_error}}) {
    SCOPED_TRACE(c.os_error);
    // A new run for each error, because an output whose write has failed no longer holds its bytes
    // to try them again.
    kolmaker::Run fresh(os);
    StandardOutput& fresh_out = fresh.output();
    os.streams_fake.fail_writes_with = c.os_error;
    fresh_out.collect("x");
    EXPECT_EQ(failure_of([&] { fresh_out.close(); }), c.failure);
  }
}

TEST_F(StandardOutputTest, AfterAFailedWriteOnlyTheReportIsTriedOnce) {
  os.streams_fake.fail_writes_with = ENOSPC;
  out.collect("document");
  EXPECT_EQ(failure_of([&] { out.flush(); }), Failure::disk_full);
  // The fake counts failed writes too: one for the document, and below a second for the report,
  // with no further try of the document.
  EXPECT_EQ(os.streams_fake.writes, 1);
  out.write_report("report");
  EXPECT_EQ(os.streams_fake.writes, 2);
  // Had the disk room again, the report alone would be written.
  os.streams_fake.fail_writes_with = 0;
  out.write_report("second");
  EXPECT_EQ(os.streams_fake.output, "second");
}

TEST_F(StandardOutputTest, AFailedCloseIsReported) {
  os.streams_fake.fail_close_with = EIO;
  out.collect("x");
  EXPECT_EQ(failure_of([&] { out.close(); }), Failure::device_fault);
  // The bytes had already gone out; the failure comes from the close alone and is raised all the
  // same.
  EXPECT_EQ(os.streams_fake.output, "x");
}

TEST_F(StandardOutputTest, OnTheTerminalItIsShownThroughTheDisplay) {
  os.streams_fake.output_console = true;
  os.terminal_fake.position = platform::CursorPosition{1, 1};
  // No flush is needed before the report: "ab" and "cd" take rows 1 and 2, the report's leading
  // line end moves to row 3, and its last one leaves the cursor on row 4.
  out.collect("ab\r\ncd");
  out.write_report("\r\nreport\r\n");
  EXPECT_EQ(os.streams_fake.output, "");
  EXPECT_EQ(os.streams_fake.writes, 0);
  EXPECT_EQ(run.display().row_text(1).substr(0, 2), "ab");
  EXPECT_EQ(run.display().row_text(2).substr(0, 2), "cd");
  EXPECT_EQ(run.display().row_text(3).substr(0, 6), "report");
  EXPECT_EQ(run.display().cursor_row(), 4);
}

}  // namespace
}  // namespace kolmaker
