// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gpslog/log_files.h"

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "gpslog/log_test_support.h"
#include "gpslog/progress_form.h"
#include "gpslog/xml_reader.h"
#include "os/files.h"
#include "support/sim_fixture.h"
#include "support/time_zone.h"

namespace quarnel::test {

// Prints every field with its unit, so a failed comparison of points shows which value differs.
void PrintTo(const FilePoint& p, std::ostream* os) {
    *os << "{" << p.latitude << ", " << p.longitude << ", " << p.altitude << " m, " << p.time
        << ", " << p.speed << " km/h, " << p.course << "}";
}

namespace {

// std::getline drops a trailing empty field, so one is added when the text ends with the
// separator. For example "a,b," gives {"a", "b", ""}, ",a" gives {"", "a"}, and an empty text
// gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    if (!text.empty() && text.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

// Removes the suffix in place and returns true, or leaves the text untouched and returns false.
// For example "12.5m" with "m" becomes "12.5", while "12.5" fails.
bool StripSuffix(std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    text.resize(text.size() - suffix.size());
    return true;
}

// Turns seconds since 1970 into xsd:dateTime UTC text, e.g. 0 becomes "1970-01-01T00:00:00Z". That
// is 20 characters, so it fits the 32-byte buffer.
std::string UtcText(int64_t seconds) {
    std::tm tm{};
    os::UtcCalendar(seconds, tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace

// The header must match at the very start. Each later line must end in CR LF, hold 11
// comma-separated fields, be numbered from 1 up without gaps and carry "T" in its second field. On
// the first bad line the points read so far are returned with the error.
FileRead ReadCsv(const std::string& text, int32_t utcOffsetSeconds) {
    FileRead read;
    const std::string header(kCsvHeader);
    if (text.compare(0, header.size(), header) != 0) {
        read.error = "no header";
        return read;
    }
    std::string rest = text.substr(header.size());
    int index = 1;
    while (!rest.empty()) {
        const size_t end = rest.find("\r\n");
        if (end == std::string::npos) {
            read.error = "line without CR LF";
            return read;
        }
        const std::vector<std::string> f = Split(rest.substr(0, end), ',');
        // Erases the line together with its two-byte CR LF, so the loop ends once the last line
        // has been consumed.
        rest.erase(0, end + 2);
        if (f.size() != 11 || f[0] != std::to_string(index++) || f[1] != "T") {
            read.error = "bad line " + std::to_string(index - 1);
            return read;
        }
        FilePoint p;
        // The text is the value's negation for S and W ("-nan" for some NaN: negate it back).
        const auto signedText = [](const std::string& value, bool negative) {
            if (!negative) {
                return value;
            }
            return value.starts_with("-") ? value.substr(1) : "-" + value;
        };
        // A row of "22.629999","S" gives "-22.629999", and "-0.5","S" gives "0.5". North and east
        // values are kept as written.
        p.latitude = signedText(f[4], f[5] == "S");
        p.longitude = signedText(f[6], f[7] == "W");
        p.altitude = f[8];
        p.course = f[9];
        p.speed = f[10];
        // Units are attached with no space, as in "12.5m" and "3.2km/h"; a value without its unit
        // fails the whole read.
        if (!StripSuffix(p.altitude, "m") || !StripSuffix(p.speed, "km/h")) {
            read.error = "bad units";
            return read;
        }
        std::tm tm{};
        // The date is read as year/month/day and the time as hour:minute:second, e.g. "2014/02/07"
        // and "10:00:00". Anything that yields fewer than three numbers fails.
        if (std::sscanf(f[2].c_str(), "%d/%d/%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3 ||
            std::sscanf(f[3].c_str(), "%d:%d:%d", &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 3) {
            read.error = "bad date or time";
            return read;
        }
        // std::tm counts years from 1900 and months from 0, so 2014/02 becomes 114 and 1.
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        // The offset is taken away after the conversion. With utcOffsetSeconds 3600, a CSV time of
        // 10:00:00 becomes "…T09:00:00Z".
        p.time = UtcText(test::UtcSeconds(tm) - utcOffsetSeconds);
        read.points.push_back(p);
    }
    return read;
}

// Checks the root's version, creator and namespace, then that there is exactly one trk holding a
// name and one trkseg. Each trkpt must hold ele, time and desc in that order, or time and desc
// without ele.
FileRead ReadGpx(const std::string& text) {
    FileRead read;
    const XmlDocument doc = ParseXml(text);
    if (!doc.error.empty()) {
        read.error = doc.error;
        return read;
    }
    const XmlElement& gpx = *doc.root;
    if (gpx.name != "gpx" || gpx.attributes.count("version") == 0 ||
        gpx.attributes.at("version") != "1.1" || gpx.attributes.count("creator") == 0 ||
        gpx.attributes.count("xmlns") == 0 ||
        gpx.attributes.at("xmlns") != "http://www.topografix.com/GPX/1/1") {
        read.error = "not a GPX 1.1 root";
        return read;
    }
    if (gpx.ChildNames() != std::vector<std::string>{"trk"}) {
        read.error = "not one track";
        return read;
    }
    const XmlElement& trk = *gpx.children[0];
    if (trk.ChildNames() != std::vector<std::string>{"name", "trkseg"}) {
        read.error = "track is not a name and one segment";
        return read;
    }
    for (const XmlElement* pt : trk.First("trkseg")->All("trkpt")) {
        const std::vector<std::string> names = pt->ChildNames();
        const bool withEle = names == std::vector<std::string>{"ele", "time", "desc"};
        if (!withEle && names != std::vector<std::string>{"time", "desc"}) {
            read.error = "trkpt children out of order";
            return read;
        }
        FilePoint p;
        // A missing lat or lon attribute gives an empty string rather than an error, so only the
        // comparison against expected points catches it.
        p.latitude = pt->attributes.count("lat") ? pt->attributes.at("lat") : "";
        p.longitude = pt->attributes.count("lon") ? pt->attributes.at("lon") : "";
        // A point written without ele is read back as "NaN", so it matches a CSV altitude of NaN.
        p.altitude = withEle ? pt->First("ele")->text : "NaN";
        p.time = pt->First("time")->text;
        const std::string& desc = pt->First("desc")->text;
        char speed[64] = {};
        char course[64] = {};
        // The desc must read like "speed 3.2 km/h, course 90.00". Each %63s takes one
        // whitespace-free token of at most 63 characters, which fits the 64-byte buffers with
        // their terminator.
        if (std::sscanf(desc.c_str(), "speed %63s km/h, course %63s", speed, course) != 2) {
            read.error = "desc without speed and course: " + desc;
            return read;
        }
        p.speed = speed;
        p.course = course;
        read.points.push_back(p);
    }
    // All("trkseg") only sees trkpt children, so any other element in the segment shows up as a
    // mismatch in this count.
    if (trk.First("trkseg")->children.size() != read.points.size()) {
        read.error = "segment holds more than trkpt elements";
    }
    return read;
}

// Checks both namespaces and the fixed Document, Placemark and gx:Track nesting. It then pairs the
// n-th when with the n-th gx:coord and the n-th speed and course values.
FileRead ReadKml(const std::string& text) {
    FileRead read;
    const XmlDocument doc = ParseXml(text);
    if (!doc.error.empty()) {
        read.error = doc.error;
        return read;
    }
    const XmlElement& kml = *doc.root;
    if (kml.name != "kml" || kml.attributes.count("xmlns") == 0 ||
        kml.attributes.at("xmlns") != "http://www.opengis.net/kml/2.2" ||
        kml.attributes.count("xmlns:gx") == 0 ||
        kml.attributes.at("xmlns:gx") != "http://www.google.com/kml/ext/2.2" ||
        kml.ChildNames() != std::vector<std::string>{"Document"}) {
        read.error = "not a KML 2.2 root with one document";
        return read;
    }
    const XmlElement& document = *kml.children[0];
    if (document.ChildNames() != std::vector<std::string>{"name", "Schema", "Placemark"}) {
        read.error = "document is not a name, a schema and one placemark";
        return read;
    }
    const XmlElement& placemark = *document.First("Placemark");
    if (placemark.ChildNames() != std::vector<std::string>{"name", "gx:Track"}) {
        read.error = "placemark is not a name and one track";
        return read;
    }
    const XmlElement& track = *placemark.First("gx:Track");
    const auto whens = track.All("when");
    const auto coords = track.All("gx:coord");
    // The schema's order: every when, then every coord, then the extended data.
    std::vector<std::string> order(whens.size(), "when");
    order.insert(order.end(), coords.size(), "gx:coord");
    // ExtendedData is expected only when there are points, so an empty track must have no children
    // at all.
    if (!whens.empty()) {
        order.push_back("ExtendedData");
    }
    if (track.ChildNames() != order || whens.size() != coords.size()) {
        read.error = "track elements out of order or unpaired";
        return read;
    }
    std::vector<const XmlElement*> speeds;
    std::vector<const XmlElement*> courses;
    if (!whens.empty()) {
        // The order check above ensures ExtendedData exists here, so only SchemaData can be
        // missing, and that case is tested for null.
        const XmlElement* data = track.First("ExtendedData")->First("SchemaData");
        if (data == nullptr || data->attributes.count("schemaUrl") == 0 ||
            data->attributes.at("schemaUrl") != "#fix") {
            read.error = "no schema data";
            return read;
        }
        for (const XmlElement* array : data->All("gx:SimpleArrayData")) {
            const std::string name =
                array->attributes.count("name") ? array->attributes.at("name") : "";
            (name == "speed" ? speeds : courses) = array->All("gx:value");
        }
        if (speeds.size() != whens.size() || courses.size() != whens.size()) {
            read.error = "speed or course arrays not one value per point";
            return read;
        }
    }
    for (size_t i = 0; i < whens.size(); ++i) {
        // The coord is "longitude latitude altitude" separated by single spaces, e.g. "120.300003
        // 22.629999 12.5". A double space adds an empty part, which gives four parts and an error.
        const std::vector<std::string> c = Split(coords[i]->text, ' ');
        if (c.size() != 3) {
            read.error = "gx:coord without three values";
            return read;
        }
        FilePoint p;
        p.longitude = c[0];
        p.latitude = c[1];
        p.altitude = c[2];
        p.time = whens[i]->text;
        p.speed = speeds[i]->text;
        p.course = courses[i]->text;
        read.points.push_back(p);
    }
    return read;
}

// The opening tag must appear exactly once in the page. The result is the text between it and the
// next closing script tag.
std::optional<std::string> HtmlTrackData(const std::string& page) {
    const std::string open = "<script type=\"application/json\" id=\"track-data\">";
    const size_t start = page.find(open);
    if (start == std::string::npos || page.find(open, start + 1) != std::string::npos) {
        return std::nullopt;
    }
    const size_t from = start + open.size();
    const size_t end = page.find("</script>", from);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    return page.substr(from, end - from);
}

FileRead ReadHtml(const std::string& text) {
    FileRead read;
    if (!text.starts_with("<!DOCTYPE html>\n") || !text.ends_with("</html>\n")) {
        read.error = "not a whole HTML page";
        return read;
    }
    const std::optional<std::string> data = HtmlTrackData(text);
    // Ignoring spaces and newlines, the data must begin with '[' and end with ']'.
    if (!data || data->size() < 2 || data->find_first_not_of(" \n") != data->find('[') ||
        data->find_last_not_of(" \n") != data->rfind(']')) {
        read.error = "no track data array";
        return read;
    }
    std::vector<std::string> numbers;
    std::string number;
    // Splits the text between the brackets on commas and drops newlines; spaces are kept inside
    // each number. "[]" gives no numbers, and so no points and no error.
    for (char c : data->substr(data->find('[') + 1, data->rfind(']') - data->find('[') - 1)) {
        if (c == ',') {
            numbers.push_back(number);
            number.clear();
        } else if (c != '\n') {
            number += c;
        }
    }
    if (!number.empty()) {
        numbers.push_back(number);
    }
    // Each point is six numbers: time, latitude, longitude, altitude, course and speed, in that
    // order.
    if (numbers.size() % 6 != 0) {
        read.error = "track data is not six numbers per point";
        return read;
    }
    long long seconds = 0;
    for (size_t i = 0; i < numbers.size(); i += 6) {
        char* end = nullptr;
        // The first time counts from 1970, each later one from the time before.
        const long long time = std::strtoll(numbers[i].c_str(), &end, 10);
        // The whole text must be a base-10 integer. Only the first time may be negative; a later
        // negative step fails.
        if (end == numbers[i].c_str() || *end != '\0' || (i > 0 && time < 0)) {
            read.error = "bad time " + numbers[i];
            return read;
        }
        // With times 1391767200, 1 and 1, the points get 1391767200, 1391767201 and 1391767202
        // seconds.
        seconds = i == 0 ? time : seconds + time;
        // The page's times are the tracker's clock on a UTC scale, as ReadCsv reads it.
        FilePoint p;
        p.time = UtcText(seconds);
        p.latitude = numbers[i + 1];
        p.longitude = numbers[i + 2];
        p.altitude = numbers[i + 3];
        p.course = numbers[i + 4];
        p.speed = numbers[i + 5];
        read.points.push_back(p);
    }
    return read;
}

// CSV is read with no UTC offset. A value outside the four enumerators falls through to an empty
// result that has no error.
FileRead ReadLogFile(LogFormat format, const std::string& text) {
    switch (format) {
        case LogFormat::Csv:
            return ReadCsv(text);
        case LogFormat::Gpx:
            return ReadGpx(text);
        case LogFormat::Kml:
            return ReadKml(text);
        case LogFormat::Html:
            return ReadHtml(text);
    }
    return {};
}

// Keeps points whose parsed latitude is within ±90 and longitude within ±180. NaN fails every
// comparison and is dropped. Text strtod cannot parse becomes 0 and is kept.
std::vector<FilePoint> MapPoints(const std::vector<FilePoint>& csvPoints) {
    std::vector<FilePoint> out;
    for (const FilePoint& p : csvPoints) {
        const double lat = std::strtod(p.latitude.c_str(), nullptr);
        const double lon = std::strtod(p.longitude.c_str(), nullptr);
        if (lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180) {
            out.push_back(p);
        }
    }
    return out;
}

FileDownload DownloadToFile(const std::vector<sim::LogRecordBytes>& log,
                            const std::filesystem::path& path, LogFormat format,
                            const LogWriterOptions& options, const sim::SimFaults& faults) {
    // Each call starts from the factory state with only the log and faults replaced, so no state
    // carries over between downloads.
    sim::SimState state = sim::FactoryState();
    state.log = log;
    state.faults = faults;
    SimRig rig(std::move(state));
    FileDownload d;
    // Records every position the download gives the progress bar, in order.
    ProgressOnlyForm form([&](int percent) { d.progress.push_back(percent); });
    // No stop is asked for here, so the download runs until it ends by itself.
    TaskStop stop;
    d.result = DownloadLogToFile(rig.Link(), path, format, options, form, stop);
    if (std::filesystem::is_regular_file(path)) {  // not /dev/full, which reads for ever
        d.text = ReadBytes(path);
    }
    for (const auto& p : rig.SentPayloads()) {
        // Counts the payloads sent to the tracker whose group byte is 3.
        d.logCommands += p[payload::kGroup] == 3;
    }
    return d;
}

}  // namespace quarnel::test
