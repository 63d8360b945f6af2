/*
 * Creates new files whose first bytes depend on the extension. Images and RTF come from constants,
 * while office documents are zipped in memory from constant XML parts. create_file_cmd checks the
 * name, picks the content through template_for_name and creates the file exclusively. An extension
 * without a template leads to an empty string and so to an empty file.
 */
#include "fs_services/new_file_templates.h"

#include <zip.h>

#include <memory>

#include "common/path_rules.h"
#include "common/utf8.h"
#include "fs_services/file_entry.h"
#include "fs_services/item_names.h"
#include "fs_services/text_case.h"
#include "platform/file_info.h"
#include "platform/file_ops.h"

namespace fs_services {
namespace {

// A 1x1 white bitmap, 24 bits per pixel, bottom-up.
constexpr unsigned char bitmap_bytes[58] = {
    'B', 'M', 58, 0, 0, 0, 0, 0, 0,    0,    54,   0,    0, 0,         // file header
    40,  0,   0,  0, 1, 0, 0, 0, 1,    0,    0,    0,    1, 0, 24, 0,  // size, width, height, planes, bits
    0,   0,   0,  0, 0, 0, 0, 0, 0,    0,    0,    0,    0, 0, 0,  0,
    0,   0,   0,  0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x00,  // the pixel and the row's padding
};

// A 1x1 fully transparent PNG (RGBA, 8 bits per sample).
constexpr unsigned char png_bytes[67] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,  // signature
    0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,  // IHDR
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00,
    0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54,  // IDAT
    0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D,
    0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,  // IEND
};

constexpr std::string_view rtf_text = "{\\rtf1\\ansi\\deff0 }";

// Macros rather than constants, because adjacent string literals join at compile time and each
// part below becomes a single literal.
#define XML_DECLARATION "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
#define CONTENT_TYPES_START                                                                                \
  XML_DECLARATION                                                                                          \
  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"                         \
  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" \
  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
// Leaves the Relationships element open; each user adds its entries and the closing tag.
#define RELATIONSHIPS_START \
  XML_DECLARATION "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
#define RELATIONSHIP_TYPE(name) "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" name

// The content is only viewed, so it must outlive the archive that reads it; the literals here last
// as long as the program.
struct Part {
  const char* name;
  std::string_view content;
};

// The shared start covers parts by extension (rels, xml); an Override gives the main part its
// specific type. Its PartName must match the zip entry's name with a leading slash:
// "/word/document.xml" for "word/document.xml".
constexpr std::string_view document_content_types = CONTENT_TYPES_START
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
constexpr std::string_view workbook_content_types = CONTENT_TYPES_START
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
constexpr std::string_view presentation_content_types = CONTENT_TYPES_START
    "<Override PartName=\"/ppt/presentation.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/></Types>";

// The package's root relationship, by which a reader finds the main part. The target is relative
// to the package root, so it has no leading slash.
constexpr std::string_view document_relationships =
    RELATIONSHIPS_START "<Relationship Id=\"rId1\" Type=\"" RELATIONSHIP_TYPE(
        "officeDocument") "\" Target=\"word/document.xml\"/></Relationships>";
constexpr std::string_view workbook_relationships =
    RELATIONSHIPS_START "<Relationship Id=\"rId1\" Type=\"" RELATIONSHIP_TYPE(
        "officeDocument") "\" Target=\"xl/workbook.xml\"/></Relationships>";
constexpr std::string_view presentation_relationships =
    RELATIONSHIPS_START "<Relationship Id=\"rId1\" Type=\"" RELATIONSHIP_TYPE(
        "officeDocument") "\" Target=\"ppt/presentation.xml\"/></Relationships>";

constexpr std::string_view document_main = XML_DECLARATION
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body><w:p/></w:body></w:document>";
// The sheet's r:id must equal the Id in the workbook's own relationships, which lead on to the
// worksheet part.
constexpr std::string_view workbook_main = XML_DECLARATION
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
constexpr std::string_view presentation_main = XML_DECLARATION
    "<p:presentation xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>";

// The workbook names a sheet rId1; without these two parts spreadsheet programs refuse the file.
constexpr std::string_view workbook_part_relationships =
    RELATIONSHIPS_START "<Relationship Id=\"rId1\" Type=\"" RELATIONSHIP_TYPE(
        "worksheet") "\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
constexpr std::string_view empty_worksheet = XML_DECLARATION
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/></worksheet>";

#undef RELATIONSHIP_TYPE
#undef RELATIONSHIPS_START
#undef CONTENT_TYPES_START
#undef XML_DECLARATION

// The parts of one package, in the order they enter the zip. Renaming an entry means changing the
// content types and relationships that point to it too.
std::vector<Part> parts_of(OfficeKind kind) {
  switch (kind) {
    case OfficeKind::Document:
      return {{"[Content_Types].xml", document_content_types},
              {"_rels/.rels", document_relationships},
              {"word/document.xml", document_main}};
    case OfficeKind::Workbook:
      return {{"[Content_Types].xml", workbook_content_types},
              {"_rels/.rels", workbook_relationships},
              {"xl/workbook.xml", workbook_main},
              {"xl/_rels/workbook.xml.rels", workbook_part_relationships},
              {"xl/worksheets/sheet1.xml", empty_worksheet}};
    case OfficeKind::Presentation:
      return {{"[Content_Types].xml", presentation_content_types},
              {"_rels/.rels", presentation_relationships},
              {"ppt/presentation.xml", presentation_main}};
  }
  return {};
}

// A DOS date packs years since 1980 in the top 7 bits, then 4 bits of month and 5 of day: 0x0021
// is year 0, month 1, day 1.
constexpr std::uint16_t dos_date_1980_01_01 = 0x0021;
// Zip keeps the Unix mode in the upper 16 bits of the external attributes; octal 0100000 marks a
// regular file and 0644 is its permissions.
constexpr std::uint32_t regular_file_0644 = 0100644u << 16;

// The bytes that an in-memory zip source holds.
std::string read_source(zip_source_t* source) {
  std::string bytes;
  if (zip_source_open(source) != 0) return bytes;
  char chunk[4096];
  // The read gives 0 at the end and a negative value on an error; both end the loop, so no
  // negative count reaches append.
  for (zip_int64_t got; (got = zip_source_read(source, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  zip_source_close(source);
  return bytes;
}

}  // namespace

// Builds the zip in a growing memory buffer and reads it back once the archive is closed. The
// buffer source is reference-counted: the unique_ptr holds one reference and the archive takes
// over a second. Returns an empty string when the buffer or the archive cannot be set up.
std::string build_office_package(OfficeKind kind) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> buffer(zip_source_buffer_create(nullptr, 0, 0, &error),
                                                                   &zip_source_free);
  zip_error_fini(&error);
  if (!buffer) return {};
  zip_source_keep(buffer.get());  // the archive's close would free it otherwise
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
  if (archive == nullptr) {
    // A failed open does not take over the reference added above, so it is given back here; the
    // unique_ptr releases the other.
    zip_source_free(buffer.get());
    return {};
  }
  for (const Part& part : parts_of(kind)) {
    // The last argument, 0, tells libzip not to free the data, which is static. The bytes are not
    // copied but read when the archive is closed.
    zip_source_t* content = zip_source_buffer(archive, part.content.data(), part.content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, part.name, content, 0);
    if (index < 0) {
      // The archive owns the source only once the add has succeeded; until then it must be freed
      // here.
      zip_source_free(content);
      continue;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 6);
    // A fixed date instead of the current time keeps the moment of creation out of the package.
    zip_file_set_dostime(archive, at, 0, dos_date_1980_01_01, 0);
    zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, regular_file_0644);
  }
  // Compression and writing happen in the close. When it fails the archive is still allocated, so
  // it has to be discarded.
  if (zip_close(archive) != 0) zip_discard(archive);
  return read_source(buffer.get());
}

std::string template_for_name(std::string_view name) {
  const auto extension = extension_of(name);
  // The extension is checked as UTF-8 before it is lower-cased; a name without one, or with broken
  // bytes in it, gets no template.
  if (!extension || !common::is_valid_utf8(*extension)) return {};
  const std::string kind = lower_case(*extension);
  // The size is passed explicitly because the bytes contain zeros, at which a plain C string would
  // end.
  if (kind == "bmp") return std::string(reinterpret_cast<const char*>(bitmap_bytes), sizeof bitmap_bytes);
  if (kind == "png") return std::string(reinterpret_cast<const char*>(png_bytes), sizeof png_bytes);
  if (kind == "rtf") return std::string(rtf_text);
  if (kind == "docx") return build_office_package(OfficeKind::Document);
  if (kind == "xlsx") return build_office_package(OfficeKind::Workbook);
  if (kind == "pptx") return build_office_package(OfficeKind::Presentation);
  return {};
}

Result<std::string> create_file_cmd(const std::string& path, const std::string& name) {
  // The name is checked before it is joined to the folder, so a separator or ".." in it cannot
  // lead elsewhere.
  if (auto refusal = name_refusal(name)) return fail("Cannot create file: " + *refusal);
  const std::string file = common::path_rules::join(path, name);
  // Answers the common case before a template is built; the exclusive creation below is what
  // guards against a file that appears in between.
  if (platform::path_exists(file)) return fail("File already exists");
  // Created exclusively: whatever appears at the name meanwhile is never overwritten.
  auto created = platform::create_new_file(file, template_for_name(name));
  if (!created) return fail(naming_failure(created.error(), path, name).within("Cannot create file: "));
  // Creation went through without an error but made nothing: the name was taken after the check
  // above.
  if (!*created) return fail("File already exists");
  return file;
}

}  // namespace fs_services
