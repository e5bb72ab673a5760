// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Any log records a tracker may hand over, any track name and any IMEI the tracker gives,
// through every log writer: the CSV holds whole CR LF lines, one per record written; the
// GPX and KML files are well-formed XML (libxml2 reads them); and the map page has the same
// markup whatever the name and the IMEI, so no text from outside becomes an element, an
// attribute or a script, and its track data is a JSON array of numbers and nulls.
//
// Input: a flags byte (bit 0: the tracker's clock has a UTC offset, taken from the next two
// bytes as signed minutes; bit 1: an IMEI follows the name), the name's length (1 byte) and
// its bytes, then with bit 1 the IMEI's length (1 byte) and its bytes, then 32-byte records.
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gpslog/csv_file.h"
#include "gpslog/log_record.h"
#include "gpslog/log_writer.h"
#include "gpslog/map_page_assets.h"

namespace {

using namespace quarnel;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Quiet(void*, const char*, ...) {}

// A folder of this process's own for the files the writers make, removed at its end.
class Scratch {
public:
    Scratch() {
        std::string name =
            (std::filesystem::temp_directory_path() / "quarnel-log-fuzz.XXXXXX").string();
        Check(::mkdtemp(name.data()) != nullptr);
        m_path = name;
        xmlSetGenericErrorFunc(nullptr, Quiet);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const std::filesystem::path& Folder() {
    static const Scratch scratch;
    return scratch.Path();
}

struct Written {
    std::string bytes;
    uint32_t saved = 0;
};

// The records that pass the record test, written in `format` as the download writes them.
Written Write(LogFormat format, const std::vector<LogRecord>& records,
              const LogWriterOptions& options) {
    const std::filesystem::path path = Folder() / "log";
    CsvFile file;
    Check(file.Create(path));
    const std::unique_ptr<LogWriter> writer = MakeLogWriter(format, file, options);
    Check(writer->Begin());
    int64_t last = 0;
    uint32_t index = 1;
    for (const LogRecord& record : records) {
        int64_t time = 0;
        if (TestRecord(record, last, time) != RecordVerdict::Write) {
            continue;
        }
        last = time;
        Check(writer->Add(index++, record, time) != AddResult::Failed);
    }
    Check(writer->Finish());
    Check(file.Close());
    Written out;
    out.saved = writer->Saved();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    out.bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(out.bytes.data(), static_cast<std::streamsize>(out.bytes.size()));
    Check(in.good() || out.bytes.empty());
    return out;
}

void CheckCsv(const Written& csv) {
    Check(csv.bytes.rfind(kCsvHeader, 0) == 0);
    Check(csv.bytes.size() >= 2 && csv.bytes.ends_with("\r\n"));
    size_t lines = 0;
    for (size_t at = 0; (at = csv.bytes.find('\n', at)) != std::string::npos; ++at) {
        Check(at > 0 && csv.bytes[at - 1] == '\r');
        ++lines;
    }
    Check(lines == 1 + csv.saved);
}

void CheckXml(const Written& file, const char* root) {
    xmlDocPtr doc =
        xmlReadMemory(file.bytes.data(), static_cast<int>(file.bytes.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    Check(doc != nullptr);
    const xmlNode* top = xmlDocGetRootElement(doc);
    Check(top != nullptr && std::string(reinterpret_cast<const char*>(top->name)) == root);
    xmlFreeDoc(doc);
}

// The page's markup: every element with its attributes and their values, and the text of
// every script and style, in document order. Other text is left out.
void Markup(const xmlNode* node, std::string& out, std::string& trackData) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        const std::string name = reinterpret_cast<const char*>(node->name);
        out += "<" + name;
        bool isTrackData = false;
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
            const std::string v = value != nullptr ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
            out += " " + std::string(reinterpret_cast<const char*>(a->name)) + "=" + v;
            isTrackData =
                isTrackData || (std::string_view(reinterpret_cast<const char*>(a->name)) == "id" &&
                                v == "track-data");
        }
        out += ">";
        if (name == "script" || name == "style") {
            xmlChar* text = xmlNodeGetContent(node);
            const std::string content = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            xmlFree(text);
            out += content;
            if (isTrackData) {
                trackData = content;
            }
        }
        Markup(node->children, out, trackData);
        out += "</" + name + ">";
    }
}

// Leaflet's script and style are the same bytes in every page and most of its size: they
// are taken out before the page is read, which makes each run many times faster. No text
// from outside is in them, and every other byte of the page is read.
std::string WithoutLeaflet(std::string page) {
    for (const std::string_view asset : {map_page::kLeafletScript, map_page::kLeafletStyle}) {
        const size_t at = page.find(asset);
        Check(at != std::string::npos);
        page.replace(at, asset.size(), "/* Leaflet */");
    }
    return page;
}

std::string PageMarkup(const Written& written, std::string& trackData) {
    const std::string page = WithoutLeaflet(written.bytes);
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    Check(doc != nullptr);
    std::string markup;
    Markup(xmlDocGetRootElement(doc), markup, trackData);
    xmlFreeDoc(doc);
    return markup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    LogWriterOptions options;
    if ((data[0] & 1) != 0) {
        options.utcOffsetSeconds = static_cast<int16_t>(data[1] | data[2] << 8) * 60;
    }
    size_t at = 4;
    const size_t nameLength = std::min<size_t>(data[3], size - at);
    options.trackName.assign(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    if ((data[0] & 2) != 0 && at < size) {
        const size_t imeiLength = std::min<size_t>(data[at], size - at - 1);
        options.trackerImei.assign(reinterpret_cast<const char*>(data + at + 1), imeiLength);
        at += 1 + imeiLength;
    }
    std::vector<LogRecord> records;
    for (; at + kLogRecordSize <= size; at += kLogRecordSize) {
        records.push_back(ParseLogRecord(data + at));
    }

    CheckCsv(Write(LogFormat::Csv, records, options));
    CheckXml(Write(LogFormat::Gpx, records, options), "gpx");
    CheckXml(Write(LogFormat::Kml, records, options), "kml");

    std::string trackData;
    const std::string markup = PageMarkup(Write(LogFormat::Html, records, options), trackData);
    LogWriterOptions plain = options;
    plain.trackName = "GPS log";
    plain.trackerImei = options.trackerImei.empty() ? "" : "356938035643809";
    std::string plainData;
    Check(markup == PageMarkup(Write(LogFormat::Html, records, plain), plainData));
    const nlohmann::json points = nlohmann::json::parse(trackData, nullptr, false);
    Check(points.is_array() && points.size() % 6 == 0);
    for (const nlohmann::json& value : points) {
        Check(value.is_number() || value.is_null());
    }
    return 0;
}
