// Reading FIT files. The layout follows the public FIT protocol: a header
// of 12 or 14 bytes, data records (definition and data messages, the
// latter also with a compressed-timestamp header), and a CRC-16 after the
// data.
#include "FitReader.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "AppText.h"
#include "TrackReaderSupport.h"

namespace {

constexpr const char* kFormat = "FIT";
// Seconds between the Unix epoch and the FIT epoch, 1989-12-31T00:00:00Z.
constexpr long kFitEpoch = 631065600;
// 2^31 semicircles make 180 degrees, so 2^30 semicircles give 90 degrees.
constexpr double kSemicircleToDegrees = 180.0 / 2147483648.0;

// The global message number of record messages; the field numbers below are read only inside them,
// except the timestamp, which any message may carry.
constexpr uint16_t kMessageRecord = 20;
constexpr uint8_t kFieldTimestamp = 253;
constexpr uint8_t kFieldLatitude = 0;
constexpr uint8_t kFieldLongitude = 1;
constexpr uint8_t kFieldAltitude = 2;
constexpr uint8_t kFieldHeartRate = 3;
constexpr uint8_t kFieldCadence = 4;
constexpr uint8_t kFieldPower = 7;
constexpr uint8_t kFieldTemperature = 13;
constexpr uint8_t kFieldEnhancedAltitude = 78;

// One field as a definition message lists it; its base-type byte is not kept.
struct FieldDefinition {
  uint8_t number = 0;
  uint8_t size = 0;
};

// The layout of one local message type. defined stays false until a definition message fills the
// slot, and totalBytes is what a data message of this type takes after its header.
struct MessageDefinition {
  bool defined = false;
  bool bigEndian = false;
  uint16_t global = 0;
  std::vector<FieldDefinition> fields;
  size_t developerBytes = 0;  // developer fields: skipped as a whole
  size_t totalBytes = 0;      // the data message's content size
};

// Assembles size bytes in the given byte order; for example, bytes 0x34 0x12 read little-endian
// give 0x1234.
uint32_t readUnsigned(const uint8_t* p, size_t size, bool bigEndian) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = bigEndian ? p[i] : p[size - 1 - i];
    value = (value << 8) | byte;
  }
  return value;
}

// The values of one record message as read; absent ones stay unset.
struct RecordValues {
  bool hasTimestamp = false;
  uint32_t timestamp = 0;
  bool hasLatitude = false, hasLongitude = false;
  int32_t latitude = 0, longitude = 0;
  bool hasAltitude = false, hasEnhancedAltitude = false;
  double altitude = 0, enhancedAltitude = 0;
  // -1 marks a reading that is absent.
  int heartRate = -1, cadence = -1, power = -1;
  // 1000 marks an absent temperature; it lies outside the signed-byte range that a real reading
  // takes.
  int temperature = 1000;
};

// Reads every chained FIT file of one buffer into one track; the local definitions and the last
// timestamp carry over from file to file.
class FitParser {
 public:
  FitParser(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

  TrackReadResult run() {
    mTrack = new Track;
    mGpx = std::make_unique<Gpx>();
    mGpx->addTrack(mTrack);
    size_t offset = 0;
    std::string message;
    // Each pass reads one file; a file read without fault moves offset past its CRC, so the next
    // pass starts at the following file.
    while (offset < mSize && message.empty()) {
      message = readFile(offset);
      if (!message.empty()) break;
      // Chained files follow directly; anything else after a file (padding
      // some devices write) ends the reading.
      if (!LooksLikeFit(mData + offset, mSize - offset)) break;
    }
    // A missing header or a wrong checksum returns a failure without the points; a cut-off file or
    // a bad record keeps the points read before it, alongside the message.
    if (!message.empty() && mRejected) return trackread::failure(message);
    return trackread::finish(std::move(mGpx), kFormat, message);
  }

 private:
  // Reads the FIT file at `offset` and moves `offset` past it; the message
  // of what went wrong, or empty.
  std::string readFile(size_t& offset) {
    const uint8_t* file = mData + offset;
    const size_t available = mSize - offset;
    // This check also guards the 12 header bytes read below.
    if (!LooksLikeFit(file, available)) {
      mRejected = true;
      return trackread::readError(kFormat, _("no FIT file header"), trackread::atByte(offset));
    }
    const size_t headerSize = file[0];
    // The data size sits little-endian in header bytes 4 to 7.
    const uint32_t dataSize = readUnsigned(file + 4, 4, false);
    if (headerSize >= 14) {
      const uint16_t headerCrc = static_cast<uint16_t>(readUnsigned(file + 12, 2, false));
      // A header CRC of zero is taken as not set and is not checked.
      if (headerCrc != 0 && headerCrc != FitCrc16(file, 12)) {
        mRejected = true;
        return trackread::readError(kFormat, _("the header's checksum is wrong"),
                                    trackread::atByte(offset + 12));
      }
    }
    // A file is its header, its data and a two-byte CRC; for example, a 14-byte header and 100
    // data bytes need 116 bytes.
    const size_t dataEnd = headerSize + static_cast<size_t>(dataSize);
    if (dataEnd + 2 > available) {
      // Cut off: the records that are complete still count.
      size_t position = headerSize;
      // offset stays where it is; the message that is returned ends the loop in run.
      readRecords(file, position, available, offset);
      return trackread::readError(kFormat, _("the file is cut off"),
                                  trackread::atByte(mSize));
    }
    // The CRC covers the header and the data together.
    const uint16_t fileCrc = static_cast<uint16_t>(readUnsigned(file + dataEnd, 2, false));
    if (FitCrc16(file, dataEnd) != fileCrc) {
      mRejected = true;
      return trackread::readError(kFormat, _("the checksum is wrong; the file is damaged"),
                                  trackread::atByte(offset + dataEnd));
    }
    size_t position = headerSize;
    std::string message = readRecords(file, position, dataEnd, offset);
    offset += dataEnd + 2;
    return message;
  }

  // Reads the records of one file from `position` up to `end`; stops at the
  // first record that does not fit or makes no sense.
  std::string readRecords(const uint8_t* file, size_t& position, size_t end, size_t base) {
    while (position < end) {
      const size_t start = position;
      const uint8_t header = file[position++];
      // Bits 5 and 6 give the local type (0 to 3); bits 0 to 4 give the low five bits of the
      // timestamp.
      if (header & 0x80) {  // compressed timestamp header
        const int local = (header >> 5) & 0x03;
        const uint32_t offsetBits = header & 0x1F;
        // The new low bits replace those of the last timestamp; if they are smaller, the counter
        // wrapped and 32 seconds are added. Example: last 0x1234 (low bits 20) and offset 3 give
        // 0x1223; 3 is below 20, so the result is 0x1243, 15 seconds later.
        uint32_t timestamp = (mLastTimestamp & ~0x1Fu) + offsetBits;
        if (offsetBits < (mLastTimestamp & 0x1Fu)) timestamp += 0x20;
        mLastTimestamp = timestamp;
        std::string error = readData(file, position, end, local, true, base + start);
        if (!error.empty()) return error;
      } else if (header & 0x40) {  // definition message
        std::string error = readDefinition(file, position, end, header & 0x0F, (header & 0x20) != 0,
                                           base + start);
        if (!error.empty()) return error;
      } else {
        std::string error = readData(file, position, end, header & 0x0F, false, base + start);
        if (!error.empty()) return error;
      }
    }
    return std::string();
  }

  std::string readDefinition(const uint8_t* file, size_t& position, size_t end, int local,
                             bool developer, size_t where) {
    // Five fixed bytes: reserved, architecture, the global message number (two bytes) and the
    // field count.
    if (end - position < 5) return cutOff(where);
    MessageDefinition definition;
    definition.defined = true;
    definition.bigEndian = file[position + 1] == 1;
    // Only architecture 0 (little-endian) and 1 (big-endian) are accepted.
    if (file[position + 1] > 1) {
      return trackread::readError(kFormat, _("a definition message is damaged"),
                                  trackread::atByte(where));
    }
    definition.global = static_cast<uint16_t>(readUnsigned(file + position + 2, 2,
                                                           definition.bigEndian));
    const size_t fieldCount = file[position + 4];
    position += 5;
    // Each field takes three bytes: number, size and base type.
    if (end - position < fieldCount * 3) return cutOff(where);
    definition.fields.reserve(fieldCount);
    for (size_t i = 0; i < fieldCount; ++i) {
      FieldDefinition field;
      field.number = file[position];
      field.size = file[position + 1];
      definition.totalBytes += field.size;
      definition.fields.push_back(field);
      position += 3;
    }
    if (developer) {
      if (end - position < 1) return cutOff(where);
      const size_t developerCount = file[position++];
      if (end - position < developerCount * 3) return cutOff(where);
      for (size_t i = 0; i < developerCount; ++i) {
        // The second of the three bytes is the field's size; developer fields are counted only so
        // that they can be skipped.
        definition.developerBytes += file[position + 1];
        position += 3;
      }
      definition.totalBytes += definition.developerBytes;
    }
    // A new definition replaces any earlier one of the same local type; data messages use the
    // latest.
    mDefinitions[static_cast<size_t>(local)] = std::move(definition);
    return std::string();
  }

  std::string readData(const uint8_t* file, size_t& position, size_t end, int local,
                       bool compressedTime, size_t where) {
    // local is at most 15 on both paths, so it always falls inside the array.
    const MessageDefinition& definition = mDefinitions[static_cast<size_t>(local)];
    if (!definition.defined) {
      return trackread::readError(kFormat, _("a data message has no definition"),
                                  trackread::atByte(where));
    }
    // position moves past the whole message, developer bytes included, although only the listed
    // fields are visited.
    if (end - position < definition.totalBytes) return cutOff(where);
    const uint8_t* content = file + position;
    position += definition.totalBytes;

    RecordValues values;
    // The time from a compressed header is set first; a timestamp field in the message overrides
    // it.
    if (compressedTime) {
      values.hasTimestamp = true;
      values.timestamp = mLastTimestamp;
    }
    const bool isRecord = definition.global == kMessageRecord;
    size_t fieldOffset = 0;
    for (const FieldDefinition& field : definition.fields) {
      const uint8_t* p = content + fieldOffset;
      fieldOffset += field.size;
      // Timestamp fields of any message update mLastTimestamp, which later compressed headers
      // build on; all ones counts as absent, and other sizes are passed over.
      if (field.number == kFieldTimestamp && field.size == 4) {
        const uint32_t raw = readUnsigned(p, 4, definition.bigEndian);
        if (raw != 0xFFFFFFFFu) {
          mLastTimestamp = raw;
          values.hasTimestamp = true;
          values.timestamp = raw;
        }
        continue;
      }
      // Record fields of an unexpected size are ignored by readRecordField rather than failing the
      // read.
      if (isRecord) readRecordField(field, p, definition.bigEndian, values);
    }
    if (isRecord) addPoint(values);
    return std::string();
  }

  static void readRecordField(const FieldDefinition& field, const uint8_t* p, bool bigEndian,
                              RecordValues& values) {
    switch (field.number) {
      case kFieldLatitude:
      case kFieldLongitude:
        if (field.size == 4) {
          const uint32_t raw = readUnsigned(p, 4, bigEndian);
          // 0x7FFFFFFF is read as no value, so the coordinate stays absent.
          if (raw == 0x7FFFFFFFu) break;
          int32_t semicircles;
          // The bits are copied into a signed value, so southern and western positions come out
          // negative.
          std::memcpy(&semicircles, &raw, sizeof semicircles);
          if (field.number == kFieldLatitude) {
            values.hasLatitude = true;
            values.latitude = semicircles;
          } else {
            values.hasLongitude = true;
            values.longitude = semicircles;
          }
        }
        break;
      case kFieldAltitude:
        if (field.size == 2) {
          const uint32_t raw = readUnsigned(p, 2, bigEndian);
          if (raw != 0xFFFFu) {
            values.hasAltitude = true;
            // Altitude is stored as (metres + 500) × 5: raw 3000 gives 100 m, and raw 0 gives -500
            // m.
            values.altitude = raw / 5.0 - 500.0;
          }
        }
        break;
      case kFieldEnhancedAltitude:
        if (field.size == 4) {
          const uint32_t raw = readUnsigned(p, 4, bigEndian);
          if (raw != 0xFFFFFFFFu) {
            values.hasEnhancedAltitude = true;
            values.enhancedAltitude = raw / 5.0 - 500.0;
          }
        }
        break;
      case kFieldHeartRate:
        if (field.size == 1 && p[0] != 0xFF) values.heartRate = p[0];
        break;
      case kFieldCadence:
        if (field.size == 1 && p[0] != 0xFF) values.cadence = p[0];
        break;
      case kFieldPower:
        if (field.size == 2) {
          const uint32_t raw = readUnsigned(p, 2, bigEndian);
          if (raw != 0xFFFFu) values.power = static_cast<int>(raw);
        }
        break;
      case kFieldTemperature:
        // The byte holds signed degrees; 0x7F marks no value.
        if (field.size == 1 && p[0] != 0x7F) values.temperature = static_cast<int8_t>(p[0]);
        break;
      default:
        break;
    }
  }

  void addPoint(const RecordValues& values) {
    // Records without a position (indoor rides, the seconds before the
    // first fix) carry no place to draw.
    if (!values.hasLatitude || !values.hasLongitude) return;
    const double latitude = values.latitude * kSemicircleToDegrees;
    const double longitude = values.longitude * kSemicircleToDegrees;
    // A position that validPosition rejects drops the whole record.
    if (!trackread::validPosition(latitude, longitude)) return;
    auto* point = new WayPoint;
    point->setLatitude(latitude);
    point->setLongitude(longitude);
    // Enhanced altitude wins when both altitudes are present.
    if (values.hasEnhancedAltitude) {
      point->setElevation(values.enhancedAltitude);
    } else if (values.hasAltitude) {
      point->setElevation(values.altitude);
    }
    // Timestamps count seconds from the FIT epoch; adding kFitEpoch turns them into Unix seconds.
    if (values.hasTimestamp) trackread::setPointTime(*point, kFitEpoch + static_cast<long>(values.timestamp));
    if (values.heartRate >= 0) point->setHeartRate(values.heartRate);
    if (values.cadence >= 0) point->setCadence(values.cadence);
    if (values.power >= 0) point->setPower(values.power);
    if (values.temperature != 1000) point->setTemperature(values.temperature);
    mTrack->addWayPoint(point);
  }

  std::string cutOff(size_t where) {
    return trackread::readError(kFormat, _("the file is cut off"), trackread::atByte(where));
  }

  const uint8_t* mData;
  size_t mSize;
  std::unique_ptr<Gpx> mGpx;
  Track* mTrack = nullptr;
  // One slot per local message type, indexed by the header's low four bits.
  std::array<MessageDefinition, 16> mDefinitions;
  uint32_t mLastTimestamp = 0;
  bool mRejected = false;
};

}  // namespace

bool LooksLikeFit(const uint8_t* data, size_t size) {
  // A header needs at least 12 bytes; byte 0 gives its size.
  if (!data || size < 12) return false;
  const size_t headerSize = data[0];
  // Bytes 8 to 11 must read ".FIT".
  return (headerSize == 12 || headerSize == 14) && size >= headerSize &&
         std::memcmp(data + 8, ".FIT", 4) == 0;
}

// Processes each byte as two four-bit steps, low half first. Each step shifts the CRC four bits
// and folds in a table entry for the old low nibble and one for the data nibble.
uint16_t FitCrc16(const uint8_t* data, size_t size, uint16_t crc) {
  static const uint16_t kTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                      0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                      0x5000, 0x9C01, 0x8801, 0x4400};
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    uint16_t tmp = kTable[crc & 0xF];
    crc = static_cast<uint16_t>((crc >> 4) & 0x0FFF);
    crc = static_cast<uint16_t>(crc ^ tmp ^ kTable[byte & 0xF]);
    tmp = kTable[crc & 0xF];
    crc = static_cast<uint16_t>((crc >> 4) & 0x0FFF);
    crc = static_cast<uint16_t>(crc ^ tmp ^ kTable[(byte >> 4) & 0xF]);
  }
  return crc;
}

TrackReadResult ReadFitBuffer(const uint8_t* data, size_t size) {
  // Checked here as well, so a buffer without a header fails before any document is made.
  if (!LooksLikeFit(data, size)) {
    return trackread::failure(trackread::readError(kFormat, _("no FIT file header"),
                                                   trackread::atByte(0)));
  }
  return FitParser(data, size).run();
}
