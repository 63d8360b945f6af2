// PDF previews through the real command, on small PDF files written here with a valid
// cross-reference table.
#include <gtest/gtest.h>

#include <zlib.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <vector>

#include "fs_services/pdf_preview.h"
#include "fs_services/viewing_fixture.h"
#include "platform/file_read.h"

namespace {

// Builds small PDF files from lists of pages, has the preview command read them and compares its
// whole answer. A test describes pages as content streams; pdf_bytes turns them into numbered
// objects, and the fixture saves the result as doc.pdf and calls get_pdf_preview through the
// harness. A good answer is a header with the page count, then a blank line and the text if the
// first page gives some.
struct ContentStream {
  std::string data;
  bool deflate = false;
  bool broken_filter = false;  // claims Flate but holds something else
};
using Page = std::vector<ContentStream>;  // empty: a page without /Contents

// compressBound gives the largest size the output can need; compress2 then stores the real length
// in size, and the resize cuts off the unused rest.
std::string deflated(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), Z_BEST_SPEED);
  out.resize(size);
  return out;
}

// Object numbers are places in objects plus one, and each page is followed at once by its streams.
// A page of two streams and then a page of one give page 3 with streams 4 and 5, and page 6 with
// stream 7.
std::string pdf_bytes(const std::vector<Page>& pages) {
  std::vector<std::string> objects(2);  // catalog and page tree come first
  std::string kids;
  for (const auto& page : pages) {
    const std::size_t page_number = objects.size() + 1;
    kids += std::to_string(page_number) + " 0 R ";
    std::string contents;
    for (std::size_t i = 0; i < page.size(); ++i) contents += std::to_string(page_number + 1 + i) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
                      (page.empty() ? std::string() : " /Contents [" + contents + "]") + " >>");
    for (const auto& stream : page) {
      const std::string data = stream.deflate ? deflated(stream.data) : stream.data;
      const bool flate = stream.deflate || stream.broken_filter;
      objects.push_back("<< /Length " + std::to_string(data.size()) + (flate ? " /Filter /FlateDecode" : "") +
                        " >>\nstream\n" + data + "\nendstream");
    }
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object's text is appended, so it is the position of its first byte: 9 for
    // the first object, after the nine-byte header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref_at = pdf.size();
  // The count is one more than the objects because the free entry 0 is counted too. Entries must
  // be 20 bytes long, hence the space before the line feed.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    const std::string digits = std::to_string(offset);
    pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref_at) + "\n%%EOF\n";
  return pdf;
}

Page text_page(const std::string& content) { return {ContentStream{content}}; }

const std::string header_1 = "[PDF \xE2\x80\x94 1 pages]";

class PdfPreviewTest : public test_support::ViewingCommandsTest {
 protected:
  test_support::Answer preview_of_path(const std::string& path) {
    return harness.call("get_pdf_preview", Json{{"path", path}});
  }

  std::string preview(const std::vector<Page>& pages) {
    const auto answer = preview_of_path(scratch.write("doc.pdf", pdf_bytes(pages)));
    EXPECT_TRUE(answer.ok) << answer.error;
    return answer.ok ? answer.value.get<std::string>() : std::string();
  }
};

TEST_F(PdfPreviewTest, LiteralStringsOfTheFirstPage) {
  const struct {
    const char* what;
    std::string content;
    std::string body;  // empty: the header alone
  } cases[] = {
      {"two strings", "BT /F1 12 Tf (Hello) Tj (World) Tj ET", "Hello World"},
      {"nested parentheses", "(a (b) c) Tj", "a (b) c"},
      {"escaped parenthesis ends the string", "(a\\)b) Tj", "a\\"},
      {"backslash kept", "(C:\\\\dir) Tj", "C:\\\\dir"},
      {"empty strings add no space", "() (x) () (y)", "x y"},
      {"unclosed string dropped", "(Hello) Tj (World", "Hello"},
      {"control characters become spaces",
       "(a\x01"
       "b\x7F"
       "c\xC2\x85"
       "d)",
       "a b c d"},
      {"tabs and line feeds kept", "(a\tb\nc)", "a\tb\nc"},
      {"white space trimmed", "(  \xE3\x80\x80 x \xC2\xA0)", "x"},
      {"only white space", "( ) (\t\n)", ""},
      {"only hexadecimal strings", "<48656C6C6F> Tj", ""},
      {"content that is not UTF-8", "(caf\xE9) Tj", ""},
      {"no strings at all", "0 0 m 10 10 l S", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(preview({text_page(c.content)}), c.body.empty() ? header_1 : header_1 + "\n\n" + c.body);
  }
}

// The count covers the whole document, but a first page without text does not make the preview
// look at the second. A document of no pages still succeeds.
TEST_F(PdfPreviewTest, OnlyTheFirstPageIsRead) {
  EXPECT_EQ(preview({Page{}, text_page("(Second)")}), "[PDF \xE2\x80\x94 2 pages]");
  EXPECT_EQ(preview({text_page("(First)"), text_page("(Second)"), Page{}}), "[PDF \xE2\x80\x94 3 pages]\n\nFirst");
  EXPECT_EQ(preview({}), "[PDF \xE2\x80\x94 0 pages]");
}

TEST_F(PdfPreviewTest, ContentStreamsAreDecodedAndJoined) {
  EXPECT_EQ(preview({{ContentStream{"(One) Tj"}, ContentStream{"(Two) Tj", true}}}), header_1 + "\n\nOne Two");
  // The second stream cannot be inflated, and that discards the readable text of the first one
  // too.
  EXPECT_EQ(preview({{ContentStream{"(One) Tj"}, ContentStream{"(Two) Tj", false, true}}}), header_1);
}

TEST_F(PdfPreviewTest, LongTextIsCutOnACharacterBoundary) {
  // 4998 bytes and a two-byte character make exactly 5000, which still fits, so no dots follow.
  const std::string exactly = std::string(4998, 'a') + "\xC3\xA9";
  EXPECT_EQ(preview({text_page("(" + exactly + ")")}), header_1 + "\n\n" + exactly);
  // Byte 5000 is the first byte of a two-byte character, and then of a three-byte one.
  EXPECT_EQ(preview({text_page("(" + std::string(4999, 'a') + "\xC3\xA9 tail)")}),
            header_1 + "\n\n" + std::string(4999, 'a') + "...");
  // The three-byte character takes bytes 4999 to 5001, so the cut goes back to 4998; the dots are
  // not counted in the limit.
  EXPECT_EQ(preview({text_page("(" + std::string(4998, 'a') + "\xE2\x82\xAC tail)")}),
            header_1 + "\n\n" + std::string(4998, 'a') + "...");
}

TEST_F(PdfPreviewTest, InflationIsBoundedByTheContentLimit) {
  // The filler alone is as long as the limit, which puts (Late) beyond it; reaching the limit ends
  // the reading without failing it.
  const std::string filler(fs_services::pdf_content_limit, ' ');
  EXPECT_EQ(preview({{ContentStream{"(Early) Tj" + filler + "(Late) Tj", true}}}), header_1 + "\n\nEarly");
  // A character split by the limit does not spoil the text before it.
  const std::string up_to_limit = "(Early) Tj" + std::string(fs_services::pdf_content_limit - 11, ' ');
  // The text before the character is 10 + limit - 11 bytes, one short of the limit, so its first
  // byte falls inside and its second outside.
  EXPECT_EQ(preview({{ContentStream{up_to_limit + "\xC3\xA9 (x)", true}}}), header_1 + "\n\nEarly");
}

TEST_F(PdfPreviewTest, UnreadableDocumentsFail) {
  for (const auto& path : {scratch.write("text.pdf", "just some text"), scratch.path("missing.pdf")}) {
    SCOPED_TRACE(path);
    const auto answer = preview_of_path(path);
    ASSERT_FALSE(answer.ok);
    EXPECT_TRUE(answer.error.starts_with("Cannot open PDF: ")) << answer.error;
    EXPECT_GT(answer.error.size(), std::string("Cannot open PDF: ").size());
  }
}

// A named pipe in the file system is POSIX's.
#ifndef _WIN32
TEST_F(PdfPreviewTest, APipeIsRefusedWithoutWaitingForAWriter) {
  const std::string pipe = scratch.path("b.pdf");
  // Opening a pipe for reading normally waits for a writer. There is none here, so a plain open
  // would hang the test.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const auto answer = preview_of_path(pipe);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, std::string("Cannot open PDF: ") + platform::kNotARegularFile);
}
#endif

}  // namespace
