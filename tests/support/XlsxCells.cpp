/*
 * Reads the cells of a workbook's first sheet part straight from the bytes of the .xlsx, with zlib
 * and libxml2. XlsxCells fetches each part by name through ZipPart and parses it, then resolves
 * the indexes in the sheet against two tables loaded beforehand: shared strings for text and style
 * formats for number formats. IsDateFormat works on the format strings this yields, including the
 * "builtin:" form made here for formats the workbook does not spell out.
 */
#include "XlsxCells.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Reads a little-endian number of up to 4 bytes, the highest byte first: 50 4B with size 2 gives
// 0x4B50.
std::uint32_t At(const std::string& bytes, std::size_t offset, int size) {
    if (offset + static_cast<std::size_t>(size) > bytes.size()) throw std::runtime_error("zip cut short");
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

std::string Inflated(const std::string& compressed, std::size_t size) {
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits mean raw deflate, as zip parts carry no zlib header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // One call must do it all, since out already has the full size; data that needs more room does
    // not reach Z_STREAM_END and throws below.
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("zip part does not inflate");
    return out;
}

using TDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

TDocument Parsed(const std::string& xml) {
    TDocument document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET),
                       xmlFreeDoc);
    if (!document) throw std::runtime_error("part is not XML");
    return document;
}

// libxml2 keeps a namespace prefix apart from the name, so <x:c> and <c> both match "c".
bool Named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Every element named name under node, in document order.
void EachNamed(xmlNode* node, const char* name, const std::function<void(xmlNode*)>& visit) {
    // The search starts at the children, so node itself is never visited, and it does not go
    // inside a match to look for nested ones.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (Named(child, name))
            visit(child);
        else
            EachNamed(child, name, visit);
    }
}

std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    // xmlGetProp returns a copy that the caller must free. An absent attribute gives an empty
    // string, the same as an empty one.
    xmlFree(value);
    return text;
}

std::string Content(xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Joins the pieces of a text whose parts are formatted differently: runs holding "Net " and
// "total" give "Net total".
std::string TextOf(xmlNode* node) {
    std::string text;
    EachNamed(node, "t", [&](xmlNode* t) { text += Content(t); });
    return text;
}

std::vector<std::string> SharedStrings(const std::string& zip) {
    std::vector<std::string> strings;
    std::string xml;
    try {
        xml = ZipPart(zip, "xl/sharedStrings.xml");
    } catch (const std::runtime_error&) {
        return strings;  // a workbook without texts
    }
    TDocument document = Parsed(xml);
    // Cells refer to these by position, so each si adds one entry, even when its text is empty.
    EachNamed(xmlDocGetRootElement(document.get()), "si", [&](xmlNode* si) { strings.push_back(TextOf(si)); });
    return strings;
}

// The number format of each cell style, by the style's index.
std::vector<std::string> StyleFormats(const std::string& zip) {
    TDocument document = Parsed(ZipPart(zip, "xl/styles.xml"));
    std::map<std::string, std::string> codes;
    EachNamed(xmlDocGetRootElement(document.get()), "numFmt",
              [&](xmlNode* f) { codes[Attribute(f, "numFmtId")] = Attribute(f, "formatCode"); });
    std::vector<std::string> formats;
    // Limited to cellXfs because cellStyleXfs holds xf elements too, and counting those would
    // shift the indexes that cells use.
    EachNamed(xmlDocGetRootElement(document.get()), "cellXfs", [&](xmlNode* xfs) {
        EachNamed(xfs, "xf", [&](xmlNode* xf) {
            const std::string id = Attribute(xf, "numFmtId");
            // Only custom formats are listed under numFmt. An id without an entry, say 14, becomes
            // "builtin:14", and a missing id counts as 0.
            formats.push_back(codes.count(id) ? codes[id] : "builtin:" + (id.empty() ? "0" : id));
        });
    });
    return formats;
}

}  // namespace

std::string ZipPart(const std::string& zip, const std::string& name) {
    // The end record closes the file, with at most a comment after it, so the search runs
    // backwards. It gives the number of entries and where the directory starts.
    const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) throw std::runtime_error("not a zip");
    const std::uint32_t entries = At(zip, end + 10, 2);
    std::size_t entry = At(zip, end + 16, 4);
    for (std::uint32_t i = 0; i < entries; ++i) {
        if (At(zip, entry, 4) != 0x02014b50) throw std::runtime_error("bad zip directory");
        const std::uint32_t method = At(zip, entry + 10, 2), compressed = At(zip, entry + 20, 4),
                            size = At(zip, entry + 24, 4), nameLength = At(zip, entry + 28, 2),
                            extraLength = At(zip, entry + 30, 2), commentLength = At(zip, entry + 32, 2),
                            local = At(zip, entry + 42, 4);
        if (zip.compare(entry + 46, nameLength, name) == 0 && nameLength == name.size()) {
            // The data follows the local header: 30 fixed bytes, then a name and an extra field
            // whose lengths are read again here, as the extra field may differ from the
            // directory's. With local 0, a name of 13 and no extra, data starts at 43.
            const std::size_t data = local + 30 + At(zip, local + 26, 2) + At(zip, local + 28, 2);
            const std::string stored = zip.substr(data, compressed);
            // Method 0 is stored as it is; any other is taken for deflate. The sizes come from the
            // directory, since a local header may leave them zero.
            return method == 0 ? stored : Inflated(stored, size);
        }
        entry += 46 + nameLength + extraLength + commentLength;
    }
    throw std::runtime_error("no part " + name);
}

std::map<std::string, TXlsxCell> XlsxCells(const std::string& bytes) {
    const std::vector<std::string> strings = SharedStrings(bytes);
    const std::vector<std::string> formats = StyleFormats(bytes);
    TDocument sheet = Parsed(ZipPart(bytes, "xl/worksheets/sheet1.xml"));
    std::map<std::string, TXlsxCell> cells;
    EachNamed(xmlDocGetRootElement(sheet.get()), "c", [&](xmlNode* c) {
        TXlsxCell cell;
        const std::string type = Attribute(c, "t"), style = Attribute(c, "s");
        std::string value;
        EachNamed(c, "v", [&](xmlNode* v) { value = Content(v); });
        if (type == "s") {
            cell.IsText = true;
            // The value is an index into the shared strings; one beyond the table throws
            // std::out_of_range.
            cell.Text = strings.at(std::stoul(value));
        } else if (type == "str" || type == "inlineStr") {
            cell.IsText = true;
            // A str cell, a formula's text result, has its text in v; an inlineStr cell has it in
            // t elements of its own.
            cell.Text = type == "str" ? value : TextOf(c);
        } else if (!value.empty()) {
            // Dates come through here as well, as serial numbers; only the format tells them from
            // other numbers.
            cell.Number = std::stod(value);
        } else {
            return;  // a cell with a style and no value
        }
        // A cell without a style attribute uses style 0.
        const std::size_t s = style.empty() ? 0 : std::stoul(style);
        cell.Format = s < formats.size() ? formats[s] : "builtin:0";
        cells[Attribute(c, "r")] = cell;
    });
    return cells;
}

bool IsDateFormat(const std::string& format) {
    if (format.rfind("builtin:", 0) == 0) {
        const int id = std::stoi(format.substr(8));
        // The built-in formats 14 to 22 are those for dates and times.
        return id >= 14 && id <= 22;
    }
    // Looks for days or years and not for "mm", which also stands for minutes: "dd/mm/yyyy" is a
    // date, while "hh:mm" and "#,##0.00" are not.
    return format.find("dd") != std::string::npos || format.find("DD") != std::string::npos ||
           format.find("yy") != std::string::npos || format.find("YY") != std::string::npos;
}
