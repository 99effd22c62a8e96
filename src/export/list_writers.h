#pragma once
// The list exports: the five own layouts (fixed-width text, CSV, XML, HTML, MHTML) and the Word
// and Excel files of the interactive exports, rendered as bytes and written to a file.
//
// Every file is UTF-8 with CR LF line ends. Cell texts come from outside (host names, NetBIOS
// names, banners), and any host may choose them: every cell is one line of valid UTF-8 without
// control characters (shown as '?') nor the characters XML 1.0 forbids; XML and HTML escape
// them, MHTML escapes them and encodes them as quoted-printable, CSV quotes a field that holds a
// comma or a quote (RFC 4180) and writes a cell a spreadsheet would take for a formula ('=',
// '+', '-', '@' first, not a plain number) with a leading apostrophe.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "export/export_sink.h"
#include "export/list_model.h"

namespace vtx {

enum class ListFormat { Text, Csv, Xml, Html, Mhtml, Doc, Xls };
// "txt", "csv", "xml", "html", "mhtml", "doc", "xls".
std::optional<ListFormat> ListFormatNamed(std::string_view name);

// The BMP file form of icon i of the list's small icons, or nothing when there is no such icon.
using IconBitmaps = std::function<std::optional<std::vector<std::uint8_t>>(int icon)>;

inline constexpr std::size_t kMaxExportColumns = 128;
// The columns a writer exports: at most kMaxExportColumns.
std::size_t ExportedColumns(const ListSource& list);

// Each writes its layout into the sink, reading the rows one at a time; false (nothing written)
// when the layout writes nothing (no columns; for XML no element names).
bool StreamListText(const ListSource& list, ExportSink& out);
bool StreamListCsv(const ListSource& list, ExportSink& out);
bool StreamListXml(const ListSource& list, const XmlNames& names, ExportSink& out);
bool StreamListHtml(const ListSource& list, ExportSink& out);
bool StreamListMhtml(const ListSource& list, const IconBitmaps& icons, ExportSink& out);
// Word: an RTF document, the rows as lines on tab stops under a bold heading line. Excel: an XML
// Spreadsheet 2003 workbook with one sheet. Both open in Word, Excel and LibreOffice.
bool StreamListDoc(const ListSource& list, ExportSink& out);
bool StreamListXls(const ListSource& list, ExportSink& out);
bool StreamList(ListFormat format, const ListSource& list, const XmlNames& names, const IconBitmaps& icons,
                ExportSink& out);

// The same, whole in a string; nothing when the layout writes nothing.
std::optional<std::string> RenderListText(const ListSource& list);
std::optional<std::string> RenderListCsv(const ListSource& list);
std::optional<std::string> RenderListXml(const ListSource& list, const XmlNames& names);
std::optional<std::string> RenderListHtml(const ListSource& list);
std::optional<std::string> RenderListMhtml(const ListSource& list, const IconBitmaps& icons);
std::optional<std::string> RenderListDoc(const ListSource& list);
std::optional<std::string> RenderListXls(const ListSource& list);
std::optional<std::string> RenderList(ListFormat format, const ListSource& list, const XmlNames& names,
                                      const IconBitmaps& icons);

// Writes the list in the format, streamed into a temporary file that replaces the file only when
// it is complete. False, without touching the file, when the layout writes nothing.
Result<bool, FileError> WriteList(const std::filesystem::path& path, ListFormat format, const ListSource& list,
                                  const XmlNames& names, const IconBitmaps& icons);

// RFC 2045 base64 with a line end after every 72 characters and after a final padded group.
std::string Base64Lines(const std::vector<std::uint8_t>& bytes);

// A 32-bit BMP (54-byte headers, bottom-up rows) of ARGB pixels given top row first.
std::vector<std::uint8_t> BmpFromArgb(int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace vtx
