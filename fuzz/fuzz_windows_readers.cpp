// The monitoring readers over arbitrary reply bodies. Reading a reply never fails: every
// input gives records with their defaults, and the records keep the promises the pages rely
// on (an evidence file always has an address, a trend day has a date and a time of day).

#include "fuzz_support.h"

#include "models/json_value.h"
#include "windows/windows_models.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

void checkEvidence(const QList<WindowsEvidenceFile>& files) {
    for (const WindowsEvidenceFile& file : files) {
        if (file.url.isEmpty() || file.url != file.url.trimmed()) {
            fuzz::fail("evidence file without a trimmed address");
        }
        if (file.name.isEmpty()) {
            fuzz::fail("evidence file without a name");
        }
    }
}

bool isTimeOfDay(const std::optional<int>& minutes) {
    return !minutes || (*minutes >= 0 && *minutes < 24 * 60);
}

void readReply(const Json& reply) {
    const Json data = dataMap(reply);
    if (!data.is_object()) {
        fuzz::fail("dataMap gave something other than an object");
    }
    for (const WindowsParticipant& participant : readWindowsParticipants(reply)) {
        if (!std::isfinite(participant.performanceRating)) {
            fuzz::fail("participant rating is not finite");
        }
    }
    for (const WindowsLogbook& logbook : readWindowsLogbooks(reply)) {
        checkEvidence(logbook.evidenceFiles);
    }
    readWindowsMentors(reply);
    for (const WindowsAttendanceTrend& day : readWindowsAttendanceTrend(reply)) {
        if (day.date.isEmpty() || (!day.checkInMinutes && !day.checkOutMinutes)) {
            fuzz::fail("trend day kept without a date or a time");
        }
        if (!isTimeOfDay(day.checkInMinutes) || !isTimeOfDay(day.checkOutMinutes)) {
            fuzz::fail("trend time outside the day");
        }
    }
    // The value rules over every member of the payload, as the summary page reads them.
    for (const auto& [key, value] : data.items()) {
        jsonText(value);
        readInt(value);
        if (const auto real = readDouble(value); real && !std::isfinite(*real)) {
            fuzz::fail("readDouble gave a value that is not finite");
        }
        if (const auto text = nullableText(value); text && text->trimmed().isEmpty()) {
            fuzz::fail("nullableText gave a blank text");
        }
        if (!isTimeOfDay(minutesFromClock(value))) {
            fuzz::fail("minutesFromClock outside the day");
        }
        readableStatus(jsonText(value));
        checkEvidence(readWindowsEvidenceFiles(value, jsonText(value)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Json parsed = parseJson(fuzz::bytesOf(data, size));
    if (parsed.is_discarded()) {
        readReply(parsed);
        return 0;
    }
    // The input as a whole reply, and as the payload of one.
    readReply(parsed);
    Json wrapped = Json::object();
    wrapped["data"] = parsed;
    readReply(wrapped);
    return 0;
}
